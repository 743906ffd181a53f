// The operator's credential windows clicked through offscreen: password recovery with the new
// password set on the spot, the password change, the question change, and the growing hold of
// the login button after refused passwords.
#include "testservices.h"
#include "core/app/appstate.h"
#include "core/app/credentials.h"
#include "core/app/loginservice.h"
#include "core/data/accountsets.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/util/passwordhash.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/app/tfrmgetpassword.h"
#include "ui/app/tfrmlogin.h"
#include "ui/app/tfrmmodpwd.h"
#include "ui/app/tfrmmodwenti.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Code, name, password and answer of the operator that init() inserts; logins and recovery checks
// compare against these, so changing one changes the expected results below.
const QString Code = QStringLiteral("lin");
const QString Name = QStringLiteral("林小姐");
const QString Password = QStringLiteral("pw1");
const QString Answer = QStringLiteral("北京");

// Returns the i-th built-in hint question; init() stores q(2) for the test operator, so q(2) is
// the right question and any other index is a wrong one.
QString q(int i)
{
    return Credentials::questions().at(i);
}

// Finds a named child of type T, QLineEdit by default, and ends the whole run with qFatal when it
// is missing, so a renamed widget fails here and not later on a null pointer.
template<typename T = QLineEdit>
T *child(const QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

void click(const QWidget &w, const char *button)
{
    child<QPushButton>(w, button)->click();
}

// Checks a password for the test operator directly against the database, so a test can tell
// whether a window really changed the stored password, apart from what the window says.
LoginService::Result login(const QString &password)
{
    return LoginService::check(dm().ADOCon(), Code, Name, password);
}

} // namespace

// Each slot gets a fresh data home and demo database from init(), and cleanup() closes the
// connection and drops the home, so no test sees another's password or question changes.
class TstCredentialsWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recoveryRefusals_data();
    void recoveryRefusals();
    void recoveryLooksUpQuestion();
    void recoveryEnterKeys();
    void recoveryReset_data();
    void recoveryReset();
    void recoveryResetHiddenWhenEntriesChange();

    void modPwdShowsOperator();
    void modPwdRefusals_data();
    void modPwdRefusals();
    void modPwdSuccess_data();
    void modPwdSuccess();

    void modWenTiShowsOperator();
    void modWenTiRefusals_data();
    void modWenTiRefusals();
    void modWenTiSuccess();
    void modWenTiFirstQuestion();

    void loginOpensRecovery();
    void failureDelay_data();
    void failureDelay();
    void loginHoldGrowsAndResets();

private:
    // Owns the temporary data home of one test; created in init() and dropped in cleanup().
    std::unique_ptr<TestHome> m_home;
};

void TstCredentialsWindows::init()
{
    m_home = std::make_unique<TestHome>();
    QString error;
    // The demo database has to be installed before DataModuleCreate opens it; a failed install
    // stops the test at once.
    QVERIFY(TestDb::installDemo(appState().dataPath(), QStringLiteral("qz-v.pwd"), &error));
    dm().DataModuleCreate();
    // Password and answer are stored hashed, while the question is stored as plain text so it can
    // be looked up and shown; UseState is set to 1.
    Db::exec(dm().ADOCon(),
             QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UseState,"
                            " UserWenTi, UserDaan) VALUES (?, ?, ?, 1, ?, ?)"),
             {Code, Name, PasswordHash::hash(Password), q(2), PasswordHash::hash(Answer)});
}

void TstCredentialsWindows::cleanup()
{
    // Closes the connection before the home is dropped, the reverse of the order init() set them
    // up in.
    dm().close();
    m_home.reset();
}

// ---- password recovery --------------------------------------------------------------------

