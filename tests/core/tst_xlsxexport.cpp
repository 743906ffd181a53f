// Lists written to .xlsx and read back the way a spreadsheet program sees them: text stays text
// (barcodes and codes keep their leading zeros), numbers are numbers with the display decimals
// as their format, dates are text, hidden columns stay out, and a file that cannot be written
// is reported. Long exports report their progress and can be cancelled; a cancelled or failed
// export leaves no file, and a file already at the name stays as it was.
#include "core/app/appstate.h"
#include "core/data/database.h"
#include "core/io/xlsxexport.h"
#include "core/lists/pagedlistmodel.h"
#include "core/util/money.h"
#include "testdb.h"
#include "xlsxreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

using CellType = XlsxReader::CellType;

// Registering the type lets CellType be a QTest data column and a QFETCH target;
// addColumn<CellType> and the QFETCH calls need this declaration.
Q_DECLARE_METATYPE(XlsxReader::CellType)

namespace {

// A row source over a fixed list of rows.
XlsxExport::RowSource rowsOf(const QList<QVariantList> &rows)
{
    // The rows are captured by value, so the source still holds its own copy when write calls it
    // later. It stops as soon as the sink answers false, which is how the exporter's stop reaches
    // the source.
    return [rows](const XlsxExport::RowSink &sink) {
        for (const QVariantList &r : rows) {
            if (!sink(r))
                return;
        }
    };
}

// A row source of `n` rows that counts the rows it fed and, when `throwAfter` >= 0, fails
// like a lost database connection after that many.
XlsxExport::RowSource countedRows(int n, int *fed, int throwAfter = -1, int longTextAt = -1)
{
    // Everything is captured by value, including the `fed` pointer. The counter it points to must
    // outlive the write call that runs this source.
    return [=](const XlsxExport::RowSink &sink) {
        for (int i = 0; i < n; ++i) {
            // The throw comes before the count, so a failure at row k leaves exactly k rows
            // counted. For example, throwAfter 200 leaves fed at 200, and throwAfter 0 leaves it
            // at 0.
            if (i == throwAfter)
                throw DbError(QStringLiteral("连接已断开"));
            // The row is counted before the sink sees it, so a row the sink refuses still counts.
            // The failure test relies on this when it expects longTextAt + 1.
            ++*fed;
            // A cell may hold at most 32,767 characters.
            const QString text = i == longTextAt ? QString(40000, QLatin1Char('x'))
                                                 : QStringLiteral("款式%1").arg(i);
            // Each row is {text, index}, which matches the Text and Integer columns of
            // twoColumns().
            if (!sink({text, i}))
                return;
        }
    };
}

// The function-local static is built once and returned by reference. The progress, cancel and
// failure tests share this one column list.
const QList<ListColumn> &twoColumns()
{
    static const QList<ListColumn> columns = {
        {QStringLiteral("name"), QStringLiteral("品名"), ColumnKind::Text},
        {QStringLiteral("qty"), QStringLiteral("数量"), ColumnKind::Integer},
    };
    return columns;
}

// putOldFile writes these bytes, and the tests compare them afterwards to show that a cancelled or
// failed export left the earlier file untouched.
const QByteArray OldContents = "a file that was there before";

// Numbers are compared as Money units rather than as text, so any spelling of the same value
// matches. Judging from the expectations below, units are ten-thousandths: "1.2345" gives 12345.
qint64 unitsOf(const QString &numberText)
{
    bool ok = false;
    const double d = numberText.toDouble(&ok);
    // Text that does not parse gives the lowest qint64, a value no real amount in these tests
    // reaches.
    return ok ? Money::fromDouble(d).units() : std::numeric_limits<qint64>::min();
}

} // namespace

// QtTest runs each private slot as a test and calls init before and cleanup after every test
// function and every data row. Each row therefore starts with a fresh home and an empty temporary
// folder.
class TstXlsxExport : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every data row, so the checks in files() only see what the current row's export
    // left behind.
    void init();
    void cleanup();

    void eachKind_data();
    void eachKind();
    void dateCellIsListText_data();
    void dateCellIsListText();
    void numberFormatFollowsSettings_data();
    void numberFormatFollowsSettings();
    void wholeSheet();
    void sameSheetOnBothEngines();
    void emptyListGivesTitlesOnly();
    void manyRowsRoundTrip();
    void unwritablePathFails();
    void sheetName_data();
    void sheetName();
    void fileNameFor_data();
    void fileNameFor();
    void progressReports_data();
    void progressReports();
    void cancelledLeavesNoFile_data();
    void cancelledLeavesNoFile();
    void failureLeavesNoFile_data();
    void failureLeavesNoFile();

private:
    // Every file a test writes lives in the row's temporary folder, which is removed in cleanup.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Every file in the test folder: what an export left behind.
    QStringList files() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden); }
    // Writes OldContents to the named file so a test can check that a failed or cancelled export
    // keeps it byte for byte.
    void putOldFile(const QString &file) const;
    QByteArray contents(const QString &file) const;

    // Created fresh in init; its display formats are the defaults the format expectations assume.
    std::unique_ptr<TestHome> m_home;
    // Held by pointer so each row gets a new folder. Resetting it deletes the folder and every
    // file in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstXlsxExport::init()
{
    m_home = std::make_unique<TestHome>(); // default display formats "0.00"
    m_dir = std::make_unique<QTemporaryDir>();
    // If no temporary folder could be made, the row fails here before any export runs.
    QVERIFY(m_dir->isValid());
}

void TstXlsxExport::cleanup()
{
    // The folder and its files go first, then the home, so the next row starts from nothing.
    m_dir.reset();
    m_home.reset();
}

