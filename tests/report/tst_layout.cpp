/*
 * Tests of the report layout engine. Each test builds a ReportTemplate out of bands and objects
 * and hands it ReportData, mostly the fixture bill with a chosen number of lines. It then runs
 * ReportEngine::prepare and checks the PreparedReport it gets back: page count and size, item
 * rectangles, text lines and styles. Helpers in the anonymous namespaces build the templates and
 * find items on a page by their joined text. The cases cover A4 pagination with title, column
 * header, page footer and summary bands; growing and clipped text; roll paper whose height follows
 * the content; n-up labels; automatic tables; error messages; the page limit; and the progress
 * callback with its cancellation. Expected positions and page counts are worked out in millimetres
 * from the band heights and page margins.
 */
#include "core/app/appstate.h"
#include "core/data/database.h"
#include "report/reportengine.h"
#include "report/reportexpression.h"
#include "report/reportformat.h"
#include "report/reportstyle.h"
#include "report/textmeasure.h"
#include "reportfixtures.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// Qt Test class. Each private slot is a test, and a slot ending in _data supplies the rows for the
// slot of the same name.
class TestLayout : public QObject
{
    Q_OBJECT

private slots:
    void longBillPaginates();
    void columnHeaderStaysWithFirstRow();
    void growingText();
    void textThatCannotGrowIsClipped();
    void rollPaperHeightFollowsContent_data();
    void rollPaperHeightFollowsContent();
    void rollPaperGrowsWithWrappedLines();
    void labels_data();
    void labels();
    void automaticTablePrintsAnyList();
    void tableFromQuery();
    void blankRowsPadTheBill();
    void masterRowsWithoutDetail();
    void prepareErrors_data();
    void prepareErrors();
    void bandTallerThanPage();
    void strayAttributesAreHarmless();
    void printedLookIsTheObjects_data();
    void printedLookIsTheObjects();
    void tooManyPagesIsRefused();
    void progressCountsEveryRow_data();
    void progressCountsEveryRow();
    void cancelledLayoutHasNoPages_data();
    void cancelledLayoutHasNoPages();
};

namespace {

using Fixture::band;
using Fixture::text;

// Items whose text is exactly `s`.
int countText(const PreparedPage &page, const QString &s)
{
    int n = 0;
    for (const PreparedItem &item : page.items)
        n += item.lines.join(QLatin1Char('\n')) == s;
    return n;
}

// Returns the first item in page order whose joined lines start with prefix, or nullptr. The
// pointer points into page.items, so it is valid only while that page lives.
const PreparedItem *findText(const PreparedPage &page, const QString &prefix)
{
    for (const PreparedItem &item : page.items) {
        if (item.lines.join(QLatin1Char('\n')).startsWith(prefix))
            return &item;
    }
    return nullptr;
}

// Uses the same "0.00" pattern the template gives amounts and sums, so expected strings are built
// the way the report prints them.
QString money(double v)
{
    return ReportFormat::formatNumber(v, QStringLiteral("0.00"));
}

// A4 bill with a title band (title and bill code), a column header, detail rows over 从表 (line
// number, name, right-aligned amount), a page footer (page subtotal and "page x of y") and a
// summary (grand total). The band heights 30, 8, 6, 10 and 10 mm set the page counts checked in
// longBillPaginates.
ReportTemplate billTemplate()
{
    ReportTemplate t = Fixture::a4();
    ReportObject amount =
        text(QStringLiteral("Amount"), 150, 0, 40, 6, QStringLiteral("[从表.SpMoney]"));
    amount.format = QStringLiteral("0.00");
    amount.hAlign = HAlign::Right;
    t.bands = {
        band(
            BandKind::ReportTitle, 30,
            {text(QStringLiteral("Title"), 0, 0, 190, 10, QStringLiteral("采购进货单")),
             text(QStringLiteral("Code"), 0, 12, 100, 6, QStringLiteral("单号：[主表.BillCode]"))}),
        band(BandKind::ColumnHeader, 8,
             {text(QStringLiteral("H1"), 0, 0, 20, 8, QStringLiteral("序号")),
              text(QStringLiteral("H2"), 20, 0, 60, 8, QStringLiteral("商品名称")),
              text(QStringLiteral("H3"), 150, 0, 40, 8, QStringLiteral("金额"))}),
        band(BandKind::DetailData, 6,
             {text(QStringLiteral("No"), 0, 0, 20, 6, QStringLiteral("[Line#]")),
              text(QStringLiteral("Name"), 20, 0, 60, 6, QStringLiteral("[从表.商品名称]")),
              amount},
             QStringLiteral("从表")),
        band(BandKind::PageFooter, 10,
             {text(QStringLiteral("PageSum"), 0, 0, 100, 5,
                   QStringLiteral("本页小计：[FormatFloat('0.00', SUM(从表.SpMoney))]")),
              text(QStringLiteral("PageNo"), 100, 0, 90, 5,
                   QStringLiteral("第[Page#]页 共[TotalPages#]页"))}),
        band(BandKind::ReportSummary, 10,
             {text(QStringLiteral("Total"), 0, 0, 190, 6,
                   QStringLiteral("合计：[FormatFloat('0.00', SUM(从表.SpMoney))]"))}),
    };
    return t;
}

// A failure is only logged and an empty or partial report is still returned. A test using this
// helper therefore sees a failure as wrong counts or missing items, not as a stop.
PreparedReport prepared(const ReportTemplate &t, const ReportData &data)
{
    PreparedReport report;
    QString error;
    if (!ReportEngine::prepare(t, data, &report, &error))
        qWarning("prepare failed: %s", qPrintable(error));
    return report;
}

// Templates whose data bands run differently: detail rows only, a master row with its detail
// rows, n-up labels.
ReportTemplate layoutKind(const QString &kind)
{
    if (kind == QLatin1String("bill"))
        return billTemplate();
    if (kind == QLatin1String("labels")) {
        ReportTemplate t;
        t.page.labels = true;
        // Three labels across and seven down, each 63.5 x 33.9 mm, with a 2.5 mm gap across and 1
        // mm down. The labels test confirms this field order in its position checks.
        t.page.label = {3, 7, 63.5, 33.9, 2.5, 1};
        t.bands = {band(BandKind::MasterData, 33.9,
                        {text(QStringLiteral("Code"), 2, 2, 40, 5, QStringLiteral("[从表.款号款式]"))},
                        QStringLiteral("从表"))};
        return t;
    }
    // Each 主表 row prints followed by its 从表 rows. In addLayoutKinds the master kind is given 301
    // rows for 300 lines, so the test expects one master row.
    ReportTemplate t = Fixture::a4();
    t.bands = {band(BandKind::MasterData, 10,
                    {text(QStringLiteral("Code"), 0, 0, 100, 6, QStringLiteral("[主表.BillCode]"))},
                    QStringLiteral("主表")),
               band(BandKind::DetailData, 6,
                    {text(QStringLiteral("Line"), 0, 0, 100, 6, QStringLiteral("[从表.款号款式]"))},
                    QStringLiteral("从表"))};
    return t;
}

// Shared rows for the progress and cancel tests. rows is how many data rows the engine lays out in
// all: it includes the master row for the master kind and is 0 for a bill without lines.
void addLayoutKinds()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("lines");
    QTest::addColumn<qint64>("rows"); // data rows laid out in all

