#include "stockrebuild.h"

#include "core/bills/billkinds.h"
#include "core/bills/stockposting.h"
#include "core/data/database.h"
#include "core/data/dialect.h"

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
        const QString stocks = k.transfer ? QStringLiteral("a.InCK, a.OutCK") : QStringLiteral("a.CKid, 0");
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
        return QStringLiteral("正在清零库存...");
    default:
        return QStringLiteral("正在汇总已审核单据并写入库存...");
    }
}

WorkResult rebuild(const QSqlDatabase &db, const ProgressFn &progress)
{
    const Engine e = Db::engineOf(db);
    // Built once per engine from our own table of kinds: no value is ever part of it.
    static const auto upsertFor = [](Engine engine) {
        QStringList set;
        for (const char *column : {"SpCount", "SpCosQty", "SpMoney"})
            set << QStringLiteral("%1 = excluded.%1").arg(QLatin1String(column));
        return QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount, SpCosQty,"
                              " SpMoney) SELECT m.StockID, m.SpCode, m.SpColor, m.SpSize, %1, %2, %3"
                              " FROM (%4) m WHERE m.SpCode <> ''"
                              " GROUP BY m.StockID, m.SpCode, m.SpColor, m.SpSize"
                              " ORDER BY m.StockID, m.SpCode, m.SpColor, m.SpSize"
                              " ON CONFLICT (StockID, SpCode, SpColor, SpSize) DO UPDATE SET %5")
            .arg(Dialect::roundMoney(engine, QStringLiteral("SUM(m.cnt)")),
                 Dialect::roundMoney(engine, QStringLiteral("SUM(m.cos)")),
                 Dialect::roundMoney(engine, QStringLiteral("SUM(m.amt)")),
                 StockPosting::confirmedMovementsSql(), set.join(QStringLiteral(", ")));
    };
    static const QString upsertSqlite = upsertFor(Engine::SQLite);
    static const QString upsertPg = upsertFor(Engine::PostgreSQL);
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
    try {
        Db::retriedTransaction(
            db,
            [&] {
                step(0);
                if (e == Engine::PostgreSQL)
                    Db::exec(db, QStringLiteral("LOCK TABLE StockInfo IN EXCLUSIVE MODE"));
                step(1);
                // Only rows that hold something are written: the others are already right.
                Db::exec(db, QStringLiteral("UPDATE StockInfo SET SpCount = 0, SpCosQty = 0, SpMoney = 0"
                                            " WHERE SpCount <> 0 OR SpCosQty <> 0 OR SpMoney <> 0"));
                step(2);
                Db::exec(db, e == Engine::PostgreSQL ? upsertPg : upsertSqlite);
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
