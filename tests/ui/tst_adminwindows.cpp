// The administration windows clicked through offscreen: the operator manager refuses a clerk's
// own "全选" and "保存权限" and lets the administrator grant, the operator dialog stores hashes,
// the settings pages save, and the maintenance commands back up, restore, compact and
// initialise the open account set from the menu.
#include "testservices.h"
#include "core/app/appstate.h"
#include "core/app/credentials.h"
#include "core/app/inifile.h"
#include "core/app/operators.h"
#include "core/app/rights.h"
#include "core/data/accountsets.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/finance/accountreports.h"
#include "core/util/money.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/app/maintenancecommands.h"
#include "ui/app/tfrmedituser.h"
#include "ui/app/tfrminitsys.h"
#include "ui/app/tfrmmain.h"
#include "ui/app/tfrmsysset.h"
#include "ui/app/tfrmusermanager.h"
#include "ui/common/datagrid.h"
#include "ui/forms/base/tfrmbasemanager.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString Clerk = QStringLiteral("clerk");

template <typename T = QLineEdit>
T *child(const QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

void trigger(const QWidget &w, const char *action)
{
    child<QAction>(w, action)->trigger();
}

// A clerk with the right to open the operator window and nothing else.
void addClerk()
{
    const QSqlDatabase db = dm().ADOCon();
    QCOMPARE(Operators::add(db, QStringLiteral("admin"),
                            {Clerk, QStringLiteral("店员"), QStringLiteral("pw"), true,
                             Credentials::questions().first(), QStringLiteral("a"), {}}),
             QString());
    Db::exec(db, QStringLiteral("UPDATE ZlUserModule SET CanPop = 1 WHERE UserCode = ?"
                                " AND (ModuleEnName = 'mmOperMan' OR UpKey IN (SELECT MainKey"
                                " FROM ZlFunModule WHERE ModuleEnName = 'mmOperMan'))"),
             {Clerk});
}

int granted(const QString &code)
{
    return Db::scalar(dm().ADOCon(), QStringLiteral("SELECT SUM(CanPop) FROM ZlUserModule"
                                                    " WHERE UserCode = ?"), {code}).toInt();
}

void selectOperator(TfrmUserManager &w, const QString &code)
{
    auto *grid = child<QTableWidget>(w, "DBGrid");
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->text() == code)
            grid->setCurrentCell(r, 0);
    QCOMPARE(w.selectedCode(), code);
}

int checkedNodes(const TfrmUserManager &w)
{
    int n = 0;
    QTreeWidgetItemIterator it(child<QTreeWidget>(w, "TVQX"));
    for (; *it; ++it)
        n += (*it)->checkState(0) == Qt::Checked;
    return n;
}

QString liveFile()
{
    return AccountSets::sqliteSpec(appState().dataPath(), appState().AccountSetName).file;
}

int bills()
{
    return Db::scalar(dm().ADOCon(), QStringLiteral("SELECT COUNT(*) FROM CKJH")).toInt();
}

void addBill(const QString &code)
{
    Db::exec(dm().ADOCon(), QStringLiteral("INSERT INTO CKJH (BillCode, IsSH) VALUES (?, ?)"),
             {code, false});
    Db::exec(dm().ADOCon(), QStringLiteral("INSERT INTO CKJH_2 (BillCode, Sh, SpCode) VALUES (?, 1, 'S')"),
             {code});
}

} // namespace

class TstAdminWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDb::useMinimumHashCost(); }
    void init()
    {
        m_home = std::make_unique<DemoShop>();
        QVERIFY(m_home->ok());
    }
    void cleanup() { m_home.reset(); }

    void clerkCannotGrantHimself();
    void administratorGrants();
    void operatorDialogAddsAndKeepsHashes();
    void settingsPagesSave();
    void backupRestoreCompactFromMenu();
    void restoreNeedsAdministratorPassword();
    void initialisationBacksUpFirst();
    void listWindowKeepsTheHoldOnTheSet();

private:
    std::unique_ptr<DemoShop> m_home;
};

void TstAdminWindows::clerkCannotGrantHimself()
{
    addClerk();
    appState().CurUserCode = Clerk;
    appState().CurUserName = QStringLiteral("店员");
    const int before = granted(Clerk);
    ScriptedPrompter p;
    p.answers = {true, true};
    TfrmUserManager w(testServices());
    w.show();
    selectOperator(w, Clerk);
    const int checkedBefore = checkedNodes(w);
    trigger(w, "btnSelectAll");
    QCOMPARE(checkedNodes(w), checkedBefore);
    trigger(w, "btnSave");
    QCOMPARE(granted(Clerk), before);
    QCOMPARE(p.texts(), (QStringList{QStringLiteral("您不是系统管理员，不能更改操作员权限，请联系管理员来操作。"),
                                     Operators::notAdminSaveText()}));
    // Nor can he add or delete operators.
    p.clear();
    trigger(w, "btnAdd");
    selectOperator(w, QStringLiteral("admin"));
    trigger(w, "btnDel");
    QCOMPARE(p.texts(), (QStringList{Operators::notAdminAddText(), Operators::notAdminDeleteText()}));
}