    QTest::newRow("bill of 1000 lines") << QStringLiteral("bill") << 1000 << qint64(1000);
    QTest::newRow("master row and 300 lines") << QStringLiteral("master") << 300 << qint64(301);
    QTest::newRow("100 labels") << QStringLiteral("labels") << 100 << qint64(100);
    QTest::newRow("bill without lines") << QStringLiteral("bill") << 0 << qint64(0);
}

} // namespace

void TestLayout::longBillPaginates()
{
    const int lines = 1000;
    const PreparedReport report = prepared(billTemplate(), Fixture::bill(lines));
    // Page 1: 267 mm above the footer, less title 30 and header 8, holds 38 lines of 6 mm;
    // the others hold (267 - 8) / 6 = 43: 1 + 22 full pages + 16 lines on the last.
    QCOMPARE(report.pageCount(), 24);

    // expectedLine runs across pages, so the check below proves line numbers continue from page to
    // page with no gap or repeat.
    int expectedLine = 1;
    double total = 0;
    for (int p = 0; p < report.pageCount(); ++p) {
        const PreparedPage &page = report.pages[size_t(p)];
        QCOMPARE(page.size, QSizeF(210, 297));
        QCOMPARE(countText(page, QStringLiteral("商品名称")), 1);
        QCOMPARE(countText(page, QStringLiteral("采购进货单")), p == 0 ? 1 : 0);
        int rows = 0;
        double pageSum = 0;
        for (const PreparedItem &item : page.items) {
            bool isNumber = false;
            const int n = item.lines.value(0).toInt(&isNumber);
            // Only line numbers are numeric texts at x = 10, which is the left margin plus the
            // object's x of 0. Amounts start at x = 160, and the page number is embedded in longer
            // text, so both are skipped.
            if (!isNumber || item.rect.left() != 10)
                continue;
            QCOMPARE(n, expectedLine++);
            // Every row must end above the footer: page 297 less the 10 mm bottom margin and the
            // 10 mm footer band. The 1e-9 allows for rounding.
            QVERIFY(item.rect.bottom() <= 297 - 10 - 10 + 1e-9);
            // The test assumes the amount of line n is n + 0.25, which agrees with the 1.25
            // expected on page 1 below.
            pageSum += n + 0.25;
            ++rows;
        }
        // 38 rows on page 1 and 16 on page 24 (1000 - 38 - 22 × 43 = 16); every other page holds
        // 43.
        const int expectedRows = p == 0 ? 38 : (p == 23 ? 16 : 43);
        QCOMPARE(rows, expectedRows);
        total += pageSum;
        // TotalPages# must already give 24 on page 1, so the total is known before the footers are
        // printed.
        QCOMPARE(countText(page, QStringLiteral("第%1页 共24页").arg(p + 1)), 1);
        // The page footer's SUM covers only the rows on that page.
        QCOMPARE(countText(page, QStringLiteral("本页小计：") + money(pageSum)), 1);
        const PreparedItem *footer = findText(page, QStringLiteral("第"));
        QVERIFY(footer);
        // The footer sits at the page bottom even on the short last page: 297 - 10 margin - 10
        // band height = 277.
        QCOMPARE(footer->rect.top(), 297.0 - 10 - 10);
    }
    QCOMPARE(expectedLine, lines + 1);
    // The summary's SUM covers every row and appears only on the last page.
    QCOMPARE(countText(report.pages.back(), QStringLiteral("合计：") + money(total)), 1);
    QCOMPARE(countText(report.pages.back(), QStringLiteral("1000")), 1);
    // Field values keep the template's format.
    QCOMPARE(countText(report.pages.front(), QStringLiteral("1.25")), 1);
    QCOMPARE(countText(report.pages.front(), QStringLiteral("单号：JH20240301001")), 1);
}

void TestLayout::columnHeaderStaysWithFirstRow()
{
    ReportTemplate t = billTemplate();
    t.bands[0].height = 265; // title 265 + header 8 fits in 267, the first line does not
    const PreparedReport report = prepared(t, Fixture::bill(3));
    // The header is not left alone at the foot of page 1. It moves with the first detail line to
    // page 2, which also prints "page 2 of 2".
    QCOMPARE(report.pageCount(), 2);
    QCOMPARE(countText(report.pages[0], QStringLiteral("商品名称")), 0);
    QCOMPARE(countText(report.pages[0], QStringLiteral("采购进货单")), 1);
    QCOMPARE(countText(report.pages[1], QStringLiteral("商品名称")), 1);
    QCOMPARE(countText(report.pages[1], QStringLiteral("第2页 共2页")), 1);
    const PreparedItem *first = findText(report.pages[1], QStringLiteral("K0001"));
    QVERIFY(!first); // the style number is not printed by this template
    QCOMPARE(countText(report.pages[1], QStringLiteral("1")), 1);
}

