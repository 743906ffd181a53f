// A list window's grid over a table of a million rows: first paint, memory growth, scrolling
// to the end, sorting by a column, and the footer total checked against the exact sum.
// Run: bench_listgrid [rows]   (default 1,000,000; SQLite, or PostgreSQL when MIRELO_TEST_PG
// is set as for the tests)
#include "core/data/accountsets.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/util/money.h"
#include "ui/common/datagrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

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

SysSettings::ServerConfig pgServer()
{
    SysSettings::ServerConfig c;
    for (const QString &p : qEnvironmentVariable("MIRELO_TEST_PG").split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString k = p.section(QLatin1Char('='), 0, 0), v = p.section(QLatin1Char('='), 1);
        if (k == QLatin1String("host")) c.serverIP = v;
        else if (k == QLatin1String("port")) c.serverPort = v;
        else if (k == QLatin1String("user")) c.loginNetName = v;
        else if (k == QLatin1String("password")) c.password = v;
    }
    return c;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1000, atoi(argv[1])) : 1000000;
    const bool pg = qEnvironmentVariableIsSet("MIRELO_TEST_PG");
    QTemporaryDir dir;
    const QString pgName = QStringLiteral("mirelo_bench_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QSqlDatabase db;
    if (pg) {
        {
            QSqlDatabase admin = Db::open(QStringLiteral("admin"), AccountSets::serverSpec(pgServer(), QStringLiteral("postgres")));
            Db::exec(admin, QStringLiteral("CREATE DATABASE %1").arg(pgName));
        }
        Db::close(QStringLiteral("admin"));
        db = Db::open(QStringLiteral("bench"), AccountSets::serverSpec(pgServer(), pgName));
    } else {
        db = Db::createSqlite(QStringLiteral("bench"), dir.filePath(QStringLiteral("bench.db")));
    }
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
    std::printf("%s, %d rows generated in %lld ms\n", pg ? "PostgreSQL" : "SQLite", rows,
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

    const bool totalOk = grid.model()->total(QStringLiteral("SpPrice")) == expected;
    std::printf("first paint                %6lld ms\n", static_cast<long long>(firstPaint));
    std::printf("scroll to the last row     %6lld ms\n", static_cast<long long>(toEnd));
    std::printf("sort by name, ascending    %6lld ms\n", static_cast<long long>(sortAsc));
    std::printf("sort by name, descending   %6lld ms\n", static_cast<long long>(sortDesc));
    std::printf("last row of sorted list    %6lld ms\n", static_cast<long long>(sortedEnd));
    std::printf("memory growth              %6ld MB\n", (after - before) / 1024);
    std::printf("footer total %s (%s)\n", totalOk ? "exact" : "WRONG",
                qPrintable(grid.model()->total(QStringLiteral("SpPrice")).toString(4)));
    gridOwner.reset();
    db = QSqlDatabase();
    Db::close(QStringLiteral("bench"));
    if (pg) {
        {
            QSqlDatabase admin = Db::open(QStringLiteral("admin"), AccountSets::serverSpec(pgServer(), QStringLiteral("postgres")));
            Db::exec(admin, QStringLiteral("DROP DATABASE %1").arg(pgName));
        }
        Db::close(QStringLiteral("admin"));
    }
    return totalOk ? 0 : 1;
}
