/*
 * Builds the dialog that adds a new operator or edits an existing one. The caller first calls
 * AddUser or EditUser, which set m_opt and fill or clear the fields; until one of them has run,
 * btnSaveClick refuses to act. An event filter on the code and password edits blocks typed
 * characters that those fields do not allow before they reach the edit. On save, entered() gathers
 * the input into an Operators::Entry and the dialog checks it field by field. Operators::add or
 * Operators::change then stores it under the acting user's code: a non-empty returned string is a
 * refusal shown to the operator, and success accepts the dialog.
 */
#include "tfrmedituser.h"

#include "core/app/appstate.h"
#include "core/app/credentials.h"
#include "core/data/database.h"
#include "ui/common/formhelpers.h"
#include "ui/common/prompter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These strings are both the state combo's items and the values compared against when the state is
// read back, so the combo text and entered() must use the same constants.
const QString InUse = QStringLiteral("使用");
const QString Stopped = QStringLiteral("停用");

bool isAsciiAlnum(QChar c)
{
    // The ASCII limit comes first because isLetterOrNumber alone would also accept letters and
    // digits of other scripts, such as Chinese characters.
    return c.unicode() < 128 && c.isLetterOrNumber();
}

bool allowedInCode(QChar c)
{
    return isAsciiAlnum(c);
}

bool allowedInPassword(QChar c)
{
    // Besides ASCII letters and digits, a password may contain only the four punctuation marks in
    // this string.
    return isAsciiAlnum(c) || QStringLiteral("!._~").contains(c);
}

QLineEdit *edit(const char *name, int maxLength, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

} // namespace