namespace {

// Detail band with a wrapping, growable name cell 30 mm wide, a framed amount cell as tall as the
// band, and a 3 mm note. bandCanGrow decides whether the row itself may stretch.
ReportTemplate growingTemplate(bool bandCanGrow)
{
    ReportTemplate t = Fixture::a4();
    ReportObject name =
        text(QStringLiteral("Name"), 20, 0, 30, 6, QStringLiteral("[从表.商品名称]"));
    name.wordWrap = true;
    name.canGrow = true;
    name.vAlign = VAlign::Top;
    ReportObject amount =
        text(QStringLiteral("Amount"), 150, 0, 40, 6, QStringLiteral("[从表.SpMoney]"));
    amount.frame = FrameAll;
    ReportObject note = text(QStringLiteral("Note"), 60, 0, 20, 3, QStringLiteral("注"));
    ReportBand detail = band(
        BandKind::DetailData, 6,
        {text(QStringLiteral("No"), 0, 0, 20, 6, QStringLiteral("[Line#]")), name, amount, note},
        QStringLiteral("从表"));
    detail.canGrow = bandCanGrow;
    t.bands = {detail};
    return t;
}

// One 从表 row per name, every amount 1.5, and no other data sets.
ReportData namesData(const QStringList &names)
{
    auto lines = std::make_shared<ReportTable>(
        QStringList{QStringLiteral("商品名称"), QStringLiteral("SpMoney")});
    for (const QString &n : names)
        lines->addRow({n, 1.5});
    ReportData data;
    data.setDataSet(QStringLiteral("从表"), lines);
    return data;
}

} // namespace

void TestLayout::growingText()
{
    const QString longName = QStringLiteral("真丝印花长袖衬衫（春季新款）配同色系腰带与礼盒包装");
    const PreparedReport report = prepared(
        growingTemplate(true), namesData({QStringLiteral("短"), longName, QStringLiteral("短")}));
    QCOMPARE(report.pageCount(), 1);
    const PreparedPage &page = report.pages[0];
    const PreparedItem *name = findText(page, QStringLiteral("真丝"));
    QVERIFY(name);
    // The long name must wrap to at least three lines in 30 mm. On failure the lines are printed
    // separated by "|".
    QVERIFY2(name->lines.size() >= 3, qPrintable(name->lines.join(QLatin1Char('|'))));
    // Wrapping only splits the text; no characters are lost or added.
    QCOMPARE(name->lines.join(QString()), longName);
    // The grown height is the line count times the item style's line height.
    const double grown = name->lines.size() * name->style->lineHeight;
    QVERIFY(qAbs(name->rect.height() - grown) < 1e-6);
    QVERIFY(!name->clip);

    // The framed cell at the band's bottom stretches with the row; the short note does not.
    const double rowTop = name->rect.top();
    int stretched = 0;
    for (const PreparedItem &item : page.items) {
        // Only items on the long row are checked, found by sharing the name item's top.
        if (item.rect.top() != rowTop)
            continue;
        if (item.lines.value(0) == QStringLiteral("1.5")) {
            QVERIFY(qAbs(item.rect.height() - grown) < 1e-6);
            ++stretched;
        }
        if (item.lines.value(0) == QStringLiteral("注"))
            QCOMPARE(item.rect.height(), 3.0);
    }
    // Exactly one amount cell on that row stretched.
    QCOMPARE(stretched, 1);
    // The third row starts below the grown one.
    for (const PreparedItem &item : page.items) {
        if (item.lines.value(0) == QStringLiteral("3"))
            QVERIFY(qAbs(item.rect.top() - (rowTop + grown)) < 1e-6);
    }
}

void TestLayout::textThatCannotGrowIsClipped()
{
    const QString longName = QStringLiteral("真丝印花长袖衬衫（春季新款）配同色系腰带与礼盒包装");
    const PreparedReport report =
        prepared(growingTemplate(false), namesData({longName, QStringLiteral("短")}));
    const PreparedItem *name = findText(report.pages[0], QStringLiteral("真丝"));
    QVERIFY(name);
    // The band cannot grow, so the item keeps its 6 mm and is marked for clipping even though the
    // object itself has canGrow set.
    QCOMPARE(name->rect.height(), 6.0);
    QVERIFY(name->clip);
    QCOMPARE(findText(report.pages[0], QStringLiteral("2"))->rect.top(), 10.0 + 6);
}

namespace {

// 80 mm receipt on roll paper. The objects are 76 mm wide, which is the width less the 2 mm margin
// on each side. The page footer is listed after the summary.
ReportTemplate receipt()
{
    ReportTemplate t;
    t.page.width = 80;
    t.page.height = 297; // ignored on a roll
    t.page.rollPaper = true;
    t.page.leftMargin = t.page.rightMargin = 2;
    t.page.topMargin = t.page.bottomMargin = 3;
    t.bands = {
        band(BandKind::ReportTitle, 20,
             {text(QStringLiteral("Shop"), 0, 0, 76, 8, QStringLiteral("[CompanyName]"))}),
        band(BandKind::ColumnHeader, 5,
             {text(QStringLiteral("H"), 0, 0, 76, 5, QStringLiteral("品名  数量  金额"))}),
        band(BandKind::DetailData, 4,
             {text(QStringLiteral("L"), 0, 0, 76, 4,
                   QStringLiteral("[从表.商品名称] [从表.SpMoney]"))},
             QStringLiteral("从表")),
        band(BandKind::ReportSummary, 8,
             {text(QStringLiteral("S"), 0, 0, 76, 8, QStringLiteral("合计：[SUM(从表.SpMoney)]"))}),
        band(BandKind::PageFooter, 6,
             {text(QStringLiteral("F"), 0, 0, 76, 6, QStringLiteral("谢谢惠顾"))}),
    };
    return t;
}

} // namespace

