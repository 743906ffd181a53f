// The spreadsheet reader: workbooks written by LibreOffice in each format we read, CSV in
// either encoding a shop's computer saves, our own export read back, and how numbers, text
// and blank rows come out.
#include "core/io/spreadsheet.h"
#include "core/io/spreadsheetreaders.h"
#include "core/io/xlsxexport.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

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
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("xlsx that is not a zip") << QStringLiteral("a.xlsx") << QByteArray("not a zip");
    QTest::newRow("xls that is not BIFF") << QStringLiteral("a.xls") << QByteArray("plain text");
    QTest::newRow("ods that is not a zip") << QStringLiteral("a.ods") << QByteArray("x");
    QTest::newRow("unknown kind") << QStringLiteral("a.txt") << QByteArray("a,b");
}

void TstSpreadsheet::refusesUnreadableFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QFile f(dir.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QString error;
    QVERIFY(!Spreadsheet::read(f.fileName(), &error));
    QVERIFY(!error.isEmpty());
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
}

QTEST_GUILESS_MAIN(TstSpreadsheet)
#include "tst_spreadsheet.moc"
