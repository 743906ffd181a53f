// Spreadsheet import: 100,000 goods rows, each with three colours and four sizes, so 100,000
// styles and 1,200,000 variants, read from an .xlsx file and imported (checks and inserts in
// one transaction). The floor is the same rows written by hand in the same run on the same
// database, one transaction: on SQLite two INSERTs prepared once with every value bound, on
// PostgreSQL one COPY per table of rows formatted straight from the sheet, streamed.
// Goal: reading and importing together within 10 s.
// Run: bench_import [rows]   (SQLite; PostgreSQL when MIRELO_TEST_PG is set)
#include "benchsupport.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/io/spreadsheet.h"
#include "core/io/xlsxexport.h"
#include "core/masterdata/goods.h"
#include "core/masterdata/masterimport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <cstdio>

#include <QSqlDriver>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// Each run empties the goods, reads and imports through the program, empties again and writes the
// floor, so every sample list in main ends with three entries.
constexpr int Runs = 3;
constexpr double GoalMs = 10000;

// Three colours by four sizes give the twelve variants per row that main checks as rows * 12; the
// names must match the demo shop's colours and sizes, because codesByName looks codes up by name.
const QStringList Colours{QStringLiteral("黑色"), QStringLiteral("白色"), QStringLiteral("红色")};
const QStringList Sizes{QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L"),
                        QStringLiteral("XL")};

// Returns "B" and seven zero-padded digits, e.g. 42 gives B0000042; emptyGoods and the final count
// select this prefix with LIKE 'B%'.
QString styleCode(int i)
{
    return QStringLiteral("B%1").arg(i, 7, 10, QLatin1Char('0'));
}

// Returns true only when the export reports Done; otherwise the export's error text goes to
// stderr.
bool writeSheet(const QString &file, int rows)
{
    const QStringList titles{QStringLiteral("商品编码"), QStringLiteral("商品名称"),
                             QStringLiteral("商品规格"), QStringLiteral("商品品牌"),
                             QStringLiteral("商品颜色"), QStringLiteral("商品尺码"),
                             QStringLiteral("计量单位"), QStringLiteral("预设进价"),
                             QStringLiteral("预设售价"), QStringLiteral("备注")};
    QList<ListColumn> columns;
    // Titles starting with 预设 (the two preset prices) become Price columns, the rest Text, each
    // 100 wide.
    for (const QString &t : titles)
        columns.append({t, t, t.startsWith(QStringLiteral("预设")) ? ColumnKind::Price
                                                                    : ColumnKind::Text,
                        100, false});
    // Each row's colour and size cells hold the whole lists joined by commas, which the import and
    // both floors split back into the 3 x 4 grid.
    const QString colours = Colours.join(QLatin1Char(','));
    const QString sizes = Sizes.join(QLatin1Char(','));
    QString error;
    const WorkResult r = XlsxExport::write(
        file, QStringLiteral("商品"), columns,
        [&](const XlsxExport::RowSink &sink) {
            // Names cycle over 977 values and prices over 50 and 80 steps: row 1000 gets 针织开衫23,
            // buy price 35.0 and sale price 119.5; a sink answering false stops the rows early.
            for (int i = 0; i < rows; ++i)
                if (!sink({styleCode(i), QStringLiteral("针织开衫%1").arg(i % 977),
                           QStringLiteral("常规款"), QStringLiteral("米蕾洛"), colours, sizes,
                           QStringLiteral("件"), 35.0 + i % 50, 79.5 + i % 80,
                           QStringLiteral("秋季")}))
                    return;
        },
        &error);
    if (r != WorkResult::Done)
        std::fprintf(stderr, "writing the sheet failed: %s\n", qPrintable(error));
    return r == WorkResult::Done;
}

// Deletes only B-coded goods, variants before styles, in one transaction, so the demo shop's own
// goods stay.
void emptyGoods(const QSqlDatabase &db)
{
    Transaction t(db);
    Db::exec(db, QStringLiteral("DELETE FROM ZlSpInfo_2 WHERE SpCode LIKE 'B%'"));
    Db::exec(db, QStringLiteral("DELETE FROM ZlSpInfo WHERE SpCode LIKE 'B%'"));
    t.commit();
    // The next run imports into tables as a shop has them, not into 1,200,000 dead rows that
    // autovacuum would have cleared by then (on PostgreSQL every unique check visited them).
    if (Db::engineOf(db) == Engine::PostgreSQL)
        Db::exec(db, QStringLiteral("VACUUM ZlSpInfo_2, ZlSpInfo"));
}

