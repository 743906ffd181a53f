// What reaches paper: bills rendered to PDF and read back with pdftotext, barcodes rendered,
// rasterised with pdftoppm and decoded with zbarimg, bars checked to fall on whole dots.
#include "core/util/routines.h"
#include "externaltools.h"
#include "pdfcontents.h"
#include "report/reportengine.h"
#include "report/reportformat.h"
#include "report/reportrender.h"
#include "reportfixtures.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

// A QtTest case: each private slot is run as one test function, and a slot ending in _data
// supplies the rows for the slot of the same name without the suffix. Every file the tests write
// goes under m_dir.
class TestReportOutput : public QObject
{
    Q_OBJECT

private slots:
    void billToPdf();
    void pdfTextIsTheText_data();
    void pdfTextIsTheText();
    void rowSharesBaseline();
    void receiptPageSize();
    void barcodesDecode_data();
    void barcodesDecode();
    void barsFallOnWholeDots_data();
    void barsFallOnWholeDots();
    void eanCheckDigit();
    void invalidBarcodePrintsItsError();

private:
    // The directory is created with the test object and shared by all test functions. Each test
    // gives its files distinct names, such as ones taken from the data tag or the dpi, so that no
    // test overwrites another's output.
    QTemporaryDir m_dir;
};

namespace {

using Fixture::band;
using Fixture::text;

// A failed prepare is only logged, and the report is returned in whatever state the engine left
// it. Each caller then catches the failure through its own pageCount comparison rather than here.
PreparedReport prepare(const ReportTemplate &t, const ReportData &data)
{
    PreparedReport report;
    QString error;
    if (!ReportEngine::prepare(t, data, &report, &error))
        qWarning("prepare failed: %s", qPrintable(error));
    return report;
}

// An A4 bill whose positions and sizes read as millimetres. It has a title block, a column header,
// a detail band repeated per row of the 从表 data set, a footer with page numbering, and a summary
// with the sum written as a figure and in words. The amount column ends at 190, the right edge of
// the full-width objects.
ReportTemplate billTemplate()
{
    ReportTemplate t = Fixture::a4();
    ReportObject amount =
        text(QStringLiteral("Amount"), 150, 0, 40, 6, QStringLiteral("[从表.SpMoney]"));
    // The amount is right-aligned and formatted with thousands separators and two decimals, so the
    // 60th line prints as 60.25.
    amount.format = QStringLiteral("#,##0.00");
    amount.hAlign = HAlign::Right;
    ReportObject title = text(QStringLiteral("Title"), 0, 0, 190, 10, QStringLiteral("采购进货单"));
    title.font.size = 16;
    title.font.bold = true;
    title.hAlign = HAlign::Center;
    ReportObject date =
        text(QStringLiteral("Date"), 100, 18, 90, 6, QStringLiteral("日期：[主表.dDate]"));
    t.bands = {
        band(BandKind::ReportTitle, 26,
             {title,
              text(QStringLiteral("Company"), 0, 11, 190, 6, QStringLiteral("[CompanyName]")),
              text(QStringLiteral("Code"), 0, 18, 100, 6, QStringLiteral("单号：[主表.BillCode]")),
              date}),
        band(BandKind::ColumnHeader, 8,
             {text(QStringLiteral("H1"), 0, 0, 20, 8, QStringLiteral("序号")),
              text(QStringLiteral("H2"), 20, 0, 40, 8, QStringLiteral("款号款式")),
              text(QStringLiteral("H3"), 60, 0, 60, 8, QStringLiteral("商品名称")),
              text(QStringLiteral("H4"), 150, 0, 40, 8, QStringLiteral("金额"))}),
        band(BandKind::DetailData, 6,
             {text(QStringLiteral("No"), 0, 0, 20, 6, QStringLiteral("[从表.序号]")),
              text(QStringLiteral("Sn"), 20, 0, 40, 6, QStringLiteral("[从表.款号款式]")),
              text(QStringLiteral("Name"), 60, 0, 60, 6, QStringLiteral("[从表.商品名称]")),
              amount},
             QStringLiteral("从表")),
        band(BandKind::PageFooter, 10,
             {text(QStringLiteral("PageNo"), 0, 0, 190, 6,
                   QStringLiteral("第[Page#]页 共[TotalPages#]页"))}),
        band(BandKind::ReportSummary, 14,
             {text(QStringLiteral("Total"), 0, 0, 190, 6,
                   QStringLiteral("合计：[FormatFloat('#,##0.00', SUM(从表.SpMoney))]")),
              text(QStringLiteral("Big"), 0, 7, 190, 6,
                   QStringLiteral("大写：[SmallToBig(SUM(从表.SpMoney))]"))}),
    };
    return t;
}

// A page holding `line` once, in the default font of a template.
ReportTemplate oneLine(const QString &line, bool bold)
{
    ReportTemplate t = Fixture::a4();
    // The object is 190 wide, the full width used by the other A4 templates, so a test line is not
    // expected to wrap.
    ReportObject o = text(QStringLiteral("Line"), 0, 0, 190, 8, line);
    o.font.bold = bold;
    t.bands = {band(BandKind::ReportTitle, 10, {o})};
    return t;
}

// Every pixel of the row either clearly dark or clearly light; the widths of the runs between
// the first and last dark pixel, or an empty list when a pixel is grey.
QList<int> runs(const QImage &image, int y, int *grey)
{
    QList<int> widths;
    int first = -1, last = -1;
    // The first pass only finds the outermost dark pixels, so the light margins on either side are
    // never counted as runs.
    for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, y)) < 128) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    *grey = 0;
    // A row with no dark pixel gives an empty list and a grey count of zero.
    if (first < 0)
        return widths;
    // The first pixel of the span is dark by construction, so counting starts in a dark run and
    // each change of colour closes one run. For example, light, dark, dark, light, dark gives
    // first 1, last 4 and widths 2, 1, 1.
    bool dark = true;
    int width = 0;
    for (int x = first; x <= last; ++x) {
        const int g = qGray(image.pixel(x, y));
        // The grey band 41 to 214 is wider than the split at 128 used for the runs. A soft edge is
        // therefore still sorted into a run but is also counted in *grey, which callers require to
        // be zero.
        if (g > 40 && g < 215)
            ++*grey;
        const bool d = g < 128;
        if (d != dark) {
            widths.append(width);
            width = 0;
            dark = d;
        }
        ++width;
    }
    widths.append(width);
    return widths;
}

} // namespace

