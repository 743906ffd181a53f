// The receivable and payable summaries of a year on the generated shop (2,000,000 lines with
// receipts, payments and opening balances), as the report window reads them: count, footer
// totals and every row in one snapshot. The floor is the same figures by one hand-written
// grouped statement, prepared once. Lines: first argument (default 2,000,000).
#include "benchsupport.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/finance/accountreports.h"
#include "core/lists/pagedlistmodel.h"
#include "core/pos/posstore.h"
#include "shopgenerator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>

namespace {

// Each side's report and its hand-written floor are both timed this many times, and the table
// compares the two lists of timings.
constexpr int Runs = 5;

// Per partner: open amounts before the year, in it, and in all; straight from the headers.
QString floorSql(bool receivable)
{
    // Receivable reads sales bills (SXCH) and their returns (SXTH); payable reads purchases (CKJH)
    // and their returns (CKTH).
    const QString s = receivable ? QStringLiteral("SXCH") : QStringLiteral("CKJH");
    const QString r = receivable ? QStringLiteral("SXTH") : QStringLiteral("CKTH");
    // Selects the opening balances in ZlInitMoney through %3: 1 for receivable, 2 for payable.
    const int type = receivable ? 1 : 2;
    // The columns per partner are: open before the year, billed in the year, received or paid in
    // the year, open in the year, and open overall. Return rows enter with their amounts negated,
    // so an open return lowers the partner's balance.
    QString sql = QStringLiteral("SELECT UnitCode, SUM(CASE WHEN dDate < ? THEN m ELSE 0 END), "
                                 "SUM(CASE WHEN dDate >= ? THEN b ELSE 0 END),"
                                 " SUM(CASE WHEN dDate >= ? THEN g ELSE 0 END), SUM(CASE WHEN "
                                 "dDate >= ? THEN m ELSE 0 END), SUM(m) FROM ("
                                 "SELECT UnitCode, dDate, BillMoney AS b, GetedMoney AS g, "
                                 "BillMoney - GetedMoney AS m FROM %1"
                                 " WHERE IsSH = TRUE AND BillMoney <> GetedMoney"
                                 " UNION ALL SELECT UnitCode, dDate, 0 - BillMoney, 0 - "
                                 "GetedMoney, GetedMoney - BillMoney FROM %2"
                                 " WHERE IsSH = TRUE AND BillMoney <> GetedMoney"
                                 " UNION ALL SELECT UnitCode, dDate, BillMoney, GetedMoney, "
                                 "BillMoney - GetedMoney FROM ZlInitMoney"
                                 " WHERE BillType = %3 AND IsSH = TRUE AND BillMoney <> GetedMoney")
                      .arg(s, r)
                      .arg(type);
    // Only the receivable side adds unpaid POS sales, leaving out empty partner codes and the
    // walk-in code. Its placeholder comes after the four year-start ones, so the binding order in
    // main must follow the same order.
    if (receivable)
        sql += QStringLiteral(" UNION ALL SELECT UnitCode, dDate, BillMoney, GetedMoney, BillMoney "
                              "- GetedMoney FROM SXPOS"
                              " WHERE IsSH = TRUE AND UnitCode <> '' AND UnitCode <> ? AND BillMoney > GetedMoney");
    // The outer bound is the day after the last day, so bills dated on the last day itself are
    // counted.
    return sql + QStringLiteral(") x WHERE dDate < ? GROUP BY UnitCode ORDER BY UnitCode");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Bench::Database bench(QStringLiteral("mirelo_accounts_"));
    ShopGenerator::Size size = ShopGenerator::Size::fromEnvironment();
    if (argc > 1)
        size.lines = QString::fromLatin1(argv[1]).toInt();
    const double made = bench.fillWithShop(size);
    const QSqlDatabase db = bench.db();
    std::printf("%s shop: %d lines, ready in %.1f s\n", bench.engineName(), size.lines, made);
    QElapsedTimer t;

    // The window ends today and starts the day after today's date one year back, so it covers a
    // full year with both ends included.
    const QDate to = QDate::currentDate(), from = to.addYears(-1).addDays(1);
    Bench::Table table(QStringLiteral("Receivable and payable summaries of a year (%1)")
                           .arg(QLatin1String(bench.engineName())));
    for (const bool receivable : {true, false}) {
        const AccountReports::Side side =
            receivable ? AccountReports::Side::Receivable : AccountReports::Side::Payable;
        QList<double> mine, floor;
        int rows = 0, floorRows = 0;
        QSqlQuery byHand(db);
        byHand.setForwardOnly(true);
        // The statement is prepared once, before the runs, so the floor's timings leave out
        // preparation while the report is rebuilt inside every run.
        byHand.prepare(floorSql(receivable));
        for (int run = 0; run < Runs; ++run) {
            t.start();
            const AccountReports::Report r =
                AccountReports::summary(Db::engineOf(db), side, from, to);
            // A fresh model is built each run, so no rows are carried over from the previous run.
            PagedListModel model;
            model.setDatabase(db);
            model.setColumns(r.columns);
            model.query() = r.query;
            model.setOneSnapshot(true);
            model.refresh();
            rows = model.rowCount();
            mine << t.nsecsElapsed() / 1e6;

            t.start();
            // These four values fill the four year-start placeholders, in the order they appear in
            // floorSql.
            for (int i = 0; i < 4; ++i)
                byHand.addBindValue(Db::date(db, from));
            if (receivable)
                byHand.addBindValue(QString::fromUtf8(PosStore::WalkInCode));
            byHand.addBindValue(Db::date(db, to.addDays(1)));
            byHand.exec();
            // The count is reset each run, so the comparison below sees only the last run's rows.
            floorRows = 0;
            while (byHand.next())
                ++floorRows;
            floor << t.nsecsElapsed() / 1e6;
        }
        // A mismatch between the two row counts ends the program with status 1 before the table is
        // printed.
        if (rows != floorRows) {
            std::fprintf(stderr, "summary has %d rows, the hand-written statement %d\n", rows,
                         floorRows);
            return 1;
        }
        table.add(receivable ? QStringLiteral("应收客户账款总帐, a year (%1 partners)").arg(rows)
                             : QStringLiteral("应付供应商账款总帐, a year (%1 partners)").arg(rows),
                  mine, floor, {0, 1000});
    }
    table.print();
    // The exit status is 0 only when every row of the table met its target.
    return table.allMet() ? 0 : 1;
}