void TstAdminWindows::administratorGrants()
{
    addClerk();
    ScriptedPrompter p;
    p.answers = {true};
    TfrmUserManager w(testServices());
    w.show();
    selectOperator(w, QStringLiteral("admin"));
    trigger(w, "btnSelectAll");
    QCOMPARE(p.lastText(), QStringLiteral("当前选中的为系统操作员，已捅有全权，不需再执行此操作。"));
    selectOperator(w, Clerk);
    trigger(w, "btnSelectAll");
    trigger(w, "btnSave");
    const int catalogue = Db::scalar(dm().ADOCon(), QStringLiteral("SELECT COUNT(*) FROM ZlFunModule")).toInt();
    QCOMPARE(granted(Clerk), catalogue);
    QVERIFY(p.lastText().startsWith(QStringLiteral("操作员权限已分配成功，")));
    QVERIFY(Rights::menuAllowed(Rights::menuRights(dm().ADOCon(), Clerk), QStringLiteral("mmSXCH")));
}

void TstAdminWindows::operatorDialogAddsAndKeepsHashes()
{
    ScriptedPrompter p;
    TfrmEditUser d(testServices());
    d.AddUser();
    // A character outside letters and digits is dropped from the code.
    QLineEdit *code = child(d, "edtCode");
    code->setFocus();
    QTest::keyClicks(code, QStringLiteral("li-n"));
    QCOMPARE(code->text(), QStringLiteral("lin"));
    QCOMPARE(p.texts().first(), QStringLiteral("非法的用户编号。"));
    p.clear();
    child(d, "edtName")->setText(QStringLiteral("林小姐"));
    child(d, "edtPwd1")->setText(QStringLiteral("pw.1"));
    child(d, "edtPwd2")->setText(QStringLiteral("pw.1"));
    child<QPushButton>(d, "btnSave")->click();
    QCOMPARE(p.lastText(), QStringLiteral("请输入密码提示问题，用于找回密码。"));
    child<QComboBox>(d, "cbbWen")->setCurrentIndex(2);
    child(d, "edtTi")->setText(QStringLiteral("王芳"));
    child<QPushButton>(d, "btnSave")->click();
    QCOMPARE(p.lastText(), QStringLiteral("添加用户成功，请返回用户帐户管理界面赋予该用户权限。"));
    QVERIFY(Credentials::checkPassword(dm().ADOCon(), QStringLiteral("lin"), QStringLiteral("pw.1")));
    QVERIFY(Credentials::recoveryMatches(dm().ADOCon(), QStringLiteral("lin"),
                                         Credentials::questions().at(2), QStringLiteral("王芳")));

    // Changing the name with empty password fields keeps the password.
    TfrmEditUser e(testServices());
    QVERIFY(e.EditUser(QStringLiteral("lin")));
    QCOMPARE(child(e, "edtPwd1")->text(), QString());
    child(e, "edtName")->setText(QStringLiteral("林经理"));
    child<QPushButton>(e, "btnSave")->click();
    QCOMPARE(p.lastText(), QStringLiteral("修改用户成功，请您记住该用户的新信息。"));
    QVERIFY(Credentials::checkPassword(dm().ADOCon(), QStringLiteral("lin"), QStringLiteral("pw.1")));
    QCOMPARE(Operators::find(dm().ADOCon(), QStringLiteral("lin"))->name, QStringLiteral("林经理"));
}