void TestReportOutput::billToPdf()
{
    // Sixty detail rows are expected to fill two pages, and both the page count and the numbering
    // in the footer rely on this.
    const int lines = 60;
    const PreparedReport report = prepare(billTemplate(), Fixture::bill(lines));
    QCOMPARE(report.pageCount(), 2);
    const QString pdf = m_dir.filePath(QStringLiteral("采购进货.pdf"));
    QString error;
    QVERIFY2(ReportRenderer::writePdf(report, pdf, &error, 600, QStringLiteral("采购进货单")),
             qPrintable(error));

    QString text;
    RUN_OR_SKIP("pdftotext", (QStringList{QStringLiteral("-layout"), pdf, QStringLiteral("-")}),
                &text);
    // pdftotext ends each page with a form feed, so the count of form feeds is the number of pages
    // it read.
    QCOMPARE(text.count(QLatin1Char('\f')), 2);
    // The expected sum is rebuilt as the sum of i + 0.25 for i from 1 to 60, which is 1830 + 15 =
    // 1845. That value goes through the same formatting and words routines the template calls.
    double total = 0;
    for (int i = 1; i <= lines; ++i)
        total += i + 0.25;
    const QStringList expected = {
        QStringLiteral("采购进货单"),
        QStringLiteral("米瑞洛服饰"),
        QStringLiteral("单号：JH20240301001"),
        QStringLiteral("日期：2024-03-01"),
        QStringLiteral("款号款式"),
        QStringLiteral("K0001"),
        QStringLiteral("K0060"),
        QStringLiteral("真丝衬衫"),
        QStringLiteral("60.25"),
        QStringLiteral("第1页 共2页"),
        QStringLiteral("第2页 共2页"),
        QStringLiteral("合计：") + ReportFormat::formatNumber(total, QStringLiteral("#,##0.00")),
        QStringLiteral("大写：") + SmallToBig(total),
    };
    for (const QString &s : expected) {
        // On failure the message shows the missing string and the last 600 characters of the
        // extracted text, where the summary lies.
        QVERIFY2(text.contains(s),
                 qPrintable(s + QStringLiteral(" missing in:\n") + text.right(600)));
    }
    // The column header is on both pages.
    QCOMPARE(text.count(QStringLiteral("商品名称")), 2);
}

