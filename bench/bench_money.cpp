// Money bills: confirming a receipt that settles 200 sales bills into one account, and beside
// it the floor: the same statements written by hand, prepared once, run in the same process on
// the same database. Goal: 100 ms a confirmation.
// Run: bench_money   (SQLite; PostgreSQL when MIRELO_TEST_PG is set)
#include "benchsupport.h"
#include "core/app/syssettings.h"
#include "core/bills/billconfirm.h"
#include "core/bills/moneystore.h"
#include "core/data/accountsets.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/finance/banks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Settled = 200;
constexpr int Runs = 11;
constexpr double GoalMs = 100;

// 200 confirmed sales bills of the customer, 100 each, open; their codes.
QStringList openSales(const QSqlDatabase &db, int run)
{
    QStringList codes;
    // One transaction wraps all 200 inserts, so the database commits once per batch rather than
    // once per row.
    Transaction tr(db);
    for (int i = 0; i < Settled; ++i) {
        // The run is padded to three digits and the index to five, so run 3, bill 7 gives
        // "SX.R003-00007". main passes run*2 and run*2+1, so no two batches share a code.
        const QString code = QStringLiteral("SX.R%1-%2").arg(run, 3, 10, QLatin1Char('0')).arg(i, 5, 10, QLatin1Char('0'));
        // Each bill is inserted already confirmed (IsSH TRUE) with NotGetMoney equal to BillMoney,
        // so the whole 100 is open. The settling statement later matches only confirmed bills.
        Db::exec(db, QStringLiteral("INSERT INTO SXCH (BillCode, UnitCode, TheUnit, BillMoney, NotGetMoney, IsSH)"
                                    " VALUES (?, 'C1', 'C1', ?, ?, TRUE)"),
                 {code, Db::money(db, Money::fromInt(100)), Db::money(db, Money::fromInt(100))});
        codes << code;
    }
    tr.commit();
    return codes;
}

// Saves a new unconfirmed SXSK receipt that pays each given bill one line, and returns the
// receipt's code from saveNew.
QString receipt(const QSqlDatabase &db, int bank, const QStringList &bills)
{
    MoneyStore::Header h;
    h.date = QDate::currentDate();
    h.man = QStringLiteral("林小姐");
    h.unitCode = QStringLiteral("C1");
    h.unitName = QStringLiteral("C1");
    h.bankId = bank;
    QList<MoneyStore::Line> lines;
    for (int i = 0; i < bills.size(); ++i) {
        MoneyStore::Line l;
        // Line numbers start at 1 and follow the order of the bills.
        l.sh = i + 1;
        l.ref = bills[i];
        l.type = QStringLiteral("销售出货单");
        // 33.3333 is below each bill's open 100, so the "<= BillMoney" check in the settling
        // statement lets every line through. A receipt of 200 lines carries 6,666.66.
        l.amount = Money::fromUnits(333333); // 33.3333
        lines << l;
    }
    return MoneyStore::saveNew(db, BillKind::SXSK, h, lines, QStringLiteral("admin"));
}