void TstXlsxExport::eachKind_data()
{
    // The kind is carried as an int and turned back into ColumnKind in eachKind.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<CellType>("type");
    QTest::addColumn<QString>("text");   // the cell's text; for numbers the expected value
    QTest::addColumn<QString>("format"); // number format of numeric cells

    // eachKind compares the format only for Number cells, so "General" in the String rows is never
    // checked.
    const QString general = QStringLiteral("General");
    // Helper that adds one data row per call. The order of its arguments matches the columns
    // above.
    auto row = [](const char *name, ColumnKind k, const QVariant &v, CellType t, const QString &text,
                  const QString &format) {
        QTest::newRow(name) << int(k) << v << t << text << format;
    };
    row("text: barcode", ColumnKind::Text, QStringLiteral("6901234567890"), CellType::String,
        QStringLiteral("6901234567890"), general);
    row("text: code with leading zeros", ColumnKind::Text, QStringLiteral("007"), CellType::String,
        QStringLiteral("007"), general);
    // A qlonglong in a Text column still comes out as a String cell with every digit, so the
    // column kind, not the variant's type, decides the cell type.
    row("text: number-typed barcode", ColumnKind::Text, QVariant(qlonglong(6901234567890)),
        CellType::String, QStringLiteral("6901234567890"), general);
    // Text that looks like a decimal must keep its trailing zero, which a number cell would lose.
    row("text: decimal-looking code", ColumnKind::Text, QStringLiteral("1.50"), CellType::String,
        QStringLiteral("1.50"), general);
    row("text: chinese", ColumnKind::Text, QStringLiteral("红色 连衣裙（夏款）"), CellType::String,
        QStringLiteral("红色 连衣裙（夏款）"), general);
    row("text: spaces kept", ColumnKind::Text, QStringLiteral("  A 1  "), CellType::String,
        QStringLiteral("  A 1  "), general);
    // Characters that are special in XML must come back unchanged.
    row("text: markup characters", ColumnKind::Text, QStringLiteral("<a & \"b\" 'c'>"),
        CellType::String, QStringLiteral("<a & \"b\" 'c'>"), general);
    // Text starting with "=" must stay plain text and never become a formula.
    row("text: formula-looking", ColumnKind::Text, QStringLiteral("=1+1"), CellType::String,
        QStringLiteral("=1+1"), general);
    // Integer cells carry the format "0" no matter what the display settings say.
    row("integer", ColumnKind::Integer, 42, CellType::Number, QStringLiteral("42"),
        QStringLiteral("0"));
    row("integer: negative", ColumnKind::Integer, qlonglong(-7), CellType::Number,
        QStringLiteral("-7"), QStringLiteral("0"));
    row("integer: from text", ColumnKind::Integer, QStringLiteral("15"), CellType::Number,
        QStringLiteral("15"), QStringLiteral("0"));
    // Stored values keep four decimals; the format only shows two.
    row("price: numeric text", ColumnKind::Price, QStringLiteral("12.3456"), CellType::Number,
        QStringLiteral("12.3456"), QStringLiteral("0.00"));
    // The Count kind uses the two-decimal default format while the cell keeps 3.5 exactly.
    row("count: double", ColumnKind::Count, 3.5, CellType::Number, QStringLiteral("3.5"),
        QStringLiteral("0.00"));
    // The smallest step of a Money value: -0.0001 is -1 unit and must not round to zero.
    row("money: smallest negative", ColumnKind::Money, QStringLiteral("-0.0001"), CellType::Number,
        QStringLiteral("-0.0001"), QStringLiteral("0.00"));
    // Nine integer digits and four decimals: 1234567891234 units must come through unchanged.
    row("money: large", ColumnKind::Money, QStringLiteral("123456789.1234"), CellType::Number,
        QStringLiteral("123456789.1234"), QStringLiteral("0.00"));
    row("money: zero", ColumnKind::Money, 0, CellType::Number, QStringLiteral("0"),
        QStringLiteral("0.00"));
    // Date cells are ISO text. A Date column drops any time part, as the stored text and QDateTime
    // rows below show.
    row("date: QDate", ColumnKind::Date, QDate(2024, 2, 29), CellType::String,
        QStringLiteral("2024-02-29"), general);
    row("date: stored text with time", ColumnKind::Date, QStringLiteral("2024-03-05 10:11:12"),
        CellType::String, QStringLiteral("2024-03-05"), general);
    row("date: QDateTime", ColumnKind::Date, QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)),
        CellType::String, QStringLiteral("2023-12-31"), general);
    // A DateTime column keeps the seconds, padded to two digits: 8:09:10 becomes "08:09:10".
    row("datetime: QDateTime", ColumnKind::DateTime, QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10)),
        CellType::String, QStringLiteral("2024-03-05 08:09:10"), general);
    row("datetime: stored text", ColumnKind::DateTime, QStringLiteral("2024-03-05 08:09:10"),
        CellType::String, QStringLiteral("2024-03-05 08:09:10"), general);
    // Flag cells are text. true and 1 give the same word, and 0 gives the other one.
    row("flag: true", ColumnKind::Flag, true, CellType::String, QStringLiteral("是"), general);
    row("flag: 0", ColumnKind::Flag, 0, CellType::String, QStringLiteral("否"), general);
    row("flag: 1", ColumnKind::Flag, 1, CellType::String, QStringLiteral("是"), general);
}

