// The report engine at the sizes a shop prints: a purchase bill of 1,000 lines to PDF
// (goal under 1 s) and 500 barcode labels to PDF (goal under 2 s), both on a label printer's
// one-label pages and on 3 x 8 sheets, the first print (fonts loaded) apart from the later ones.
// Run: bench_report [lines] [labels]   (BENCH_KEEP=1 keeps the PDF files and prints their folder)
#include "benchsupport.h"
#include "report/reportdata.h"
#include "report/reportengine.h"
#include "report/reportrender.h"
#include "report/reporttemplate.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

// Text objects are created with frames on all sides. Callers that want no border set frame to 0
// afterwards.
ReportObject text(double x, double y, double w, double h, const QString &content,
                  HAlign align = HAlign::Left)
{
    ReportObject o;
    o.kind = ObjectKind::Text;
    o.geometry = QRectF(x, y, w, h);
    o.text = content;
    o.hAlign = align;
    o.frame = FrameAll;
    return o;
}

// dataSet is left empty for bands that are not driven by a data table.
ReportBand band(BandKind kind, double height, const QList<ReportObject> &objects,
                const QString &dataSet = QString())
{
    ReportBand b;
    b.kind = kind;
    b.height = height;
    b.objects = objects;
    b.dataSet = dataSet;
    return b;
}

ReportTemplate billTemplate()
{
    ReportTemplate t;
    ReportObject title = text(0, 0, 190, 10, QStringLiteral("采购进货单"), HAlign::Center);
    title.font.size = 16;
    title.frame = 0;
    const QStringList fields = {QStringLiteral("序号"),     QStringLiteral("款号款式"),
                                QStringLiteral("商品名称"), QStringLiteral("颜色"),
                                QStringLiteral("尺码"),     QStringLiteral("数量"),
                                QStringLiteral("单价"),     QStringLiteral("金额")};
    // The widths add up to 190, the same width as the title and the header texts, so the columns
    // span the full row.
    const double widths[] = {12, 28, 50, 20, 16, 20, 20, 24};
    QList<ReportObject> header, row;
    double x = 0;
    for (int i = 0; i < fields.size(); ++i) {
        header.append(text(x, 0, widths[i], 7, fields[i], HAlign::Center));
        // Each cell refers to the detail table by the same Chinese column name that billData uses.
        // Columns 5 and up (数量, 单价, 金额) are right-aligned, and columns 6 and up also get the money
        // format.
        ReportObject cell = text(x, 0, widths[i], 6, QStringLiteral("[从表.%1]").arg(fields[i]),
                                 i >= 5 ? HAlign::Right : HAlign::Left);
        if (i >= 6)
            cell.format = QStringLiteral("#,##0.00");
        // Only column 2, the goods name, wraps and grows. The band's canGrow lets that row become
        // taller than 6.
        cell.wordWrap = cell.canGrow = i == 2;
        row.append(cell);
        x += widths[i];
    }
    ReportBand detail = band(BandKind::DetailData, 6, row, QStringLiteral("从表"));
    detail.canGrow = true;
    ReportObject pageSum =
        text(0, 1, 120, 6, QStringLiteral("本页小计：[FormatFloat('#,##0.00', SUM(从表.金额))]"));
    pageSum.frame = 0;
    ReportObject pageNo =
        text(120, 1, 70, 6, QStringLiteral("第[Page#]页 共[TotalPages#]页"), HAlign::Right);
    pageNo.frame = 0;
    // The band order is title, column header, detail rows, page footer with the per-page subtotal
    // and page number, then the summary with the total and its 大写 form.
    t.bands = {
        band(BandKind::ReportTitle, 30,
             {title, text(0, 12, 95, 7, QStringLiteral("单号：[主表.BillCode]")),
              text(95, 12, 95, 7, QStringLiteral("日期：[主表.dDate]")),
              text(0, 20, 190, 7, QStringLiteral("供应商：[主表.TheUnit]    [CompanyName]"))}),
        band(BandKind::ColumnHeader, 7, header),
        detail,
        band(BandKind::PageFooter, 8, {pageSum, pageNo}),
        band(BandKind::ReportSummary, 16,
             {text(0, 1, 190, 7, QStringLiteral("合计：[FormatFloat('#,##0.00', SUM(从表.金额))]")),
              text(0, 8, 190, 7, QStringLiteral("大写：[SmallToBig(SUM(从表.金额))]"))}),
    };
    return t;
}

