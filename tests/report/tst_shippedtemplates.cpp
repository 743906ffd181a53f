// The templates shipped in resources/shipped/Reports: each loads, is stored in the form the
// designer writes, and prints a real document from sample data with the column aliases and
// variables the program gives it. Read back from the PDF with pdftotext; labels rasterised
// with pdftoppm and their barcodes decoded with zbarimg.
#include "core/app/appstate.h"
#include "core/util/routines.h"
#include "externaltools.h"
#include "pdfcontents.h"
#include "report/reportdata.h"
#include "report/reportengine.h"
#include "report/reportformat.h"
#include "report/reportrender.h"
#include "report/reportvariables.h"
#include "report/templatexml.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>

namespace {

// Dataset names under which every test registers the header row (Main) and the line or label rows
// (Detail); the texts the tests expect only print if the shipped templates read their data under
// these two names.
const QString Main = QStringLiteral("主表");
const QString Detail = QStringLiteral("从表");
// Set as CompanyName by addVariables; bills, the receipt, the standard label and the generic list
// all expect it printed.
const QString Company = QStringLiteral("杭州米瑞洛服饰有限公司");

QString folder()
{
    // QFINDTESTDATA gives an empty string when the folder cannot be found, which initTestCase
    // reports before any other test runs.
    return QFINDTESTDATA("../../resources/shipped/Reports");
}

// Ideographs that some faces draw with the glyph of a Kangxi radical (金 and ⾦, 长 and ⻓); a
// PDF that maps the glyph back to the radical is not found when the ideograph is searched for.
const QString RadicalTwins = QStringLiteral("金额演示长门见言走车马高");

// Builds a table with one column per pair, in the order given, and a single row holding the pair
// values in the same order; callers then wrap it in a ReportCurrentRow at row 0 to form a bill
// header.
std::shared_ptr<ReportTable> table(const QList<std::pair<QString, QVariant>> &row)
{
    QStringList names;
    QVariantList values;
    for (const auto &[name, value] : row) {
        names << name;
        values << value;
    }
    auto t = std::make_shared<ReportTable>(names);
    t->addRow(values);
    return t;
}

// What the program sets after loading a template.
void addVariables(ReportData &data, const QString &reportName)
{
    // Sample company details; standardVariables derives the variable set from them and from the
    // line count.
    AppState state;
    state.CompanyName = Company;
    state.CompanyAddr = QStringLiteral("杭州市上城区清泰街88号");
    state.CompanyPhone = QStringLiteral("0571-86001234");
    state.CompanyFax = QStringLiteral("0571-86001235");
    // The Detail row count is read here, so Detail must be set on data before this call, as
    // billData and receipt do; without a Detail dataset the count passed on is 0.
    const ReportDataSet *detail = data.dataSet(Detail);
    data.clearVariables();
    data.addVariables(ReportVariables::standardVariables(state, detail ? detail->rowCount() : 0));
    // The report name is the bill title, which bills() expects to find exactly once in the PDF.
    data.setVariable(ReportVariables::SoftwareCategory, QStringLiteral("ReportName"), reportName);
    // Fixed print time, so bills() can expect the print-time text with this exact date and minute.
    data.setPrintTime(QDateTime(QDate(2024, 3, 6), QTime(10, 15)));
}

// A bill as the program prints it: the header row, the lines under their aliases.
struct BillCase
{
    // Document name; empty for any name billCase does not know, which bills() rejects.
    QString title;
    QList<std::pair<QString, QVariant>> header;
    QStringList lineColumns;
    // Returns one value per entry of lineColumns, in that order, so the two must be kept in step
    // when either changes.
    std::function<QVariantList(int)> line; // line i, from 1
    // Left empty for stock counts and transfers; bills() then skips the amount checks and never
    // calls amount.
    QString amountColumn;                  // the amount in capitals, when the bill has one
    std::function<double(int)> amount;     // that column of line i
    QStringList expected;                  // header texts and labels
};

// Fields every bill header carries; OperMan and SHMan print as the maker and checker that bills()
// expects on every bill, and CKName is the warehouse.
const QList<std::pair<QString, QVariant>> CommonHeader = {
    {QStringLiteral("dDate"), QDate(2024, 3, 5)},
    {QStringLiteral("OperMan"), QStringLiteral("admin")},
    {QStringLiteral("SHMan"), QStringLiteral("赵会计")},
    {QStringLiteral("CKName"), QStringLiteral("总仓")},
};

// Purchase and sales bills; man and note are the header field names of the person and the note,
// which differ per template, while partnerLabel and stockLabel are the printed label texts. The
// note holds RadicalTwins so that a face mapping glyphs to radicals fails the text search.
BillCase tradeCase(const QString &code, const QString &title, const QString &man,
                   const QString &note, const QString &partnerLabel, const QString &stockLabel)
{
    BillCase c;
    c.title = title;
    c.header = CommonHeader;
    c.header += {{QStringLiteral("BillCode"), code},
                 {QStringLiteral("TheUnit"), QStringLiteral("广州锦绣服饰厂")},
                 {QStringLiteral("UnitMan"), QStringLiteral("陈经理")},
                 {QStringLiteral("UnitPhone"), QStringLiteral("020-81234567")},
                 {QStringLiteral("DBillCode"), QStringLiteral("HT-0088")},
                 {QStringLiteral("FpCode"), QStringLiteral("FP12345")},
                 {man, QStringLiteral("林小姐")},
                 {note, RadicalTwins}};
    c.lineColumns = QStringList{
        QStringLiteral("款号款式"), QStringLiteral("商品名称"), QStringLiteral("规格型号"),
        QStringLiteral("单位"),     QStringLiteral("单价"),     QStringLiteral("颜色"),
        QStringLiteral("尺码"),     QStringLiteral("数量"),     QStringLiteral("折扣"),
        QStringLiteral("折后价"),   QStringLiteral("金额"),     QStringLiteral("备注"),
        QStringLiteral("序号")};
    // Line i has code A0001 for i = 1 (four digits, zero padded), quantity i and amount 85 × i;
    // for 3 lines the amounts are 85, 170 and 255, total 510.
    c.line = [](int i) -> QVariantList {
        return {QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0')),
                QStringLiteral("碎花雪纺连衣裙"),
                QStringLiteral("常规款"),
                QStringLiteral("件"),
                100.0,
                QStringLiteral("黑色"),
                QStringLiteral("M"),
                double(i),
                0.85,
                85.0,
                85.0 * i,
                QString(),
                i};
    };
    // Sum of amount over the lines: 3 lines give 510, 45 lines give 85 × 1035 = 87975.
    c.amountColumn = QStringLiteral("金额");
    c.amount = [](int i) { return 85.0 * i; };
    // The date comes from the QDate in CommonHeader and must print as 2024-03-05; 85.00 and 0.85
    // check that the price keeps two decimals and the discount is not shown as a percentage.
    c.expected = {QStringLiteral("单据编号：") + code,
                  QStringLiteral("单据日期：2024-03-05"),
                  stockLabel + QStringLiteral("：总仓"),
                  partnerLabel + QStringLiteral("：广州锦绣服饰厂"),
                  QStringLiteral("联系人：陈经理"),
                  QStringLiteral("联系电话：020-81234567"),
                  QStringLiteral("原始单号：HT-0088"),
                  QStringLiteral("经手人：林小姐"),
                  QStringLiteral("备注：") + RadicalTwins,
                  QStringLiteral("折后价"),
                  QStringLiteral("碎花雪纺连衣裙"),
                  QStringLiteral("85.00"),
                  QStringLiteral("0.85")};
    return c;
}

// Stock-in and stock-out bills; remark is a third header field name beside man and note, and
// typeLabel is the printed label of the in/out type.
BillCase stockCase(const QString &code, const QString &title, const QString &man,
                   const QString &note, const QString &remark, const QString &typeLabel)
{
    BillCase c;
    c.title = title;
    c.header = CommonHeader;
    c.header += {{QStringLiteral("BillCode"), code},
                 {QStringLiteral("InOutType"), QStringLiteral("样品")},
                 {man, QStringLiteral("王建国")},
                 {note, RadicalTwins},
                 {remark, QStringLiteral("三月")}};
    c.lineColumns = QStringList{
        QStringLiteral("款号款式"), QStringLiteral("商品名称"), QStringLiteral("规格型号"),
        QStringLiteral("单位"),     QStringLiteral("颜色"),     QStringLiteral("尺码"),
        QStringLiteral("数量"),     QStringLiteral("单价"),     QStringLiteral("金额"),
        QStringLiteral("备注"),     QStringLiteral("序号")};
    // Every line has quantity 1.5, so fractional quantities are exercised, and amount 88 × 1.5 =
    // 132.
    c.line = [](int i) -> QVariantList {
        return {QStringLiteral("B%1").arg(i, 4, 10, QLatin1Char('0')),
                QStringLiteral("直筒牛仔裤"),
                QStringLiteral("常规款"),
                QStringLiteral("条"),
                QStringLiteral("白色"),
                QStringLiteral("L"),
                1.5,
                88.0,
                88.0 * 1.5,
                QStringLiteral("样"),
                i};
    };
    c.amountColumn = QStringLiteral("金额");
    // Constant per line: 3 lines total 396, 45 lines total 5940.
    c.amount = [](int) { return 132.0; };
    c.expected = {QStringLiteral("单据编号：") + code,
                  QStringLiteral("仓库：总仓"),
                  typeLabel + QStringLiteral("：样品"),
                  QStringLiteral("经手人：王建国"),
                  QStringLiteral("备注：") + RadicalTwins,
                  QStringLiteral("附注：三月"),
                  QStringLiteral("直筒牛仔裤"),
                  QStringLiteral("132.00")};
    return c;
}

// Income and expense bills; amountTitle is both a line column name and the expected column
// heading, and account and words are the printed labels of the bank account and the explanation.
BillCase feeCase(const QString &code, const QString &title, const QString &amountTitle,
                 const QString &man, const QString &note, const QString &remark,
                 const QString &account, const QString &words)
{
    BillCase c;
    c.title = title;
    c.header = CommonHeader;
    c.header += {{QStringLiteral("BillCode"), code},
                 {QStringLiteral("BankName"), QStringLiteral("工商银行")},
                 {QStringLiteral("BankCode"), QStringLiteral("6222021202001234567")},
                 {man, QStringLiteral("赵会计")},
                 {note, QStringLiteral("三月门店费用")},
                 {remark, RadicalTwins}};
    c.lineColumns = QStringList{QStringLiteral("费用项目"), amountTitle, QStringLiteral("备注"),
                                QStringLiteral("序号")};
    c.line = [](int i) -> QVariantList {
        // Line i is 水电费i with amount 100.25 × i; 3 lines total 601.5, 45 lines total 103758.75.
        return {QStringLiteral("水电费%1").arg(i), 100.25 * i, QStringLiteral("三月"), i};
    };
    c.amountColumn = amountTitle;
    c.amount = [](int i) { return 100.25 * i; };
    c.expected = {QStringLiteral("单据编号：") + code,
                  account + QStringLiteral("：工商银行 6222021202001234567"),
                  words + QStringLiteral("：三月门店费用"),
                  QStringLiteral("经手人：赵会计"),
                  QStringLiteral("备注：") + RadicalTwins,
                  QStringLiteral("水电费1"),
                  amountTitle};
    return c;
}

// Receipt and payment bills; amountTitles needs at least three entries (received so far,
// outstanding, this payment), read with at().
BillCase settleCase(const QString &code, const QString &title, const QString &partnerLabel,
                    const QString &man, const QString &note, const QString &account,
                    const QStringList &amountTitles)
{
    BillCase c;
    c.title = title;
    c.header = CommonHeader;
    c.header += {{QStringLiteral("BillCode"), code},
                 {QStringLiteral("TheUnit"), QStringLiteral("宁波时尚服装批发部")},
                 {QStringLiteral("BankName"), QStringLiteral("工商银行")},
                 {QStringLiteral("BankCode"), QStringLiteral("6222021202001234567")},
                 {man, QStringLiteral("林小姐")},
                 {note, RadicalTwins}};
    c.lineColumns = QStringList{QStringLiteral("业务单据号"), QStringLiteral("单据类型"),
                                QStringLiteral("单据金额"),   amountTitles.at(0),
                                amountTitles.at(1),           amountTitles.at(2),
                                QStringLiteral("备注"),       QStringLiteral("序号")};
    c.line = [](int i) -> QVariantList {
        return {QStringLiteral("SX.20240201-%1").arg(i, 5, 10, QLatin1Char('0')),
                QStringLiteral("销售出货单"),
                1000.0,
                200.0,
                800.0,
                800.0 - i,
                QString(),
                i};
    };
    // This payment, the third title, is 800 − i per line: 3 lines total 2394.
    c.amountColumn = amountTitles.at(2);
    c.amount = [](int i) { return 800.0 - i; };
    c.expected = {QStringLiteral("单据编号：") + code,
                  partnerLabel + QStringLiteral("：宁波时尚服装批发部"),
                  account + QStringLiteral("：工商银行 6222021202001234567"),
                  QStringLiteral("经手人：林小姐"),
                  QStringLiteral("备注：") + RadicalTwins,
                  QStringLiteral("SX.20240201-00001"),
                  QStringLiteral("1,000.00"),
                  amountTitles.at(0),
                  amountTitles.at(1)};
    return c;
}

// Maps a template name to its sample bill; the two sales templates share the SXMan and SxNote
// field names. Names matched by none of the branches fall through to a case with only CommonHeader
// and an empty title.
BillCase billCase(const QString &name)
{
    if (name == QStringLiteral("采购进货"))
        return tradeCase(QStringLiteral("JH.20240305-00001"), QStringLiteral("采购入库单"),
                         QStringLiteral("JhMan"), QStringLiteral("JhNote"),
                         QStringLiteral("供应商"), QStringLiteral("进货仓库"));
    if (name == QStringLiteral("采购退货"))
        return tradeCase(QStringLiteral("TH.20240305-00001"), QStringLiteral("采购退货单"),
                         QStringLiteral("ThMan"), QStringLiteral("ThNote"),
                         QStringLiteral("供应商"), QStringLiteral("退货仓库"));
    if (name == QStringLiteral("销售出货"))
        return tradeCase(QStringLiteral("SX.20240305-00001"), QStringLiteral("销售出货单"),
                         QStringLiteral("SXMan"), QStringLiteral("SxNote"), QStringLiteral("客户"),
                         QStringLiteral("出库仓库"));
    if (name == QStringLiteral("销售退货"))
        return tradeCase(QStringLiteral("ST.20240305-00001"), QStringLiteral("销售退货单"),
                         QStringLiteral("SXMan"), QStringLiteral("SxNote"), QStringLiteral("客户"),
                         QStringLiteral("退货仓库"));
    if (name == QStringLiteral("商品入库"))
        return stockCase(QStringLiteral("RK.20240305-00001"), QStringLiteral("其它入库单"),
                         QStringLiteral("RKMan"), QStringLiteral("RKNote"),
                         QStringLiteral("RKRemark"), QStringLiteral("入库类型"));
    if (name == QStringLiteral("商品出库"))
        return stockCase(QStringLiteral("CK.20240305-00001"), QStringLiteral("其它出库单"),
                         QStringLiteral("CKMan"), QStringLiteral("CKNote"),
                         QStringLiteral("CKRemark"), QStringLiteral("出库类型"));
    if (name == QStringLiteral("收入单"))
        return feeCase(QStringLiteral("SR.20240305-00001"), QStringLiteral("日常收入单"),
                       QStringLiteral("收入金额"), QStringLiteral("SRMan"),
                       QStringLiteral("SRNote"), QStringLiteral("SRRemark"),
                       QStringLiteral("收入帐户"), QStringLiteral("收入说明"));
    if (name == QStringLiteral("支出单"))
        return feeCase(QStringLiteral("ZC.20240305-00001"), QStringLiteral("日常支出单"),
                       QStringLiteral("支出金额"), QStringLiteral("ZCMan"),
                       QStringLiteral("ZCNote"), QStringLiteral("ZCRemark"),
                       QStringLiteral("支出帐户"), QStringLiteral("支出说明"));
    if (name == QStringLiteral("收款单"))
        return settleCase(
            QStringLiteral("SK.20240305-00001"), QStringLiteral("销售收款单"),
            QStringLiteral("客户"), QStringLiteral("SKMan"), QStringLiteral("SKNote"),
            QStringLiteral("收款帐户"),
            {QStringLiteral("已收金额"), QStringLiteral("未收金额"), QStringLiteral("本次收款")});
    if (name == QStringLiteral("付款单"))
        return settleCase(
            QStringLiteral("FK.20240305-00001"), QStringLiteral("采购付款单"),
            QStringLiteral("供应商"), QStringLiteral("FKMan"), QStringLiteral("FKNote"),
            QStringLiteral("付款帐户"),
            {QStringLiteral("已付金额"), QStringLiteral("未付金额"), QStringLiteral("本次付款")});
    // Stock counts and transfers have no amount column, so amountColumn and amount stay empty.
    BillCase c;
    c.header = CommonHeader;
    if (name == QStringLiteral("库存盘点")) {
        c.title = QStringLiteral("库存盘点单");
        c.header += {{QStringLiteral("BillCode"), QStringLiteral("PD.20240305-00001")},
                     {QStringLiteral("PDMan"), QStringLiteral("王建国")},
                     {QStringLiteral("PDNote"), RadicalTwins},
                     {QStringLiteral("PDRemark"), QStringLiteral("门店")}};
        c.lineColumns = QStringList{
            QStringLiteral("款号款式"), QStringLiteral("商品名称"), QStringLiteral("规格型号"),
            QStringLiteral("颜色"),     QStringLiteral("尺码"),     QStringLiteral("实际库存"),
            QStringLiteral("系统库存"), QStringLiteral("单位"),     QStringLiteral("损溢数量"),
            QStringLiteral("备注"),     QStringLiteral("序号")};
        // Each line counts 9 against a system stock of 10, a loss of −1.
        c.line = [](int i) -> QVariantList {
            return {QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')),
                    QStringLiteral("儿童卡通卫衣"),
                    QStringLiteral("常规款"),
                    QStringLiteral("粉色"),
                    QStringLiteral("110"),
                    9.0,
                    10.0,
                    QStringLiteral("件"),
                    -1.0,
                    QString(),
                    i};
        };
        c.expected = {QStringLiteral("单据编号：PD.20240305-00001"),
                      QStringLiteral("盘点仓库：总仓"),
                      QStringLiteral("经手人：王建国"),
                      QStringLiteral("备注：") + RadicalTwins,
                      QStringLiteral("系统库存"),
                      QStringLiteral("损溢数量"),
                      QStringLiteral("儿童卡通卫衣")};
    } else if (name == QStringLiteral("调拨单")) {
        c.title = QStringLiteral("仓库调拨单");
        c.header += {{QStringLiteral("BillCode"), QStringLiteral("DB.20240305-00001")},
                     {QStringLiteral("OutCKName"), QStringLiteral("总仓")},
                     {QStringLiteral("InCKName"), QStringLiteral("门店")},
                     {QStringLiteral("DBMan"), QStringLiteral("王建国")},
                     {QStringLiteral("DBNote"), RadicalTwins}};
        c.lineColumns = QStringList{
            QStringLiteral("款号款式"), QStringLiteral("商品名称"), QStringLiteral("规格型号"),
            QStringLiteral("单位"),     QStringLiteral("颜色"),     QStringLiteral("尺码"),
            QStringLiteral("数量"),     QStringLiteral("备注"),     QStringLiteral("序号")};
        c.line = [](int i) -> QVariantList {
            return {QStringLiteral("D%1").arg(i, 4, 10, QLatin1Char('0')),
                    QStringLiteral("商务长袖衬衫"),
                    QStringLiteral("修身款"),
                    QStringLiteral("件"),
                    QStringLiteral("红色"),
                    QStringLiteral("XL"),
                    3.0,
                    QString(),
                    i};
        };
        c.expected = {QStringLiteral("单据编号：DB.20240305-00001"),
                      QStringLiteral("调出仓库：总仓"),
                      QStringLiteral("调入仓库：门店"),
                      QStringLiteral("经手人：王建国"),
                      QStringLiteral("备注：") + RadicalTwins,
                      QStringLiteral("商务长袖衬衫")};
    }
    return c;
}

// The header becomes a ReportCurrentRow at row 0 of a one-row table, and the lines are numbered
// from 1 up to lines.
ReportData billData(const BillCase &c, int lines, const QString &reportName)
{
    auto detail = std::make_shared<ReportTable>(c.lineColumns);
    for (int i = 1; i <= lines; ++i)
        detail->addRow(c.line(i));
    ReportData data;
    data.setDataSet(Main, std::make_shared<ReportCurrentRow>(table(c.header), 0));
    data.setDataSet(Detail, detail);
    // Only the sales bill gets a third dataset of blank rows padding the bill to 11 rows: 3 lines
    // give 8 blank rows (i = 3 … 10), while 11 or more lines give none because the loop does not
    // run.
    if (reportName == QStringLiteral("销售出货")) {
        auto blank = std::make_shared<ReportTable>(QStringList{QStringLiteral("MyName")});
        for (int i = lines; i < 11; ++i)
            blank->addRow({QString()});
        data.setDataSet(QStringLiteral("空表"), blank);
    }
    // Last, because addVariables reads the Detail row count.
    addVariables(data, c.title);
    return data;
}

// The label table of the label window: one row per label.
std::shared_ptr<ReportTable> labelRows()
{
    // Three labels; the third has a 13-digit SpSN where the other two have shop codes, so labels()
    // expects it to decode as EAN-13 and the others as Code128. Its retail price 219.5 checks that
    // two decimals print. labels() expects one page per row whatever SpPrintQty holds.
    auto t = std::make_shared<ReportTable>(QStringList{
        QStringLiteral("SpCode"), QStringLiteral("SpName"), QStringLiteral("SpKg"),
        QStringLiteral("SpSN"), QStringLiteral("SpColor"), QStringLiteral("SpSize"),
        QStringLiteral("SpOutPrice"), QStringLiteral("SpPosPrice"), QStringLiteral("SpPrintQty")});
    t->addRow({QStringLiteral("A2301"), QStringLiteral("碎花雪纺连衣裙"), QStringLiteral("常规款"),
               QStringLiteral("A23010101"), QStringLiteral("黑色"), QStringLiteral("M"), 129.0,
               199.0, 1.0});
    t->addRow({QStringLiteral("B2410"), QStringLiteral("高腰长款马甲"), QStringLiteral("常规款"),
               QStringLiteral("B24100203"), QStringLiteral("白色"), QStringLiteral("XL"), 139.0,
               219.0, 2.0});
    t->addRow({QStringLiteral("B2410"), QStringLiteral("高腰长款马甲"), QStringLiteral("常规款"),
               QStringLiteral("6901234567892"), QStringLiteral("白色"), QStringLiteral("XL"), 139.0,
               219.5, 2.0});
    return t;
}

// Each bill template gets two rows in bills(); everyTemplateShips expects these, the label
// templates and three more as the exact set of files in the folder.
const QStringList BillTemplates = {
    QStringLiteral("采购进货"), QStringLiteral("采购退货"), QStringLiteral("销售出货"),
    QStringLiteral("销售退货"), QStringLiteral("商品入库"), QStringLiteral("商品出库"),
    QStringLiteral("库存盘点"), QStringLiteral("收入单"),   QStringLiteral("支出单"),
    QStringLiteral("收款单"),   QStringLiteral("付款单"),   QStringLiteral("调拨单")};
const QStringList LabelTemplates = {
    QStringLiteral("条码"),         QStringLiteral("条码名称"),         QStringLiteral("条码尺码"),
    QStringLiteral("条码名称单价"), QStringLiteral("条码名称尺码单价"), QStringLiteral("标准标签")};

} // namespace

