/*
 * Runs the list window for one kind of bill: the constructor takes the caption, columns, summed
 * columns, button captions and search fields from the kind's text table and sets the kind's list
 * query. Each action reads the current row's BillCode, and change and delete also read IsSH,
 * refusing a confirmed bill. New, change and view go through the entry window that services
 * registers for the kind and refresh the list after it. Delete, confirm and cancel-confirm go
 * through BillStore and BillConfirm and turn each outcome into a message.
 */
#include "tfrmbilllist.h"

#include "core/app/appstate.h"
#include "core/bills/billconfirm.h"
#include "core/bills/billstore.h"
#include "core/data/database.h"
#include "ui/bills/billtexts.h"
#include "ui/common/datagrid.h"
#include "ui/common/prompter.h"
#include "ui/common/rights.h"
#include "ui/printing/printbill.h"

#include <QHash>
#include <QToolButton>

namespace {

QString u(const char *text) { return QString::fromUtf8(text); }

} // namespace

TfrmBillList::TfrmBillList(Services &services, BillKind kind, QWidget *parent)
    : TfrmBaseDataLeftManager(services, QString::fromLatin1(BillKinds::info(kind).moduleKey), parent),
      m_kind(kind)
{
    const BillListTexts &l = BillTextTable::texts(kind).list;
    setObjectName(QString::fromLatin1(l.className));
    setWindowTitle(u(l.caption));
    QList<ListColumn> columns = l.columns;
    for (ListColumn &c : columns)
        c.summed = l.summedCaptions.contains(c.title);
    setList(BillStore::listQuery(kind, session().engine()), columns);
    // A null caption keeps the button's own text, and a button the base window lacks is skipped.
    if (l.confirmCaption)
        if (QToolButton *b = button(CommandId::ListConfirm))
            b->setText(u(l.confirmCaption));
    if (l.cancelCaption)
        if (QToolButton *b = button(CommandId::ListUnconfirm))
            b->setText(u(l.cancelCaption));
    if (l.hidesView)
        setButtonVisible(CommandId::ListView, false);
}

QList<TFieldObj> TfrmBillList::FillComboBoxField()
{
    return BillTextTable::texts(m_kind).list.searchFields;
}

void TfrmBillList::SearchRecord(const QDate &ABeginDate, const QDate &AEndDate, TBillState ABs,
                                bool ALike, const QString &AFieldValue, const QString &AFieldName)
{
    // The over/not-over states are no state filter for goods bills.
    const TBillState state = ABs == TBillState::bsComfir || ABs == TBillState::bsCancel ? ABs
                                                                                        : TBillState::bsAll;
    // Any state other than confirmed or cancelled reaches the base search as bsAll.
    TfrmBaseDataLeftManager::SearchRecord(ABeginDate, AEndDate, state, ALike, AFieldValue, AFieldName);
}

// The code is read before the row check, so it is always written. Passing null for confirmed skips
// the IsSH read, as viewing does.
bool TfrmBillList::current(const char *noRecord, QString *code, bool *confirmed)
{
    *code = grid()->currentValue(QStringLiteral("BillCode")).toString().trimmed();
    if (grid()->currentRow() < 0) {
        ShowWarning(u(noRecord));
        return false;
    }
    if (confirmed)
        *confirmed = grid()->currentValue(QStringLiteral("IsSH")).toBool();
    return true;
}

void TfrmBillList::open(TOpType mode, const QString &code)
{
    const BillOpener *o = services().billOpener(m_kind);
    // Without an opener for the kind, only a message is shown and the list is not refreshed.
    if (!o) {
        ShowInfo(QStringLiteral("该单据的录入窗口尚在建设中，请稍后版本再使用。"));
        return;
    }
    (*o)(this, mode, code);
    // The refresh comes after the opener call returns, so what the entry window changed shows in
    // the list.
    RefreshRecord();
}

void TfrmBillList::AddRecord()
{
    open(TOpType::otAdd, QString());
}

void TfrmBillList::EditRecord()
{
    const BillListTexts &l = BillTextTable::texts(m_kind).list;
    QString code;
    bool confirmed = false;
    if (!current(l.noRecordChange, &code, &confirmed))
        return;
    if (confirmed) {
        ShowWarning(u(l.changeRefused));
        return;
    }
    // A trimmed empty code is refused with a message, whereas viewing returns silently.
    if (code.isEmpty()) {
        ShowWarning(QStringLiteral("单据编号不能为空。"));
        return;
    }
    open(TOpType::otEdit, code);
}