// The confirmation's statements by hand, each prepared once; the settled bills in one statement.
struct Floor
{
    // Every query is bound to db and prepared once in the constructor. confirm only binds values
    // positionally and executes, so no preparing falls inside the timed part.
    QSqlQuery flip, partner, lines, settle, bankId, amounts, bank;
    explicit Floor(const QSqlDatabase &db)
        : flip(db), partner(db), lines(db), settle(db), bankId(db), amounts(db), bank(db)
    {
        const bool pg = Db::engineOf(db) == Engine::PostgreSQL;
        // Off PostgreSQL, each money expression is wrapped in ROUND(..., 4). For example,
        // "BankMoney + ?" becomes "ROUND(BankMoney + ?, 4)". On PostgreSQL the expression stays as
        // written.
        auto r = [pg](const char *e) { return pg ? QString::fromLatin1(e) : QStringLiteral("ROUND(%1, 4)").arg(QLatin1String(e)); };
        // The trailing "IsSH = ?" is bound to false in confirm, so only a receipt that is still
        // unconfirmed is flipped.
        flip.prepare(QStringLiteral("UPDATE SXSK SET IsSH = ?, SHMan = ? WHERE BillCode = ? AND IsSH = ?"));
        partner.prepare(QStringLiteral("SELECT UnitCode FROM SXSK WHERE BillCode = ?"));
        lines.prepare(QStringLiteral("SELECT BusBillCode, BillType, ThisGet FROM SXSK_2 WHERE BillCode = ?"));
        // The subquery sums ThisGet per BusBillCode, so several lines for one bill make a single
        // delta. The rounded new received amount appears twice: once in SET, and once in the WHERE
        // check against BillMoney.
        settle.prepare(QStringLiteral("UPDATE SXCH SET GetedMoney = %1, NotGetMoney = %2 FROM (SELECT BusBillCode AS code,"
                                      " SUM(ThisGet) AS delta FROM SXSK_2 WHERE BillCode = ? GROUP BY BusBillCode) d"
                                      " WHERE SXCH.BillCode = d.code AND SXCH.UnitCode = ? AND SXCH.IsSH = TRUE AND %1 <= SXCH.BillMoney")
                           .arg(r("SXCH.GetedMoney + d.delta"), r("SXCH.NotGetMoney - d.delta")));
        bankId.prepare(QStringLiteral("SELECT BankID FROM SXSK WHERE BillCode = ?"));
        amounts.prepare(QStringLiteral("SELECT ThisGet FROM SXSK_2 WHERE BillCode = ?"));
        bank.prepare(QStringLiteral("UPDATE ZlBank SET BankMoney = %1 WHERE iID = ?").arg(r("BankMoney + ?")));
    }
    // All statements run in one transaction and in a fixed order. The partner unit must be read
    // before settle binds it, and the bank id and line total must be read before the bank update.
    void confirm(const QSqlDatabase &db, const QString &code)
    {
        Transaction tr(db);
        flip.addBindValue(true);
        flip.addBindValue(QStringLiteral("admin"));
        flip.addBindValue(code);
        flip.addBindValue(false);
        flip.exec();
        partner.addBindValue(code);
        partner.exec();
        // No check is made that the receipt exists; the value is read from the first row.
        partner.next();
        const QString unit = partner.value(0).toString();
        lines.addBindValue(code);
        lines.exec();
        // A set counts distinct bills, matching the settling statement's GROUP BY. Duplicate lines
        // therefore do not inflate the expected row count.
        QSet<QString> bills;
        while (lines.next())
            bills.insert(lines.value(0).toString());
        settle.addBindValue(code);
        settle.addBindValue(unit);
        settle.exec();
        // A mismatch is only reported on stderr; the transaction still commits.
        if (settle.numRowsAffected() != bills.size())
            std::fprintf(stderr, "floor settled %d of %d bills\n", settle.numRowsAffected(), int(bills.size()));
        bankId.addBindValue(code);
        bankId.exec();
        bankId.next();
        const int id = bankId.value(0).toInt();
        amounts.addBindValue(code);
        amounts.exec();
        // The line amounts are summed in Money on the client side. For one receipt that is 200 ×
        // 33.3333 = 6,666.66.
        Money total;
        while (amounts.next())
            total += Money::fromVariant(amounts.value(0));
        bank.addBindValue(Db::money(db, total));
        bank.addBindValue(id);
        bank.exec();
        tr.commit();
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Bench::Database bench(QStringLiteral("mirelo_money_"));
    QSqlDatabase db = bench.db();
    AccountTemplate::build(db);
    Banks::Bank b;
    b.name = QStringLiteral("工商银行");
    const int bank = Banks::add(db, b, QStringLiteral("admin"));
    // Statistics are gathered once after setup, before any timed statement runs.
    Db::exec(db, QStringLiteral("ANALYZE"));

    // The floor is built before the loop, so its preparing happens outside every timing.
    Floor floor(db);
    QList<double> programMs, floorMs;
    QElapsedTimer t;
    for (int run = 0; run < Runs; ++run) {
        // The program and the floor each get their own fresh batch of open bills and their own
        // receipt. Both receipts pay into the same bank.
        const QString mine = receipt(db, bank, openSales(db, run * 2));
        const QString byHand = receipt(db, bank, openSales(db, run * 2 + 1));
        // Only the confirmation is timed; making the bills and the receipt is not.
        t.start();
        const BillConfirm::Result r = BillConfirm::confirm(db, BillKind::SXSK, mine, QStringLiteral("admin"));
        programMs << t.nsecsElapsed() / 1e6;
        // The status is checked after the time is recorded. Any failure ends the bench with exit
        // code 1.
        if (r.status != BillConfirm::Status::Ok) {
            std::fprintf(stderr, "confirmation failed: %s\n", qPrintable(r.error));
            return 1;
        }
        t.start();
        floor.confirm(db, byHand);
        floorMs << t.nsecsElapsed() / 1e6;
    }
    // Each of the 2 × 11 receipts adds 200 × 333333 units. That gives 1,466,665,200 units,
    // 146,666.52, computed in 64-bit.
    const Money expected = Money::fromUnits(333333LL * Settled * Runs * 2);
    const Money moved = Money::fromVariant(Db::scalar(db, QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = ?"), {bank}));
    // The balance matches only if every program and floor confirmation added its full receipt
    // amount to the one account.
    if (moved != expected) {
        std::fprintf(stderr, "account moved %s, expected %s\n", qPrintable(moved.toString(4)), qPrintable(expected.toString(4)));
        return 1;
    }
    Bench::Table table(QStringLiteral("Money bills (%1), %2 runs").arg(QLatin1String(bench.engineName())).arg(Runs));
    // The program's times sit beside the floor's, with {0, GoalMs} as the range passed for this
    // row.
    table.add(QStringLiteral("confirm a receipt settling 200 bills"), programMs, floorMs, {0, GoalMs});
    table.print();
    // The handle to the connection is released here, before bench is destroyed at the end of main.
    db = QSqlDatabase();
    return 0;
}