void TstXlsxExport::eachKind()
{
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    QFETCH(CellType, type);
    QFETCH(QString, text);
    QFETCH(QString, format);

    // A hidden column sits between the two visible ones and must not appear.
    const QList<ListColumn> columns = {
        {QStringLiteral("name"), QStringLiteral("名称"), ColumnKind::Text},
        {QStringLiteral("secret"), QString(), ColumnKind::Text},
        {QStringLiteral("v"), QStringLiteral("值"), ColumnKind(kind)},
    };
    // Three data rows: one with the value, one with a null value, and one with nulls in the name
    // and hidden columns. The hidden column holds a marker that must appear nowhere in the file.
    const QList<QVariantList> rows = {
        {QStringLiteral("有值"), QStringLiteral("隐藏"), value},
        {QStringLiteral("空值"), QStringLiteral("隐藏"), QVariant()},
        {QVariant(), QVariant(), value},
    };
    const QString file = path(QStringLiteral("kind.xlsx"));
    QString error;
    // On failure, QVERIFY2 prints the error text the export filled in.
    QVERIFY2(XlsxExport::write(file, QStringLiteral("列表"), columns, rowsOf(rows), &error) == WorkResult::Done,
             qPrintable(error));

    const XlsxReader x(file);
    QVERIFY2(x.isValid(), qPrintable(x.error()));
    // Four rows are the title row plus three data rows. Two columns remain because the column with
    // an empty title is left out.
    QCOMPARE(x.rowCount(), 4);
    QCOMPARE(x.columnCount(), 2);
    QCOMPARE(x.rows().at(0), QStringList({QStringLiteral("名称"), QStringLiteral("值")}));
    // Title cells are always strings, whatever the kind of their column.
    QCOMPARE(x.type(0, 0), CellType::String);
    QCOMPARE(x.type(0, 1), CellType::String);

    QCOMPARE(x.text(1, 0), QStringLiteral("有值"));
    QCOMPARE(x.type(1, 1), type);
    // Number cells are compared by value and format. All other cells are compared by their exact
    // text.
    if (type == CellType::Number) {
        QCOMPARE(unitsOf(x.text(1, 1)), unitsOf(text));
        QCOMPARE(x.numberFormat(1, 1), format);
    } else {
        QCOMPARE(x.text(1, 1), text);
    }
    // Null values are empty cells; the other cells of the row keep their places.
    QCOMPARE(x.text(2, 0), QStringLiteral("空值"));
    // A null value gives an empty cell, not an empty string.
    QCOMPARE(x.type(2, 1), CellType::Empty);
    QCOMPARE(x.text(2, 1), QString());
    QCOMPARE(x.type(3, 0), CellType::Empty);
    // With the name cell empty, the value still sits in the second column, so an empty cell does
    // not shift later cells.
    QCOMPARE(x.type(3, 1), type);
    // Nothing of the hidden column reached the file.
    for (const QString &name : x.entryNames())
        QVERIFY2(!QString::fromUtf8(x.entry(name)).contains(QStringLiteral("隐藏")), qPrintable(name));
}

void TstXlsxExport::dateCellIsListText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");

    // Stored forms taken as they are, and the odd ones that the list's own reading decides.
    struct Case
    {
        const char *name;
        QVariant value;
    };
    // Each case holds only the input. The expected cell text is worked out by the list's own
    // formatter in the test, so invalid days, hours and other odd forms need no hand-written
    // answer.
    const QList<Case> cases = {
        {"stored text", QStringLiteral("2024-03-05 08:09:10")},
        {"stored text, last second of a leap year", QStringLiteral("2024-12-31 23:59:59")},
        {"stored text with fractions", QStringLiteral("2024-03-05 08:09:10.250")},
        {"stored day only", QStringLiteral("2024-02-29")},
        {"stored day and minutes", QStringLiteral("2024-03-05 10:11")},
        {"stored with a T", QStringLiteral("2024-03-05T10:11:12")},
        {"no such day", QStringLiteral("2023-02-29 10:00:00")},
        {"no such hour", QStringLiteral("2024-03-05 24:00:00")},
        {"no such minute", QStringLiteral("2024-03-05 10:60:00")},
        {"short fields", QStringLiteral("2024-3-5 8:09:10")},
        {"year before 1000", QStringLiteral("0999-01-01 00:00:00")},
        {"letters", QStringLiteral("2024-0a-05 08:09:10")},
        {"full-width digits", QStringLiteral("２０２４-03-05")},
        {"not a date", QStringLiteral("明天")},
        {"empty text", QStringLiteral("")},
        {"QDate", QDate(2024, 2, 29)},
        {"QDate, year 1", QDate(1, 1, 1)},
        {"QDateTime", QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10, 999))},
        {"QDateTime, midnight", QDateTime(QDate(2000, 1, 1), QTime(0, 0))},
        {"QDateTime, year 10000", QDateTime(QDate(10000, 1, 1), QTime(0, 0))},
        {"invalid QDateTime", QDateTime()},
        {"a number", 45000},
    };
    // Each case runs once for a Date column and once for a DateTime column. The row name shows
    // which.
    for (ColumnKind k : {ColumnKind::Date, ColumnKind::DateTime})
        for (const Case &c : cases)
            QTest::addRow("%s: %s", k == ColumnKind::Date ? "date" : "datetime", c.name) << int(k) << c.value;
}

void TstXlsxExport::dateCellIsListText()
{
    // Whatever form a date column's value comes in, the cell holds the text the list shows.
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    const QList<ListColumn> columns = {{QStringLiteral("d"), QStringLiteral("日期"), ColumnKind(kind)}};
    const QString file = path(QStringLiteral("dates.xlsx"));
    QString error;
    QVERIFY2(XlsxExport::write(file, QStringLiteral("日期"), columns, rowsOf({{value}}), &error) == WorkResult::Done,
             qPrintable(error));
    const XlsxReader x(file);
    QVERIFY2(x.isValid(), qPrintable(x.error()));
    // displayText is what the list itself shows for this kind and value. The cell must hold
    // exactly that.
    const QString shown = displayText(ColumnKind(kind), value);
    QCOMPARE(x.text(1, 0), shown);
    // When the list shows nothing, the cell must be empty rather than hold an empty string.
    QCOMPARE(x.type(1, 0), shown.isEmpty() ? CellType::Empty : CellType::String);
}

void TstXlsxExport::numberFormatFollowsSettings_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("format");

    // The Money display setting maps straight to the cell format, up to four decimals.
    QTest::newRow("no decimals") << QStringLiteral("0") << QStringLiteral("0");
    QTest::newRow("one") << QStringLiteral("0.0") << QStringLiteral("0.0");
    QTest::newRow("three") << QStringLiteral("0.000") << QStringLiteral("0.000");
    // Eight decimals are capped at four, the precision stored values keep.
    QTest::newRow("eight shown as four") << QStringLiteral("0.00000000") << QStringLiteral("0.0000");
}

