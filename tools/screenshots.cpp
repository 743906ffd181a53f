// Renders windows of the program with the demonstration account set into PNG files, for the
// screenshots in docs/screenshots. Run: mirelo_screenshots OUTPUT_FOLDER
#include "core/app/appstate.h"
#include "core/app/apppaths.h"
#include "core/bills/billstore.h"
#include "core/data/accountsets.h"
#include "core/app/session.h"
#include "core/data/tdm.h"
#include "ui/common/services.h"
#include "ui/app/modules.h"
#include "ui/app/startup.h"
#include "ui/common/services.h"
#include "core/bills/pickersmatrix.h"
#include "ui/bills/tfrmbilllist.h"
#include "ui/bills/tfrmstockbill.h"
#include "ui/bills/tfrmtradebill.h"
#include "ui/common/datagrid.h"
#include "ui/bills/tfrmmutilinput.h"
#include "core/bills/billconfirm.h"
#include "core/bills/moneystore.h"
#include "core/finance/openingbalances.h"
#include "printing/reportjob.h"
#include "ui/bills/tfrmmoneybill.h"
#include "ui/common/pickcombo.h"
#include "ui/finance/tfrmaccountreports.h"
#include "ui/finance/tfrminitmoney.h"
#include "report/reportdata.h"
#include "core/lists/pagedlistmodel.h"
#include <QCheckBox>
#include "ui/finance/tfrmmoneyreports.h"
#include "ui/finance/tfrmzlbank.h"
#include "ui/finance/tfrmzlfeeclass.h"
#include "ui/masterdata/tfrmbaseinfoclass.h"
#include "ui/masterdata/tfrmeditcustom.h"
#include "ui/masterdata/tfrmexcelimport.h"
#include "ui/masterdata/tfrmzlckinfo.h"
#include "ui/masterdata/tfrmzlcustom.h"
#include "ui/masterdata/tfrmzlemployee.h"
#include "ui/reports/tfrmshowstockwarning.h"
#include "core/printing/labelrows.h"
#include "printing/labelprint.h"
#include "ui/printing/tfrmprintbarcode.h"
#include "core/app/apppaths.h"
#include "core/pos/paymethods.h"
#include "core/pos/poslookup.h"
#include "core/pos/possettings.h"
#include "core/pos/posstore.h"
#include "core/pos/shiftreport.h"
#include "core/pos/shifts.h"
#include "report/reportrender.h"
#include "report/textreport.h"
#include "ui/pos/shiftdialogs.h"
#include "printing/reportjob.h"
#include "ui/pos/posdialogs.h"
#include "ui/pos/tfrmpos.h"
#include "ui/pos/tfrmposreports.h"
#include "ui/pos/tfrmpaymethods.h"
#include "ui/pos/tfrmpossysset.h"
#include "core/data/database.h"
#include "core/app/credentials.h"
#include "core/app/operators.h"
#include "core/app/settingspages.h"
#include "ui/app/tfrmedituser.h"
#include "ui/app/tfrminitsys.h"
#include "ui/app/tfrmsysset.h"
#include "ui/app/tfrmusermanager.h"
#include "core/app/syssettings.h"
#include "ui/app/helpwindow.h"
#include "ui/app/tfrmadddb.h"
#include "ui/app/tfrmlogin.h"
#include "ui/app/tfrmmain.h"
#include "ui/app/tfrmnetconfig.h"
#include "ui/app/tfrmselectdb.h"
#include "ui/masterdata/tfrmeditsp.h"
#include "ui/masterdata/tfrmzlsp.h"
#include "core/bills/stockrebuild.h"
#include "report/reportdata.h"
#include "ui/reports/tfrmbilldetails.h"
#include "ui/reports/tfrmsalereports.h"
#include "ui/reports/tfrmstockviews.h"

#include "ui/common/prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <cstdio>

