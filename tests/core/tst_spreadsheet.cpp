// The spreadsheet reader: workbooks written by LibreOffice in each format we read (and by
// openpyxl, whose relationships name their parts absolutely), CSV in either encoding a shop's
// computer saves, our own export read back, and how numbers, text and blank rows come out;
// the limits every file is read within, and the messages of files that cannot be read.
#include "core/io/spreadsheet.h"
#include "core/io/spreadsheetreaders.h"
#include "core/io/xlsxexport.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <QProcess>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// A zip written here, so that a test can make any workbook: entries stored as they are, or
// marked as deflated with an unpacked size of the test's choosing (what a damaged or hostile
// file's directory may claim).
struct ZipEntry
{
    QByteArray name;
    QByteArray data;
    quint32 claimedSize = 0; // > 0: marked deflated, unpacking to this
};

QByteArray le16(quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    return QByteArray(c, 2);
}

QByteArray le32(quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    return QByteArray(c, 4);
}

quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

QByteArray zipOf(const QList<ZipEntry> &entries)
{
    QByteArray out, directory;
    for (const ZipEntry &e : entries) {
        const quint16 method = e.claimedSize ? 8 : 0;
        const quint32 size = e.claimedSize ? e.claimedSize : quint32(e.data.size());
        const QByteArray common = le16(20) + le16(0) + le16(method) + le16(0) + le16(0x21)
                                  + le32(crc32(e.data)) + le32(quint32(e.data.size()))
                                  + le32(size) + le16(quint16(e.name.size())) + le16(0);
        directory += le32(0x02014b50) + le16(20) + common + le16(0) + le16(0) + le16(0)
                     + le32(0) + le32(quint32(out.size())) + e.name;
        out += le32(0x04034b50) + common + e.name + e.data;
    }
    const quint32 at = quint32(out.size());
    out += directory;
    out += le32(0x06054b50) + le16(0) + le16(0) + le16(quint16(entries.size()))
           + le16(quint16(entries.size())) + le32(quint32(directory.size())) + le32(at) + le16(0);
    return out;
}

// A one-sheet workbook ("商品") whose sheet data is `rows` (<row> elements); `absolute` names
// the parts from the package's root, as openpyxl does. `claimedSheetSize` > 0 makes the
// sheet's entry claim to unpack to that.
QByteArray workbook(const QByteArray &rows, bool absolute = false, quint32 claimedSheetSize = 0)
{
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
    const QByteArray ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    return zipOf({
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
         "package/2006/content-types\"><Default Extension=\"rels\" ContentType=\"application/"
         "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
         "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" ContentType=\""
             + ct + "sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" "
             "ContentType=\"" + ct + "worksheet+xml\"/></Types>",
         0},
        {"_rels/.rels", "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\""
                            + rel + "/officeDocument\" Target=\"" + (absolute ? "/" : "")
                            + "xl/workbook.xml\"/></Relationships>",
         0},
        {"xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel
                                + "\"><sheets><sheet name=\"商品\" sheetId=\"1\" r:id=\"rId1\"/>"
                                  "</sheets></workbook>",
         0},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + rel
             + "/worksheet\" Target=\"" + (absolute ? "/xl/" : "")
             + "worksheets/sheet1.xml\"/></Relationships>",
         0},
        {"xl/worksheets/sheet1.xml",
         "<worksheet xmlns=\"" + main + "\"><sheetData>" + rows + "</sheetData></worksheet>",
         claimedSheetSize},
    });
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The most memory this process has held so far, in MB.
long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

class TstSpreadsheet : public QObject
{
    Q_OBJECT

private slots:
    void readsLibreOfficeFiles_data();
    void readsLibreOfficeFiles();
    void readsCsv_data();
    void readsCsv();
    void numberText_data();
    void numberText();
    void readsOwnExport();
    void refusesUnreadableFiles_data();
    void refusesUnreadableFiles();
    void absoluteTargets_data();
    void absoluteTargets();
    void limits_data();
    void limits();
    void farColumnsWithinMemory();
    void unreadValuesMarkTheSheet();
    void xlsHelperMemoryCap();
    void xlsReadApart();
    void xlsHelperFailures_data();
    void xlsHelperFailures();
};

void TstSpreadsheet::readsLibreOfficeFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << QStringLiteral("goods.xlsx");
    QTest::newRow("ods") << QStringLiteral("goods.ods");
    QTest::newRow("xls") << QStringLiteral("goods.xls");
    // Absolute part names in its relationships ("/xl/worksheets/sheet1.xml"), inline strings.
    QTest::newRow("xlsx by openpyxl") << QStringLiteral("goods-openpyxl.xlsx");
}

