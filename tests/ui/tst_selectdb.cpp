// The account-set window driven as an operator would: create, refuse, delete, change the
// password and enter, with the exact messages.
#include "core/app/appstate.h"
#include "core/data/accountsets.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/app/tfrmadddb.h"
#include "ui/app/tfrmselectdb.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

const QString DefaultPwd = QStringLiteral("qz-v.pwd");

// Fills and confirms the "新建账套" dialog as soon as it is shown.
void whenAddDialogShows(const QString &name, const QString &pwd, bool *seen)
{
    // The shot runs on the next turn of the event loop, which is the modal loop that btnNewClick
    // starts, so it must be armed before the click. If the modal widget then active is not a
    // TfrmAddDB, nothing is filled and *seen stays false, which each caller checks.
    QTimer::singleShot(0, [=] {
        auto *dlg = qobject_cast<TfrmAddDB *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        *seen = true;
        // The fields are found by object name, so these lookups depend on the dialog keeping
        // edtName, edtPWD, mmNote and btnYes.
        dlg->findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(name);
        dlg->findChild<QLineEdit *>(QStringLiteral("edtPWD"))->setText(pwd);
        dlg->findChild<QPlainTextEdit *>(QStringLiteral("mmNote"))->setPlainText(QStringLiteral("分店"));
        dlg->findChild<QPushButton *>(QStringLiteral("btnYes"))->click();
        // A refusal leaves the dialog open: close it like the operator would.
        if (dlg->isVisible())
            dlg->reject();
    });
}

// Reads column 0 of every row of DBGrid1, which holds the account-set names as the window lists
// them.
QStringList gridNames(TfrmSelectDB &w)
{
    auto *grid = w.findChild<QTableWidget *>(QStringLiteral("DBGrid1"));
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->item(r, 0)->text();
    return out;
}

// Makes the row whose first column equals name current. With no match the current cell stays where
// it was; with several matches the last one wins.
void selectRow(TfrmSelectDB &w, const QString &name)
{
    auto *grid = w.findChild<QTableWidget *>(QStringLiteral("DBGrid1"));
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (grid->item(r, 0)->text() == name)
            grid->setCurrentCell(r, 0);
    }
}

} // namespace

class TstSelectDB : public QObject
{
    Q_OBJECT

private slots:
    // Each test starts from a fresh home with the demo account set installed under DefaultPwd, in
    // the Network edition.
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QString error;
        QVERIFY(TestDb::installDemo(appState().dataPath(), DefaultPwd, &error));
        appState().MultiDB = Edition::Network;
    }
    void cleanup() { m_home.reset(); }

    void missingManagementFileEndsStartup();
    void createRefusalsAndSuccess_data();
    void createRefusalsAndSuccess();
    void deleteNeedsPassword();
    void changePassword_data();
    void changePassword();
    void enterDemoSetWarnsAndEnters();
    void enterMissingFileRefused();

private:
    std::unique_ptr<TestHome> m_home;
};

void TstSelectDB::missingManagementFileEndsStartup()
{
    // With the management file gone, connectManagement fails with one warning and login stays
    // barred.
    QFile::remove(appState().dataPath() + QStringLiteral("MultiDB.db"));
    ScriptedPrompter p;
    TfrmSelectDB w;
    QVERIFY(!w.connectManagement());
    QCOMPARE(p.shown.size(), 1);
    QCOMPARE(p.shown[0].title, QStringLiteral("系统警告"));
    QCOMPARE(p.shown[0].text, QStringLiteral("账套管理文件不存在，不能启动应用程序！请与软件供应商联系。"));
    QVERIFY(!w.CanLogin());
}

// The three bad names are refused with the warning title. "exists" uses the demo set that init
// already installed. "path" holds a path separator. Only "ok" gets the friendly-tip title.
void TstSelectDB::createRefusalsAndSuccess_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::newRow("empty") << QString() << QStringLiteral("请输入账套名称！") << QStringLiteral("系统警告");
    QTest::newRow("demo") << QStringLiteral("MRSALE.mdb")
                          << QStringLiteral("系统演示账套，不能建立，请重新输入。")
                          << QStringLiteral("系统警告");
    QTest::newRow("exists") << DefaultAccountSet << QStringLiteral("该账套文件已存在，请重新输入。")
                            << QStringLiteral("系统警告");
    QTest::newRow("path") << QStringLiteral("../上级")
                          << QStringLiteral("账套名称不能包含以下字符：\\ / : * ? \" < > |")
                          << QStringLiteral("系统警告");
    QTest::newRow("ok") << QStringLiteral("二店") << QStringLiteral("建立账套成功。")
                        << QStringLiteral("友情提示");
}

void TstSelectDB::createRefusalsAndSuccess()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, title);
    ScriptedPrompter p;
    TfrmSelectDB w;
    QVERIFY(w.connectManagement());
    bool seen = false;
    // No password is given, so creating a set succeeds without one.
    whenAddDialogShows(name, QString(), &seen);
    w.btnNewClick();
    QVERIFY(seen);
    QCOMPARE(p.lastText(), message);
    QCOMPARE(p.shown.last().title, title);
    // Success is judged from the expected message, so a change to the success text must be made
    // here too.
    const bool created = message == QStringLiteral("建立账套成功。");
    // After a refusal the grid holds the demo set alone; after a success it holds that set and the
    // new one.
    QCOMPARE(gridNames(w).contains(name), created || name == DefaultAccountSet);
    QCOMPARE(gridNames(w).size(), created ? 2 : 1);
}

