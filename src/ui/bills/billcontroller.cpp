#include "billcontroller.h"

#include "core/app/appstate.h"
#include "core/bills/billconfirm.h"
#include "core/data/billcodes.h"
#include "core/data/database.h"
#include "ui/bills/billtexts.h"
#include "ui/bills/tfrmbillbase.h"
#include "ui/common/prompter.h"
#include "ui/printing/printbill.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {

QString u(const char *t)
{
    return QString::fromUtf8(t);
}

// The link dropped while the work's COMMIT was on its way, and the server, asked on the new
// connection, said it had landed: the operator hears so beside the usual message.
void noteRecovered(const QString &done)
{
    if (Db::takeRecoveredCommits() > 0)
        ShowInfo(QStringLiteral("与数据库服务器的连接中断了，已重新连接。") + done);
}

} // namespace

BillController::BillController(TfrmBillBase &window, std::function<QString(bool asChange)> store)
    : m_window(window), m_store(std::move(store)), m_kind(window.kind()),
      m_texts(BillTextTable::texts(window.kind()))
{
}

QLineEdit *BillController::edtCode() const
{
    return m_window.edtCode();
}

bool BillController::drawCode()
{
    const BillKindInfo &k = BillKinds::info(m_kind);
    try {
        // A peek: the save draws the code for real.
        edtCode()->setText(BillCodes::peek(m_window.session().db(), QLatin1String(k.header),
                                           QLatin1String(k.prefix), QDate::currentDate()));
    } catch (const DbError &e) {
        ShowError(QStringLiteral("新建单据失败。原因：生成单据出错。") + e.text());
        return false;
    }
    return true;
}

bool BillController::save()
{
    if (!settleInDoubt())
        return false;
    // Once stored, the window holds that bill: edits made after the save are saved as its
    // change (they were kept on screen only, and the save key did nothing).
    const bool stored = m_window.FOpt() != TOpType::otAdd || m_stored;
    const bool ok = stored ? saveChange() : saveNew();
    if (!ok) {
        ShowError(QStringLiteral("保存失败"));
        return false;
    }
    m_stored = true;
    markClean();
    return true;
}

// A first save whose fate was not known when the link dropped: asked now, before anything else
// is stored, so that pressing save again never stores the bill twice. Landed, the window holds
// that bill and this save is its change; not landed, the save stores it as new.
bool BillController::settleInDoubt()
{
    if (m_inDoubt.transactionId == 0)
        return true;
    const QSqlDatabase db = m_window.session().db();
    switch (Db::landed(db, m_inDoubt.transactionId)) {
    case LinkLost::Landed::Yes:
        edtCode()->setText(m_inDoubt.code);
        m_stored = true;
        ShowInfo(QStringLiteral("连接中断前的那次保存已经成功：单据%1已保存。现在保存的是它的修改。")
                     .arg(m_inDoubt.code));
        break;
    case LinkLost::Landed::No:
        break;
    case LinkLost::Landed::Unknown:
        ShowWarning(QStringLiteral("与数据库服务器的连接仍然中断，还不能确定上次的保存是否成功。"
                                   "窗口中的内容都还在：请检查网络，稍后再保存一次。"));
        return false;
    }
    m_inDoubt = {};
    return true;
}

// What the operator hears when the link dropped during a save or a confirmation: the connection
// is made again (or said to be still down), and whether the work landed.
void BillController::reportLinkLost(const LinkLost &e, const QString &notDone, const QString &inDoubt)
{
    const QSqlDatabase db = m_window.session().db();
    QString detail;
    if (Db::linkDown(db)) {
        try {
            Db::reconnect(db);
        } catch (const DbError &again) {
            detail = again.text();
        }
    }
    const bool down = Db::linkDown(db);
    QString text = QStringLiteral("与数据库服务器的连接中断了，");
    if (e.landed() == LinkLost::Landed::Unknown) {
        text += (down ? QStringLiteral("现在仍然连不上服务器，") : QStringLiteral("已重新连接，但")) + inDoubt;
    } else if (down) {
        text += QStringLiteral("现在仍然连不上服务器。%1窗口中的内容都还在：请检查网络，稍后再试。")
                    .arg(notDone);
    } else {
        text += QStringLiteral("已重新连接。%1").arg(notDone);
    }
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    ShowWarning(text);
}