void TstCredentialsWindows::recoveryRefusals_data()
{
    // Each row gives what is typed into the three boxes, the one warning expected, and the box
    // that should get focus; an empty focus skips that check.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Checks run in field order: an empty code is reported before the missing question and answer.
    QTest::newRow("nothing") << "" << "" << "" << QStringLiteral("请输入用户编码。") << "edtUserCode";
    // A code of blanks only counts as empty, so entries are trimmed before the empty checks.
    QTest::newRow("blank code") << "  " << q(2) << Answer << QStringLiteral("请输入用户编码。")
                                << "edtUserCode";
    QTest::newRow("no question") << Code << " " << Answer
                                 << QStringLiteral("请输入密码提示问题。") << "edtWen";
    QTest::newRow("no answer") << Code << q(2) << "  " << QStringLiteral("请输入密码提示答案。")
                               << "edtTi";
    // Wrong answer, wrong question and unknown code all give the same message, so the window does
    // not tell which part was wrong.
    QTest::newRow("wrong answer") << Code << q(2) << QStringLiteral("上海")
                                  << QStringLiteral("密码找回失败，请正确填入您的信息。") << "";
    QTest::newRow("wrong question") << Code << q(3) << Answer
                                    << QStringLiteral("密码找回失败，请正确填入您的信息。") << "";
    QTest::newRow("unknown code") << "nobody" << q(2) << Answer
                                  << QStringLiteral("密码找回失败，请正确填入您的信息。") << "";
    // admin never chose a question; empty stored values must not let anyone in.
    QTest::newRow("operator without question")
        << "admin" << q(0) << Answer << QStringLiteral("密码找回失败，请正确填入您的信息。") << "";
}

// Whatever the refusal, the window stays open, the reset panel stays hidden and the original
// password still logs in.
void TstCredentialsWindows::recoveryRefusals()
{
    QFETCH(QString, code);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    ScriptedPrompter p;
    TfrmGetPassWord w(testServices());
    QCOMPARE(w.windowTitle(), QStringLiteral("找回密码"));
    w.show();
    child(w, "edtUserCode")->setText(code);
    child(w, "edtWen")->setText(question);
    child(w, "edtTi")->setText(answer);
    click(w, "btnYes");
    QCOMPARE(p.texts(), QStringList{message});
    // Only the first title is checked; that covers everything because texts() was just shown to
    // hold exactly one message.
    QCOMPARE(p.shown[0].title, QStringLiteral("系统警告"));
    if (!focus.isEmpty())
        QCOMPARE(w.focusWidget()->objectName(), focus);
    // The window stays open and offers no new password.
    QVERIFY(w.isVisible());
    QVERIFY(child<QWidget>(w, "pnlReset")->isHidden());
    QCOMPARE(login(Password), LoginService::Result::Ok);
}

// lookupQuestion trims the code, so " lin " still finds the test operator and fills in q(2).
void TstCredentialsWindows::recoveryLooksUpQuestion()
{
    ScriptedPrompter p;
    TfrmGetPassWord w(testServices());
    w.show();
    child(w, "edtUserCode")->setText(QStringLiteral(" lin "));
    w.lookupQuestion();
    QCOMPARE(child(w, "edtWen")->text(), q(2));
    // An unknown code changes nothing.
    child(w, "edtUserCode")->setText(QStringLiteral("nobody"));
    // The unknown code leaves the earlier question in place and shows no message.
    w.lookupQuestion();
    QCOMPARE(child(w, "edtWen")->text(), q(2));
    QVERIFY(p.shown.isEmpty());
}

// Drives the window by keys only; it has to be active first so the key events reach the focused
// box.
void TstCredentialsWindows::recoveryEnterKeys()
{
    ScriptedPrompter p;
    TfrmGetPassWord w(testServices());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    child(w, "edtUserCode")->setFocus();
    QTest::keyClicks(child(w, "edtUserCode"), Code);
    // Enter in the code looks the question up and moves to the answer.
    QTest::keyClick(child(w, "edtUserCode"), Qt::Key_Return);
    QCOMPARE(child(w, "edtWen")->text(), q(2));
    QCOMPARE(w.focusWidget(), child(w, "edtTi"));
    child(w, "edtTi")->setText(Answer); // key clicks cannot type Chinese
    // Enter in the answer submits.
    QTest::keyClick(child(w, "edtTi"), Qt::Key_Return);
    // The right answer gives one message and moves focus to the first new password box.
    QCOMPARE(p.texts(), QStringList{QStringLiteral("密码提示问题回答正确，请输入新密码。")});
    QCOMPARE(w.focusWidget(), child(w, "edtNewPWD"));
    // Enter in the first new password moves on; in the second it sets the password.
    QTest::keyClicks(child(w, "edtNewPWD"), QStringLiteral("k1"));
    QTest::keyClick(child(w, "edtNewPWD"), Qt::Key_Return);
    QCOMPARE(w.focusWidget(), child(w, "edtNewPWD2"));
    QTest::keyClicks(child(w, "edtNewPWD2"), QStringLiteral("k1"));
    QTest::keyClick(child(w, "edtNewPWD2"), Qt::Key_Return);
    QCOMPARE(p.lastText(), QStringLiteral("密码已重新设置成功，请记住新密码。"));
    // The new password works at once, without closing the window.
    QCOMPARE(login(QStringLiteral("k1")), LoginService::Result::Ok);
}