// Each shipped template is checked: bills, the till receipt, the labels and the generic list are
// prepared from sample data and, where the external tools exist, checked in the written PDF.
class TestShippedTemplates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyTemplateShips();
    void bills_data();
    void bills();
    void salesBillBlankRows();
    void receipt();
    void labels_data();
    void labels();
    void genericList();
    void companyWithQuotes();

private:
    ReportTemplate load(const QString &name);
    PreparedReport prepare(const QString &name, const ReportData &data);
    // The PDF's text as pdftotext gives it; empty (and a skip or failure) without pdftotext.
    QString pdfText(const PreparedReport &report, const QString &name, int *pages);

    // Holds the PDFs and PNGs for the whole run; labels() finds its images by a name prefix, so
    // every base name written here must be distinct.
    QTemporaryDir m_dir;
};

void TestShippedTemplates::initTestCase()
{
    QVERIFY2(!folder().isEmpty(), "resources/shipped/Reports not found");
    QVERIFY(m_dir.isValid());
}

ReportTemplate TestShippedTemplates::load(const QString &name)
{
    // On a load failure only a warning is printed and a default template is returned; prepare then
    // fails and the page-count checks report it.
    ReportTemplate t;
    QString error;
    if (!TemplateXml::loadFile(folder() + QLatin1Char('/') + name + QStringLiteral(".xml"), &t,
                               &error))
        qWarning("%s", qPrintable(error));
    return t;
}

