/*
 * Runs password recovery in two stages inside one dialog. First the operator enters a code, a
 * question and an answer; leaving the code edit fills in the stored question, and Submit asks
 * Credentials::recoveryMatches whether the three agree. On a match, the trimmed entries are kept
 * in m_matched and the hidden new-password panel is shown. Reset then passes those same entries,
 * with the new password, to Credentials::resetPassword. Any later edit that makes the code,
 * question or answer differ from m_matched hides the panel and forgets the match.
 */
#include "tfrmgetpassword.h"

#include "core/app/credentials.h"
#include "ui/common/formhelpers.h"
#include "ui/common/prompter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Both new-password edits share these settings: masked input and at most 20 characters.
QLineEdit *passwordEdit(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(20);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // With auto-default off, Enter is handled only by the event filter and never presses a default
    // button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmGetPassWord::TfrmGetPassWord(Services &services, QWidget *parent) : QDialog(parent), WithServices(services)
{
    setObjectName(QStringLiteral("frmGetPassWord"));
    setWindowTitle(QStringLiteral("找回密码"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_edtUserCode = new QLineEdit(this);
    m_edtUserCode->setObjectName(QStringLiteral("edtUserCode"));
    m_edtUserCode->setMaxLength(20);
    m_edtWen = new QLineEdit(this);
    m_edtWen->setObjectName(QStringLiteral("edtWen"));
    m_edtWen->setMaxLength(50);
    m_edtTi = new QLineEdit(this);
    m_edtTi->setObjectName(QStringLiteral("edtTi"));
    form->addRow(QStringLiteral("用户编码"), m_edtUserCode);
    form->addRow(QStringLiteral("密码提示问题"), m_edtWen);
    form->addRow(QStringLiteral("密码提示答案"), m_edtTi);
    layout->addLayout(form);

    // Shown only after code, question and answer matched.
    m_resetPart = new QWidget(this);
    m_resetPart->setObjectName(QStringLiteral("pnlReset"));
    auto *resetForm = new QFormLayout(m_resetPart);
    resetForm->setContentsMargins(0, 0, 0, 0);
    m_edtNewPWD = passwordEdit(QStringLiteral("edtNewPWD"), m_resetPart);
    m_edtNewPWD2 = passwordEdit(QStringLiteral("edtNewPWD2"), m_resetPart);
    m_btnReset = button(QStringLiteral("重设密码(&R)"), QStringLiteral("btnReset"), m_resetPart);
    resetForm->addRow(QStringLiteral("新密码"), m_edtNewPWD);
    resetForm->addRow(QStringLiteral("确认新密码"), m_edtNewPWD2);
    resetForm->addRow(QString(), m_btnReset);
    layout->addWidget(m_resetPart);
    // The panel starts hidden; after this, only showReset changes its visibility.
    m_resetPart->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnYes = button(QStringLiteral("提交(&Y)"), QStringLiteral("btnYes"), this);
    m_btnClose = button(QStringLiteral("关闭(&C)"), QStringLiteral("btnClose"), this);
    buttons->addWidget(m_btnYes);
    buttons->addWidget(m_btnClose);
    layout->addLayout(buttons);

    connect(m_btnYes, &QPushButton::clicked, this, &TfrmGetPassWord::btnYesClick);
    connect(m_btnReset, &QPushButton::clicked, this, &TfrmGetPassWord::btnResetClick);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Leaving the code edit looks up its question; Enter in that edit reaches lookupQuestion
    // through the event filter as well.
    connect(m_edtUserCode, &QLineEdit::editingFinished, this, &TfrmGetPassWord::lookupQuestion);
    // Editing any of the three fields may invalidate an earlier match, which entriesChanged checks
    // against m_matched.
    for (QLineEdit *e : {m_edtUserCode, m_edtWen, m_edtTi})
        connect(e, &QLineEdit::textChanged, this, &TfrmGetPassWord::entriesChanged);

    FormHelpers::setupWindow(this);
    // Enter in these three edits is routed by eventFilter: in the code edit it moves on to the
    // answer, in the answer it submits, and in the second new password it resets.
    for (QLineEdit *e : {m_edtUserCode, m_edtTi, m_edtNewPWD2}) {
        e->setProperty("enterAction", true);
        e->installEventFilter(this);
    }
    resize(360, 160);
    FormHelpers::centre(this);
    m_edtUserCode->setFocus();
}

bool TfrmGetPassWord::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Return and keypad Enter are treated alike; all other keys go to the default handling.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_edtUserCode) {
                lookupQuestion();
                m_edtTi->setFocus();
                // Returning true stops the key from reaching the edit or the dialog's own Enter
                // handling.
                return true;
            }
            if (watched == m_edtTi) {
                m_btnYes->click();
                return true;
            }
            if (watched == m_edtNewPWD2) {
                m_btnReset->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmGetPassWord::lookupQuestion()
{
    // Nothing is looked up for an empty code. When no question comes back, the question edit keeps
    // its text.
    if (m_edtUserCode->text().trimmed().isEmpty())
        return;
    try {
        const std::optional<QString> q = Credentials::question(session().db(), m_edtUserCode->text());
        if (q)
            m_edtWen->setText(*q);
    } catch (const DbError &e) {
        ShowError(e.text());
    }
}

void TfrmGetPassWord::btnYesClick()
{
    // The required fields are checked in this order; the first empty one gets the warning and the
    // focus.
    const struct
    {
        QLineEdit *edit;
        const char16_t *message;
    } required[] = {
        {m_edtUserCode, u"请输入用户编码。"},
        {m_edtWen, u"请输入密码提示问题。"},
        {m_edtTi, u"请输入密码提示答案。"},
    };
    for (const auto &r : required) {
        if (r.edit->text().trimmed().isEmpty()) {
            ShowWarning(QString::fromUtf16(r.message));
            r.edit->setFocus();
            return;
        }
    }
    // These trimmed entries are what is checked and, on a match, remembered, so entriesChanged
    // must trim the same way to compare them.
    const QStringList entries{m_edtUserCode->text().trimmed(), m_edtWen->text().trimmed(),
                              m_edtTi->text().trimmed()};
    bool matched = false;
    try {
        matched = Credentials::recoveryMatches(session().db(), entries[0], entries[1], entries[2]);
    } catch (const DbError &e) {
        ShowError(QStringLiteral("找回失败：") + e.text());
        return;
    }
    if (!matched) {
        // A failed match also hides the panel and forgets any earlier match.
        showReset(false);
        ShowWarning(QStringLiteral("密码找回失败，请正确填入您的信息。"));
        return;
    }
    // The entries are stored before showReset(true), which leaves m_matched untouched when on is
    // true.
    m_matched = entries;
    ShowInfo(QStringLiteral("密码提示问题回答正确，请输入新密码。"));
    showReset(true);
}

void TfrmGetPassWord::btnResetClick()
{
    // Without a remembered match there is nothing to reset.
    if (m_matched.isEmpty())
        return;
    const QString newPassword = m_edtNewPWD->text().trimmed();
    // Both entries are compared after trimming, and the trimmed first one is what gets stored.
    if (newPassword != m_edtNewPWD2->text().trimmed()) {
        ShowWarning(QStringLiteral("两次输入的新密码不一致，请重新输入。"));
        m_edtNewPWD2->setFocus();
        m_edtNewPWD2->selectAll();
        return;
    }
    bool done = false;
    try {
        // Checked again with the password change, so the answer and the change go together.
        done = Credentials::resetPassword(session().db(), m_matched[0], m_matched[1], m_matched[2],
                                          newPassword);
    } catch (const DbError &e) {
        ShowError(QStringLiteral("找回失败：") + e.text());
        return;
    }
    // False means the entries no longer matched when the reset was attempted. The match is
    // dropped, so the operator must submit again.
    if (!done) {
        showReset(false);
        ShowWarning(QStringLiteral("密码找回失败，请正确填入您的信息。"));
        return;
    }
    ShowInfo(QStringLiteral("密码已重新设置成功，请记住新密码。"));
    accept();
}

void TfrmGetPassWord::showReset(bool on)
{
    // Hiding forgets the match. In both cases the new-password edits are emptied, so a typed
    // password does not survive a change of stage.
    if (!on)
        m_matched.clear();
    m_edtNewPWD->clear();
    m_edtNewPWD2->clear();
    m_resetPart->setVisible(on);
    if (on)
        m_edtNewPWD->setFocus();
}

void TfrmGetPassWord::entriesChanged()
{
    if (m_matched.isEmpty())
        return;
    const QStringList entries{m_edtUserCode->text().trimmed(), m_edtWen->text().trimmed(),
                              m_edtTi->text().trimmed()};
    // QStringList equality compares the entries in order, so changing any one field hides the
    // panel. Once hidden, m_matched is empty, so further edits return early.
    if (entries != m_matched)
        showReset(false);
}
