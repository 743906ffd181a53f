// The money windows clicked through: a receipt settling a sales bill from its window (save,
// confirm, the account moved), a confirmation refused while edits are unsaved, the fee bills'
// checks, a bill another workstation deleted, the lists' confirm and cancel, the account and
// opening-balance refusals, and every money window reachable from the menu.
#include "testservices.h"
#include "core/app/menucatalog.h"
#include "billfixtures.h"
#include "core/bills/billconfirm.h"
#include "core/bills/billstore.h"
#include "core/bills/moneystore.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/finance/banks.h"
#include "core/finance/openingbalances.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/app/modules.h"
#include "ui/common/services.h"
#include "ui/bills/tfrmbilllist.h"
#include "ui/bills/tfrmmoneybill.h"
#include "ui/common/datagrid.h"
#include "ui/finance/tfrminitmoney.h"
#include "core/app/appstate.h"
#include "core/app/apppaths.h"
#include "printing/reportjob.h"
#include "report/reportdata.h"
#include "ui/common/pickcombo.h"
#include "ui/finance/tfrmaccountreports.h"
#include "ui/finance/tfrmmoneyreports.h"
#include "ui/finance/tfrmzlbank.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using BillFixtures::confirmedSale;

// The demonstration shop's bank account (工商银行).
int demoBank()
{
    // Takes the lowest iID among ZlBank rows whose BankCode is not empty; with no such row, the
    // empty scalar converts to 0.
    return Db::scalar(dm().ADOCon(), QStringLiteral("SELECT iID FROM ZlBank WHERE BankCode <> '' ORDER BY iID")).toInt();
}

// Reads the balance stored on the account row. The result of Banks::find is dereferenced
// unchecked, so the id must name an existing account.
Money bankMoney(int id)
{
    return Banks::find(dm().ADOCon(), id)->money;
}

// Selects the item whose text starts with the id and a closing parenthesis, so id 2 matches "2)…"
// but not "12)…". If several items match, the last one wins; if none match, the current index is
// left as it was.
void chooseBank(TfrmMoneyBill &w, int id)
{
    // Shows and hides the popup, as a user would, so whatever the combo does on opening has run
    // before its items are searched.
    w.cbbBank()->showPopup();
    w.cbbBank()->hidePopup();
    for (int i = 0; i < w.cbbBank()->count(); ++i)
        if (w.cbbBank()->itemText(i).startsWith(QString::number(id) + QLatin1Char(')')))
            w.cbbBank()->setCurrentIndex(i);
}

} // namespace

// Each private slot is one Qt Test case. init and cleanup wrap every case, so each test starts on
// a fresh demonstration database with no picker left over from the one before.
class TstMoneyWindows : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Builds a new demonstration shop for this test only; QVERIFY stops the test at once if it
        // could not be set up.
        m_home = std::make_unique<DemoShop>();
        QVERIFY(m_home->ok());
        // runModal() returns a reference, so this assigns the switch the bill windows read. It is
        // set again before every test.
        TfrmBillBase::runModal() = false;
        // The pickers live in the shared test services, so a lambda one test installed would
        // otherwise still answer in the next.
        testServices().pickers.partner = nullptr;
        testServices().pickers.bill = nullptr;
        testServices().pickers.fee = nullptr;
    }
    // Dropping the shop here also drops the database the test changed.
    void cleanup() { m_home.reset(); }

    void receiptFromItsWindow();
    void feeBillChecks_data();
    void feeBillChecks();
    void missingBillSaysSo();
    void listConfirmAndCancel();
    void accountsAndOpenings();
    void reports();
    void accountReports();
    void reachableFromTheMenu();

private:
    // Exists only between init and cleanup.
    std::unique_ptr<DemoShop> m_home;
};

