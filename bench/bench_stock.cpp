// Stock and reports on a generated shop (50,000 styles x 12 variants, 2,000,000 bill lines by
// default): the stock and cost rebuild beside its floor (the same sums hand-written as one
// statement, prepared once, in the same run) and its peak memory, on right stock (the usual
// case: next to nothing to write) and on stock with every row off (every row written); the in-out report of a month
// (floor: its rows, count and footer in one hand-written statement); the goods profit of a year
// (floor: its statement read by hand without the model); the stock view's per-warehouse detail
// on a row change.
// Run: bench_stock [styles lines]   (SQLite; PostgreSQL when MIRELO_TEST_PG is set)
#include "benchsupport.h"
#include "core/bills/billkinds.h"
#include "core/bills/stockrebuild.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/data/dialect.h"
#include "core/lists/pagedlistmodel.h"
#include "core/reports/salesreports.h"
#include "core/reports/stockreports.h"
#include "shopgenerator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>

namespace {



// The floor of the rebuild: every confirmed line's movement summed in one INSERT ... SELECT
// into a table emptied the bulk way (TRUNCATE on PostgreSQL, whose DELETE would leave every
// row dead behind the new ones; SQLite's DELETE without WHERE drops the table's pages),
// hand-written and prepared once.
QString floorSql(Engine e)
{
    QStringList arms;
    for (const BillKindInfo &k : BillKinds::goods()) {
        const QString amt = k.lineKind == LineKind::Count ? QStringLiteral("0") : QStringLiteral("b.SpMoney");
        auto arm = [&](const char *ck, const PostingSigns &s) {
            arms << QStringLiteral("SELECT a.%1 AS StockID, b.SpCode, b.SpColor, b.SpSize, b.SpQty * %2 AS cnt,"
                                   " b.SpQty * %3 AS cos, %4 * %5 AS amt FROM %6 a JOIN %7 b ON b.BillCode = a.BillCode"
                                   " WHERE a.IsSH = TRUE")
                        .arg(QLatin1String(ck))
                        .arg(s.count)
                        .arg(s.cosQty)
                        .arg(amt)
                        .arg(s.money)
                        .arg(QLatin1String(k.header), QLatin1String(k.lines));
        };
        if (k.transfer) {
            arm("InCK", k.signs);
            arm("OutCK", k.outSigns);
        } else {
            arm("CKid", k.signs);
        }
    }
    return QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount, SpCosQty, SpMoney)"
                          " SELECT StockID, SpCode, SpColor, SpSize, %1, %2, %3 FROM (%4) m"
                          " GROUP BY StockID, SpCode, SpColor, SpSize")
        .arg(Dialect::roundMoney(e, QStringLiteral("SUM(cnt)")), Dialect::roundMoney(e, QStringLiteral("SUM(cos)")),
             Dialect::roundMoney(e, QStringLiteral("SUM(amt)")), arms.join(QStringLiteral(" UNION ALL ")));
}

