/*
 * Builds SQL condition fragments with ? placeholders, each carrying its bound values in
 * placeholder order. Conditions are combined with &&, which wraps each side in parentheses and
 * joins the value lists, so the placeholders and values stay matched.
 */
#include "condition.h"

#include <QStringList>

Condition Condition::operator&&(const Condition &other) const
{
    // An empty side yields the other unchanged, so chaining from an empty condition adds no empty
    // parentheses.
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    return {QStringLiteral("(%1) AND (%2)").arg(sql, other.sql), values + other.values};
}

Condition Condition::equals(const QString &column, const QVariant &value)
{
    return {column + QStringLiteral(" = ?"), {value}};
}

QString escapeLike(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

Condition Condition::contains(Engine engine, const QString &column, const QString &text)
{
    // SQLite's LIKE already ignores the case of Latin letters; PostgreSQL's needs ILIKE.
    const QString op = engine == Engine::PostgreSQL ? QStringLiteral(" ILIKE ")
                                                    : QStringLiteral(" LIKE ");
    // The % on both sides lets the text match anywhere in the value.
    return {column + op + QStringLiteral("? ESCAPE '\\'"),
            {QLatin1Char('%') + escapeLike(text) + QLatin1Char('%')}};
}

Condition Condition::dateRange(Engine engine, const QString &column, const QDate &from,
                               const QDate &to)
{
    // Half-open on the day after `to`, so that date-times during the last day count too.
    return {QStringLiteral("%1 >= ? AND %1 < ?").arg(column),
            {Dialect::date(engine, from), Dialect::date(engine, to.addDays(1))}};
}

Condition Condition::in(const QString &column, const QVariantList &values)
{
    // No values gives a condition that matches no row, as an empty set would.
    if (values.isEmpty())
        return {QStringLiteral("1 = 0"), {}};
    QStringList marks;
    // One ? per value: three values give "column IN (?,?,?)".
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    return {column + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
            values};
}