void TstMoneyWindows::receiptFromItsWindow()
{
    // Records every prompt the windows show; lastText is how each step's outcome is checked.
    ScriptedPrompter p;
    // A confirmed sale whose open amount, 300, is what the receipt window proposes at 124.
    const QString sale = confirmedSale();
    const int bank = demoBank();
    TfrmSXSKBill w(testServices());
    w.AddRecord();
    // No partner yet: the bill picker does not open.
    w.strGrid()->setCurrentCell(0, 1);
    // Answers only for outgoing bills of partner K001 and returns an empty code otherwise, so a
    // lookup with the wrong type or partner finds no bill.
    testServices().pickers.bill = [&](QWidget *, const QString &type, const QString &partner) {
        return type == QLatin1String("OUT") && partner == QLatin1String("K001") ? sale : QString();
    };
    w.mmAddRowClick();
    // Cleared so that lastText can only come from the add that follows.
    p.clear();
    // The action is fired through invokeMethod and the pending events are then processed, so the
    // refusal has been shown before it is read.
    QMetaObject::invokeMethod(&w, [&] { w.findChild<QAction *>(QStringLiteral("mmAddSp"))->trigger(); });
    QCoreApplication::processEvents();
    QCOMPARE(p.lastText(), QStringLiteral("请选择往来单位。"));
    w.edtEmp()->setText(QStringLiteral("林小姐"));
    // The picker returns code and name joined by ")". The bill picker is then asked with "K001"
    // alone, so only the part before ")" reaches it.
    testServices().pickers.partner = [](QWidget *) { return QStringLiteral("K001)宁波时尚服装批发部"); };
    w.selectPartner();
    w.findChild<QAction *>(QStringLiteral("mmAddSp"))->trigger();
    // The whole open amount is proposed; picking it again is refused.
    QCOMPARE(w.cell(0, 1), sale);
    QCOMPARE(w.cell(0, 2), QStringLiteral("销售出货单"));
    // The proposed amount is the sale's whole open amount, shown with four decimals.
    QCOMPARE(w.cell(0, 6), QStringLiteral("300.0000"));
    w.strGrid()->setCurrentCell(1, 1);
    w.findChild<QAction *>(QStringLiteral("mmAddSp"))->trigger();
    QVERIFY(p.lastText().contains(QStringLiteral("已经存在于列表中")));
    // 120 of the 300 is settled; recompute brings the bill totals in line with the edited cell
    // before saving.
    w.setCell(0, 6, QStringLiteral("120"));
    w.recompute();
    w.btnSaveClick();
    // Saving is refused while no income account is chosen.
    QCOMPARE(p.lastText(), QStringLiteral("请选择收入帐户。"));
    chooseBank(w, bank);
    w.btnSaveClick();
    // The draft is stored but has not moved money: the balance only changes on confirmation.
    QCOMPARE(p.lastText(), QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。"));
    // An edit after saving is not in the stored bill: confirming refuses until it is saved.
    w.setCell(0, 6, QStringLiteral("150"));
    w.btnShClick();
    QCOMPARE(p.lastText(), QStringLiteral("单据已修改，请先保存后再审核。"));
    QCOMPARE(bankMoney(bank), Money());
    // Putting back the stored 120, with no save in between, lets the confirmation through. The
    // check therefore depends on the grid differing from the stored bill, not on an edit having
    // been made.
    w.setCell(0, 6, QStringLiteral("120"));
    w.btnShClick();
    QCOMPARE(p.lastText(), QStringLiteral("单据审核入账成功"));
    // The account moves by the confirmed 120, from the zero checked at 139.
    QCOMPARE(bankMoney(bank), Money::fromInt(120));
    // The sale records 120 as received, so 180 of its 300 stays open.
    QCOMPARE(Money::fromVariant(Db::scalar(dm().ADOCon(), QStringLiteral("SELECT GetedMoney FROM SXCH WHERE BillCode = ?"), {sale})),
             Money::fromInt(120));
}

// Each row gives the bill kind as an int, the message that kind shows for a zero total, and the
// sign its confirmation puts on the account: minus for an expense, plus for an income.
void TstMoneyWindows::feeBillChecks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("zeroTotal");
    QTest::addColumn<int>("bankSign");
    QTest::newRow("expense") << int(BillKind::ZCDJ) << QStringLiteral("本次发生的单据金额为0,请正确填好金额。") << -1;
    QTest::newRow("income") << int(BillKind::SRDJ) << QStringLiteral("本次发生的单据金额为0,请正确填好本次金额。") << 1;
}