void TstAdminWindows::settingsPagesSave()
{
    ScriptedPrompter p;
    TfrmSysSet d(testServices());
    child(d, "edtName")->clear();
    child<QPushButton>(d, "btnSave")->click();
    QCOMPARE(p.lastText(), QStringLiteral("企业名称不能为空，这里将作为所有报表的标题信息打印。"));
    child(d, "edtName")->setText(QStringLiteral("米蕾服饰"));
    child(d, "edtYB")->setText(QStringLiteral("100000"));
    child<QPushButton>(d, "btnSave")->click();
    QCOMPARE(p.lastText(), QStringLiteral("保存成功。"));
    QCOMPARE(Db::scalar(dm().ADOCon(), QStringLiteral("SELECT COUNT(*) FROM ZlCompany")).toInt(), 1);
    QCOMPARE(Db::scalar(dm().ADOCon(), QStringLiteral("SELECT CompanyYB FROM ZlCompany")).toString(),
             QStringLiteral("100000"));

    d.pages()->setCurrentIndex(1);
    child<QComboBox>(d, "cbbCnt")->setCurrentIndex(0);
    child<QComboBox>(d, "cbbPrice")->setCurrentIndex(8);
    child<QPushButton>(d, "btnSave")->click();
    QCOMPARE(p.lastText(), QStringLiteral("保存成功"));
    const IniFile ini(appState().sysSetPath());
    QCOMPARE(ini.value(QStringLiteral("FloatSet"), QStringLiteral("CountSet")), QStringLiteral("0."));
    QCOMPARE(ini.value(QStringLiteral("FloatSet"), QStringLiteral("PriceSet")), QStringLiteral("0.00000000"));

    // Switching pages without saving discards the edits.
    d.pages()->setCurrentIndex(2);
    child<QCheckBox>(d, "btnAutoBackup")->setChecked(true);
    d.pages()->setCurrentIndex(0);
    d.pages()->setCurrentIndex(2);
    QVERIFY(!child<QCheckBox>(d, "btnAutoBackup")->isChecked());
    child<QCheckBox>(d, "btnNoShow0")->setChecked(true);
    child<QPushButton>(d, "btnSave")->click();
    QCOMPARE(IniFile(appState().sysSetPath()).value(QStringLiteral("SysSet"), QStringLiteral("NoShow0")),
             QStringLiteral("1"));
}

