/*
 * Keeps one table of BillListInfo, one entry for each of the eight goods bill kinds, and looks
 * entries up by kind. The four trade bills share a column layout built by tradeColumns and the two
 * other stock bills one built by stockColumns. The caller passes only the field names and titles
 * that differ. The transfer and stocktake bills list their columns inline. Each entry's values
 * follow the struct's field order: kind, class name, caption, columns, search fields, footer
 * captions, then the seven messages.
 */
#include "billlisttable.h"

namespace BillLists {
namespace {

using K = ColumnKind;

// Kind defaults to text and width to 90; the field name is read as Latin-1, the title as UTF-8
// since titles carry Chinese text.
ListColumn col(const char *field, const char *title, K kind = K::Text, int width = 90)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), kind, width};
}

// A search field: the column's name and the caption the search offers for it.
TFieldObj field(const char *name, const char *caption)
{
    return {QString::fromLatin1(name), QString::fromUtf8(caption)};
}

// Seventeen columns in a fixed order; the arguments fill only the ones that vary by kind: the
// handler's field, the unit-code and order titles, the settled and open money titles, and the
// note's field and title.
QList<ListColumn> tradeColumns(const char *man, const char *unitCode, const char *order,
                               const char *settled, const char *open, const char *note,
                               const char *noteTitle)
{
    return {col("BillCode", "单据编号", K::Text, 140), col("dDate", "业务日期", K::Date),
            col(man, "经手人", K::Text, 70), col("UnitCode", unitCode), col("TheUnit", "往来单位名称", K::Text, 150),
            col("DBillCode", order), col("BillMoney", "单据金额", K::Money),
            col("GetedMoney", settled, K::Money), col("NotGetMoney", open, K::Money),
            col(note, noteTitle, K::Text, 150), col("IsSH", "审核状态", K::Flag, 60),
            col("OperMan", "操作员", K::Text, 80), col("InputDate", "录入时间", K::DateTime, 140),
            col("LastDate", "最后修改时间", K::DateTime, 140), col("IsFp", "开票状态", K::Flag, 60),
            col("FpCode", "发票号码"), col("SHMan", "审核人", K::Text, 80)};
}

// Twelve columns; unlike the trade layout, money and the in/out type come last, after the audit
// and operator columns.
QList<ListColumn> stockColumns(const char *man, const char *note, const char *noteTitle,
                               const char *remark, const char *typeTitle)
{
    return {col("BillCode", "单据编号", K::Text, 140), col("dDate", "业务日期", K::Date),
            col(man, "经手人", K::Text, 70), col(note, noteTitle, K::Text, 150),
            col(remark, "备注", K::Text, 120), col("IsSH", "审核状态", K::Flag, 60),
            col("OperMan", "操作员", K::Text, 80), col("InputDate", "录入时间", K::DateTime, 140),
            col("LastDate", "最后修改时间", K::DateTime, 140), col("SHMan", "审核人", K::Text, 80),
            col("BillMoney", "单据金额", K::Money), col("InOutType", typeTitle)};
}

