/*
 * Tests the XML form of report templates: saving and loading, in memory and through files. A fully
 * populated template from everything() must survive a save and load unchanged, and saving it again
 * must give the same bytes. Each row of hostile_data must make load fail with a message containing
 * the row's fragment, without touching the target template. Other cases check that unknown
 * elements are skipped, that deep nesting is survived, that randomly damaged files fail cleanly or
 * go on to prepare and paint, and that whatever the loader accepts saves to a form that reloads
 * identically.
 */
#include "report/reportengine.h"
#include "report/reportrender.h"
#include "report/templatexml.h"
#include "reportfixtures.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

class TestTemplateXml : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsEverything();
    void savedFormIsStable();
    void fileRoundTrip();
    // Supplies the rows for hostile(): each row is an input and a fragment the error message must
    // contain.
    void hostile_data();
    void hostile();
    void unknownElementsAreSkipped();
    void deepNestingIsHarmless();
    void mutatedFilesNeverCrash();
    // Supplies the inputs for loadedSavesAsLoaded(): accepted files that carry more than the saver
    // would write.
    void loadedSavesAsLoaded_data();
    void loadedSavesAsLoaded();
};

namespace {

// Encodes a 4x3 solid red image as PNG bytes in memory, so the image object carries real data;
// roundTripKeepsEverything decodes it again and checks the 4x3 size.
QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every kind of band and object with values other than the defaults.
ReportTemplate everything()
{
    ReportTemplate t;
    t.name = QStringLiteral("采购进货");
    t.page.width = 241.3;
    t.page.height = 139.7;
    t.page.landscape = true;
    t.page.leftMargin = 5.5;
    t.page.topMargin = 6.25;
    t.page.rightMargin = 7;
    t.page.bottomMargin = 8.125;
    t.page.labels = true;
    // Order traced from the saved form: columns 3, rows 8, width 63.5, height 33.9, hGap 2.5, vGap
    // 0.5.
    t.page.label = {3, 8, 63.5, 33.9, 2.5, 0.5};

    // The text mixes XML special characters, both quote kinds and a newline, so escaping and line
    // breaks must survive the round trip; savedFormIsStable looks for the escaped "&lt;&amp;&gt;".
    ReportObject title = Fixture::text(QStringLiteral("Memo1"), 0, 0, 190, 10,
                                       QStringLiteral("采购进货单 <&> \"引号\" '单引号'\n第二行"));
    title.font = {QStringLiteral("黑体"), 16.5, true, true, true};
    title.hAlign = HAlign::Center;
    title.vAlign = VAlign::Bottom;
    title.wordWrap = true;
    title.canGrow = true;
    title.format = QStringLiteral("#,##0.00");
    title.textColor = QColor(0x12, 0x34, 0x56);
    // The alpha of 0x80 checks that translucency is kept, not only RGB.
    title.fillColor = QColor(0xee, 0xee, 0xee, 0x80);
    title.frame = FrameLeft | FrameBottom;
    title.lineWidth = 0.35;
    title.lineColor = Qt::blue;
    title.visible = false;

    ReportObject field;
    field.kind = ObjectKind::Field;
    field.name = QStringLiteral("Field1");
    // A negative x must be accepted and written as x="-2.5", while a negative width is rejected in
    // the "negative object" row.
    field.geometry = QRectF(-2.5, 1, 30, 5);
    field.dataSet = QStringLiteral("主表");
    field.field = QStringLiteral("BillCode");
    field.hAlign = HAlign::Right;
    field.vAlign = VAlign::Top;
    field.format = QStringLiteral("yyyy-MM-dd");

    ReportObject line;
    line.kind = ObjectKind::Line;
    line.name = QStringLiteral("Line1");
    // A zero height is valid for a line and must not be treated as out of range.
    line.geometry = QRectF(0, 9, 190, 0);
    line.lineWidth = 0.5;

    ReportObject rect;
    rect.kind = ObjectKind::Rect;
    rect.name = QStringLiteral("Rect1");
    rect.geometry = QRectF(1, 2, 3, 4);
    rect.fillColor = Qt::yellow;

    ReportObject image;
    image.kind = ObjectKind::Image;
    image.name = QStringLiteral("Logo");
    image.geometry = QRectF(150, 0, 20, 15);
    image.image = pngBytes();
    // Set to non-default values so the round trip cannot pass just by falling back to defaults.
    image.keepAspect = false;
    image.frame = FrameAll;

    ReportObject code = Fixture::barcode(QStringLiteral("Bar1"), 10, 10, 40, 15, Symbology::Ean13,
                                         QStringLiteral("[从表.SpSN]"));
    code.showText = false;
    code.font.size = 7;

    ReportObject table;
    table.kind = ObjectKind::Table;
    table.name = QStringLiteral("Table1");
    table.geometry = QRectF(0, 0, 190, 6);
    table.dataSet = QStringLiteral("从表");
    table.headerHeight = 7.5;
    table.frame = FrameAll;
    table.wordWrap = true;

    // The objects keep this order, so index 4 of band 0 is the image checked at the end of
    // roundTripKeepsEverything.
    ReportBand first = Fixture::band(BandKind::ReportTitle, 20, {title, field, line, rect, image});
    first.name = QStringLiteral("标题");
    first.canGrow = true;
    ReportBand detail =
        Fixture::band(BandKind::DetailData, 6, {code, table}, QStringLiteral("从表"));
    detail.visible = false;
    // One band of each of the eight kinds; the round trip compares bands by index, so their order
    // must be kept too.
    t.bands = {first,
               Fixture::band(BandKind::PageHeader, 1),
               Fixture::band(BandKind::ColumnHeader, 2),
               Fixture::band(BandKind::MasterData, 3, {}, QStringLiteral("主表")),
               detail,
               Fixture::band(BandKind::DetailFooter, 4),
               Fixture::band(BandKind::PageFooter, 5),
               Fixture::band(BandKind::ReportSummary, 0)};
    return t;
}

// A small valid A4 template with a title and a detail band, used as the starting point for the
// truncation rows and for the random damage.
QByteArray validXml()
{
    ReportTemplate t = Fixture::a4();
    t.bands = {Fixture::band(BandKind::ReportTitle, 20,
                             {Fixture::text(QStringLiteral("T"), 0, 0, 100, 10,
                                            QStringLiteral("单号：[主表.BillCode]"))}),
               Fixture::band(BandKind::DetailData, 6,
                             {Fixture::text(QStringLiteral("D"), 0, 0, 100, 6,
                                            QStringLiteral("[从表.商品名称] [从表.SpMoney]"))},
                             QStringLiteral("从表"))};
    return TemplateXml::save(t);
}

// Wraps a fragment in the XML declaration and a version 1 root, so a row tests one element's
// checks rather than the header checks.
QByteArray withRoot(const QByteArray &inside)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MireloReport version=\"1\">" + inside +
           "</MireloReport>";
}

} // namespace

