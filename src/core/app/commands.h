#pragma once

#include <span>

// Every command the operator can give, as one table: the main menu's items, the toolbars of the
// list windows, the bill windows' buttons and grid menu, and the till's keys. Windows bind
// their handlers to these ids and make one QAction per command from its row (text, shortcut,
// tool tip); buttons and menu items are made from those actions. The object names are the ones
// saved layouts, tests and the rights catalogue know, so they never change.
enum class CommandId
{
    // The main menu (the items of MenuCatalog, one id each).
    MenuSysSet,
    MenuNetConn,
    MenuOperMan,
    MenuModWen,
    MenuModPas,
    MenuBackup,
    MenuRestore,
    MenuRebuildData,
    MenuClean,
    MenuCloseAll,
    MenuExit,
    MenuCustomClass,
    MenuCustom,
    MenuEmpClass,
    MenuEmp,
    MenuPinPai,
    MenuDW,
    MenuKg,
    MenuJZ,
    MenuSize,
    MenuColor,
    MenuSpClass,
    MenuSpInfo,
    MenuPrintBarCode,
    MenuCkInfo,
    MenuFeeClass,
    MenuBank,
    MenuCKJH,
    MenuCKTH,
    MenuSXCH,
    MenuSXTH,
    MenuPos,
    MenuPosBill,
    MenuPosDay,
    MenuPosMonth,
    MenuPosDetail,
    MenuPosShifts,
    MenuInOutType,
    MenuRKDJ,
    MenuCKDJ,
    MenuCKDB,
    MenuKCPD,
    MenuViewStock,
    MenuInOutDetail,
    MenuYsMoney,
    MenuYfMoney,
    MenuSRDJ,
    MenuZCDJ,
    MenuSXSK,
    MenuCKFK,
    MenuYsSum,
    MenuYfSum,
    MenuYsCount,
    MenuYfCount,
    MenuBankDetail,
    MenuBankView,
    MenuDaySaleReport,
    MenuMonthSaleReport,
    MenuYearSaleReport,
    MenuCustomSaleReport,
    MenuSpSaleLR,
    MenuCusSaleLR,
    MenuEmpSaleLR,
    MenuCKJHDetail,
    MenuCKTHDetail,
    MenuSXCHDetail,
    MenuSXTHDetail,
    MenuSPRKDetail,
    MenuSPCKDetail,
    MenuKCPDDetail,
    MenuSRDJDetail,
    MenuZCDJDetail,
    MenuSKDetail,
    MenuFKDetail,
    MenuSKDJCount,
    MenuFKDJCount,
    MenuHelp,
    MenuToNetwork,
    MenuToSingle,
    MenuMail,
    MenuAbout,
    // The list windows' toolbars (master lists, bill lists, reports, class trees).
    ListAdd,
    ListAddSub,
    ListEdit,
    ListDelete,
    ListView,
    ListRefresh,
    ListExport,
    ListPrint,
    ListConfirm,
    ListUnconfirm,
    ListClose,
    ListFirst,
    ListPrior,
    ListNext,
    ListLast,
    // The stock view's own toolbar buttons.
    StockRebuild,
    CostRebuild,
    StockViewGrid,
    // The goods list's own toolbar buttons and its variants' menu.
    GoodsLabels,
    GoodsStockGrid,
    GoodsDeleteVariant,
    // The operators window's toolbar (and its two menus).
    OperatorAdd,
    OperatorEdit,
    OperatorDelete,
    OperatorSaveRights,
    OperatorSelectAll,
    OperatorClearAll,
    OperatorClose,
    // A bill window's buttons.
    BillNew,
    BillSave,
    BillConfirm,
    BillPrint,
    BillLabels,
    BillClose,
    // A bill window's grid menu.
    BillPickLine,
    BillPrintFromGrid,
    BillDeleteLine,
    BillCopyGrid,
    BillAddRow,
    BillClearGrid,
    // The till's keys.
    TillHold,
    TillRecall,
    TillCashier,
    TillCustomer,
    TillQuantity,
    TillPrice,
    TillClear,
    TillReprint,
    TillDesign,
    TillCheckout,
    TillDrawer,
    TillSettings,
    TillDeleteLine,
    TillCashMove,
    TillShiftClose,
    TillShiftReport,
    // The payment dialog's method keys: the n-th method the till offers (the last ids).
    TillPay1,
    TillPay2,
    TillPay3,
    TillPay4,
    TillPay5,
    TillPay6,
    TillPay7,
    TillPay8,
    TillPay9,
    // The payment methods window, opened from the front-desk settings (a test walks the ids up
    // to the last, PayMethodClose).
    PayMethodAdd,
    PayMethodRename,
    PayMethodToggle,
    PayMethodDelete,
    PayMethodUp,
    PayMethodDown,
    PayMethodClose,
};

// Who may give a command. Every command has one (there is no default: a row without its key
// does not compile), and a command open to everyone says so.
struct RightsKey
{
    enum class Kind
    {
        Everyone, // no right guards it (moving in a list, closing a window)
        MenuItem, // the operator's right to the main-menu item `name`
        Control,  // the operator's right to control `name` under the module the window runs as
    };
    constexpr RightsKey(Kind k, const char *n) : kind(k), name(n) {}

    Kind kind;
    const char *name; // empty for Everyone
};

namespace Rights::Keys {
inline constexpr RightsKey Everyone{RightsKey::Kind::Everyone, ""};
constexpr RightsKey menuItem(const char *component)
{
    return {RightsKey::Kind::MenuItem, component};
}
constexpr RightsKey control(const char *name)
{
    return {RightsKey::Kind::Control, name};
}
} // namespace Rights::Keys

// The groups of commands; each window shows the commands of one or two of them.
enum class CommandScope
{
    MainMenu,         // TfrmMain's menu bar (and the home page's buttons)
    MasterList,       // TfrmBaseBaseInfoManager
    BillList,         // TfrmBaseDataManager
    Report,           // TfrmBaseQueryManager
    ClassTree,        // TfrmBaseInfoClass
    StockViewTools,   // the stock view's buttons after the report family's
    GoodsListTools,   // the goods list's buttons after the master list family's
    GoodsVariantMenu, // the goods list's menu over its variants
    Operators,        // TfrmUserManager
    BillButtons,      // the buttons under every bill window
    BillGridMenu,     // a bill window's grid menu
    Till,             // the till's keys
    TillPayment,      // the payment dialog's keys, one per payment method in their order
    PayMethodList,    // the payment methods window (TfrmPayMethods)
};

struct Command
{
    enum class Kind
    {
        Command,
        Separator
    };
    Kind kind;
    CommandId id;
    const char *objectName; // the button's, menu item's or action's object name
    const char *text;       // caption (a button's, with its mnemonic)
    const char *shortcut;   // portable key text ("Ctrl+A", "F1"); empty: none
    RightsKey right;
    const char *hint = "";     // tool tip; empty: none
    const char *menuText = ""; // the text in a list's right-click menu; empty: not there

    bool isSeparator() const { return kind == Kind::Separator; }
};

namespace Commands {

// The rows of a scope in the order its window shows them, separators included.
std::span<const Command> rows(CommandScope scope);
// The row of `id` in `scope`, or nullptr when the scope has no such command.
const Command *find(CommandScope scope, CommandId id);
// Every scope, for the checks that go over all commands.
std::span<const CommandScope> scopes();

} // namespace Commands