void TstSpreadsheet::readsLibreOfficeFiles()
{
    QFETCH(QString, file);
    const QString path = QFINDTESTDATA("fixtures/import/" + file);
    QVERIFY(!path.isEmpty());
    QString error;
    const auto book = Spreadsheet::read(path, &error);
    QVERIFY2(book, qPrintable(error));
    QCOMPARE(book->sheetNames(), (QStringList{QStringLiteral("商品"), QStringLiteral("第二页")}));
    const SheetTable &goods = book->sheet(0);
    QCOMPARE(goods.header.size(), 8);
    QCOMPARE(goods.header.at(0), QStringLiteral("商品编码"));
    QCOMPARE(goods.header.at(7), QStringLiteral("备注"));
    // The blank fourth row is left out; the others keep their own row numbers.
    QCOMPARE(goods.rows.size(), 3);
    QCOMPARE(goods.rowNumbers, (QList<int>{2, 3, 5}));
    // Text with leading zeros stays text; numbers read as typed, whole ones without ".0",
    // a 13-digit barcode stored as a number as its digits.
    QCOMPARE(goods.cell(0, 0), QStringLiteral("007"));
    QCOMPARE(goods.cell(0, 2), QStringLiteral("红色,黑色"));
    QCOMPARE(goods.cell(0, 5), QStringLiteral("35"));
    QCOMPARE(goods.cell(0, 6), QStringLiteral("79.5"));
    QCOMPARE(goods.cell(1, 3), QStringLiteral("30"));
    QCOMPARE(goods.cell(1, 4), QStringLiteral("6901234567892"));
    QCOMPARE(goods.cell(2, 4), QStringLiteral("6901234567908"));
    QCOMPARE(goods.cell(1, 7), QString());
    QCOMPARE(book->sheet(1).cell(0, 0), QStringLiteral("0001"));
}

void TstSpreadsheet::readsCsv_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("bom");
    QTest::newRow("utf-8") << QByteArray("UTF-8") << false;
    QTest::newRow("utf-8 with BOM") << QByteArray("UTF-8") << true;
    QTest::newRow("gb18030") << QByteArray("GB18030") << false;
}

void TstSpreadsheet::readsCsv()
{
    QFETCH(QByteArray, encoding);
    QFETCH(bool, bom);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("单位.csv"));
    const QString text = QStringLiteral("单位编码,单位名称,参考折扣\n001,\"杭州服饰,一店\",0.85\n,,\n"
                                        "002,上海服饰,\n");
    QStringEncoder enc(encoding.constData());
    QVERIFY(enc.isValid());
    QByteArray bytes = enc.encode(text);
    if (bom)
        bytes.prepend("\xEF\xBB\xBF");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    QString error;
    const auto book = Spreadsheet::read(path, &error);
    QVERIFY2(book, qPrintable(error));
    QCOMPARE(book->sheetNames(), QStringList{QStringLiteral("单位")});
    const SheetTable &t = book->sheet(0);
    QCOMPARE(t.header, (QStringList{QStringLiteral("单位编码"), QStringLiteral("单位名称"),
                                    QStringLiteral("参考折扣")}));
    QCOMPARE(t.rows.size(), 2);
    QCOMPARE(t.rowNumbers, (QList<int>{2, 4}));
    QCOMPARE(t.cell(0, 0), QStringLiteral("001"));
    QCOMPARE(t.cell(0, 1), QStringLiteral("杭州服饰,一店"));
    QCOMPARE(t.cell(0, 2), QStringLiteral("0.85"));
    QCOMPARE(t.cell(1, 2), QString());
}

void TstSpreadsheet::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 35.0 << QStringLiteral("35");
    QTest::newRow("negative whole") << -2.0 << QStringLiteral("-2");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    QTest::newRow("decimal") << 79.5 << QStringLiteral("79.5");
    QTest::newRow("binary noise") << 0.1 + 0.2 << QStringLiteral("0.3");
    QTest::newRow("ean-13") << 6901234567892.0 << QStringLiteral("6901234567892");
}

void TstSpreadsheet::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(Spreadsheet::numberText(value), text);
}

