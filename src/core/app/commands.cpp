/*
 * Gathers the command tables of every toolbar, menu and key set and serves them by scope. Each
 * hand-written table is a constexpr array of Command rows (kind, id, button name, caption,
 * shortcut, right, then an optional tool tip and menu text), while the main menu's rows are built
 * once from the menu catalogue. rows() maps a scope to a span over its table, find() looks a
 * command up by id inside one scope, and scopes() lists the scopes rows() answers. One CommandId
 * recurs across scopes with different shortcuts, texts and rights, so every lookup takes the
 * scope.
 */
#include "commands.h"

#include "core/app/menucatalog.h"

#include <vector>

namespace Commands {
namespace {

using K = Command::Kind;
using Id = CommandId;
using Rights::Keys::control;
using Rights::Keys::Everyone;

// The divider row shared by the tables: a Separator kind, a default id, empty texts and the
// Everyone right. find() skips rows that report isSeparator() before it compares ids.
constexpr Command Separator{K::Separator, Id{}, "", "", "", Everyone};

// The list families' toolbars: button, caption, shortcut, right, tool tip, menu text.
constexpr Command MasterList[] = {
    {K::Command, Id::ListAdd, "btnAdd", "新增", "Ctrl+A", control("btnAdd"), "打开新增记录窗体",
     "新增记录"},
    {K::Command, Id::ListEdit, "btnMod", "修改", "Ctrl+M", control("btnMod"),
     "打开修改当前记录的窗体", "修改记录"},
    {K::Command, Id::ListDelete, "btnDel", "删除", "Ctrl+D", control("btnDel"),
     "删除记录选中的记录", "删除记当"},
    {K::Command, Id::ListView, "btnView", "查看", "", control("btnView"), "打开查看当前记录的窗体",
     "查看记录"},
    {K::Command, Id::ListRefresh, "btnRefresh", "刷新", "", Everyone, "刷新当前数据列表",
     "刷新记录"},
    {K::Command, Id::ListExport, "btnExcel", "导出", "Ctrl+E", control("btnExcel"),
     "把当前数据列表中的所有记录导出到EXCEL文件", "导出EXCEL文件"},
    {K::Command, Id::ListPrint, "btnPrint", "打印", "", control("btnPrint"),
     "打印当前数据列表中的所有记录", "打印报表"},
    Separator,
    {K::Command, Id::ListFirst, "btnFirst", "首笔", "", Everyone, "定位到第一条记录",
     "定位到首笔记录"},
    {K::Command, Id::ListPrior, "btnUp", "上笔", "", Everyone, "当前记录的上一条记录",
     "定位到上笔记录"},
    {K::Command, Id::ListNext, "btnNext", "下笔", "", Everyone, "当前记录的下一条记录",
     "定位到下笔记录"},
    {K::Command, Id::ListLast, "btnLast", "尾笔", "", Everyone, "定位到最后一条记录",
     "定位到尾笔记录"},
    Separator,
    {K::Command, Id::ListClose, "btnClose", "退出", "", Everyone, "退出当前窗体", "关闭当前窗口"},
};

// The bill lists reuse the master list's ids and button names, add confirming and unconfirming,
// and put Close before the navigation group. Lookups go by id, so this order matters only where
// rows are shown in sequence. Export has no shortcut here, and Ctrl+S and Ctrl+O go to confirm and
// unconfirm.
constexpr Command BillList[] = {
    {K::Command, Id::ListAdd, "btnAdd", "新建", "Ctrl+A", control("btnAdd"), "打开新增记录窗体",
     "新增单据"},
    {K::Command, Id::ListEdit, "btnMod", "修改", "Ctrl+M", control("btnMod"),
     "打开修改当前记录的窗体", "修改单据"},
    {K::Command, Id::ListDelete, "btnDel", "删除", "Ctrl+D", control("btnDel"),
     "删除记录选中的记录", "删除单据"},
    {K::Command, Id::ListView, "btnView", "查看", "", control("btnView"), "打开查看当前记录的窗体",
     "查看单据"},
    {K::Command, Id::ListRefresh, "btnRefresh", "刷新", "", Everyone, "刷新当前数据列表",
     "刷新单据"},
    {K::Command, Id::ListExport, "btnExcel", "导出", "", control("btnExcel"),
     "把当前数据列表中的所有记录导出到EXCEL文件", "导出EXCEL文件"},
    {K::Command, Id::ListPrint, "btnPrint", "打印", "", control("btnPrint"),
     "打印当前数据列表中的所有记录", "打印报表"},
    {K::Command, Id::ListConfirm, "btnSh", "审核", "Ctrl+S", control("btnSh"), "过帐(审核)当前记录",
     "审核当前单据"},
    {K::Command, Id::ListUnconfirm, "btnNoSh", "去审", "Ctrl+O", control("btnNoSh"),
     "出帐(去审)当前记录", "去审当前单据"},
    {K::Command, Id::ListClose, "btnClose", "退出", "", Everyone, "退出当前窗体", "关闭当前窗口"},
    Separator,
    {K::Command, Id::ListFirst, "btnFirst", "首笔", "", Everyone, "定位到第一条记录",
     "定位到首笔单据"},
    {K::Command, Id::ListPrior, "btnUp", "上笔", "", Everyone, "当前记录的上一条记录",
     "定位到上笔单据"},
    {K::Command, Id::ListNext, "btnNext", "下笔", "", Everyone, "当前记录的下一条记录",
     "定位到下笔单据"},
    {K::Command, Id::ListLast, "btnLast", "尾笔", "", Everyone, "定位到最后一条记录",
     "定位到尾笔单据"},
};

// Reports carry only view, refresh, export, print and close, with no tool tip or menu text. View,
// export and print answer to the same btnView, btnExcel and btnPrint rights as the lists.
constexpr Command Report[] = {
    {K::Command, Id::ListView, "btnView", "查看", "", control("btnView")},
    {K::Command, Id::ListRefresh, "btnRefresh", "刷新", "", Everyone},
    {K::Command, Id::ListExport, "btnExcel", "导出", "", control("btnExcel")},
    {K::Command, Id::ListPrint, "btnPrint", "打印", "", control("btnPrint")},
    {K::Command, Id::ListClose, "btnClose", "退出", "", Everyone},
};

// The class trees' toolbar; the menu texts are the tree's right-click menu.
constexpr Command ClassTree[] = {
    {K::Command, Id::ListAdd, "btnAdd", "新建同级", "", control("btnAdd"), "", "新增同级分类"},
    {K::Command, Id::ListAddSub, "btnAddSub", "新建下级", "", control("btnAddSub"), "",
     "新增下级分类"},
    {K::Command, Id::ListEdit, "btnMod", "修改", "", control("btnMod"), "", "修改当前分类"},
    {K::Command, Id::ListDelete, "btnDel", "删除", "", control("btnDel"), "", "删除当前分类"},
    {K::Command, Id::ListRefresh, "btnRefresh", "刷新", "", Everyone, "", "刷新分类信息"},
    {K::Command, Id::ListClose, "btnClose", "退出", "", Everyone},
};

// The stock view's buttons: the two rebuilds rewrite the stock table and have rights of their
// own; the colour x size grid views the current row.
constexpr Command StockViewTools[] = {
    {K::Command, Id::StockRebuild, "ToolButton1", "重算库存", "", control("ToolButton1")},
    {K::Command, Id::CostRebuild, "ToolButton2", "重算成本", "", control("ToolButton2")},
    {K::Command, Id::StockViewGrid, "btnGrid", "颜色尺码表", "", Everyone},
};

// The goods list's own buttons, and deleting a variant (a change of goods: the delete right).
constexpr Command GoodsListTools[] = {
    {K::Command, Id::GoodsLabels, "btnPrintSN", "打印条码(&P)", "", Everyone},
    {K::Command, Id::GoodsStockGrid, "btnStockGrid", "颜色尺码表", "", Everyone},
};
// The button is named N17, but the right is control("btnDel"), so an operator who may not delete
// goods may not delete a variant either.
constexpr Command GoodsVariantMenu[] = {
    {K::Command, Id::GoodsDeleteVariant, "N17", "删除当前商品信息", "", control("btnDel")},
};

// The operators window: its toolbar, with the menu texts of the operator list's right-click
// menu (the rights tree's menu shows 全选, 全清 and 保存权限 as they are).
constexpr Command Operators[] = {
    {K::Command, Id::OperatorAdd, "btnAdd", "新建", "", control("btnAdd"), "", "新建用户"},
    {K::Command, Id::OperatorEdit, "btnMod", "修改", "", control("btnMod"), "", "修改用户"},
    {K::Command, Id::OperatorDelete, "btnDel", "删除", "", control("btnDel"), "", "删除用户"},
    Separator,
    {K::Command, Id::OperatorSaveRights, "btnSave", "保存权限", "", control("btnSave")},
    {K::Command, Id::OperatorSelectAll, "btnSelectAll", "全选", "", Everyone},
    {K::Command, Id::OperatorClearAll, "btnClean", "全清", "", Everyone},
    Separator,
    {K::Command, Id::OperatorClose, "btnClose", "退出", "", Everyone},
};

// A bill window's buttons, in their row's order; the rights are those of the bill's list.
constexpr Command BillButtons[] = {
    {K::Command, Id::BillLabels, "btnPrintBarCode", "打印条码(&N)", "", Everyone},
    {K::Command, Id::BillNew, "btnAdd", "新增(&A)", "", control("btnAdd")},
    {K::Command, Id::BillSave, "btnSave", "保存(&S)", "", control("btnSave")},
    {K::Command, Id::BillConfirm, "btnSh", "审核(&Y)", "", control("btnSh")},
    {K::Command, Id::BillPrint, "btnPrint", "打印(&P)", "", control("btnPrint")},
    {K::Command, Id::BillClose, "btnClose", "关闭(&C)", "", Everyone},
};

// Only the print entry is guarded, by the same btnPrint right as the bill list's print. Adding,
// deleting and clearing lines and copying the grid are open to everyone.
constexpr Command BillGridMenu[] = {
    {K::Command, Id::BillPickLine, "mmAddSp", "增加信息", "", Everyone},
    {K::Command, Id::BillPrintFromGrid, "mmPrint", "打印单据", "", control("btnPrint")},
    {K::Command, Id::BillDeleteLine, "mmDel", "删除选中行", "", Everyone},
    {K::Command, Id::BillCopyGrid, "N2", "复制表格信息", "", Everyone},
    Separator,
    {K::Command, Id::BillAddRow, "mmAddRow", "增加表格行", "", Everyone},
    {K::Command, Id::BillClearGrid, "mmClean", "清除表格数据", "", Everyone},
};

// The till's keys: its side buttons name them. 结帐 needs the 结帐 right of the list the till
// was opened from (none when it was opened from the menu).
constexpr Command Till[] = {
    {K::Command, Id::TillHold, "btnNoSh", "挂起单据", "F1", Everyone},
    {K::Command, Id::TillRecall, "btnGet", "取得单据", "F2", Everyone},
    {K::Command, Id::TillCashier, "btnMan", "换收银员", "F3", Everyone},
    {K::Command, Id::TillCustomer, "btnCustom", "更换顾客", "F4", Everyone},
    {K::Command, Id::TillQuantity, "btnModQty", "更改数量", "F5", Everyone},
    {K::Command, Id::TillPrice, "btnModPrice", "更改价格", "F6", Everyone},
    {K::Command, Id::TillClear, "btnClean", "全部清空", "F7", Everyone},
    {K::Command, Id::TillReprint, "btnRPrint", "重打小票", "F8", Everyone},
    {K::Command, Id::TillDesign, "btnSmall", "设计小票", "F9", Everyone},
    {K::Command, Id::TillCheckout, "btnGO", "结帐", "F10", control("btnSh")},
    {K::Command, Id::TillDrawer, "btnBox", "弹出钱箱", "F11", Everyone},
    {K::Command, Id::TillSettings, "btnSysSet", "系统设置", "F12", Everyone},
    {K::Command, Id::TillDeleteLine, "btnDel", "删除行", "Del", Everyone},
    {K::Command, Id::TillCashMove, "btnCashMove", "存取现金", "Ctrl+M", Everyone},
    {K::Command, Id::TillShiftReport, "btnShiftReport", "班次报表", "Ctrl+B", Everyone},
    {K::Command, Id::TillShiftClose, "btnShiftClose", "交班", "Ctrl+J", Everyone},
};
// The payment dialog's keys: Ctrl and the number shown on a method's button, so they never take
// a key the till or the typed amount needs.
constexpr Command TillPayment[] = {
    {K::Command, Id::TillPay1, "btnPay1", "付款方式1", "Ctrl+1", Everyone},
    {K::Command, Id::TillPay2, "btnPay2", "付款方式2", "Ctrl+2", Everyone},
    {K::Command, Id::TillPay3, "btnPay3", "付款方式3", "Ctrl+3", Everyone},
    {K::Command, Id::TillPay4, "btnPay4", "付款方式4", "Ctrl+4", Everyone},
    {K::Command, Id::TillPay5, "btnPay5", "付款方式5", "Ctrl+5", Everyone},
    {K::Command, Id::TillPay6, "btnPay6", "付款方式6", "Ctrl+6", Everyone},
    {K::Command, Id::TillPay7, "btnPay7", "付款方式7", "Ctrl+7", Everyone},
    {K::Command, Id::TillPay8, "btnPay8", "付款方式8", "Ctrl+8", Everyone},
    {K::Command, Id::TillPay9, "btnPay9", "付款方式9", "Ctrl+9", Everyone},
};
// The payment methods window: the keys of a list edited in place. It is part of the front-desk
// settings and answers to their right (everyone at the till).
constexpr Command PayMethodList[] = {
    {K::Command, Id::PayMethodAdd, "btnAdd", "增加", "Ins", Everyone, "增加一种付款方式"},
    {K::Command, Id::PayMethodRename, "btnRename", "改名", "F2", Everyone, "修改当前付款方式的名称"},
    {K::Command, Id::PayMethodToggle, "btnToggle", "停用/启用", "Space", Everyone,
     "停用的付款方式不在收款窗口出现"},
    {K::Command, Id::PayMethodDelete, "btnDel", "删除", "Del", Everyone, "删除没有用过的付款方式"},
    {K::Command, Id::PayMethodUp, "btnUp", "上移", "Ctrl+Up", Everyone, "在收款窗口中排前一位"},
    {K::Command, Id::PayMethodDown, "btnDown", "下移", "Ctrl+Down", Everyone, "在收款窗口中排后一位"},
    {K::Command, Id::PayMethodClose, "btnClose", "关闭", "Esc", Everyone},
};


// The main menu's commands come from the menu catalogue: each item is guarded by its own
// right.
const std::vector<Command> &mainMenu()
{
    // Built on the first call and kept for the life of the process. C++ runs this initialiser
    // once, even when several threads call at the same time, and the rows are never rebuilt
    // afterwards.
    static const std::vector<Command> rows = [] {
        std::vector<Command> out;
        // Walks the menus and their items in catalogue order and drops separators, so this scope
        // holds no divider rows. Each item keeps its catalogue id, component name and caption,
        // gets no shortcut, and is guarded by Rights::Keys::menuItem for its component name.
        for (const MenuCatalog::Menu &menu : MenuCatalog::menus())
            for (const MenuCatalog::Item &item : menu.items)
                if (!MenuCatalog::isSeparator(item))
                    out.push_back({K::Command, item.id, item.component, item.caption, "",
                                   Rights::Keys::menuItem(item.component)});
        return out;
    }();
    // The reference stays valid after return because the vector is a function-local static; rows()
    // wraps it in a span without copying it.
    return rows;
}

// Every scope rows() answers, and scopes() hands out exactly this list. A scope added to the
// switch in rows() but not here can still be asked for by name, yet callers that walk scopes()
// never meet it.
constexpr CommandScope AllScopes[] = {
    CommandScope::MainMenu,       CommandScope::MasterList,       CommandScope::BillList,
    CommandScope::Report,         CommandScope::ClassTree,        CommandScope::StockViewTools,
    CommandScope::GoodsListTools, CommandScope::GoodsVariantMenu, CommandScope::Operators,
    CommandScope::BillButtons,    CommandScope::BillGridMenu,     CommandScope::Till,
    CommandScope::TillPayment,    CommandScope::PayMethodList,
};

} // namespace

// Each span views a static array or the static main-menu vector, so a caller may hold it for the
// life of the process, and nothing is copied. For example, rows(CommandScope::Report) has five
// rows, and rows(CommandScope::MasterList) has fourteen, two of them separators.
std::span<const Command> rows(CommandScope scope)
{
    switch (scope) {
    case CommandScope::MainMenu:
        return mainMenu();
    case CommandScope::MasterList:
        return MasterList;
    case CommandScope::BillList:
        return BillList;
    case CommandScope::Report:
        return Report;
    case CommandScope::ClassTree:
        return ClassTree;
    case CommandScope::StockViewTools:
        return StockViewTools;
    case CommandScope::GoodsListTools:
        return GoodsListTools;
    case CommandScope::GoodsVariantMenu:
        return GoodsVariantMenu;
    case CommandScope::Operators:
        return Operators;
    case CommandScope::BillButtons:
        return BillButtons;
    case CommandScope::BillGridMenu:
        return BillGridMenu;
    case CommandScope::Till:
        return Till;
    case CommandScope::TillPayment:
        return TillPayment;
    case CommandScope::PayMethodList:
        return PayMethodList;
    }
    // Reached only by a value outside the named scopes, such as one cast from an integer. The
    // empty span then makes find() return nullptr for it.
    return {};
}

// Returns a pointer into the scope's static table, valid for the process's life, or nullptr when
// the scope lacks the id. For example, find(CommandScope::Report, Id::ListAdd) is nullptr because
// reports have no add row.
const Command *find(CommandScope scope, CommandId id)
{
    // A linear scan in the table's order: the first non-separator row with the id wins, so a later
    // row with the same id in one scope could not be found.
    for (const Command &c : rows(scope))
        if (!c.isSeparator() && c.id == id)
            return &c;
    return nullptr;
}

// Views AllScopes, a static array, so the span never dangles. Walking it and calling rows() on
// each scope reaches every table, the main menu included.
std::span<const CommandScope> scopes()
{
    return AllScopes;
}

} // namespace Commands