void TstXlsxExport::numberFormatFollowsSettings()
{
    QFETCH(QString, setting);
    QFETCH(QString, format);

    // Each kind follows its own setting; the others stay at two decimals.
    appState().MoneyFormat = setting;
    // Price, Money and Count side by side. Only the Money column follows the changed setting.
    const QList<ListColumn> columns = {
        {QStringLiteral("p"), QStringLiteral("单价"), ColumnKind::Price},
        {QStringLiteral("m"), QStringLiteral("金额"), ColumnKind::Money},
        {QStringLiteral("n"), QStringLiteral("数量"), ColumnKind::Count},
    };
    const QString file = path(QStringLiteral("formats.xlsx"));
    QString error;
    QVERIFY2(XlsxExport::write(file, QStringLiteral("金额"), columns,
                               rowsOf({{QStringLiteral("1.2345"), QStringLiteral("9876.5432"),
                                        QStringLiteral("2.0001")}}),
                               &error) == WorkResult::Done,
             qPrintable(error));
    const XlsxReader x(file);
    QVERIFY2(x.isValid(), qPrintable(x.error()));
    // Price and Count keep the two-decimal default from the fresh home.
    QCOMPARE(x.numberFormat(1, 0), QStringLiteral("0.00"));
    QCOMPARE(x.numberFormat(1, 1), format);
    QCOMPARE(x.numberFormat(1, 2), QStringLiteral("0.00"));
    // The cell keeps the full value whatever the format shows.
    QCOMPARE(unitsOf(x.text(1, 0)), 12345);
    QCOMPARE(unitsOf(x.text(1, 1)), 98765432);
    QCOMPARE(unitsOf(x.text(1, 2)), 20001);
}

// Twelve columns with three empty titles (first, fourth and last) leave nine visible columns, in
// their original order.
void TstXlsxExport::wholeSheet()
{
    // Every kind in one sheet, hidden columns first, between and last.
    const QList<ListColumn> columns = {
        {QStringLiteral("id"), QString(), ColumnKind::Integer},
        {QStringLiteral("code"), QStringLiteral("货号"), ColumnKind::Text},
        {QStringLiteral("sn"), QStringLiteral("条码"), ColumnKind::Text},
        {QStringLiteral("cls"), QString(), ColumnKind::Text},
        {QStringLiteral("qty"), QStringLiteral("数量"), ColumnKind::Integer},
        {QStringLiteral("price"), QStringLiteral("单价"), ColumnKind::Price},
        {QStringLiteral("count"), QStringLiteral("件数"), ColumnKind::Count},
        {QStringLiteral("money"), QStringLiteral("金额"), ColumnKind::Money},
        {QStringLiteral("day"), QStringLiteral("日期"), ColumnKind::Date},
        {QStringLiteral("at"), QStringLiteral("录入时间"), ColumnKind::DateTime},
        {QStringLiteral("ok"), QStringLiteral("审核"), ColumnKind::Flag},
        {QStringLiteral("memo"), QString(), ColumnKind::Text},
    };
    // The second row has nulls in every numeric and date column and false in the flag. It checks
    // empty cells in a wide row and the other flag word.
    const QList<QVariantList> rows = {
        {1, QStringLiteral("007"), QStringLiteral("6901234567890"), QStringLiteral("上衣"), 3,
         QStringLiteral("199.5"), QStringLiteral("3"), QStringLiteral("598.5"),
         QDate(2024, 1, 2), QStringLiteral("2024-01-02 09:30:00"), true, QStringLiteral("备注")},
        {2, QStringLiteral("A-01"), QStringLiteral("0000000000017"), QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), false, QVariant()},
    };
    const QString file = path(QStringLiteral("whole.xlsx"));
    QString error;
    QVERIFY2(XlsxExport::write(file, QStringLiteral("进货单列表"), columns, rowsOf(rows), &error) == WorkResult::Done,
             qPrintable(error));
    const XlsxReader x(file);
    QVERIFY2(x.isValid(), qPrintable(x.error()));
    // The sheet takes the name passed to write.
    QCOMPARE(x.sheetNames(), QStringList({QStringLiteral("进货单列表")}));
    QCOMPARE(x.rowCount(), 3);
    QCOMPARE(x.columnCount(), 9);
    QCOMPARE(x.rows().at(0),
             QStringList({QStringLiteral("货号"), QStringLiteral("条码"), QStringLiteral("数量"),
                          QStringLiteral("单价"), QStringLiteral("件数"), QStringLiteral("金额"),
                          QStringLiteral("日期"), QStringLiteral("录入时间"), QStringLiteral("审核")}));

    // Expected cell types for the nine visible columns, in order.
    const QList<CellType> types = {CellType::String, CellType::String, CellType::Number,
                                   CellType::Number, CellType::Number, CellType::Number,
                                   CellType::String, CellType::String, CellType::String};
    // Loop over the first data row's cells, checking each type against the list above.
    for (int c = 0; c < types.size(); ++c)
        QCOMPARE(x.type(1, c), types[c]);
    QCOMPARE(x.text(1, 0), QStringLiteral("007"));
    QCOMPARE(x.text(1, 1), QStringLiteral("6901234567890"));
    // qty 3 is 30000 units, price 199.5 is 1995000, count "3" is 30000, and money 598.5 is
    // 5985000.
    QCOMPARE(unitsOf(x.text(1, 2)), 30000);
    QCOMPARE(unitsOf(x.text(1, 3)), 1995000);
    QCOMPARE(unitsOf(x.text(1, 4)), 30000);
    QCOMPARE(unitsOf(x.text(1, 5)), 5985000);
    QCOMPARE(x.text(1, 6), QStringLiteral("2024-01-02"));
    QCOMPARE(x.text(1, 7), QStringLiteral("2024-01-02 09:30:00"));
    QCOMPARE(x.text(1, 8), QStringLiteral("是"));

    // Empty braces stand for empty cells. The false flag gives the other flag word.
    QCOMPARE(x.rows().at(2), QStringList({QStringLiteral("A-01"), QStringLiteral("0000000000017"),
                                          {}, {}, {}, {}, {}, {}, QStringLiteral("否")}));
    // A barcode made mostly of zeros stays a String and keeps all thirteen digits.
    QCOMPARE(x.type(2, 1), CellType::String);
    // Columns two to seven of the second row were null and must be Empty cells, not zero.
    for (int c = 2; c < 8; ++c)
        QCOMPARE(x.type(2, c), CellType::Empty);
}

