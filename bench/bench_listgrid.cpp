// A list window's grid over a table of a million rows: first paint, memory growth, scrolling
// to the end, sorting by a column, and the footer total checked against the exact sum.
// Run: bench_listgrid [rows]   (default 1,000,000; SQLite, or PostgreSQL when MIRELO_TEST_PG
// is set as for the tests)
#include "benchsupport.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/util/money.h"
#include "ui/common/datagrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QRandomGenerator>

#include <cstdio>

namespace {

long rssKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

void paintNow(QWidget *w)
{
    w->repaint();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1000, atoi(argv[1])) : 1000000;
    Bench::Database bench(QStringLiteral("mirelo_bench_"));
    QSqlDatabase db = bench.db();
    AccountTemplate::build(db);

    QElapsedTimer t;
    t.start();
    Money expected;
    {
        Transaction tr(db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, ClassID, SpPrice) VALUES (?, ?, ?, ?)"));
        QRandomGenerator rng(7);
        for (int i = 0; i < rows; ++i) {
            const Money price = Money::fromUnits(qint64(rng.bounded(5000000)));
            expected += price;
            q.addBindValue(QStringLiteral("S%1").arg(i, 7, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("款式%1").arg(rng.bounded(100000)));
            q.addBindValue(int(rng.bounded(50)));
            q.addBindValue(Db::money(db, price));
            q.exec();
        }
        tr.commit();
    }
    std::printf("%s, %d rows generated in %lld ms\n", bench.engineName(), rows,
                static_cast<long long>(t.elapsed()));

    auto gridOwner = std::make_unique<DataGrid>();
    DataGrid &grid = *gridOwner;
    grid.resize(1000, 700);
    grid.model()->setDatabase(db);
    grid.model()->query() = ListQuery(QStringLiteral("SELECT * FROM ZlSpInfo"), {QStringLiteral("SpCode")});
    grid.setColumns({{QStringLiteral("SpCode"), QStringLiteral("款号款式")},
                     {QStringLiteral("SpName"), QStringLiteral("商品名称"), ColumnKind::Text, 160},
                     {QStringLiteral("ClassID"), QStringLiteral("类别"), ColumnKind::Integer},
                     {QStringLiteral("SpPrice"), QStringLiteral("预设进价"), ColumnKind::Price, 100, true}});
    grid.show();
    QApplication::processEvents();
    const long before = rssKb();

    t.restart();
    grid.refresh();
    paintNow(&grid);
    const qint64 firstPaint = t.elapsed();

    t.restart();
    grid.last();
    paintNow(&grid);
    const qint64 toEnd = t.elapsed();

    t.restart();
    emit grid.view()->horizontalHeader()->sectionClicked(1);
    paintNow(&grid);
    const qint64 sortAsc = t.elapsed();
    t.restart();
    emit grid.view()->horizontalHeader()->sectionClicked(1);
    paintNow(&grid);
    const qint64 sortDesc = t.elapsed();
    t.restart();
    grid.last();
    paintNow(&grid);
    const qint64 sortedEnd = t.elapsed();
    const long after = rssKb();

    // The footer's total arrives from a worker after the rows are painted.
    t.restart();
    grid.refresh();
    paintNow(&grid);
    const double rowsPainted = t.nsecsElapsed() / 1e6;
    while (grid.model()->totalsPending())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double totalArrived = t.nsecsElapsed() / 1e6;

    const bool totalOk = grid.model()->total(QStringLiteral("SpPrice")) == expected;
    Bench::Table table(QStringLiteral("List grid over %1 rows (%2)").arg(rows).arg(QLatin1String(bench.engineName())));
    table.add(QStringLiteral("first paint"), {double(firstPaint)}, {}, {0, 200});
    table.add(QStringLiteral("scroll to the last row"), {double(toEnd)}, {}, {0, 300});
    table.add(QStringLiteral("sort by name, ascending"), {double(sortAsc)}, {}, {0, 300});
    table.add(QStringLiteral("sort by name, descending"), {double(sortDesc)}, {}, {0, 300});
    table.add(QStringLiteral("last row of sorted list"), {double(sortedEnd)}, {}, {0, 300});
    table.add(QStringLiteral("refresh: rows painted"), {rowsPainted}, {}, {0, 200});
    table.add(QStringLiteral("refresh: footer total arrived"), {totalArrived}, {}, {});
    table.print();
    std::printf("memory growth %ld MB; footer total %s (%s)\n", (after - before) / 1024,
                totalOk ? "exact" : "WRONG",
                qPrintable(grid.model()->total(QStringLiteral("SpPrice")).toString(4)));
    gridOwner.reset();
    db = QSqlDatabase();
    return totalOk ? 0 : 1;
}