void TestTemplateXml::roundTripKeepsEverything()
{
    const ReportTemplate original = everything();
    const QByteArray xml = TemplateXml::save(original);
    ReportTemplate loaded;
    QString error;
    QVERIFY2(TemplateXml::load(xml, &loaded, &error), qPrintable(error));
    QCOMPARE(loaded.name, original.name);
    QCOMPARE(loaded.page, original.page);
    QCOMPARE(loaded.bands.size(), original.bands.size());
    // Bands and objects are compared one by one before the whole template, so a failure names the
    // object that differs.
    for (qsizetype b = 0; b < original.bands.size(); ++b) {
        const ReportBand &x = loaded.bands.at(b), &y = original.bands.at(b);
        QCOMPARE(x.kind, y.kind);
        QCOMPARE(x.objects.size(), y.objects.size());
        for (qsizetype o = 0; o < y.objects.size(); ++o)
            QVERIFY2(x.objects.at(o) == y.objects.at(o), qPrintable(y.objects.at(o).name));
        QVERIFY(x == y);
    }
    QVERIFY(loaded == original);
    QCOMPARE(QImage::fromData(loaded.bands[0].objects[4].image).size(), QSize(4, 3));
}

void TestTemplateXml::savedFormIsStable()
{
    const QByteArray xml = TemplateXml::save(everything());
    ReportTemplate loaded;
    QVERIFY(TemplateXml::load(xml, &loaded, nullptr));
    // The second save must match the first byte for byte: the output is deterministic and the
    // loader keeps everything the saver writes.
    QCOMPARE(TemplateXml::save(loaded), xml);

    const QString text = QString::fromUtf8(xml);
    QVERIFY(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    // Pins the attribute order and number format: 7 is written without decimals, and rollPaper is
    // written even at its default.
    QVERIFY2(
        text.contains(QStringLiteral(
            "<Page width=\"241.3\" height=\"139.7\" orientation=\"landscape\" leftMargin=\"5.5\" "
            "topMargin=\"6.25\" rightMargin=\"7\" bottomMargin=\"8.125\" rollPaper=\"0\"/>")),
        qPrintable(text.left(600)));
    QVERIFY(text.contains(QStringLiteral("<Labels columns=\"3\" rows=\"8\" width=\"63.5\" "
                                         "height=\"33.9\" hGap=\"2.5\" vGap=\"0.5\"/>")));
    QVERIFY(text.contains(QStringLiteral(
        "<Field name=\"Field1\" x=\"-2.5\" y=\"1\" width=\"30\" height=\"5\" visible=\"1\" "
        "dataSet=\"主表\" field=\"BillCode\" hAlign=\"right\" vAlign=\"top\"")));
    // Chinese stays readable in the file.
    QVERIFY(text.contains(QStringLiteral("采购进货单 &lt;&amp;&gt;")));
}

void TestTemplateXml::fileRoundTrip()
{
    // The directory and its files are removed when it goes out of scope; the non-ASCII file name
    // checks path handling.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("采购进货.xml"));
    QString error;
    QVERIFY2(TemplateXml::saveFile(everything(), path, &error), qPrintable(error));
    ReportTemplate loaded;
    QVERIFY2(TemplateXml::loadFile(path, &loaded, &error), qPrintable(error));
    // everything() is deterministic, so a fresh call compares equal to what was saved.
    QVERIFY(loaded == everything());

    // A file that does not exist must fail with the fragment for "cannot open" in the message.
    QVERIFY(!TemplateXml::loadFile(dir.filePath(QStringLiteral("没有.xml")), &loaded, &error));
    QVERIFY2(error.contains(QStringLiteral("无法打开")), qPrintable(error));
}

void TestTemplateXml::hostile_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");

    const QByteArray valid = validXml();
    // Empty and whitespace-only input give the same message.
    QTest::newRow("empty") << QByteArray() << QStringLiteral("空的");
    QTest::newRow("blank") << QByteArray("  \n ") << QStringLiteral("空的");
    // Cuts the document in the middle.
    QTest::newRow("truncated") << valid.left(valid.size() / 2)
                               << QStringLiteral("不是完整有效的 XML");
    // chopped(3) drops the last three bytes, breaking the closing root tag.
    QTest::newRow("truncated at the end")
        << valid.chopped(3) << QStringLiteral("不是完整有效的 XML");
    // Binary bytes with control characters; only "XML" is expected in the message.
    QTest::newRow("not xml") << QByteArray("PK\x03\x04 binary \x01\x02") << QStringLiteral("XML");
    QTest::newRow("other root") << QByteArray("<html><body/></html>")
                                << QStringLiteral("不是本程序的报表模板");
    QTest::newRow("no version") << QByteArray("<MireloReport/>") << QStringLiteral("没有版本号");
    QTest::newRow("newer version")
        << QByteArray("<MireloReport version=\"2\"/>") << QStringLiteral("比本程序能读的版本 1 新");
    QTest::newRow("version not a number")
        << QByteArray("<MireloReport version=\"x\"/>") << QStringLiteral("不是数字");
    // 1e308 parses as a finite number but exceeds the allowed range, so it reports a range error,
    // while inf and nan below report "not a number".
    QTest::newRow("huge height") << withRoot("<Band kind=\"DetailData\" height=\"1e308\"/>")
                                 << QStringLiteral("超出范围");
    QTest::newRow("infinite width")
        << withRoot("<Page width=\"inf\"/>") << QStringLiteral("不是数字");
    QTest::newRow("nan") << withRoot("<Page height=\"nan\"/>") << QStringLiteral("不是数字");
    QTest::newRow("negative band")
        << withRoot("<Band kind=\"DetailData\" height=\"-5\"/>") << QStringLiteral("超出范围");
    QTest::newRow("negative object")
        << withRoot("<Band kind=\"DetailData\"><Text width=\"-1\"/></Band>")
        << QStringLiteral("超出范围");
    // 40 + 40 equals the 80 width and leaves no printable width, so the margin check fires.
    QTest::newRow("margins wider than paper")
        << withRoot("<Page width=\"80\" leftMargin=\"40\" rightMargin=\"40\"/>")
        << QStringLiteral("页边距");
    QTest::newRow("zero-size paper")
        << withRoot("<Page width=\"0\"/>") << QStringLiteral("超出范围");
    QTest::newRow("unknown band") << withRoot("<Band kind=\"Sidebar\"/>")
                                  << QStringLiteral("未知的区域类型“Sidebar”");
    QTest::newRow("bad flag") << withRoot("<Band kind=\"DetailData\" canGrow=\"yes\"/>")
                              << QStringLiteral("应为 0 或 1");
    QTest::newRow("bad colour") << withRoot(
                                       "<Band kind=\"DetailData\"><Text textColor=\"red\"/></Band>")
                                << QStringLiteral("不是颜色");
    QTest::newRow("bad frame") << withRoot("<Band kind=\"DetailData\"><Text frame=\"LX\"/></Band>")
                               << QStringLiteral("边框");
    QTest::newRow("bad symbology")
        << withRoot("<Band kind=\"DetailData\"><Barcode symbology=\"PDF417\"/></Band>")
        << QStringLiteral("未知的条码类型“PDF417”");
    QTest::newRow("bad alignment")
        << withRoot("<Band kind=\"DetailData\"><Text hAlign=\"justify\"/></Band>")
        << QStringLiteral("水平对齐");
    QTest::newRow("no label columns")
        << withRoot("<Labels columns=\"0\"/>") << QStringLiteral("超出范围");
    QTest::newRow("too many label rows")
        << withRoot("<Labels rows=\"100000\"/>") << QStringLiteral("超出范围");
    // A fractional count gets its own "not an integer" message, distinct from the range check.
    QTest::newRow("fractional columns")
        << withRoot("<Labels columns=\"2.5\"/>") << QStringLiteral("不是整数");
    QTest::newRow("huge font") << withRoot("<Band kind=\"DetailData\"><Text><Font size=\"1e9\"/>"
                                           "</Text></Band>")
                               << QStringLiteral("超出范围");
    // An element nested inside Content is rejected as malformed text.
    QTest::newRow("element in text")
        << withRoot("<Band kind=\"DetailData\"><Text><Content>a<b>c</b></Content></Text></Band>")
        << QStringLiteral("XML");
    // Nested entities grow 10 times per level: a is 10 characters, b 100, c 1000. Like the
    // external entity row, it must be rejected with a message about the DTD.
    QTest::newRow("entity bomb")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">"
                      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                      "<MireloReport version=\"1\" name=\"&c;\"/>")
        << QStringLiteral("DTD");
    QTest::newRow("external entity")
        << QByteArray(
               "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
               "<MireloReport version=\"1\" name=\"&x;\"/>")
        << QStringLiteral("DTD");

    QByteArray manyObjects;
    // The loop runs MaxObjects + 1 times, one past the limit; the band and text rows below
    // overshoot their limits by one in the same way.
    for (int i = 0; i <= TemplateXml::MaxObjects; ++i)
        manyObjects += "<Line/>";
    QTest::newRow("too many objects")
        << withRoot("<Band kind=\"DetailData\">" + manyObjects + "</Band>")
        << QStringLiteral("对象超过");
    QByteArray manyBands;
    for (int i = 0; i <= TemplateXml::MaxBands; ++i)
        manyBands += "<Band kind=\"DetailData\"/>";
    QTest::newRow("too many bands") << withRoot(manyBands) << QStringLiteral("区域超过");
    QTest::newRow("huge text") << withRoot("<Band kind=\"DetailData\"><Text><Content>" +
                                           QByteArray(TemplateXml::MaxTextLength + 1, 'x') +
                                           "</Content></Text></Band>")
                               << QStringLiteral("太长");
}