PreparedReport TestShippedTemplates::prepare(const QString &name, const ReportData &data)
{
    PreparedReport report;
    QString error;
    // A failing prepare leaves report as it was built, so the caller's pageCount checks catch it.
    if (!ReportEngine::prepare(load(name), data, &report, &error))
        qWarning("%s: %s", qPrintable(name), qPrintable(error));
    return report;
}

QString TestShippedTemplates::pdfText(const PreparedReport &report, const QString &name, int *pages)
{
    // The PDF stays in m_dir under name.pdf; bills() reopens the same file for pdffonts and
    // pdftotext -bbox.
    const QString pdf = m_dir.filePath(name + QStringLiteral(".pdf"));
    QString error;
    if (!ReportRenderer::writePdf(report, pdf, &error, 600, name)) {
        qWarning("%s", qPrintable(error));
        return {};
    }
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Without pdftotext the text is empty; every caller skips first, so a test only fails here if
    // the tool disappears in between.
    if (tool.isEmpty())
        return {};
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Waits up to 120 s; on a timeout whatever output was read so far is used.
    p.waitForFinished(120000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    if (pages)
        *pages = int(text.count(QLatin1Char('\f')));
    return text;
}

// A macro rather than a function because QSKIP must return from the test function itself.
#define SKIP_WITHOUT_PDFTOTEXT()                                                                   \
    do {                                                                                           \
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())                 \
            QSKIP("pdftotext is not installed");                                                   \
    } while (false)