// Searching or copying from a PDF gives back the characters printed: ideographs that some faces
// draw with the glyph of a Kangxi radical (金 and ⾦, 长 and ⻓), and digits after Latin letters,
// which some faces draw with glyphs that have no code point.
void TestReportOutput::pdfTextIsTheText_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("bold");
    const QList<std::pair<const char *, QString>> lines = {
        {"radical twins", QStringLiteral("金额 演示 长门见言走车马高 页角 日户")},
        {"bill words", QStringLiteral("合计 数量 单价 1234.50 采购入库单")},
        {"codes", QStringLiteral("K0001 SX12 JH.20240305-00001")},
        {"figures in words", QStringLiteral("单价100.00元 金额85.00 第1页 共2页")},
    };
    // Each line gives two rows, plain and bold, tagged for example "codes" and "codes, bold".
    for (const auto &[name, line] : lines) {
        QTest::newRow(name) << line << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, bold").arg(QLatin1String(name))))
            << line << true;
    }
}

void TestReportOutput::pdfTextIsTheText()
{
    QFETCH(QString, line);
    QFETCH(bool, bold);
    const PreparedReport report = prepare(oneLine(line, bold), ReportData());
    QCOMPARE(report.pageCount(), 1);
    // The data tag makes the file name unique for each row, so no row overwrites another row's
    // PDF.
    const QString pdf = m_dir.filePath(QStringLiteral("line-%1.pdf").arg(QTest::currentDataTag()));
    QString error;
    QVERIFY2(ReportRenderer::writePdf(report, pdf, &error, 600), qPrintable(error));
    QString text;
    // Without -layout, pdftotext gives the bare text. trimmed() drops the trailing newline and
    // form feed, and the exact comparison then fails on any character that reads back as a
    // different code point.
    RUN_OR_SKIP("pdftotext", (QStringList{pdf, QStringLiteral("-")}), &text);
    QCOMPARE(text.trimmed(), line);
}

// Chinese, a code and a figure side by side in one row of a bill are drawn in one face, so they
// stand on one baseline.
void TestReportOutput::rowSharesBaseline()
{
    // Three rows keep the bill on one page, and the first row is the one checked below.
    const PreparedReport report = prepare(billTemplate(), Fixture::bill(3));
    const QString pdf = m_dir.filePath(QStringLiteral("baseline.pdf"));
    QString error;
    QVERIFY2(ReportRenderer::writePdf(report, pdf, &error, 600), qPrintable(error));
    QString out;
    RUN_OR_SKIP("pdffonts", (QStringList{pdf}), &out);
    // pdffonts lists one entry per font in the file, so a size of 1 means the whole bill uses a
    // single face.
    QCOMPARE(parsePdfFonts(out).size(), 1);
    RUN_OR_SKIP("pdftotext", (QStringList{QStringLiteral("-bbox"), pdf, QStringLiteral("-")}),
                &out);
    const QList<PdfWord> words = parsePdfWords(out);
    const auto name = std::find_if(words.begin(), words.end(), [](const PdfWord &w) {
        return w.text == QStringLiteral("真丝衬衫");
    });
    QVERIFY2(name != words.end(), qPrintable(out));
    // The detail band is 6 mm high: its row is the words within 2 mm of the name's middle.
    const QList<PdfWord> row = rowOf(words, *name, 2 / 25.4 * 72);
    QStringList texts;
    for (const PdfWord &w : row)
        texts << w.text;
    // The row must hold exactly these four words: the row number, the code, the name and the
    // formatted amount of the first line. Any extra or split word fails the comparison.
    QCOMPARE(texts, (QStringList{QStringLiteral("1"), QStringLiteral("K0001"),
                                 QStringLiteral("真丝衬衫"), QStringLiteral("1.25")}));
    QString why;
    QVERIFY2(shareBaseline(row, 0.05, &why), qPrintable(why));
}