// Needs a reachable PostgreSQL server. Without one the test is skipped, not failed.
void TstXlsxExport::sameSheetOnBothEngines()
{
    // One list of goods stored on each engine and exported from its list query: the two sheets
    // are the same file content cell for cell, and each cell holds what the grid shows.
    if (!TestDb::pgAvailable())
        QSKIP("needs PostgreSQL (MIRELO_TEST_PG)");
    // Eight visible columns plus SpNote, which has no title and must stay out of the sheet.
    const QList<ListColumn> columns = {
        {QStringLiteral("SpCode"), QStringLiteral("款号"), ColumnKind::Text},
        {QStringLiteral("SpSN"), QStringLiteral("条码"), ColumnKind::Text},
        {QStringLiteral("SpName"), QStringLiteral("名称"), ColumnKind::Text},
        {QStringLiteral("ClassID"), QStringLiteral("类别"), ColumnKind::Integer},
        {QStringLiteral("SpPrice"), QStringLiteral("进价"), ColumnKind::Price},
        {QStringLiteral("SpOutPrice"), QStringLiteral("售价"), ColumnKind::Money},
        {QStringLiteral("InputDate"), QStringLiteral("录入时间"), ColumnKind::DateTime},
        {QStringLiteral("LastModDate"), QStringLiteral("修改日期"), ColumnKind::Date},
        {QStringLiteral("SpNote"), QString(), ColumnKind::Text},
    };
    // Text fields are plain UTF-8 literals. An empty QDateTime stands for a missing date.
    struct Goods
    {
        const char *code, *sn, *name;
        int classId;
        const char *price, *outPrice;
        QDateTime input, changed;
    };
    // The goods cover leading zeros, markup characters, spaces, a formula-looking name, negative
    // and large prices, and missing dates.
    const QList<Goods> goods = {
        {"007", "0000000000017", "红色 连衣裙（夏款）", 3, "12.3456", "199.5", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)),
         QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
        {"A-01", "6901234567890", "<a & \"b\" 'c'>", 0, "-0.0001", "0.1", QDateTime(QDate(2000, 1, 1), QTime(0, 0)), {}},
        {"B 2", "", "  空格  ", -7, "123456789.1234", "0", QDateTime(QDate(2026, 12, 31), QTime(8, 9, 10)),
         QDateTime(QDate(2026, 12, 31), QTime(23, 0))},
        {"C3", "1.50", "=1+1", 42, "0", "0.3", {}, QDateTime(QDate(1999, 7, 4), QTime(12, 30))},
    };
    // The sheet XML and styles from each engine, kept for the byte-for-byte comparison at the end.
    QList<QByteArray> sheets, styles;
    // The same goods go into a fresh SQLite store and then a fresh PostgreSQL store.
    for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
        TestDb::Scratch scratch(e, QStringLiteral("sameSheet"), TestDb::Content::AccountSet);
        const QSqlDatabase db = scratch.db();
        for (const Goods &g : goods) {
            // Prices are parsed into Money first so that each engine receives them through
            // Db::money in its own stored form.
            Money price, outPrice;
            QVERIFY(Money::parse(QString::fromUtf8(g.price), &price));
            QVERIFY(Money::parse(QString::fromUtf8(g.outPrice), &outPrice));
            // Every row gets the same fixed note in the hidden SpNote column.
            Db::exec(db,
                     QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpSN, SpName, ClassID, SpPrice, SpOutPrice,"
                                    " InputDate, LastModDate, SpNote) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '隐藏')"),
                     {QString::fromUtf8(g.code), QString::fromUtf8(g.sn), QString::fromUtf8(g.name), g.classId,
                      Db::money(db, price), Db::money(db, outPrice), Db::dateTime(db, g.input),
                      Db::dateTime(db, g.changed)});
        }
        PagedListModel model;
        model.setDatabase(db);
        model.setColumns(columns);
        model.query() = ListQuery(QStringLiteral("SELECT * FROM ZlSpInfo"), {QStringLiteral("SpCode")});
        // refresh loads the rows. rowCount must then match the inserted goods before the export
        // runs.
        model.refresh();
        QCOMPARE(model.rowCount(), goods.size());
        // The engine's number is part of the file name, so the two exports write separate files.
        const QString file = path(QStringLiteral("goods-%1.xlsx").arg(int(e)));
        QString error;
        QVERIFY2(XlsxExport::write(
                     file, QStringLiteral("商品资料"), columns,
                     [&model](const XlsxExport::RowSink &sink) { model.forEachRowWhile(sink); }, &error)
                     == WorkResult::Done,
                 qPrintable(error));
        const XlsxReader x(file);
        QVERIFY2(x.isValid(), qPrintable(x.error()));
        // One title row plus one row per item.
        QCOMPARE(x.rowCount(), goods.size() + 1);
        QCOMPARE(x.columnCount(), 8);
        // What the grid shows, row by row: the texts as they are, numbers at full precision.
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < 8; ++c) {
                const QModelIndex at = model.index(r, c);
                const QString shown = model.data(at).toString();
                // Text, dates and empty cells must match the grid's text exactly. Non-empty
                // numbers must be Number cells whose units equal the model's edit value.
                if (!columns[c].numeric() || shown.isEmpty()) {
                    QCOMPARE(x.text(r + 1, c), shown);
                    QCOMPARE(x.type(r + 1, c), shown.isEmpty() ? CellType::Empty : CellType::String);
                } else {
                    QCOMPARE(x.type(r + 1, c), CellType::Number);
                    // The edit value is used because the shown text may be rounded by the display
                    // format, while the cell keeps full precision.
                    QCOMPARE(unitsOf(x.text(r + 1, c)), Money::fromVariant(model.data(at, Qt::EditRole)).units());
                }
            }
        // Only the worksheet and styles are compared, and each must be non-empty on both engines.
        sheets << x.entry(QStringLiteral("xl/worksheets/sheet1.xml"));
        styles << x.entry(QStringLiteral("xl/styles.xml"));
        QVERIFY(!sheets.last().isEmpty());
    }
    // Both engines must produce identical bytes for the sheet and its styles.
    QCOMPARE(sheets.at(1), sheets.at(0));
    QCOMPARE(styles.at(1), styles.at(0));
}

