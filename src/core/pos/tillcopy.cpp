/*
 * Keeps a till-local SQLite copy of the server's master-data tables and of the till's shift rows.
 * open creates or upgrades the file, makes sure of the two side tables TillCopyInfo and
 * TillUnsure, and gives the copy a random identity once. refresh reads every table of copiedTables
 * from the server through rowsFor, which converts each value with carried into the form the copy
 * binds. It then replaces those tables in one retried transaction of the copy and brings PosShift
 * in line with the server's open shift. keepShift and shiftClosed adjust single PosShift rows
 * between refreshes.
 */
#include "tillcopy.h"

#include "core/data/schema.h"
#include "core/data/schemaupgrade.h"
#include "core/masterdata/goodssearch.h"
#include "core/pos/shifts.h"
#include "core/util/money.h"

#include <QFile>
#include <QUuid>

namespace TillCopy {
namespace {

// The copy's own facts: its identity and the time of its last refresh.
const QString InfoDdl = QStringLiteral("CREATE TABLE IF NOT EXISTS TillCopyInfo (InfoKey TEXT PRIMARY KEY, InfoValue TEXT)");
// Sales stored here after the link dropped during their COMMIT to the server, with the code
// they were sent under (TillJournal).
const QString UnsureDdl = QStringLiteral("CREATE TABLE IF NOT EXISTS TillUnsure (BillCode TEXT PRIMARY KEY, ServerCode TEXT)");
// Callers treat an empty InfoValue as the key not being set.
const QString ReadInfo = QStringLiteral("SELECT InfoValue FROM TillCopyInfo WHERE InfoKey = ?");
// An upsert: writing a key again replaces its value, so the refresh stamp is overwritten on every
// refresh.
const QString WriteInfo = QStringLiteral(
    "INSERT INTO TillCopyInfo (InfoKey, InfoValue) VALUES (?, ?) ON CONFLICT (InfoKey) DO UPDATE SET InfoValue = excluded.InfoValue");
const QString IdentityKey = QStringLiteral("identity");
const QString RefreshedKey = QStringLiteral("refreshed");

// Rows go into the copy in blocks: one statement each, whatever the table's size.
constexpr int BlockRows = 2000;

// Returns the value as text; open and refreshedAt test it with isEmpty to mean "unset".
QString info(const QSqlDatabase &copy, const QString &key)
{
    return Db::scalar(copy, ReadInfo, {key}).toString();
}

// Names come in schema order, which rowsFor relies on to pair the value at index i with
// t.columns[i].type.
QStringList columnNames(const Schema::Table &t)
{
    QStringList names;
    for (const Schema::Column &c : t.columns)
        names << QString::fromLatin1(c.name);
    return names;
}

} // namespace

// This order is the order of deletion, insertion and progress reports; with seven tables, progress
// runs from 1/7 to 7/7.
QStringList copiedTables()
{
    return {QStringLiteral("ZlSpInfo"),   QStringLiteral("ZlSpInfo_2"), QStringLiteral("StockInfo"),
            QStringLiteral("ZlCKInfo"),   QStringLiteral("ZlCustom"),   QStringLiteral("ZlEmployee"),
            QStringLiteral("PosPayMethod")};
}

QSqlDatabase open(const QString &connectionName, const QString &file)
{
    // Decided before opening, since opening the SQLite file brings it into existence.
    const bool made = !QFile::exists(file);
    QSqlDatabase copy = made ? Db::createSqlite(connectionName, file) : Db::open(connectionName, ConnectionSpec::sqlite(file));
    // A new file gets the full account-set DDL; an existing one is upgraded in place instead.
    if (made)
        Db::execScript(copy, Schema::accountSetDdl(Engine::SQLite));
    else
        SchemaUpgrade::bringUpToDate(copy);
    // Both tables use IF NOT EXISTS, so running them on every open is harmless and also adds them
    // to copies made without them.
    Db::exec(copy, InfoDdl);
    Db::exec(copy, UnsureDdl);
    // The identity is made only on the first open; later opens keep it, so the journal keys built
    // from it stay stable.
    if (info(copy, IdentityKey).isEmpty())
        Db::exec(copy, WriteInfo, {IdentityKey, QUuid::createUuid().toString(QUuid::WithoutBraces)});
    return copy;
}

QString identity(const QSqlDatabase &copy)
{
    return info(copy, IdentityKey);
}

QDateTime refreshedAt(const QSqlDatabase &copy)
{
    const QString at = info(copy, RefreshedKey);
    // refresh writes the stamp in ISO form with milliseconds; an unset stamp gives a null
    // QDateTime, meaning the copy has never been filled.
    return at.isEmpty() ? QDateTime() : QDateTime::fromString(at, Qt::ISODateWithMs);
}

QVariant carried(const QSqlDatabase &to, Dialect::ColType type, const QVariant &value)
{
    // Nulls pass through unchanged whatever the column type.
    if (value.isNull())
        return value;
    switch (type) {
    // Money and date-time values go through the target connection's own helpers because engines
    // bind them differently.
    case Dialect::ColType::Money:
        return Db::money(to, Money::fromVariant(value));
    case Dialect::ColType::DateTime:
        return Db::dateTime(to, Dialect::toDateTime(value));
    case Dialect::ColType::Boolean:
        return value.toBool();
    case Dialect::ColType::Integer:
    case Dialect::ColType::AutoNumber:
        return value.toLongLong();
    case Dialect::ColType::Float:
        return value.toDouble();
    case Dialect::ColType::Text:
        return value.toString();
    }
    // Reached only for a type value that none of the cases above handles.
    return value;
}

QList<QVariantList> rowsFor(const QSqlDatabase &from, const QSqlDatabase &to, const QString &table,
                            const QString &where, const QVariantList &values, QStringList *columns)
{
    // The SQL uses the schema's table name, not the `table` argument as given.
    const Schema::Table &t = Schema::knownTable(table);
    const QStringList names = columnNames(t);
    if (columns)
        *columns = names;
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), QLatin1String(t.name));
    // `where` is appended verbatim and its "?" placeholders are bound from `values`.
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    QList<QVariantList> rows;
    auto q = Db::exec(from, sql, values);
    while (q.next()) {
        QVariantList row;
        row.reserve(names.size());
        for (qsizetype i = 0; i < names.size(); ++i)
            row << carried(to, t.columns[std::size_t(i)].type, q.value(int(i)));
        rows << row;
    }
    return rows;
}