void TstMoneyWindows::feeBillChecks()
{
    QFETCH(int, kind);
    QFETCH(QString, zeroTotal);
    QFETCH(int, bankSign);
    ScriptedPrompter p;
    const int bank = demoBank();
    // The int column is turned back into BillKind here.
    TfrmMoneyBill w{testServices(), BillKind(kind)};
    w.AddRecord();
    w.edtEmp()->setText(QStringLiteral("赵会计"));
    chooseBank(w, bank);
    w.btnSaveClick();
    // With no fee line filled in, the line check speaks before the total check does.
    QCOMPARE(p.lastText(), QStringLiteral("表格中的费用项目资料填写不完整。"));
    testServices().pickers.fee = [](QWidget *) { return QStringLiteral("房租"); };
    w.strGrid()->setCurrentCell(0, 1);
    w.findChild<QAction *>(QStringLiteral("mmAddSp"))->trigger();
    QCOMPARE(w.cell(0, 1), QStringLiteral("房租"));
    // A negative amount draws the same message as a zero total.
    w.setCell(0, 2, QStringLiteral("-5"));
    w.btnSaveClick();
    QCOMPARE(p.lastText(), zeroTotal);
    // The same fee twice is refused.
    w.strGrid()->setCurrentCell(1, 1);
    w.findChild<QAction *>(QStringLiteral("mmAddSp"))->trigger();
    QCOMPARE(p.lastText(), QStringLiteral("表格中已存在相同的行信息，请重新选择。"));
    // Three lines of 33.3333 are stored and posted as 99.9999.
    testServices().pickers.fee = [](QWidget *) { return QStringLiteral("水电费"); };
    w.strGrid()->setCurrentCell(1, 1);
    w.findChild<QAction *>(QStringLiteral("mmAddSp"))->trigger();
    testServices().pickers.fee = [](QWidget *) { return QStringLiteral("运费"); };
    w.strGrid()->setCurrentCell(2, 1);
    w.findChild<QAction *>(QStringLiteral("mmAddSp"))->trigger();
    for (int r = 0; r < 3; ++r)
        w.setCell(r, 2, QStringLiteral("33.3333"));
    w.btnSaveClick();
    QCOMPARE(p.lastText(), QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。"));
    w.btnShClick();
    // Money counts in units of 0.0001: 3 × 33.3333 = 99.9999 = 999999 units. The expense row
    // therefore expects −999999 units and the income row +999999.
    QCOMPARE(bankMoney(bank), Money::fromUnits(999999 * bankSign));
}

void TstMoneyWindows::missingBillSaysSo()
{
    ScriptedPrompter p;
    TfrmJHFKBill w(testServices());
    w.EditRecord(QStringLiteral("FK.none"));
    // Opening a missing bill for change reports that the payment bill could not be read.
    QCOMPARE(p.lastText(), QStringLiteral("获取该付款单据失败。"));
    TfrmZCDJBill z(testServices());
    z.ViewRecord(QStringLiteral("ZC.none"));
    QVERIFY(!p.lastText().isEmpty());
    // For viewing, only that some message appeared is checked, together with the window staying
    // hidden.
    QVERIFY(!z.isVisible());
}

void TstMoneyWindows::listConfirmAndCancel()
{
    ScriptedPrompter p;
    const int bank = demoBank();
    MoneyStore::Header h;
    h.date = QDate::currentDate();
    h.man = QStringLiteral("赵会计");
    h.bankId = bank;
    MoneyStore::Line l;
    l.sh = 1;
    l.ref = QStringLiteral("房租");
    l.amount = Money::fromInt(2000);
    // Stored straight through MoneyStore as a saved, unconfirmed expense bill of 2000, so the list
    // has one row to work on.
    MoneyStore::saveNew(dm().ADOCon(), BillKind::ZCDJ, h, {l}, QStringLiteral("x"));
    TfrmZCDJ list(testServices());
    list.show();
    QCOMPARE(list.windowTitle(), QStringLiteral("日常支出管理"));
    // QTRY_COMPARE retries while events run, so the list's total may fill in some time after show.
    QTRY_COMPARE(list.grid()->model()->total(QStringLiteral("BillMoney")), Money::fromInt(2000));
    list.grid()->setCurrentRow(0);
    list.ConfirRecord();
    QCOMPARE(p.lastText(), QStringLiteral("单据审核成功。"));
    // Confirming the expense takes 2000 out of the account.
    QCOMPARE(bankMoney(bank), Money::fromInt(-2000));
    // A second confirmation is refused because the bill is already confirmed.
    list.ConfirRecord();
    QCOMPARE(p.lastText(), QStringLiteral("此单据已经处于审核状态，不需执行此操作。"));
    // While confirmed, the bill cannot be deleted; it must be unconfirmed first.
    list.DelRecord();
    QCOMPARE(p.lastText(), QStringLiteral("本单据已审核不能删除，请作去审处理后再删除。"));
    // Unconfirming puts the 2000 back, leaving the account at zero.
    list.CancelRecord();
    QCOMPARE(p.lastText(), QStringLiteral("单据去审成功。"));
    QCOMPARE(bankMoney(bank), Money());
    // The yes answers the delete question.
    p.answers = {true};
    list.DelRecord();
    QCOMPARE(p.lastText(), QStringLiteral("已成功删除本张单据信息。"));
    // After the delete, the ZCDJ_2 table has no rows left.
    QCOMPARE(Db::scalar(dm().ADOCon(), QStringLiteral("SELECT COUNT(*) FROM ZCDJ_2")).toInt(), 0);
}

void TstMoneyWindows::accountsAndOpenings()
{
    ScriptedPrompter p;
    const int bank = demoBank();
    MoneyStore::Header h;
    h.date = QDate::currentDate();
    h.man = QStringLiteral("赵会计");
    h.bankId = bank;
    MoneyStore::Line l;
    l.sh = 1;
    l.ref = QStringLiteral("房租");
    l.amount = Money::fromInt(1);
    // A saved income bill of 1 is never confirmed, yet it still counts as use of the account at
    // 262.
    MoneyStore::saveNew(dm().ADOCon(), BillKind::SRDJ, h, {l}, QStringLiteral("x"));
    TfrmZlBank banks(testServices());
    // Selects the grid row of the demo account. If no row matches, the last row stays selected.
    for (int r = 0; r < banks.grid()->model()->rowCount(); ++r) {
        banks.grid()->setCurrentRow(r);
        if (banks.grid()->currentValue(QStringLiteral("iID")).toInt() == bank)
            break;
    }
    banks.DelRecord();
    QCOMPARE(p.lastText(), QStringLiteral("该银行帐户已经开始在使用，不能删除，如不使用本帐户请修改为停止状态。"));
    QVERIFY(Banks::find(dm().ADOCon(), bank));

    // An opening receivable of 500 for partner K002.
    OpeningBalances::Opening o;
    o.type = 1;
    o.date = QDate::currentDate();
    o.man = QStringLiteral("赵会计");
    o.unitCode = QStringLiteral("K002");
    o.unitName = QStringLiteral("温州小美服饰店");
    o.billMoney = Money::fromInt(500);
    OpeningBalances::add(dm().ADOCon(), o, QStringLiteral("x"));
    MoneyStore::Header r;
    r.date = QDate::currentDate();
    r.man = QStringLiteral("赵会计");
    r.unitCode = QStringLiteral("K002");
    r.bankId = bank;
    MoneyStore::Line rl;
    rl.sh = 1;
    // The receipt line points at the opening by o.code, which is read only after add has run.
    rl.ref = o.code;
    rl.type = QStringLiteral("期初应收款");
    rl.amount = Money::fromInt(100);
    // A saved receipt of 100 against the opening. It is enough to lock the opening at 288 and 290.
    MoneyStore::saveNew(dm().ADOCon(), BillKind::SXSK, r, {rl}, QStringLiteral("x"));
    TfrmYsMoney ys(testServices());
    QCOMPARE(ys.windowTitle(), QStringLiteral("应收账款期初管理"));
    // The opening is expected on the first row.
    ys.grid()->setCurrentRow(0);
    ys.EditRecord();
    QCOMPARE(p.lastText(), QStringLiteral("不能修改，原因：在销售收款单管理中已有本单据的收款记录"));
    ys.DelRecord();
    QCOMPARE(p.lastText(), QStringLiteral("不能删除，原因：在销售收款单管理中已有本单据的收款记录"));
}

// The account movements list confirmed bills only, signed as they moved the account; the fee
// line report lists saved and confirmed lines.
void TstMoneyWindows::reports()
{
    ScriptedPrompter p;
    const int bank = demoBank();
    // Saves a one-line fee bill on the demo account and confirms it when asked, so the reports see
    // a mix of saved and confirmed bills.
    auto fee = [&](BillKind kind, const char *name, int amount, bool confirm) {
        MoneyStore::Header h;
        h.date = QDate::currentDate();
        h.man = QStringLiteral("赵会计");
        h.bankId = bank;
        MoneyStore::Line l;
        l.sh = 1;
        l.ref = QString::fromUtf8(name);
        l.amount = Money::fromInt(amount);
        const QString code = MoneyStore::saveNew(dm().ADOCon(), kind, h, {l}, QStringLiteral("x"));
        if (confirm)
            BillConfirm::confirm(dm().ADOCon(), kind, code, QStringLiteral("x"));
    };
    // Confirmed income 100 and confirmed expense 30 give the account +70. The expense of 7 is only
    // saved, so it does not move the account but does appear among the fee lines at 352.
    fee(BillKind::SRDJ, "房租", 100, true);
    fee(BillKind::ZCDJ, "运费", 30, true);
    fee(BillKind::ZCDJ, "水电费", 7, false);
    // An opening row per account, then the movements.
    const int accounts = Db::scalar(dm().ADOCon(), QStringLiteral("SELECT COUNT(*) FROM ZlBank")).toInt();
    TfrmBankDetail moves(testServices());
    // Two confirmed movements plus one opening row for each account; the saved expense of 7 is
    // left out.
    QCOMPARE(moves.grid()->model()->rowCount(), 2 + accounts);
    // 100 − 30 = 70: the opening rows add nothing to this total here.
    QTRY_COMPARE(moves.grid()->model()->total(QStringLiteral("Amount")), Money::fromInt(70));
    // The check label stays hidden while the stored balance agrees with the bills.
    QVERIFY(moves.lblCheck()->isHidden());
    moves.cbbBank()->setCurrentIndex(1); // the cash account: nothing moved it
    moves.RefreshRecord();
    QCOMPARE(moves.grid()->model()->rowCount(), 1);
    QCOMPARE(moves.grid()->currentValue(QStringLiteral("InOutType")).toString(), QStringLiteral("期初余额"));
    // A stored movement that its bills do not explain is shown.
    Db::exec(dm().ADOCon(), QStringLiteral("UPDATE ZlBank SET BankMoney = BankMoney + 1 WHERE iID = ?"), {bank});
    moves.RefreshRecord();
    QVERIFY(!moves.lblCheck()->isHidden());
    // Printed under its own kind and template: the opening rows and the balances.
    moves.cbbBank()->setCurrentIndex(0);
    moves.RefreshRecord();
    // The shipped files are put under the application path before the job looks up its template.
    AppPaths::installShippedFiles(appState().AppPath);
    // The grid's rows are copied into a report table with the grid's columns, in grid order.
    auto rows = std::make_shared<ReportTable>(moves.grid()->model()->columns());
    moves.grid()->model()->forEachRow([&](const QVariantList &row) { rows->addRow(row); });
    ReportJob job;
    job.setRows(TBillType::btBankDetail, rows, 0);
    QCOMPARE(QFileInfo(job.templateFile()).fileName(), QStringLiteral("银行帐户收支明细.xml"));
    const QString pdf = appState().AppPath + QStringLiteral("movements.pdf");
    QString error;
    QVERIFY2(job.writePdf(pdf, &error), qPrintable(error));
    // The PDF has already been written and checked by now. Only reading its text back needs
    // pdftotext, so the test skips from here when the tool is absent.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        QSKIP("pdftotext is not installed");
    QProcess text;
    text.start(tool, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Waits up to 60 seconds for the text tool to finish.
    QVERIFY(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The printed text must hold the report title, the opening and income rows, the balance
    // heading and the total of 70 with two decimals.
    for (const QString &expected : {QStringLiteral("银行帐户收支明细"), QStringLiteral("期初余额"), QStringLiteral("日常收入"),
                                    QStringLiteral("余额"), QStringLiteral("70.00")})
        QVERIFY2(printed.contains(expected), qPrintable(expected));
    TfrmZCDJDetail lines(testServices());
    // Fee lines of expense bills: the confirmed 30 and the saved 7, totalling 37.
    QCOMPARE(lines.grid()->model()->rowCount(), 2);
    QTRY_COMPARE(lines.grid()->model()->total(QStringLiteral("FeeMoney")), Money::fromInt(37));
}

// The receivable reports follow the bills; the statement's filters and the state filter of the
// receipt reports work from the window.
void TstMoneyWindows::accountReports()
{
    ScriptedPrompter p;
    TfrmYsSum sum(testServices());
    // The baseline is taken before the sale exists, so the check at 365 holds whatever open
    // amounts the demo data already has.
    const Money before = sum.grid()->model()->total(QStringLiteral("NoGetMoney"));
    const QString sale = confirmedSale();
    sum.RefreshRecord();
    // The confirmed sale adds its whole 300 to the amounts not yet received.
    QCOMPARE(sum.grid()->model()->total(QStringLiteral("NoGetMoney")), before + Money::fromInt(300));

    TfrmYsGetCount count(testServices());
    // Ticking the partner option makes the statement filter on the partner typed into cbbUnit.
    count.btnUnit->setChecked(true);
    count.cbbUnit->setEditText(QStringLiteral("K001)宁波时尚服装批发部"));
    count.RefreshRecord();
    bool found = false;
    // Every row must belong to K001, and one of them must be the new sale.
    for (int i = 0; i < count.grid()->model()->rowCount(); ++i) {
        QCOMPARE(count.grid()->model()->value(i, QStringLiteral("UnitCode")).toString(), QStringLiteral("K001"));
        found = found || count.grid()->model()->value(i, QStringLiteral("BillCode")).toString() == sale;
    }
    QVERIFY(found);
    // "查看" opens the row's bill by its code, in view mode.
    const BillOpener *registered = testServices().billOpener(BillKind::SXCH);
    // Keeps a copy of the registered sale opener, or an empty one, so it can be put back.
    const BillOpener saleWindow = registered ? *registered : BillOpener();
    QString opened;
    // Records the code only when the opener is asked for view mode, so opening the bill in any
    // other mode leaves opened empty.
    testServices().billOpeners[BillKind::SXCH] = [&opened](QWidget *, TOpType mode, const QString &code) {
        if (mode == TOpType::otView)
            opened = code;
    };
    for (int i = 0; i < count.grid()->model()->rowCount(); ++i)
        if (count.grid()->model()->value(i, QStringLiteral("BillCode")).toString() == sale)
            count.grid()->setCurrentRow(i);
    count.ViewRecord();
    // Put back before the QCOMPARE, because a failing compare returns from the test at once and
    // would leave the recorder installed.
    testServices().billOpeners[BillKind::SXCH] = saleWindow;
    QCOMPARE(opened, sale);
    // No partner has this code, so the statement is empty and viewing reports that there is no
    // statement to show.
    count.cbbUnit->setEditText(QStringLiteral("NOBODY)"));
    count.RefreshRecord();
    QCOMPARE(count.grid()->model()->rowCount(), 0);
    count.ViewRecord();
    QCOMPARE(p.lastText(), QStringLiteral("当前没有往来账款对账单。"));
    count.btnUnit->setChecked(false); // ticked off: no partner filter
    count.RefreshRecord();
    QVERIFY(count.grid()->model()->rowCount() > 0);

    MoneyStore::Header h;
    h.date = QDate::currentDate();
    h.man = QStringLiteral("赵会计");
    h.unitCode = QStringLiteral("K001");
    h.bankId = demoBank();
    MoneyStore::Line l;
    l.sh = 1;
    l.ref = sale;
    l.type = QStringLiteral("销售出货单");
    l.amount = Money::fromInt(100);
    // A receipt of 100 against the sale, saved but not confirmed.
    MoneyStore::saveNew(dm().ADOCon(), BillKind::SXSK, h, {l}, QStringLiteral("x"));
    TfrmSKDJDetail receipts(testServices());
    // The receipt report's default filter leaves out the saved receipt; choosing the saved filter
    // brings its 100 in.
    QCOMPARE(receipts.grid()->model()->total(QStringLiteral("GetedMoney")), Money());
    receipts.rbSaved->click();
    QCOMPARE(receipts.grid()->model()->total(QStringLiteral("GetedMoney")), Money::fromInt(100));
    TfrmSXSKDetail lines(testServices());
    // The receipt line report counts the saved line once all states are chosen.
    lines.rbAll->click();
    QCOMPARE(lines.grid()->model()->total(QStringLiteral("ThisGet")), Money::fromInt(100));
}

void TstMoneyWindows::reachableFromTheMenu()
{
    // Every listed money command must resolve to a module. A failure prints the menu catalog's
    // component name for that command.
    for (CommandId item : {CommandId::MenuCKFK, CommandId::MenuSXSK, CommandId::MenuSRDJ, CommandId::MenuZCDJ, CommandId::MenuBank, CommandId::MenuBankView, CommandId::MenuFeeClass, CommandId::MenuYsMoney, CommandId::MenuYfMoney, CommandId::MenuSRDJDetail, CommandId::MenuZCDJDetail, CommandId::MenuBankDetail, CommandId::MenuYsSum, CommandId::MenuYfSum, CommandId::MenuYsCount, CommandId::MenuYfCount, CommandId::MenuSKDetail, CommandId::MenuFKDetail, CommandId::MenuSKDJCount, CommandId::MenuFKDJCount})
        QVERIFY2(Modules::find(item), MenuCatalog::item(item)->component);
    // Installs the editors before wiring is checked; any unwired names come back joined by commas
    // as the failure message.
    Modules::installEditors(testServices());
    QVERIFY2(Modules::missingWiring(testServices()).isEmpty(), qPrintable(Modules::missingWiring(testServices()).join(QLatin1Char(','))));
}

QTEST_MAIN(TstMoneyWindows)
#include "tst_moneywindows.moc"
