/*
 * Maps each main-menu command to a callable that opens its window. At start-up it also fills the
 * shared Services object with the add-record shortcuts, pickers, report designer hook and per-kind
 * bill openers. The command table is built on the first call to find and holds four kinds of
 * entry: a modal dialog run to completion, a page handed to TfrmMain::ShowMPIForm under its
 * catalogue component name, a name-list dialog, or a custom lambda. installEditors must run before
 * any window asks Services for a picker or opener. The lambdas it stores capture that Services by
 * reference, so the object has to outlive them.
 */
#include "modules.h"

#include "core/app/appstate.h"
#include "core/app/menucatalog.h"
#include "core/app/syssettings.h"
#include "ui/app/tfrmabout.h"
#include "ui/app/tfrmmain.h"
#include "ui/app/tfrmmodpwd.h"
#include "ui/app/tfrmmodwenti.h"
#include "ui/app/tfrmnetconfig.h"
#include "ui/app/maintenancecommands.h"
#include "ui/app/tfrmsysset.h"
#include "ui/app/tfrmusermanager.h"
#include "ui/app/helpwindow.h"
#include "ui/common/prompter.h"
#include "ui/common/services.h"
#include "ui/bills/tfrmbilllist.h"
#include "ui/bills/tfrmmoneybill.h"
#include "ui/bills/tfrmmutilinput.h"
#include "ui/bills/tfrmselectbill.h"
#include "ui/bills/tfrmselectcustom.h"
#include "ui/bills/tfrmselectemp.h"
#include "ui/bills/tfrmstockbill.h"
#include "ui/bills/tfrmtradebill.h"
#include "ui/common/datafill.h"
#include "ui/finance/tfrmaccountreports.h"
#include "ui/finance/tfrminitmoney.h"
#include "ui/finance/tfrmmoneyreports.h"
#include "ui/finance/tfrmzlbank.h"
#include "ui/finance/tfrmzlfeeclass.h"
#include "ui/masterdata/tfrmbaseinfoclass.h"
#include "ui/masterdata/tfrmclassselect.h"
#include "ui/masterdata/tfrmeditckinfo.h"
#include "ui/masterdata/codenamewindows.h"
#include "ui/masterdata/tfrmeditcustom.h"
#include "ui/masterdata/tfrmeditemployee.h"
#include "ui/masterdata/tfrmeditsp.h"
#include "ui/masterdata/masterinput.h"
#include "ui/masterdata/tfrmgroup.h"
#include "ui/masterdata/tfrmzlckinfo.h"
#include "ui/masterdata/tfrmzlcustom.h"
#include "ui/masterdata/tfrmzlemployee.h"
#include "ui/masterdata/tfrmzlsp.h"
#include "ui/pos/tfrmpos.h"
#include "ui/pos/tfrmposreports.h"
#include "ui/printing/tfrmprintbarcode.h"
#include "ui/printing/tfrmreport.h"
#include "ui/printing/tfrmreportdesigner.h"
#include "ui/reports/tfrmbilldetails.h"
#include "ui/reports/tfrmsalereports.h"
#include "ui/reports/tfrmstockviews.h"

#include <map>

