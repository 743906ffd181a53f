// A list of a million rows exported to .xlsx, as the export command writes it: without a
// progress callback, with one that only counts, and through the progress window the list
// windows use (shown after half a second, events every 50 ms). The differences are the cost
// of reporting progress and of keeping the window alive.
// Run: bench_export [rows]   (default 1,000,000; SQLite)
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
#include <QTemporaryDir>

#include <cstdio>

namespace {

void generate(const QSqlDatabase &db, int rows)
{
    Transaction tr(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, ClassID, SpPrice, InputDate)"
                             " VALUES (?, ?, ?, ?, ?)"));
    QRandomGenerator rng(7);
    const QDateTime first(QDate(2020, 1, 1), QTime(9, 0));
    for (int i = 0; i < rows; ++i) {
        q.addBindValue(QStringLiteral("S%1").arg(i, 7, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("款式%1").arg(rng.bounded(100000)));
        q.addBindValue(int(rng.bounded(50)));
        q.addBindValue(Db::money(db, Money::fromUnits(qint64(rng.bounded(5000000)))));
        q.addBindValue(Db::dateTime(db, first.addSecs(i)));
        q.exec();
    }
    tr.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1000, atoi(argv[1])) : 1000000;
    QTemporaryDir dir;
    QSqlDatabase db = Db::createSqlite(QStringLiteral("bench"), dir.filePath(QStringLiteral("bench.db")));
    AccountTemplate::build(db);
    QElapsedTimer t;
    t.start();
    generate(db, rows);
    std::printf("SQLite, %d rows generated in %lld ms\n", rows, static_cast<long long>(t.elapsed()));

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
        const qint64 ms = t.elapsed();
        if (r != WorkResult::Done)
            std::printf("export failed: %s\n", qPrintable(error));
        return ms;
    };
    // Alternating runs, the best of each: the machine is shared.
    qint64 plain = std::numeric_limits<qint64>::max(), counted = plain, windowed = plain;
    qint64 calls = 0;
    for (int run = 0; run < 2; ++run) {
        plain = std::min(plain, core(QStringLiteral("plain%1.xlsx").arg(run), {}));
        counted = std::min(counted, core(QStringLiteral("counted%1.xlsx").arg(run),
                                         [&calls](qint64, qint64) {
                                             ++calls;
                                             return true;
                                         }));
        t.restart();
        const WorkResult r =
            GridToExcel(grid.get(), dir.filePath(QStringLiteral("window%1.xlsx").arg(run)));
        windowed = std::min(windowed, t.elapsed());
        if (r != WorkResult::Done)
            std::printf("export through the window failed\n");
    }
    // The reporting alone, without the export around it: a million calls through the window's
    // callback, the window shown after half a second as in real use.
    qint64 reportingOnly = 0;
    {
        ProgressWindow window(QStringLiteral("正在导出…"));
        const ProgressFn progress = window.callback();
        t.restart();
        for (qint64 i = 0; i <= rows; ++i)
            progress(i, rows);
        reportingOnly = t.elapsed();
    }
    const auto size = QFileInfo(dir.filePath(QStringLiteral("plain0.xlsx"))).size();
    std::printf("file                               %6lld KB\n", static_cast<long long>(size / 1024));
    std::printf("no progress callback               %6lld ms\n", static_cast<long long>(plain));
    std::printf("callback that counts (%lld calls)  %6lld ms  (%+.1f%%)\n",
                static_cast<long long>(calls / 2), static_cast<long long>(counted),
                100.0 * double(counted - plain) / double(plain));
    std::printf("progress window                    %6lld ms  (%+.1f%%)\n",
                static_cast<long long>(windowed), 100.0 * double(windowed - plain) / double(plain));
    std::printf("the window's callback alone        %6lld ms for %d calls\n",
                static_cast<long long>(reportingOnly), rows + 1);
    grid.reset();
    db = QSqlDatabase();
    Db::close(QStringLiteral("bench"));
    return 0;
}
