/*
 * Runs the login dialog: the operator enters a code or picks a name, types the password, and
 * LoginService checks the three together. lookupCode and nameChosen keep the code and name in step
 * by asking LoginService for the matching operator. On the first show the name list is filled and
 * the code is preset to the last login user or to admin. A wrong password disables the login
 * button for a growing delay measured by a single-shot timer. A successful check records the user
 * in appState and the settings file, then accepts.
 */
#include "tfrmlogin.h"

#include "core/app/appstate.h"
#include "core/app/loginservice.h"
#include "core/app/syssettings.h"
#include "ui/app/tfrmgetpassword.h"
#include "ui/common/formhelpers.h"
#include "ui/common/prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Login warnings go through the prompter with their own Kind rather than the generic ShowWarning.
void loginWarning(const QString &text)
{
    prompter().message(Prompter::Kind::LoginWarning, text, QStringLiteral("提示"));
}

} // namespace

TfrmLogin::TfrmLogin(Services &services, QWidget *parent) : QDialog(parent), WithServices(services)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("系统登陆"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Mirelo服装进销存"), this);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.8);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto *grid = new QGridLayout;
    m_edtCode = new QLineEdit(this);
    m_edtCode->setObjectName(QStringLiteral("edtCode"));
    m_edtCode->setMaxLength(20);
    m_edtCode->setToolTip(QStringLiteral("请输入您的用户编码"));
    m_cbbName = new QComboBox(this);
    m_cbbName->setObjectName(QStringLiteral("cbbName"));
    // The name list is not editable, so a name can only be one supplied by LoginService or added
    // by lookupCode.
    m_cbbName->setEditable(false);
    m_cbbName->setToolTip(QStringLiteral("请选择您的用户名称"));
    m_edtPassWord = new QLineEdit(this);
    m_edtPassWord->setObjectName(QStringLiteral("edtPassWord"));
    m_edtPassWord->setMaxLength(20);
    m_edtPassWord->setEchoMode(QLineEdit::Password);
    m_edtPassWord->setToolTip(QStringLiteral("请正确键入您的验证密码"));
    auto *codeLabel = new QLabel(QStringLiteral("登陆用户(&O)"), this);
    // The buddies let the Alt shortcuts in the labels move focus to the edits.
    codeLabel->setBuddy(m_edtCode);
    auto *pwdLabel = new QLabel(QStringLiteral("验证密码(&P)"), this);
    pwdLabel->setBuddy(m_edtPassWord);
    grid->addWidget(codeLabel, 0, 0);
    grid->addWidget(m_edtCode, 0, 1);
    grid->addWidget(m_cbbName, 0, 2);
    grid->addWidget(pwdLabel, 1, 0);
    // The password edit spans columns 1 and 2, under both the code edit and the name combo.
    grid->addWidget(m_edtPassWord, 1, 1, 1, 2);
    auto *hint = new QLabel(QStringLiteral("默认密码空"), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    grid->addWidget(hint, 2, 1);
    auto *getPwd = new QLabel(QStringLiteral("<a href=\"getpwd\">找回密码 </a>"), this);
    getPwd->setObjectName(QStringLiteral("lblGetPwd"));
    getPwd->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    getPwd->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(getPwd, 2, 2);
    layout->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnLogin = new QPushButton(QStringLiteral("登陆(&L)"), this);
    m_btnLogin->setObjectName(QStringLiteral("btnLogin"));
    m_btnExit = new QPushButton(QStringLiteral("退出(&E)"), this);
    m_btnExit->setObjectName(QStringLiteral("btnExit"));
    m_btnLogin->setAutoDefault(false);
    m_btnExit->setAutoDefault(false);
    buttons->addWidget(m_btnLogin);
    buttons->addWidget(m_btnExit);
    layout->addLayout(buttons);

    connect(m_btnLogin, &QPushButton::clicked, this, &TfrmLogin::btnLoginClick);
    connect(m_btnExit, &QPushButton::clicked, this, [this] {
        // Exit marks login as not allowed and closes the dialog as Rejected.
        m_canLogin = false;
        reject();
    });
    connect(getPwd, &QLabel::linkActivated, this, &TfrmLogin::openGetPassWord);
    m_holdTimer = new QTimer(this);
    m_holdTimer->setObjectName(QStringLiteral("tmrLoginHold"));
    // Single-shot: each failure restarts the timer with a new delay, and its timeout re-enables
    // the button once.
    m_holdTimer->setSingleShot(true);
    connect(m_holdTimer, &QTimer::timeout, this, &TfrmLogin::releaseLogin);
    // textActivated fires only on a user choice, not when code calls setCurrentText, so
    // lookupCode's updates do not loop back here.
    connect(m_cbbName, &QComboBox::textActivated, this, &TfrmLogin::nameChosen);
    connect(m_edtCode, &QLineEdit::editingFinished, this, &TfrmLogin::lookupCode);
    m_edtCode->installEventFilter(this);
    m_edtPassWord->installEventFilter(this);
    setFixedSize(420, 200);
    FormHelpers::centre(this);
    m_edtCode->setFocus();
}

void TfrmLogin::fillNames()
{
    // The current name is kept across the refill; if it is gone, findText returns -1 and nothing
    // is selected.
    const QString current = m_cbbName->currentText();
    m_cbbName->clear();
    try {
        m_cbbName->addItems(LoginService::names(session().db()));
    } catch (const DbError &e) {
        ShowError(e.text());
    }
    m_cbbName->setCurrentIndex(m_cbbName->findText(current));
}

void TfrmLogin::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // m_shown limits this setup to the first show, so showing the dialog again does not overwrite
    // what the operator typed.
    if (m_shown)
        return;
    m_shown = true;
    fillNames();
    const AppState &s = appState();
    // IfLogin == 1 presets the remembered last user; any other value presets admin.
    m_edtCode->setText(s.IfLogin == 1 ? s.LastLoginUser : QStringLiteral("admin"));
    // The lookup fills in the name for the preset code before focus moves to the password.
    lookupCode();
    m_edtPassWord->setFocus();
}