void TstCredentialsWindows::recoveryReset_data()
{
    // Each row gives the new password typed and the one to log in with afterwards; " n2 " logs in
    // as "n2", so blanks are trimmed before the password is stored.
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("loginWith");
    QTest::newRow("new password") << QStringLiteral("新的9") << QStringLiteral("新的9");
    QTest::newRow("blanks never matter") << QStringLiteral(" n2 ") << QStringLiteral("n2");
    // An empty new password is accepted; the operator then logs in with an empty one.
    QTest::newRow("empty password") << QString() << QString();
}

// The flow runs: panel hidden, correct entries show it, a differing repeat is refused, and the
// matching repeat saves and accepts the dialog.
void TstCredentialsWindows::recoveryReset()
{
    QFETCH(QString, newPassword);
    QFETCH(QString, loginWith);
    ScriptedPrompter p;
    TfrmGetPassWord w(testServices());
    w.show();
    auto *pnlReset = child<QWidget>(w, "pnlReset");
    auto *edtNewPWD = child(w, "edtNewPWD");
    auto *edtNewPWD2 = child(w, "edtNewPWD2");
    QVERIFY(pnlReset->isHidden());
    // Blanks around code, question and answer never matter.
    child(w, "edtUserCode")->setText(QStringLiteral(" lin"));
    child(w, "edtWen")->setText(q(2) + QLatin1Char(' '));
    child(w, "edtTi")->setText(QStringLiteral("  北京 "));
    click(w, "btnYes");
    QCOMPARE(p.texts(), QStringList{QStringLiteral("密码提示问题回答正确，请输入新密码。")});
    QCOMPARE(p.shown[0].title, QStringLiteral("友情提示"));
    QVERIFY(pnlReset->isVisible());
    // Both new password boxes hide the text and cap it at 20 characters.
    for (QLineEdit *e : {edtNewPWD, edtNewPWD2}) {
        QCOMPARE(e->echoMode(), QLineEdit::Password);
        QCOMPARE(e->maxLength(), 20);
    }
    QCOMPARE(child<QPushButton>(w, "btnReset")->text(), QStringLiteral("重设密码(&R)"));

    // Different entries are refused; the repetition is selected.
    p.clear();
    edtNewPWD->setText(newPassword);
    // Appending "x" makes the repeat differ even when the new password is empty, since "x" is not
    // "".
    edtNewPWD2->setText(newPassword + QStringLiteral("x"));
    click(w, "btnReset");
    QCOMPARE(p.texts(), QStringList{QStringLiteral("两次输入的新密码不一致，请重新输入。")});
    QCOMPARE(p.shown[0].title, QStringLiteral("系统警告"));
    QCOMPARE(w.focusWidget(), edtNewPWD2);
    // The whole repeat is selected so the operator can type over it at once.
    QCOMPARE(edtNewPWD2->selectedText(), edtNewPWD2->text());
    // The refusal writes nothing: the original password still logs in.
    QCOMPARE(login(Password), LoginService::Result::Ok);

    p.clear();
    edtNewPWD2->setText(newPassword);
    click(w, "btnReset");
    QCOMPARE(p.texts(), QStringList{QStringLiteral("密码已重新设置成功，请记住新密码。")});
    QCOMPARE(p.shown[0].title, QStringLiteral("友情提示"));
    // Accepting the dialog is how the window reports success; after it the original password no
    // longer works.
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(login(loginWith), LoginService::Result::Ok);
    QCOMPARE(login(Password), LoginService::Result::WrongPassword);
}

