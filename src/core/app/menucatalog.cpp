#include "menucatalog.h"

#include "appstate.h"

#include <cstring>

namespace MenuCatalog {
namespace {

using C = Controls;

constexpr Item SysItems[] = {
    {"mmSysSet", "系统参数设置", C::None},
    {"mmNetConn", "服务器连接设置", C::None},
    {"-", "", C::None},
    {"mmOperMan", "系统操作员管理", C::Operators},
    {"mmModWen", "修改密码提示问题", C::None},
    {"mmModPas", "修改当前操作员密码", C::None},
    {"-", "", C::None},
    {"mmBackup", "备份当前账套数据", C::None},
    {"mmRest", "恢复旧的账套数据", C::None},
    {"mmReBuildData", "维护\\整理当前账套", C::None},
    {"-", "", C::None},
    {"mmClean", "系统初始化\\清除系统所有数据", C::None},
    {"mmClose", "关闭当前打开的所有页面", C::None},
    {"-", "", C::None},
    {"mmOut", "退出系统", C::None},
};

constexpr Item BaseItems[] = {
    {"mmCustomClass", "客户,供应商分类", C::None},
    {"mmCustom", "客户,供应商资料管理", C::MasterList},
    {"mmEmpClass", "职员分类管理", C::None},
    {"mmEmp", "公司职员信息管理", C::MasterList},
    {"-", "", C::None},
    {"mmPinPai", "商品品牌管理", C::None},
    {"mmDW", "计量单位管理", C::None},
    {"mmkg", "商品规格管理", C::None},
    {"mmJZ", "商品季节管理", C::None},
    {"mmSize", "商品尺码管理", C::MasterList},
    {"mmColor", "商品颜色管理", C::MasterList},
    {"mmSpClass", "商品分类管理", C::None},
    {"mmSpInfo", "商品资料管理", C::MasterList},
    {"-", "", C::None},
    {"mmPrintBarCode", "条码标签打印管理", C::None},
    {"-", "", C::None},
    {"mmCkInfo", "仓库分布管理", C::MasterList},
    {"mmFeeClass", "费用项目设置", C::MasterList},
    {"mmBank", "银行帐户管理", C::MasterList},
};

constexpr Item TradeItems[] = {
    {"mmCKJH", "采购入库单管理", C::BillList},
    {"mmCKTH", "采购退货单管理", C::BillList},
    {"-", "", C::None},
    {"mmSXCH", "销售出库单管理", C::BillList},
    {"mmSXTH", "销售退货单管理", C::BillList},
};

constexpr Item PosItems[] = {
    {"mmPos", "进入前台收银系统", C::None},
    {"mmPosBill", "前台收银单据管理", C::BillList},
    {"-", "", C::None},
    {"mmPosDay", "前台收入日报表", C::Report},
    {"mmPosMonth", "前台收入月报表", C::Report},
    {"-", "", C::None},
    {"mmPosDetail", "前台销售明细报表", C::Report},
};

constexpr Item StoreItems[] = {
    {"mmInOutType", "出入库类型设置", C::None},
    {"-", "", C::None},
    {"mmRKDJ", "其它入库单据管理", C::BillList},
    {"mmCKDJ", "其它出库单据管理", C::BillList},
    {"mmCKDB", "仓库调拨单据管理", C::BillList},
    {"mmKCPD", "仓库盘点单据管理", C::BillList},
    {"-", "", C::None},
    {"mmViewStock", "查看商品库存状况", C::StockView},
    {"mmInOutDetail", "商品出入库明细报表", C::Report},
};

constexpr Item FinanceItems[] = {
    {"mmYsMoney", "应收账款期初管理", C::BillList},
    {"mmYfMoney", "应付账款期初管理", C::BillList},
    {"-", "", C::None},
    {"mmSRDJ", "日常收入单据管理", C::BillList},
    {"mmZCDJ", "日常支出单据管理", C::BillList},
    {"mmSXSK", "销售收款单据管理", C::BillList},
    {"mmCKFK", "采购付款单据管理", C::BillList},
    {"-", "", C::None},
    {"mmYsSum", "应收客户账款总帐", C::Report},
    {"mmYfSum", "应付供应商账款总帐", C::Report},
    {"mmYSCount", "应收客户账款对账单", C::Report},
    {"mmYfCount", "应付供应商账款对账单", C::Report},
    {"-", "", C::None},
    {"mmBankDetail", "银行帐户收支明细", C::Report},
    {"mmBankView", "银行帐户余额查询", C::Report},
};

constexpr Item ReportItems[] = {
    {"mmDaySaleReport", "每日销售报表", C::Report},
    {"mmMonthSaleReport", "月度销售报表", C::Report},
    {"mmYearSaleReport", "年终销售报表", C::Report},
    {"mmCustomSaleReport", "客户销售排行榜", C::Report},
    {"-", "", C::None},
    {"mmSpSaleLR", "商品利润统计报表", C::Report},
    {"mmCusSaleLR", "客户利润统计报表", C::Report},
    {"mmEmpSaleLR", "职员销售业绩统计", C::Report},
    {"-", "", C::None},
    {"mmCKJHDetail", "采购入库明细报表", C::Report},
    {"mmCKTHDetail", "采购退货明细报表", C::Report},
    {"mmSXCHDetail", "销售出库明细报表", C::Report},
    {"mmSXTHDetail", "销售退货明细报表", C::Report},
    {"-", "", C::None},
    {"mmSPRKDetail", "商品其它入库明细报表", C::Report},
    {"mmSPCKDetail", "商品其它出库明细报表", C::Report},
    {"mmKCPDDetail", "库存盘点单明细报表", C::Report},
    {"-", "", C::None},
    {"mmSRDJDetail", "日常收入单明细报表", C::Report},
    {"mmZCDJDetail", "日常支出单明细报表", C::Report},
    {"mmSKDetail", "销售收款单明细报表", C::Report},
    {"mmFKDetail", "采购付款单明细报表", C::Report},
    {"mmSKDJCount", "销售收款单统计报表", C::Report},
    {"mmFKDJCount", "采购付款单统计报表", C::Report},
};

constexpr Item HelpItems[] = {
    // The N<number> keys are the old menu's generated names: saved rights rows (ZlFunModule)
    // and the command table in ui/app/modules.cpp use them, so they stay.
    {"N40", "系统帮助手册", C::None},       // help: opens the user guide
    {"-", "", C::None},
    {"N3", "升级到网络版", C::None},        // switch the settings to the network edition
    {"N4", "转换到单机版", C::None},        // switch the settings to the single-user edition
    {"-", "", C::None},
    {"N26", "发送电子邮件【推荐】", C::None}, // write to the maker by e-mail
    {"-", "", C::None},
    {"N65", "关于...", C::None},            // the about box
};

constexpr Menu Menus[] = {
    {"【系统管理】", SysItems},  {"【基础资料】", BaseItems},   {"【进销管理】", TradeItems},
    {"【前台管理】", PosItems},  {"【仓库管理】", StoreItems},  {"【财务管理】", FinanceItems},
    {"【报表中心】", ReportItems}, {"【系统帮助】", HelpItems},
};

constexpr Control MasterControls[] = {
    {"btnAdd", "新增"}, {"btnMod", "修改"},   {"btnDel", "删除"},
    {"btnView", "查看"}, {"btnExcel", "导出"}, {"btnPrint", "打印"},
};
constexpr Control BillControls[] = {
    {"btnAdd", "新建"},   {"btnMod", "修改"},  {"btnDel", "删除"},
    {"btnView", "查看"},  {"btnExcel", "导出"}, {"btnPrint", "打印"},
    {"btnSh", "审核"},    {"btnNoSh", "去审"}, {"btnSave", "保存"},
};
constexpr Control ReportControls[] = {
    {"btnView", "查看"}, {"btnExcel", "导出"}, {"btnPrint", "打印"}};
// The stock view also rewrites the stock table: its two rebuilds are rights of their own.
constexpr Control StockViewControls[] = {{"btnView", "查看"},         {"btnExcel", "导出"},
                                         {"btnPrint", "打印"},        {"ToolButton1", "重算库存"},
                                         {"ToolButton2", "重算成本"}};
constexpr Control OperatorControls[] = {
    {"btnAdd", "新建"}, {"btnMod", "修改"}, {"btnDel", "删除"}, {"btnSave", "保存权限"}};

} // namespace

std::span<const Menu> menus() { return Menus; }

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
    case C::None:
        break;
    }
    return {};
}

bool isSeparator(const Item &item) { return std::strcmp(item.component, "-") == 0; }

const Item *findItem(const QString &component)
{
    const QString key = component.trimmed();
    for (const Menu &menu : Menus)
        for (const Item &item : menu.items)
            if (!isSeparator(item) && key.compare(QLatin1String(item.component), Qt::CaseInsensitive) == 0)
                return &item;
    return nullptr;
}

bool appliesToEdition(const QString &component, int edition)
{
    if (component == QLatin1String("N3"))
        return edition == Edition::Single;
    if (component == QLatin1String("N4"))
        return edition == Edition::Network;
    return true;
}

int menuKey(int menuIndex) { return menuIndex * 1000; }
int itemKey(int menuIndex, int itemIndex) { return menuIndex * 1000 + itemIndex * 10; }

} // namespace MenuCatalog