void TestLayout::rollPaperHeightFollowsContent_data()
{
    QTest::addColumn<int>("lines");
    QTest::newRow("one line") << 1;
    QTest::newRow("five lines") << 5;
    QTest::newRow("two hundred lines") << 200; // far longer than any sheet: still one page
}

void TestLayout::rollPaperHeightFollowsContent()
{
    QFETCH(int, lines);
    const PreparedReport report = prepared(receipt(), Fixture::bill(lines));
    QCOMPARE(report.pageCount(), 1);
    const PreparedPage &page = report.pages[0];
    QCOMPARE(page.size.width(), 80.0);
    // The height is both margins plus every band once. For example, 5 lines give 3 + 20 + 5 + 20 +
    // 8 + 6 + 3 = 65 mm.
    QCOMPARE(page.size.height(), 3 + 20 + 5 + 4.0 * lines + 8 + 6 + 3);
    QCOMPARE(countText(page, QStringLiteral("品名  数量  金额")), 1);
    // The footer follows the summary instead of waiting at the bottom of a sheet.
    const PreparedItem *footer = findText(page, QStringLiteral("谢谢惠顾"));
    QVERIFY(footer);
    // The footer's top is right after the summary, before the 3 mm bottom margin.
    QCOMPARE(footer->rect.top(), 3 + 20 + 5 + 4.0 * lines + 8);
    // The title's [CompanyName] must print exactly once.
    QCOMPARE(countText(page, QStringLiteral("米瑞洛服饰")), 1);
}

void TestLayout::rollPaperGrowsWithWrappedLines()
{
    ReportTemplate t = receipt();
    // Lines of 5 mm hold one line of 9-point text; the long name needs more.
    t.bands[2].height = 5;
    t.bands[2].objects[0].geometry.setHeight(5);
    t.bands[2].canGrow = true;
    t.bands[2].objects[0].wordWrap = true;
    t.bands[2].objects[0].canGrow = true;
    // Starts from a bill without lines and replaces 从表 with one very long row and one short row.
    ReportData data = Fixture::bill(0);
    auto lines = std::make_shared<ReportTable>(
        QStringList{QStringLiteral("商品名称"), QStringLiteral("SpMoney")});
    lines->addRow({QStringLiteral("很长很长的商品名称").repeated(6), 1.0});
    lines->addRow({QStringLiteral("短"), 2.0});
    data.setDataSet(QStringLiteral("从表"), lines);
    const PreparedReport report = prepared(t, data);
    QCOMPARE(report.pageCount(), 1);
    const PreparedPage &page = report.pages[0];
    const PreparedItem *wrapped = findText(page, QStringLiteral("很长"));
    QVERIFY(wrapped);
    QVERIFY(wrapped->lines.size() >= 2);
    // extra is how far the wrapped row grew past its 5 mm. It must be more than 1 mm, so the
    // growth really shows in the page height.
    const double extra = wrapped->rect.height() - 5;
    QVERIFY(extra > 1);
    QCOMPARE(findText(page, QStringLiteral("短"))->rect.height(), 5.0);
    // The page height is the fixed sum plus the growth: margins 3 + 3, title 20, header 5, two 5
    // mm rows, summary 8 and footer 6.
    QVERIFY(qAbs(page.size.height() - (3 + 20 + 5 + 5.0 * 2 + extra + 8 + 6 + 3)) < 1e-6);
    const PreparedItem *footer = findText(page, QStringLiteral("谢谢惠顾"));
    // The footer ends exactly one bottom margin (3 mm) above the end of the page.
    QVERIFY(qAbs(footer->rect.bottom() + 3 - page.size.height()) < 1e-6);
}

void TestLayout::labels_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pages");

    // 65 labels at 24 per sheet give 24 + 24 + 17, so 3 pages.
    QTest::newRow("3 x 8 sheet, 65 labels") << 3 << 8 << 65 << 3;
    // 48 labels fill exactly two sheets, and no empty third page is added.
    QTest::newRow("3 x 8 sheet, exactly full") << 3 << 8 << 48 << 2;
    // Pairs on a roll: 5 labels give 2 + 2 + 1.
    QTest::newRow("2 x 1 roll of pairs") << 2 << 1 << 5 << 3;
    QTest::newRow("one per page") << 1 << 1 << 5 << 5;
}