// The reset panel applies only to the entries that matched; changing the code hides it again.
void TstCredentialsWindows::recoveryResetHiddenWhenEntriesChange()
{
    ScriptedPrompter p;
    TfrmGetPassWord w(testServices());
    w.show();
    child(w, "edtUserCode")->setText(Code);
    child(w, "edtWen")->setText(q(2));
    child(w, "edtTi")->setText(Answer);
    click(w, "btnYes");
    QVERIFY(child<QWidget>(w, "pnlReset")->isVisible());
    // Another code after the match must not reset that operator's password.
    child(w, "edtUserCode")->setText(QStringLiteral("admin"));
    QVERIFY(child<QWidget>(w, "pnlReset")->isHidden());
    p.clear();
    // btnResetClick is called directly because the button is hidden; the call must show no message
    // and change no password.
    w.btnResetClick();
    QVERIFY(p.shown.isEmpty());
    // admin's empty password still logs in, and so does the test operator's original one.
    QCOMPARE(LoginService::check(dm().ADOCon(), QStringLiteral("admin"),
                                 QStringLiteral("系统管理员"), QString()),
             LoginService::Result::Ok);
    QCOMPARE(login(Password), LoginService::Result::Ok);
}

// ---- password change ----------------------------------------------------------------------

void TstCredentialsWindows::modPwdShowsOperator()
{
    // The window reads the current operator from appState, so both are set before it is built.
    appState().CurUserCode = Code;
    appState().CurUserName = Name;
    TfrmModPWD w(testServices());
    QCOMPARE(w.windowTitle(), QStringLiteral("修改当前用户密码"));
    w.show();
    QCOMPARE(child(w, "edtCurUser")->text(), Code);
    QCOMPARE(child(w, "edtUserName")->text(), Name);
    // Code and name are shown read-only; only the three password boxes take input.
    QVERIFY(child(w, "edtCurUser")->isReadOnly());
    QVERIFY(child(w, "edtUserName")->isReadOnly());
    for (const char *name : {"edtOldPWD", "edtNewPWD", "edtNewPWD2"})
        QCOMPARE(child(w, name)->echoMode(), QLineEdit::Password);
}

void TstCredentialsWindows::modPwdRefusals_data()
{
    // Rows give the current operator, the three typed passwords, the single expected warning and
    // the box that should get focus.
    QTest::addColumn<QString>("operatorCode");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // An empty current operator is refused before the old password is looked at.
    QTest::newRow("no current user") << "" << Password << "a" << "a"
                                     << QStringLiteral("当前用户不能为空。") << "";
    QTest::newRow("wrong old password") << Code << "pw" << "a" << "a"
                                        << QStringLiteral("旧密码不正确。") << "edtOldPWD";
    // An empty old password counts as wrong, since the stored one is not empty.
    QTest::newRow("empty old password") << Code << "" << "a" << "a"
                                        << QStringLiteral("旧密码不正确。") << "edtOldPWD";
    // A differing and a missing repeat both put focus on the repeat box.
    QTest::newRow("new passwords differ")
        << Code << Password << "a" << "b"
        << QStringLiteral("两次输入的新密码不一致，请重新输入。") << "edtNewPWD2";
    QTest::newRow("repetition missing")
        << Code << Password << "a" << ""
        << QStringLiteral("两次输入的新密码不一致，请重新输入。") << "edtNewPWD2";
}

// After any refusal the window stays open and the stored password is unchanged.
void TstCredentialsWindows::modPwdRefusals()
{
    QFETCH(QString, operatorCode);
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, repeated);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    appState().CurUserCode = operatorCode;
    appState().CurUserName = Name;
    ScriptedPrompter p;
    TfrmModPWD w(testServices());
    w.show();
    child(w, "edtOldPWD")->setText(oldPassword);
    child(w, "edtNewPWD")->setText(newPassword);
    child(w, "edtNewPWD2")->setText(repeated);
    click(w, "btnSave");
    QCOMPARE(p.texts(), QStringList{message});
    QCOMPARE(p.shown[0].title, QStringLiteral("系统警告"));
    if (!focus.isEmpty())
        QCOMPARE(w.focusWidget()->objectName(), focus);
    QVERIFY(w.isVisible());
    QCOMPARE(login(Password), LoginService::Result::Ok);
}

void TstCredentialsWindows::modPwdSuccess_data()
{
    // Rows pair the new password typed with the one that logs in afterwards; blanks are trimmed
    // before saving, and an empty new password is allowed.
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("stored");
    QTest::newRow("new password") << QStringLiteral("新密码") << QStringLiteral("新密码");
    QTest::newRow("blanks never matter") << QStringLiteral(" n2  ") << QStringLiteral("n2");
    QTest::newRow("empty password") << QString() << QString();
}

