#include "stockrebuild.h"

#include "core/bills/billkinds.h"
#include "core/bills/stockposting.h"
#include "core/data/database.h"
#include "core/data/dialect.h"

#include <libpq-fe.h>

namespace StockRebuild {
namespace {

void add(StockMap &m, const Key &k, const PostingSigns &s, const Money &qty, const Money &amount)
{
    Totals &t = m[k];
    t.count += Money::fromUnits(qty.units() * s.count);
    t.cosQty += Money::fromUnits(qty.units() * s.cosQty);
    t.money += Money::fromUnits(amount.units() * s.money);
}

} // namespace

StockMap compute(const QSqlDatabase &db)
{
    StockMap m;
    for (const BillKindInfo &k : BillKinds::goods()) {
        const QString h = QString::fromLatin1(k.header);
        const QString l = QString::fromLatin1(k.lines);
        const QString amount = k.lineKind == LineKind::Count ? QStringLiteral("0") : QStringLiteral("b.SpMoney");
        const QString stocks = QStringLiteral("a.") + QLatin1String(k.stockColumn) +
                               (k.outStockColumn ? QStringLiteral(", a.") + QLatin1String(k.outStockColumn)
                                                 : QStringLiteral(", 0"));
        auto q = Db::exec(db,
                               QStringLiteral("SELECT %3, b.SpCode, b.SpColor, b.SpSize, b.SpQty, %4"
                                              " FROM %1 a JOIN %2 b ON b.BillCode = a.BillCode"
                                              " WHERE a.IsSH = TRUE")
                                   .arg(h, l, stocks, amount));
        while (q.next()) {
            const QString code = q.value(2).toString().trimmed();
            if (code.isEmpty())
                continue;
            const Money qty = Money::fromVariant(q.value(5));
            const Money amt = Money::fromVariant(q.value(6));
            add(m, {q.value(0).toInt(), code, q.value(3).toString().trimmed(), q.value(4).toString().trimmed()},
                k.signs, qty, amt);
            if (k.transfer)
                add(m, {q.value(1).toInt(), code, q.value(3).toString().trimmed(), q.value(4).toString().trimmed()},
                    k.outSigns, qty, amt);
        }
    }
    return m;
}

StockMap stored(const QSqlDatabase &db)
{
    StockMap m;
    auto q = Db::exec(db, QStringLiteral("SELECT StockID, SpCode, SpColor, SpSize, SpCount,"
                                              " SpCosQty, SpMoney FROM StockInfo"));
    while (q.next())
        m.insert({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()},
                 {Money::fromVariant(q.value(4)), Money::fromVariant(q.value(5)),
                  Money::fromVariant(q.value(6))});
    return m;
}

QString stepText(int step)
{
    switch (step) {
    case 0:
        return QStringLiteral("正在等待其他工作站完成审核...");
    case 1:
        return QStringLiteral("正在汇总已审核单据...");
    default:
        return QStringLiteral("正在写入有变化的库存...");
    }
}

namespace {

// The sums of every confirmed line per stock row, kept for the length of one rebuild. SQLite
// looks rows up in it by key (hence the key as its order); PostgreSQL hashes it.
QString createRebuiltSql(Engine e)
{
    if (e == Engine::PostgreSQL)
        return QStringLiteral("CREATE TEMP TABLE RebuiltStock (StockID INTEGER, SpCode VARCHAR(255), SpColor VARCHAR(255),"
                              " SpSize VARCHAR(255), SpCount NUMERIC, SpCosQty NUMERIC, SpMoney NUMERIC)");
    return QStringLiteral("CREATE TEMP TABLE RebuiltStock (StockID INTEGER, SpCode TEXT, SpColor TEXT, SpSize TEXT,"
                          " SpCount, SpCosQty, SpMoney, PRIMARY KEY (StockID, SpCode, SpColor, SpSize))");
}

QString fillRebuiltSql(Engine e)
{
    // SQLite fills its key order, the order of its primary key; PostgreSQL's table has no
    // order to keep, and sorting the sums cost it a third of the fill.
    return QStringLiteral("INSERT INTO RebuiltStock (StockID, SpCode, SpColor, SpSize, SpCount, SpCosQty, SpMoney)"
                          " SELECT m.StockID, m.SpCode, m.SpColor, m.SpSize, %1, %2, %3"
                          " FROM (%4) m WHERE m.SpCode <> ''"
                          " GROUP BY m.StockID, m.SpCode, m.SpColor, m.SpSize%5")
        .arg(Dialect::roundMoney(e, QStringLiteral("SUM(m.cnt)")), Dialect::roundMoney(e, QStringLiteral("SUM(m.cos)")),
             Dialect::roundMoney(e, QStringLiteral("SUM(m.amt)")), StockPosting::confirmedMovementsSql(),
             e == Engine::PostgreSQL ? QString() : QStringLiteral(" ORDER BY m.StockID, m.SpCode, m.SpColor, m.SpSize"));
}

// SQLite writes the rows that change in three statements, each a lookup by key per row:
// rows that hold something but that no confirmed line touches go to 0; the others are left.
const QString ZeroUntouched = QStringLiteral(
    "UPDATE StockInfo SET SpCount = 0, SpCosQty = 0, SpMoney = 0"
    " WHERE (SpCount <> 0 OR SpCosQty <> 0 OR SpMoney <> 0) AND NOT EXISTS (SELECT 1 FROM RebuiltStock r"
    " WHERE r.StockID = StockInfo.StockID AND r.SpCode = StockInfo.SpCode AND r.SpColor = StockInfo.SpColor"
    " AND r.SpSize = StockInfo.SpSize)");

// Rows whose sums differ are set; equal rows are not touched.
const QString SetChanged = QStringLiteral(
    "UPDATE StockInfo SET SpCount = r.SpCount, SpCosQty = r.SpCosQty, SpMoney = r.SpMoney"
    " FROM RebuiltStock r WHERE r.StockID = StockInfo.StockID AND r.SpCode = StockInfo.SpCode"
    " AND r.SpColor = StockInfo.SpColor AND r.SpSize = StockInfo.SpSize"
    " AND (StockInfo.SpCount IS NOT r.SpCount OR StockInfo.SpCosQty IS NOT r.SpCosQty"
    " OR StockInfo.SpMoney IS NOT r.SpMoney)");

// Missing rows are created (nothing else can add one: the rebuild holds the table).
const QString AddMissing = QStringLiteral(
    "INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount, SpCosQty, SpMoney)"
    " SELECT r.StockID, r.SpCode, r.SpColor, r.SpSize, r.SpCount, r.SpCosQty, r.SpMoney FROM RebuiltStock r"
    " WHERE NOT EXISTS (SELECT 1 FROM StockInfo s WHERE s.StockID = r.StockID AND s.SpCode = r.SpCode"
    " AND s.SpColor = r.SpColor AND s.SpSize = r.SpSize)");

// PostgreSQL compares the two tables once: every stock row that the sums change (their new
// sums; a row no confirmed line touches goes to 0, a missing row is added) and every row no
// confirmed line touches (kept at 0 when the table is written anew), each by where it lies
// (ctid: nothing moves it while the rebuild holds the table). Then either only the rows that
// change are written, or, when they are more than half, the table is written anew (refillPg).
const QString FindChangesPg = QStringLiteral(
    "CREATE TEMP TABLE StockChanges AS SELECT s.ctid AS At,"
    " CASE WHEN r.StockID IS NULL THEN s.StockID ELSE r.StockID END AS StockID,"
    " CASE WHEN r.StockID IS NULL THEN s.SpCode ELSE r.SpCode END AS SpCode,"
    " CASE WHEN r.StockID IS NULL THEN s.SpColor ELSE r.SpColor END AS SpColor,"
    " CASE WHEN r.StockID IS NULL THEN s.SpSize ELSE r.SpSize END AS SpSize,"
    " COALESCE(r.SpCount, 0) AS SpCount, COALESCE(r.SpCosQty, 0) AS SpCosQty, COALESCE(r.SpMoney, 0) AS SpMoney,"
    " r.StockID IS NULL AS Untouched,"
    " NOT (r.StockID IS NULL AND s.SpCount = 0 AND s.SpCosQty = 0 AND s.SpMoney = 0) AS Changed"
    " FROM StockInfo s FULL JOIN RebuiltStock r ON r.StockID = s.StockID AND r.SpCode = s.SpCode"
    " AND r.SpColor = s.SpColor AND r.SpSize = s.SpSize"
    " WHERE r.StockID IS NULL OR s.StockID IS NULL OR s.SpCount IS DISTINCT FROM r.SpCount"
    " OR s.SpCosQty IS DISTINCT FROM r.SpCosQty OR s.SpMoney IS DISTINCT FROM r.SpMoney");
const QString CountChangesPg = QStringLiteral(
    "SELECT (SELECT COUNT(*) FROM StockChanges WHERE Changed), (SELECT COUNT(*) FROM StockInfo)");
const QString SetChangedPg = QStringLiteral(
    "UPDATE StockInfo SET SpCount = c.SpCount, SpCosQty = c.SpCosQty, SpMoney = c.SpMoney"
    " FROM StockChanges c WHERE StockInfo.ctid = c.At AND c.Changed");
const QString AddMissingPg = QStringLiteral(
    "INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount, SpCosQty, SpMoney)"
    " SELECT StockID, SpCode, SpColor, SpSize, SpCount, SpCosQty, SpMoney FROM StockChanges WHERE At IS NULL");

// The server's error of a COPY, with its SQLSTATE (a deadlock is retried like any other); the
// connection's other results are read, so that it takes the rollback next.
DbError copyFailed(PGconn *c, PGresult *r)
{
    QString text = r ? QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)).trimmed() : QString();
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    const QString code = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
    if (r)
        PQclear(r);
    while ((r = PQgetResult(c)))
        PQclear(r);
    return DbError(QStringLiteral("StockInfo: %1").arg(text), code);
}