namespace {

// The session the shots run on: the tool's data module and the application state.
Services &services()
{
    // Function-local statics: the session is built on the first call and the services on it right
    // after, in declaration order, and both live until exit. Every window below therefore shares
    // one Services object, so a picker assigned through services() (as main and moneyWindows do
    // for pickers.partner and pickers.goods) stays in force for every window made after it.
    static Session session(dm(), appState());
    static Services instance(session);
    return instance;
}

void save(QWidget *w, const QString &file)
{
    // Showing and then processing pending events lets layout and deferred painting happen before
    // QWidget::grab takes the picture. The path is printed to stdout so a run lists every file it
    // produced.
    w->show();
    QApplication::processEvents();
    w->grab().save(file);
    std::printf("%s\n", qPrintable(file));
}

// The rows a list shows, as the data of a printed report.
std::shared_ptr<ReportTable> rowsOf(const PagedListModel *model)
{
    // The table takes the model's column set first, then forEachRow appends each row in the
    // model's order. It is returned as a shared pointer, the form ReportJob::setRows takes in
    // accountReports and stockWindows.
    auto rows = std::make_shared<ReportTable>(model->columns());
    model->forEachRow([&](const QVariantList &row) { rows->addRow(row); });
    return rows;
}

// Prints the job to out/name.pdf and renders its page to out/name.png at `dpi`.
void printPage(const ReportJob &job, const QString &out, const QString &name, int dpi)
{
    QString error;
    const QString pdf = out + QLatin1Char('/') + name + QStringLiteral(".pdf");
    // When the PDF cannot be written, the error is printed with the name and no PNG is attempted.
    if (!job.writePdf(pdf, &error)) {
        std::printf("%s: %s\n", qPrintable(name), qPrintable(error));
        return;
    }
    std::printf("%s\n", qPrintable(pdf));
    // pdftoppm is optional: if it is not on PATH, only the PDF is left. With -singlefile it
    // renders just the first page and appends ".png" to the last argument, giving out/name.png.
    // For example, dpi 110 for the statement passes "-r 110". Its exit code is not looked at.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (!tool.isEmpty())
        QProcess::execute(tool, {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                 QStringLiteral("-singlefile"), pdf, out + QLatin1Char('/') + name});
}

// The administration windows: the operator manager with a clerk's rights, the operator dialog,
// the three settings pages, the initialisation list and the compaction question.
void adminWindows(const QString &out)
{
    const QSqlDatabase db = dm().ADOCon();
    // The operator added here, with code "lin" under admin, is the one the grid is searched for
    // below and the one EditUser opens. It must exist before either window is built.
    Operators::add(db, QStringLiteral("admin"),
                   {QStringLiteral("lin"), QStringLiteral("林小姐"), QStringLiteral("pw"), true,
                    Credentials::questions().first(), QStringLiteral("a"), QStringLiteral("收银员")});
    QHash<int, bool> rights;
    // The rights come from the database rather than from key numbers in the code. Each MainKey of
    // the four named modules is put in the hash as true, and saveRights stores that set for the
    // operator before the manager window reads it.
    auto q = Db::exec(db, QStringLiteral("SELECT MainKey FROM ZlFunModule WHERE ModuleEnName IN"
                                         " ('mmPos', 'mmPosBill', 'mmPosDay', 'mmSpInfo')"));
    while (q.next())
        rights.insert(q.value(0).toInt(), true);
    Operators::saveRights(db, QStringLiteral("admin"), QStringLiteral("lin"), rights);
    {
        TfrmUserManager w(services());
        w.resize(1000, 600);
        w.show();
        auto *grid = w.findChild<QTableWidget *>(QStringLiteral("DBGrid"));
        // Every row is checked, and the row whose column 0 holds the operator's code becomes
        // current. If the code appeared twice, the last match would win.
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text() == QLatin1String("lin"))
                grid->setCurrentCell(r, 0);
        // Expanding the whole rights tree makes every granted module visible in the shot.
        w.findChild<QTreeWidget *>(QStringLiteral("TVQX"))->expandAll();
        save(&w, out + QStringLiteral("/operator-manager.png"));
    }
    {
        TfrmEditUser d(services());
        d.EditUser(QStringLiteral("lin"));
        save(&d, out + QStringLiteral("/operator-dialog.png"));
    }
    {
        // The company is saved before TfrmSysSet is constructed, so the company page shows these
        // values when the dialog opens.
        SettingsPages::saveCompany(db, {QStringLiteral("米蕾服饰（长安店）"), QStringLiteral("长安路18号"),
                                        QStringLiteral("王经理"), QStringLiteral("010-66881234"), {},
                                        QStringLiteral("shop@example.com"), QStringLiteral("100000"),
                                        {}, QStringLiteral("女装零售")});
        TfrmSysSet d(services());
        const char *files[] = {"/settings-company.png", "/settings-decimals.png", "/settings-switches.png"};
        // One dialog is reused for all three shots. Page i is selected and then grabbed into
        // files[i], so the order of the names must match the page order 0, 1, 2.
        for (int i = 0; i < 3; ++i) {
            d.pages()->setCurrentIndex(i);
            save(&d, out + QString::fromLatin1(files[i]));
        }
    }
    {
        TfrmInitSys d(services());
        // Only the state is staged here: the first item is checked and column 2 is given the
        // status text. No initialisation is run.
        d.list()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        d.list()->topLevelItem(0)->setText(2, QStringLiteral("已清除"));
        save(&d, out + QStringLiteral("/initialisation.png"));
    }
    {
        // The question is built directly and shown by save() with show() instead of exec(), so it
        // does not wait for an answer.
        QMessageBox box(QMessageBox::Question, QStringLiteral("系统询问"),
                        QStringLiteral("警告！在执行账套数据维护前，为了保证您的数据安全，推荐先备份一次数据后再执行此操作，"
                                       "点击【否】按钮执行数据备份，\n点击【是】按钮放弃备份数据立即执行账套数据维护。"),
                        QMessageBox::Yes | QMessageBox::No);
        save(&box, out + QStringLiteral("/compaction-question.png"));
    }
}

// The first windows of the user guide: account sets, a new account set, the login, the server
// connection of the network edition, the main window, the goods list and a goods dialog.
void startWindows(const QString &out)
{
    {
        TfrmSelectDB select;
        // Both account-set shots depend on the management connection; if it fails, they are
        // skipped without a message. TfrmAddDB gets the same file name that main passed to
        // AccountSets::ensureInstalled.
        if (select.connectManagement()) {
            select.resize(640, 400);
            save(&select, out + QStringLiteral("/account-sets.png"));
            TfrmAddDB add(select.accountSets(), QStringLiteral("qz-v.pwd"));
            // Non-modal, so the dialog is shown as an ordinary window beside the account-set list.
            add.setModal(false);
            save(&add, out + QStringLiteral("/account-set-new.png"));
        }
    }
    {
        TfrmLogin login(services());
        login.setModal(false);
        save(&login, out + QStringLiteral("/login.png"));
    }
    {
        // A workstation's settings: the server on the shop's network and the program's role.
        SysSettings::ServerConfig server;
        // The configuration is written to the settings file before TfrmNetConfig is constructed,
        // so the dialog reads these values back.
        server.linkFlag = 2;
        server.serverIP = QStringLiteral("192.168.1.10");
        server.loginNetName = QStringLiteral("mirelo");
        server.password = QStringLiteral("example");
        SysSettings::writeServerConfig(appState().sysSetPath(), server);
        TfrmNetConfig config;
        config.setModal(false);
        save(&config, out + QStringLiteral("/server-settings.png"));
    }
    // Both application-state values are fixed before TfrmMain is created. Its shot then does not
    // depend on what earlier steps left in them.
    appState().HelpTip = 1;
    appState().StockWarningPending = 0;
    {
        TfrmMain main(services());
        main.showHomePage();
        main.resize(1024, 700);
        save(&main, out + QStringLiteral("/main-window.png"));
    }
    {
        TfrmZlSp goods(services());
        goods.resize(1100, 600);
        save(&goods, out + QStringLiteral("/goods-list.png"));
        // runModal() yields an assignable flag. It is cleared before EditRecord, as main does for
        // the bill windows, so save() can grab the dialog.
        TfrmBaseBaseInfoInput::runModal() = false;
        TfrmEditSp dialog(services());
        dialog.EditRecord(QStringLiteral("A2301"));
        save(&dialog, out + QStringLiteral("/goods-dialog.png"));
    }
}

// The help window showing the user guide as the program ships it: the contents, and the
// first steps at the login with its pictures.
void helpWindow(const QString &out)
{
    // The guide is copied out of the resources into the application folder first, because the help
    // window shows the copy there.
    AppPaths::installShippedFiles(appState().AppPath);
    ShowHelp(nullptr);
    // Only a visible frmHelp window is used. Each such window gets two shots and is then closed.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmHelp") && w->isVisible()) {
            save(w, out + QStringLiteral("/help-window.png"));
            auto *browser = w->findChild<QTextBrowser *>(QStringLiteral("tbHelp"));
            // start.html is resolved against the contents page's URL, so it is taken from the same
            // folder. Events are processed before scrolling so the new page is laid out when the
            // "login" anchor is looked up.
            browser->setSource(browser->source().resolved(QUrl(QStringLiteral("start.html"))));
            QApplication::processEvents();
            browser->scrollToAnchor(QStringLiteral("login"));
            save(w, out + QStringLiteral("/help-window-guide.png"));
            w->close();
        }
}

