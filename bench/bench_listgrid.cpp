// The purchase-receipt list window over a year of a million receipts (or as many as asked):
// the year painted, its footer total (checked against the exact sum), sorting by 往来单位名称,
// jumping to the middle of the sorted list and to pages at random, and the same on an amount
// column and on a column without an index (经手人); beside each, the same work hand-written and
// prepared once (the floor):
// - the year painted: the count and the first page;
// - the footer total: that, then the sums in one pass (on SQLite the period as a filter only,
//   so that it goes through the table once instead of looking up every row the date index
//   finds); the window's sum runs beside the worker noting every row's key;
// - sorting: the count and the first page in the new order;
// - the middle of the sorted list: the faster of the page read with OFFSET and of the page's
//   first row found with OFFSET over the sort index alone then the page sought from it;
// - a page anywhere, once every page is known: the faster of the page sought from its first
//   row and the page read by its 200 keys (on 经手人, which has no index, the seek goes over
//   the year);
// - every page known: the count, the first page and the key of every row in list order.
// The floors read their rows forward only, as the window does, and run once the window's
// workers are through: the middle page's floor then finds the sort's index in the server's
// buffers (the page finder has just gone along it), where the window's jump, made right
// after the sort, often reads it from the file cache; on a loaded machine that alone costs
// it about half again.
// Run: bench_listgrid [rows]   (default 1,000,000; SQLite, or PostgreSQL when MIRELO_TEST_PG
// is set as for the tests)
#include "benchservices.h"
#include "benchsupport.h"
#include "core/app/appstate.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/data/dialect.h"
#include "core/util/money.h"
#include "ui/bills/tfrmbilllist.h"
#include "ui/common/datagrid.h"
#include "ui/common/prompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>

#include <cstdio>