// The colours' and the sizes' codes by their names.
std::pair<QHash<QString, QString>, QHash<QString, QString>> codesByName(const QSqlDatabase &db)
{
    // The maps run from name to code, the reverse of the pairs read here; a repeated name keeps
    // the last code inserted.
    QHash<QString, QString> colours, sizes;
    for (const auto &p : Goods::colours(db))
        colours.insert(p.second, p.first);
    for (const auto &p : Goods::sizes(db))
        sizes.insert(p.second, p.first);
    return {colours, sizes};
}

// The same rows by hand on SQLite: SQLite's C API on the connection under Qt's driver, two
// INSERTs prepared once (sqlite3_prepare_v2), every value bound, stepped and reset, one
// transaction: the least a row can cost in the process.
void insertByHand(const QSqlDatabase &db, const SheetTable &sheet, int classId)
{
    const auto [colourCodes, sizeCodes] = codesByName(db);
    // The driver's handle is a QVariant holding a sqlite3 pointer, read through its data; this is
    // only valid for the SQLite driver, and main calls this function only when the engine is not
    // PostgreSQL.
    sqlite3 *h = *static_cast<sqlite3 *const *>(db.driver()->handle().constData());
    auto prepare = [h](const char *sql) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
        return st;
    };
    auto step = [h](sqlite3_stmt *st) {
        if (sqlite3_step(st) != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
        // Resetting after each finished step lets the same statement be bound and run again for
        // the next row.
        sqlite3_reset(st);
    };
    auto text = [](sqlite3_stmt *st, int i, const QByteArray &t) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, needed because temporaries such as
        // row.at(1).toUtf8() are gone before the step runs.
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    };
    // The immediate lock takes SQLite's write lock at BEGIN rather than at the first insert.
    Transaction t(db, Transaction::Lock::Immediate);
    // Twelve placeholders, bound below in order; SpSN, SpState, OperMan, SpPosPrice and JZ are
    // written as constants.
    sqlite3_stmt *style = prepare(
        "INSERT INTO ZlSpInfo (SpCode, SpSN, SpName, SpKg, SpPinPai, SpDw, SpPrice, SpOutPrice,"
        " SpNote, ClassID, SpState, InputDate, LastModDate, OperMan, SpPosPrice, JZ, SpSnKj)"
        " VALUES (?, '', ?, ?, ?, ?, ?, ?, ?, ?, '启用', ?, ?, 'admin', 0, '', ?)");
    sqlite3_stmt *variant = prepare("INSERT INTO ZlSpInfo_2 (SpCode, SH, SpColor, SpSize, MyCode,"
                                    " SpSn, SpHi, SpLow) VALUES (?, ?, ?, ?, ?, ?, 0, 0)");
    // One timestamp serves as InputDate and LastModDate of every row.
    const QByteArray now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    const QString rule = Goods::defaultSnRule();
    const QByteArray ruleText = rule.toUtf8();
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const QStringList &row = sheet.rows.at(r);
        Money in, out;
        // Sheet columns follow writeSheet's titles: 0 code, 1 name, 2 spec, 3 brand, 4 colours, 5
        // sizes, 6 unit, 7 buy price, 8 sale price, 9 note.
        Money::parse(row.at(7), &in);
        Money::parse(row.at(8), &out);
        const QByteArray code = row.at(0).toUtf8();
        text(style, 1, code);
        text(style, 2, row.at(1).toUtf8());
        text(style, 3, row.at(2).toUtf8());
        text(style, 4, row.at(3).toUtf8());
        text(style, 5, row.at(6).toUtf8());
        sqlite3_bind_double(style, 6, in.toDouble());
        sqlite3_bind_double(style, 7, out.toDouble());
        text(style, 8, row.at(9).toUtf8());
        sqlite3_bind_int(style, 9, classId);
        text(style, 10, now);
        text(style, 11, now);
        text(style, 12, ruleText);
        step(style);
        // SH numbers a style's variants from 1, colour by colour: 黑色/S is 1, 黑色/XL is 4, 白色/S is
        // 5.
        int sh = 0;
        for (const QString &c : row.at(4).split(QLatin1Char(',')))
            for (const QString &s : row.at(5).split(QLatin1Char(','))) {
                const Goods::Codes codes = Goods::MakeSn(rule, row.at(0), QString(),
                                                         colourCodes.value(c), sizeCodes.value(s), {});
                text(variant, 1, code);
                sqlite3_bind_int(variant, 2, ++sh);
                text(variant, 3, c.toUtf8());
                text(variant, 4, s.toUtf8());
                text(variant, 5, codes.myCode.toUtf8());
                text(variant, 6, codes.sn.toUtf8());
                step(variant);
            }
    }
    // Both statements are finalized before the commit.
    sqlite3_finalize(style);
    sqlite3_finalize(variant);
    t.commit();
}