void TstSpreadsheet::readsOwnExport()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("goods.xlsx"));
    const QList<ListColumn> columns{
        {QStringLiteral("SpCode"), QStringLiteral("款号款式"), ColumnKind::Text, 80, false},
        {QStringLiteral("SpSn"), QStringLiteral("条码"), ColumnKind::Text, 120, false},
        {QStringLiteral("SpPrice"), QStringLiteral("进价"), ColumnKind::Price, 80, false},
        {QStringLiteral("SpQty"), QStringLiteral("数量"), ColumnKind::Count, 80, false},
    };
    QString error;
    const WorkResult r = XlsxExport::write(
        path, QStringLiteral("商品资料"), columns,
        [](const XlsxExport::RowSink &sink) {
            sink({QStringLiteral("007"), QStringLiteral("6901234567892"), 35.0, 3.0});
            sink({QStringLiteral("A&1 <\"x\">"), QStringLiteral("0012"), 12.35, 0.5});
        },
        &error);
    QCOMPARE(int(r), int(WorkResult::Done));
    const auto book = Spreadsheet::read(path, &error);
    QVERIFY2(book, qPrintable(error));
    QCOMPARE(book->sheetNames(), QStringList{QStringLiteral("商品资料")});
    const SheetTable &t = book->sheet(0);
    QCOMPARE(t.header, (QStringList{QStringLiteral("款号款式"), QStringLiteral("条码"),
                                    QStringLiteral("进价"), QStringLiteral("数量")}));
    QCOMPARE(t.rows, (QList<QStringList>{
                         {QStringLiteral("007"), QStringLiteral("6901234567892"),
                          QStringLiteral("35"), QStringLiteral("3")},
                         {QStringLiteral("A&1 <\"x\">"), QStringLiteral("0012"), QStringLiteral("12.35"),
                          QStringLiteral("0.5")}}));
}

void TstSpreadsheet::refusesUnreadableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // null: the file is missing
    QTest::addColumn<QString>("message");
    QTest::newRow("xlsx that is not a zip") << QStringLiteral("a.xlsx") << QByteArray("not a zip")
                                            << QStringLiteral("不是有效的电子表格文件");
    QTest::newRow("xls that is not BIFF") << QStringLiteral("a.xls") << QByteArray("plain text")
                                          << QStringLiteral("无法读取 .xls 文件");
    QTest::newRow("xls that is text of a block's length")
        << QStringLiteral("b.xls") << QByteArray(4096, 'x') << QStringLiteral("不是 Excel 97-2003 工作簿");
    QTest::newRow("ods that is not a zip") << QStringLiteral("a.ods") << QByteArray("x")
                                           << QStringLiteral("不是有效的电子表格文件");
    QTest::newRow("unknown kind") << QStringLiteral("a.txt") << QByteArray("a,b")
                                  << QStringLiteral("不支持的文件类型");
    QTest::newRow("missing") << QStringLiteral("gone.xlsx") << QByteArray()
                             << QStringLiteral("文件不存在");
}