void TestLayout::labels()
{
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, count);
    QFETCH(int, pages);

    ReportTemplate t;
    // A single-label page takes the label's own size and no margins. Sheets are A4 with a 5 mm
    // left margin and a 10 mm top margin.
    const bool single = columns == 1 && rows == 1;
    t.page.labels = true;
    t.page.label = {columns, rows, 63.5, 33.9, 2.5, 1};
    t.page.width = single ? 63.5 : 210;
    t.page.height = single ? 33.9 : 297;
    t.page.leftMargin = single ? 0 : 5;
    t.page.topMargin = single ? 0 : 10;
    t.page.rightMargin = t.page.bottomMargin = 0;
    t.bands = {band(BandKind::MasterData, 33.9,
                    {text(QStringLiteral("Code"), 2, 2, 40, 5, QStringLiteral("[从表.款号款式]")),
                     Fixture::barcode(QStringLiteral("Bar"), 2, 8, 59, 20, Symbology::Code128,
                                      QStringLiteral("[从表.款号款式]"))},
                    QStringLiteral("从表"))};
    const PreparedReport report = prepared(t, Fixture::bill(count));
    QCOMPARE(report.pageCount(), pages);

    const int perPage = columns * rows;
    int seen = 0;
    for (int p = 0; p < report.pageCount(); ++p) {
        const PreparedPage &page = report.pages[size_t(p)];
        QCOMPARE(page.size, QSizeF(t.page.width, t.page.height));
        for (const PreparedItem &item : page.items) {
            const QString code = item.lines.value(0);
            if (!code.startsWith(QLatin1Char('K')))
                continue;
            // The test assumes codes are "K" plus the 1-based row number, so K0005 gives index 4.
            const int k = code.mid(1).toInt() - 1;
            QCOMPARE(k / perPage, p);
            const int cell = k % perPage;
            // Left edge = margin + column × (width + gap) + the object's 2 mm x. For example, with
            // 3 columns cell 4 is in column 1: 5 + 66 + 2 = 73.
            QCOMPARE(item.rect.left(), t.page.leftMargin + (cell % columns) * (63.5 + 2.5) + 2);
            // Top edge is the same rule down the sheet; row 1 gives 10 + 34.9 + 2 = 46.9. A
            // tolerance is used because 33.9 is not exact in binary.
            QVERIFY(qAbs(item.rect.top() - (t.page.topMargin + (cell / columns) * (33.9 + 1) + 2)) <
                    1e-9);
            ++seen;
        }
        int codes = 0;
        for (const PreparedItem &item : page.items) {
            if (item.barcode) {
                QVERIFY(item.barcode->isValid());
                ++codes;
            }
        }
        // Each label carries one valid barcode. The last page holds whatever is left, e.g. 65 - 48
        // = 17.
        QCOMPARE(codes, std::min(perPage, count - p * perPage));
    }
    QCOMPARE(seen, count);
}

void TestLayout::automaticTablePrintsAnyList()
{
    // Global display formats, which stay set for the later tests. The money and count columns
    // print with them: 12.5 becomes 12.50 and 3.5 stays 3.5.
    appState().MoneyFormat = QStringLiteral("0.00");
    appState().CountFormat = QStringLiteral("0.0");
    // Hidden has an empty title, and the table leaves that column out. The trailing true on
    // quantity and money marks the columns that get a total row.
    QList<ListColumn> columns = {
        {QStringLiteral("SpCode"), QStringLiteral("款号"), ColumnKind::Text, 100},
        {QStringLiteral("SpName"), QStringLiteral("名称"), ColumnKind::Text, 200},
        {QStringLiteral("Hidden"), QString(), ColumnKind::Text, 100},
        {QStringLiteral("SpQty"), QStringLiteral("数量"), ColumnKind::Count, 50, true},
        {QStringLiteral("SpMoney"), QStringLiteral("金额"), ColumnKind::Money, 150, true},
    };
    auto list = std::make_shared<ReportTable>(columns);
    QCOMPARE(list->columnCount(), 5); // the hidden column too: rows arrive with every column
    list->addRow({QStringLiteral("K1"), QStringLiteral("衬衫"), QStringLiteral("隐藏1"), 2, 12.5});
    list->addRow({QStringLiteral("K2"), QStringLiteral("长裤"), QStringLiteral("隐藏2"), 1, 25});
    list->addRow(
        {QStringLiteral("K3"), QStringLiteral("外套"), QStringLiteral("隐藏3"), 3.5, 0.004});
    ReportData data;
    data.setDataSet(QStringLiteral("从表"), list);

    ReportTemplate t = Fixture::a4();
    ReportObject table;
    table.kind = ObjectKind::Table;
    table.name = QStringLiteral("Grid");
    table.geometry = QRectF(0, 0, 190, 6);
    table.dataSet = QStringLiteral("从表");
    table.headerHeight = 7;
    table.frame = FrameAll;
    t.bands = {
        band(BandKind::ReportTitle, 10,
             {text(QStringLiteral("T"), 0, 0, 190, 10, QStringLiteral("商品列表 [从表.Hidden]"))}),
        band(BandKind::DetailData, 6, {table})};
    const PreparedReport report = prepared(t, data);
    QCOMPARE(report.pageCount(), 1);
    const PreparedPage &page = report.pages[0];

    // Titles in the column header, widths in proportion (100:200:50:150 of 190 mm).
    const QStringList titles = {QStringLiteral("款号"), QStringLiteral("名称"),
                                QStringLiteral("数量"), QStringLiteral("金额")};
    // The widths 100:200:50:150 of 500 are scaled to 190 mm, giving 38, 76, 19 and 57.
    const double widths[] = {38, 76, 19, 57};
    double x = 10;
    for (int c = 0; c < 4; ++c) {
        const PreparedItem *title = findText(page, titles[c]);
        QVERIFY2(title, qPrintable(titles[c]));
        // Below the 10 mm title band and the 10 mm top margin: 20.
        QCOMPARE(title->rect.top(), 20.0);
        QCOMPARE(title->rect.height(), 7.0);
        QVERIFY(qAbs(title->rect.left() - x) < 1e-9);
        QVERIFY(qAbs(title->rect.width() - widths[c]) < 1e-9);
        QVERIFY(title->style->font.bold());
        x += widths[c];
    }
    // Rows in the list's display formats, numbers on the right.
    QCOMPARE(countText(page, QStringLiteral("12.50")), 1);
    QCOMPARE(countText(page, QStringLiteral("3.5")), 1);
    // The money value 0.004 rounds to 0.00.
    QCOMPARE(countText(page, QStringLiteral("0.00")), 1);
    const PreparedItem *amount = findText(page, QStringLiteral("25.00"));
    QVERIFY(amount);
    QCOMPARE(amount->style->hAlign, HAlign::Right);
    // Row 2 starts after the 7 mm header and row 1: 20 + 7 + 6 = 33.
    QCOMPARE(amount->rect.top(), 20.0 + 7 + 6);
    QCOMPARE(findText(page, QStringLiteral("长裤"))->style->hAlign, HAlign::Left);
    // Totals of the summed columns under the rows.
    const PreparedItem *label = findText(page, QStringLiteral("合计"));
    QVERIFY(label);
    // The total row follows three 6 mm rows: 20 + 7 + 18 = 45.
    QCOMPARE(label->rect.top(), 20.0 + 7 + 3 * 6);
    // 12.5 + 25 + 0.004 = 37.504, printed as 37.50. The quantities sum to 2 + 1 + 3.5 = 6.5.
    QCOMPARE(countText(page, QStringLiteral("37.50")), 1);
    QCOMPARE(countText(page, QStringLiteral("6.5")), 1);
    // Hidden columns are not printed by the table, yet expressions read them.
    QCOMPARE(countText(page, QStringLiteral("商品列表 隐藏1")), 1);
    QVERIFY(!findText(page, QStringLiteral("隐藏2")));
    // 1 title, 4 column titles, 3 rows of 4 visible cells, and 4 items in the total row.
    QCOMPARE(int(page.items.size()), 1 + 4 + 3 * 4 + 4);
}

