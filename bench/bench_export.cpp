// A list of a million rows exported to .xlsx, as the export command writes it: without a
// progress callback, with one that only counts, and through the progress window the list
// windows use (shown after half a second, events every 50 ms). The differences are the cost
// of reporting progress and of keeping the window alive.
// Run: bench_export [rows]   (default 1,000,000; SQLite, or PostgreSQL when MIRELO_TEST_PG is set)
#include "benchsupport.h"
#include "tablewriter.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/io/xlsxexport.h"
#include "core/util/money.h"
#include "ui/common/datagrid.h"
#include "ui/common/gridexport.h"
#include "ui/common/progresswindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void generate(const QSqlDatabase &db, int rows)
{
    Transaction tr(db);
    TableWriter w(db, QStringLiteral("ZlSpInfo"),
                  {QStringLiteral("SpCode"), QStringLiteral("SpName"), QStringLiteral("ClassID"),
                   QStringLiteral("SpPrice"), QStringLiteral("InputDate")});
    QRandomGenerator rng(7);
    const QDateTime first(QDate(2020, 1, 1), QTime(9, 0));
    for (int i = 0; i < rows; ++i) {
        const QString code = QStringLiteral("S%1").arg(i, 7, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("款式%1").arg(rng.bounded(100000));
        const int classId = int(rng.bounded(50));
        w.add({code, name, classId, Db::money(db, Money::fromUnits(qint64(rng.bounded(5000000)))),
               Db::dateTime(db, first.addSecs(i))});
    }
    w.flush();
    tr.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1000, atoi(argv[1])) : 1000000;
    QTemporaryDir dir; // the exported files
    Bench::Database bench(QStringLiteral("mirelo_export_"));
    const QSqlDatabase db = bench.db();
    AccountTemplate::build(db);
    QElapsedTimer t;
    t.start();
    generate(db, rows);
    std::printf("%s, %d rows generated in %lld ms\n", bench.engineName(), rows,
                static_cast<long long>(t.elapsed()));

    auto grid = std::make_unique<DataGrid>();
    grid->setWindowTitle(QStringLiteral("商品资料"));
    grid->model()->setDatabase(db);
    grid->model()->query() = ListQuery(QStringLiteral("SELECT * FROM ZlSpInfo"), {QStringLiteral("SpCode")});
    grid->setColumns({{QStringLiteral("SpCode"), QStringLiteral("款号款式")},
                      {QStringLiteral("SpName"), QStringLiteral("商品名称"), ColumnKind::Text, 160},
                      {QStringLiteral("ClassID"), QStringLiteral("类别"), ColumnKind::Integer},
                      {QStringLiteral("SpPrice"), QStringLiteral("预设进价"), ColumnKind::Price, 100},
                      {QStringLiteral("InputDate"), QStringLiteral("录入日期"), ColumnKind::DateTime}});
    grid->refresh();
    const PagedListModel *model = grid->model();

    auto core = [&](const QString &name, const ProgressFn &progress) {
        QString error;
        t.restart();
        const WorkResult r = XlsxExport::write(
            dir.filePath(name), QStringLiteral("商品资料"), model->columns(),
            [model](const XlsxExport::RowSink &sink) { model->forEachRowWhile(sink); }, &error,
            progress, model->rowCount());
        const double ms = t.nsecsElapsed() / 1e6;
        if (r != WorkResult::Done)
            std::printf("export failed: %s\n", qPrintable(error));
        return ms;
    };
    // Alternating runs: the machine is shared.
    QList<double> plain, counted, windowed;
    qint64 calls = 0;
    for (int run = 0; run < 3; ++run) {
        plain << core(QStringLiteral("plain%1.xlsx").arg(run), {});
        counted << core(QStringLiteral("counted%1.xlsx").arg(run), [&calls](qint64, qint64) {
            ++calls;
            return true;
        });
        t.restart();
        const WorkResult r =
            GridToExcel(grid.get(), dir.filePath(QStringLiteral("window%1.xlsx").arg(run)));
        windowed << t.nsecsElapsed() / 1e6;
        if (r != WorkResult::Done)
            std::printf("export through the window failed\n");
    }
    // The reporting alone, without the export around it: a million calls through the window's
    // callback, the window shown after half a second as in real use.
    double reportingOnly = 0;
    {
        ProgressWindow window(QStringLiteral("正在导出…"));
        const ProgressFn progress = window.callback();
        t.restart();
        for (qint64 i = 0; i <= rows; ++i)
            progress(i, rows);
        reportingOnly = t.nsecsElapsed() / 1e6;
    }
    const auto size = QFileInfo(dir.filePath(QStringLiteral("plain0.xlsx"))).size();
    // The floor of the two with progress is the same export without any.
    Bench::Table table(QStringLiteral("Export of %1 rows to .xlsx, %2 KB (%3)")
                           .arg(rows).arg(size / 1024).arg(QLatin1String(bench.engineName())));
    table.add(QStringLiteral("no progress callback"), plain, {}, {});
    table.add(QStringLiteral("callback that counts (%1 calls)").arg(calls / plain.size()), counted, plain, {});
    table.add(QStringLiteral("progress window"), windowed, plain, {});
    table.add(QStringLiteral("the window's callback alone, %1 calls").arg(rows + 1), {reportingOnly}, {}, {});
    table.print();
    grid.reset();
    return 0;
}