// One COPY of rows written by hand, sent in pieces while the rows are made, so that the
// server stores rows while the next ones are formatted.
class CopyStream
{
public:
    // Sends the COPY command and requires the server to answer PGRES_COPY_IN, else throws with the
    // connection's message; the connection then stays in copy mode until end().
    CopyStream(PGconn *c, const char *command) : m_c(c)
    {
        PGresult *r = PQexec(c, command);
        const bool started = PQresultStatus(r) == PGRES_COPY_IN;
        PQclear(r);
        if (!started)
            throw DbError(QString::fromUtf8(PQerrorMessage(c)));
    }
    // Callers append finished text-format lines straight into this buffer, then call rowDone.
    QByteArray &rows() { return m_rows; }
    void rowDone()
    {
        // 256 << 10 is 262,144 bytes; the buffer is sent once it reaches that size, so each piece
        // is at least that large except the last.
        if (m_rows.size() >= 256 << 10)
            send();
    }
    void end()
    {
        // Leftover bytes go first, then the end of the copy; every pending result is drained, and
        // the copy counts as done only if each is COMMAND_OK.
        send();
        bool ok = PQputCopyEnd(m_c, nullptr) == 1;
        while (PGresult *r = PQgetResult(m_c)) {
            ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
        if (!ok)
            throw DbError(QString::fromUtf8(PQerrorMessage(m_c)));
    }

private:
    void send()
    {
        // PQputCopyData returns 1 when the data is queued; an empty buffer sends nothing.
        if (!m_rows.isEmpty() && PQputCopyData(m_c, m_rows.constData(), int(m_rows.size())) != 1)
            throw DbError(QString::fromUtf8(PQerrorMessage(m_c)));
        m_rows.clear();
    }
    PGconn *m_c;
    QByteArray m_rows;
};

// The same rows by hand on PostgreSQL: the two tables' rows written straight into COPY's text
// format (the generated sheet holds no tab, line end or backslash) and streamed in one COPY
// each, one transaction.
void copyByHand(const QSqlDatabase &db, const SheetTable &sheet, int classId)
{
    const auto [colourCodes, sizeCodes] = codesByName(db);
    const QByteArray now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    const QString ruleText = Goods::defaultSnRule();
    const QByteArray rule = ruleText.toUtf8();
    // The columns after SpNote are the same for every row: ClassID, SpState, both dates, OperMan,
    // SpPosPrice 0, JZ empty, SpSnKj the rule, SpSN empty, then the line end, in the COPY list's
    // order.
    const QByteArray tail = '\t' + QByteArray::number(classId) + "\t启用\t" + now + '\t' + now + "\tadmin\t0\t\t" + rule + "\t\n";
    PGconn *c = Db::pgConnection(db);
    Transaction t(db);
    CopyStream styles(c, "COPY ZlSpInfo (SpCode, SpName, SpKg, SpPinPai, SpDw, SpPrice, SpOutPrice, SpNote,"
                         " ClassID, SpState, InputDate, LastModDate, OperMan, SpPosPrice, JZ, SpSnKj, SpSN) FROM STDIN");
    for (const QStringList &row : sheet.rows) {
        Money in, out;
        Money::parse(row.at(7), &in);
        Money::parse(row.at(8), &out);
        QByteArray &text = styles.rows();
        // Sheet columns 0, 1, 2, 3 and 6 fill SpCode, SpName, SpKg, SpPinPai and SpDw.
        for (int i : {0, 1, 2, 3, 6})
            text += row.at(i).toUtf8() + '\t';
        // Prices are written with four decimals.
        text += in.toString(4).toLatin1() + '\t' + out.toString(4).toLatin1() + '\t' + row.at(9).toUtf8() + tail;
        styles.rowDone();
    }
    styles.end();
    // The variants' COPY starts only after the styles' COPY has ended, since the connection
    // carries one COPY at a time.
    CopyStream variants(c, "COPY ZlSpInfo_2 (SpCode, SH, SpColor, SpSize, MyCode, SpSn, SpHi, SpLow) FROM STDIN");
    for (const QStringList &row : sheet.rows) {
        const QByteArray code = row.at(0).toUtf8();
        int sh = 0;
        for (const QString &colour : row.at(4).split(QLatin1Char(',')))
            for (const QString &size : row.at(5).split(QLatin1Char(','))) {
                const Goods::Codes codes = Goods::MakeSn(ruleText, row.at(0), QString(),
                                                         colourCodes.value(colour), sizeCodes.value(size), {});
                variants.rows() += code + '\t' + QByteArray::number(++sh) + '\t' + colour.toUtf8() + '\t'
                                   + size.toUtf8() + '\t' + codes.myCode.toUtf8() + '\t' + codes.sn.toUtf8()
                                   + "\t0\t0\n";
            }
        // Checked once per style, after all twelve of its variant lines.
        variants.rowDone();
    }
    variants.end();
    t.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    Bench::Database bench(QStringLiteral("mirelo_import_"));
    QSqlDatabase db = bench.db();
    AccountTemplate::build(db);
    AccountTemplate::addDemoShop(db); // classes, colours and sizes with their codes
    // The lowest class id, given to both the import and the floor so they write the same rows.
    const int classId = Db::scalar(db, QStringLiteral("SELECT MIN(MainID) FROM ZlSpClass")).toInt();

    const QString file = bench.folder() + QStringLiteral("/goods.xlsx");
    if (!writeSheet(file, rows))
        return 1;

    QList<double> readMs, importMs, totalMs, floorMs;
    QElapsedTimer t;
    try {
        for (int run = 0; run < Runs; ++run) {
            // Both the import and the floor write into tables with no B goods, so their style
            // codes never collide with an earlier run's.
            emptyGoods(db);
            t.start();
            QString error;
            const auto book = Spreadsheet::read(file, &error);
            // The read time covers Spreadsheet::read alone; the import is timed separately below.
            const double read = t.nsecsElapsed() / 1e6;
            if (!book || book->sheet(0).rows.size() != rows) {
                std::fprintf(stderr, "reading failed: %s\n", qPrintable(error));
                return 1;
            }
            // The mapping is guessed from the header titles written by writeSheet; the class is
            // set here because the sheet has no class column.
            MasterImport::Mapping m =
                MasterImport::guessMapping(MasterImport::Kind::Goods, book->sheet(0).header);
            m.classId = classId;
            QElapsedTimer ti;
            ti.start();
            const MasterImport::Outcome o = MasterImport::run(
                db, MasterImport::Kind::Goods, book->sheet(0), m, QStringLiteral("admin"));
            const double imported = ti.nsecsElapsed() / 1e6;
            // Anything other than exactly rows styles and rows * 12 variants ends the bench with
            // status 1.
            if (o.status != MasterImport::Outcome::Status::Imported || o.records != rows
                || o.variants != rows * 12) {
                std::fprintf(stderr, "import failed: status %d, %d refused\n", int(o.status),
                             int(o.refusals.size()));
                return 1;
            }
            readMs << read;
            importMs << imported;
            totalMs << read + imported;

            // Clears the import's rows so the floor inserts the same codes into the same emptied
            // tables.
            emptyGoods(db);
            t.start();
            if (Db::engineOf(db) == Engine::PostgreSQL)
                copyByHand(db, book->sheet(0), classId);
            else
                insertByHand(db, book->sheet(0), classId);
            floorMs << t.nsecsElapsed() / 1e6;
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.text()));
        return 1;
    }
    // The last floor's rows remain after the loop; counting them checks the floor wrote twelve
    // variants per row.
    const qint64 variants =
        Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo_2 WHERE SpCode LIKE 'B%'"))
            .toLongLong();
    if (variants != qint64(rows) * 12) {
        std::fprintf(stderr, "floor wrote %lld variants\n", variants);
        return 1;
    }

    Bench::Table table(QStringLiteral("Spreadsheet import, %1 rows, %2 variants (%3)")
                           .arg(rows)
                           .arg(rows * 12)
                           .arg(QString::fromLatin1(bench.engineName())));
    table.add(QStringLiteral("read .xlsx"), readMs, {}, {});
    table.add(QStringLiteral("import (checks + inserts)"), importMs, floorMs, {1.3, 0});
    // The combined row carries the 10 s goal; the read row has no floor, and both import rows
    // compare against the same floor samples.
    table.add(QStringLiteral("read + import"), totalMs, floorMs, {0, GoalMs});
    table.print();
    // Returns 0 when every row meets its bounds and 2 otherwise, apart from the 1 used for
    // failures above.
    return table.allMet() ? 0 : 2;
}
