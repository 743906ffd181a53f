/*
 * Builds the program's table of print kinds once: a fixed row for each TBillType, then, for every
 * bill kind, the SQL that reads its header and lines, written from that kind's description.
 * Compile-time checks keep the rows in enum order, so `info` can index by the enum value. The
 * generated statements are kept as UTF-8 bytes in a deque owned by a static table, so the char
 * pointers in each row stay valid for the rest of the run. Template paths join the application's
 * Reports/ folder with a kind's template name.
 */
#include "printkinds.h"

#include "core/app/appstate.h"
#include "core/bills/billkinds.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <deque>

namespace PrintKinds {
namespace {

using T = TBillType;
using S = PrintSource;

// Rows must follow TBillType order and cover every value. Bill rows start with null statements
// that Table fills in; report and label rows keep them null. Only the sales bill row sets
// blankRows.
constexpr PrintKindInfo Kinds[] = {
    {T::btCKJH, "btCKJH", "采购进货", "采购入库单", S::Bill, nullptr, nullptr, nullptr},
    {T::btCKTH, "btCKTH", "采购退货", "采购退货单", S::Bill, nullptr, nullptr, nullptr},
    {T::btSXCH, "btSXCH", "销售出货", "销售出货单", S::Bill, nullptr, nullptr, nullptr, SalesBillRows},
    {T::btSXTH, "btSXTH", "销售退货", "销售退货单", S::Bill, nullptr, nullptr, nullptr},
    {T::btSPRK, "btSPRK", "商品入库", "其它入库单", S::Bill, nullptr, nullptr, nullptr},
    {T::btSPCK, "btSPCK", "商品出库", "其它出库单", S::Bill, nullptr, nullptr, nullptr},
    {T::btKCPD, "btKCPD", "库存盘点", "库存盘点单", S::Bill, nullptr, nullptr, nullptr},
    {T::btSRDJ, "btSRDJ", "收入单", "日常收入单", S::Bill, nullptr, nullptr, nullptr},
    {T::btZCDJ, "btZCDJ", "支出单", "日常支出单", S::Bill, nullptr, nullptr, nullptr},
    {T::btSXSK, "btSXSK", "收款单", "销售收款单", S::Bill, nullptr, nullptr, nullptr},
    {T::btCKFK, "btCKFK", "付款单", "采购付款单", S::Bill, nullptr, nullptr, nullptr},
    {T::btNotGet, "btNotGet", "应收账款对单", "应收账款对单", S::Report, "dsQryCountNotGet", nullptr, nullptr},
    {T::btNotPay, "btNotPay", "应付账款对单", "应付账款对单", S::Report, "dsQryCountNotPay", nullptr, nullptr},
    {T::btSXDetail, "btSXDetail", "销售出货明细", "销售出货明细", S::Report, "dsQrySXCHDetail", nullptr, nullptr},
    {T::btSTDetail, "btSTDetail", "销售退货明细", "销售退货明细", S::Report, "dsQrySXTHDetail", nullptr, nullptr},
    {T::btJHDetail, "btJHDetail", "采购进货明细", "采购进货明细", S::Report, "dsQryCKJHDetail", nullptr, nullptr},
    {T::btTHDetail, "btTHDetail", "采购退货明细", "采购退货明细", S::Report, "dsQryCKTHDetail", nullptr, nullptr},
    {T::btRKDetail, "btRKDetail", "入库明细", "入库明细", S::Report, "dsQrySpRKDetail", nullptr, nullptr},
    {T::btCKDetail, "btCKDetail", "出库明细", "出库明细", S::Report, "dsQrySpCKDetail", nullptr, nullptr},
    {T::btPDDetail, "btPDDetail", "盘点明细", "盘点明细", S::Report, "dsQryKCPDDetail", nullptr, nullptr},
    {T::btSRDetail, "btSRDetail", "收入明细", "收入明细", S::Report, "dsQrySRDJDetail", nullptr, nullptr},
    {T::btZCDetail, "btZCDetail", "支出明细", "支出明细", S::Report, "dsQryZCDJDetail", nullptr, nullptr},
    {T::btSKCount, "btSKCount", "收款统计", "收款统计", S::Report, "dsQrySKDJDetail", nullptr, nullptr},
    {T::btFKCount, "btFKCount", "付款统计", "付款统计", S::Report, "dsQryFKDJDetail", nullptr, nullptr},
    {T::btDayReport, "btDayReport", "日销售报表", "日销售报表", S::Report, "dsQryDaySale", nullptr, nullptr},
    {T::btMonthReport, "btMonthReport", "月度销售报表", "月度销售报表", S::Report,
     "dsQryMonthSale", nullptr, nullptr},
    {T::btYearReport, "btYearReport", "年终销售报表", "年终销售报表", S::Report, "dsQryYearSale", nullptr, nullptr},
    {T::btCustomReport, "btCustomReport", "客户销售排行榜", "客户销售排行榜", S::Report,
     "dsQryCustomSale", nullptr, nullptr},
    {T::btInOutReport, "btInOutReport", "商品出入库明细报表", "商品出入库明细报表", S::Report,
     "dsQryInOutDetail", nullptr, nullptr},
    {T::btStockViewSum, "btStockViewSum", "库存报表汇总", "库存报表汇总", S::Report,
     "dsQryViewStock", nullptr, nullptr},
    {T::btStockViewDetail, "btStockViewDetail", "库存报表明细", "库存报表明细", S::Report,
     "dsQryViewStock2", nullptr, nullptr},
    {T::btStockViewGroup, "btStockViewGroup", "库存报表分组", "库存报表分组", S::Report,
     "dsQryViewStock", nullptr, nullptr},
    {T::btFKDetail, "btFKDetail", "付款单明细", "付款单明细", S::Report, "dsQryJHFKDetail", nullptr, nullptr},
    {T::btSKDetail, "btSKDetail", "收款单明细", "收款单明细", S::Report, "dsQrySXSKDetail", nullptr, nullptr},
    {T::btSpCos, "btSpCos", "商品销售利润", "商品销售利润", S::Report, "dsQryCountSpCos", nullptr, nullptr},
    {T::btEmpCos, "btEmpCos", "职员销售利润", "职员销售利润", S::Report, "dsQryCountEmpCos", nullptr, nullptr},
    {T::btCusCos, "btCusCos", "客户销售利润", "客户销售利润", S::Report, "dsQryCountCusCos", nullptr, nullptr},
    {T::btCKDB, "btCKDB", "调拨单", "仓库调拨单", S::Bill, nullptr, nullptr, nullptr},
    {T::btYsSum, "btYsSum", "应收总帐", "应收总帐", S::Report, "dsQryYsSum", nullptr, nullptr},
    {T::btYfSum, "btYfSum", "应付总帐", "应付总帐", S::Report, "dsQryYfSum", nullptr, nullptr},
    {T::btPos, "btPos", "前台小票", "销售小票", S::Pos, nullptr,
     nullptr, nullptr},
    {T::btBarCodeBySn, "btBarCodeBySn", "条码", "商品条码", S::Labels, "cdsPrintBarCode", nullptr, nullptr},
    {T::btBarCodeBySnName, "btBarCodeBySnName", "条码名称", "商品条码", S::Labels,
     "cdsPrintBarCode", nullptr, nullptr},
    {T::btBarCodeBySnSize, "btBarCodeBySnSize", "条码尺码", "商品条码", S::Labels,
     "cdsPrintBarCode", nullptr, nullptr},
    {T::btBarCodeBySnNamePrice, "btBarCodeBySnNamePrice", "条码名称单价", "商品条码", S::Labels,
     "cdsPrintBarCode", nullptr, nullptr},
    {T::btBarCodeBySnNameSizePrice, "btBarCodeBySnNameSizePrice", "条码名称尺码单价", "商品条码",
     S::Labels, "cdsPrintBarCode", nullptr, nullptr},
    {T::btBarCode, "btBarCode", "标准标签", "商品标签", S::Labels, "cdsPrintBarCode", nullptr, nullptr},
    {T::btPosDay, "btPosDay", "前台日销售报表", "前台日销售报表", S::Report, "dsQryPosDay", nullptr, nullptr},
    {T::btPosMonth, "btPosMonth", "前台月销售报表", "前台月销售报表", S::Report, "dsQryPosMonth", nullptr, nullptr},
    {T::btPosDetail, "btPosDetail", "前台销售明细报表", "前台销售明细报表", S::Report,
     "dsQryPOSSXCHDetail", nullptr, nullptr},
    {T::btBankDetail, "btBankDetail", "银行帐户收支明细", "银行帐户收支明细", S::Report,
     "dsQryBankDetail", nullptr, nullptr},
};


static_assert(std::size(Kinds) == Count);

// Row i must hold the type whose value is i; this compile-time check is what lets `info` use the
// enum as an index.
constexpr bool inOrder()
{
    for (int i = 0; i < Count; ++i) {
        if (int(Kinds[i].type) != i)
            return false;
    }
    return true;
}
static_assert(inOrder(), "the table follows the order of TBillType");

// The statements of a bill's print, from its kind's row: the header (bound value: the code)
// and the lines (bound value: the code). The column aliases are what the templates print.
QString headerStatement(const BillKindInfo &k)
{
    // Goods bills of one warehouse print its name beside its id; the front desk keeps the name.
    if (k.movesStock() && !k.outStockColumn && k.lineKind != LineKind::Till)
        return QStringLiteral("SELECT h.*, k.CKName AS CKName FROM %1 h LEFT JOIN ZlCKInfo k ON k.ID = h.%2 "
                              "WHERE h.BillCode = ?")
            .arg(QLatin1String(k.header), QLatin1String(k.stockColumn));
    // Goods bills of one warehouse get the LEFT JOIN on ZlCKInfo above, so a header whose
    // warehouse id has no row still prints, with a null name. Every other kind, transfers and
    // front-desk bills among them, reads the header as stored.
    return QStringLiteral("SELECT * FROM %1 WHERE BillCode = ?").arg(QLatin1String(k.header));
}

// Settlement lines keep only the settled bill's code and this bill's amount; the settled
// bill's amount, what it had settled and what is open come from that bill (negated for a
// return, which lowers what is owed), as the payment windows show them.
QString settleLines(const BillKindInfo &k)
{
    // Receipts label the amounts as received and payments as paid; the rest of the statement is
    // the same for both.
    const bool receipt = k.lineKind == LineKind::Receipt;
    const char *sale = nullptr;
    const char *ret = nullptr;
    // Opening balances come from OpeningTable unless a settled-bill entry is marked opening. Among
    // the other entries, a negative sign marks the return table and any other sign the sale table;
    // a later entry with the same role replaces an earlier one.
    const char *opening = OpeningTable;
    for (const SettledBill &b : k.settles) {
        if (b.opening)
            opening = b.table;
        else
            (b.sign < 0 ? ret : sale) = b.table;
    }
    Q_ASSERT(sale && ret);
    // Each line's settled bill is looked up in all three tables. The CASE takes the sale table
    // first, then the return table with its amounts negated, and otherwise the opening table
    // filtered to this kind's openingType. A sale of 100 with 30 settled shows 100, 30 and 70; a
    // return of 20 with nothing settled shows -20, 0 and -20. The first arg call has nine values
    // and fills %1 to %9, leaving %10 for the second call, which gives the opening table.
    return QStringLiteral(
               "SELECT a.BusBillCode AS 业务单据号, a.BillType AS 单据类型, "
               "CASE WHEN b.BillCode IS NOT NULL THEN b.BillMoney WHEN c.BillCode IS NOT NULL "
               "THEN 0 - c.BillMoney ELSE d.BillMoney END AS 单据金额, "
               "CASE WHEN b.BillCode IS NOT NULL THEN b.GetedMoney WHEN c.BillCode IS NOT NULL "
               "THEN 0 - c.GetedMoney ELSE d.GetedMoney END AS %5, "
               "CASE WHEN b.BillCode IS NOT NULL THEN b.BillMoney - b.GetedMoney "
               "WHEN c.BillCode IS NOT NULL THEN 0 - (c.BillMoney - c.GetedMoney) "
               "ELSE d.BillMoney - d.GetedMoney END AS %6, "
               "a.%8 AS %7, a.GetNote AS 备注, a.%9 AS 序号 FROM %1 a "
               "LEFT JOIN %2 b ON b.BillCode = a.BusBillCode "
               "LEFT JOIN %3 c ON c.BillCode = a.BusBillCode "
               "LEFT JOIN %10 d ON d.BillCode = a.BusBillCode AND d.BillType = %4 "
               "WHERE a.BillCode = ? ORDER BY a.%9")
        .arg(QLatin1String(k.lines), QLatin1String(sale), QLatin1String(ret), QString::number(k.openingType),
             receipt ? QStringLiteral("已收金额") : QStringLiteral("已付金额"),
             receipt ? QStringLiteral("未收金额") : QStringLiteral("未付金额"),
             receipt ? QStringLiteral("本次收款") : QStringLiteral("本次付款"), QLatin1String(k.amountColumn),
             QLatin1String(k.lineNoColumn))
        .arg(QLatin1String(opening));
}

QString lineStatement(const BillKindInfo &k)
{
    // Each line kind prints its own columns under the aliases the templates read; every statement
    // takes the bill code as its one bound value.
    QString columns;
    switch (k.lineKind) {
    case LineKind::Trade:
        // Supplier-side bills list the price right after the unit, while other trade bills list it
        // after colour and size; the columns are otherwise the same.
        columns = k.partners == PartnerSide::Supplier
                      ? QStringLiteral("SpCode AS 款号款式,SpName AS 商品名称,SpKg AS 规格型号,SpDW AS 单位,SpPrice AS 单价,"
                                       "SpColor AS 颜色,SpSize AS 尺码,SpQty AS 数量,JK AS 折扣,JKPrice AS 折后价,"
                                       "SpMoney AS 金额,SpNote AS 备注, SH AS 序号")
                      : QStringLiteral("SpCode AS 款号款式,SpName AS 商品名称,SpKg AS 规格型号,SpDW AS 单位,SpColor AS 颜色,"
                                       "SpSize AS 尺码,SpPrice AS 单价,SpQty AS 数量,JK AS 折扣,JKPrice AS 折后价,"
                                       "SpMoney AS 金额,SpNote AS 备注, SH AS 序号");
        break;
    case LineKind::Stock:
        // A transfer prints pieces only: its lines are valued at the purchase price.
        columns = k.outStockColumn
                      ? QStringLiteral("SpCode AS 款号款式,SpName AS 商品名称,SpKg AS 规格型号,SpDW AS 单位,SpColor AS 颜色,"
                                       "SpSize AS 尺码,SpQty AS 数量,SpNote AS 备注,SH AS 序号")
                      : QStringLiteral("SpCode AS 款号款式,SpName AS 商品名称,SpKg AS 规格型号,SpDW AS 单位,SpColor AS 颜色,"
                                       "SpSize AS 尺码,SpQty AS 数量,SpPrice AS 单价,SpMoney AS 金额,SpNote AS 备注, "
                                       "SH AS 序号");
        break;
    case LineKind::Count:
        // Count lines print the counted and the system stock beside the difference held in SpQty.
        columns = QStringLiteral("SpCode AS 款号款式,SpName AS 商品名称,SpKg AS 规格型号,SpColor AS 颜色,"
                                 "SpSize AS 尺码,SpPDQty AS 实际库存,SpSysQty AS 系统库存,SpDW AS 单位,SpQty AS 损溢数量,"
                                 "SpNote AS 备注, SH AS 序号");
        break;
    case LineKind::Fee:
        // The amount's name follows the sign of the bank movement: positive is income, anything
        // else is expense.
        columns = QStringLiteral("FeeName AS 费用项目,%1 AS %2,FeeNote AS 备注, %3 AS 序号")
                      .arg(QLatin1String(k.amountColumn),
                           k.bankSign > 0 ? QStringLiteral("收入金额") : QStringLiteral("支出金额"),
                           QLatin1String(k.lineNoColumn));
        break;
    case LineKind::Payment:
    case LineKind::Receipt:
        return settleLines(k);
    case LineKind::Till:
        // Front-desk lines are read whole and unordered, with no column aliases.
        return QStringLiteral("SELECT * FROM %1 WHERE BillCode = ?").arg(QLatin1String(k.lines));
    }
    // Every other kind's columns go into one statement ordered by its line-number column.
    return QStringLiteral("SELECT %1 FROM %2 WHERE BillCode = ? ORDER BY %3")
        .arg(columns, QLatin1String(k.lines), QLatin1String(k.lineNoColumn));
}

// The table with every bill kind's statements filled in. The texts live as long as the program.
struct Table
{
    // A copy of Kinds with the statements filled in; their pointers point into `texts`.
    std::array<PrintKindInfo, Count> kinds;
    // A deque keeps its elements in place as it grows, so each constData pointer taken below stays
    // valid after later emplace_back calls.
    std::deque<QByteArray> texts;