void TestReportOutput::receiptPageSize()
{
    ReportTemplate t;
    t.page.width = 80;
    // With roll paper and no height set, the page is expected to grow to fit its content. The
    // check below sums 2 top + 10 title + 12 × 5 detail rows + 2 bottom = 74 mm.
    t.page.rollPaper = true;
    t.page.leftMargin = t.page.rightMargin = t.page.topMargin = t.page.bottomMargin = 2;
    t.bands = {band(BandKind::ReportTitle, 10,
                    {text(QStringLiteral("T"), 0, 0, 76, 8, QStringLiteral("[CompanyName]"))}),
               band(BandKind::DetailData, 5,
                    {text(QStringLiteral("L"), 0, 0, 76, 5,
                          QStringLiteral("[从表.商品名称] [从表.SpMoney]"))},
                    QStringLiteral("从表"))};
    const PreparedReport report = prepare(t, Fixture::bill(12));
    QCOMPARE(report.pageCount(), 1);
    QCOMPARE(report.pages[0].size, QSizeF(80, 2 + 10 + 12 * 5 + 2));
    const QString pdf = m_dir.filePath(QStringLiteral("小票.pdf"));
    QString error;
    QVERIFY2(ReportRenderer::writePdf(report, pdf, &error, 203), qPrintable(error));
    QString info;
    RUN_OR_SKIP("pdfinfo", (QStringList{QStringLiteral("-box"), pdf}), &info);
    // 80 x 74 mm in points.
    const QRegularExpressionMatch box =
        QRegularExpression(
            QStringLiteral("MediaBox:\\s+0\\.00\\s+0\\.00\\s+([0-9.]+)\\s+([0-9.]+)"))
            .match(info);
    QVERIFY2(box.hasMatch(), qPrintable(info));
    // PDF page sizes are whole points.
    QVERIFY2(qAbs(box.captured(1).toDouble() - 80 / 25.4 * 72) <= 0.5, qPrintable(info));
    QVERIFY2(qAbs(box.captured(2).toDouble() - 74 / 25.4 * 72) <= 0.5, qPrintable(info));
}

void TestReportOutput::barcodesDecode_data()
{
    QTest::addColumn<Symbology>("symbology");
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("decoded");

    // The decoded column is what zbarimg prints for each symbol: its type, a colon, then the data.
    QTest::newRow("Code 128, 600 dpi") << Symbology::Code128 << QStringLiteral("MR-2024-0001")
                                       << 600 << QStringLiteral("CODE-128:MR-2024-0001");
    QTest::newRow("Code 128, 203 dpi") << Symbology::Code128 << QStringLiteral("K0001WHITEXL")
                                       << 203 << QStringLiteral("CODE-128:K0001WHITEXL");
    // Twelve digits must come back with the check digit appended. For 690123456789 the sum of
    // digits in odd places is 26, in even places 34 × 3 = 102, and the total 128 gives a check
    // digit of 10 − 8 = 2.
    QTest::newRow("EAN-13 from 12 digits, 203 dpi")
        << Symbology::Ean13 << QStringLiteral("690123456789") << 203
        << QStringLiteral("EAN-13:6901234567892");
    QTest::newRow("EAN-13 with check digit, 300 dpi")
        << Symbology::Ean13 << QStringLiteral("4006381333931") << 300
        << QStringLiteral("EAN-13:4006381333931");
    QTest::newRow("Code 39, 203 dpi") << Symbology::Code39 << QStringLiteral("ABC-123") << 203
                                      << QStringLiteral("CODE-39:ABC-123");
    QTest::newRow("QR, 203 dpi") << Symbology::QrCode
                                 << QStringLiteral("https://mirelo.example/sku/K0001") << 203
                                 << QStringLiteral("QR-Code:https://mirelo.example/sku/K0001");
    QTest::newRow("QR with Chinese, 300 dpi")
        << Symbology::QrCode << QStringLiteral("款号K0001 白色 XL") << 300
        << QStringLiteral("QR-Code:款号K0001 白色 XL");
}