// Every message is the operator's language: what is wrong and with which file, no library's
// words or codes.
void TstSpreadsheet::refusesUnreadableFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = content.isNull() ? dir.filePath(name) : writeFile(dir, name, content);
    QString error;
    QVERIFY(!Spreadsheet::read(path, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY2(error.contains(path), qPrintable(error));
    static const QRegularExpression foreign(
        QStringLiteral("freexl|orcus|error|fail|invalid|open|\\(-?\\d+"), QRegularExpression::CaseInsensitiveOption);
    QVERIFY2(!QString(error).remove(path).contains(foreign), qPrintable(error));
}

void TstSpreadsheet::absoluteTargets_data()
{
    QTest::addColumn<bool>("absolute");
    QTest::newRow("relative targets") << false;
    QTest::newRow("absolute targets") << true;
}

// Numbers, inline text and shared formulas' values read alike whether the relationships
// name the parts relative to their folder or from the package's root.
void TstSpreadsheet::absoluteTargets()
{
    QFETCH(bool, absolute);
    QTemporaryDir dir;
    const QString path = writeFile(
        dir, QStringLiteral("a.xlsx"),
        workbook("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>商品编码</t></is></c>"
                 "<c r=\"B1\" t=\"inlineStr\"><is><t>预设进价</t></is></c></row>"
                 "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>007</t></is></c>"
                 "<c r=\"B2\"><v>35.5</v></c><c r=\"C2\" t=\"b\"><v>1</v></c></row>",
                 absolute));
    QString error;
    const auto book = Spreadsheet::read(path, &error);
    QVERIFY2(book, qPrintable(error));
    QCOMPARE(book->sheetNames(), QStringList{QStringLiteral("商品")});
    const SheetTable &t = book->sheet(0);
    QCOMPARE(t.header, (QStringList{QStringLiteral("商品编码"), QStringLiteral("预设进价")}));
    QCOMPARE(t.rows, (QList<QStringList>{{QStringLiteral("007"), QStringLiteral("35.5"), QStringLiteral("TRUE")}}));
    QVERIFY2(t.problem.isEmpty(), qPrintable(t.problem));
}

void TstSpreadsheet::limits_data()
{
    using namespace SpreadsheetLimits;
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    const QByteArray header = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>编码</t></is></c></row>";
    QTest::newRow("cell in column XFD")
        << QStringLiteral("a.xlsx") << workbook(header + "<row r=\"2\"><c r=\"XFD2\"><v>1</v></c></row>")
        << QStringLiteral("工作表“商品”第2行第16384列超出了能读取的范围（最多1024列");
    QTest::newRow("row past the last")
        << QStringLiteral("a.xlsx")
        << workbook(header + "<row r=\"300001\"><c r=\"A300001\"><v>1</v></c></row>")
        << QStringLiteral("工作表“商品”第300001行A列超出了能读取的范围（最多300000行）");
    QTest::newRow("text past a cell's length")
        << QStringLiteral("a.xlsx")
        << workbook(header + "<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t>" + QByteArray(MaxCellChars + 1, 'x')
                    + "</t></is></c></row>")
        << QStringLiteral("工作表“商品”第3行B列的内容超过32767个字符");
    QTest::newRow("NUL in an xlsx cell")
        << QStringLiteral("a.xlsx")
        << workbook(header + "<row r=\"2\"><c r=\"C2\" t=\"inlineStr\"><is><t>a&#0;b</t></is></c></row>")
        << QStringLiteral("工作表“商品”第2行C列含有空字符（NUL）");
    QTest::newRow("NUL in a csv cell") << QStringLiteral("nul.csv")
                                       << QByteArray("code,name\n001,a\0b\n", 18)
                                       << QStringLiteral("工作表“nul”第2行B列含有空字符（NUL）");
    QTest::newRow("sheet unpacking to 1 GiB")
        << QStringLiteral("bomb.xlsx") << workbook(header, false, 1u << 30)
        << QStringLiteral("“xl/worksheets/sheet1.xml”解压后有 1024 MB，超过能读取的 96 MB");
}

// A file past a limit is refused whole, the message naming where: the sheet, row and column.
void TstSpreadsheet::limits()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString error;
    QVERIFY(!Spreadsheet::read(writeFile(dir, name, content), &error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

// Cells far to the right on many rows (a sheet whose column XFD was touched): read, each row
// would be sixteen thousand cells; the file is refused at the first and the reading stays
// small. Measured as this process's peak, which nothing before it in this test program
// comes near.
void TstSpreadsheet::farColumnsWithinMemory()
{
    auto rowsTo = [](int last, const char *column) {
        QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>编码</t></is></c></row>";
        for (int r = 2; r <= last; ++r)
            rows += QStringLiteral("<row r=\"%1\"><c r=\"A%1\"><v>%1</v></c><c r=\"%2%1\"><v>1</v></c></row>")
                        .arg(QString::number(r), QLatin1String(column))
                        .toUtf8();
        return rows;
    };
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("wide.xlsx"), workbook(rowsTo(2000, "XFD")));
    QString error;
    QVERIFY(!Spreadsheet::read(path, &error));
    QVERIFY2(error.contains(QStringLiteral("第2行第16384列")), qPrintable(error));
    QVERIFY2(peakMegabytes() < 300, qPrintable(QString::number(peakMegabytes())));

    // Within the columns such rows are read.
    const auto book = Spreadsheet::read(
        writeFile(dir, QStringLiteral("ok.xlsx"), workbook(rowsTo(1200, "AMJ"))), &error);
    QVERIFY2(book, qPrintable(error));
    QCOMPARE(book->sheet(0).rows.size(), 1199);
    QCOMPARE(book->sheet(0).cell(0, 1023), QStringLiteral("1"));
    QVERIFY2(peakMegabytes() < 300, qPrintable(QString::number(peakMegabytes())));
}

// A value the file holds that the reader did not deliver (here a cell of a type it does not
// know) marks the sheet, naming the cell: the import refuses it rather than read it as empty.
void TstSpreadsheet::unreadValuesMarkTheSheet()
{
    QTemporaryDir dir;
    const QString path = writeFile(
        dir, QStringLiteral("a.xlsx"),
        workbook("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>商品编码</t></is></c>"
                 "<c r=\"B1\" t=\"inlineStr\"><is><t>预设进价</t></is></c></row>"
                 "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>007</t></is></c>"
                 "<c r=\"B2\"><v>35</v></c></row>"
                 "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>008</t></is></c>"
                 "<c r=\"B3\" t=\"x\"><v>49</v></c></row>"));
    QString error;
    const auto book = Spreadsheet::read(path, &error);
    QVERIFY2(book, qPrintable(error));
    const SheetTable &t = book->sheet(0);
    QCOMPARE(t.problemRow, 3);
    QCOMPARE(t.problemColumn, QStringLiteral("B"));
    QVERIFY2(t.problem.contains(QStringLiteral("第3行B列的值（49）没有读出来")), qPrintable(t.problem));
}

// A .xls file is read by the helper program, whatever its name: spaces, Chinese, a leading "-".
void TstSpreadsheet::xlsReadApart()
{
    QVERIFY(!SpreadsheetReaders::xlsReaderProgram().isEmpty());
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("-商品 资料.xls"));
    QVERIFY(QFile::copy(QFINDTESTDATA("fixtures/import/goods.xls"), copy));
    QString error;
    const auto book = Spreadsheet::read(copy, &error);
    QVERIFY2(book, qPrintable(error));
    QVERIFY(book->sheetCount() > 0);
    QVERIFY(!book->sheet(0).rows.isEmpty());
}

// A helper that crashes, answers nonsense or cannot be started gives an error and no workbook.
void TstSpreadsheet::xlsHelperFailures_data()
{
    QTest::addColumn<QByteArray>("script"); // empty: the helper is missing
    QTest::addColumn<QString>("error");
    QTest::newRow("crashes") << QByteArray("#!/bin/sh\nkill -SEGV $$\n") << QStringLiteral("文件已损坏");
    QTest::newRow("answers nonsense") << QByteArray("#!/bin/sh\necho nonsense\n") << QStringLiteral("文件已损坏");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("无法启动");
}

void TstSpreadsheet::xlsHelperFailures()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString helper = dir.filePath(QStringLiteral("helper"));
    if (!script.isEmpty()) {
        QFile f(helper);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    }
    SpreadsheetReaders::setXlsReaderProgram(helper);
    QString message;
    const auto book = Spreadsheet::read(QFINDTESTDATA("fixtures/import/goods.xls"), &message);
    SpreadsheetReaders::setXlsReaderProgram({});
    QVERIFY(!book);
    QVERIFY2(message.contains(error), qPrintable(message));
    QVERIFY2(!message.contains(QStringLiteral("such file")) && !message.contains(QStringLiteral("failed")),
             qPrintable(message));
}