// A report as the window reads it: the row count, the first page and the footer sums.
void openReport(const QSqlDatabase &db, const Reports::Report &r, bool allRows)
{
    const Engine e = Db::engineOf(db);
    QStringList summed;
    for (const ListColumn &c : r.columns)
        if (c.summed)
            summed << c.field;
    QVariantList values = r.query.condition().values;
    Db::scalar(db, r.query.countSql(), values);
    if (allRows) {
        auto q = Db::exec(db, r.query.allRowsSql(), values);
        while (q.next()) {
        }
    } else {
        QVariantList page = values;
        page << 200 << 0;
        auto q = Db::exec(db, r.query.pageSql(), page);
        while (q.next()) {
        }
    }
    if (!summed.isEmpty()) {
        auto q = Db::exec(db, r.query.sumSql(summed, e), values);
        q.next();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ShopGenerator::Size size = ShopGenerator::Size::fromEnvironment();
    if (argc > 2) {
        size.styles = std::max(1000, atoi(argv[1]));
        size.lines = std::max(1000, atoi(argv[2]));
    }
    Bench::Database bench(QStringLiteral("mirelo_stock_"));
    const double made = bench.fillWithShop(size);
    QSqlDatabase db = bench.db();
    std::printf("%s shop: %d styles x %d variants, %d bill lines, ready in %.1f s\n", bench.engineName(),
                size.styles, size.variantsPerStyle, size.lines, made);
    QElapsedTimer t;
    const Engine e = Db::engineOf(db);
    Bench::Table table(QStringLiteral("Stock and reports (%1)").arg(QLatin1String(bench.engineName())));

    // 1. The rebuild, beside the floor; memory must not grow with the lines. (A third argument
    // "reports" measures the reports only.)
    if (!(argc > 3 && qstrcmp(argv[3], "reports") == 0)) {
        const StockRebuild::StockMap posted = StockRebuild::stored(db);
        QSqlQuery wipe(db), fill(db);
        // TRUNCATE cannot be a prepared statement: it runs as it is.
        const QString wipeSql = e == Engine::PostgreSQL ? QStringLiteral("TRUNCATE StockInfo")
                                                        : QStringLiteral("DELETE FROM StockInfo");
        fill.prepare(floorSql(e));
        QList<double> program, floor, drifted;
        double grown = 0;
        for (int i = 0; i < 3; ++i) {
            {
                db.transaction();
                t.restart();
                if (!wipe.exec(wipeSql) || !fill.exec())
                    std::fprintf(stderr, "floor: %s\n", qPrintable(fill.lastError().text()));
                db.commit();
                floor << t.nsecsElapsed() / 1e6;
            }
            Bench::resetPeakMemory();
            const double before = Bench::currentMb();
            t.restart();
            StockRebuild::rebuild(db);
            program << t.nsecsElapsed() / 1e6;
            grown = std::max(grown, Bench::peakMb() - before);
            // The worst case: every row off, so every row is written again.
            Db::exec(db, QStringLiteral("UPDATE StockInfo SET SpCount = SpCount + 1"));
            t.restart();
            StockRebuild::rebuild(db);
            drifted << t.nsecsElapsed() / 1e6;
        }
        const QStringList diff = StockRebuild::differences(posted, StockRebuild::stored(db));
        std::printf("rebuild equals the posting: %s; peak memory growth during a rebuild: %.1f MB\n",
                    diff.isEmpty() ? "yes" : qPrintable(QStringLiteral("NO (%1 rows)").arg(diff.size())), grown);
        // Right stock beats the floor by far on PostgreSQL: the rebuild compares and writes next
        // to nothing, where the floor writes every row. The floor is what writing the stock costs.
        table.add(QStringLiteral("stock and cost rebuild"), program, floor, {1.5, 0});
        // Every row is then written again: PostgreSQL writes the table anew, as the floor does.
        table.add(QStringLiteral("stock and cost rebuild, every row off"), drifted, floor,
                  {e == Engine::PostgreSQL ? 1.5 : 0, 0});
        // Nine rewrites of every stock row leave as many dead versions, which autovacuum would
        // otherwise clear while the reports below are timed: the reports read the table as a
        // shop has it.
        if (e == Engine::PostgreSQL)
            Db::exec(db, QStringLiteral("VACUUM ANALYZE StockInfo"));
    }

    // The latest month and year with sales.
    const QDate last = Dialect::toDate(Db::scalar(db, QStringLiteral("SELECT MAX(dDate) FROM SXCH")));
    const QDate monthStart(last.year(), last.month(), 1);
    const QDate yearStart(last.year(), 1, 1);

    // 2. The in-out report of a month: count, first page, footer.
    // Floor: the faster of two hand-written forms, each prepared once: the rows, count and
    // footer in one statement (window sums over the month's rows, the first page taken), and
    // the report's own count, first page and sum statements (SQLite materialises the window's
    // rows, so there the three are quicker; the program then runs what the floor runs).
    {
        const Reports::Report r = StockReports::inOut(e, monthStart, monthStart.addMonths(1).addDays(-1), {});
        QSqlQuery oneStatement(db), count(db), page(db), sum(db);
        for (QSqlQuery *q : {&oneStatement, &count, &page, &sum})
            q->setForwardOnly(true);
        oneStatement.prepare(QStringLiteral("SELECT x.*, COUNT(*) OVER (), SUM(x.SpQty) OVER () FROM (%1) x"
                                            " ORDER BY x.dDate, x.Arm, x.BillCode, x.Sh LIMIT 200")
                                 .arg(r.query.allRowsSql()));
        count.prepare(r.query.countSql());
        page.prepare(r.query.pageSql());
        sum.prepare(r.query.sumSql({QStringLiteral("SpQty")}, e));
        const auto run = [&](QSqlQuery &q, const QVariantList &more = {}) {
            for (const QVariant &v : r.query.condition().values + more)
                q.addBindValue(v);
            q.exec();
            while (q.next()) {
            }
        };
        QList<double> ms, floor;
        for (int i = 0; i < 5; ++i) {
            t.restart();
            openReport(db, StockReports::inOut(e, monthStart, monthStart.addMonths(1).addDays(-1), {}), false);
            ms << t.nsecsElapsed() / 1e6;
            t.restart();
            run(oneStatement);
            const double one = t.nsecsElapsed() / 1e6;
            t.restart();
            run(count);
            run(page, {200, 0});
            run(sum);
            floor << std::min(one, t.nsecsElapsed() / 1e6);
        }
        table.add(QStringLiteral("in-out report, a month"), ms, floor, {0, 1000});
    }
    // 3. The goods profit of a year as its window reads it: one statement, the count and the
    // footer from its rows.
    {
        QList<double> ms, floor;
        for (int i = 0; i < 3; ++i) {
            const Reports::Report r = SalesReports::profit(e, SalesReports::ProfitBy::Goods, yearStart,
                                                           QDate(last.year(), 12, 31), {});
            PagedListModel m;
            m.setDatabase(db);
            m.setColumns(r.columns);
            m.query() = r.query;
            m.setOneSnapshot(true);
            t.restart();
            m.refresh();
            ms << t.nsecsElapsed() / 1e6;
            // Floor: the report's one statement prepared and read to its end by hand, without
            // the model that keeps its rows and adds up its footer.
            QSqlQuery byHand(db);
            byHand.setForwardOnly(true);
            byHand.prepare(r.query.allRowsSql());
            for (const QVariant &v : r.query.condition().values)
                byHand.addBindValue(v);
            t.restart();
            byHand.exec();
            while (byHand.next()) {
            }
            floor << t.nsecsElapsed() / 1e6;
        }
        table.add(QStringLiteral("goods profit, a year"), ms, floor, {0, size.isChain() ? 3000.0 : 2000.0});
    }
    // 4. The stock view's detail on a row change: a random style's rows and footer.
    {
        QList<double> ms;
        QRandomGenerator rng(17);
        for (int i = 0; i < 50; ++i) {
            const QString code = QStringLiteral("G%1").arg(int(rng.bounded(size.styles)), 6, 10, QLatin1Char('0'));
            t.restart();
            openReport(db, StockReports::stockDetail(code, false), false);
            ms << t.nsecsElapsed() / 1e6;
        }
        table.add(QStringLiteral("stock view detail on a row change"), ms, {}, {0, 20});
    }
    table.print();
    return table.allMet() ? 0 : 1;
}
