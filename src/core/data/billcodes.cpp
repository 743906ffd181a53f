#include "billcodes.h"

#include "core/data/database.h"
#include "core/data/schema.h"

#include <algorithm>

namespace BillCodes {
namespace {

qlonglong leadingNumber(const QString &text)
{
    qsizetype n = 0;
    while (n < text.size() && text.at(n).isDigit() && text.at(n).unicode() < 128)
        ++n;
    return n == 0 ? 0 : text.left(n).toLongLong();
}

QString dayKey(const QDate &day)
{
    return day.toString(QStringLiteral("yyyyMMdd"));
}

QString codePrefix(const QString &header, const QDate &day)
{
    return header + dayKey(day) + QLatin1Char('-');
}

// What no code starting with `prefix` (which ends in '-') reaches: the same text with '.', the
// next character, in its place. SQLite compares texts byte by byte, so the day's codes are one
// range of the index and the codes that sort after them (another header's, a till's own) are
// never read. A server's collation may order punctuation otherwise: there the range stays open.
QString prefixEnd(const QString &prefix)
{
    return prefix.chopped(1) + QChar(prefix.back().unicode() + 1);
}

QString code(const QString &prefix, qlonglong number)
{
    return prefix + QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'));
}

// The highest code starting with `prefix` stored in table.column, as a SELECT of one trimmed
// column `c`; its bound values are appended to `values`. Today's codes are found by an exact
// comparison of their start, so "_" or "%" in a header mean themselves, and other headers
// sharing the table ("YS."/"YF.") keep their own sequences. The longest code is the highest
// sequence: past 99999 a sixth digit appears, and comparing the texts alone would keep returning
// the 99999 code. The lower bound (and on SQLite the upper one) lets the unique index on the
// code skip the other bills.
QString highestCodeSelect(const QSqlDatabase &db, const Schema::Table &t, const QString &column,
                          const QString &prefix, QVariantList &values)
{
    const bool sqlite = Db::engineOf(db) == Engine::SQLite;
    values << prefix;
    if (sqlite)
        values << prefixEnd(prefix);
    values << int(prefix.size()) << prefix;
    return QStringLiteral("SELECT TRIM(%2) AS c FROM %1 WHERE %2 >= ?%3 AND SUBSTR(%2, 1, ?) = ?"
                          " ORDER BY LENGTH(%2) DESC, %2 DESC LIMIT 1")
        .arg(QLatin1String(t.name), column, sqlite ? QStringLiteral(" AND %1 < ?").arg(column) : QString());
}

// The sequence number of the highest code starting with `prefix` stored in table.column.
qlonglong highestStored(const QSqlDatabase &db, const QString &table, const QString &field,
                        const QString &prefix)
{
    const Schema::Table &t = Schema::knownTable(table);
    QVariantList values;
    const QString sql = highestCodeSelect(db, t, Schema::knownColumn(t, field), prefix, values);
    const QVariant last = Db::scalar(db, sql, values);
    if (last.isNull())
        return 0;
    return leadingNumber(last.toString().trimmed().mid(prefix.size()));
}

const QString BillCodeColumn = QStringLiteral("BillCode");

// The next number of (header, day): one more than the row's, or, when the day's stored codes
// are ahead of the row (or there is no row yet), one more than the highest stored (the value
// the row is inserted with).
const QString DrawNumberTail = QStringLiteral(
    " ON CONFLICT (Prefix, CodeDay) DO UPDATE SET LastNo = CASE WHEN excluded.LastNo >"
    " BillCodeSeq.LastNo THEN excluded.LastNo ELSE BillCodeSeq.LastNo + 1 END RETURNING LastNo");

const QString LastNumber =
    QStringLiteral("SELECT LastNo FROM BillCodeSeq WHERE Prefix = ? AND CodeDay = ?");

} // namespace

QString next(const QSqlDatabase &db, const QString &table, const QString &field,
             const QString &header, const QDate &day)
{
    const QString tableName = table.trimmed();
    const QString fieldName = field.trimmed();
    const QString head = header.trimmed();
    if (tableName.isEmpty() || fieldName.isEmpty() || head.isEmpty())
        return {};
    const QString prefix = codePrefix(head, day);
    return code(prefix, highestStored(db, tableName, fieldName, prefix) + 1);
}

Db::Step drawStep(const QSqlDatabase &db, const QString &table, const QString &header, const QDate &day)
{
    const QString head = header.trimmed();
    const QString prefix = codePrefix(head, day);
    // One statement, one round trip to a server: the highest stored number is read inside the
    // upsert, as highestStored reads it.
    const Schema::Table &t = Schema::knownTable(table.trimmed());
    const QString column = Schema::knownColumn(t, BillCodeColumn);
    const bool pg = Db::engineOf(db) == Engine::PostgreSQL;
    const QString number =
        pg ? QStringLiteral("COALESCE(CAST(SUBSTRING(SUBSTR(x.c, ?) FROM '^[0-9]+') AS BIGINT), 0)")
           : QStringLiteral("CASE WHEN SUBSTR(x.c, ?) GLOB '[0-9]*' THEN CAST(SUBSTR(x.c, ?) AS INTEGER) ELSE 0 END");
    const int rest = int(prefix.size()) + 1;
    QVariantList values{head, dayKey(day)};
    values << rest;
    if (!pg)
        values << rest;
    const QString highest = highestCodeSelect(db, t, column, prefix, values);
    const QString sql = QStringLiteral("INSERT INTO BillCodeSeq (Prefix, CodeDay, LastNo) VALUES (?, ?,"
                                       " COALESCE((SELECT %1 FROM (%2) x), 0) + 1)")
                            .arg(number, highest)
        + DrawNumberTail;
    return {sql, values};
}

QString drawnCode(const QString &header, const QDate &day, const Db::StepResult &drawn)
{
    if (drawn.rows.isEmpty() || drawn.rows.first().isEmpty())
        throw DbError(QStringLiteral("没有取得单据编号，请重试。"));
    return code(codePrefix(header.trimmed(), day), drawn.rows.first().first().toLongLong());
}

QString draw(const QSqlDatabase &db, const QString &table, const QString &header, const QDate &day)
{
    return drawnCode(header, day, Db::runTogether(db, {drawStep(db, table, header, day)}).first());
}

QString peek(const QSqlDatabase &db, const QString &table, const QString &header, const QDate &day)
{
    const QString head = header.trimmed();
    const QString prefix = codePrefix(head, day);
    const qlonglong stored = highestStored(db, table.trimmed(), BillCodeColumn, prefix);
    const QVariant drawn = Db::scalar(db, LastNumber, {head, dayKey(day)});
    return code(prefix, std::max(stored, drawn.isNull() ? 0 : drawn.toLongLong()) + 1);
}

} // namespace BillCodes