// A damaged .xls whose header sends freexl after gigabytes (a stream of 4 GB) is refused
// without them; and the helper runs with its address space capped, so no .xls file can take more.
void TstSpreadsheet::xlsHelperMemoryCap()
{
    QString error;
    QVERIFY(!Spreadsheet::read(QFINDTESTDATA("fixtures/import/huge-claim.xls"), &error));
    QVERIFY2(error.contains(QStringLiteral("huge-claim.xls 中没有能读取的工作表")), qPrintable(error));

    // The helper is stopped opening a pipe named as the file while its limits are read.
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("wait.xls"));
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QProcess helper;
    helper.start(SpreadsheetReaders::xlsReaderProgram(), {pipe});
    QVERIFY(helper.waitForStarted());
    const QString limits = QStringLiteral("/proc/%1/limits").arg(helper.processId());
    const QByteArray cap = QByteArray::number(SpreadsheetReaders::XlsReaderMemoryBytes);
    auto addressSpace = [&] {
        QFile f(limits);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("Max address space"))
                return line.simplified();
        return QByteArray();
    };
    // Until it has opened the pipe the helper has set its cap (it does so first).
    QTRY_VERIFY_WITH_TIMEOUT(addressSpace().contains(" " + cap + " " + cap + " "), 60000);
    {
        QFile writer(pipe);
        QVERIFY(writer.open(QIODevice::WriteOnly)); // lets it read an empty file and end
    }
    QVERIFY(helper.waitForFinished());
}

QTEST_GUILESS_MAIN(TstSpreadsheet)
#include "tst_spreadsheet.moc"
