// A list of a million rows exported to .xlsx, as the export command writes it: without a
// progress callback, with one that only counts, and through the progress window the list
// windows use (shown after half a second, events every 50 ms). The differences are the cost
// of reporting progress and of keeping the window alive. The floor is the same sheet written
// by hand the best way: one query through the engine's own client library (SQLite's C API,
// libpq with a cursor) feeding the same writer each value as the database gives its text,
// numbers read straight, with the same titles, widths and formats.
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
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include <QSqlDriver>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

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

// The hand-written export: the list's query in its order, each value written as the database
// gives it (text as text, the date-time's stored text, numbers as numbers to four decimals).
// Returns whether the file was written.
bool exportByHand(const QSqlDatabase &db, const QString &file, const QList<ListColumn> &columns)
{
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    const QByteArray path = file.toUtf8();
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, QStringLiteral("商品资料").toUtf8().constData());
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    std::vector<lxw_format *> formats;
    for (int c = 0; c < columns.size(); ++c) {
        const ListColumn &col = columns[c];
        lxw_format *f = nullptr;
        if (col.numeric()) {
            const int decimals = std::min(displayDecimals(col.kind), 4);
            f = workbook_add_format(book);
            format_set_num_format(f, decimals > 0 ? (QByteArray("0.") + QByteArray(decimals, '0')).constData() : "0");
        }
        formats.push_back(f);
        worksheet_write_string(sheet, 0, lxw_col_t(c), col.title.toUtf8().constData(), bold);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::max(8.0, col.width / 7.0), nullptr);
    }
    QStringList fields;
    for (const ListColumn &c : columns)
        fields << c.field;
    const QByteArray sql = QStringLiteral("SELECT %1 FROM ZlSpInfo ORDER BY SpCode").arg(fields.join(QStringLiteral(", "))).toUtf8();
    auto cell = [&](lxw_row_t r, int c, const char *text) {
        if (!text)
            return;
        if (columns[c].numeric())
            worksheet_write_number(sheet, r, lxw_col_t(c), Money::fromDouble(std::strtod(text, nullptr)).toDouble(), formats[c]);
        else
            worksheet_write_string(sheet, r, lxw_col_t(c), text, nullptr);
    };
    lxw_row_t r = 0;
    bool ok = true;
    if (Db::engineOf(db) == Engine::SQLite) {
        sqlite3 *h = *static_cast<sqlite3 *const *>(db.driver()->handle().constData());
        sqlite3_stmt *st = nullptr;
        ok = sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) == SQLITE_OK;
        while (ok && sqlite3_step(st) == SQLITE_ROW) {
            ++r;
            for (int c = 0; c < columns.size(); ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_NULL:
                    break;
                case SQLITE_INTEGER:
                case SQLITE_FLOAT:
                    if (columns[c].numeric()) {
                        worksheet_write_number(sheet, r, lxw_col_t(c), Money::fromDouble(sqlite3_column_double(st, c)).toDouble(),
                                               formats[c]);
                        break;
                    }
                    [[fallthrough]];
                default:
                    cell(r, c, reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
                }
            }
        }
        sqlite3_finalize(st);
    } else {
        // Rows come in batches from a cursor: the whole result is never held.
        PGconn *c = Db::pgConnection(db);
        auto run = [c](const QByteArray &command, ExecStatusType want) {
            PGresult *res = PQexec(c, command.constData());
            const bool done = PQresultStatus(res) == want;
            if (!done)
                std::fprintf(stderr, "floor: %s", PQerrorMessage(c));
            PQclear(res);
            return done;
        };
        ok = run("BEGIN", PGRES_COMMAND_OK) && run("DECLARE rows NO SCROLL CURSOR FOR " + sql, PGRES_COMMAND_OK);
        while (ok) {
            PGresult *res = PQexec(c, "FETCH 10000 FROM rows");
            ok = PQresultStatus(res) == PGRES_TUPLES_OK;
            const int n = ok ? PQntuples(res) : 0;
            for (int i = 0; i < n; ++i) {
                ++r;
                for (int col = 0; col < columns.size(); ++col)
                    cell(r, col, PQgetisnull(res, i, col) ? nullptr : PQgetvalue(res, i, col));
            }
            PQclear(res);
            if (n == 0)
                break;
        }
        ok = run("CLOSE rows", PGRES_COMMAND_OK) && run("COMMIT", PGRES_COMMAND_OK) && ok;
    }
    return workbook_close(book) == LXW_NO_ERROR && ok;
}

// The sheet's unpacked size and checksum as the zip's central directory records them, to tell
// whether two files hold the same cells (the sheet of a million rows is far past what the
// program's reader unpacks).
QString sheetPrint(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable");
    const QByteArray zip = f.readAll();
    const QByteArray name = "xl/worksheets/sheet1.xml";
    auto u16 = [&](qsizetype at) { return quint32(quint8(zip[at])) | quint32(quint8(zip[at + 1])) << 8; };
    auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0 && at + 46 <= zip.size(); at = zip.indexOf("PK\x01\x02", at + 4)) {
        if (zip.mid(at + 46, u16(at + 28)) == name)
            return QStringLiteral("%1 bytes, crc %2").arg(u32(at + 24)).arg(u32(at + 16), 8, 16, QLatin1Char('0'));
    }
    return QStringLiteral("no sheet");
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
    QList<double> plain, counted, windowed, floor;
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
        t.restart();
        if (!exportByHand(db, dir.filePath(QStringLiteral("floor%1.xlsx").arg(run)), model->columns()))
            std::printf("the hand-written export failed\n");
        floor << t.nsecsElapsed() / 1e6;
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
    const auto floorSize = QFileInfo(dir.filePath(QStringLiteral("floor0.xlsx"))).size();
    const QString program = sheetPrint(dir.filePath(QStringLiteral("plain0.xlsx")));
    const QString byHand = sheetPrint(dir.filePath(QStringLiteral("floor0.xlsx")));
    std::printf("the sheet (%s) %s the hand-written one's\n", qPrintable(program),
                program == byHand ? "equals" : qPrintable(QStringLiteral("DIFFERS from (%1)").arg(byHand)));
    Bench::Table table(QStringLiteral("Export of %1 rows to .xlsx, %2 KB, by hand %3 KB (%4)")
                           .arg(rows).arg(size / 1024).arg(floorSize / 1024).arg(QLatin1String(bench.engineName())));
    table.add(QStringLiteral("no progress callback"), plain, floor, {});
    table.add(QStringLiteral("callback that counts (%1 calls)").arg(calls / plain.size()), counted, floor, {});
    table.add(QStringLiteral("progress window"), windowed, floor, {});
    table.add(QStringLiteral("the window's callback alone, %1 calls").arg(rows + 1), {reportingOnly}, {}, {});
    table.print();
    grid.reset();
    return 0;
}
