/*
 * Creates a new account set from a name, password and note. Nothing is checked locally: Yes passes
 * the fields and the default password to AccountSets::create and reacts to the status it returns.
 * The AccountSets is held by reference, so it must outlive the dialog. Name problems keep the
 * dialog open for correction, while success and failure both close it.
 */
#include "tfrmadddb.h"

#include "core/data/accountsets.h"
#include "ui/common/busywindow.h"
#include "ui/common/formhelpers.h"
#include "ui/common/prompter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAddDB::TfrmAddDB(AccountSets &sets, QString defaultPassword, QWidget *parent)
    : QDialog(parent), m_sets(sets), m_defaultPassword(std::move(defaultPassword))
{
    setObjectName(QStringLiteral("frmAddDB"));
    setWindowTitle(QStringLiteral("新建账套"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_edtName = new QLineEdit(this);
    m_edtName->setObjectName(QStringLiteral("edtName"));
    m_edtName->setMaxLength(50);
    m_edtPWD = new QLineEdit(this);
    m_edtPWD->setObjectName(QStringLiteral("edtPWD"));
    m_edtPWD->setEchoMode(QLineEdit::Password);
    auto *pwdRow = new QHBoxLayout;
    pwdRow->addWidget(m_edtPWD);
    // The default password is shown next to the field and is also passed on to create.
    pwdRow->addWidget(new QLabel(QStringLiteral("(默认密码：%1)").arg(m_defaultPassword), this));
    m_mmNote = new QPlainTextEdit(this);
    m_mmNote->setObjectName(QStringLiteral("mmNote"));
    m_mmNote->setTabChangesFocus(true);
    form->addRow(QStringLiteral("账套名称："), m_edtName);
    form->addRow(QStringLiteral("账套密码："), pwdRow);
    form->addRow(QStringLiteral("账套说明："), m_mmNote);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *btnYes = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    auto *btnClose = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Neither button is auto-default, so pressing Enter while in a field does not press Yes or
    // Cancel.
    btnYes->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    buttons->addWidget(btnYes);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(btnYes, &QPushButton::clicked, this, &TfrmAddDB::btnYesClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    FormHelpers::setupWindow(this);
    resize(440, 260);
    FormHelpers::centre(this);
}

void TfrmAddDB::btnYesClick()
{
    AccountSets::CreateResult r;
    {
        // The busy window exists only while create runs and closes before any message is shown.
        BusyWindow busy(QStringLiteral("正在建立账套，请稍后..."));
        r = m_sets.create(m_edtName->text(), m_edtPWD->text(), m_mmNote->toPlainText(),
                          m_defaultPassword);
    }
    using S = AccountSets::CreateStatus;
    // The four name problems (empty, demonstration, invalid, already existing) return with focus
    // on the name field; three of them also select the text for retyping. Ok and Failed both show
    // their message and fall through to accept.
    switch (r.status) {
    case S::EmptyName:
        ShowWarning(QStringLiteral("请输入账套名称！"));
        m_edtName->setFocus();
        return;
    case S::DemoName:
        ShowWarning(QStringLiteral("系统演示账套，不能建立，请重新输入。"));
        m_edtName->setFocus();
        m_edtName->selectAll();
        return;
    case S::InvalidName:
        ShowWarning(r.detail);
        m_edtName->setFocus();
        m_edtName->selectAll();
        return;
    case S::Exists:
        ShowWarning(QStringLiteral("该账套文件已存在，请重新输入。"));
        m_edtName->setFocus();
        m_edtName->selectAll();
        return;
    case S::Ok:
        ShowInfo(QStringLiteral("建立账套成功。"));
        break;
    case S::Failed:
        ShowError(QStringLiteral("建立账套失败。") + r.detail);
        break;
    }
    accept();
}