void TstXlsxExport::sheetName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("chinese") << QStringLiteral("销售单列表") << QStringLiteral("销售单列表");
    // Judging by the expected name, forbidden characters between words become single spaces and
    // those at the end disappear.
    QTest::newRow("forbidden characters")
        << QStringLiteral("库存:2024/03[A]*?\\") << QStringLiteral("库存 2024 03 A");
    // An empty name, or one made only of forbidden characters, falls back to "Sheet1".
    QTest::newRow("empty") << QString() << QStringLiteral("Sheet1");
    QTest::newRow("only forbidden characters") << QStringLiteral("[]") << QStringLiteral("Sheet1");
    // The limit is 31 characters, each of these Chinese characters counting as one QChar. The
    // longer name is cut to 31.
    QTest::newRow("31 chinese characters kept")
        << QString(31, QChar(0x5E93)) << QString(31, QChar(0x5E93));
    QTest::newRow("longer cut to 31")
        << QString(40, QChar(0x5E93)) << QString(31, QChar(0x5E93));
    // Excel refuses names that start or end with an apostrophe.
    QTest::newRow("apostrophes around") << QStringLiteral("'报表'") << QStringLiteral("'");
    // Only the trailing apostrophe makes this name invalid. The result just has to be a valid
    // name.
    QTest::newRow("apostrophe at the end") << QStringLiteral("张三's 报表'") << QStringLiteral("'");
    // An apostrophe inside the name stays.
    QTest::newRow("apostrophe inside kept") << QStringLiteral("张三's 报表") << QStringLiteral("张三's 报表");
}

void TstXlsxExport::sheetName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);

    const QList<ListColumn> columns = {{QStringLiteral("a"), QStringLiteral("名称")}};
    const QString file = path(QStringLiteral("sheet.xlsx"));
    QString error;
    const bool ok = XlsxExport::write(file, name, columns, rowsOf({{QStringLiteral("x")}}), &error) == WorkResult::Done;
    QVERIFY2(ok, qPrintable(error));
    const XlsxReader x(file);
    QVERIFY2(x.isValid(), qPrintable(x.error()));
    QCOMPARE(x.sheetNames().size(), 1);
    // "'" stands for: any valid name (not empty, no apostrophe at either end).
    const QString got = x.sheetNames().constFirst();
    if (expected == QLatin1String("'")) {
        QVERIFY2(!got.isEmpty() && !got.startsWith(QLatin1Char('\''))
                     && !got.endsWith(QLatin1Char('\'')),
                 qPrintable(got));
    } else {
        QCOMPARE(got, expected);
    }
    // The data row is still written whatever happened to the name.
    QCOMPARE(x.text(1, 0), QStringLiteral("x"));
}

void TstXlsxExport::emptyListGivesTitlesOnly()
{
    const QList<ListColumn> columns = {
        {QStringLiteral("a"), QStringLiteral("款号"), ColumnKind::Text},
        {QStringLiteral("b"), QStringLiteral("金额"), ColumnKind::Money},
    };
    const QString file = path(QStringLiteral("empty.xlsx"));
    QString error;
    QVERIFY2(XlsxExport::write(file, QStringLiteral("空"), columns, rowsOf({}), &error) == WorkResult::Done,
             qPrintable(error));
    const XlsxReader x(file);
    QVERIFY2(x.isValid(), qPrintable(x.error()));
    // An empty source still gives a sheet with its title row and nothing else.
    QCOMPARE(x.rowCount(), 1);
    QCOMPARE(x.rows().at(0), QStringList({QStringLiteral("款号"), QStringLiteral("金额")}));
}

void TstXlsxExport::manyRowsRoundTrip()
{
    // Twenty thousand rows, enough that the export has to handle a large list rather than a
    // handful of rows.
    const int n = 20000;
    const QList<ListColumn> columns = {
        {QStringLiteral("sn"), QStringLiteral("条码"), ColumnKind::Text},
        {QStringLiteral("name"), QStringLiteral("品名"), ColumnKind::Text},
        {QStringLiteral("qty"), QStringLiteral("数量"), ColumnKind::Integer},
        {QStringLiteral("money"), QStringLiteral("金额"), ColumnKind::Money},
        {QStringLiteral("day"), QStringLiteral("日期"), ColumnKind::Date},
    };
    // Barcodes are zero-padded to thirteen digits. For example, 17 becomes "0000000000017", which
    // a number cell would shorten.
    auto barcode = [](int i) { return QStringLiteral("%1").arg(i, 13, 10, QLatin1Char('0')); };
    // The amounts run from -30000000 to 69999999 units. For example, i = 1 gives 7919 - 30000000 =
    // -29992081 units, which is -2999.2081.
    auto money = [](int i) { return Money::fromUnits(qint64(i) * 7919 % 100000000 - 30000000); };
    const QDate first(2020, 1, 1);
    int fed = 0;
    // This source feeds all n rows whatever the sink answers, so fed reaching n shows the rows
    // were fed to the end.
    const XlsxExport::RowSource source = [&](const XlsxExport::RowSink &sink) {
        for (int i = 0; i < n; ++i) {
            sink({barcode(i), QStringLiteral("款式%1号").arg(i), i - 100,
                  money(i).toString(4), first.addDays(i % 3000)});
            ++fed;
        }
    };
    const QString file = path(QStringLiteral("many.xlsx"));
    QString error;
    QVERIFY2(XlsxExport::write(file, QStringLiteral("大列表"), columns, source, &error) == WorkResult::Done,
             qPrintable(error));
    QCOMPARE(fed, n);

    const XlsxReader x(file);
    QVERIFY2(x.isValid(), qPrintable(x.error()));
    QCOMPARE(x.rowCount(), n + 1);
    QCOMPARE(x.columnCount(), 5);
    // Each data row is checked in one step, so a failure reports that row's cells joined with "|".
    for (int i = 0; i < n; ++i) {
        const int r = i + 1;
        const QStringList &row = x.rows().at(r);
        // One failure message names the row instead of twenty thousand comparisons.
        const bool same = row.at(0) == barcode(i) && x.type(r, 0) == CellType::String
                          && row.at(1) == QStringLiteral("款式%1号").arg(i)
                          && x.type(r, 2) == CellType::Number && row.at(2).toInt() == i - 100
                          && x.type(r, 3) == CellType::Number
                          && unitsOf(row.at(3)) == money(i).units()
                          && row.at(4) == first.addDays(i % 3000).toString(Qt::ISODate);
        QVERIFY2(same, qPrintable(QStringLiteral("row %1: %2").arg(r).arg(row.join(QLatin1Char('|')))));
    }
}