// Sets a name beforehand to detect a failed load that wrote partial results.
void TestTemplateXml::hostile()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    ReportTemplate t;
    t.name = QStringLiteral("untouched");
    QString error;
    QVERIFY(!TemplateXml::load(xml, &t, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QCOMPARE(t.name, QStringLiteral("untouched")); // a failed load leaves the template alone
}

// Unknown elements with children at root, band and object level, and unknown attributes, must be
// skipped while the known data around them still loads.
void TestTemplateXml::unknownElementsAreSkipped()
{
    const QByteArray xml =
        withRoot("<Future a=\"1\"><Deeper><Deepest/></Deeper></Future>"
                 "<Page width=\"80\" height=\"200\" rollPaper=\"1\"/>"
                 "<Band kind=\"DetailData\" height=\"5\" dataSet=\"从表\" newAttribute=\"x\">"
                 "<Hologram x=\"1\"/>"
                 "<Text name=\"A\" width=\"50\" "
                 "height=\"5\"><Shadow/><Content>[从表.商品名称]</Content></Text>"
                 "</Band>");
    ReportTemplate t;
    QString error;
    QVERIFY2(TemplateXml::load(xml, &t, &error), qPrintable(error));
    QVERIFY(t.page.rollPaper);
    QCOMPARE(t.page.width, 80.0);
    QCOMPARE(t.bands.size(), 1);
    QCOMPARE(t.bands[0].objects.size(), 1);
    // The unknown Shadow child before Content does not stop Content being read.
    QCOMPARE(t.bands[0].objects[0].text, QStringLiteral("[从表.商品名称]"));
}

void TestTemplateXml::deepNestingIsHarmless()
{
    // 100000 levels of unknown elements must be skipped without failing; the closed form must load
    // and the open form must fail as broken XML.
    const int depth = 100000;
    QByteArray xml = "<MireloReport version=\"1\">";
    xml += QByteArray("<a>").repeated(depth);
    xml += QByteArray("</a>").repeated(depth);
    xml += "<Band kind=\"ReportTitle\" height=\"3\"/></MireloReport>";
    ReportTemplate t;
    QString error;
    QVERIFY2(TemplateXml::load(xml, &t, &error), qPrintable(error));
    QCOMPARE(t.bands.size(), 1);

    // The same nesting left open is a broken file, not a crash.
    QByteArray open = "<MireloReport version=\"1\">" + QByteArray("<a>").repeated(depth);
    QVERIFY(!TemplateXml::load(open, &t, &error));
    QVERIFY2(error.contains(QStringLiteral("XML")), qPrintable(error));
}

// Random damage to a real template: loading either fails with a message or gives a template
// that prepares (or refuses to) without crashing.
void TestTemplateXml::mutatedFilesNeverCrash()
{
    const QByteArray valid = validXml();
    const ReportData data = Fixture::bill(5);
    // A fixed seed makes every run produce the same damaged files, so a failure can be reproduced.
    QRandomGenerator random(20240301);
    int loaded = 0;
    // 1500 variants, each with 1 to 4 edits.
    for (int i = 0; i < 1500; ++i) {
        QByteArray xml = valid;
        const int edits = 1 + random.bounded(4);
        for (int e = 0; e < edits; ++e) {
            // bounded() needs a size above zero; the empty check at the end of each edit stops the
            // loop before an edit could be drawn on an empty array.
            const int pos = random.bounded(int(xml.size()));
            switch (random.bounded(4)) {
            case 0:
                xml[pos] = char(random.bounded(256));
                break;
            case 1:
                // Removes 1 to 20 bytes; QByteArray clips a removal that runs past the end.
                xml.remove(pos, 1 + random.bounded(20));
                break;
            case 2:
                // Inserts characters that break markup, quoting and entities, plus a number that
                // overflows a double.
                xml.insert(pos, "[(<\"'&-9e999");
                break;
            default:
                xml.truncate(pos);
                break;
            }
            if (xml.isEmpty())
                break;
        }
        ReportTemplate t;
        QString error;
        if (!TemplateXml::load(xml, &t, &error)) {
            // A failed load must always explain itself.
            QVERIFY(!error.isEmpty());
            continue;
        }
        // Counted so the final check can require at least one damaged file to load; without it the
        // prepare and paint path could go untested.
        ++loaded;
        PreparedReport report;
        if (!ReportEngine::prepare(t, data, &report, &error)) {
            QVERIFY(!error.isEmpty());
            continue;
        }
        // Drawn on a small image: whatever the sizes, only the part on it is painted.
        if (report.pageCount() > 0) {
            QImage image(100, 140, QImage::Format_RGB32);
            QPainter painter(&image);
            ReportRenderer::paintPage(painter, report.pages.front(), 12, 12);
        }
    }
    QVERIFY(loaded > 0);
}


// A file the designer opens and saves unchanged must give the same template again: what the
// loader keeps is only what the saver writes, at the precision it writes it.
void TestTemplateXml::loadedSavesAsLoaded_data()
{
    QTest::addColumn<QByteArray>("xml");

    const QByteArray band = "<Band kind=\"MasterData\" height=\"10\" dataSet=\"从表\">";
    // The loader must round values to the precision the saver writes, or the reloaded template
    // would differ from the loaded one.
    QTest::newRow("more decimals than saved")
        << withRoot(band + "<Text name=\"A\" x=\"1.23456\" width=\"5.0004\" height=\"5\" "
                           "lineWidth=\"0.12345\"><Font size=\"9.87654\"/></Text></Band>");
    // Carriage returns as character references and as a raw byte in the content must load to a
    // value that saving and reloading reproduce.
    QTest::newRow("control characters in texts")
        << withRoot(band + "<Text name=\"A&#13;\" width=\"5\" height=\"5\" format=\"0.00&#13;\">"
                           "<Content>[从表.SpPosP\rrice]&#13;</Content></Text></Band>");
    // Attributes and children that an object's kind does not use must be dropped on load, since
    // the saver never writes them.
    QTest::newRow("attributes the kind does not carry")
        << withRoot(band + "<Text name=\"A\" width=\"5\" height=\"5\" dataSet=\"middle\" "
                           "field=\"SpName\" symbology=\"QR\" keepAspect=\"0\" headerHeight=\"9\"/>"
                           "<Line name=\"L\" width=\"5\" height=\"0\" hAlign=\"right\" "
                           "textColor=\"#ff0000\"><Font size=\"20\"/><Content>x</Content>"
                           "<Data>AAAA</Data></Line></Band>");
    // A 9-digit hex colour and the 3-digit short form must load to colours the saver's format can
    // reproduce exactly.
    QTest::newRow("finer colours than saved")
        << withRoot(band + "<Rect name=\"R\" width=\"5\" height=\"5\" "
                           "fillColor=\"#123456789\" lineColor=\"#fff\"/></Band>");
}

void TestTemplateXml::loadedSavesAsLoaded()
{
    QFETCH(QByteArray, xml);
    ReportTemplate loaded;
    QString error;
    QVERIFY2(TemplateXml::load(xml, &loaded, &error), qPrintable(error));
    const QByteArray saved = TemplateXml::save(loaded);
    ReportTemplate again;
    QVERIFY2(TemplateXml::load(saved, &again, &error), qPrintable(error));
    // On failure, prints the saved XML.
    QVERIFY2(again == loaded, saved.constData());
    // A third save must equal the second, so the form is stable after one load.
    QCOMPARE(TemplateXml::save(again), saved);
}

QTEST_MAIN(TestTemplateXml)
#include "tst_templatexml.moc"