ReportData billData(int lines)
{
    auto header = std::make_shared<ReportTable>(QStringList{
        QStringLiteral("BillCode"), QStringLiteral("dDate"), QStringLiteral("TheUnit")});
    header->addRow(
        {QStringLiteral("JH20240301001"), QDate(2024, 3, 1), QStringLiteral("杭州丝绸厂")});
    auto detail = std::make_shared<ReportTable>(
        QStringList{QStringLiteral("序号"), QStringLiteral("款号款式"), QStringLiteral("商品名称"),
                    QStringLiteral("颜色"), QStringLiteral("尺码"), QStringLiteral("数量"),
                    QStringLiteral("单价"), QStringLiteral("金额")});
    detail->reserve(lines);
    for (int i = 1; i <= lines; ++i) {
        // The rows are deterministic. For i = 3: qty = 1 + 3 % 5 = 4, price = 50 + (111 % 400) / 4
        // = 77.75, amount = 311.
        const double qty = 1 + i % 5;
        const double price = 50 + (i * 37 % 400) / 4.0;
        detail->addRow({i, QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')),
                        i % 10 == 0 ? QStringLiteral("真丝印花长袖衬衫（春季新款）配同色系腰带")
                                    : QStringLiteral("真丝衬衫"),
                        QStringLiteral("白色"), QStringLiteral("XL"), qty, price, qty * price});
    }
    ReportData data;
    // The names 主表 and 从表 must match the prefixes used in billTemplate's bracketed fields.
    data.setDataSet(QStringLiteral("主表"), header);
    data.setDataSet(QStringLiteral("从表"), detail);
    data.setVariable(ReportVariables::CompanyCategory, QStringLiteral("CompanyName"),
                     QStringLiteral("米瑞洛服饰"));
    return data;
}

ReportTemplate labelTemplate(bool sheet)
{
    ReportTemplate t;
    t.page.labels = true;
    if (sheet) {
        t.page.width = 210;
        t.page.height = 297;
        t.page.leftMargin = 4.5;
        t.page.topMargin = 8.5;
        t.page.rightMargin = t.page.bottomMargin = 0;
        t.page.label = {3, 8, 66, 35, 2.5, 0};
    } else {
        t.page.width = 40;
        t.page.height = 30;
        t.page.leftMargin = t.page.topMargin = t.page.rightMargin = t.page.bottomMargin = 0;
        t.page.label = {1, 1, 40, 30, 0, 0};
    }
    // Every object is inset by 1 on each side of the label width. The label height is reused below
    // as the band height, so each data row fills one label.
    const double w = t.page.label.width;
    ReportObject name = text(1, 1, w - 2, 5, QStringLiteral("[从表.SpName] [从表.SpSize]"));
    name.frame = 0;
    ReportObject price =
        text(1, 6, w - 2, 4, QStringLiteral("零售价：[FormatFloat('0.00', 从表.SpPosPrice)]"));
    price.frame = 0;
    ReportObject code;
    code.kind = ObjectKind::Barcode;
    // The barcode spans 11 to 28, which stays inside the 30-high one-label page.
    code.geometry = QRectF(1, 11, w - 2, 17);
    code.symbology = Symbology::Code128;
    code.text = QStringLiteral("[从表.SpSN]");
    code.font.size = 7;
    t.bands = {band(BandKind::MasterData, t.page.label.height, {name, price, code},
                    QStringLiteral("从表"))};
    return t;
}

