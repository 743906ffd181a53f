#pragma once

#include "core/data/dialect.h"

#include <QDate>
#include <QString>
#include <QVariantList>

// A piece of WHERE clause with its bound values. Column names in `sql` come from the
// program's own column lists; values are only ever bound.
struct Condition
{
    QString sql; // without the word WHERE; empty = no condition
    QVariantList values;

    bool isEmpty() const { return sql.trimmed().isEmpty(); }

    // Both conditions (either may be empty).
    Condition operator&&(const Condition &other) const;

    static Condition equals(const QString &column, const QVariant &value);
    // The column contains `text` literally (%, _ and \ are not wildcards), without regard to
    // the case of Latin letters on either engine.
    static Condition contains(Engine engine, const QString &column, const QString &text);
    // The column (a date or a date-time) falls on one of the days from `from` to `to`.
    static Condition dateRange(Engine engine, const QString &column, const QDate &from,
                               const QDate &to);
    // column IN (values), one bound value each.
    static Condition in(const QString &column, const QVariantList &values);
};

// Escapes %, _ and \ for a LIKE pattern with ESCAPE '\'.
QString escapeLike(const QString &text);
