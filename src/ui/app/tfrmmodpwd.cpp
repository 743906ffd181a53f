/*
 * Lets the logged-in operator change their own password. showEvent fills the read-only code and
 * name from the application state. btnSaveClick checks the old password against the database,
 * checks that the two new entries match, and stores the new one through Credentials. A database
 * error ends in an error box and leaves the dialog open; success clears the three password fields
 * and closes with accept.
 */
#include "tfrmmodpwd.h"

#include "core/app/appstate.h"
#include "core/app/credentials.h"
#include "core/app/loginservice.h"
#include "ui/common/formhelpers.h"
#include "ui/common/prompter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Masked fields are password entries capped at 20 characters; unmasked ones are read-only
// displays.
QLineEdit *edit(const QString &name, bool masked, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (masked) {
        e->setMaxLength(20);
        e->setEchoMode(QLineEdit::Password);
    } else {
        e->setReadOnly(true);
    }
    return e;
}

} // namespace

TfrmModPWD::TfrmModPWD(Services &services, QWidget *parent) : QDialog(parent), WithServices(services)
{
    setObjectName(QStringLiteral("frmModPWD"));
    setWindowTitle(QStringLiteral("修改当前用户密码"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_edtCurUser = edit(QStringLiteral("edtCurUser"), false, this);
    m_edtUserName = edit(QStringLiteral("edtUserName"), false, this);
    m_edtOldPWD = edit(QStringLiteral("edtOldPWD"), true, this);
    m_edtNewPWD = edit(QStringLiteral("edtNewPWD"), true, this);
    m_edtNewPWD2 = edit(QStringLiteral("edtNewPWD2"), true, this);
    auto *userRow = new QHBoxLayout;
    userRow->addWidget(m_edtCurUser);
    userRow->addWidget(m_edtUserName);
    form->addRow(QStringLiteral("当前用户"), userRow);
    form->addRow(QStringLiteral("旧密码"), m_edtOldPWD);
    form->addRow(QStringLiteral("新密码"), m_edtNewPWD);
    form->addRow(QStringLiteral("确新新密码"), m_edtNewPWD2);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    auto *btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnSave->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    connect(btnSave, &QPushButton::clicked, this, &TfrmModPWD::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    FormHelpers::setupWindow(this);
    resize(360, 180);
    FormHelpers::centre(this);
}

void TfrmModPWD::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Filled on every show rather than in the constructor, so the fields name the operator logged
    // in at that moment.
    m_edtCurUser->setText(appState().CurUserCode);
    m_edtUserName->setText(appState().CurUserName);
    m_edtOldPWD->setFocus();
}

void TfrmModPWD::btnSaveClick()
{
    // The code is read back from the display field; if it is empty, no operator is logged in and
    // nothing is checked.
    const QString code = m_edtCurUser->text().trimmed();
    if (code.isEmpty()) {
        ShowWarning(QStringLiteral("当前用户不能为空。"));
        return;
    }
    // The new password is trimmed before it is compared and stored, while the old one is checked
    // as typed; for example, " abc " typed as the new password is saved as "abc".
    const QString newPassword = m_edtNewPWD->text().trimmed();
    try {
        // Compared with the stored hash, so a change made earlier in this run counts.
        if (!Credentials::checkPassword(session().db(), code, m_edtOldPWD->text())) {
            ShowWarning(QStringLiteral("旧密码不正确。"));
            m_edtOldPWD->setFocus();
            return;
        }
        // The match check comes after the old-password check, so a wrong old password is reported
        // first.
        if (newPassword != m_edtNewPWD2->text().trimmed()) {
            ShowWarning(QStringLiteral("两次输入的新密码不一致，请重新输入。"));
            m_edtNewPWD2->setFocus();
            m_edtNewPWD2->selectAll();
            return;
        }
        // A false result from setPassword is reported with the login service's unknown-code
        // message.
        if (!Credentials::setPassword(session().db(), code, newPassword))
            throw RuleRefused(LoginService::message(LoginService::Result::NoSuchCode));
    } catch (const DbError &e) {
        ShowError(QStringLiteral("修改失败，错误信息：") + e.text());
        return;
    }
    // The fields are cleared before closing so a reused dialog shows no passwords.
    m_edtOldPWD->clear();
    m_edtNewPWD->clear();
    m_edtNewPWD2->clear();
    ShowInfo(QStringLiteral("已成功修改当前用户密码，请您记住新密码。"));
    accept();
}