// The failure message carries the whole extracted text; s_ is named so as not to clash with names
// in the calling test.
#define VERIFY_TEXTS(text, expected)                                                               \
    do {                                                                                           \
        for (const QString &s_ : expected) {                                                       \
            QVERIFY2((text).contains(s_),                                                          \
                     qPrintable(s_ + QStringLiteral(" missing in:\n") + (text)));                  \
        }                                                                                          \
    } while (false)

void TestShippedTemplates::everyTemplateShips()
{
    // The three non-bill, non-label templates are the receipt, the generic list and the bank
    // account statement.
    QStringList expected = BillTemplates + LabelTemplates;
    expected << QStringLiteral("前台小票") << QStringLiteral("通用报表")
             << QStringLiteral("银行帐户收支明细");
    QStringList files = QDir(folder()).entryList({QStringLiteral("*.xml")}, QDir::Files);
    // chop(4) removes ".xml", leaving the template name.
    for (QString &f : files)
        f.chop(4);
    files.sort();
    expected.sort();
    // Both lists are sorted, so a missing, extra or renamed file shows up as a difference.
    QCOMPARE(files, expected);

    for (const QString &name : std::as_const(expected)) {
        const QString path = folder() + QLatin1Char('/') + name + QStringLiteral(".xml");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        ReportTemplate t;
        QString error;
        QVERIFY2(TemplateXml::load(bytes, &t, &error), qPrintable(error));
        // The name stored inside each file must match its file name.
        QCOMPARE(t.name, name);
        // Stored as the designer stores it, so that a saved template differs only where it
        // was changed.
        QCOMPARE(TemplateXml::save(t), bytes);
        // The program carries the same file and installs it where it is missing.
        QFile shipped(QStringLiteral(":/shipped/Reports/") + name + QStringLiteral(".xml"));
        QVERIFY2(shipped.open(QIODevice::ReadOnly), qPrintable(shipped.fileName()));
        QVERIFY2(shipped.readAll() == bytes,
                 qPrintable(name + QStringLiteral(": the program's copy is out of date")));
    }
}

