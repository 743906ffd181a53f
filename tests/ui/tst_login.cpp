// The login window: the refusals in their order with the exact texts, and a successful login.
#include "testservices.h"
#include "core/app/appstate.h"
#include "core/app/inifile.h"
#include "core/data/accountsets.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/util/passwordhash.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/app/tfrmlogin.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

// Checks the login window, with a fresh demo account set prepared by init for every test function
// and every data row.
class TstLogin : public QObject
{
    Q_OBJECT

private slots:
    // Adds two operators next to the demo ones: "lin" is active with password pw1, and "old" is
    // disabled (UseState 0) with password pw2. Both passwords are stored only as
    // PasswordHash::hash values.
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QString error;
        // QVERIFY leaves init at the first failure, so the connection is never opened on a data
        // folder that was not installed.
        QVERIFY(TestDb::installDemo(appState().dataPath(), QStringLiteral("qz-v.pwd"), &error));
        dm().DataModuleCreate();
        const QSqlDatabase db = dm().ADOCon();
        Db::exec(db, QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord,"
                                    " UseState) VALUES (?, ?, ?, ?)"),
                 {QStringLiteral("lin"), QStringLiteral("林小姐"),
                  PasswordHash::hash(QStringLiteral("pw1")), 1});
        Db::exec(db, QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord,"
                                    " UseState) VALUES (?, ?, ?, ?)"),
                 {QStringLiteral("old"), QStringLiteral("离职员工"),
                  PasswordHash::hash(QStringLiteral("pw2")), 0});
    }
    // Closes the data module's connection first and only then drops the temporary home that holds
    // its files.
    void cleanup()
    {
        dm().close();
        m_home.reset();
    }

    void proposesAdminAndLooksUpName();
    void refusals_data();
    void refusals();
    void successRemembersOperator();

private:
    std::unique_ptr<TestHome> m_home;
};

void TstLogin::proposesAdminAndLooksUpName()
{
    // Although the last login user is "lin", with IfLogin 0 the window still proposes admin and
    // its name.
    appState().LastLoginUser = QStringLiteral("lin");
    appState().IfLogin = 0;
    TfrmLogin w(testServices());
    w.show();
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("edtCode"))->text(), QStringLiteral("admin"));
    QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("cbbName"))->currentText(),
             QStringLiteral("系统管理员"));
    // Typing a code and leaving the field replaces the name.
    w.findChild<QLineEdit *>(QStringLiteral("edtCode"))->setText(QStringLiteral("lin"));
    // Calling lookupCode directly does the work that leaving the field does, without needing real
    // focus changes.
    w.lookupCode();
    QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("cbbName"))->currentText(),
             QStringLiteral("林小姐"));
}

void TstLogin::refusals_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    // A code made only of blanks counts as empty, so the code is trimmed before it is checked.
    QTest::newRow("empty code") << "  " << "" << QStringLiteral("请键入用户编码。");
    QTest::newRow("unknown code") << "nobody" << "" << QStringLiteral("此用户编码不存在。");
    // Quote characters in the code are treated as text and find no user, so the code is not
    // spliced into the SQL.
    QTest::newRow("sql in code") << "' OR '1'='1" << "" << QStringLiteral("此用户编码不存在。");
    // A disabled operator is refused even with the right password.
    QTest::newRow("disabled, right password")
        << "old" << "pw2" << QStringLiteral("该用户已经被停用，请您联系管理员开通用户。");
    QTest::newRow("wrong password")
        << "lin" << "pw" << QStringLiteral("登陆失败，验证用户和密码错误，请重新输入您的密码。");
    // Row "admin with a password": admin gets the same wrong-password text as everyone else when
    // the password does not match.
    QTest::newRow("admin with a password")
        << "admin" << "x" << QStringLiteral("登陆失败，验证用户和密码错误，请重新输入您的密码。");
}

void TstLogin::refusals()
{
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(QString, message);
    ScriptedPrompter p;
    TfrmLogin w(testServices());
    w.show();
    auto *edtCode = w.findChild<QLineEdit *>(QStringLiteral("edtCode"));
    edtCode->setText(code);
    w.lookupCode();
    w.findChild<QLineEdit *>(QStringLiteral("edtPassWord"))->setText(password);
    w.btnLoginClick();
    // Exactly one prompt appears per refusal, carrying that row's text.
    QCOMPARE(p.texts(), QStringList{message});
    QCOMPARE(p.shown[0].title, QStringLiteral("提示"));
    // A refusal leaves the window unable to log in and sets no current operator.
    QVERIFY(!w.CanLogin());
    QVERIFY(appState().CurUserCode.isEmpty());
}

void TstLogin::successRemembersOperator()
{
    ScriptedPrompter p;
    TfrmLogin w(testServices());
    w.show();
    w.findChild<QLineEdit *>(QStringLiteral("edtCode"))->setText(QStringLiteral("lin"));
    w.lookupCode();
    // Blanks around the password never matter.
    w.findChild<QLineEdit *>(QStringLiteral("edtPassWord"))->setText(QStringLiteral(" pw1 "));
    w.btnLoginClick();
    // A successful login shows no prompt at all.
    QVERIFY(p.shown.isEmpty());
    QVERIFY(w.CanLogin());
    QCOMPARE(appState().CurUserCode, QStringLiteral("lin"));
    QCOMPARE(appState().CurUserName, QStringLiteral("林小姐"));
    // No clear copy of the password stays behind, not even in the window.
    QVERIFY(w.findChild<QLineEdit *>(QStringLiteral("edtPassWord"))->text().isEmpty());
    // Reads the settings file back from disk, so this checks that the last user was written there
    // and not just kept in memory.
    const IniFile ini(appState().sysSetPath());
    QCOMPARE(ini.value(QStringLiteral("SysSet"), QStringLiteral("LastLoginUser")),
             QStringLiteral("lin"));
    // The other keys of the settings file are still there.
    QCOMPARE(ini.value(QStringLiteral("FloatSet"), QStringLiteral("CountSet")), QStringLiteral("0."));
}

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