const QList<BillListInfo> &table()
{
    // Built on the first call and kept for the program's life, so references handed out by info
    // stay valid. The transfer and stocktake entries have no money column and so an empty footer
    // list.
    static const QList<BillListInfo> lists = {
        {BillKind::CKJH, "frmCKJH", "采购入库单管理",
         tradeColumns("JhMan", "往来单位编码", "订单号码", "已付金额", "未付金额", "JhNote", "采购说明"),
         {field("BillCode", "单据编号"), field("JhMan", "经手人"), field("UnitCode", "供应商编码"),
          field("TheUnit", "供应商名称"), field("DBillCode", "订单号")},
         {QStringLiteral("单据金额"), QStringLiteral("已付金额")},
         "当前没有采购入库单记录。", "当前没有采购入库单记录。", "当前没有采购入库单记录。",
         "已审核单据不能修改，请去审后再修改。", "已审核的单据不能删除，请去审后再删除。",
         "是否真的要删除当前选中的采购入库单？", "删除失败。错误信息："},
        {BillKind::CKTH, "frmCKTH", "采购退货单管理",
         tradeColumns("ThMan", "往来单位简码", "订货单号", "已收账款", "未收账款", "ThNote", "退货说明"),
         {field("BillCode", "单据编号"), field("ThMan", "经手人"), field("TheUnit", "供应商名称"),
          field("UnitCode", "供应商编码"), field("DBillCode", "订单号")},
         {QStringLiteral("单据金额"), QStringLiteral("已收账款")},
         "当前没有采购退货单记录。", "当前没有采购退货单记录。", "当前没有采购退货单记录。",
         "已审核的单据不能修改，请去审后再修改。", "已审核的单据不能删除，请去审后再删除。",
         "是否真的要删除当前选中的采购退货单？", "删除失败。错误信息："},
        {BillKind::SXCH, "frmSXCH", "销售出库单管理",
         tradeColumns("SXMan", "往来单位简码", "订货单号", "已收金额", "未收金额", "SxNote", "销售说明"),
         {field("BillCode", "单据编号"), field("SxMan", "经手人"), field("TheUnit", "客户名称"),
          field("UnitCode", "客户编码"), field("DBillCode", "订单号")},
         {QStringLiteral("单据金额"), QStringLiteral("已收金额")},
         "当前没有销售出库单记录。", "当前没有销售出库单记录。", "当前没有销售出库单记录。",
         "已审核的单据不能修改，请去审后再修改。", "单据已审核不能删除，请去审后再删除。",
         "是否真的要删除当前选中的销售出库单？", "单据删除失败。错误信息："},
        {BillKind::SXTH, "frmSXTH", "销售退货单管理",
         tradeColumns("SXMan", "往来单位简码", "订货单号", "已付金额", "未付金额", "SxNote", "销退说明"),
         {field("BillCode", "单据编号"), field("SxMan", "经手人"), field("TheUnit", "客户名称"),
          field("UnitCode", "客户编码"), field("DBillCode", "订单号")},
         {QStringLiteral("单据金额"), QStringLiteral("已付金额")},
         "当前没有销售退货单记录。", "当前没有销售退货单记录。", "当前没有销售退货单记录。",
         "已审核单据不能修改，请去审后再修改。。。", "已审核的单据不能删除，请去审后再删除。",
         "是否真的要删除当前选中的销售退货单？", "单据删除失败。错误信息："},
        {BillKind::SPRK, "frmSPRK", "其它入库单管理",
         stockColumns("RKMan", "RKNote", "入库说明", "RKRemark", "入库类型"),
         {field("BillCode", "单据编号"), field("RKMan", "经手人"), field("InOutType", "入库类型")},
         {QStringLiteral("单据金额")},
         "当前没有其它入库单记录。", "当前没有其它入库单记录。", "当前没有其它入库单记录。",
         "已审核的单据不能修改，请去审后再修改。", "单据已审核不能删除，请去审后再删除。",
         "是否真的要删除当前选中的其它入库单？", "单据删除失败。错误信息："},
        {BillKind::SPCK, "frmSPCK", "其它出库单管理",
         stockColumns("CKMan", "CKNote", "出库说明", "CKRemark", "出库类型"),
         {field("BillCode", "单据编号"), field("CKMan", "经手人"), field("InOutType", "出库类型")},
         {QStringLiteral("单据金额")},
         "当前没有其它出库单记录。", "当前没有其它出库单记录。", "当前没有其它出库单记录。",
         "已审核的单据不能修改，请去审后再修改。", "单据已审核不能删除，请去审后再删除。",
         "是否真的要删除当前选中的商品出库？", "单据删除失败。错误信息："},
        {BillKind::CKDB, "frmCKDB", "仓库调拨单据管理",
         {col("BillCode", "单据编号", K::Text, 140), col("dDate", "业务日期", K::Date),
          col("DBMan", "经手人", K::Text, 70), col("DBNote", "调拨说明", K::Text, 150),
          col("IsSH", "审核状态", K::Flag, 60), col("OperMan", "操作员", K::Text, 80),
          col("InputDate", "录入时间", K::DateTime, 140), col("LastDate", "最后修改时间", K::DateTime, 140),
          col("SHMan", "审核人", K::Text, 80), col("InCKName", "调入仓库"), col("OutCKName", "调出仓库")},
         {field("BillCode", "单据编号"), field("DBMan", "经手人")},
         {},
         "当前没有仓库调拨单记录。", "当前没有仓库调拨单记录。", "当前没有仓库调拨记录。",
         "已审核单据不能修改，请去审后再修改。", "已审核的单据不能删除，请去审后再删除。",
         "是否真的要删除当前选中的仓库调拨？", "删除失败。错误信息："},
        {BillKind::KCPD, "frmKCPD", "商品库存盘点单管理",
         {col("BillCode", "单据编号", K::Text, 140), col("dDate", "业务日期", K::Date),
          col("PDMan", "经手人", K::Text, 70), col("PDNote", "盘点说明", K::Text, 150),
          col("PDRemark", "备注", K::Text, 120), col("IsSH", "审核状态", K::Flag, 60),
          col("OperMan", "操作员", K::Text, 80), col("InputDate", "录入时间", K::DateTime, 140),
          col("LastDate", "最后修改时间", K::DateTime, 140), col("SHMan", "审核人", K::Text, 80)},
         {field("BillCode", "单据编号"), field("PDMan", "经手人")},
         {},
         "当前没有商品库存盘点单记录。", "当前没有库存盘点单记录。", "当前没有商品库存盘点单记录。",
         "已审核的单据不能修改，请去审后再修改。", "已审核的单据不能删除，请去审后再删除。",
         "是否真的要删除当前选中的商品库存盘点单？", "单据删除失败。错误信息："},
    };
    return lists;
}

} // namespace

const BillListInfo &info(BillKind kind)
{
    // A linear search over eight entries.
    for (const BillListInfo &i : table()) {
        if (i.kind == kind)
            return i;
    }
    // A kind not in the table gets the first entry, the purchase receipt list, rather than an
    // error.
    return table().first();
}

} // namespace BillLists