void TestReportOutput::barcodesDecode()
{
    QFETCH(Symbology, symbology);
    QFETCH(QString, data);
    QFETCH(int, dpi);
    QFETCH(QString, decoded);

    // A 60 x 40 mm label, the code read from the data like a real label template does.
    ReportTemplate t;
    t.page.width = 60;
    t.page.height = 40;
    t.page.leftMargin = t.page.rightMargin = t.page.topMargin = t.page.bottomMargin = 0;
    t.page.labels = true;
    t.page.label = {1, 1, 60, 40, 0, 0};
    // A QR code gets a 30 × 30 square at x 15, centred since 15 + 30 + 15 = 60. A linear code gets
    // 52 × 25 at x 4, since 4 + 52 + 4 = 60.
    const bool square = symbology == Symbology::QrCode;
    t.bands = {band(BandKind::MasterData, 40,
                    {Fixture::barcode(QStringLiteral("Bar"), square ? 15 : 4, 4, square ? 30 : 52,
                                      square ? 30 : 25, symbology, QStringLiteral("[从表.SpSN]"))},
                    QStringLiteral("从表"))};
    // A one-row data set whose SpSN column feeds the barcode through [从表.SpSN], so the symbol's
    // data passes through field substitution.
    auto labels = std::make_shared<ReportTable>(QStringList{QStringLiteral("SpSN")});
    labels->addRow({data});
    ReportData reportData;
    reportData.setDataSet(QStringLiteral("从表"), labels);
    const PreparedReport report = prepare(t, reportData);
    QCOMPARE(report.pageCount(), 1);

    // Every character other than a letter or digit in the tag becomes an underscore, so "Code 128,
    // 600 dpi" becomes Code_128__600_dpi.
    const QString base = m_dir.filePath(
        QString::fromLatin1(QTest::currentDataTag())
            .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_")));
    QString error;
    QVERIFY2(ReportRenderer::writePdf(report, base + QStringLiteral(".pdf"), &error, dpi),
             qPrintable(error));
    QString out;
    // With -singlefile, pdftoppm writes base plus .png with no page suffix, the file the next line
    // checks. It rasterises at the same dpi the PDF was written for.
    RUN_OR_SKIP("pdftoppm",
                (QStringList{QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                             QStringLiteral("-png"), QStringLiteral("-singlefile"),
                             base + QStringLiteral(".pdf"), base}),
                &out);
    QVERIFY(QFile::exists(base + QStringLiteral(".png")));
    // -q keeps zbarimg's output to the decoded symbol lines, so the trimmed output is a single
    // line for a single code.
    RUN_OR_SKIP("zbarimg", (QStringList{QStringLiteral("-q"), base + QStringLiteral(".png")}),
                &out);
    QCOMPARE(out.trimmed(), decoded);
}

void TestReportOutput::barsFallOnWholeDots_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<double>("left"); // an awkward position: not on a dot
    // Each left edge lies between dots: 3.33 mm at 203 dpi is 26.61 dots, 7.77 mm at 300 dpi is
    // 91.77, and 1.01 mm at 600 dpi is 23.86.
    QTest::newRow("203 dpi") << 203 << 3.33;
    QTest::newRow("300 dpi") << 300 << 7.77;
    QTest::newRow("600 dpi") << 600 << 1.01;
}