void TestLayout::tableFromQuery()
{
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("report"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral(
            "CREATE TABLE CKJH_2 (BillCode TEXT, SpCode TEXT, SpQty REAL, SH INTEGER)")));
        QVERIFY(q.exec(
            QStringLiteral("INSERT INTO CKJH_2 VALUES ('JH1', 'K1', 2, 1), ('JH1', 'K2', 3.5, 2), "
                           "('JH2', 'K3', 1, 1)")));
        // The column aliases become the ReportTable's column names. Only JH1's two rows match,
        // ordered by SH.
        QVERIFY(q.prepare(
            QStringLiteral("SELECT SpCode AS 款号款式, SpQty AS 数量, SH AS 序号 FROM CKJH_2 "
                           "WHERE BillCode=:sCode ORDER BY SH")));
        q.bindValue(QStringLiteral(":sCode"), QStringLiteral("JH1"));
        QVERIFY(q.exec());
        Db::Query rows(std::move(q));
        const auto lines = ReportTable::fromQuery(rows);
        QCOMPARE(lines->columnCount(), 3);
        QCOMPARE(lines->columnName(0), QStringLiteral("款号款式"));
        QCOMPARE(lines->rowCount(), 2);
        ReportData data;
        data.setDataSet(QStringLiteral("从表"), lines);
        QString error;
        // The first row's 款号款式 is K1, SUM of 数量 is 2 + 3.5 = 5.5, and COUNT() gives the 2 rows.
        QCOMPARE(evaluateText(QStringLiteral("[从表.款号款式] [SUM(从表.数量)] [COUNT()]"), data,
                              &error),
                 QStringLiteral("K1 5.5 2"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("report"));
}

void TestLayout::blankRowsPadTheBill()
{
    ReportData data = Fixture::bill(3);
    auto blank = std::make_shared<ReportTable>(QStringList{QStringLiteral("MyName")});
    // 8 empty rows pad the 3 bill lines to 11 rows.
    for (int i = 0; i < 11 - 3; ++i)
        blank->addRow({QVariant()});
    data.setDataSet(QStringLiteral("空表"), blank);
    ReportTemplate t = Fixture::a4();
    ReportObject empty = text(QStringLiteral("E"), 0, 0, 190, 6, QStringLiteral("[空表.MyName]"));
    empty.frame = FrameAll;
    t.bands = {
        band(BandKind::DetailData, 6,
             {text(QStringLiteral("L"), 0, 0, 190, 6, QStringLiteral("[Line#] [从表.商品名称]"))},
             QStringLiteral("从表")),
        band(BandKind::DetailData, 6, {empty}, QStringLiteral("空表"))};
    const PreparedReport report = prepared(t, data);
    const PreparedPage &page = report.pages[0];
    // 3 line items plus 8 framed empty items, all on one page.
    QCOMPARE(int(page.items.size()), 11);
    QCOMPARE(page.items[2].lines.value(0), QStringLiteral("3 真丝衬衫"));
    // The eleventh row starts at 10 (top margin) + 10 rows × 6 = 70.
    QCOMPARE(page.items[10].rect.top(), 10.0 + 10 * 6);
    // A null value prints as empty text, yet the framed item is still placed.
    QCOMPARE(page.items[10].lines.value(0), QString());
}

void TestLayout::masterRowsWithoutDetail()
{
    ReportTemplate t = Fixture::a4();
    t.bands = {band(BandKind::ColumnHeader, 5,
                    {text(QStringLiteral("H"), 0, 0, 50, 5, QStringLiteral("款号"))}),
               band(BandKind::MasterData, 5,
                    {text(QStringLiteral("C"), 0, 0, 50, 5, QStringLiteral("[从表.款号款式]"))},
                    QStringLiteral("从表")),
               band(BandKind::PageFooter, 5,
                    {text(QStringLiteral("F"), 0, 0, 100, 5,
                          QStringLiteral("[COUNT()]行 [SUM(从表.SpMoney)]"))})};
    // 272 mm above the footer: the header and 53 rows of 5 mm.
    const PreparedReport report = prepared(t, Fixture::bill(100));
    // 100 rows split as 53 + 47.
    QCOMPARE(report.pageCount(), 2);
    QCOMPARE(countText(report.pages[0], QStringLiteral("款号")), 1);
    QCOMPARE(countText(report.pages[1], QStringLiteral("款号")), 1);
    QCOMPARE(countText(report.pages[0], QStringLiteral("K0053")), 1);
    QCOMPARE(countText(report.pages[1], QStringLiteral("K0054")), 1);
    // first is the sum of n + 0.25 over rows 1 to 53, the expected page 1 subtotal.
    double first = 0;
    for (int i = 1; i <= 53; ++i)
        first += i + 0.25;
    // COUNT() and SUM in the page footer count only the rows on their own page.
    QCOMPARE(countText(report.pages[0], QStringLiteral("53行 ") + ReportFormat::plainNumber(first)),
             1);
    // Rows 1 to 100 sum to 5050 plus 100 × 0.25 = 25; page 2 holds what remains after page 1's
    // share.
    QCOMPARE(countText(report.pages[1],
                       QStringLiteral("47行 ") + ReportFormat::plainNumber(5050 + 25 - first)),
             1);
}