void TstXlsxExport::unwritablePathFails()
{
    // The folder in this path does not exist. The export must fail rather than create it.
    const QString file = path(QStringLiteral("no such folder/list.xlsx"));
    const QList<ListColumn> columns = {{QStringLiteral("a"), QStringLiteral("名称")}};
    QString error;
    QVERIFY(XlsxExport::write(file, QStringLiteral("列表"), columns,
                               rowsOf({{QStringLiteral("x")}}), &error) == WorkResult::Failed);
    // The failure must come with a readable error text.
    QVERIFY(!error.trimmed().isEmpty());
    QVERIFY(!QFile::exists(file));
    // Neither the file nor the missing folder may be created.
    QVERIFY(!QDir(path(QStringLiteral("no such folder"))).exists());
    // Without an error text to fill it still fails cleanly.
    QVERIFY(XlsxExport::write(file, QStringLiteral("列表"), columns, rowsOf({}), nullptr) == WorkResult::Failed);
}

void TstXlsxExport::putOldFile(const QString &file) const
{
    // A failed open fails the test, but QVERIFY only returns from this helper. The file is closed
    // and flushed when f goes out of scope.
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(OldContents);
}

QByteArray TstXlsxExport::contents(const QString &file) const
{
    QFile f(file);
    // An unreadable or missing file gives an empty array, which never equals OldContents.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TstXlsxExport::fileNameFor_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");

    // Without an extension, ".xlsx" is added.
    QTest::newRow("no ending") << "x"
                               << "x.xlsx";
    // ".xls" in any letter case is replaced by ".xlsx".
    QTest::newRow(".xls") << "x.xls"
                          << "x.xlsx";
    QTest::newRow(".XLS") << "x.XLS"
                          << "x.xlsx";
    QTest::newRow(".Xls in chinese") << "库存报表.Xls"
                                     << "库存报表.xlsx";
    QTest::newRow(".xlsx stays") << "x.xlsx"
                                 << "x.xlsx";
    // ".xlsx" in any case is kept as typed.
    QTest::newRow(".XLSX stays") << "x.XLSX"
                                 << "x.XLSX";
    QTest::newRow("already doubled stays") << "x.xls.xlsx"
                                           << "x.xls.xlsx";
    // Any other extension stays, and ".xlsx" is added after it.
    QTest::newRow("other ending") << "x.txt"
                                  << "x.txt.xlsx";
    // Only the last extension counts. ".xlsx" earlier in the name does not stop the append.
    QTest::newRow(".xlsx inside the name") << "x.xlsx.bak"
                                           << "x.xlsx.bak.xlsx";
    // A folder named like an .xls file does not count. Only the last part of the path is looked
    // at.
    QTest::newRow("folder with .xls") << "/home/a.xls/list"
                                      << "/home/a.xls/list.xlsx";
    // "xls" without a dot before it is not an extension.
    QTest::newRow("xls without a dot") << "mxls"
                                       << "mxls.xlsx";
    // A trailing dot is taken over by the new extension, not doubled.
    QTest::newRow("trailing dot") << "x."
                                  << "x.xlsx";
}

void TstXlsxExport::fileNameFor()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QCOMPARE(XlsxExport::fileNameFor(typed), written);
}

void TstXlsxExport::progressReports_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<qint64>("expected"); // the count the caller gives beforehand

    // The zero-row case checks that the first and last progress calls are both (0, 0).
    QTest::newRow("empty list") << 0 << qint64(0);
    QTest::newRow("one row") << 1 << qint64(1);
    QTest::newRow("as expected") << 2500 << qint64(2500);
    // The expected count can be too high or too low. The reports must still end at the real row
    // count.
    QTest::newRow("fewer than expected") << 7 << qint64(10);
    QTest::newRow("more than expected") << 12 << qint64(5);
    // An expected count of 0 means the total is not known beforehand.
    QTest::newRow("count not known") << 30 << qint64(0);
}

void TstXlsxExport::progressReports()
{
    QFETCH(int, rows);
    QFETCH(qint64, expected);

    QList<QPair<qint64, qint64>> calls;
    // Records every call and always answers true, so the export never stops.
    const ProgressFn progress = [&](qint64 done, qint64 total) {
        calls.append({done, total});
        return true;
    };
    int fed = 0;
    const QString file = path(QStringLiteral("progress.xlsx"));
    QString error;
    // The progress callback and the expected count are the two trailing arguments of write.
    QCOMPARE(XlsxExport::write(file, QStringLiteral("列表"), twoColumns(), countedRows(rows, &fed),
                               &error, progress, expected),
             WorkResult::Done);
    // Every row was fed, because the callback never asked to stop.
    QCOMPARE(fed, rows);
    // It starts at nothing done, counts every row up, never goes back, never passes the total
    // it gives, and ends at every row of every row.
    QVERIFY(!calls.isEmpty());
    // The first call reports nothing done against the caller's expected total.
    QCOMPARE(calls.first(), qMakePair(qint64(0), expected));
    for (qsizetype i = 1; i < calls.size(); ++i) {
        // Each call moves the done count forward by zero or one row.
        QVERIFY2(calls[i].first >= calls[i - 1].first && calls[i].first <= calls[i - 1].first + 1,
                 qPrintable(QStringLiteral("call %1").arg(i)));
        QVERIFY(calls[i].second == 0 || calls[i].first <= calls[i].second); // 0: not known
    }
    // The last call reports the real row count as both done and total. For example, 7 rows with 10
    // expected ends at (7, 7).
    QCOMPARE(calls.last(), qMakePair(qint64(rows), qint64(rows)));
    // The number of calls is bounded by rows + 2, the bound this check allows.
    QVERIFY(calls.size() <= rows + 2);
    const XlsxReader x(file);
    QVERIFY2(x.isValid(), qPrintable(x.error()));
    QCOMPARE(x.rowCount(), rows + 1);
    // Hidden files are listed too, so any leftover temporary file would show up here.
    QCOMPARE(files(), QStringList({QStringLiteral("progress.xlsx")}));
}