ReportData labelData(int labels)
{
    auto rows = std::make_shared<ReportTable>(
        QStringList{QStringLiteral("SpCode"), QStringLiteral("SpName"), QStringLiteral("SpSN"),
                    QStringLiteral("SpSize"), QStringLiteral("SpPosPrice")});
    for (int i = 0; i < labels; ++i) {
        // SpCode changes every 6 rows. For i = 2, the SN is "69" plus 1000014 padded to ten
        // digits: 690001000014.
        rows->addRow({QStringLiteral("K%1").arg(i / 6, 4, 10, QLatin1Char('0')),
                      QStringLiteral("真丝衬衫"),
                      QStringLiteral("69%1").arg(1000000 + i * 7, 10, 10, QLatin1Char('0')),
                      QStringLiteral("XL"), 199.0});
    }
    ReportData data;
    data.setDataSet(QStringLiteral("主表"), rows);
    // The same table is registered under both names; the label band reads 从表.
    data.setDataSet(QStringLiteral("从表"), rows);
    return data;
}

// prepare and pdf hold seconds; pages and bytes describe the result of that run.
struct Timing
{
    double prepare = 0;
    double pdf = 0;
    int pages = 0;
    qint64 bytes = 0;
};

// Layout and PDF writing are timed separately. On either failure the error goes to stderr and
// false is returned, leaving out only partly filled.
bool measure(const ReportTemplate &t, const ReportData &data, const QString &file, int dpi,
             Timing *out)
{
    QElapsedTimer timer;
    timer.start();
    PreparedReport report;
    QString error;
    if (!ReportEngine::prepare(t, data, &report, &error)) {
        std::fprintf(stderr, "prepare failed: %s\n", qPrintable(error));
        return false;
    }
    out->prepare = timer.nsecsElapsed() / 1e9;
    timer.restart();
    if (!ReportRenderer::writePdf(report, file, &error, dpi)) {
        std::fprintf(stderr, "PDF failed: %s\n", qPrintable(error));
        return false;
    }
    out->pdf = timer.nsecsElapsed() / 1e9;
    out->pages = report.pageCount();
    // The size is read from the file just written, after writePdf has returned.
    out->bytes = QFileInfo(file).size();
    return true;
}

// The first run pays for loading fonts; the next runs are what a shop waits for from its
// second print on.
bool bench(Bench::Table &table, const QString &what, const ReportTemplate &t, const ReportData &data,
           const QString &file, int dpi, double goalMs)
{
    Timing first;
    if (!measure(t, data, file, dpi, &first))
        return false;
    QList<double> later;
    // Five later runs are timed, each as layout plus PDF converted to milliseconds. Any failure
    // stops the whole bench.
    for (int i = 0; i < 5; ++i) {
        Timing run;
        if (!measure(t, data, file, dpi, &run))
            return false;
        later << (run.prepare + run.pdf) * 1000;
    }
    // The page count and size come from the first run; KB uses integer division, so 1,500 bytes
    // shows as 1.
    const QString size = QStringLiteral(" (%1 pages, %2 KB)").arg(first.pages).arg(first.bytes / 1024);
    // The first print gets no range, so it is shown without a goal.
    table.add(what + QStringLiteral(", first print"), {(first.prepare + first.pdf) * 1000}, {}, {});
    table.add(what + size, later, {}, {0, goalMs});
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // offscreen is used only when the caller has set no platform, so the bench runs without a
    // display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Non-numeric or smaller arguments become 1, since atoi gives 0 for text.
    const int lines = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int labels = argc > 2 ? std::max(1, atoi(argv[2])) : 500;
    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::printf("PDF files in %s\n", qPrintable(dir.path()));
    }

    Bench::Table table(QStringLiteral("Printing to PDF: layout and output"));
    // && stops at the first bench that fails, so later reports are skipped and ran is false.
    const bool ran =
        bench(table, QStringLiteral("bill, %1 lines, 600 dpi").arg(lines), billTemplate(), billData(lines),
              dir.filePath(QStringLiteral("bill.pdf")), 600, 1000)
        && bench(table, QStringLiteral("labels, %1 x 1 per page, 203 dpi").arg(labels), labelTemplate(false),
                 labelData(labels), dir.filePath(QStringLiteral("labels.pdf")), 203, 2000)
        && bench(table, QStringLiteral("labels, %1 on 3 x 8 sheets, 600 dpi").arg(labels), labelTemplate(true),
                 labelData(labels), dir.filePath(QStringLiteral("sheets.pdf")), 600, 2000);
    table.print();
    // Exits 0 only when every bench ran and the table's allMet check passes.
    return ran && table.allMet() ? 0 : 1;
}