// Each row pairs a broken template with a fragment its error message must contain. t is reused,
// and each row replaces its bands.
void TestLayout::prepareErrors_data()
{
    QTest::addColumn<ReportTemplate>("report");
    QTest::addColumn<QString>("message");

    ReportTemplate t = Fixture::a4();
    t.bands = {band(BandKind::ReportTitle, 10,
                    {text(QStringLiteral("Memo9"), 0, 0, 50, 5, QStringLiteral("[从表.Nope]"))})};
    QTest::newRow("unknown field")
        << t
        << QStringLiteral("报表对象“Memo9”：表达式“从表.Nope”有误：数据集“从表”没有字段“Nope”");

    // A detail band over 明细, a data set the data never supplies.
    t.bands = {band(BandKind::DetailData, 5, {}, QStringLiteral("明细"))};
    QTest::newRow("unbound data set") << t << QStringLiteral("数据集“明细”没有数据");

    t.bands = {
        band(BandKind::ReportSummary, 5,
             {text(QStringLiteral("Sum"), 0, 0, 50, 5, QStringLiteral("[Total(从表.SpMoney)]"))})};
    QTest::newRow("unknown function") << t << QStringLiteral("未知的函数“Total”");

    ReportObject field;
    field.kind = ObjectKind::Field;
    field.name = QStringLiteral("F1");
    field.dataSet = QStringLiteral("主表");
    field.field = QStringLiteral("NoSuchField");
    t.bands = {band(BandKind::ReportTitle, 5, {field})};
    QTest::newRow("field object") << t << QStringLiteral("没有字段“NoSuchField”");

    ReportObject image;
    image.kind = ObjectKind::Image;
    image.name = QStringLiteral("Logo");
    // 15 bytes that look like the start of a PNG but are not a valid image.
    image.image = QByteArray("\x89PNG not really", 15);
    t.bands = {band(BandKind::ReportTitle, 5, {image})};
    QTest::newRow("broken image") << t << QStringLiteral("报表对象“Logo”：图片数据无效");

    ReportObject table;
    table.kind = ObjectKind::Table;
    table.name = QStringLiteral("Grid");
    table.dataSet = QStringLiteral("从表");
    t.bands = {band(BandKind::ReportTitle, 5, {table})};
    // An automatic table outside a data band.
    QTest::newRow("table outside data") << t << QStringLiteral("自动表格“Grid”只能放在数据区域里");

    table.dataSet = QStringLiteral("主表");
    // The table's data set differs from the one its band runs over.
    t.bands = {band(BandKind::DetailData, 5, {table}, QStringLiteral("从表"))};
    QTest::newRow("table of another data set")
        << t << QStringLiteral("与所在区域的数据集“从表”不同");
}