void TstXlsxExport::cancelledLeavesNoFile_data()
{
    QTest::addColumn<int>("stopAt"); // the progress call (0 = the first) that says stop
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<bool>("oldFile"); // a file of that name was there before

    for (bool old : {false, true}) {
        const char *suffix = old ? ", old file kept" : "";
        // With stopAt 0, the very first call answers false, so no row is fed.
        QTest::addRow("before the first row%s", suffix) << 0 << qint64(3000) << old;
        QTest::addRow("after one row%s", suffix) << 1 << qint64(3000) << old;
        QTest::addRow("part-way%s", suffix) << 1200 << qint64(3000) << old;
        // The 3001st call, after the last row, is the one that says stop.
        QTest::addRow("at the last row%s", suffix) << 3000 << qint64(3000) << old;
        // 3,000 rows where 4,000 were expected: the last call reports (3000, 3000).
        QTest::addRow("at the closing report%s", suffix) << 3001 << qint64(4000) << old;
    }
}

void TstXlsxExport::cancelledLeavesNoFile()
{
    QFETCH(int, stopAt);
    QFETCH(qint64, expected);
    QFETCH(bool, oldFile);

    const QString file = path(QStringLiteral("列表.xlsx"));
    // When set, the target name already holds OldContents before the export starts.
    if (oldFile)
        putOldFile(file);
    int calls = 0;
    // The callback answers true for the first stopAt calls and false on the next one. For example,
    // stopAt 1 lets call 0 through and stops at call 1.
    const ProgressFn progress = [&](qint64, qint64) { return calls++ < stopAt; };
    int fed = 0;
    QString error;
    QCOMPARE(XlsxExport::write(file, QStringLiteral("列表"), twoColumns(), countedRows(3000, &fed),
                               &error, progress, expected),
             WorkResult::Cancelled);
    // No row is read after the cancel.
    QCOMPARE(calls, stopAt + 1);
    // The rows fed are the calls that answered true, capped at 3000. For example, stopAt 1200
    // feeds 1200 rows, and stopAt 3001 feeds all 3000 before the closing report cancels.
    QCOMPARE(fed, std::min(stopAt, 3000));
    // Nothing left behind: no file, no part of one, the old file as it was.
    if (oldFile) {
        // The old file stays alone in the folder with its bytes unchanged.
        QCOMPARE(files(), QStringList({QStringLiteral("列表.xlsx")}));
        QCOMPARE(contents(file), OldContents);
    } else {
        // Without an old file the folder must be completely empty.
        QCOMPARE(files(), QStringList());
    }
}

void TstXlsxExport::failureLeavesNoFile_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("throwAfter"); // the source fails before this row
    QTest::addColumn<int>("longTextAt"); // a text too long for a cell at this row
    QTest::addColumn<bool>("oldFile");

    for (bool old : {false, true}) {
        const char *suffix = old ? ", old file kept" : "";
        // The database fails after 200 rows, while the file is half written.
        QTest::addRow("database fails part-way%s", suffix) << 500 << 200 << -1 << old;
        // The database fails before the first row is fed.
        QTest::addRow("database fails at once%s", suffix) << 500 << 0 << -1 << old;
        // Row 300 holds text longer than a cell takes, so the export itself refuses it.
        QTest::addRow("cell refused part-way%s", suffix) << 500 << -1 << 300 << old;
        // One row more than a sheet holds (the title row takes one).
        QTest::addRow("more rows than a sheet holds%s", suffix)
            << int(XlsxExport::MaxSheetRows) << -1 << -1 << old;
    }
}

void TstXlsxExport::failureLeavesNoFile()
{
    QFETCH(int, rows);
    QFETCH(int, throwAfter);
    QFETCH(int, longTextAt);
    QFETCH(bool, oldFile);

    const QString file = path(QStringLiteral("列表.xlsx"));
    if (oldFile)
        putOldFile(file);
    int fed = 0;
    QString error;
    // Only the sheet-size case reaches this size. The other rows use 500 rows.
    const bool large = rows > 100000;
    // The sheet-size row feeds empty rows: no cell to write, only the count that matters.
    const XlsxExport::RowSource source =
        large ? XlsxExport::RowSource([&](const XlsxExport::RowSink &sink) {
            const QVariantList empty = {QVariant(), QVariant()};
            // The loop ends when the sink refuses, and only rows the sink accepted are counted.
            for (int i = 0; i < rows && sink(empty); ++i)
                ++fed;
        })
              : countedRows(rows, &fed, throwAfter, longTextAt);
    // The database error is not turned into a Failed result. It reaches the caller, and the folder
    // checks below still apply afterwards.
    if (throwAfter >= 0) {
        QVERIFY_THROWS_EXCEPTION(
            DbError, XlsxExport::write(file, QStringLiteral("列表"), twoColumns(), source, &error));
        // The rows before the throw were counted, so fed equals throwAfter.
        QCOMPARE(fed, throwAfter);
    } else {
        QCOMPARE(XlsxExport::write(file, QStringLiteral("列表"), twoColumns(), source, &error),
                 WorkResult::Failed);
        QVERIFY(!error.trimmed().isEmpty());
        // The source stops at the failing row.
        QCOMPARE(fed, large ? rows - 1 : longTextAt + 1);
    }
    // Whatever the failure, the folder must hold the untouched old file or nothing at all.
    if (oldFile) {
        QCOMPARE(files(), QStringList({QStringLiteral("列表.xlsx")}));
        QCOMPARE(contents(file), OldContents);
    } else {
        QCOMPARE(files(), QStringList());
    }
}

// Builds main() without a GUI application. The moc include is needed because the Q_OBJECT class is
// defined in this .cpp file.
QTEST_GUILESS_MAIN(TstXlsxExport)
#include "tst_xlsxexport.moc"
