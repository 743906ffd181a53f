#pragma once

// The pieces of the spreadsheet import that its run is made of: the cell readers, the texts
// and the bulk writers of records and variants. For masterimport*.cpp only.
#include "core/data/database.h"
#include "core/data/dialect.h"
#include "core/data/pgcopy.h"
#include "core/util/money.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QVarLengthArray>

#include <optional>

namespace MasterImport::ImportParts {

// An empty text is stored as '' like the record windows store it, never as NULL.
inline QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

inline QString q(const char *s)
{
    return QString::fromUtf8(s);
}

// The characters of a barcode that Code128 cannot carry or a scanner would not give back as
// typed, as shown to the operator; empty when there are none.
QString unprintable(const QString &text);
// A colour or size cell may list several: "红色,黑色", "S、M；L".
QStringList splitList(const QString &cell);
std::optional<QDateTime> parseDate(const QString &text);
bool parseNumber(const QString &text, Money *out);

// Rows per multi-row INSERT, within SQLite's limit on bound values. Larger batches gained
// nothing measurable: the cost per bound value is the driver's.
constexpr int MaxBoundValues = 30000;
constexpr int MaxBatchRows = 50;

// The records. SQLite takes them in multi-row INSERTs of a fixed size (one prepared text), the
// last few one by one through the single-row text. PostgreSQL takes them through COPY: over
// the socket every statement is a text to send and parse.
class BulkInsert
{
public:
    BulkInsert(const QSqlDatabase &db, const QString &table, const QStringList &columns)
        : m_db(db), m_width(columns.size())
    {
        if (Db::engineOf(db) == Engine::PostgreSQL) {
            m_copy.emplace(db, table, columns, PgCopy::Mode::Stream);
            return;
        }
        m_batch = qMax(1, qMin(MaxBatchRows, MaxBoundValues / m_width));
        const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(QStringLiteral(", ")));
        const QString one = QLatin1Char('(') + QStringList(m_width, QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
        m_single = head + one;
        m_multi = head + QStringList(m_batch, one).join(QStringLiteral(", "));
        m_pending.reserve(m_batch * m_width);
    }
    void add(const QVariantList &row)
    {
        if (m_copy) {
            m_copy->add(row);
            return;
        }
        m_pending += row;
        if (++m_rows == m_batch) {
            Db::exec(m_db, m_multi, m_pending);
            m_pending.clear();
            m_rows = 0;
        }
    }
    void flush()
    {
        if (m_copy) {
            m_copy->flush();
            return;
        }
        for (int r = 0; r < m_rows; ++r)
            Db::exec(m_db, m_single, m_pending.mid(r * m_width, m_width));
        m_pending.clear();
        m_rows = 0;
    }

private:
    QSqlDatabase m_db;
    int m_width;
    std::optional<PgCopy> m_copy;
    int m_batch = 1;
    int m_rows = 0;
    QString m_single, m_multi;
    QVariantList m_pending;
};

// The variants, the bulk of a goods import (twelve a row in a supplier's list). SQLite takes
// them as JSON arrays of rows: one bound text per batch instead of six bound values a row (the
// driver's cost per bound value was most of the import's time), unpacked by one
// INSERT ... SELECT. PostgreSQL takes them through COPY, like the records.
class VariantInsert
{
public:
    static constexpr int Batch = 1000;

    explicit VariantInsert(const QSqlDatabase &db) : m_db(db)
    {
        if (Db::engineOf(db) == Engine::PostgreSQL) {
            m_copy.emplace(db, QStringLiteral("ZlSpInfo_2"),
                           QStringList{QStringLiteral("SpCode"), QStringLiteral("SH"), QStringLiteral("SpColor"),
                                       QStringLiteral("SpSize"), QStringLiteral("MyCode"), QStringLiteral("SpSn"),
                                       QStringLiteral("SpHi"), QStringLiteral("SpLow")},
                           PgCopy::Mode::Stream);
            return;
        }
        m_sql = QStringLiteral("INSERT INTO ZlSpInfo_2 (SpCode, SH, SpColor, SpSize, MyCode, SpSn,"
                               " SpHi, SpLow) SELECT v.value->>0, CAST(v.value->>1 AS INTEGER),"
                               " v.value->>2, v.value->>3, v.value->>4, v.value->>5, 0, 0"
                               " FROM json_each(?) AS v");
        m_json.reserve(Batch * 64);
    }
    void add(const QString &code, int sh, const QString &colour, const QString &size,
             const QString &myCode, const QString &sn)
    {
        if (m_copy) {
            m_copy->add({code, sh, colour, size, myCode, sn, 0, 0});
            return;
        }
        m_json += m_rows ? QStringLiteral(",[") : QStringLiteral("[[");
        appendString(code);
        m_json += QLatin1Char(',') + QString::number(sh) + QLatin1Char(',');
        appendString(colour);
        m_json += QLatin1Char(',');
        appendString(size);
        m_json += QLatin1Char(',');
        appendString(myCode);
        m_json += QLatin1Char(',');
        appendString(sn);
        m_json += QLatin1Char(']');
        if (++m_rows == Batch)
            flush();
    }
    void flush()
    {
        if (m_copy) {
            m_copy->flush();
            return;
        }
        if (m_rows == 0)
            return;
        m_json += QLatin1Char(']');
        Db::exec(m_db, m_sql, {m_json});
        m_json.clear();
        m_rows = 0;
    }

private:
    void appendString(const QString &text)
    {
        m_json += QLatin1Char('"');
        for (QChar c : text) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
                m_json += QLatin1Char('\\');
                m_json += c;
            } else if (c.unicode() < 0x20) {
                m_json += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                m_json += c;
            }
        }
        m_json += QLatin1Char('"');
    }

    QSqlDatabase m_db;
    std::optional<PgCopy> m_copy;
    QString m_sql;
    QString m_json;
    int m_rows = 0;
};

// Which of `keys` the column already holds: IN lists of one size, the last padded with NULL
// (which matches nothing). A key longer than the column cannot be stored: it was refused
// already and is not asked for.
inline QSet<QString> storedKeys(const QSqlDatabase &db, const QString &table, const QString &column,
                                const QStringList &keys, int columnSize)
{
    constexpr int Batch = 1000;
    QSet<QString> found;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 IN (%3)")
                            .arg(column, table, QStringList(Batch, QStringLiteral("?"))
                                                    .join(QStringLiteral(", ")));
    QVariantList values;
    values.reserve(Batch);
    auto ask = [&] {
        if (values.isEmpty())
            return;
        while (values.size() < Batch)
            values << QVariant(QMetaType::fromType<QString>());
        auto r = Db::exec(db, sql, values);
        while (r.next())
            found.insert(r.value(0).toString());
        values.clear();
    };
    for (const QString &key : keys) {
        if (columnSize > 0 && key.size() > columnSize)
            continue;
        values << key;
        if (values.size() == Batch)
            ask();
    }
    ask();
    return found;
}

} // namespace MasterImport::ImportParts