namespace {

constexpr int Partners = 2000;

long rssKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

// Receipt i: its amount in cents, spread so that amounts tie now and then.
qint64 cents(qint64 i)
{
    return (i * 104729) % 10000000;
}

// `rows` receipts from January 1st to today, 2,000 partners, four in five confirmed: one
// set-based statement on either engine.
void generate(const QSqlDatabase &db, int rows)
{
    const QDate start(QDate::currentDate().year(), 1, 1);
    const int days = int(start.daysTo(QDate::currentDate())) + 1;
    const bool pg = Db::engineOf(db) == Engine::PostgreSQL;
    const QString columns = QStringLiteral(
        "INSERT INTO CKJH (BillCode, dDate, UnitCode, TheUnit, BillMoney, GetedMoney, NotGetMoney,"
        " IsSH, CKid, JhMan, OperMan) ");
    const QString partners = QString::number(Partners);
    const QString sql = pg
        ? columns + QStringLiteral("SELECT 'JH' || lpad(i::text, 8, '0'), CAST(? AS date) + (i % ?),"
                                   " 'P' || lpad((i % ") + partners + QStringLiteral(")::text, 4, '0'),"
                                   " '往来单位' || ((i::bigint * 7919) % ") + partners + QStringLiteral("),"
                                   " ((i::bigint * 104729) % 10000000) / 100.0, 0,"
                                   " ((i::bigint * 104729) % 10000000) / 100.0, i % 5 <> 0, 1,"
                                   " '经手人' || ((i::bigint * 31) % 12), 'admin' FROM generate_series(0, ? - 1) i")
        : QStringLiteral("WITH RECURSIVE seq(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM seq WHERE i + 1 < ?) ")
              + columns + QStringLiteral("SELECT printf('JH%08d', i), date(?, '+' || (i % ?) || ' days'),"
                                         " printf('P%04d', i % ") + partners + QStringLiteral("),"
                                         " '往来单位' || ((i * 7919) % ") + partners + QStringLiteral("),"
                                         " ((i * 104729) % 10000000) / 100.0, 0,"
                                         " ((i * 104729) % 10000000) / 100.0, i % 5 <> 0, 1,"
                                         " '经手人' || ((i * 31) % 12), 'admin' FROM seq");
    QSqlQuery q(db);
    q.prepare(sql);
    if (pg) {
        q.addBindValue(start);
        q.addBindValue(days);
        q.addBindValue(rows);
    } else {
        q.addBindValue(rows);
        q.addBindValue(start.toString(Qt::ISODate));
        q.addBindValue(days);
    }
    Transaction t(db);
    if (!q.exec())
        std::fprintf(stderr, "generating: %s\n", qPrintable(q.lastError().text()));
    t.commit();
    // A shop's server has vacuumed a table soon after a load like this (autovacuum), which
    // lets a count over a period read the date index alone.
    Db::exec(db, Db::engineOf(db) == Engine::PostgreSQL ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
}

void paintNow(QWidget *w)
{
    w->repaint();
    QApplication::processEvents();
}

// Until every page of the list is known and the rows on screen are painted.
void paintRows(DataGrid &grid)
{
    while (grid.model()->pagesPending())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    paintNow(grid.view()->viewport());
}

// Until the rows on screen show their values, not the loading mark (the pages elsewhere may
// still be unknown).
void showRows(DataGrid &grid)
{
    QTableView *v = grid.view();
    const auto loading = [&] {
        const int top = v->rowAt(0);
        const int bottom = std::max(top, v->rowAt(v->viewport()->height() - 1));
        for (int row = top; row >= 0 && row <= bottom; ++row) {
            if (grid.model()->data(grid.model()->index(row, 0)).toString() == PagedListModel::loadingText())
                return true;
        }
        return false;
    };
    // The view repaints by itself when the rows come (dataChanged); painting here in a loop
    // would take the processor from the workers.
    paintNow(v->viewport());
    while (loading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    paintNow(v->viewport());
}

double since(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// The hand-written list: the year's count, the first page and a page sought from a known row,
// each prepared once.
class Floor
{
public:
    explicit Floor(const QSqlDatabase &db)
        : m_count(db), m_first(db), m_sorted(db), m_seek(db), m_amountSeek(db), m_manSeek(db),
          m_sum(db), m_middle(db), m_rowAt(db), m_amountKeys(db), m_manKeys(db), m_amountFirst(db),
          m_manFirst(db), m_byKeys(db)
    {
        // Rows read once, as the window reads them (not kept for scrolling back).
        for (QSqlQuery *q : {&m_count, &m_first, &m_sorted, &m_seek, &m_amountSeek, &m_manSeek, &m_sum, &m_middle,
                             &m_rowAt, &m_amountKeys, &m_manKeys, &m_amountFirst, &m_manFirst, &m_byKeys})
            q->setForwardOnly(true);
        const QString counted = QStringLiteral(" FROM CKJH WHERE dDate >= ? AND dDate < ?");
        // A year is every row: on SQLite "+" keeps the period off the choice of index, so the
        // page walks the order's index instead of sorting the year.
        const QString period = Db::engineOf(db) == Engine::SQLite
            ? QStringLiteral(" FROM CKJH WHERE +dDate >= ? AND +dDate < ?")
            : counted;
        m_count.prepare(QStringLiteral("SELECT COUNT(*)") + counted);
        m_first.prepare(QStringLiteral("SELECT *") + period + QStringLiteral(" ORDER BY BillCode LIMIT 200"));
        m_sorted.prepare(QStringLiteral("SELECT *") + period + QStringLiteral(" ORDER BY TheUnit, BillCode LIMIT 200"));
        m_seek.prepare(QStringLiteral("SELECT *") + period
                       + QStringLiteral(" AND TheUnit >= ? AND (TheUnit > ? OR BillCode >= ?)"
                                        " ORDER BY TheUnit, BillCode LIMIT 201"));
        m_amountSeek.prepare(QStringLiteral("SELECT *") + period
                             + QStringLiteral(" AND BillMoney >= ? AND (BillMoney > ? OR BillCode >= ?)"
                                              " ORDER BY BillMoney, BillCode LIMIT 201"));
        m_manSeek.prepare(QStringLiteral("SELECT *") + period
                          + QStringLiteral(" AND JhMan >= ? AND (JhMan > ? OR BillCode >= ?)"
                                           " ORDER BY JhMan, BillCode LIMIT 201"));
        // The footer in one pass: SQLite reads the table once rather than looking up each row
        // the date index finds; PostgreSQL's planner chooses by itself.
        // The window sums 单据金额 and 已付金额.
        m_sum.prepare(QStringLiteral("SELECT ") + Dialect::sumInUnits(Db::engineOf(db), QStringLiteral("BillMoney"))
                      + QStringLiteral(", ") + Dialect::sumInUnits(Db::engineOf(db), QStringLiteral("GetedMoney"))
                      + period);
        // The middle page read with OFFSET in one statement, or its first row found with OFFSET
        // over the sort index alone (an index-only scan), then the page sought from that row.
        m_middle.prepare(QStringLiteral("SELECT *") + period
                         + QStringLiteral(" ORDER BY TheUnit, BillCode LIMIT 200 OFFSET ?"));
        m_rowAt.prepare(QStringLiteral("SELECT TheUnit, BillCode") + period
                        + QStringLiteral(" ORDER BY TheUnit, BillCode LIMIT 1 OFFSET ?"));
        // Every page known: the key of every row in list order.
        m_amountKeys.prepare(QStringLiteral("SELECT BillCode") + period + QStringLiteral(" ORDER BY BillMoney, BillCode"));
        m_manKeys.prepare(QStringLiteral("SELECT BillCode") + period + QStringLiteral(" ORDER BY JhMan, BillCode"));
        m_amountFirst.prepare(QStringLiteral("SELECT *") + period + QStringLiteral(" ORDER BY BillMoney, BillCode LIMIT 200"));
        m_manFirst.prepare(QStringLiteral("SELECT *") + period + QStringLiteral(" ORDER BY JhMan, BillCode LIMIT 200"));
        // A page whose 200 keys are known, read by them.
        m_byKeys.prepare(QStringLiteral("SELECT * FROM CKJH WHERE BillCode IN (%1)")
                             .arg(QStringList(PagedListModel::PageSize, QStringLiteral("?")).join(QLatin1Char(','))));
        const QDate start(QDate::currentDate().year(), 1, 1);
        m_from = Db::date(db, start);
        m_to = Db::date(db, start.addYears(1));
    }
    double firstPaint() { return run(m_count, {}) + run(m_first, {}); }
    double footer() { return firstPaint() + run(m_sum, {}); }
    // The page at `row` (a page's first row), the faster way.
    double middle(int row)
    {
        const double oneStatement = run(m_middle, {row});
        QElapsedTimer t;
        t.start();
        QVariantList first;
        run(m_rowAt, {row}, &first);
        run(m_seek, {first[0], first[0], first[1]});
        return std::min(oneStatement, since(t));
    }
    double amountKeys() { return run(m_count, {}) + run(m_amountFirst, {}) + run(m_amountKeys, {}); }
    // A known page: the faster of the seek from its first row and the read by its keys.
    double knownPage(double (Floor::*seek)(const QVariantList &), const QVariantList &first, const QVariantList &keys)
    {
        const double sought = (this->*seek)(first);
        QElapsedTimer t;
        t.start();
        for (const QVariant &k : keys)
            m_byKeys.addBindValue(k);
        m_byKeys.exec();
        while (m_byKeys.next()) {
        }
        m_byKeys.finish();
        return std::min(sought, since(t));
    }
    double manKeys() { return run(m_count, {}) + run(m_manFirst, {}) + run(m_manKeys, {}); }
    double sorted() { return run(m_count, {}) + run(m_sorted, {}); }
    double seek(const QVariantList &row) { return run(m_seek, {row[0], row[0], row[1]}); }
    double amountSeek(const QVariantList &row) { return run(m_amountSeek, {row[0], row[0], row[1]}); }
    double manSeek(const QVariantList &row) { return run(m_manSeek, {row[0], row[0], row[1]}); }

private:
    double run(QSqlQuery &q, const QVariantList &values, QVariantList *lastRow = nullptr)
    {
        QElapsedTimer t;
        t.start();
        q.addBindValue(m_from);
        q.addBindValue(m_to);
        for (const QVariant &v : values)
            q.addBindValue(v);
        q.exec();
        while (q.next()) {
            if (lastRow)
                *lastRow = {q.value(0), q.value(1)};
        }
        q.finish(); // its result is not kept (the memory growth counts the window alone)
        return since(t);
    }
    QSqlQuery m_count, m_first, m_sorted, m_seek, m_amountSeek, m_manSeek, m_sum, m_middle, m_rowAt,
        m_amountKeys, m_manKeys, m_amountFirst, m_manFirst, m_byKeys;
    QVariant m_from, m_to;
};

// Jumps to pages at random in the sorted list once every page is known: the window's time to
// the painted page, and the floor's time to read the same page from its known first row.
void randomJumps(DataGrid &grid, const QString &sortField, Floor &floor,
                 double (Floor::*seek)(const QVariantList &), QList<double> &window,
                 QList<double> &floorTimes)
{
    QRandomGenerator rng(11);
    QScrollBar *bar = grid.view()->verticalScrollBar();
    PagedListModel *m = grid.model();
    for (int i = 0; i < 20; ++i) {
        const int row = int(rng.bounded(m->rowCount()));
        QElapsedTimer t;
        t.start();
        bar->setValue(row);
        paintRows(grid);
        window << since(t);
        const int first = (row / PagedListModel::PageSize) * PagedListModel::PageSize;
        QVariantList keys;
        for (int r = first; r < first + PagedListModel::PageSize; ++r)
            keys << (r < m->rowCount() ? m->value(r, QStringLiteral("BillCode")) : QVariant(QMetaType::fromType<QString>()));
        floorTimes << floor.knownPage(seek, {m->value(first, sortField), m->value(first, QStringLiteral("BillCode"))}, keys);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(10000, atoi(argv[1])) : 1000000;
    Bench::Database bench(QStringLiteral("mirelo_listgrid_"));
    QSqlDatabase db = bench.db();
    AccountTemplate::build(db);
    QElapsedTimer t;
    t.start();
    generate(db, rows);
    std::printf("%s, %d receipts generated in %.1f s\n", bench.engineName(), rows, t.elapsed() / 1000.0);
    qint64 expectedCents = 0;
    for (qint64 i = 0; i < rows; ++i)
        expectedCents += cents(i);
    appState().CurUserName = QStringLiteral("admin");
    appState().AppPath = bench.folder() + QLatin1Char('/');
    SilentPrompter silent;
    Floor floor(db);
    Bench::Table table(QStringLiteral("Purchase-receipt list, a year of %1 receipts (%2)")
                           .arg(rows).arg(QLatin1String(bench.engineName())));

    TfrmCKJH list(benchServices());
    list.resize(1100, 700);
    list.show();
    QApplication::processEvents();
    DataGrid &grid = *list.grid();
    const long before = rssKb();

    // 1. The year painted, then its footer total from the worker.
    QList<double> year, yearFloor, total, totalFloor;
    bool totalExact = true;
    list.chooseYear(QStringLiteral("今年"));
    list.chooseMonth(QStringLiteral("1月份"));
    for (int run = 0; run < 5; ++run) {
        t.restart();
        list.chooseMonth(QStringLiteral("全年"));
        paintNow(&list);
        year << since(t);
        while (grid.model()->totalsPending())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        total << since(t);
        totalExact = totalExact && grid.model()->total(QStringLiteral("BillMoney")) == Money::fromUnits(expectedCents * 100);
        yearFloor << floor.firstPaint();
        totalFloor << floor.footer();
        list.chooseMonth(QStringLiteral("1月份"));
    }
    list.chooseMonth(QStringLiteral("全年"));
    table.add(QStringLiteral("the year painted"), year, yearFloor, {0, 200});
    table.add(QStringLiteral("the year's footer total arrived"), total, totalFloor, {});

    // 2. Sorted by 往来单位名称 (indexed), then a jump to the middle of the list at once: its
    // rows show as loading until that page is found. A sort reads no footer sums.
    const int unitColumn = grid.model()->columnOf(QStringLiteral("TheUnit"));
    const int moneyColumn = grid.model()->columnOf(QStringLiteral("BillMoney"));
    const int sumsBefore = grid.model()->totalsReads();
    QList<double> sorted, sortedFloor, middle, middleFloor;
    for (int run = 0; run < 3; ++run) {
        grid.model()->sortBy(0, false); // back to the bill code
        paintRows(grid);
        t.restart();
        emit grid.view()->horizontalHeader()->sectionClicked(unitColumn);
        paintNow(grid.view()->viewport());
        sorted << since(t);
        t.restart();
        const int half = grid.model()->rowCount() / 2;
        grid.view()->verticalScrollBar()->setValue(half);
        showRows(grid);
        middle << since(t);
        paintRows(grid); // the floors run alone, with no worker of the window's beside them
        middleFloor << floor.middle(grid.view()->rowAt(0) / PagedListModel::PageSize * PagedListModel::PageSize);
        sortedFloor << floor.sorted();
    }
    const int sortSums = grid.model()->totalsReads() - sumsBefore;
    table.add(QStringLiteral("sort by 往来单位名称"), sorted, sortedFloor, {0, 300});
    // The window answers meanwhile; the rows there show "…" until their page is found.
    table.add(QStringLiteral("then straight to the middle, rows shown"), middle, middleFloor, {0, 200});
    QList<double> jumps, jumpsFloor;
    randomJumps(grid, QStringLiteral("TheUnit"), floor, &Floor::seek, jumps, jumpsFloor);
    table.add(QStringLiteral("any page, sorted by 往来单位名称"), jumps, jumpsFloor, {0, 200});

    // 3. The same on 单据金额.
    QList<double> amount, amountJumps, amountFloor;
    t.restart();
    emit grid.view()->horizontalHeader()->sectionClicked(moneyColumn);
    paintRows(grid);
    amount << since(t);
    randomJumps(grid, QStringLiteral("BillMoney"), floor, &Floor::amountSeek, amountJumps, amountFloor);
    QList<double> amountKeysFloor{floor.amountKeys()};
    table.add(QStringLiteral("sort by 单据金额, until every page is known"), amount, amountKeysFloor, {});
    table.add(QStringLiteral("any page, sorted by 单据金额"), amountJumps, amountFloor, {0, 200});

    // 4. The same on 经手人, which has no index: its floor reads a page by hand from the page's
    // first row, which means a pass over the year.
    QList<double> man, manJumps, manFloor;
    t.restart();
    emit grid.view()->horizontalHeader()->sectionClicked(grid.model()->columnOf(QStringLiteral("JhMan")));
    paintRows(grid);
    man << since(t);
    randomJumps(grid, QStringLiteral("JhMan"), floor, &Floor::manSeek, manJumps, manFloor);
    QList<double> manKeysFloor{floor.manKeys()};
    table.add(QStringLiteral("sort by 经手人, until every page is known"), man, manKeysFloor, {});
    table.add(QStringLiteral("any page, sorted by 经手人 (no index)"), manJumps, manFloor, {0, 200});
    const long after = rssKb();

    table.print();
    std::printf("memory growth %ld MB; footer total %s; footer sums read by the sorts: %d\n",
                (after - before) / 1024, totalExact ? "exact" : "WRONG", sortSums);
    list.close();
    return totalExact && sortSums == 0 && table.allMet() ? 0 : 1;
}