void TestLayout::prepareErrors()
{
    QFETCH(ReportTemplate, report);
    QFETCH(QString, message);
    PreparedReport out;
    // One page is put in beforehand so the test can check that a failed prepare leaves out as it
    // was.
    out.pages.resize(1);
    QString error;
    QVERIFY(!ReportEngine::prepare(report, Fixture::bill(2), &out, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QCOMPARE(out.pageCount(), 1); // untouched
}

void TestLayout::bandTallerThanPage()
{
    ReportTemplate t = Fixture::a4();
    // A 500 mm band is taller than A4. Each row still gets its own page, and prepare neither fails
    // nor loops.
    t.bands = {band(BandKind::DetailData, 500,
                    {text(QStringLiteral("L"), 0, 0, 50, 5, QStringLiteral("[从表.款号款式]"))},
                    QStringLiteral("从表"))};
    const PreparedReport report = prepared(t, Fixture::bill(3));
    QCOMPARE(report.pageCount(), 3);
    for (int p = 0; p < 3; ++p)
        QCOMPARE(countText(report.pages[size_t(p)],
                           QStringLiteral("K%1").arg(p + 1, 4, 10, QLatin1Char('0'))),
                 1);
}

// A hand-edited file may give any object any attribute: a text naming a field that does not
// exist still prints.
void TestLayout::strayAttributesAreHarmless()
{
    ReportTemplate t = Fixture::a4();
    ReportObject sum = text(QStringLiteral("S"), 0, 0, 50, 5, QStringLiteral("[SUM(从表.SpMoney)]"));
    // A text object given a data set and a field that does not exist; only its text expression
    // counts.
    sum.dataSet = QStringLiteral("从表");
    sum.field = QStringLiteral("Nope");
    ReportObject line;
    line.kind = ObjectKind::Line;
    // A line object with a negative size and an unclosed bracket in its text must not make prepare
    // fail.
    line.geometry = QRectF(0, 5, -20, -3);
    line.text = QStringLiteral("[not an expression");
    t.bands = {band(BandKind::ReportSummary, 10, {sum, line})};
    const PreparedReport report = prepared(t, Fixture::bill(2));
    QCOMPARE(report.pageCount(), 1);
    // The sum of the two rows: 1.25 + 2.25 = 3.5.
    QCOMPARE(countText(report.pages[0], QStringLiteral("3.5")), 1);
}

// What an object looks like in print comes from its template attributes through one mapping,
// the one the designer draws with: every attribute arrives, and a rectangle is always framed.
void TestLayout::printedLookIsTheObjects_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("frame");         // in the template
    QTest::addColumn<int>("printedFrame");
    QTest::newRow("text") << int(ObjectKind::Text) << int(FrameLeft | FrameBottom)
                          << int(FrameLeft | FrameBottom);
    QTest::newRow("text without frame") << int(ObjectKind::Text) << 0 << 0;
    // A rectangle prints framed on all sides even with frame 0.
    QTest::newRow("rectangle") << int(ObjectKind::Rect) << 0 << int(FrameAll);
    QTest::newRow("line") << int(ObjectKind::Line) << int(FrameTop) << int(FrameTop);
}

void TestLayout::printedLookIsTheObjects()
{
    QFETCH(int, kind);
    QFETCH(int, frame);
    QFETCH(int, printedFrame);
    ReportObject o = text(QStringLiteral("O"), 5, 2, 60, 8, QStringLiteral("标题 2024"));
    o.kind = ObjectKind(kind);
    o.font.size = 14;
    o.font.bold = true;
    o.font.italic = true;
    o.hAlign = HAlign::Right;
    o.vAlign = VAlign::Bottom;
    o.textColor = QColor(200, 0, 0);
    o.fillColor = QColor(255, 255, 0);
    o.frame = frame;
    o.lineWidth = 0.6;
    o.lineColor = QColor(0, 0, 180);
    o.keepAspect = false;
    o.showText = false;
    ReportTemplate t = Fixture::a4();
    t.bands = {band(BandKind::ReportTitle, 20, {o})};
    const PreparedReport report = prepared(t, Fixture::bill(1));
    QCOMPARE(report.pageCount(), 1);
    QCOMPARE(report.pages[0].items.size(), size_t(1));
    const PreparedStyle &printed = *report.pages[0].items[0].style;
    // Every attribute is checked both on the printed item's style and on the style computed
    // straight from the object, so the two cannot drift apart.
    const PreparedStyle shared = reportStyleOf(o);
    for (const PreparedStyle *style : {&printed, &shared}) {
        QCOMPARE(int(style->kind), kind);
        QCOMPARE(style->font, reportFont(o.font));
        QCOMPARE(style->font.pointSizeF(), 14.0);
        QVERIFY(style->font.bold() && style->font.italic());
        QCOMPARE(style->hAlign, HAlign::Right);
        QCOMPARE(style->vAlign, VAlign::Bottom);
        QCOMPARE(style->textColor, QColor(200, 0, 0));
        QCOMPARE(style->fillColor, QColor(255, 255, 0));
        QCOMPARE(style->frame, printedFrame);
        QCOMPARE(style->lineWidth, 0.6);
        QCOMPARE(style->lineColor, QColor(0, 0, 180));
        QCOMPARE(style->keepAspect, false);
        QCOMPARE(style->showText, false);
    }
}

void TestLayout::tooManyPagesIsRefused()
{
    ReportTemplate t = Fixture::a4();
    // An empty 200 mm detail band fits one row per A4 page, so MaxPages + 5 rows need more pages
    // than allowed.
    t.bands = {band(BandKind::DetailData, 200, {}, QStringLiteral("从表"))};
    PreparedReport report;
    QString error;
    QVERIFY(!ReportEngine::prepare(t, Fixture::bill(ReportEngine::MaxPages + 5), &report, &error));
    // The message must quote the limit as 20000.
    QVERIFY2(error.contains(QStringLiteral("报表超过 20000 页")), qPrintable(error));
}

void TestLayout::progressCountsEveryRow_data()
{
    addLayoutKinds();
}

void TestLayout::progressCountsEveryRow()
{
    QFETCH(QString, kind);
    QFETCH(int, lines);
    QFETCH(qint64, rows);

    QList<QPair<qint64, qint64>> calls;
    PreparedReport report;
    QString error;
    // Given a callback, prepare returns a WorkResult. The callback returns true to keep going.
    QCOMPARE(ReportEngine::prepare(layoutKind(kind), Fixture::bill(lines), &report, &error,
                                   [&](qint64 done, qint64 total) {
                                       calls.append({done, total});
                                       return true;
                                   }),
             WorkResult::Done);
    // From nothing, one row at a time, to every row, the total known from the start.
    QCOMPARE(calls.size(), rows + 1);
    // Call i reports (i, rows). A bill of 1000 gives (0, 1000) through (1000, 1000): 1001 calls.
    for (qsizetype i = 0; i < calls.size(); ++i)
        QCOMPARE(calls[i], qMakePair(qint64(i), rows));
    // Reporting changes nothing in the pages.
    const PreparedReport plain = prepared(layoutKind(kind), Fixture::bill(lines));
    QCOMPARE(report.pageCount(), plain.pageCount());
    for (int p = 0; p < plain.pageCount(); ++p)
        QCOMPARE(report.pages[size_t(p)].text(), plain.pages[size_t(p)].text());
}

void TestLayout::cancelledLayoutHasNoPages_data()
{
    addLayoutKinds();
}

void TestLayout::cancelledLayoutHasNoPages()
{
    QFETCH(QString, kind);
    QFETCH(int, lines);
    QFETCH(qint64, rows);

    // Stopped before the first row, after it, half-way and at the last row.
    for (qint64 stopAt : {qint64(0), qint64(1), rows / 2, rows}) {
        // With 0 rows the list is {0, 1, 0, 0}. The 1 is skipped and stopAt 0 runs three times.
        if (stopAt > rows)
            continue;
        qint64 calls = 0;
        PreparedReport report;
        QString error;
        const WorkResult result =
            ReportEngine::prepare(layoutKind(kind), Fixture::bill(lines), &report, &error,
                                  [&](qint64, qint64) { return calls++ < stopAt; });
        QCOMPARE(result, WorkResult::Cancelled);
        QCOMPARE(calls, stopAt + 1); // nothing laid out after the cancel
        QCOMPARE(report.pageCount(), 0);
        // After a cancel the shared styles stay unset as well.
        QVERIFY(!report.styles);
    }
}

// Generates main for this test object. The moc include is needed because Q_OBJECT is declared in
// this .cpp file.
QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