// A confirmed sales bill of K001; its code.
QString confirmedSale(const QDate &day, int qty, int price)
{
    // One line of A2301 in warehouse 1 for partner K001. Header and line both hold qty × price,
    // for example 20 × 45 = 900. The bill is saved with `day` as its date and then confirmed under
    // the same operator, so it is ready to be picked in the receipt bill.
    BillStore::Header h;
    h.date = day;
    h.man = QStringLiteral("刘小军");
    h.ckId = 1;
    h.unitCode = QStringLiteral("K001");
    h.unitName = QStringLiteral("宁波时尚服装批发部");
    h.billMoney = Money::fromInt(qty * price);
    BillStore::Line l;
    l.sh = 1;
    l.spCode = QStringLiteral("A2301");
    l.spName = QStringLiteral("纯棉圆领T恤");
    l.color = QStringLiteral("黑色");
    l.size = QStringLiteral("M");
    l.qty = Money::fromInt(qty);
    l.price = Money::fromInt(price);
    l.jk = Money::fromInt(1);
    l.jkPrice = l.price;
    l.money = h.billMoney;
    const QString code = BillStore::saveNew(dm().ADOCon(), BillKind::SXCH, h, {l}, QStringLiteral("系统管理员"), day);
    BillConfirm::confirm(dm().ADOCon(), BillKind::SXCH, code, QStringLiteral("系统管理员"));
    return code;
}

// The receivable and payable summaries, a statement (also printed, as PDF and PNG) and the
// payment and receipt reports.
void accountReports(const QString &out)
{
    TfrmYsSum ys(services());
    // setPeriod comes before RefreshRecord, so the grid holds the last seven days. The payable
    // summary and the receipt report keep their own default periods.
    ys.setPeriod(QDate::currentDate().addDays(-7), QDate::currentDate());
    ys.RefreshRecord();
    ys.resize(1100, 420);
    save(&ys, out + QStringLiteral("/receivable-summary.png"));
    TfrmYfSum yf(services());
    yf.resize(1100, 420);
    save(&yf, out + QStringLiteral("/payable-summary.png"));
    TfrmYsGetCount statement(services());
    // Filtering by one partner: the unit button is checked, and the partner is typed in the
    // "code)name" form that the pickers return.
    statement.btnUnit->setChecked(true);
    statement.cbbUnit->setEditText(QStringLiteral("K001)宁波时尚服装批发部"));
    statement.setPeriod(QDate::currentDate().addMonths(-3), QDate::currentDate());
    statement.RefreshRecord();
    statement.resize(1500, 460);
    save(&statement, out + QStringLiteral("/receivable-statement.png"));
    TfrmSKDJDetail receipts(services());
    receipts.resize(1100, 420);
    save(&receipts, out + QStringLiteral("/receipt-report.png"));

    // The statement window is still alive in this scope, so its grid's model can still be read.
    // Its rows become the report rows of kind btNotGet, printed at 110 dpi.
    ReportJob job;
    job.setRows(TBillType::btNotGet, rowsOf(statement.grid()->model()), 0);
    printPage(job, out, QStringLiteral("printed-receivable-statement"), 110);
}