void TestShippedTemplates::bills_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lines");
    // Each template is run with 3 lines, which must fit on one page, and 45, which must spill onto
    // at least two.
    for (const QString &name : BillTemplates) {
        QTest::newRow(qPrintable(name + QStringLiteral(", 3 lines"))) << name << 3;
        QTest::newRow(qPrintable(name + QStringLiteral(", 45 lines"))) << name << 45;
    }
}

void TestShippedTemplates::bills()
{
    QFETCH(QString, name);
    QFETCH(int, lines);
    const BillCase c = billCase(name);
    QVERIFY(!c.title.isEmpty());
    const PreparedReport report = prepare(name, billData(c, lines, name));
    QVERIFY(report.pageCount() > 0);
    // A4 portrait.
    QCOMPARE(report.pages[0].size, QSizeF(210, 297));
    // The limit of 10 only asserts one page for the 3-line rows; what fits between 10 and 45 lines
    // is left open.
    if (lines <= 10)
        QCOMPARE(report.pageCount(), 1);
    else
        QVERIFY(report.pageCount() >= 2);

    SKIP_WITHOUT_PDFTOTEXT();
    int pages = 0;
    // The file name joins template name and line count, e.g. 采购进货45; the pdf path rebuilt below
    // must match it.
    const QString text = pdfText(report, name + QString::number(lines), &pages);
    QCOMPARE(pages, report.pageCount());
    const QString n = QString::number(report.pageCount());
    QStringList expected = c.expected;
    // Besides the case's own texts: company, title, phone, maker, checker, the first and the last
    // page footer (第n页 共n页), and the fixed print time.
    expected << Company << c.title << QStringLiteral("电话：0571-86001234")
             << QStringLiteral("制单人：admin") << QStringLiteral("审核人：赵会计")
             << QStringLiteral("第1页 共") + n + QStringLiteral("页")
             << QStringLiteral("第") + n + QStringLiteral("页 共") + n + QStringLiteral("页")
             << QStringLiteral("打印时间：2024-03-06 10:15");
    // For a 3-line trade bill the total is 510, so the capitals of 510 and ￥510.00 must both
    // appear.
    if (!c.amountColumn.isEmpty()) {
        double total = 0;
        for (int i = 1; i <= lines; ++i)
            total += c.amount(i);
        const QString figures = ReportFormat::formatNumber(total, QStringLiteral("#,##0.00"));
        expected << QStringLiteral("金额大写：") + SmallToBig(total)
                 << QStringLiteral("￥") + figures;
    }
    VERIFY_TEXTS(text, expected);
    // Every line, and the column titles on every page.
    QVERIFY2(text.contains(c.line(1).first().toString()), qPrintable(text));
    QVERIFY2(text.contains(c.line(lines).first().toString()), qPrintable(text));
    // The first column title occurs exactly once per page, so it must head every page and appear
    // nowhere else.
    QCOMPARE(int(text.count(c.lineColumns.first())), report.pageCount());
    // The company and the document name open the first page only.
    QCOMPARE(int(text.count(c.title)), 1);

    // One face for all the text, so that Chinese and figures stand on one baseline: the first
    // line's words, its Chinese and its figures, in one box height.
    const QString pdf = m_dir.filePath(name + QString::number(lines) + QStringLiteral(".pdf"));
    QString out;
    RUN_OR_SKIP("pdffonts", (QStringList{pdf}), &out);
    // Exactly one font in the PDF.
    QCOMPARE(parsePdfFonts(out).size(), 1);
    RUN_OR_SKIP("pdftotext", (QStringList{QStringLiteral("-bbox"), pdf, QStringLiteral("-")}),
                &out);
    const QList<PdfWord> words = parsePdfWords(out);
    const QVariantList first = c.line(1);
    // A Chinese text of the first line, as a word of its own.
    const auto anchor = std::find_if(words.begin(), words.end(), [&](const PdfWord &w) {
        return first.contains(QVariant(w.text)) &&
               std::any_of(w.text.begin(), w.text.end(),
                           [](QChar ch) { return ch.script() == QChar::Script_Han; });
    });
    QVERIFY2(anchor != words.end(), qPrintable(out));
    // 2 mm converted to points, 2 / 25.4 × 72 ≈ 5.67, passed as the tolerance to rowOf.
    const QList<PdfWord> row = rowOf(words, *anchor, 2 / 25.4 * 72);
    QVERIFY2(std::any_of(row.begin(), row.end(),
                         [](const PdfWord &w) { return w.text.front().isDigit(); }),
             qPrintable(anchor->text + QStringLiteral(": no figure in its row")));
    QString why;
    // The words of that row must share a baseline within 0.05; why carries the reason when they do
    // not.
    QVERIFY2(shareBaseline(row, 0.05, &why), qPrintable(why));
}

