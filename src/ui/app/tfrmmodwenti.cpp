/*
 * Lets the logged-in operator replace the password recovery question and answer. Both combo boxes
 * list Credentials::questions(). showEvent fixes the operator code in m_code and preselects the
 * stored question. btnYesClick passes the password, the old question and answer, and the new
 * question and answer to Credentials::changeQuestion in one call, which decides whether every
 * proof holds. A false result gives one warning that does not say which proof failed.
 */
#include "tfrmmodwenti.h"

#include "core/app/appstate.h"
#include "core/app/credentials.h"
#include "core/util/applog.h"
#include "ui/common/formhelpers.h"
#include "ui/common/prompter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QComboBox *questionList(const QString &name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    // Not editable, so a question can only be picked from the list, plus any stored one that
    // showEvent adds.
    c->setEditable(false);
    c->addItems(Credentials::questions());
    return c;
}

QLineEdit *edit(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

} // namespace

TfrmModWenTi::TfrmModWenTi(Services &services, QWidget *parent) : QDialog(parent), WithServices(services)
{
    setObjectName(QStringLiteral("frmModWenTi"));
    setWindowTitle(QStringLiteral("修改当前操作员的密码提示问题"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_edtCode = edit(QStringLiteral("edtCode"), this);
    // The code field is for display only; m_code, set at show time, is the code that is saved
    // against.
    m_edtCode->setReadOnly(true);
    m_edtPassword = edit(QStringLiteral("edtPassword"), this);
    m_edtPassword->setMaxLength(20);
    m_edtPassword->setEchoMode(QLineEdit::Password);
    m_cbbOldWenTi = questionList(QStringLiteral("cbbOldWenTi"), this);
    m_edtOldDaan = edit(QStringLiteral("edtOldDaan"), this);
    m_cbbNewWenTi = questionList(QStringLiteral("cbbNewWenTi"), this);
    m_edtNewDaan = edit(QStringLiteral("edtNewDaan"), this);
    form->addRow(QStringLiteral("当前操作员"), m_edtCode);
    form->addRow(QStringLiteral("操作员密码"), m_edtPassword);
    form->addRow(QStringLiteral("旧的密码问题"), m_cbbOldWenTi);
    form->addRow(QStringLiteral("旧的密码答案"), m_edtOldDaan);
    form->addRow(QStringLiteral("新的密码问题 "), m_cbbNewWenTi);
    form->addRow(QStringLiteral("新的密码答案"), m_edtNewDaan);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *btnYes = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    auto *btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnYes->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnYes);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnYes, &QPushButton::clicked, this, &TfrmModWenTi::btnYesClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormHelpers::setupWindow(this);
    resize(400, 240);
    FormHelpers::centre(this);
}

void TfrmModWenTi::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    const AppState &s = appState();
    // Kept apart from the shown text: a code may itself contain ")".
    m_code = s.CurUserCode.trimmed();
    m_edtCode->setText(m_code.isEmpty() ? QString()
                                        : s.CurUserCode + QLatin1Char(')') + s.CurUserName);
    m_edtPassword->setFocus();
    // The stored question, even one that is no longer in the list; nothing when there is none.
    m_cbbOldWenTi->setCurrentIndex(-1);
    if (m_code.isEmpty())
        return;
    try {
        const std::optional<QString> q = Credentials::question(session().db(), m_code);
        if (q && !q->isEmpty()) {
            // A stored question missing from the list is appended so it can still be selected and
            // sent back as the old question.
            if (m_cbbOldWenTi->findText(*q) < 0)
                m_cbbOldWenTi->addItem(*q);
            m_cbbOldWenTi->setCurrentText(*q);
        }
    } catch (const DbError &e) {
        // Left empty: the operator can still choose the question, and saving reports any
        // error of the connection in a box.
        qCWarning(lcApp).noquote() << "reading the stored question failed:" << e.text();
    }
}

void TfrmModWenTi::btnYesClick()
{
    // Refused when no operator code was found at show time or the display field is empty.
    if (m_code.isEmpty() || m_edtCode->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("当前的操作员为空，不能操作，请关闭该窗口或退出软件重新登陆再重试。"));
        return;
    }
    bool changed = false;
    try {
        // All six values go into one call as typed; the dialog trims neither the password nor the
        // answers.
        changed = Credentials::changeQuestion(session().db(), m_code, m_edtPassword->text(),
                                              m_cbbOldWenTi->currentText(), m_edtOldDaan->text(),
                                              m_cbbNewWenTi->currentText(), m_edtNewDaan->text());
    } catch (const DbError &e) {
        // A database error shows its text and keeps the dialog open for another attempt.
        ShowError(e.text());
        return;
    }
    if (!changed) {
        ShowWarning(QStringLiteral("密码或密码提示问题错误，请重新输入。"));
        return;
    }
    ShowInfo(QStringLiteral("新的密码提示问题修改成功，请您记住新的内容。"));
    accept();
}