bool BillController::saveNew()
{
    try {
        // Another workstation may have taken the code shown: the window shows what was stored.
        edtCode()->setText(m_store(false));
    } catch (const LinkLost &e) {
        if (e.landed() == LinkLost::Landed::Unknown && e.transactionId() != 0 && !e.subject().isEmpty())
            m_inDoubt = {e.transactionId(), e.subject()};
        reportLinkLost(e, QStringLiteral("单据没有保存，请再保存一次。"),
                       QStringLiteral("还不能确定单据是否已保存。窗口中的内容都还在："
                                      "请检查网络，连接恢复后再保存一次（不会重复保存）。"));
        return false;
    } catch (const DbError &e) {
        ShowWarning(QStringLiteral("提示：") + e.text());
        return false;
    }
    noteRecovered(QStringLiteral("单据%1已保存。").arg(edtCode()->text()));
    return true;
}

bool BillController::saveChange()
{
    try {
        m_store(true);
    } catch (const LinkLost &e) {
        // Saving a change again stores the same: no question to keep.
        reportLinkLost(e, QStringLiteral("修改没有保存，请再保存一次。"),
                       QStringLiteral("还不能确定修改是否已保存。窗口中的内容都还在："
                                      "请检查网络，连接恢复后再保存一次。"));
        return false;
    } catch (const DbError &e) {
        ShowWarning(QStringLiteral("提示：") + e.text());
        return false;
    }
    noteRecovered(QStringLiteral("单据%1的修改已保存。").arg(edtCode()->text()));
    return true;
}

bool BillController::confirm()
{
    if (!m_stored) {
        ShowWarning(QStringLiteral("单据未保存，不能执行审核过程。"));
        return false;
    }
    // A confirmation posts the stored bill: edits made since the save would not be in it.
    if (hasUnsavedChanges()) {
        ShowWarning(QStringLiteral("单据已修改，请先保存后再审核。"));
        return false;
    }
    if (!confirmStored()) {
        ShowError(QStringLiteral("单据审核入账失败！"));
        return false;
    }
    return true;
}

bool BillController::confirmStored()
{
    const BillConfirm::Result r = BillConfirm::confirm(m_window.session().db(), m_kind, edtCode()->text(),
                                                       appState().CurUserName);
    using S = BillConfirm::Status;
    if (r.linkLost) {
        // A confirmation is simply given again: its guard finds a bill confirmed meanwhile.
        reportLinkLost(LinkLost(r.error, {}, *r.linkLost), QStringLiteral("单据没有审核，请再审核一次。"),
                       QStringLiteral("还不能确定单据是否已审核。请检查网络，连接恢复后再审核一次"
                                      "（已审核的单据不会重复入账）。"));
        return false;
    }
    switch (r.status) {
    case S::Ok:
        noteRecovered(QStringLiteral("单据%1已审核。").arg(edtCode()->text()));
        return true;
    case S::NotFound:
        ShowWarning(u(m_texts.entry.notSaved));
        return false;
    case S::Busy:
        ShowWarning(QStringLiteral("系统正忙...请稍后再试。"));
        return false;
    case S::AlreadyConfirmed:
        ShowWarning(u(m_texts.list.alreadyConfirmed));
        return false;
    default:
        reportConfirmError(r.error);
        return false;
    }
}

void BillController::reportConfirmError(const QString &error)
{
    switch (m_texts.entry.failure) {
    case ConfirmFailure::AuditFailed:
        ShowError(QStringLiteral("审核失败。") + error);
        break;
    case ConfirmFailure::Error:
        ShowError(QStringLiteral("错误：") + error);
        break;
    case ConfirmFailure::Hint:
        ShowWarning(QStringLiteral("提示：") + error);
        break;
    case ConfirmFailure::Plain:
        ShowError(error);
        break;
    case ConfirmFailure::ConfirmFailed:
        ShowError(QStringLiteral("单据审核失败。") + error);
        break;
    }
}

void BillController::print() const
{
    PrintBill(m_window.services(), &m_window, m_kind, edtCode()->text());
}

QString BillController::snapshot() const
{
    const BillLineView *grid = m_window.strGrid();
    QStringList parts;
    for (const QLineEdit *e : m_window.findChildren<QLineEdit *>()) {
        // The scan box is a tool, not part of the bill; the grid's editors are read below.
        if (e->property("tool").toBool() || grid->isAncestorOf(e))
            continue;
        parts << e->objectName() + QLatin1Char('=') + e->text();
    }
    // The grid's colour and size drop-down is a way of typing into a cell, not a field.
    for (const QComboBox *c : m_window.findChildren<QComboBox *>()) {
        if (!grid->isAncestorOf(c))
            parts << c->objectName() + QLatin1Char('=') + c->currentText();
    }
    if (m_window.dDate())
        parts << m_window.dDate()->date().toString(Qt::ISODate);
    parts << m_window.lines().snapshot();
    return parts.join(QChar(0x1f));
}

void BillController::markClean()
{
    m_cleanSnapshot = snapshot();
}

bool BillController::hasUnsavedChanges() const
{
    return m_window.FOpt() != TOpType::otView && snapshot() != m_cleanSnapshot;
}