void TestShippedTemplates::salesBillBlankRows()
{
    const BillCase c = billCase(QStringLiteral("销售出货"));
    // The numbers printed in the first column: the lines, then empty numbered rows up to 11.
    auto numbers = [&](int lines) {
        // Each call prepares a fresh sales bill with the given number of lines; only the prepared
        // items are read, so no external tool is needed.
        const PreparedReport report =
            prepare(QStringLiteral("销售出货"), billData(c, lines, QStringLiteral("销售出货")));
        QStringList column;
        for (const PreparedPage &page : report.pages) {
            for (const PreparedItem &item : page.items) {
                // The first column's cells are picked out by position: left edge at 10 and width
                // 8, within 0.01, in the page's units; a change to that column in the template
                // changes these figures.
                if (qAbs(item.rect.left() - 10) < 0.01 && qAbs(item.rect.width() - 8) < 0.01)
                    column << item.lines.join(QLatin1Char(' '));
            }
        }
        return column;
    };
    // The column heading comes first, then 1 to 11: 3 real lines plus 8 blank numbered rows.
    QStringList expected{QStringLiteral("序号")};
    for (int i = 1; i <= 11; ++i)
        expected << QString::number(i);
    QCOMPARE(numbers(3), expected);
    // A bill of 12 lines needs no blank rows.
    expected.append(QStringLiteral("12"));
    // With 12 lines billData adds no blank rows, so the numbers are just 1 to 12.
    QCOMPARE(numbers(12), expected);
}