void TstAdminWindows::backupRestoreCompactFromMenu()
{
    ScriptedPrompter p;
    TfrmMain m(testServices());
    addBill(QStringLiteral("JH-1"));
    // Backup: the proposed name is taken as it is.
    const QString target = m_home->path() + QStringLiteral("Backup/copy");
    p.files = {target};
    child<QAction>(m, "mmBackup")->trigger();
    QCOMPARE(p.lastText(), QStringLiteral("已成功备份当前账套。"));
    QVERIFY(QFile::exists(target + QStringLiteral(".db")));
    // The same name again is refused, naming the file, the earlier backup stays; the dialog
    // never offered to replace it (no "替换?" answered yes and then refused).
    const QByteArray first = [&] {
        QFile f(target + QStringLiteral(".db"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    for (const QString &again : {target, target + QStringLiteral(".db")}) {
        p.files = {again};
        child<QAction>(m, "mmBackup")->trigger();
        QCOMPARE(p.lastText(),
                 QStringLiteral("文件“%1”已经存在，备份不会覆盖已有的文件，请换一个文件名再备份。")
                     .arg(QDir::toNativeSeparators(target + QStringLiteral(".db"))));
    }
    QCOMPARE(p.replacingDialogs, 0);
    QFile kept(target + QStringLiteral(".db"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), first);

    addBill(QStringLiteral("JH-2"));
    QCOMPARE(bills(), 2);
    // Compaction (answering yes: no backup first) keeps everything and reopens the set.
    p.answers = {true};
    child<QAction>(m, "mmReBuildData")->trigger();
    QCOMPARE(p.lastText(), QStringLiteral("系统维护成功，请重新启动本软件。"));
    QVERIFY(dm().isOpen());
    QCOMPARE(bills(), 2);

    // Restore the backup: the administrator's (empty) password, the file, yes.
    p.inputs = {QString()};
    p.files = {target + QStringLiteral(".db")};
    p.answers = {true};
    child<QAction>(m, "mmRest")->trigger();
    QCOMPARE(p.lastText(), QStringLiteral("数据恢复成功，请重新启动本软件。"));
    QVERIFY(dm().isOpen());
    QCOMPARE(bills(), 1);
    QCOMPARE(QDir(appState().dataPath()).entryList({QStringLiteral("*.before-restore"),
                                                    QStringLiteral("*.restoring")}, QDir::Files),
             QStringList());
}

void TstAdminWindows::restoreNeedsAdministratorPassword()
{
    ScriptedPrompter p;
    TfrmMain m(testServices());
    addBill(QStringLiteral("JH-1"));
    // A wrong password stops before any file is chosen.
    p.inputs = {QStringLiteral("wrong")};
    p.files = {liveFile()};
    child<QAction>(m, "mmRest")->trigger();
    QCOMPARE(p.lastText(), QStringLiteral("密码不正确。"));
    QCOMPARE(p.files.size(), 1);
    // A file that is not an account set is refused and the set stays open and whole.
    const QString junk = m_home->path() + QStringLiteral("junk.db");
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("SQLite format 3");
    f.close();
    p.inputs = {QString()};
    p.files = {junk};
    child<QAction>(m, "mmRest")->trigger();
    QVERIFY(p.lastText().startsWith(QStringLiteral("所选文件不能用于恢复")));
    // The message names the file chosen, not a work copy.
    QVERIFY2(p.lastText().contains(QDir::toNativeSeparators(junk)), qPrintable(p.lastText()));
    QVERIFY(dm().isOpen());
    QCOMPARE(bills(), 1);
}

void TstAdminWindows::initialisationBacksUpFirst()
{
    ScriptedPrompter p;
    addBill(QStringLiteral("JH-1"));
    TfrmInitSys d(testServices());
    p.answers = {true};
    child<QPushButton>(d, "btnYes")->click();
    QCOMPARE(p.lastText(), QStringLiteral("至少要选中列表中的一个项目。"));
    // Goods alone are refused while bills name them.
    QTreeWidget *list = d.list();
    auto check = [list](const QString &key) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->data(0, Qt::UserRole).toString() == key)
                list->topLevelItem(i)->setCheckState(0, Qt::Checked);
    };
    check(QStringLiteral("ZlSpInfo"));
    p.answers = {true};
    child<QPushButton>(d, "btnYes")->click();
    QCOMPARE(p.lastText(), QStringLiteral("“清空商品资料表（含颜色尺码条码）”不能单独清空：单据中还有记录用到它，"
                                          "请同时选中“清空所有单据（含明细）、库存、期初账款，银行帐户余额回到期初”。"));
    QCOMPARE(bills(), 1);
    QVERIFY(QDir(appState().AppPath + QStringLiteral("Backup")).isEmpty());

    check(QStringLiteral("bills"));
    p.answers = {true};
    child<QPushButton>(d, "btnYes")->click();
    QCOMPARE(bills(), 0);
    QCOMPARE(Db::scalar(dm().ADOCon(), QStringLiteral("SELECT COUNT(*) FROM CKJH_2")).toInt(), 0);
    QCOMPARE(Db::scalar(dm().ADOCon(), QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo")).toInt(), 0);
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("已清除"));
    // The accounts hold their opening amounts again (20,000 in the demonstration shop), not
    // twice that, and the program's check of the accounts against the bills finds nothing.
    QCOMPARE(Db::scalar(dm().ADOCon(), QStringLiteral("SELECT COUNT(*) FROM ZlBank"
                                                      " WHERE BankMoney <> 0")).toInt(), 0);
    QCOMPARE(Money::fromVariant(Db::scalar(dm().ADOCon(),
                                           QStringLiteral("SELECT BankMoney + BankInitMoney FROM ZlBank"
                                                          " WHERE BankName = '工商银行'"))),
             Money::fromInt(20000));
    QCOMPARE(AccountReports::mismatchText(AccountReports::bankMismatches(dm().ADOCon())), QString());
    // The compulsory backup holds what was there.
    const QStringList backups = QDir(appState().AppPath + QStringLiteral("Backup"))
                                    .entryList({QStringLiteral("*.db")}, QDir::Files);
    QCOMPARE(backups.size(), 1);
}

// Opening 采购入库单管理 (its lists read on connections of their own) must leave the program's
// locks on the account set as they were: another program that closes the set decides from
// them whether it is the last user and may delete the journal.
void TstAdminWindows::listWindowKeepsTheHoldOnTheSet()
{
    ScriptedPrompter p;
    addBill(QStringLiteral("JH-1"));
    // On screen, without the first start's tips.
    appState().HelpTip = 1;
    appState().StockWarningPending = 0;
    TfrmMain m(testServices());
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    // What the main window reads as it starts (on connections of its own) holds a lock while it
    // reads: the hold to compare with is the one that stays, unchanged over a few rounds.
    QStringList before = TestDb::locksHeldOn(liveFile());
    for (int still = 0, round = 0; still < 5 && round < 250; ++round) {
        QTest::qWait(20);
        const QStringList now = TestDb::locksHeldOn(liveFile());
        still = now == before ? still + 1 : 0;
        before = now;
    }
    if (before == QStringList{QStringLiteral("unavailable")})
        QSKIP("no /proc/locks here");
    QVERIFY(!before.isEmpty());
    m.menuAction(QStringLiteral("mmCKJH"))->trigger();
    auto *list = qobject_cast<TfrmBaseManager *>(m.currentPage());
    QVERIFY(list);
    // The footer's sums ran on a worker connection, opened and closed.
    QVERIFY(QTest::qWaitForWindowExposed(list));
    QTRY_VERIFY(!list->grid()->model()->totalsPending());
    QTRY_COMPARE(TestDb::locksHeldOn(liveFile()), before);
    QCOMPARE(p.texts(), QStringList());
}

QTEST_MAIN(TstAdminWindows)
#include "tst_adminwindows.moc"