void TestReportOutput::barsFallOnWholeDots()
{
    QFETCH(int, dpi);
    QFETCH(double, left);
    ReportTemplate t;
    t.page.width = 70;
    t.page.height = 30;
    t.page.leftMargin = t.page.topMargin = t.page.rightMargin = t.page.bottomMargin = 0;
    ReportObject code = Fixture::barcode(QStringLiteral("Bar"), left, 2.1, 61.3, 20,
                                         Symbology::Code128, QStringLiteral("K0001-XL"));
    // Hiding the text leaves only bars and spaces in the box, so the scanned row sees nothing
    // else.
    code.showText = false;
    t.bands = {band(BandKind::ReportTitle, 30, {code})};
    const PreparedReport report = prepare(t, ReportData());
    QCOMPARE(report.pageCount(), 1);
    const auto &pattern = *report.pages[0].items.at(0).barcode;
    QVERIFY(pattern.isValid());

    // The same checks run twice: once on the renderer's own page image, then on pdftoppm's raster
    // of the PDF written at the same dpi.
    auto check = [&](const QImage &image) {
        // Twelve millimetres lies inside the bars, which span 2.1 to 22.1 mm. At 203 dpi this is
        // row int(95.9) = 95.
        const int y = int(12.0 / 25.4 * dpi); // through the middle of the bars
        int grey = 0;
        const QList<int> widths = runs(image, y, &grey);
        QCOMPARE(grey, 0);
        QVERIFY(!widths.isEmpty());
        // The narrowest run is taken as the module width, and every run must be a whole multiple
        // of it. Any bar edge that fell between dots would leave a remainder or a grey pixel.
        const int module = *std::min_element(widths.begin(), widths.end());
        QVERIFY(module >= 1);
        int modules = 0;
        for (int w : widths) {
            QCOMPARE(w % module, 0);
            modules += w / module;
        }
        // Code 128 ends with a two-module bar after its last space: all modules are there.
        QCOMPARE(modules, pattern.columns);
        // As wide as whole modules allow within the box, quiet zones included.
        const int boxDots = int((61.3) / 25.4 * dpi);
        QCOMPARE(module, std::max(1, boxDots / (pattern.columns + 2 * pattern.quietZone())));
    };
    check(ReportRenderer::pageImage(report.pages[0], dpi));
    // A failing QCOMPARE inside the lambda returns only from the lambda, so the test function
    // checks for failure itself before going on to the PDF.
    if (QTest::currentTestFailed())
        return;

    const QString base = m_dir.filePath(QStringLiteral("dots%1").arg(dpi));
    QString error;
    QVERIFY2(ReportRenderer::writePdf(report, base + QStringLiteral(".pdf"), &error, dpi),
             qPrintable(error));
    QString out;
    RUN_OR_SKIP("pdftoppm",
                (QStringList{QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                             QStringLiteral("-png"), QStringLiteral("-singlefile"),
                             base + QStringLiteral(".pdf"), base}),
                &out);
    const QImage raster(base + QStringLiteral(".png"));
    QVERIFY(!raster.isNull());
    check(raster);
}