namespace Modules {
namespace {

// Builds an action that constructs Dialog on the stack, parented to the main window, and runs it
// modally. The dialog is destroyed as soon as exec returns, so nothing it holds survives the call.
template <typename Dialog>
Action modal()
{
    return [](TfrmMain &main) {
        // The constructor is chosen at compile time. A dialog that accepts (Services &, QWidget *)
        // gets the main window's services; any other dialog is built from the parent alone, so a
        // dialog with neither constructor does not compile.
        if constexpr (std::is_constructible_v<Dialog, Services &, QWidget *>) {
            Dialog d(main.services(), &main);
            d.exec();
        } else {
            Dialog d(&main);
            d.exec();
        }
    };
}

// A page under its menu item's name (what TfrmMain::page finds it by).
template <typename Page>
Action page(CommandId id)
{
    // The component name is looked up once, when the table is built, not on each click.
    // MenuCatalog::item(id) is dereferenced without a check, so every id given here needs a
    // catalogue entry. The lambda keeps only the raw pointer, so it relies on that string living
    // as long as the table.
    const char *component = MenuCatalog::item(id)->component;
    return [component](TfrmMain &main) {
        // The page goes in as a factory, so when to build it is left to ShowMPIForm. The factory
        // captures main by reference and builds the page with main's services.
        main.ShowMPIForm(QString::fromLatin1(component), [&main] { return new Page(main.services()); });
    };
}

// Opens a bill window of a kind in a mode, for its list.
template <typename Window>
BillOpener billWindow(Services &services, BillKind kind)
{
    // Captures services by reference and the kind by value. Each call builds a fresh window and
    // dispatches on mode: otAdd starts a new record, otEdit loads code for editing, and every
    // other mode goes to ViewRecord.
    return [&services, kind](QWidget *parent, TOpType mode, const QString &code) {
        Window w(services, kind, parent);
        if (mode == TOpType::otAdd)
            w.AddRecord();
        else if (mode == TOpType::otEdit)
            w.EditRecord(code);
        else
            w.ViewRecord(code);
    };
}

// The front-desk list opens the cashier: a new sale, or a held bill to change and check out.
void cashierWindow(Services &services, QWidget *parent, TOpType mode, const QString &code)
{
    // The cashier has no read-only mode: the list hides its view button.
    if (mode == TOpType::otView)
        return;
    // Built on the stack, so the cashier window is destroyed when this function returns, on every
    // path.
    TfrmPos w(services, parent);
    if (mode == TOpType::otAdd) {
        w.AddRecord();
        return;
    }
    // Before a held bill is loaded, checking it out is tied to the right named by the front-desk
    // kind's module key.
    w.checkoutNeedsListRight(QString::fromLatin1(BillKinds::info(BillKind::POS).moduleKey));
    // The window is only maximised and shown modally when EditRecord reports that the bill loaded.
    // On a false return it is never shown.
    if (w.EditRecord(code)) {
        w.setWindowState(w.windowState() | Qt::WindowMaximized);
        w.exec();
    }
}

// The maintenance of a small name list (brands, units, ...).
Action nameList(int kind)
{
    // The integer goes straight to TfrmGroup::ShowME. The table uses 2 through 6, one value per
    // name-list menu item.
    return [kind](TfrmMain &main) {
        TfrmGroup d(main.services(), &main);
        d.ShowME(kind);
    };
}

void openHelp(TfrmMain &main)
{
    ShowHelp(&main);
}

// Asks first. On yes, it writes the edition number under the DBType key of the system settings
// file, then shows done only if the write succeeded and otherwise shows the error text. Nothing in
// the running session's state changes here.
void switchEdition(int edition, const QString &question, const QString &done)
{
    if (!AskYesNo(question))
        return;
    QString error;
    if (!SysSettings::writeSysSet(appState().sysSetPath(), QStringLiteral("DBType"),
                                  QString::number(edition), &error)) {
        ShowError(QStringLiteral("保存设置失败：") + error);
        return;
    }
    ShowInfo(done);
}

// A function-local static, so it is built once, on the first call, with thread-safe
// initialisation. find hands out pointers to its Action values, and these stay valid for the rest
// of the program. A command with no entry here gets nullptr from find.
const std::map<CommandId, Action> &table()
{
    static const std::map<CommandId, Action> actions = {
        {CommandId::MenuNetConn, modal<TfrmNetConfig>()},
        {CommandId::MenuModWen, modal<TfrmModWenTi>()},
        {CommandId::MenuModPas, modal<TfrmModPWD>()},
        {CommandId::MenuSysSet, modal<TfrmSysSet>()},
        {CommandId::MenuOperMan, page<TfrmUserManager>(CommandId::MenuOperMan)},
        {CommandId::MenuBackup, MaintenanceCommands::backup},
        {CommandId::MenuRestore, MaintenanceCommands::restore},
        {CommandId::MenuRebuildData, MaintenanceCommands::compact},
        {CommandId::MenuClean, MaintenanceCommands::initialise},
        {CommandId::MenuCloseAll, [](TfrmMain &m) { m.closeAllPages(); }},
        {CommandId::MenuExit, [](TfrmMain &m) { m.close(); }},
        {CommandId::MenuHelp, openHelp},
        {CommandId::MenuToNetwork,
         [](TfrmMain &) {
             // Both edition switches share switchEdition and differ only in the edition value and
             // the two messages. Neither of them touches the main window.
             switchEdition(Edition::Network,
                           QStringLiteral("提示：升级到网络版之前请您确认是否已经联系了Mirelo软件"
                                          "并获得了网络版服务器端管理程序,是否现在就升级？"),
                           QStringLiteral("已成功升级到网络版，请重新启动软件。"));
         }},
        {CommandId::MenuToSingle,
         [](TfrmMain &) {
             switchEdition(Edition::Single,
                           QStringLiteral("提示：转换到单机版后数据不会自动同步，需重新录入，"
                                          "是否现在就转换？"),
                           QStringLiteral("已成功转换为单机版，请重新启动软件。"));
         }},
        {CommandId::MenuAbout, modal<TfrmAbout>()},
        {CommandId::MenuColor, page<TfrmZlColor>(CommandId::MenuColor)},
        {CommandId::MenuSpInfo, page<TfrmZlSp>(CommandId::MenuSpInfo)},
        {CommandId::MenuPrintBarCode, modal<TfrmPrintBarCode>()},
        {CommandId::MenuSize, page<TfrmSize>(CommandId::MenuSize)},
        {CommandId::MenuCKJH, page<TfrmCKJH>(CommandId::MenuCKJH)},
        {CommandId::MenuCKTH, page<TfrmCKTH>(CommandId::MenuCKTH)},
        {CommandId::MenuSXCH, page<TfrmSXCH>(CommandId::MenuSXCH)},
        {CommandId::MenuSXTH, page<TfrmSXTH>(CommandId::MenuSXTH)},
        {CommandId::MenuRKDJ, page<TfrmSPRK>(CommandId::MenuRKDJ)},
        {CommandId::MenuCKDJ, page<TfrmSPCK>(CommandId::MenuCKDJ)},
        {CommandId::MenuCKDB, page<TfrmCKDB>(CommandId::MenuCKDB)},
        {CommandId::MenuKCPD, page<TfrmKCPD>(CommandId::MenuKCPD)},
        {CommandId::MenuCustom, page<TfrmZlCustom>(CommandId::MenuCustom)},
        {CommandId::MenuEmp, page<TfrmZlEmployee>(CommandId::MenuEmp)},
        {CommandId::MenuCkInfo, page<TfrmZlCKInfo>(CommandId::MenuCkInfo)},
        {CommandId::MenuSpClass, page<TfrmZlSpInfoClass>(CommandId::MenuSpClass)},
        {CommandId::MenuCustomClass, page<TfrmZlCustomClass>(CommandId::MenuCustomClass)},
        {CommandId::MenuEmpClass, page<TfrmZlEmployeeClass>(CommandId::MenuEmpClass)},
        {CommandId::MenuPinPai, nameList(2)},
        {CommandId::MenuKg, nameList(3)},
        {CommandId::MenuInOutType, nameList(4)},
        {CommandId::MenuJZ, nameList(5)},
        {CommandId::MenuDW, nameList(6)},
        {CommandId::MenuPosBill, page<TfrmPOSSX>(CommandId::MenuPosBill)},
        {CommandId::MenuPosDetail, page<TfrmPosSXCHDetail>(CommandId::MenuPosDetail)},
        {CommandId::MenuPosDay, page<TfrmPosDay>(CommandId::MenuPosDay)},
        {CommandId::MenuPosMonth, page<TfrmPosMonth>(CommandId::MenuPosMonth)},
        {CommandId::MenuPosShifts, page<TfrmPosShifts>(CommandId::MenuPosShifts)},
        {CommandId::MenuPos,
         [](TfrmMain &m) {
             {
                 // The inner braces end the cashier window's life before focus is given back to
                 // the main window.
                 TfrmPos w(m.services(), &m);
                 w.AddRecord();
             }
             // The till took the whole screen: the keyboard goes back to the main window.
             m.activateWindow();
             m.raise();
             // The keyboard goes to the open page if there is one, and otherwise to the main
             // window itself.
             if (QWidget *page = m.currentPage())
                 page->setFocus();
             else
                 m.setFocus();
         }},
        {CommandId::MenuCKFK, page<TfrmJHFK>(CommandId::MenuCKFK)},
        {CommandId::MenuSXSK, page<TfrmSXSK>(CommandId::MenuSXSK)},
        {CommandId::MenuSRDJ, page<TfrmSRDJ>(CommandId::MenuSRDJ)},
        {CommandId::MenuZCDJ, page<TfrmZCDJ>(CommandId::MenuZCDJ)},
        {CommandId::MenuBank, page<TfrmZlBank>(CommandId::MenuBank)},
        {CommandId::MenuBankView, page<TfrmViewBankMoney>(CommandId::MenuBankView)},
        {CommandId::MenuFeeClass, page<TfrmZlFeeClass>(CommandId::MenuFeeClass)},
        {CommandId::MenuYsMoney, page<TfrmYsMoney>(CommandId::MenuYsMoney)},
        {CommandId::MenuYfMoney, page<TfrmYfMoney>(CommandId::MenuYfMoney)},
        {CommandId::MenuSRDJDetail, page<TfrmSRDJDetail>(CommandId::MenuSRDJDetail)},
        {CommandId::MenuZCDJDetail, page<TfrmZCDJDetail>(CommandId::MenuZCDJDetail)},
        {CommandId::MenuBankDetail, page<TfrmBankDetail>(CommandId::MenuBankDetail)},
        {CommandId::MenuViewStock, page<TfrmViewStock>(CommandId::MenuViewStock)},
        {CommandId::MenuInOutDetail, page<TfrmInOutDetail>(CommandId::MenuInOutDetail)},
        {CommandId::MenuDaySaleReport, page<TfrmDaySale>(CommandId::MenuDaySaleReport)},
        {CommandId::MenuMonthSaleReport, page<TfrmMonthSale>(CommandId::MenuMonthSaleReport)},
        {CommandId::MenuYearSaleReport, page<TfrmYearSale>(CommandId::MenuYearSaleReport)},
        {CommandId::MenuCustomSaleReport, page<TfrmCustomSale>(CommandId::MenuCustomSaleReport)},
        {CommandId::MenuSpSaleLR, page<TfrmCountSpCos>(CommandId::MenuSpSaleLR)},
        {CommandId::MenuCusSaleLR, page<TfrmCountCustomCos>(CommandId::MenuCusSaleLR)},
        {CommandId::MenuEmpSaleLR, page<TfrmCountEmpCos>(CommandId::MenuEmpSaleLR)},
        {CommandId::MenuCKJHDetail, page<TfrmCKJHDetail>(CommandId::MenuCKJHDetail)},
        {CommandId::MenuCKTHDetail, page<TfrmCKTHDetail>(CommandId::MenuCKTHDetail)},
        {CommandId::MenuSXCHDetail, page<TfrmSXCHDetail>(CommandId::MenuSXCHDetail)},
        {CommandId::MenuSXTHDetail, page<TfrmSXTHDetail>(CommandId::MenuSXTHDetail)},
        {CommandId::MenuSPRKDetail, page<TfrmSpRKDetail>(CommandId::MenuSPRKDetail)},
        {CommandId::MenuSPCKDetail, page<TfrmSPCKDetail>(CommandId::MenuSPCKDetail)},
        {CommandId::MenuKCPDDetail, page<TfrmKCPDDetail>(CommandId::MenuKCPDDetail)},
        {CommandId::MenuYsSum, page<TfrmYsSum>(CommandId::MenuYsSum)},
        {CommandId::MenuYfSum, page<TfrmYfSum>(CommandId::MenuYfSum)},
        {CommandId::MenuYsCount, page<TfrmYsGetCount>(CommandId::MenuYsCount)},
        {CommandId::MenuYfCount, page<TfrmYfPayCount>(CommandId::MenuYfCount)},
        {CommandId::MenuSKDetail, page<TfrmSXSKDetail>(CommandId::MenuSKDetail)},
        {CommandId::MenuFKDetail, page<TfrmJHFKDetail>(CommandId::MenuFKDetail)},
        {CommandId::MenuSKDJCount, page<TfrmSKDJDetail>(CommandId::MenuSKDJCount)},
        {CommandId::MenuFKDJCount, page<TfrmFKDJDetail>(CommandId::MenuFKDJCount)},
    };
    return actions;
}

} // namespace

void installEditors(Services &services)
{
    // The shortcuts that add a missing master record open the record dialogs.
    const auto adds = [&services](AddEditor kind, auto open) {
        // Stores the opener in addEditors at the enum value's index, replacing whatever was in
        // that slot.
        services.addEditors.at(std::size_t(kind)) = open;
    };
    // Each add shortcut builds a temporary record dialog and calls AddRecord on it. The temporary
    // lives only until the end of that statement.
    adds(AddEditor::Color, [&services] { TfrmEditColor(services).AddRecord(); });
    adds(AddEditor::Size, [&services] { TfrmEditSize(services).AddRecord(); });
    adds(AddEditor::Employee, [&services] { TfrmEditEmployee(services).AddRecord(); });
    adds(AddEditor::Custom, [&services] { TfrmEditCustom(services).AddRecord(); });
    adds(AddEditor::Stock, [&services] { TfrmEditCKInfo(services).AddRecord(); });
    adds(AddEditor::Sp, [&services] { TfrmEditSp(services).AddRecord(); });
    // The pickers of the bill windows and master-record dialogs.
    PickDialogs &p = services.pickers;
    // The price side the caller asks for is passed through, so the goods picker knows which price
    // it is picking for.
    p.goods = [&services](QWidget *parent, PriceSide side) {
        return TfrmMutilInput::pick(services, parent, side);
    };
    p.partner = [&services](QWidget *parent) { return TfrmSelectCustom::pick(services, parent); };
    p.employee = [&services](QWidget *parent) { return TfrmSelectEmp::pick(services, parent); };
    p.employeeName = [&services](QWidget *parent) { return TfrmSelectEmp::pickName(services, parent); };
    p.bill = [&services](QWidget *parent, const QString &type, const QString &partner) {
        return TfrmSelectBill::pick(services, parent, type, partner);
    };
    p.fee = [&services](QWidget *parent) { return TfrmSelectFee::pick(services, parent); };
    // Runs the class picker for the named table and returns whatever GetClass holds once ShowMe
    // has returned, whether or not anything was picked.
    p.masterClass = [&services](QWidget *parent, const QString &table) {
        TfrmClassSelect pick(services, parent);
        pick.ShowMe(table);
        return pick.GetClass();
    };
    // Uses the same name-list dialog as the menu entries, with the same kind numbers, and returns
    // the name it ends up holding.
    p.nameListEntry = [&services](QWidget *parent, int kind) {
        TfrmGroup pick(services, parent);
        pick.ShowME(kind);
        return pick.FClassName();
    };
    // "设计报表" of the report window opens the designer with the print's data for its lists.
    services.designer = [](QWidget *parent, const QString &templatePath) {
        // qobject_cast gives nullptr for any parent that is not a report window. In that case the
        // designer gets a null data pointer, not an empty ReportData.
        const auto *report = qobject_cast<TfrmReport *>(parent);
        // A local copy of the report's data. It outlives the design call, so the pointer passed
        // below stays valid while the designer runs.
        const ReportData data = report ? report->job().reportData() : ReportData();
        TfrmReportDesigner::design(templatePath, report ? &data : nullptr, parent);
    };
    // The bill lists open their bill windows: a trade bill's or a stock bill's, by the kind's row.
    for (const BillKindInfo &k : BillKinds::goods()) {
        // Picks the window per goods kind from its row: till-sale kinds open the cashier, trade
        // kinds a TfrmTradeBill, and all others a TfrmStockBill.
        if (k.tillSale)
            services.billOpeners[k.kind] = [&services](QWidget *parent, TOpType mode, const QString &code) {
                cashierWindow(services, parent, mode, code);
            };
        else
            services.billOpeners[k.kind] = k.trade ? billWindow<TfrmTradeBill>(services, k.kind)
                                                   : billWindow<TfrmStockBill>(services, k.kind);
    }
    // Every money kind opens the same TfrmMoneyBill, told apart only by the kind it is given.
    for (const BillKindInfo &k : BillKinds::money())
        services.billOpeners[k.kind] = billWindow<TfrmMoneyBill>(services, k.kind);
}

QStringList missingWiring(const Services &services)
{
    return services.missing();
}

const Action *find(CommandId id)
{
    // The lookup builds the table on its first use, then returns the address of the stored Action,
    // or nullptr when the id has no entry.
    const auto &t = table();
    const auto it = t.find(id);
    return it == t.cend() ? nullptr : &it->second;
}

} // namespace Modules