void TestShippedTemplates::receipt()
{
    auto header = table({{QStringLiteral("BillCode"), QStringLiteral("POS.20240305-00007")},
                         {QStringLiteral("dDate"), QStringLiteral("2024-03-05")},
                         {QStringLiteral("SXMan"), QStringLiteral("林小姐")},
                         {QStringLiteral("TheUnit"), QStringLiteral("POS前台销售")},
                         {QStringLiteral("CKName"), QStringLiteral("门店")},
                         // Paid with 500, as the till stores it: what is due taken, the
                         // rest handed back.
                         {QStringLiteral("GetedMoney"), 464.7},
                         {QStringLiteral("ZlMoney"), 35.3},
                         {QStringLiteral("BillYsMoney"), 464.7},
                         {QStringLiteral("InputDate"), QStringLiteral("2024-03-05 15:42:10")}});
    auto lines = std::make_shared<ReportTable>(
        QStringList{QStringLiteral("BillCode"), QStringLiteral("SpCode"), QStringLiteral("SpName"),
                    QStringLiteral("SpColor"), QStringLiteral("SpSize"), QStringLiteral("SpSn"),
                    QStringLiteral("SpQty"), QStringLiteral("SpPrice"), QStringLiteral("JK"),
                    QStringLiteral("JKPrice"), QStringLiteral("SpMoney")});
    const int count = 30;
    double total = 0;
    for (int i = 1; i <= count; ++i) {
        const double money = i == 1 ? 398.0 : 2.3;
        total += money;
        lines->addRow({QStringLiteral("POS.20240305-00007"),
                       i == 1 ? QStringLiteral("A2301") : QStringLiteral("X%1").arg(i),
                       i == 1 ? QStringLiteral("碎花雪纺连衣裙") : QStringLiteral("长筒袜"),
                       QStringLiteral("黑色"), QStringLiteral("M"), QStringLiteral("A23010102"),
                       i == 1 ? 2.0 : 1.0, 199.0, 1.0, i == 1 ? 199.0 : 2.3, money});
    }
    ReportData data;
    data.setDataSet(Main, std::make_shared<ReportCurrentRow>(header, 0));
    data.setDataSet(Detail, lines);
    addVariables(data, QStringLiteral("销售小票"));
    const PreparedReport report = prepare(QStringLiteral("前台小票"), data);
    // One strip of 80 mm paper, as long as the receipt.
    QCOMPARE(report.pageCount(), 1);
    QCOMPARE(report.pages[0].size.width(), 80.0);
    // The strip grows with the receipt: for 30 lines its height must fall between 240 and 340.
    QVERIFY(report.pages[0].size.height() > count * 8);
    QVERIFY(report.pages[0].size.height() < count * 8 + 100);

    SKIP_WITHOUT_PDFTOTEXT();
    int pages = 0;
    const QString text = pdfText(report, QStringLiteral("receipt"), &pages);
    QCOMPARE(pages, 1);
    // The total is formatted rather than written out because summing 2.3 can leave a binary
    // remainder; 0.00 rounds it to 464.70.
    const QString sum = ReportFormat::formatNumber(total, QStringLiteral("0.00"));
    // 实收 shows 500.00, the received amount plus the change (464.7 + 35.3), and 找零 is 500 − total.
    VERIFY_TEXTS(
        text, (QStringList{
                  Company, QStringLiteral("销售小票"), QStringLiteral("单号：POS.20240305-00007"),
                  QStringLiteral("时间：2024-03-05 15:42"), QStringLiteral("收银员：林小姐"),
                  QStringLiteral("碎花雪纺连衣裙 黑色 M"), QStringLiteral("398.00"),
                  QStringLiteral("X30"), QStringLiteral("长筒袜"), QStringLiteral("件数：31"),
                  QStringLiteral("合计：") + sum, QStringLiteral("实收：500.00"),
                  QStringLiteral("找零：") +
                      ReportFormat::formatNumber(500 - total, QStringLiteral("0.00")),
                  QStringLiteral("大写：") + SmallToBig(total), QStringLiteral("谢谢惠顾")}));
}

void TestShippedTemplates::labels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("texts");
    const QString name1 = QStringLiteral("碎花雪纺连衣裙");
    const QString name2 = QStringLiteral("高腰长款马甲");
    // The plain barcode label has no text to check, so only its barcodes are decoded.
    QTest::newRow("条码") << QStringLiteral("条码") << QStringList{};
    QTest::newRow("条码名称") << QStringLiteral("条码名称") << QStringList{name1, name2};
    QTest::newRow("条码尺码") << QStringLiteral("条码尺码")
                              << QStringList{QStringLiteral("尺码：M"), QStringLiteral("尺码：XL")};
    QTest::newRow("条码名称单价") << QStringLiteral("条码名称单价")
                                  << QStringList{name1, QStringLiteral("零售价：￥199.00"),
                                                 QStringLiteral("￥219.50")};
    QTest::newRow("条码名称尺码单价")
        << QStringLiteral("条码名称尺码单价")
        << QStringList{name2, QStringLiteral("尺码：XL"), QStringLiteral("零售价：￥219.00")};
    QTest::newRow("标准标签") << QStringLiteral("标准标签")
                              << QStringList{Company, QStringLiteral("品名：") + name1,
                                             QStringLiteral("款号：B2410"),
                                             QStringLiteral("颜色：白色"),
                                             QStringLiteral("零售价：￥199.00")};
}