// Receipts, expenses, accounts, fee items and opening balances, and a printed receipt as PDF
// (turned into a PNG by the caller's pdftoppm).
void moneyWindows(const QString &out)
{
    const QSqlDatabase db = dm().ADOCon();
    const QDate today = QDate::currentDate();
    // Three confirmed sales to K001 at 9, 5 and 2 days back: 20 × 45 = 900, 12 × 60 = 720 and 30 ×
    // 38 = 1140.
    const QStringList sales{confirmedSale(today.addDays(-9), 20, 45), confirmedSale(today.addDays(-5), 12, 60),
                            confirmedSale(today.addDays(-2), 30, 38)};
    // An opening receivable of 1500 for the same partner, dated two months back. o.code is read
    // below as the fourth pick of the receipt.
    OpeningBalances::Opening o;
    o.type = 1;
    o.date = today.addMonths(-2);
    o.man = QStringLiteral("赵会计");
    o.unitCode = QStringLiteral("K001");
    o.unitName = QStringLiteral("宁波时尚服装批发部");
    o.billMoney = Money::fromInt(1500);
    OpeningBalances::add(db, o, QStringLiteral("系统管理员"));
    // Cleared for the bill windows, so AddRecord and the later calls run without a modal loop, as
    // for the trade bills in main.
    TfrmBillBase::runModal() = false;
    QString receipt;
    {
        TfrmSXSKBill w(services());
        w.AddRecord();
        w.edtEmp()->setText(QStringLiteral("赵会计"));
        // The picker is replaced by a lambda, so selectPartner gets K001 without a dialog. The
        // replacement stays in services() after this block ends.
        services().pickers.partner = [](QWidget *) { return QStringLiteral("K001)宁波时尚服装批发部"); };
        w.selectPartner();
        // The popup is opened and closed once before count() is read, and the last entry listed is
        // then chosen.
        w.cbbBank()->showPopup();
        w.cbbBank()->hidePopup();
        w.cbbBank()->setCurrentIndex(w.cbbBank()->count() - 1);
        w.edtRemark()->setText(QStringLiteral("月结货款"));
        // Row i receives pick i: rows 0 to 2 are the three sales in date order, and row 3 is the
        // opening balance.
        const QStringList picks = sales + QStringList{o.code};
        for (int i = 0; i < picks.size(); ++i)
            w.FillSpToGrid(picks[i], i);
        // Row 1 is the 720 sale. Column 6 is set to 500, and recompute brings the bill's totals up
        // to date before the shot.
        w.setCell(1, 6, QStringLiteral("500"));
        w.recompute();
        w.resize(1100, 560);
        save(&w, out + QStringLiteral("/receipt-bill.png"));
        // Saved after the shot. edtCode is read once the save has filled it, and btnShClick
        // follows. That code is what the receipt print at the end of this function loads.
        w.btnSaveClick();
        receipt = w.findChild<QLineEdit *>(QStringLiteral("edtCode"))->text();
        w.btnShClick();
    }
    {
        TfrmZCDJBill w(services());
        w.AddRecord();
        w.edtEmp()->setText(QStringLiteral("赵会计"));
        w.cbbBank()->showPopup();
        w.cbbBank()->hidePopup();
        w.cbbBank()->setCurrentIndex(w.cbbBank()->count() - 1);
        w.edtNote()->setText(QStringLiteral("本月门店费用"));
        // Each pair is a fee item and its amount, given as text. Row i gets the item through
        // FillSpToGrid and its amount in column 2; the second amount carries four decimals.
        const char *fees[][2] = {{"房租", "6500"}, {"水电费", "833.3333"}, {"员工工资", "12000"}};
        for (int i = 0; i < 3; ++i) {
            w.FillSpToGrid(QString::fromUtf8(fees[i][0]), i);
            w.setCell(i, 2, QString::fromLatin1(fees[i][1]));
        }
        w.recompute();
        w.resize(1000, 520);
        save(&w, out + QStringLiteral("/expense-bill.png"));
        w.btnSaveClick();
    }
    {
        // The lists are built after both bills were saved, so they include them.
        TfrmSXSK list(services());
        list.resize(1100, 500);
        save(&list, out + QStringLiteral("/receipt-list.png"));
        TfrmZCDJ expenses(services());
        expenses.resize(1100, 500);
        save(&expenses, out + QStringLiteral("/expense-list.png"));
        TfrmZlBank banks(services());
        banks.resize(1100, 400);
        save(&banks, out + QStringLiteral("/bank-accounts.png"));
        TfrmViewBankMoney balances(services());
        balances.resize(1000, 400);
        save(&balances, out + QStringLiteral("/bank-balances.png"));
        TfrmEditBank bankDialog(services());
        bankDialog.setModal(false);
        save(&bankDialog, out + QStringLiteral("/bank-dialog.png"));
        TfrmZlFeeClass fees(services());
        fees.resize(700, 400);
        save(&fees, out + QStringLiteral("/fee-items.png"));
        TfrmYsMoney openings(services());
        openings.resize(1100, 400);
        save(&openings, out + QStringLiteral("/opening-receivables.png"));
        TfrmEditInitMoney openingDialog(services(), 1);
        save(&openingDialog, out + QStringLiteral("/opening-dialog.png"));
        TfrmBankDetail movements(services());
        movements.resize(1300, 420);
        save(&movements, out + QStringLiteral("/bank-movements.png"));
    }
    // The account reports run after the three sales, the opening balance and the receipt exist, so
    // the summaries and the statement have rows.
    accountReports(out);
    // The confirmed receipt as printed, through the shipped template.
    AppPaths::installShippedFiles(appState().AppPath);
    ReportJob job;
    QString error;
    // Short-circuit: writePdf runs only if loadBill found the receipt. When the load fails, the
    // printed message carries whatever error holds, which may be nothing.
    if (!job.loadBill(db, BillKinds::info(BillKind::SXSK).printKind, receipt) ||
        !job.writePdf(out + QStringLiteral("/printed-receipt-bill.pdf"), &error))
        std::printf("printing the receipt failed: %s\n", qPrintable(error));
    else
        std::printf("%s\n", qPrintable(out + QStringLiteral("/printed-receipt-bill.pdf")));
}

// The stock view, the colour x size grid, the in-out report, a sales and a profit statistic,
// and the goods profit printed through the report path as a PDF page.
void stockWindows(const QString &out)
{
    const QSqlDatabase db = dm().ADOCon();
    const QDate today = QDate::currentDate();
    // A purchase receipt that stocks three styles in several colours and sizes.
    {
        // Three styles × three colours × four sizes give 36 lines, numbered sh = 1 to 36. The
        // quantity 6 + (sh × 7) % 13 stays between 6 and 18; for example, sh 1 gives 13 and sh 2
        // gives 7. Styles starting with 'A' cost 85, and the rest cost 60.
        BillStore::Header h;
        h.date = today.addDays(-20);
        h.man = QStringLiteral("刘小军");
        h.ckId = 1;
        h.unitCode = QStringLiteral("G001");
        h.unitName = QStringLiteral("广州服装厂");
        QList<BillStore::Line> lines;
        int sh = 0;
        for (const char *code : {"A2301", "A2302", "B2401"})
            for (const char *color : {"黑色", "红色", "白色"})
                for (const char *size : {"S", "M", "L", "XL"}) {
                    BillStore::Line l;
                    l.sh = ++sh;
                    l.spCode = QString::fromUtf8(code);
                    l.color = QString::fromUtf8(color);
                    l.size = QString::fromUtf8(size);
                    l.qty = Money::fromInt(6 + (sh * 7) % 13);
                    l.price = Money::fromInt(code[0] == 'A' ? 85 : 60);
                    l.jk = Money::fromInt(1);
                    l.jkPrice = l.price;
                    l.money = l.qty.times(l.price);
                    // billMoney accumulates each line's qty × price, so the header total always
                    // equals the sum of the 36 lines.
                    h.billMoney += l.money;
                    lines << l;
                }
        const QString code = BillStore::saveNew(db, BillKind::CKJH, h, lines, QStringLiteral("admin"));
        BillConfirm::confirm(db, BillKind::CKJH, code, QStringLiteral("admin"));
    }
    // main's stock-warning step replaced StockInfo with three rows, and this function runs after
    // it. The stock is rebuilt after the confirmed receipt, so the views below show stock that
    // follows from the bills.
    StockRebuild::rebuild(db); // the stock warning's picture left made-up rows
    // A sale today of 2 at 160 = 320, so the profit and sales reports have a sale against the
    // stock just received.
    confirmedSale(today, 2, 160);
    {
        TfrmViewStock w(services());
        w.resize(1200, 680);
        // The first row is made current before the shot.
        w.grid()->setCurrentRow(0);
        save(&w, out + QStringLiteral("/stock-view.png"));
        TfrmStockGrid g(services(), QStringLiteral("A2301"));
        g.resize(640, 320);
        save(&g, out + QStringLiteral("/stock-colour-size-grid.png"));
    }
    {
        TfrmInOutDetail w(services());
        w.resize(1300, 600);
        save(&w, out + QStringLiteral("/in-out-report.png"));
        TfrmMonthSale month(services());
        // The period runs from 1 January to 31 December of the current year, and RefreshRecord
        // applies it before the shot.
        month.setPeriod(QDate(today.year(), 1, 1), QDate(today.year(), 12, 31));
        month.RefreshRecord();
        month.resize(1000, 600);
        save(&month, out + QStringLiteral("/sales-by-month.png"));
        TfrmDaySale sizes(services());
        // The grouping is changed before RefreshRecord, so the grid is computed with it.
        sizes.cbbGrouping->setCurrentIndex(1);
        sizes.RefreshRecord();
        sizes.resize(1000, 600);
        save(&sizes, out + QStringLiteral("/sales-by-size.png"));
    }
    TfrmCountSpCos profit(services());
    profit.resize(1300, 600);
    save(&profit, out + QStringLiteral("/goods-profit.png"));
    // Printed: the rows shown, through the print kind of the report (generic template).
    AppPaths::installShippedFiles(appState().AppPath);
    ReportJob job;
    // The profit window's rows go out through the report path as kind btSpCos, at 100 dpi. The
    // shipped files were installed just before, so printing finds the template.
    job.setRows(TBillType::btSpCos, rowsOf(profit.grid()->model()), 0);
    printPage(job, out, QStringLiteral("printed-goods-profit"), 100);
}