// The rows a COPY ... TO STDOUT gives, in COPY's text format.
QByteArray copyOut(PGconn *c, const QByteArray &command)
{
    PGresult *r = PQexec(c, command.constData());
    if (PQresultStatus(r) != PGRES_COPY_OUT)
        throw copyFailed(c, r);
    PQclear(r);
    QByteArray rows;
    char *line = nullptr;
    int n = 0;
    while ((n = PQgetCopyData(c, &line, 0)) > 0) {
        rows.append(line, n);
        PQfreemem(line);
    }
    r = PQgetResult(c);
    const bool done = n == -1 && PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!done)
        throw copyFailed(c, r);
    PQclear(r);
    while ((r = PQgetResult(c)))
        PQclear(r);
    return rows;
}

// `rows` (COPY's text format) into StockInfo, frozen: visible at once to every snapshot,
// also to one taken before this transaction commits.
void copyIntoStock(PGconn *c, const QByteArray &rows)
{
    if (rows.isEmpty())
        return;
    PGresult *r = PQexec(c, "COPY StockInfo (StockID, SpCode, SpColor, SpSize, SpCount, SpCosQty, SpMoney)"
                            " FROM STDIN WITH (FREEZE)");
    if (PQresultStatus(r) != PGRES_COPY_IN)
        throw copyFailed(c, r);
    PQclear(r);
    const bool sent = PQputCopyData(c, rows.constData(), int(rows.size())) == 1;
    PQputCopyEnd(c, sent ? nullptr : "not sent");
    r = PQgetResult(c);
    const bool done = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!done)
        throw copyFailed(c, r);
    PQclear(r);
    while ((r = PQgetResult(c)))
        PQclear(r);
}