void TfrmBillList::ViewRecord()
{
    QString code;
    if (!current(BillTextTable::texts(m_kind).list.noRecord, &code, nullptr) || code.isEmpty())
        return;
    open(TOpType::otView, code);
}

void TfrmBillList::DelRecord()
{
    const BillListTexts &l = BillTextTable::texts(m_kind).list;
    QString code;
    bool confirmed = false;
    if (!current(l.noRecordDelete, &code, &confirmed))
        return;
    if (confirmed) {
        ShowWarning(u(l.deleteRefused));
        return;
    }
    if (!AskYesNo(u(l.deleteQuestion)))
        return;
    try {
        // The lines go with the header: nothing else needs them once the bill is gone.
        if (!BillStore::remove(session().db(), m_kind, code)) {
            // Confirmed by another workstation meanwhile, or already deleted.
            ShowWarning(u(l.deleteRefused));
            RefreshRecord();
            return;
        }
    } catch (const DbError &e) {
        ShowError(u(l.deleteFailed) + e.text());
        return;
    }
    RefreshRecord();
    ShowInfo(QStringLiteral("已成功删除本张单据信息。"));
}

void TfrmBillList::PrintRecord()
{
    // Both checks are needed: a non-empty grid can still have no current row.
    if (grid()->isEmpty() || grid()->currentRow() < 0) {
        ShowWarning(QStringLiteral("没有数据可打印。"));
        return;
    }
    PrintBill(services(), this, m_kind, grid()->currentValue(QStringLiteral("BillCode")).toString());
}

void TfrmBillList::ConfirRecord()
{
    const BillListTexts &k = BillTextTable::texts(m_kind).list;
    if (grid()->currentRow() < 0) {
        ShowInfo(u(k.noRecordConfirm));
        return;
    }
    const QString code = grid()->currentValue(QStringLiteral("BillCode")).toString();
    using S = BillConfirm::Status;
    const BillConfirm::Result r = BillConfirm::confirm(session().db(), m_kind, code, appState().CurUserName);
    // Ok refreshes before its message and returns. Every other outcome shows its message, or none
    // for AlreadyUnconfirmed and Settled, and falls through to the refresh at the end.
    switch (r.status) {
    case S::Ok:
        RefreshRecord();
        ShowInfo(u(k.confirmDone));
        return;
    case S::NotFound:
        ShowInfo(u(k.noRecordConfirm));
        break;
    case S::AlreadyConfirmed:
        ShowWarning(u(k.alreadyConfirmed));
        break;
    case S::Busy:
        ShowInfo(QStringLiteral("系统正在忙...请稍后再试。"));
        break;
    case S::Failed:
        ShowError(u(k.confirmFailed) + r.error);
        break;
    case S::AlreadyUnconfirmed:
    case S::Settled:
        break;
    }
    RefreshRecord();
}

void TfrmBillList::CancelRecord()
{
    const BillListTexts &k = BillTextTable::texts(m_kind).list;
    if (grid()->currentRow() < 0) {
        ShowInfo(u(k.noRecordCancel));
        return;
    }
    const QString code = grid()->currentValue(QStringLiteral("BillCode")).toString();
    using S = BillConfirm::Status;
    const BillConfirm::Result r = BillConfirm::cancel(session().db(), m_kind, code, appState().CurUserName);
    // As with confirming: Ok returns after its own refresh, and every other outcome reaches the
    // final refresh, AlreadyConfirmed without a message.
    switch (r.status) {
    case S::Ok:
        RefreshRecord();
        ShowInfo(u(k.cancelDone));
        return;
    case S::NotFound:
        ShowInfo(u(k.noRecordCancel));
        break;
    case S::AlreadyUnconfirmed:
        ShowWarning(u(k.alreadyUnconfirmed));
        break;
    case S::Settled:
        ShowWarning(u(k.settledRefusal));
        break;
    case S::Busy:
        ShowInfo(QStringLiteral("系统正在忙...请稍后再试。"));
        break;
    case S::Failed:
        ShowError(u(k.cancelFailed) + r.error);
        break;
    case S::AlreadyConfirmed:
        break;
    }
    RefreshRecord();
}