void keepShift(const QSqlDatabase &copy, const PosShifts::Shift &shift)
{
    // Non-positive IDs are skipped: zero means no shift and negative numbers belong to shifts
    // opened offline. A shift already in the copy is left as it is.
    if (shift.id <= 0 || Db::exists(copy, QStringLiteral("SELECT 1 FROM PosShift WHERE ID = ?"), {shift.id}))
        return;
    // An older copy of a shift of this till that the server has closed since.
    Db::exec(copy, QStringLiteral("UPDATE PosShift SET ClosedAt = ? WHERE TillCode = ? AND ClosedAt IS NULL AND ID > 0"),
             {Db::dateTime(copy, QDateTime::currentDateTime()), shift.till});
    // The row is inserted without ClosedAt, so it counts as the till's open shift.
    Db::exec(copy, QStringLiteral("INSERT INTO PosShift (ID, TillCode, Cashier, OpenedAt, OpenFloat) VALUES (?, ?, ?, ?, ?)"),
             {shift.id, shift.till, shift.cashier, Db::dateTime(copy, shift.openedAt), Db::money(copy, shift.openFloat)});
}

void shiftClosed(const QSqlDatabase &copy, int shiftId)
{
    // The ClosedAt IS NULL test leaves an already closed shift's time untouched if this is called
    // twice.
    Db::exec(copy, QStringLiteral("UPDATE PosShift SET ClosedAt = ? WHERE ID = ? AND ClosedAt IS NULL"),
             {Db::dateTime(copy, QDateTime::currentDateTime()), shiftId});
}

void refresh(const QSqlDatabase &server, const QSqlDatabase &copy, const QString &tillCode,
             const std::function<void(int, int)> &progress)
{
    const QStringList tables = copiedTables();
    // Read from the server first, then written in one transaction of the copy: the till's
    // lookups are never held up by the server's speed.
    QList<QPair<QStringList, QList<QVariantList>>> read;
    for (const QString &table : tables) {
        QStringList columns;
        // Every table is read fully into memory before the copy's transaction starts.
        QList<QVariantList> rows = rowsFor(server, copy, table, {}, {}, &columns);
        read.append({columns, std::move(rows)});
    }
    // Read before the transaction as well, so the transaction itself only touches the copy.
    const std::optional<PosShifts::Shift> open = PosShifts::openShift(server, tillCode.trimmed());
    // If anything inside throws, the transaction is rolled back and the copy keeps its old rows.
    Db::retriedTransaction(copy, [&] {
        for (qsizetype i = 0; i < tables.size(); ++i) {
            // Deleting first means rows gone from the server vanish from the copy too.
            Db::exec(copy, QStringLiteral("DELETE FROM %1").arg(Schema::knownTable(tables.at(i)).name));
            const QList<QVariantList> &rows = read.at(i).second;
            for (qsizetype at = 0; at < rows.size(); at += BlockRows)
                Db::insertRows(copy, tables.at(i), read.at(i).first, rows.mid(at, BlockRows));
            if (progress)
                progress(int(i) + 1, int(tables.size()));
        }
        // The till's shifts the server has closed are closed here too: offline sales never go
        // into them.
        Db::exec(copy, QStringLiteral("UPDATE PosShift SET ClosedAt = ? WHERE TillCode = ? AND ClosedAt IS NULL AND ID > 0 AND ID <> ?"),
                 {Db::dateTime(copy, QDateTime::currentDateTime()), tillCode.trimmed(), open ? open->id : 0});
        if (open)
            keepShift(copy, *open);
        // Stamped inside the same transaction, so the stamp appears only together with the new
        // rows.
        Db::exec(copy, WriteInfo, {RefreshedKey, QDateTime::currentDateTime().toString(Qt::ISODateWithMs)});
        // Runs after the goods tables were replaced, still inside the copy's transaction.
        GoodsSearch::catchUp(copy);
    });
}

} // namespace TillCopy