// The label window filled as the purchase receipt fills it, and a sheet of the labels it
// prints: the PDF written through the report path, its pages rendered and laid side by side.
void labelWindows(const QString &out)
{
    // The shipped files are installed first, so the label print below finds its template.
    AppPaths::installShippedFiles(appState().AppPath);
    // Every bill line gets the same fixed "常规款" field. Only code, name, colour, size and quantity
    // vary.
    auto line = [](const char *code, const char *name, const char *color, const char *size, double qty) {
        return LabelRows::BillLine{QString::fromUtf8(code), QString::fromUtf8(name), QStringLiteral("常规款"),
                                   QString::fromUtf8(color), QString::fromUtf8(size), qty};
    };
    // Three bill lines with quantities 2, 3 and 1 become the label rows shared by the window and
    // the printed sheet.
    const QList<LabelRow> rows = LabelRows::fromBillLines(
        dm().ADOCon(), {line("A2301", "碎花雪纺连衣裙", "黑色", "S", 2), line("A2301", "碎花雪纺连衣裙", "黑色", "M", 3),
                        line("B2410", "直筒牛仔裤", "黑色", "L", 1)});
    {
        TfrmPrintBarCode w(services());
        w.addLabels(rows);
        // The print way is set to index 5 after the rows are added.
        w.cbbWay()->setCurrentIndex(5);
        w.resize(940, 420);
        save(&w, out + QStringLiteral("/label-window.png"));
    }
    ReportJob job;
    job.setRows(TBillType::btBarCode, LabelPrint::printTable(rows), 0);
    QString err;
    // The PDF and the page images live in a temporary folder that is removed when tmp goes out of
    // scope. Only the assembled sheet is kept.
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("labels.pdf"));
    if (!job.writePdf(pdf, &err)) {
        std::printf("labels: %s\n", qPrintable(err));
        return;
    }
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty())
        return;
    // Without -singlefile, pdftoppm writes one PNG per page, each named after the "label" prefix
    // with a page number. The name-sorted list below picks these up.
    QProcess::execute(tool, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("203"), pdf,
                             tmp.filePath(QStringLiteral("label"))});
    const QStringList pages =
        QDir(tmp.path()).entryList({QStringLiteral("label-*.png")}, QDir::Files, QDir::Name);
    if (pages.isEmpty())
        return;
    // Three labels a row on a grey backing, as they come off the roll.
    const QImage first(tmp.filePath(pages.first()));
    // Every cell takes the size of the first page, and the rows needed are ceil(pages / 3). For
    // example, six label images of 400×240 give down = 2 and a 1248×516 sheet: 12 + 3 × (400 + 12)
    // wide and 12 + 2 × (240 + 12) high.
    const int gap = 12, across = 3, down = int((pages.size() + across - 1) / across);
    QImage sheet(gap + across * (first.width() + gap), gap + down * (first.height() + gap), QImage::Format_RGB32);
    sheet.fill(QColor(200, 200, 200));
    QPainter painter(&sheet);
    // Image i goes to column i % 3 and row i / 3. For example, i = 4 sits at x = 12 + (w + 12), y
    // = 12 + (h + 12).
    for (int i = 0; i < pages.size(); ++i)
        painter.drawImage(gap + (i % across) * (first.width() + gap), gap + (i / across) * (first.height() + gap),
                          QImage(tmp.filePath(pages[i])));
    // The painter is ended before the save, so all drawing has reached the image.
    painter.end();
    sheet.save(out + QStringLiteral("/printed-label-sheet.png"));
    std::printf("%s\n", qPrintable(out + QStringLiteral("/printed-label-sheet.png")));
}

} // namespace