// StockInfo emptied and filled again with the sums and, at 0, the rows no confirmed line
// touches: TRUNCATE, then COPY ... FREEZE of the rows read back from the two temporary
// tables a part at a time (a range of their pages), so memory holds one part.
//
// Why not DELETE or UPDATE, or TRUNCATE and INSERT: a new version of most rows, or deleted
// rows and their index entries that every new row's unique check visits, cost two to three
// times the bulk load. And TRUNCATE's new rows, inserted, would be invisible to a statement of
// another workstation that waited for the lock: it runs on the snapshot it took before the wait
// (any prepared statement does: EXECUTE takes it first) and would find the stock empty.
// Frozen rows are visible to every snapshot, so that statement reads the new stock.
void refillPg(const QSqlDatabase &db)
{
    PGconn *c = Db::pgConnection(db);
    if (!c)
        throw DbError(QStringLiteral("没有数据库连接。"));
    // Pages per part: about a hundred thousand rows, a few MB of text.
    constexpr qint64 partPages = 1000;
    const auto pagesOf = [&](const char *table) {
        return Db::scalar(db, QStringLiteral("SELECT pg_relation_size('%1') / current_setting('block_size')::INTEGER")
                                  .arg(QLatin1String(table)))
            .toLongLong();
    };
    const qint64 rebuiltPages = pagesOf("RebuiltStock"), changesPages = pagesOf("StockChanges");
    Db::exec(db, QStringLiteral("TRUNCATE StockInfo"));
    auto part = [](const char *select, qint64 from) {
        return QByteArray("COPY (") + select + " AND ctid >= '(" + QByteArray::number(from) + ",0)' AND ctid < '("
               + QByteArray::number(from + partPages) + ",0)') TO STDOUT";
    };
    for (qint64 from = 0; from < rebuiltPages; from += partPages)
        copyIntoStock(c, copyOut(c, part("SELECT StockID, SpCode, SpColor, SpSize, SpCount, SpCosQty, SpMoney"
                                         " FROM RebuiltStock WHERE TRUE", from)));
    for (qint64 from = 0; from < changesPages; from += partPages)
        copyIntoStock(c, copyOut(c, part("SELECT StockID, SpCode, SpColor, SpSize, 0, 0, 0 FROM StockChanges"
                                         " WHERE Untouched", from)));
}

} // namespace