void TestReportOutput::eanCheckDigit()
{
    auto ean = encodeBarcode(Symbology::Ean13, QStringLiteral("690123456789"));
    QVERIFY2(ean->isValid(), qPrintable(ean->error));
    // The check digit is appended as worked out for 690123456789 above. The 95 columns are the
    // 3-module start guard, 42 modules, the 5-module centre guard, 42 modules and the 3-module end
    // guard.
    QCOMPARE(ean->text, QStringLiteral("6901234567892"));
    QCOMPARE(ean->columns, 95);
    QVERIFY(ean->dark(0, 0) && !ean->dark(0, 1) && ean->dark(0, 2)); // start guard 101

    // Thirteen digits with a wrong last digit are rejected, not corrected, and the message quotes
    // the data.
    auto wrong = encodeBarcode(Symbology::Ean13, QStringLiteral("6901234567890"));
    QVERIFY(!wrong->isValid());
    QVERIFY2(wrong->error.contains(QStringLiteral("6901234567890")), qPrintable(wrong->error));

    // Too few digits, a letter among the digits, and empty data are each rejected with a non-empty
    // message.
    for (const QString &bad :
         {QStringLiteral("12345"), QStringLiteral("69012345678A"), QString()}) {
        auto p = encodeBarcode(Symbology::Ean13, bad);
        QVERIFY(!p->isValid());
        QVERIFY(!p->error.isEmpty());
    }
    // Auto: a maker's EAN-13 prints as EAN-13; anything else, a wrong check digit or twelve
    // digits included, as Code128 of exactly the data (a scanner then gives back what is stored).
    struct AutoCase
    {
        const char *data;
        bool ean;
    };
    for (const AutoCase &c : {AutoCase{"6901234567892", true}, AutoCase{"4006381333931", true},
                              AutoCase{"6901234567890", false}, AutoCase{"690123456789", false},
                              AutoCase{"K0001WHITEXL", false}, AutoCase{"69012345678920", false}}) {
        const QString data = QString::fromLatin1(c.data);
        auto p = encodeBarcode(Symbology::Auto, data);
        QVERIFY2(p->isValid(), c.data);
        // Auto keeps the data as given even when it is twelve digits, and the module grid must be
        // the same as encoding it directly as the chosen symbology.
        QCOMPARE(p->text, data);
        const auto same = encodeBarcode(c.ean ? Symbology::Ean13 : Symbology::Code128, data);
        QCOMPARE(p->columns, same->columns);
        QVERIFY(p->modules == same->modules);
    }
    // Code 128 refuses characters outside its set, QR refuses data too long for it, and Code 39
    // accepts lower case.
    QVERIFY(!encodeBarcode(Symbology::Code128, QStringLiteral("中文"))->isValid());
    QVERIFY(!encodeBarcode(Symbology::QrCode, QString(5000, QLatin1Char('x')))->isValid());
    QVERIFY(encodeBarcode(Symbology::Code39, QStringLiteral("abc"))->isValid());
}

void TestReportOutput::invalidBarcodePrintsItsError()
{
    ReportTemplate t;
    t.page.width = 60;
    t.page.height = 40;
    t.page.leftMargin = t.page.topMargin = t.page.rightMargin = t.page.bottomMargin = 0;
    // Five characters with a letter cannot be EAN-13, so preparing the report yields an item with
    // an error instead of bars.
    t.bands = {band(BandKind::ReportTitle, 40,
                    {Fixture::barcode(QStringLiteral("Bar"), 2, 2, 56, 30, Symbology::Ean13,
                                      QStringLiteral("K0001"))})};
    const PreparedReport report = prepare(t, ReportData());
    QCOMPARE(report.pageCount(), 1);
    const PreparedItem &item = report.pages[0].items.at(0);
    QVERIFY(item.barcode);
    // The item still carries the pattern object, with the error text naming the symbology.
    QVERIFY(item.barcode->error.contains(QStringLiteral("EAN-13")));
    const QImage image = ReportRenderer::pageImage(report.pages[0], 203);
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // A pixel counts as red when its red channel is above 200 and its green channel below
            // 100. The bool adds 1 for each such pixel, and any one is enough to show the error
            // was drawn.
            red += qRed(p) > 200 && qGreen(p) < 100;
        }
    }
    QVERIFY(red > 0);
}

// QTEST_MAIN supplies main(). The moc include that follows is needed because the class with
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestReportOutput)
#include "tst_reportoutput.moc"