void TstSelectDB::deleteNeedsPassword()
{
    ScriptedPrompter p;
    TfrmSelectDB w;
    QVERIFY(w.connectManagement());
    bool seen = false;
    // The set is created with the password abc, so the deletion below can be checked against it.
    whenAddDialogShows(QStringLiteral("临时"), QStringLiteral("abc"), &seen);
    w.btnNewClick();
    selectRow(w, QStringLiteral("临时"));

    // Answering No to the question stops at once.
    p.clear();
    // answers feeds the yes/no questions in order; false answers the delete question.
    p.answers = {false};
    w.btnDelClick();
    QCOMPARE(p.texts(), QStringList{QStringLiteral("是否真的要删除当前选中的账套文件：[ 临时 ]")});

    // A wrong password is refused and keeps the account set.
    p.clear();
    p.answers = {true};
    p.inputs = {QStringLiteral("nope")};
    w.btnDelClick();
    // shown[0] is the delete question and shown[1] is the password prompt, which offers DefaultPwd
    // as the default.
    QCOMPARE(p.shown[1].title, QStringLiteral("账套密码"));
    QCOMPARE(p.shown[1].text, QStringLiteral("输入账套密码:(默认为 qz-v.pwd)"));
    QCOMPARE(p.lastText(), QStringLiteral("您提供的账套密码不正确，不能删除。"));
    QVERIFY(gridNames(w).contains(QStringLiteral("临时")));

    p.clear();
    p.answers = {true};
    // The padded input still deletes a set whose password is abc, so the spaces around it do not
    // count.
    p.inputs = {QStringLiteral(" abc ")};
    w.btnDelClick();
    QCOMPARE(p.lastText(), QStringLiteral("该账套已删除。"));
    QVERIFY(!gridNames(w).contains(QStringLiteral("临时")));
    // Deleting the set also removes its .db file from the data path.
    QVERIFY(!QFile::exists(appState().dataPath() + QStringLiteral("临时.db")));
}

void TstSelectDB::changePassword_data()
{
    QTest::addColumn<QString>("oldPwd");
    QTest::addColumn<QString>("newPwd");
    QTest::addColumn<QString>("again");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("changed");
    // Only the "ok" row changes the password. Its new password is padded with spaces, yet it must
    // afterwards match "new1".
    QTest::newRow("mismatch") << DefaultPwd << "a" << "b"
                              << QStringLiteral("两次输入的新密码不一致，请重新输入。") << false;
    QTest::newRow("wrong old") << "x" << "a" << "a"
                               << QStringLiteral("输入的账套旧密码不正确，请重试。") << false;
    QTest::newRow("ok") << DefaultPwd << " new1 " << "new1"
                        << QStringLiteral("该账套的新密码修改成功，请记住新密码。") << true;
}

void TstSelectDB::changePassword()
{
    QFETCH(QString, oldPwd);
    QFETCH(QString, newPwd);
    QFETCH(QString, again);
    QFETCH(QString, message);
    QFETCH(bool, changed);
    ScriptedPrompter p;
    TfrmSelectDB w;
    QVERIFY(w.connectManagement());
    selectRow(w, DefaultAccountSet);
    // The three prompts take these inputs in order: old password, new password, new password
    // again.
    p.inputs = {oldPwd, newPwd, again};
    w.btnModClick();
    QCOMPARE(p.lastText(), message);
    // Both passwords are checked, so a refused change must leave the old one working and a
    // successful one must retire it.
    QCOMPARE(w.accountSets().checkPassword(DefaultAccountSet, QStringLiteral("new1")), changed);
    QCOMPARE(w.accountSets().checkPassword(DefaultAccountSet, DefaultPwd), !changed);
}

void TstSelectDB::enterDemoSetWarnsAndEnters()
{
    ScriptedPrompter p;
    TfrmSelectDB w;
    QVERIFY(w.connectManagement());
    selectRow(w, DefaultAccountSet);
    // Entering the demo set shows a single warning and still enters it.
    w.btnInClick();
    QCOMPARE(p.texts(), QStringList{QStringLiteral("当前账套为系统默认的演示账套，仅供学习演示使用，"
                                                   "如要新开帐请新建一个公司账套。")});
    QVERIFY(w.CanLogin());
    QCOMPARE(appState().AccountSetName, DefaultAccountSet);
}

void TstSelectDB::enterMissingFileRefused()
{
    ScriptedPrompter p;
    TfrmSelectDB w;
    QVERIFY(w.connectManagement());
    // The file is removed after connecting, so the grid still lists the set and the refusal only
    // comes when it is entered.
    QFile::remove(appState().dataPath() + DefaultAccountSet + QStringLiteral(".db"));
    selectRow(w, DefaultAccountSet);
    w.btnInClick();
    QCOMPARE(p.lastText(), QStringLiteral("当前选中的账套文件不存在。"));
    QCOMPARE(p.shown.last().title, QStringLiteral("错误提示"));
    QVERIFY(!w.CanLogin());
}

QTEST_MAIN(TstSelectDB)
#include "tst_selectdb.moc"
