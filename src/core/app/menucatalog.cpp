/*
 * Describes the main menu as constant tables. Each Menu pairs a caption with its Items, and each
 * Item carries its CommandId, component name, caption and the Controls kind whose control table
 * controlsOf returns. The lookups walk these tables in order, by component name or by id, and pass
 * over separators. appliesToEdition tells which items fit the running edition. menuKey and itemKey
 * turn a menu's and an item's place into a number, so entries are appended rather than inserted.
 */
#include "menucatalog.h"

#include "appstate.h"

namespace MenuCatalog {
namespace {

using C = Controls;
using K = Command::Kind;
// A separator row, with empty name and caption and no controls. Its id CommandId{} is the first
// enumerator, MenuSysSet, so lookups by id must test isSeparator rather than trust the id.
constexpr Item Separator{K::Separator, CommandId{}, "", "", C::None};

// Row fields in order: kind, command id, component (object) name, caption, control set. Each
// array's order is the order its menu shows, separators included.
constexpr Item SysItems[] = {
    {K::Command, CommandId::MenuSysSet, "mmSysSet", "系统参数设置", C::None},
    {K::Command, CommandId::MenuNetConn, "mmNetConn", "服务器连接设置", C::None},
    Separator,
    {K::Command, CommandId::MenuOperMan, "mmOperMan", "系统操作员管理", C::Operators},
    {K::Command, CommandId::MenuModWen, "mmModWen", "修改密码提示问题", C::None},
    {K::Command, CommandId::MenuModPas, "mmModPas", "修改当前操作员密码", C::None},
    Separator,
    {K::Command, CommandId::MenuBackup, "mmBackup", "备份当前账套数据", C::None},
    {K::Command, CommandId::MenuRestore, "mmRest", "恢复旧的账套数据", C::None},
    {K::Command, CommandId::MenuRebuildData, "mmReBuildData", "维护\\整理当前账套", C::None},
    Separator,
    {K::Command, CommandId::MenuClean, "mmClean", "系统初始化\\清除系统所有数据", C::None},
    {K::Command, CommandId::MenuCloseAll, "mmClose", "关闭当前打开的所有页面", C::None},
    Separator,
    {K::Command, CommandId::MenuExit, "mmOut", "退出系统", C::None},
};

constexpr Item BaseItems[] = {
    {K::Command, CommandId::MenuCustomClass, "mmCustomClass", "客户,供应商分类", C::None},
    {K::Command, CommandId::MenuCustom, "mmCustom", "客户,供应商资料管理", C::MasterList},
    {K::Command, CommandId::MenuEmpClass, "mmEmpClass", "职员分类管理", C::None},
    {K::Command, CommandId::MenuEmp, "mmEmp", "公司职员信息管理", C::MasterList},
    Separator,
    {K::Command, CommandId::MenuPinPai, "mmPinPai", "商品品牌管理", C::None},
    {K::Command, CommandId::MenuDW, "mmDW", "计量单位管理", C::None},
    {K::Command, CommandId::MenuKg, "mmkg", "商品规格管理", C::None},
    {K::Command, CommandId::MenuJZ, "mmJZ", "商品季节管理", C::None},
    {K::Command, CommandId::MenuSize, "mmSize", "商品尺码管理", C::MasterList},
    {K::Command, CommandId::MenuColor, "mmColor", "商品颜色管理", C::MasterList},
    {K::Command, CommandId::MenuSpClass, "mmSpClass", "商品分类管理", C::None},
    {K::Command, CommandId::MenuSpInfo, "mmSpInfo", "商品资料管理", C::MasterList},
    Separator,
    {K::Command, CommandId::MenuPrintBarCode, "mmPrintBarCode", "条码标签打印管理", C::None},
    Separator,
    {K::Command, CommandId::MenuCkInfo, "mmCkInfo", "仓库分布管理", C::MasterList},
    {K::Command, CommandId::MenuFeeClass, "mmFeeClass", "费用项目设置", C::MasterList},
    {K::Command, CommandId::MenuBank, "mmBank", "银行帐户管理", C::MasterList},
};

// Every item here opens a bill list, so each gets the BillList controls.
constexpr Item TradeItems[] = {
    {K::Command, CommandId::MenuCKJH, "mmCKJH", "采购入库单管理", C::BillList},
    {K::Command, CommandId::MenuCKTH, "mmCKTH", "采购退货单管理", C::BillList},
    Separator,
    {K::Command, CommandId::MenuSXCH, "mmSXCH", "销售出库单管理", C::BillList},
    {K::Command, CommandId::MenuSXTH, "mmSXTH", "销售退货单管理", C::BillList},
};

constexpr Item PosItems[] = {
    {K::Command, CommandId::MenuPos, "mmPos", "进入前台收银系统", C::None},
    {K::Command, CommandId::MenuPosBill, "mmPosBill", "前台收银单据管理", C::BillList},
    Separator,
    {K::Command, CommandId::MenuPosDay, "mmPosDay", "前台收入日报表", C::Report},
    {K::Command, CommandId::MenuPosMonth, "mmPosMonth", "前台收入月报表", C::Report},
    Separator,
    {K::Command, CommandId::MenuPosDetail, "mmPosDetail", "前台销售明细报表", C::Report},
    // Appended: a menu item's place is its rights key in the account sets made before it.
    {K::Command, CommandId::MenuPosShifts, "mmPosShifts", "前台交班记录", C::Report},
};

constexpr Item StoreItems[] = {
    {K::Command, CommandId::MenuInOutType, "mmInOutType", "出入库类型设置", C::None},
    Separator,
    {K::Command, CommandId::MenuRKDJ, "mmRKDJ", "其它入库单据管理", C::BillList},
    {K::Command, CommandId::MenuCKDJ, "mmCKDJ", "其它出库单据管理", C::BillList},
    {K::Command, CommandId::MenuCKDB, "mmCKDB", "仓库调拨单据管理", C::BillList},
    {K::Command, CommandId::MenuKCPD, "mmKCPD", "仓库盘点单据管理", C::BillList},
    Separator,
    {K::Command, CommandId::MenuViewStock, "mmViewStock", "查看商品库存状况", C::StockView},
    {K::Command, CommandId::MenuInOutDetail, "mmInOutDetail", "商品出入库明细报表", C::Report},
};

constexpr Item FinanceItems[] = {
    {K::Command, CommandId::MenuYsMoney, "mmYsMoney", "应收账款期初管理", C::BillList},
    {K::Command, CommandId::MenuYfMoney, "mmYfMoney", "应付账款期初管理", C::BillList},
    Separator,
    {K::Command, CommandId::MenuSRDJ, "mmSRDJ", "日常收入单据管理", C::BillList},
    {K::Command, CommandId::MenuZCDJ, "mmZCDJ", "日常支出单据管理", C::BillList},
    {K::Command, CommandId::MenuSXSK, "mmSXSK", "销售收款单据管理", C::BillList},
    {K::Command, CommandId::MenuCKFK, "mmCKFK", "采购付款单据管理", C::BillList},
    Separator,
    {K::Command, CommandId::MenuYsSum, "mmYsSum", "应收客户账款总帐", C::Report},
    {K::Command, CommandId::MenuYfSum, "mmYfSum", "应付供应商账款总帐", C::Report},
    {K::Command, CommandId::MenuYsCount, "mmYSCount", "应收客户账款对账单", C::Report},
    {K::Command, CommandId::MenuYfCount, "mmYfCount", "应付供应商账款对账单", C::Report},
    Separator,
    {K::Command, CommandId::MenuBankDetail, "mmBankDetail", "银行帐户收支明细", C::Report},
    {K::Command, CommandId::MenuBankView, "mmBankView", "银行帐户余额查询", C::Report},
};

constexpr Item ReportItems[] = {
    {K::Command, CommandId::MenuDaySaleReport, "mmDaySaleReport", "每日销售报表", C::Report},
    {K::Command, CommandId::MenuMonthSaleReport, "mmMonthSaleReport", "月度销售报表", C::Report},
    {K::Command, CommandId::MenuYearSaleReport, "mmYearSaleReport", "年终销售报表", C::Report},
    {K::Command, CommandId::MenuCustomSaleReport, "mmCustomSaleReport", "客户销售排行榜", C::Report},
    Separator,
    {K::Command, CommandId::MenuSpSaleLR, "mmSpSaleLR", "商品利润统计报表", C::Report},
    {K::Command, CommandId::MenuCusSaleLR, "mmCusSaleLR", "客户利润统计报表", C::Report},
    {K::Command, CommandId::MenuEmpSaleLR, "mmEmpSaleLR", "职员销售业绩统计", C::Report},
    Separator,
    {K::Command, CommandId::MenuCKJHDetail, "mmCKJHDetail", "采购入库明细报表", C::Report},
    {K::Command, CommandId::MenuCKTHDetail, "mmCKTHDetail", "采购退货明细报表", C::Report},
    {K::Command, CommandId::MenuSXCHDetail, "mmSXCHDetail", "销售出库明细报表", C::Report},
    {K::Command, CommandId::MenuSXTHDetail, "mmSXTHDetail", "销售退货明细报表", C::Report},
    Separator,
    {K::Command, CommandId::MenuSPRKDetail, "mmSPRKDetail", "商品其它入库明细报表", C::Report},
    {K::Command, CommandId::MenuSPCKDetail, "mmSPCKDetail", "商品其它出库明细报表", C::Report},
    {K::Command, CommandId::MenuKCPDDetail, "mmKCPDDetail", "库存盘点单明细报表", C::Report},
    Separator,
    {K::Command, CommandId::MenuSRDJDetail, "mmSRDJDetail", "日常收入单明细报表", C::Report},
    {K::Command, CommandId::MenuZCDJDetail, "mmZCDJDetail", "日常支出单明细报表", C::Report},
    {K::Command, CommandId::MenuSKDetail, "mmSKDetail", "销售收款单明细报表", C::Report},
    {K::Command, CommandId::MenuFKDetail, "mmFKDetail", "采购付款单明细报表", C::Report},
    {K::Command, CommandId::MenuSKDJCount, "mmSKDJCount", "销售收款单统计报表", C::Report},
    {K::Command, CommandId::MenuFKDJCount, "mmFKDJCount", "采购付款单统计报表", C::Report},
};

constexpr Item HelpItems[] = {
    // The N<number> keys are the old menu's generated names: saved rights rows (ZlFunModule)
    // and the command table in ui/app/modules.cpp use them, so they stay.
    {K::Command, CommandId::MenuHelp, "N40", "系统帮助手册", C::None},       // help: opens the user guide
    Separator,
    {K::Command, CommandId::MenuToNetwork, "N3", "升级到网络版", C::None},        // switch the settings to the network edition
    {K::Command, CommandId::MenuToSingle, "N4", "转换到单机版", C::None},        // switch the settings to the single-user edition
    Separator,
    {K::Command, CommandId::MenuMail, "N26", "发送电子邮件【推荐】", C::None}, // write to the maker by e-mail
    Separator,
    {K::Command, CommandId::MenuAbout, "N65", "关于...", C::None},            // the about box
};

// The menu bar in order, each caption with its item array. The tables are namespace-scope
// constants that last for the whole program, so the span menus() returns never dangles.
constexpr Menu Menus[] = {
    {"【系统管理】", SysItems},  {"【基础资料】", BaseItems},   {"【进销管理】", TradeItems},
    {"【前台管理】", PosItems},  {"【仓库管理】", StoreItems},  {"【财务管理】", FinanceItems},
    {"【报表中心】", ReportItems}, {"【系统帮助】", HelpItems},
};

// The same object names (btnAdd, btnView and others) recur across these sets with different
// captions, so a control name alone does not say which set it is in; the item's Controls kind
// picks the set.
constexpr Control MasterControls[] = {
    {"btnAdd", "新增"}, {"btnMod", "修改"},   {"btnDel", "删除"},
    {"btnView", "查看"}, {"btnExcel", "导出"}, {"btnPrint", "打印"},
};
// The six master-list names, plus btnSh, btnNoSh and btnSave.
constexpr Control BillControls[] = {
    {"btnAdd", "新建"},   {"btnMod", "修改"},  {"btnDel", "删除"},
    {"btnView", "查看"},  {"btnExcel", "导出"}, {"btnPrint", "打印"},
    {"btnSh", "审核"},    {"btnNoSh", "去审"}, {"btnSave", "保存"},
};
// Reports have only btnView, btnExcel and btnPrint, the last three of the master-list names.
constexpr Control ReportControls[] = {
    {"btnView", "查看"}, {"btnExcel", "导出"}, {"btnPrint", "打印"}};
// The stock view also rewrites the stock table: its two rebuilds are rights of their own.
constexpr Control StockViewControls[] = {{"btnView", "查看"},         {"btnExcel", "导出"},
                                         {"btnPrint", "打印"},        {"ToolButton1", "重算库存"},
                                         {"ToolButton2", "重算成本"}};
// Class trees have two add controls, btnAdd and btnAddSub, and no view, export or print controls.
constexpr Control ClassTreeControls[] = {
    {"btnAdd", "新建同级"}, {"btnAddSub", "新建下级"}, {"btnMod", "修改"}, {"btnDel", "删除"}};
// Used by mmOperMan, the only item with C::Operators; btnSave here guards saving rights.
constexpr Control OperatorControls[] = {
    {"btnAdd", "新建"}, {"btnMod", "修改"}, {"btnDel", "删除"}, {"btnSave", "保存权限"}};

} // namespace

std::span<const Menu> menus() { return Menus; }

// Maps a Controls kind to its fixed table. The returned span points into the static arrays above.
std::span<const Control> controlsOf(Controls kind)
{
    switch (kind) {
    case C::MasterList:
        return MasterControls;
    case C::BillList:
        return BillControls;
    case C::Report:
        return ReportControls;
    case C::StockView:
        return StockViewControls;
    case C::Operators:
        return OperatorControls;
    case C::ClassTree:
        return ClassTreeControls;
    // C::None breaks out to the empty span below, the same result as any value not listed.
    case C::None:
        break;
    }
    return {};
}

bool isSeparator(const Item &item) { return item.kind == K::Separator; }

// Compares the trimmed component with each non-separator item without regard to case, going
// through all the menus in order. Returns the first hit, so "mmyscount" finds mmYSCount, and
// nullptr when nothing matches.
const Item *findItem(const QString &component)
{
    const QString key = component.trimmed();
    for (const Menu &menu : Menus)
        for (const Item &item : menu.items)
            if (!isSeparator(item) && key.compare(QLatin1String(item.component), Qt::CaseInsensitive) == 0)
                return &item;
    return nullptr;
}

// Linear search for the first item with this id. The list, bill and till commands are in no menu,
// so their ids give nullptr.
const Item *item(CommandId id)
{
    for (const Menu &menu : Menus)
        for (const Item &item : menu.items)
            if (!isSeparator(item) && item.id == id)
                return &item;
    return nullptr;
}

// Only the two edition switches depend on the edition, and each applies only in the edition it
// switches away from. Every other id applies to both.
bool appliesToEdition(CommandId id, int edition)
{
    switch (id) {
    case CommandId::MenuToNetwork:
        return edition == Edition::Single;
    case CommandId::MenuToSingle:
        return edition == Edition::Network;
    default:
        return true;
    }
}

// Each menu owns a block of 1000 keys: menuKey(2) is 2000.
int menuKey(int menuIndex) { return menuIndex * 1000; }
// Items step by 10 inside their menu's block: itemKey(2, 3) is 2030. An itemIndex of 100 would
// give 3000, the same as menuKey(3), so a block holds 100 items.
int itemKey(int menuIndex, int itemIndex) { return menuIndex * 1000 + itemIndex * 10; }

} // namespace MenuCatalog