    Table()
    {
        std::copy(std::begin(Kinds), std::end(Kinds), kinds.begin());
        // Kinds that no bill kind reaches keep null statements. When two bill kinds share a print
        // kind, the later one's statements stay.
        for (const BillKindInfo &k : BillKinds::all()) {
            PrintKindInfo &p = kinds[static_cast<int>(k.printKind)];
            p.headerStatement = texts.emplace_back(headerStatement(k).toUtf8()).constData();
            p.lineStatement = texts.emplace_back(lineStatement(k).toUtf8()).constData();
        }
    }
};

const Table &table()
{
    // Built on first use. C++ runs this initialisation once, even across threads, and the table
    // stays until the program exits.
    static const Table t;
    return t;
}

} // namespace

std::span<const PrintKindInfo> all()
{
    return table().kinds;
}

const PrintKindInfo &info(TBillType type)
{
    // The enum value is the row index, as the static_asserts above guarantee.
    return table().kinds[static_cast<int>(type)];
}

QString reportsFolder()
{
    // The folder is AppPath with "Reports/" appended directly.
    return appState().AppPath + QStringLiteral("Reports/");
}

QString templatePath(TBillType type)
{
    // Template names are UTF-8 literals; the result is the Reports folder, then the name, then
    // ".xml".
    return reportsFolder() + QString::fromUtf8(info(type).templateName) + TemplateSuffix;
}

QString genericTemplatePath()
{
    // The generic report template, used by report kinds that have no file of their own.
    return reportsFolder() + GenericTemplateName + TemplateSuffix;
}

} // namespace PrintKinds