int main(int argc, char *argv[])
{
    // The windows are rendered into images: no display is needed unless one is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen when QApplication is constructed, which is why the environment
    // variable is set just above this line.
    QApplication app(argc, argv);
    Startup::prepareApplication(app);
    // installEditors fills the services' pickers, designer and bill openers. Lambdas assigned to
    // pickers.partner and pickers.goods later replace those entries for the rest of the run.
    Modules::installEditors(services());
    // The prompter lives until main returns, so every window below runs with it in place.
    SilentPrompter silent; // messages are not shown while the windows are being filled
    // With no argument the images go to the current folder. The folder is created if missing.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    QTemporaryDir home;
    // MIRELO_HOME points at a temporary folder before the account sets are installed and the data
    // module is created. The run therefore works in a home that disappears when main returns.
    qputenv("MIRELO_HOME", home.path().toUtf8());
    QString error;
    // If the account set cannot be installed under home/data, main returns 1 before any window is
    // rendered.
    if (!AccountSets::ensureInstalled(home.path() + QStringLiteral("/data/"), QStringLiteral("qz-v.pwd"), &error))
        return 1;
    dm().DataModuleCreate();
    // The current operator is set after the data module exists. Bills saved below through the
    // windows run as this user.
    appState().CurUserCode = QStringLiteral("admin");
    appState().CurUserName = QStringLiteral("系统管理员");
    // Cleared before startWindows and the trade bills, so their windows can be filled and grabbed
    // in sequence.
    TfrmTradeBill::runModal() = false;
    startWindows(out);

    // A purchase receipt being entered.
    {
        TfrmCKJHBill w(services());
        w.AddRecord();
        w.edtEmp()->setText(QStringLiteral("王建国"));
        // This supplier picker replaces the one installEditors set. The sales bill below swaps it
        // again.
        services().pickers.partner = [](QWidget *) { return QStringLiteral("G001)广州锦绣服饰厂"); };
        w.selectPartner();
        w.cbbInStock()->setCurrentIndex(0);
        // Nine codes are entered through FillSpToGrid_SN. Rows 0 and 5 are then edited, so at
        // least six rows must have been filled.
        for (const char *sn : {"A23010101", "A23010102", "A23010103", "A23010301", "A23010302",
                               "B24010102", "B24010103", "B24100103", "B24100104"})
            w.FillSpToGrid_SN(QString::fromLatin1(sn));
        w.setCell(0, TfrmTradeBill::ColQty, QStringLiteral("10"));
        w.setCell(5, TfrmTradeBill::ColJK, QStringLiteral("0.9"));
        w.resize(1100, 640);
        save(&w, out + QStringLiteral("/purchase-receipt.png"));
        // Saved after the shot, so the purchase receipt list built later includes this bill.
        w.btnSaveClick();
    }
    // A sales bill.
    {
        TfrmSXCHBill w(services());
        w.AddRecord();
        w.edtEmp()->setText(QStringLiteral("刘小军"));
        services().pickers.partner = [](QWidget *) { return QStringLiteral("K001)宁波时尚服装批发部"); };
        w.selectPartner();
        // Unlike the purchase receipt, this bill uses warehouse index 1 and is never saved, so it
        // only exists for its picture.
        w.cbbInStock()->setCurrentIndex(1);
        for (const char *sn : {"A23100101", "A23100102", "A23100201", "A23110203", "C25010306"})
            w.FillSpToGrid_SN(QString::fromLatin1(sn));
        w.setCell(0, TfrmTradeBill::ColQty, QStringLiteral("6"));
        w.resize(1100, 560);
        save(&w, out + QStringLiteral("/sales-bill.png"));
    }
    // Cleared before the transfer and the stocktake, the stock-bill windows, as was done for the
    // trade bills.
    TfrmStockBill::runModal() = false;
    // A transfer from the main store to the shop.
    {
        TfrmCKDBBill w(services());
        w.AddRecord();
        w.edtEmp()->setText(QStringLiteral("王建国"));
        // Out of index 0 and into index 1, the pair the comment above calls the main store and the
        // shop.
        w.cbbOutCK()->setCurrentIndex(0);
        w.cbbInStock()->setCurrentIndex(1);
        for (const char *sn : {"A23010101", "A23010102", "B24100103", "B24100104"})
            w.FillSpToGrid_SN(QString::fromLatin1(sn));
        w.setCell(0, TfrmStockBill::ColQty, QStringLiteral("5"));
        w.resize(1100, 520);
        save(&w, out + QStringLiteral("/transfer.png"));
    }
    // A stocktake of the shop.
    {
        TfrmKCPDBill w(services());
        w.AddRecord();
        w.edtEmp()->setText(QStringLiteral("林小姐"));
        w.cbbInStock()->setCurrentIndex(1);
        // The goods picker returns one style with three sizes, each quantity 4. selectGoods
        // therefore adds that style without a dialog, and this picker stays in services()
        // afterwards.
        services().pickers.goods = [](QWidget *, PriceSide) -> std::optional<GoodsPick> {
            GoodsPick g;
            g.code = QStringLiteral("A2310");
            g.name = QStringLiteral("纯棉圆领T恤");
            g.kg = QStringLiteral("常规款");
            g.dw = QStringLiteral("件");
            for (const char *size : {"S", "M", "L"}) {
                GoodsPickLine l;
                l.color = QStringLiteral("白色");
                l.size = QString::fromLatin1(size);
                l.quantity = 4;
                g.lines << l;
            }
            return g;
        };
        w.selectGoods();
        // Row 1 is the second size line. Its counted quantity 2 is set and then recomputed before
        // the shot.
        w.setCell(1, TfrmStockBill::ColPDQty, QStringLiteral("2"));
        w.recompute();
        w.resize(1100, 520);
        save(&w, out + QStringLiteral("/stocktake.png"));
    }
    // Master data: partners, employees, warehouses, goods classes, a partner dialog, the picker.
    {
        TfrmZlCustom partners(services());
        partners.resize(1100, 500);
        save(&partners, out + QStringLiteral("/partners.png"));
        TfrmZlEmployee employees(services());
        employees.resize(1100, 500);
        save(&employees, out + QStringLiteral("/employees.png"));
        TfrmZlCKInfo stores(services());
        stores.resize(900, 400);
        save(&stores, out + QStringLiteral("/warehouses.png"));
        TfrmZlSpInfoClass classes(services());
        classes.resize(700, 450);
        save(&classes, out + QStringLiteral("/goods-classes.png"));
        TfrmEditCustom partner(services());
        save(&partner, out + QStringLiteral("/partner-dialog.png"));
        // The picker opens on the purchase side, with no parent.
        TfrmMutilInput picker(services(), nullptr, PriceSide::Purchase);
        picker.resize(1000, 620);
        save(&picker, out + QStringLiteral("/goods-picker.png"));
    }
    // The goods import with a supplier's list whose rows the import refuses: a price that is
    // not a number, a style number the shop already has, a name too long, a repeated barcode.
    {
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("供应商商品清单.csv"));
        QFile f(csv);
        if (f.open(QIODevice::WriteOnly)) {
            // The colour and size lists of D3101 are quoted because they contain commas. The
            // barcode on the D3105 line is the same as the one on D3102 in size L, and A2301 is a
            // style used elsewhere in this run.
            f.write(QStringLiteral(
                        "商品编码,商品名称,商品颜色,商品尺码,单品条码,预设进价,预设售价,备注\n"
                        "D3101,羊毛混纺大衣,\"黑色,卡其\",\"M,L,XL\",,260,499,冬季新款\n"
                        "D3102,针织开衫,藏青,M,6901234567892,85,159,\n"
                        "D3102,针织开衫,藏青,L,6901234567908,85,159,\n"
                        "D3103,高领毛衣,白色,S,,六十,129,\n"
                        "A2301,碎花雪纺连衣裙,红色,M,,85,199,\n"
                        "D3104,加绒加厚保暖防风连帽中长款派克棉服外套男女同款宽松版型冬季新品特惠（含可拆卸毛领与内胆，适合零下二十度穿着）,黑色,L,,150,299,\n"
                        "D3105,格纹围巾,红色,均码,6901234567908,20,59,\n")
                        .toUtf8());
            f.close();
        }
        TfrmExcelToSp w(services());
        w.resize(980, 720);
        // The file is opened even if it could not be written. A class is chosen only when the
        // combo exists, and btnYesClick then runs the import before the shot.
        w.openFile(csv);
        if (auto *cls = w.findChild<QComboBox *>(QStringLiteral("cbbClass")))
            cls->setCurrentIndex(1);
        w.btnYesClick();
        save(&w, out + QStringLiteral("/goods-import-refused.png"));
    }
    // The stock warning after login: two variants below their lower limit, one above its upper.
    {
        const QSqlDatabase db = dm().ADOCon();
        // The limits are 5 and 40, so the inserted counts 2 and 1 fall below the lower limit and
        // 55 lies above the upper one. StockInfo is emptied first, so these three are the only
        // stock rows.
        Db::exec(db, QStringLiteral("UPDATE ZlSpInfo_2 SET SpLow = 5, SpHi = 40 WHERE SpCode IN ('A2301', 'B2410')"));
        Db::exec(db, QStringLiteral("DELETE FROM StockInfo"));
        Db::exec(db, QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount) VALUES"
                                    " (1, 'A2301', '黑色', 'S', 2), (2, 'A2301', '红色', 'M', 1),"
                                    " (1, 'B2410', '黑色', 'L', 55)"));
        // The warning check runs against the staged rows before the warning window is built.
        dm().IfShowStockWarning();
        TfrmShowStockWarning w(services());
        w.resize(760, 360);
        save(&w, out + QStringLiteral("/stock-warning.png"));
    }
    // The purchase receipt list.
    {
        TfrmCKJH w(services());
        w.resize(1100, 600);
        save(&w, out + QStringLiteral("/purchase-receipt-list.png"));
    }
    // The front desk: the cashier with a sale, a held bill recalled, the payment dialog, an
    // exchange, the front-desk list and the daily report, and a printed 80 mm receipt.
    {
        const QSqlDatabase db = dm().ADOCon();
        // The warehouse is stored as "id)name". Later headers take the name back as the text after
        // ')', so "1)X" gives "X".
        const QString stock = QStringLiteral("1)") + Db::scalar(db, QStringLiteral("SELECT CKName FROM ZlCKInfo WHERE ID = 1")).toString();
        PosSettings s;
        s.stock = stock;
        // Printing is switched off in the front-desk settings saved here. The shipped files are
        // then installed into the same folder.
        s.print = false;
        s.save(appState().AppPath);
        AppPaths::installShippedFiles(appState().AppPath);
        QStringList codes;
        // The first six non-empty barcodes in sorted order, trimmed. Later steps read codes.at(5)
        // and codes.mid(2, 3), so the account set needs at least six.
        auto q = Db::exec(db, QStringLiteral("SELECT SpSn FROM ZlSpInfo_2 WHERE SpSn <> '' ORDER BY SpSn"));
        while (q.next() && codes.size() < 6)
            codes << q.value(0).toString().trimmed();
        // Each code is typed into the scan box and scanned in turn, as a cashier would enter it.
        auto scanAll = [](TfrmPos &w, const QStringList &list) {
            for (const QString &c : list) {
                w.edtSN->setText(c);
                w.scan();
            }
        };
        {
            TfrmPos w(services());
            w.resize(1280, 760);
            scanAll(w, codes.mid(0, 4));
            // Two scans the till cannot add alone wait beside the scan box: an unknown code and
            // a style number typed by hand (its grid opens when the cashier asks).
            scanAll(w, {QStringLiteral("6999999999999"), QStringLiteral("a2301")});
            // After the two waiting scans, the first code is scanned a second time before the
            // shot.
            w.edtSN->setText(codes.at(0));
            w.scan();
            save(&w, out + QStringLiteral("/pos-cashier.png"));
            // Split tender: 100 in cash, the rest by WeChat (Ctrl+2 fills it in).
            TfrmGetMoney pay(w.sale().totalMoney(), 2, PayMethods::enabled(db), &w);
            // As the cashier types it: an edit the dialog keeps when the next method is chosen.
            pay.edtSkMoney->setText(QStringLiteral("100"));
            // QLineEdit::setText does not emit textEdited, so the signal is sent by hand to make
            // the dialog treat 100 as typed before method 1 is chosen.
            emit pay.edtSkMoney->textEdited(pay.edtSkMoney->text());
            pay.chooseMethod(1);
            save(&pay, out + QStringLiteral("/pos-payment.png"));
            // A typed style number: its colours by sizes with the warehouse's stock.
            const PosLookup::Result style = PosLookup::find(db, QStringLiteral("A2301"));
            // The style grid is shown only when the lookup returns more than one goods entry for
            // A2301. It uses the stock of warehouse 1.
            if (style.goods.size() > 1) {
                TfrmPosStyleGrid grid(PosLookup::styleGrid(db, style.goods, 1), &w);
                save(&grid, out + QStringLiteral("/pos-style-grid.png"));
            }
        }
        {
            // The receipt page of the front-desk settings: an 80 mm ESC/POS printer on the
            // network, the drawer behind it.
            PosSettings r = s;
            // r is a copy of s with the receipt route, paper, link and drawer set. It is saved so
            // TfrmPosSysSet reads it, and s is saved again after the shot to restore the earlier
            // settings.
            r.receiptRoute = PosSettings::ReceiptRoute::EscPos;
            r.paperWidth = 80;
            r.printerLink = PosSettings::PrinterLink::Network;
            r.printerHost = QStringLiteral("192.168.1.100:9100");
            r.drawerViaPrinter = true;
            r.save(appState().AppPath);
            TfrmPosSysSet d(services());
            d.findChild<QTabWidget *>()->setCurrentIndex(1);
            save(&d, out + QStringLiteral("/pos-settings-receipt.png"));
            s.save(appState().AppPath);
        }
        {
            // The payment methods window (付款方式… in the settings), with a method the shop
            // added and switched off; it goes again so the pictures after this one are the same.
            int coupon = 0;
            // add returns the new method's id through coupon. The method is disabled, shown, and
            // then removed, so the payment methods in later pictures are unchanged.
            PayMethods::add(db, QStringLiteral("购物券"), false, &coupon);
            PayMethods::setEnabled(db, coupon, false);
            {
                TfrmPayMethods m(services());
                save(&m, out + QStringLiteral("/pos-pay-methods.png"));
            }
            PayMethods::remove(db, coupon);
        }
        {
            // A shift: the float asked for at the till, a sale paid 100 over in cash, 100 taken to
            // the manager, the count at the close one yuan short, its report and the list.
            const PosShifts::Shift shift =
                PosShifts::open(db, s.tillCode, QStringLiteral("系统管理员"), Money::fromInt(200));
            {
                // The open-shift dialog is only filled in for its picture with the same float of
                // 200. The shift itself was opened by PosShifts::open above.
                TfrmShiftOpen d(s.tillCode, QStringLiteral("系统管理员"));
                d.edtFloat->setText(QStringLiteral("200"));
                save(&d, out + QStringLiteral("/pos-shift-open.png"));
            }
            PosSale sale;
            for (const QString &c : codes.mid(0, 2))
                sale.add(PosLookup::find(db, c).goods.first());
            const PayMethods::Method cash = PayMethods::cash(db);
            const QList<PayMethods::Method> methods = PayMethods::enabled(db);
            // The cash tender is the sale total plus 100. The header keeps paid.change, and the
            // bill stores paid.taken and the tender lines.
            const PosPayment paid = PosPayment::settle(
                sale.totalMoney(), {PosTender{cash.id, cash.name, true, sale.totalMoney() + Money::fromInt(100), Money()}});
            PosStore::Header h;
            h.date = QDate::currentDate();
            h.man = QStringLiteral("系统管理员");
            h.ckId = 1;
            h.ckName = stock.section(QLatin1Char(')'), 1);
            h.change = paid.change;
            h.shiftId = shift.id;
            PosStore::saveNew(db, h, sale.lines(), paid.taken, true, QStringLiteral("系统管理员"), h.date, paid.lines);
            // The second sale uses the second enabled method, so PayMethods::enabled must return
            // at least two. It pays exactly the total, so the header's change is reset before
            // saving.
            const PosPayment byWeChat = PosPayment::settle(
                sale.totalMoney(), {PosTender{methods.at(1).id, methods.at(1).name, false, sale.totalMoney(), Money()}});
            h.change = Money();
            PosStore::saveNew(db, h, sale.lines(), byWeChat.taken, true, QStringLiteral("系统管理员"), h.date, byWeChat.lines);
            // The move of -100 to the manager is recorded on the shift before its summary is read,
            // so the expected amounts include it.
            PosShifts::addMove(db, shift.id, Money() - Money::fromInt(100), QStringLiteral("交店长"), QStringLiteral("系统管理员"));
            const PosShifts::Summary running = PosShifts::summary(db, shift.id);
            QHash<int, Money> counted;
            {
                TfrmShiftClose d(running, 2);
                for (const PosShifts::MethodTotal &t : running.methods) {
                    // Every method is counted at its expected amount, except cash at expected
                    // minus 1. The same values go into the dialog and into counted, which close
                    // receives.
                    const Money c = t.methodId == cash.id ? t.expected - Money::fromInt(1) : t.expected;
                    counted.insert(t.methodId, c);
                    d.countEdit(t.methodId)->setText(c.toString(2));
                }
                save(&d, out + QStringLiteral("/pos-shift-close.png"));
            }
            const PosShifts::Summary closed =
                PosShifts::close(db, shift.id, counted, QStringLiteral("系统管理员"), QStringLiteral("少一元"));
            // The closed shift's lines serve both the on-screen report and the PDF, which is laid
            // out into pages through TextReport.
            const QList<EscPos::Line> lines = ShiftReport::layout(closed, appState().CompanyName, 48);
            {
                TfrmShiftReport r(ShiftReport::text(lines));
                save(&r, out + QStringLiteral("/pos-shift-report.png"));
            }
            // The report as the template route prints it on paper.
            QString error;
            if (!ReportRenderer::writePdf(TextReport::pages(ShiftReport::text(lines)), out + QStringLiteral("/pos-shift-report.pdf"), &error))
                std::fprintf(stderr, "shift report: %s\n", qPrintable(error));
            {
                TfrmPosShifts list(services());
                list.resize(1280, 420);
                save(&list, out + QStringLiteral("/pos-shift-list.png"));
            }
        }
        {
            PosSale sale;
            for (const QString &c : codes.mid(2, 3))
                sale.add(PosLookup::find(db, c).goods.first());
            PosStore::Header h;
            h.date = QDate::currentDate();
            h.man = QStringLiteral("系统管理员");
            h.ckId = 1;
            h.ckName = stock.section(QLatin1Char(')'), 1);
            // Saved with false and with no money taken, then recalled by EditRecord in a fresh
            // till window.
            const QString held = PosStore::saveNew(db, h, sale.lines(), Money(), false, QStringLiteral("系统管理员"));
            TfrmPos w(services());
            w.resize(1280, 760);
            w.EditRecord(held);
            save(&w, out + QStringLiteral("/pos-recalled.png"));
        }
        QString exchangeCode;
        {
            TfrmPos w(services());
            w.resize(1280, 760);
            scanAll(w, codes.mid(0, 2));
            // The customer brings one item back: F5 with a negative quantity.
            w.edtSN->setText(codes.at(5));
            w.scan();
            w.setLineQty(2, Money::fromInt(-1));
            save(&w, out + QStringLiteral("/pos-exchange.png"));
            PosStore::Header h;
            h.date = QDate::currentDate();
            h.man = QStringLiteral("系统管理员");
            h.ckId = 1;
            h.ckName = stock.section(QLatin1Char(')'), 1);
            // Paid with 50 more than due: the bill keeps what was due as the money taken.
            const Money due = w.sale().totalMoney();
            // The exchange's code is kept for the 80 mm receipt printed below.
            exchangeCode = PosStore::saveNew(db, h, w.sale().lines(),
                                             PosPayment::settle(due, due + Money::fromInt(50)).taken, true,
                                             QStringLiteral("系统管理员"));
        }
        {
            TfrmPOSSX w(services());
            w.resize(1100, 600);
            save(&w, out + QStringLiteral("/pos-bill-list.png"));
            TfrmPosDay day(services());
            day.resize(900, 500);
            save(&day, out + QStringLiteral("/pos-daily-report.png"));
        }
        // The receipt of the exchange as printed on 80 mm roll paper: the PDF page as an image.
        {
            ReportJob job;
            // The result of loadBill is not looked at. printPage reports only a failure to write
            // the PDF.
            job.loadBill(db, TBillType::btPos, exchangeCode);
            printPage(job, out, QStringLiteral("pos-receipt-80mm"), 150);
        }
    }
    // Order matters: moneyWindows reuses services() with its own partner picker, and stockWindows
    // rebuilds the stock that main's warning step replaced. Help comes last, after every other
    // window.
    moneyWindows(out);
    adminWindows(out);
    stockWindows(out);
    labelWindows(out);
    helpWindow(out);
    // The data module is closed before main returns and the temporary home folder is removed.
    dm().close();
    return 0;
}