void TfrmLogin::lookupCode()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const LoginService::Operator op = LoginService::byCode(session().db(), m_edtCode->text());
        // An empty code in the result means no operator was found, and the fields are then left as
        // they are. Otherwise the typed code is replaced by the stored one.
        if (!op.code.isEmpty()) {
            m_edtCode->setText(op.code);
            // A name not yet in the list is appended first, because setCurrentText can select only
            // an existing item in a non-editable combo.
            if (m_cbbName->findText(op.name) < 0)
                m_cbbName->addItem(op.name);
            m_cbbName->setCurrentText(op.name);
        }
    } catch (const DbError &e) {
        // The cursor is restored before the error box, so the box does not appear under a wait
        // cursor.
        QApplication::restoreOverrideCursor();
        ShowError(e.text());
        return;
    }
    QApplication::restoreOverrideCursor();
}

void TfrmLogin::nameChosen(const QString &name)
{
    if (name.trimmed().isEmpty())
        return;
    try {
        const LoginService::Operator op = LoginService::byName(session().db(), name);
        if (!op.code.isEmpty()) {
            m_edtCode->setText(op.code);
            m_cbbName->setCurrentText(op.name);
            m_edtPassWord->setFocus();
        }
    } catch (const DbError &e) {
        ShowError(e.text());
    }
}

bool TfrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_edtCode) {
                // Enter in the code edit runs the lookup directly and moves on to the password;
                // returning true keeps the key from the dialog.
                lookupCode();
                m_edtPassWord->setFocus();
                return true;
            }
            if (watched == m_edtPassWord) {
                m_btnLogin->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLogin::openGetPassWord()
{
    TfrmGetPassWord w(services(), this);
    w.exec();
}

// Example: 6 failures give min(5, 3) = 3, so 1000 << 3 = 8000 ms; 0 or a negative count gives no
// delay.
int TfrmLogin::failureDelayFor(int failures)
{
    if (failures <= 0)
        return 0;
    // 1 s, 2 s, 4 s, then 8 s for every further refusal.
    return 1000 << std::min(failures - 1, 3);
}

void TfrmLogin::holdLogin()
{
    // Raises the failure count first, then disables the button and starts the timer with
    // failureDelayMs().
    ++m_failures;
    m_btnLogin->setEnabled(false);
    m_holdTimer->start(failureDelayMs());
}

void TfrmLogin::releaseLogin()
{
    // Called both by the timeout and after a successful login; stopping the timer on success keeps
    // a pending timeout from firing later.
    m_holdTimer->stop();
    m_btnLogin->setEnabled(true);
}

void TfrmLogin::btnLoginClick()
{
    // Enter in the password presses the button, so a held button holds both.
    if (!m_btnLogin->isEnabled())
        return;
    using R = LoginService::Result;
    R r;
    try {
        // The code, the chosen name and the untrimmed password go to LoginService::check together.
        r = LoginService::check(session().db(), m_edtCode->text(), m_cbbName->currentText(),
                                m_edtPassWord->text());
    } catch (const DbError &e) {
        ShowError(e.text());
        return;
    }
    if (r != R::Ok) {
        loginWarning(LoginService::message(r));
        // Only a wrong password starts the hold. An empty or unknown code returns focus to the
        // code edit, and other results leave the focus where it is.
        if (r == R::EmptyCode || r == R::NoSuchCode) {
            m_edtCode->setFocus();
        } else if (r == R::WrongPassword) {
            holdLogin();
            m_edtPassWord->setFocus();
            m_edtPassWord->selectAll();
        }
        return;
    }
    // A success resets the failure count, so a later refusal starts again at the shortest delay.
    m_failures = 0;
    releaseLogin();
    AppState &s = appState();
    // The code and name are trimmed before they go into appState, whose CurUserCode TfrmEditUser
    // reads as the acting user.
    s.CurUserCode = m_edtCode->text().trimmed();
    s.CurUserName = m_cbbName->currentText().trimmed();
    // The typed password is not needed after the check; keep no copy of it in the window.
    m_edtPassWord->clear();
    m_canLogin = true;
    // LastLoginUser is saved so a later start can preset this code when IfLogin is 1.
    SysSettings::writeSysSet(s.sysSetPath(), QStringLiteral("LastLoginUser"), s.CurUserCode);
    accept();
}