void TstCredentialsWindows::modPwdSuccess()
{
    QFETCH(QString, newPassword);
    QFETCH(QString, stored);
    appState().CurUserCode = Code;
    appState().CurUserName = Name;
    ScriptedPrompter p;
    {
        // The first window lives in its own scope so it is gone before the logins are checked; the
        // second window then has to compare against the new stored password.
        TfrmModPWD w(testServices());
        w.show();
        // The old password typed with blanks still matches, so it is trimmed before it is checked.
        child(w, "edtOldPWD")->setText(QStringLiteral(" pw1 "));
        child(w, "edtNewPWD")->setText(newPassword);
        child(w, "edtNewPWD2")->setText(newPassword);
        click(w, "btnSave");
        QCOMPARE(p.texts(), QStringList{QStringLiteral("已成功修改当前用户密码，请您记住新密码。")});
        QCOMPARE(p.shown[0].title, QStringLiteral("友情提示"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!w.isVisible());
        // No clear copy of either password stays behind.
        for (const char *name : {"edtOldPWD", "edtNewPWD", "edtNewPWD2"})
            QVERIFY2(child(w, name)->text().isEmpty(), name);
    }
    QCOMPARE(login(stored), LoginService::Result::Ok);
    QCOMPARE(login(Password), LoginService::Result::WrongPassword);

    // A second change in the same run takes the new password as the old one.
    p.clear();
    TfrmModPWD again(testServices());
    again.show();
    // The original password is refused as the old one, since it was just replaced.
    child(again, "edtOldPWD")->setText(Password);
    click(again, "btnSave");
    QCOMPARE(p.texts(), QStringList{QStringLiteral("旧密码不正确。")});
    p.clear();
    child(again, "edtOldPWD")->setText(stored);
    // Changing back to the original password restores the starting state.
    child(again, "edtNewPWD")->setText(Password);
    child(again, "edtNewPWD2")->setText(Password);
    click(again, "btnSave");
    QCOMPARE(p.texts(), QStringList{QStringLiteral("已成功修改当前用户密码，请您记住新密码。")});
    QCOMPARE(login(Password), LoginService::Result::Ok);
}

// ---- question change ----------------------------------------------------------------------

void TstCredentialsWindows::modWenTiShowsOperator()
{
    appState().CurUserCode = Code;
    appState().CurUserName = Name;
    TfrmModWenTi w(testServices());
    QCOMPARE(w.windowTitle(), QStringLiteral("修改当前操作员的密码提示问题"));
    w.show();
    // The code box shows code and name joined by ")" in one read-only field.
    QCOMPARE(child(w, "edtCode")->text(), QStringLiteral("lin)林小姐"));
    QVERIFY(child(w, "edtCode")->isReadOnly());
    QCOMPARE(child(w, "edtPassword")->echoMode(), QLineEdit::Password);
    // The old question box is preset to the stored question, q(2).
    QCOMPARE(child<QComboBox>(w, "cbbOldWenTi")->currentText(), q(2));
    auto *cbbNew = child<QComboBox>(w, "cbbNewWenTi");
    QStringList items;
    for (int i = 0; i < cbbNew->count(); ++i)
        items << cbbNew->itemText(i);
    // The new question list offers exactly the built-in questions, in their order.
    QCOMPARE(items, Credentials::questions());
}

void TstCredentialsWindows::modWenTiRefusals_data()
{
    // Rows give the operator, the password, the index of the old question chosen, the old answer
    // and the warning; the new question q(7) and new answer are the same in every row.
    QTest::addColumn<QString>("operatorCode");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("oldQuestion");
    QTest::addColumn<QString>("oldAnswer");
    QTest::addColumn<QString>("message");
    // Wrong password, question or answer share one message, so the window does not tell which was
    // wrong.
    const QString wrong = QStringLiteral("密码或密码提示问题错误，请重新输入。");
    QTest::newRow("no operator")
        << "" << Password << 2 << Answer
        << QStringLiteral("当前的操作员为空，不能操作，请关闭该窗口或退出软件重新登陆再重试。");
    QTest::newRow("wrong password") << Code << "pw" << 2 << Answer << wrong;
    QTest::newRow("wrong old question") << Code << Password << 5 << Answer << wrong;
    QTest::newRow("wrong old answer") << Code << Password << 2 << QStringLiteral("南京") << wrong;
    // An empty old answer must not match the stored answer.
    QTest::newRow("empty old answer") << Code << Password << 2 << QString() << wrong;
}

// After a refusal the window stays open and the stored question and answer still match.
void TstCredentialsWindows::modWenTiRefusals()
{
    QFETCH(QString, operatorCode);
    QFETCH(QString, password);
    QFETCH(int, oldQuestion);
    QFETCH(QString, oldAnswer);
    QFETCH(QString, message);
    appState().CurUserCode = operatorCode;
    appState().CurUserName = Name;
    ScriptedPrompter p;
    TfrmModWenTi w(testServices());
    w.show();
    child(w, "edtPassword")->setText(password);
    child<QComboBox>(w, "cbbOldWenTi")->setCurrentText(q(oldQuestion));
    child(w, "edtOldDaan")->setText(oldAnswer);
    child<QComboBox>(w, "cbbNewWenTi")->setCurrentText(q(7));
    child(w, "edtNewDaan")->setText(QStringLiteral("阿珍"));
    click(w, "btnYes");
    QCOMPARE(p.texts(), QStringList{message});
    QCOMPARE(p.shown[0].title, QStringLiteral("系统警告"));
    QVERIFY(w.isVisible());
    QVERIFY(Credentials::recoveryMatches(dm().ADOCon(), Code, q(2), Answer));
}

// The preset old question is used as it stands; blanks around the password, the old answer and the
// new answer are trimmed.
void TstCredentialsWindows::modWenTiSuccess()
{
    appState().CurUserCode = Code;
    appState().CurUserName = Name;
    ScriptedPrompter p;
    TfrmModWenTi w(testServices());
    w.show();
    // The stored question is preset; blanks around password and answer never matter.
    child(w, "edtPassword")->setText(QStringLiteral(" pw1"));
    child(w, "edtOldDaan")->setText(QStringLiteral("北京 "));
    child<QComboBox>(w, "cbbNewWenTi")->setCurrentText(q(7));
    child(w, "edtNewDaan")->setText(QStringLiteral(" 阿珍 "));
    click(w, "btnYes");
    QCOMPARE(p.texts(), QStringList{QStringLiteral("新的密码提示问题修改成功，请您记住新的内容。")});
    QCOMPARE(p.shown[0].title, QStringLiteral("友情提示"));
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // After saving, the question is q(7), the trimmed new answer matches, and the old pair no
    // longer does.
    QCOMPARE(Credentials::question(dm().ADOCon(), Code), q(7));
    QVERIFY(Credentials::recoveryMatches(dm().ADOCon(), Code, q(7), QStringLiteral("阿珍")));
    QVERIFY(!Credentials::recoveryMatches(dm().ADOCon(), Code, q(2), Answer));
}

void TstCredentialsWindows::modWenTiFirstQuestion()
{
    // The built-in operator has no question yet: the old list starts empty, and an empty old
    // answer goes with it.
    appState().CurUserCode = QStringLiteral("admin");
    appState().CurUserName = QStringLiteral("系统管理员");
    ScriptedPrompter p;
    TfrmModWenTi w(testServices());
    w.show();
    // Index -1 means no old question is chosen, and the old answer box is left empty.
    QCOMPARE(child<QComboBox>(w, "cbbOldWenTi")->currentIndex(), -1);
    child<QComboBox>(w, "cbbNewWenTi")->setCurrentText(q(4));
    child(w, "edtNewDaan")->setText(QStringLiteral("0101"));
    click(w, "btnYes");
    QCOMPARE(p.texts(), QStringList{QStringLiteral("新的密码提示问题修改成功，请您记住新的内容。")});
    // admin can now recover with q(4) and the answer 0101.
    QVERIFY(Credentials::recoveryMatches(dm().ADOCon(), QStringLiteral("admin"), q(4),
                                         QStringLiteral("0101")));
}

// ---- login window -------------------------------------------------------------------------

void TstCredentialsWindows::loginOpensRecovery()
{
    // Opening recovery from the login window runs a modal loop, so the check has to happen from
    // inside that loop.
    ScriptedPrompter p;
    TfrmLogin w(testServices());
    w.show();
    auto *link = child<QLabel>(w, "lblGetPwd");
    QVERIFY(link->text().contains(QStringLiteral("找回密码 ")));
    QString opened;
    bool modal = false;
    // Runs inside the recovery window's own event loop, then closes it.
    QTimer::singleShot(0, this, [&] {
        QWidget *m = QApplication::activeModalWidget();
        if (auto *r = qobject_cast<TfrmGetPassWord *>(m)) {
            opened = r->windowTitle();
            modal = r->isModal();
            r->reject();
        } else if (m) {
            m->close();
        }
    });
    // Emitting linkActivated has the same effect as clicking the link text.
    emit link->linkActivated(QStringLiteral("getpwd"));
    QCOMPARE(opened, QStringLiteral("找回密码"));
    QVERIFY(modal);
    // Opening recovery shows no message of its own.
    QVERIFY(p.shown.isEmpty());
}

void TstCredentialsWindows::failureDelay_data()
{
    // Rows pair a failure count with the hold in milliseconds: 0 for none, then 1000 doubled per
    // failure, capped at 8000 from the fourth on; 1000 failures checks that a large count still
    // gives the cap.
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("delayMs");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("first") << 1 << 1000;
    QTest::newRow("second") << 2 << 2000;
    QTest::newRow("third") << 3 << 4000;
    QTest::newRow("fourth reaches the cap") << 4 << 8000;
    QTest::newRow("fifth stays capped") << 5 << 8000;
    QTest::newRow("many stay capped") << 1000 << 8000;
}

void TstCredentialsWindows::failureDelay()
{
    QFETCH(int, failures);
    QFETCH(int, delayMs);
    QCOMPARE(TfrmLogin::failureDelayFor(failures), delayMs);
}

// Five wrong passwords hold the button for 1000, 2000, 4000, 8000 and 8000 ms; other refusals do
// not count, and a successful login resets the count and the hold.
void TstCredentialsWindows::loginHoldGrowsAndResets()
{
    ScriptedPrompter p;
    TfrmLogin w(testServices());
    w.show();
    auto *btnLogin = child<QPushButton>(w, "btnLogin");
    auto *timer = child<QTimer>(w, "tmrLoginHold");
    auto *edtPassWord = child(w, "edtPassWord");
    child(w, "edtCode")->setText(Code);
    w.lookupCode();
    QCOMPARE(w.failureDelayMs(), 0);

    const QString refused = QStringLiteral("登陆失败，验证用户和密码错误，请重新输入您的密码。");
    const int expected[] = {1000, 2000, 4000, 8000, 8000};
    for (int delay : expected) {
        p.clear();
        edtPassWord->setText(QStringLiteral("wrong"));
        // btnLoginClick is called directly; each pass checks that the timer interval and
        // failureDelayMs follow the running failure count.
        w.btnLoginClick();
        QCOMPARE(p.texts(), QStringList{refused});
        QVERIFY(!btnLogin->isEnabled());
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), delay);
        QCOMPARE(w.failureDelayMs(), delay);
        // While held, neither the button nor Enter in the password tries again.
        p.clear();
        // While held, a click, Enter and a direct btnLoginClick must all show nothing, so the hold
        // is kept by the handler itself and not only by the disabled button.
        btnLogin->click();
        QTest::keyClick(edtPassWord, Qt::Key_Return);
        w.btnLoginClick();
        QVERIFY(p.shown.isEmpty());
        // The timer's end gives the button back (called here instead of waiting).
        w.releaseLogin();
        QVERIFY(btnLogin->isEnabled());
        QVERIFY(!timer->isActive());
    }
    // Five failures are counted; the attempts made while held did not add to it.
    QCOMPARE(w.failures(), 5);

    // Other refusals neither hold the button nor count.
    p.clear();
    child(w, "edtCode")->setText(QStringLiteral("nobody"));
    w.btnLoginClick();
    // An unknown code gets its own message, leaves the button enabled and leaves the count at 5.
    QCOMPARE(p.texts(), QStringList{QStringLiteral("此用户编码不存在。")});
    QVERIFY(btnLogin->isEnabled());
    QCOMPARE(w.failures(), 5);

    // Success starts again from none.
    p.clear();
    child(w, "edtCode")->setText(Code);
    edtPassWord->setText(Password);
    w.btnLoginClick();
    QVERIFY(p.shown.isEmpty());
    // CanLogin reports the successful login, and both the failure count and the hold are back to
    // 0.
    QVERIFY(w.CanLogin());
    QCOMPARE(w.failures(), 0);
    QCOMPARE(w.failureDelayMs(), 0);
    QVERIFY(btnLogin->isEnabled());
}

QTEST_MAIN(TstCredentialsWindows)
#include "tst_credentials_windows.moc"