void TestShippedTemplates::labels()
{
    QFETCH(QString, name);
    QFETCH(QStringList, texts);
    auto rows = labelRows();
    ReportData data;
    // The same rows serve both as the current header row (row 0) and as the full list of labels.
    data.setDataSet(Main, std::make_shared<ReportCurrentRow>(rows, 0));
    data.setDataSet(Detail, rows);
    addVariables(data, QStringLiteral("商品条码"));
    const PreparedReport report = prepare(name, data);
    // One 40 x 30 mm label per row.
    QCOMPARE(report.pageCount(), rows->rowCount());
    for (const PreparedPage &page : report.pages)
        QCOMPARE(page.size, QSizeF(40, 30));

    // The base name uses the template's index rather than its name, and pdftoppm appends a page
    // suffix to it, which the glob below relies on.
    const QString base =
        m_dir.filePath(QStringLiteral("label-%1").arg(LabelTemplates.indexOf(name)));
    QString error;
    QVERIFY2(ReportRenderer::writePdf(report, base + QStringLiteral(".pdf"), &error, 600),
             qPrintable(error));
    if (!texts.isEmpty()) {
        SKIP_WITHOUT_PDFTOTEXT();
        int pages = 0;
        const QString text = pdfText(report, QStringLiteral("label-text-") + name, &pages);
        // One page per label row.
        QCOMPARE(pages, 3);
        VERIFY_TEXTS(text, texts);
    }
    // Every label scans: rasterised as a 300-dpi printer would print it.
    QString out;
    // -r 300 and -gray rasterise each page as a separate greyscale PNG, base-1.png and so on.
    RUN_OR_SKIP("pdftoppm",
                (QStringList{QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                             QStringLiteral("-png"), base + QStringLiteral(".pdf"), base}),
                &out);
    QStringList images;
    const QDir dir(m_dir.path());
    // Sorted by name so that image i belongs to label row i; this holds while there are fewer than
    // ten pages.
    for (const QString &f : dir.entryList({QFileInfo(base).fileName() + QStringLiteral("-*.png")},
                                          QDir::Files, QDir::Name))
        images << dir.filePath(f);
    QCOMPARE(images.size(), 3);
    // Codes of the shop's own making print as Code128, a maker's EAN-13 as EAN-13.
    const QStringList expected = {QStringLiteral("CODE-128:A23010101"),
                                  QStringLiteral("CODE-128:B24100203"),
                                  QStringLiteral("EAN-13:6901234567892")};
    for (int i = 0; i < images.size(); ++i) {
        RUN_OR_SKIP("zbarimg", (QStringList{QStringLiteral("-q"), images.at(i)}), &out);
        // zbarimg -q prints only TYPE:data for each code found, so any extra or missing code fails
        // the comparison.
        QCOMPARE(out.trimmed(), expected.at(i));
    }
}

void TestShippedTemplates::genericList()
{
    // Each column gives field, title, kind and width; SpQty and SpMoney also set a fifth field.
    // IsSH has no title and, per the checks below, must not print.
    QList<ListColumn> columns = {
        {QStringLiteral("BillCode"), QStringLiteral("单据编号"), ColumnKind::Text, 120},
        {QStringLiteral("dDate"), QStringLiteral("日期"), ColumnKind::Date, 90},
        {QStringLiteral("TheUnit"), QStringLiteral("客户名称"), ColumnKind::Text, 160},
        {QStringLiteral("SpQty"), QStringLiteral("数量"), ColumnKind::Count, 70, true},
        {QStringLiteral("SpMoney"), QStringLiteral("金额"), ColumnKind::Money, 90, true},
        {QStringLiteral("IsSH"), QString(), ColumnKind::Flag, 50},
    };
    auto rows = std::make_shared<ReportTable>(columns);
    const int count = 60;
    double total = 0;
    for (int i = 1; i <= count; ++i) {
        // Dates cycle through 2024-03-01 plus i mod 28 days; the money sums to 100.5 × 1830 =
        // 183915.
        rows->addRow({QStringLiteral("SX.20240301-%1").arg(i, 5, 10, QLatin1Char('0')),
                      QDate(2024, 3, 1).addDays(i % 28), QStringLiteral("宁波时尚服装批发部"),
                      double(i), 100.5 * i, true});
        total += 100.5 * i;
    }
    ReportData data;
    data.setDataSet(Main, std::make_shared<ReportCurrentRow>(rows, 0));
    data.setDataSet(Detail, rows);
    addVariables(data, QStringLiteral("销售出货明细"));
    const PreparedReport report = prepare(QStringLiteral("通用报表"), data);
    // A4 landscape, the rows going on over the pages.
    QVERIFY(report.pageCount() >= 2);
    // Millimetres: A4 landscape.
    QCOMPARE(report.pages[0].size, QSizeF(297, 210));

    SKIP_WITHOUT_PDFTOTEXT();
    int pages = 0;
    const QString text = pdfText(report, QStringLiteral("generic"), &pages);
    QCOMPARE(pages, report.pageCount());
    const QString n = QString::number(pages);
    VERIFY_TEXTS(
        text, (QStringList{Company, QStringLiteral("销售出货明细"), QStringLiteral("共 60 条记录"),
                           QStringLiteral("单据编号"), QStringLiteral("SX.20240301-00001"),
                           QStringLiteral("SX.20240301-00060"), QStringLiteral("金额"),
                           QStringLiteral("合计"), ::displayText(ColumnKind::Money, total),
                           QStringLiteral("第1页 共") + n + QStringLiteral("页"),
                           QStringLiteral("制表人：")}));
    // The titles head every page; the hidden column does not print.
    QCOMPARE(int(text.count(QStringLiteral("客户名称"))), pages);
    QVERIFY(!text.contains(QStringLiteral("IsSH")));
    // Neither the hidden column's field name nor a yes value of its flag may print.
    QVERIFY(!text.contains(QStringLiteral("是")));
}

void TestShippedTemplates::companyWithQuotes()
{
    const BillCase c = billCase(QStringLiteral("采购进货"));
    // A 2-line purchase bill, which must fit on one page.
    ReportData data = billData(c, 2, QStringLiteral("采购进货"));
    const QString name = QStringLiteral("米瑞洛\"服饰'店 [旗舰]");
    // Replaces the company name that billData set through addVariables; the name holds a double
    // quote, a single quote and square brackets.
    data.setVariable(ReportVariables::CompanyCategory, QStringLiteral("CompanyName"), name);
    const PreparedReport report = prepare(QStringLiteral("采购进货"), data);
    QCOMPARE(report.pageCount(), 1);
    // Checked on the prepared page text, so the test needs no external tool.
    QVERIFY2(report.pages[0].text().contains(name), qPrintable(report.pages[0].text()));
}

QTEST_MAIN(TestShippedTemplates)
#include "tst_shippedtemplates.moc"
