#include "modules.h"

#include "core/app/appstate.h"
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
#include "ui/bills/billpickers.h"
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

#include <QHash>

namespace Modules {
namespace {

template <typename Dialog>
Action modal()
{
    return [](TfrmMain &main) {
        Dialog d(&main);
        d.exec();
    };
}

template <typename Page>
Action page(const char *component)
{
    return [component](TfrmMain &main) {
        main.ShowMPIForm(QString::fromLatin1(component), [] { return new Page; });
    };
}

// Opens a bill window of a kind in a mode, for its list.
template <typename Window>
BillWindows::Opener billWindow(BillKind kind)
{
    return [kind](QWidget *parent, TOpType mode, const QString &code) {
        Window w(kind, parent);
        if (mode == TOpType::otAdd)
            w.AddRecord();
        else if (mode == TOpType::otEdit)
            w.EditRecord(code);
        else
            w.ViewRecord(code);
    };
}

// The front-desk list opens the cashier: a new sale, or a held bill to change and check out.
void cashierWindow(QWidget *parent, TOpType mode, const QString &code)
{
    // The cashier has no read-only mode: the list hides its view button.
    if (mode == TOpType::otView)
        return;
    TfrmPos w(parent);
    if (mode == TOpType::otAdd) {
        w.AddRecord();
        return;
    }
    w.checkoutNeedsListRight(QString::fromLatin1(BillKinds::info(BillKind::POS).moduleKey));
    if (w.EditRecord(code)) {
        w.setWindowState(w.windowState() | Qt::WindowMaximized);
        w.exec();
    }
}

// The maintenance of a small name list (brands, units, ...).
Action nameList(int kind)
{
    return [kind](TfrmMain &main) {
        TfrmGroup d(&main);
        d.ShowME(kind);
    };
}

void openHelp(TfrmMain &main)
{
    ShowHelp(&main);
}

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

const QHash<QString, Action> &table()
{
    static const QHash<QString, Action> actions = {
        {QStringLiteral("mmNetConn"), modal<TfrmNetConfig>()},
        {QStringLiteral("mmModWen"), modal<TfrmModWenTi>()},
        {QStringLiteral("mmModPas"), modal<TfrmModPWD>()},
        {QStringLiteral("mmSysSet"), modal<TfrmSysSet>()},
        {QStringLiteral("mmOperMan"), page<TfrmUserManager>("mmOperMan")},
        {QStringLiteral("mmBackup"), MaintenanceCommands::backup},
        {QStringLiteral("mmRest"), MaintenanceCommands::restore},
        {QStringLiteral("mmReBuildData"), MaintenanceCommands::compact},
        {QStringLiteral("mmClean"), MaintenanceCommands::initialise},
        {QStringLiteral("mmClose"), [](TfrmMain &m) { m.closeAllPages(); }},
        {QStringLiteral("mmOut"), [](TfrmMain &m) { m.close(); }},
        {QStringLiteral("N40"), openHelp},
        {QStringLiteral("N3"),
         [](TfrmMain &) {
             switchEdition(Edition::Network,
                           QStringLiteral("提示：升级到网络版之前请您确认是否已经联系了Mirelo软件"
                                          "并获得了网络版服务器端管理程序,是否现在就升级？"),
                           QStringLiteral("已成功升级到网络版，请重新启动软件。"));
         }},
        {QStringLiteral("N4"),
         [](TfrmMain &) {
             switchEdition(Edition::Single,
                           QStringLiteral("提示：转换到单机版后数据不会自动同步，需重新录入，"
                                          "是否现在就转换？"),
                           QStringLiteral("已成功转换为单机版，请重新启动软件。"));
         }},
        {QStringLiteral("N65"), modal<TfrmAbout>()},
        {QStringLiteral("mmColor"), page<TfrmZlColor>("mmColor")},
        {QStringLiteral("mmSpInfo"), page<TfrmZlSp>("mmSpInfo")},
        {QStringLiteral("mmPrintBarCode"), modal<TfrmPrintBarCode>()},
        {QStringLiteral("mmSize"), page<TfrmSize>("mmSize")},
        {QStringLiteral("mmCKJH"), page<TfrmCKJH>("mmCKJH")},
        {QStringLiteral("mmCKTH"), page<TfrmCKTH>("mmCKTH")},
        {QStringLiteral("mmSXCH"), page<TfrmSXCH>("mmSXCH")},
        {QStringLiteral("mmSXTH"), page<TfrmSXTH>("mmSXTH")},
        {QStringLiteral("mmRKDJ"), page<TfrmSPRK>("mmRKDJ")},
        {QStringLiteral("mmCKDJ"), page<TfrmSPCK>("mmCKDJ")},
        {QStringLiteral("mmCKDB"), page<TfrmCKDB>("mmCKDB")},
        {QStringLiteral("mmKCPD"), page<TfrmKCPD>("mmKCPD")},
        {QStringLiteral("mmCustom"), page<TfrmZlCustom>("mmCustom")},
        {QStringLiteral("mmEmp"), page<TfrmZlEmployee>("mmEmp")},
        {QStringLiteral("mmCkInfo"), page<TfrmZlCKInfo>("mmCkInfo")},
        {QStringLiteral("mmSpClass"), page<TfrmZlSpInfoClass>("mmSpClass")},
        {QStringLiteral("mmCustomClass"), page<TfrmZlCustomClass>("mmCustomClass")},
        {QStringLiteral("mmEmpClass"), page<TfrmZlEmployeeClass>("mmEmpClass")},
        {QStringLiteral("mmPinPai"), nameList(2)},
        {QStringLiteral("mmkg"), nameList(3)},
        {QStringLiteral("mmInOutType"), nameList(4)},
        {QStringLiteral("mmJZ"), nameList(5)},
        {QStringLiteral("mmDW"), nameList(6)},
        {QStringLiteral("mmPosBill"), page<TfrmPOSSX>("mmPosBill")},
        {QStringLiteral("mmPosDetail"), page<TfrmPosSXCHDetail>("mmPosDetail")},
        {QStringLiteral("mmPosDay"), page<TfrmPosDay>("mmPosDay")},
        {QStringLiteral("mmPosMonth"), page<TfrmPosMonth>("mmPosMonth")},
        {QStringLiteral("mmPos"),
         [](TfrmMain &m) {
             {
                 TfrmPos w(&m);
                 w.AddRecord();
             }
             // The till took the whole screen: the keyboard goes back to the main window.
             m.activateWindow();
             m.raise();
             if (QWidget *page = m.currentPage())
                 page->setFocus();
             else
                 m.setFocus();
         }},
        {QStringLiteral("mmCKFK"), page<TfrmJHFK>("mmCKFK")},
        {QStringLiteral("mmSXSK"), page<TfrmSXSK>("mmSXSK")},
        {QStringLiteral("mmSRDJ"), page<TfrmSRDJ>("mmSRDJ")},
        {QStringLiteral("mmZCDJ"), page<TfrmZCDJ>("mmZCDJ")},
        {QStringLiteral("mmBank"), page<TfrmZlBank>("mmBank")},
        {QStringLiteral("mmBankView"), page<TfrmViewBankMoney>("mmBankView")},
        {QStringLiteral("mmFeeClass"), page<TfrmZlFeeClass>("mmFeeClass")},
        {QStringLiteral("mmYsMoney"), page<TfrmYsMoney>("mmYsMoney")},
        {QStringLiteral("mmYfMoney"), page<TfrmYfMoney>("mmYfMoney")},
        {QStringLiteral("mmSRDJDetail"), page<TfrmSRDJDetail>("mmSRDJDetail")},
        {QStringLiteral("mmZCDJDetail"), page<TfrmZCDJDetail>("mmZCDJDetail")},
        {QStringLiteral("mmBankDetail"), page<TfrmBankDetail>("mmBankDetail")},
        {QStringLiteral("mmViewStock"), page<TfrmViewStock>("mmViewStock")},
        {QStringLiteral("mmInOutDetail"), page<TfrmInOutDetail>("mmInOutDetail")},
        {QStringLiteral("mmDaySaleReport"), page<TfrmDaySale>("mmDaySaleReport")},
        {QStringLiteral("mmMonthSaleReport"), page<TfrmMonthSale>("mmMonthSaleReport")},
        {QStringLiteral("mmYearSaleReport"), page<TfrmYearSale>("mmYearSaleReport")},
        {QStringLiteral("mmCustomSaleReport"), page<TfrmCustomSale>("mmCustomSaleReport")},
        {QStringLiteral("mmSpSaleLR"), page<TfrmCountSpCos>("mmSpSaleLR")},
        {QStringLiteral("mmCusSaleLR"), page<TfrmCountCustomCos>("mmCusSaleLR")},
        {QStringLiteral("mmEmpSaleLR"), page<TfrmCountEmpCos>("mmEmpSaleLR")},
        {QStringLiteral("mmCKJHDetail"), page<TfrmCKJHDetail>("mmCKJHDetail")},
        {QStringLiteral("mmCKTHDetail"), page<TfrmCKTHDetail>("mmCKTHDetail")},
        {QStringLiteral("mmSXCHDetail"), page<TfrmSXCHDetail>("mmSXCHDetail")},
        {QStringLiteral("mmSXTHDetail"), page<TfrmSXTHDetail>("mmSXTHDetail")},
        {QStringLiteral("mmSPRKDetail"), page<TfrmSpRKDetail>("mmSPRKDetail")},
        {QStringLiteral("mmSPCKDetail"), page<TfrmSPCKDetail>("mmSPCKDetail")},
        {QStringLiteral("mmKCPDDetail"), page<TfrmKCPDDetail>("mmKCPDDetail")},
        {QStringLiteral("mmYsSum"), page<TfrmYsSum>("mmYsSum")},
        {QStringLiteral("mmYfSum"), page<TfrmYfSum>("mmYfSum")},
        {QStringLiteral("mmYSCount"), page<TfrmYsGetCount>("mmYSCount")},
        {QStringLiteral("mmYfCount"), page<TfrmYfPayCount>("mmYfCount")},
        {QStringLiteral("mmSKDetail"), page<TfrmSXSKDetail>("mmSKDetail")},
        {QStringLiteral("mmFKDetail"), page<TfrmJHFKDetail>("mmFKDetail")},
        {QStringLiteral("mmSKDJCount"), page<TfrmSKDJDetail>("mmSKDJCount")},
        {QStringLiteral("mmFKDJCount"), page<TfrmFKDJDetail>("mmFKDJCount")},
    };
    return actions;
}

} // namespace

void installEditors()
{
    // The shortcuts that add a missing master record open the record dialogs.
    registerAddEditor(AddEditor::Color, [] {
        TfrmEditColor d;
        d.AddRecord();
    });
    registerAddEditor(AddEditor::Size, [] {
        TfrmEditSize d;
        d.AddRecord();
    });
    registerAddEditor(AddEditor::Employee, [] {
        TfrmEditEmployee d;
        d.AddRecord();
    });
    registerAddEditor(AddEditor::Custom, [] {
        TfrmEditCustom d;
        d.AddRecord();
    });
    registerAddEditor(AddEditor::Stock, [] {
        TfrmEditCKInfo d;
        d.AddRecord();
    });
    registerAddEditor(AddEditor::Sp, [] {
        TfrmEditSp d;
        d.AddRecord();
    });
    // The pickers of the bill windows and master-record dialogs.
    BillPickers::goods() = &TfrmMutilInput::pick;
    BillPickers::partner() = &TfrmSelectCustom::pick;
    BillPickers::employee() = &TfrmSelectEmp::pick;
    BillPickers::bill() = &TfrmSelectBill::pick;
    BillPickers::fee() = &TfrmSelectFee::pick;
    MasterInput::employeePicker() = &TfrmSelectEmp::pickName;
    // "设计报表" of the report window opens the designer with the print's data for its lists.
    TfrmReport::designerHook() = [](QWidget *parent, const QString &templatePath) {
        const auto *report = qobject_cast<TfrmReport *>(parent);
        const ReportData data = report ? report->job().reportData() : ReportData();
        TfrmReportDesigner::design(templatePath, report ? &data : nullptr, parent);
    };
    // The bill lists open their bill windows: a trade bill's or a stock bill's, by the kind's row.
    for (const BillKindInfo &k : BillKinds::goods()) {
        if (k.tillSale)
            BillWindows::setOpener(k.kind, cashierWindow);
        else
            BillWindows::setOpener(k.kind, k.trade ? billWindow<TfrmTradeBill>(k.kind)
                                                   : billWindow<TfrmStockBill>(k.kind));
    }
    for (const BillKindInfo &k : BillKinds::money())
        BillWindows::setOpener(k.kind, billWindow<TfrmMoneyBill>(k.kind));
    // The goods dialog picks its class and its small-list names with the picking dialogs.
    TfrmEditSp::classPicker() = [](QWidget *parent, const QString &table) {
        TfrmClassSelect pick(parent);
        pick.ShowMe(table);
        return pick.GetClass();
    };
    TfrmEditSp::groupPicker() = [](QWidget *parent, int kind) {
        TfrmGroup pick(parent);
        pick.ShowME(kind);
        return pick.FClassName();
    };
}

QStringList missingWiring()
{
    QStringList missing;
    for (AddEditor kind : AllAddEditors) {
        if (!hasAddEditor(kind))
            missing << QStringLiteral("AddEditor %1").arg(int(kind));
    }
    const std::pair<const char *, bool> hooks[] = {
        {"BillPickers::goods", bool(BillPickers::goods())},
        {"BillPickers::partner", bool(BillPickers::partner())},
        {"BillPickers::employee", bool(BillPickers::employee())},
        {"BillPickers::bill", bool(BillPickers::bill())},
        {"BillPickers::fee", bool(BillPickers::fee())},
        {"MasterInput::employeePicker", bool(MasterInput::employeePicker())},
        {"MasterInput::classPicker", bool(MasterInput::classPicker())},
        {"TfrmReport::designerHook", bool(TfrmReport::designerHook())},
        {"TfrmEditSp::classPicker", bool(TfrmEditSp::classPicker())},
        {"TfrmEditSp::groupPicker", bool(TfrmEditSp::groupPicker())},
    };
    for (const auto &[name, set] : hooks) {
        if (!set)
            missing << QString::fromLatin1(name);
    }
    for (const BillKindInfo &k : BillKinds::all()) {
        if (!BillWindows::opener(k.kind))
            missing << QStringLiteral("BillWindows %1").arg(QString::fromUtf8(k.name));
    }
    return missing;
}

const Action *find(const QString &component)
{
    const auto &t = table();
    const auto it = t.constFind(component);
    return it == t.cend() ? nullptr : &it.value();
}

} // namespace Modules