TfrmEditUser::TfrmEditUser(Services &services, QWidget *parent) : QDialog(parent), WithServices(services)
{
    setObjectName(QStringLiteral("frmEditUser"));
    setWindowTitle(QStringLiteral("新增用户"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Codes are limited to 10 characters and the other edits to 20. setMaxLength also truncates
    // longer text that is set or pasted.
    m_edtCode = edit("edtCode", 10, this);
    m_edtName = edit("edtName", 20, this);
    m_edtPwd1 = edit("edtPwd1", 20, this);
    m_edtPwd2 = edit("edtPwd2", 20, this);
    for (QLineEdit *e : {m_edtPwd1, m_edtPwd2})
        e->setEchoMode(QLineEdit::Password);
    m_cbbState = new QComboBox(this);
    m_cbbState->setObjectName(QStringLiteral("cbbState"));
    m_cbbState->addItems({InUse, Stopped});
    m_cbbWen = new QComboBox(this);
    m_cbbWen->setObjectName(QStringLiteral("cbbWen"));
    // The questions come from Credentials::questions(). AddUser and EditUser reset the selection
    // to -1, so none starts selected.
    m_cbbWen->addItems(Credentials::questions());
    m_edtTi = edit("edtTi", 20, this);
    m_mmNote = new QPlainTextEdit(this);
    m_mmNote->setObjectName(QStringLiteral("mmNote"));
    m_mmNote->setFixedHeight(60);
    form->addRow(QStringLiteral("用户编码 "), m_edtCode);
    form->addRow(QStringLiteral("用户名称 "), m_edtName);
    form->addRow(QStringLiteral("登陆密码 "), m_edtPwd1);
    form->addRow(QStringLiteral("验证密码 "), m_edtPwd2);
    form->addRow(QStringLiteral("使用状态 "), m_cbbState);
    form->addRow(QStringLiteral("提示问题 "), m_cbbWen);
    form->addRow(QStringLiteral("问题答案"), m_edtTi);
    form->addRow(QStringLiteral("用户描述 "), m_mmNote);
    layout->addLayout(form);
    auto *note = new QLabel(QStringLiteral("提示：提示问题、问题答案用于找回密码"), this);
    note->setObjectName(QStringLiteral("lblNote"));
    layout->addWidget(note);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    auto *btnExit = new QPushButton(QStringLiteral("退出(&E)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    for (QPushButton *b : {btnSave, btnExit}) {
        // With auto-default off, Enter in an edit does not press Save or Exit through the dialog's
        // default-button handling.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, &TfrmEditUser::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // Only these three edits are filtered; the name, answer and note accept any character.
    for (QLineEdit *e : {m_edtCode, m_edtPwd1, m_edtPwd2})
        e->installEventFilter(this);
    FormHelpers::setupWindow(this);
    resize(380, 380);
    FormHelpers::centre(this);
}

bool TfrmEditUser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Keys without printable text, such as Backspace, arrows, Tab and shortcuts, skip the
        // check and reach the edit unchanged.
        if (!text.isEmpty() && text.at(0).isPrint()) {
            const bool isCode = watched == m_edtCode;
            for (QChar c : text) {
                // The code edit uses the code rule and both password edits use the password rule.
                // Example: typing '#' in edtPwd1 fails allowedInPassword, so the password warning
                // is shown.
                if (isCode ? !allowedInCode(c) : !allowedInPassword(c)) {
                    ShowWarning(isCode ? QStringLiteral("非法的用户编号。")
                                       : QStringLiteral("非法的密码字符。"));
                    // Returning true consumes the key press, so the edit never receives the
                    // rejected character.
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmEditUser::AddUser()
{
    // Unlocks the code, because a new operator needs one. Also clears the placeholder that
    // EditUser may have left in the password edit.
    m_opt = Mode::Add;
    setWindowTitle(QStringLiteral("新增用户"));
    ClearInputs(this);
    m_edtCode->setReadOnly(false);
    m_cbbState->setCurrentText(InUse);
    // Index -1 leaves no question selected, so the empty-question check in btnSaveClick makes the
    // operator pick one.
    m_cbbWen->setCurrentIndex(-1);
    m_edtPwd1->setPlaceholderText({});
    m_edtCode->setFocus();
}

bool TfrmEditUser::EditUser(const QString &userCode)
{
    // The mode and title are switched before the lookup. When false is returned, the input fields
    // keep whatever they held before.
    m_opt = Mode::Edit;
    setWindowTitle(QStringLiteral("修改用户"));
    std::optional<Operators::Operator> op;
    try {
        // A DbError during the lookup is reported and ends with false, the same as for a missing
        // operator.
        op = Operators::find(session().db(), userCode);
    } catch (const DbError &e) {
        ShowError(QStringLiteral("读取用户信息失败：") + e.text());
        return false;
    }
    if (!op) {
        ShowWarning(QStringLiteral("没有此用户信息。"));
        return false;
    }
    m_edtCode->setText(op->code);
    // The code identifies which operator is being changed, so it cannot be edited in this mode.
    m_edtCode->setReadOnly(true);
    m_edtName->setText(op->name);
    m_mmNote->setPlainText(op->note);
    // Only hashes are stored: empty fields keep the password, question and answer.
    m_edtPwd1->clear();
    m_edtPwd2->clear();
    m_edtPwd1->setPlaceholderText(QStringLiteral("不修改请留空"));
    // The state comes from the stored flag. The question starts unselected and the answer empty,
    // so saving without touching them keeps the stored pair.
    m_cbbState->setCurrentText(op->inUse ? InUse : Stopped);
    m_cbbWen->setCurrentIndex(-1);
    m_edtTi->clear();
    m_edtName->setFocus();
    return true;
}

Operators::Entry TfrmEditUser::entered() const
{
    // Every text field is trimmed except the note, which keeps its spacing and line breaks. The
    // password comes from the first edit only; btnSaveClick compares it with the second.
    return {m_edtCode->text().trimmed(), m_edtName->text().trimmed(), m_edtPwd1->text().trimmed(),
            m_cbbState->currentText() == InUse,  m_cbbWen->currentText().trimmed(),
            m_edtTi->text().trimmed(),            m_mmNote->toPlainText()};
}

void TfrmEditUser::btnSaveClick()
{
    // Mode::None means neither AddUser nor EditUser has prepared the dialog, so there is no add or
    // change to perform.
    if (m_opt == Mode::None) {
        ShowWarning(QStringLiteral("不处于新增或修改状态。"));
        return;
    }
    const Operators::Entry e = entered();
    const bool adding = m_opt == Mode::Add;
    // Shows the warning and moves focus to the field at fault; each check returns through it to
    // end the save. A null focus leaves focus where it is.
    auto refuse = [](const QString &text, QWidget *focus) {
        ShowWarning(text);
        if (focus)
            focus->setFocus();
    };
    if (e.code.isEmpty())
        return refuse(QStringLiteral("用户编码不能为空。"), m_edtCode);
    if (e.name.isEmpty())
        return refuse(QStringLiteral("用户名称不能为空。"), m_edtName);
    // The question and answer are required only when adding, because an edit may keep the stored
    // ones.
    if (adding && e.question.isEmpty())
        return refuse(QStringLiteral("请输入密码提示问题，用于找回密码。"), m_cbbWen);
    if (adding && e.answer.isEmpty())
        return refuse(QStringLiteral("请输入密码提示问题的回答，用于找回客码。"), m_edtTi);
    // Both passwords are compared after trimming, so entries that differ only in surrounding
    // spaces count as equal. When editing, two empty edits keep the stored password.
    if (m_edtPwd1->text().trimmed() != m_edtPwd2->text().trimmed())
        return refuse(QStringLiteral("两次输入的用户密码不一致，请重新输入。"), m_edtPwd2);
    // Catches a combo with no current item, which the InUse comparison in entered() would
    // otherwise read as stopped.
    if (m_cbbState->currentIndex() < 0)
        return refuse(QStringLiteral("请选择该用户的状态。"), m_cbbState);
    // The built-in administrator must stay in use, so choosing Stopped for it is refused before
    // any database call.
    if (Operators::isAdmin(e.code) && !e.inUse)
        return refuse(QStringLiteral("系统内置帐号，不能停用。"), m_cbbState);
    // A changed question needs its answer, or the stored pair would no longer match.
    if (!adding && e.question.isEmpty() != e.answer.isEmpty())
        return refuse(QStringLiteral("修改提示问题时请同时输入问题答案。"), m_edtTi);

    // The acting user's code is passed on so Operators can decide whether this user may add or
    // change the target operator.
    const QString acting = appState().CurUserCode;
    try {
        const QString refusal = adding ? Operators::add(session().db(), acting, e)
                                       : Operators::change(session().db(), acting, e);
        // A non-empty string is a rule refusal from Operators. It is shown without moving focus,
        // and the dialog stays open.
        if (!refusal.isEmpty())
            return refuse(refusal, nullptr);
    } catch (const DbError &err) {
        // A database error keeps the dialog open, with the error text appended on a new line.
        ShowError((adding ? QStringLiteral("添加用户失败，请关闭该窗口重试。")
                          : QStringLiteral("修改用户失败，请关闭该窗口重试"))
                  + QLatin1Char('\n') + err.text());
        return;
    }
    ShowInfo(adding ? QStringLiteral("添加用户成功，请返回用户帐户管理界面赋予该用户权限。")
                    : QStringLiteral("修改用户成功，请您记住该用户的新信息。"));
    // The dialog closes as Accepted only after a successful add or change.
    accept();
}