WorkResult rebuild(const QSqlDatabase &db, const ProgressFn &progress)
{
    const Engine e = Db::engineOf(db);
    // Built once per engine from our own table of kinds: no value is ever part of them.
    static const QString createSqlite = createRebuiltSql(Engine::SQLite), createPg = createRebuiltSql(Engine::PostgreSQL);
    static const QString fillSqlite = fillRebuiltSql(Engine::SQLite), fillPg = fillRebuiltSql(Engine::PostgreSQL);
    const bool pg = e == Engine::PostgreSQL;
    // Stopping is only possible between statements: the transaction is then rolled back.
    struct Stopped
    {
    };
    auto step = [&](int n) {
        if (progress && !progress(n, Steps) && n < Steps)
            throw Stopped{};
    };
    // Computed and written in one transaction that no posting can run beside: otherwise a
    // confirmation committed between reading the bills and writing StockInfo would be lost.
    // SQLite: BEGIN IMMEDIATE holds the write lock from the start. PostgreSQL: EXCLUSIVE
    // conflicts with the ROW EXCLUSIVE lock every posting takes on StockInfo, and each
    // statement after the lock sees every confirmation committed before it.
    // Only rows that change are written (after a run of postings, next to none): writing every
    // row, zeroed first and then set, cost PostgreSQL two new versions of each row and its
    // index entries. When most rows change, PostgreSQL writes the table anew instead (below).
    // The sums go to temporary tables that the rollback of a failure or a cancel takes away
    // with everything else.
    try {
        Db::retriedTransaction(
            db,
            [&] {
                step(0);
                if (pg)
                    Db::exec(db, QStringLiteral("LOCK TABLE StockInfo IN EXCLUSIVE MODE"));
                step(1);
                Db::exec(db, pg ? createPg : createSqlite);
                Db::exec(db, pg ? fillPg : fillSqlite);
                // Without counts PostgreSQL takes the new table for a few pages and looks its
                // rows up one by one instead of hashing them.
                if (pg)
                    Db::exec(db, QStringLiteral("ANALYZE RebuiltStock"));
                step(2);
                if (!pg) {
                    Db::exec(db, ZeroUntouched);
                    Db::exec(db, SetChanged);
                    Db::exec(db, AddMissing);
                } else {
                    Db::exec(db, FindChangesPg);
                    auto counts = Db::exec(db, CountChangesPg);
                    counts.next();
                    if (counts.value(0).toLongLong() * 2 <= counts.value(1).toLongLong()) {
                        Db::exec(db, SetChangedPg);
                        Db::exec(db, AddMissingPg);
                    } else {
                        // TRUNCATE takes ACCESS EXCLUSIVE, held from here to the commit:
                        // readers of stock wait the seconds of the refill instead of reading
                        // the old rows, and then read the new ones. A posting that had read
                        // StockInfo in its transaction and waits for this rebuild makes a
                        // deadlock, which the server ends and the loser's unit of work retries.
                        refillPg(db);
                    }
                    Db::exec(db, QStringLiteral("DROP TABLE StockChanges"));
                }
                Db::exec(db, QStringLiteral("DROP TABLE RebuiltStock"));
            },
            Transaction::Lock::Immediate);
    } catch (const Stopped &) {
        return WorkResult::Cancelled;
    }
    if (progress)
        progress(Steps, Steps);
    return WorkResult::Done;
}

QStringList differences(const StockMap &a, const StockMap &b)
{
    QStringList out;
    auto describe = [](const Key &k, const Totals &t) {
        return QStringLiteral("%1/%2/%3/%4: %5 %6 %7")
            .arg(k.stockId)
            .arg(k.spCode, k.color, k.size, t.count.toString(), t.cosQty.toString(),
                 t.money.toString());
    };
    QList<Key> keys = a.keys() + b.keys();
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (const Key &k : keys) {
        const Totals ta = a.value(k), tb = b.value(k);
        if (!(ta == tb))
            out << describe(k, ta) + QStringLiteral("  <>  ") + describe(k, tb);
    }
    return out;
}

} // namespace StockRebuild
