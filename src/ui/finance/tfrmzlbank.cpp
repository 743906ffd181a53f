/*
 * Covers the money accounts: a list window to add, edit, view and delete them, a read-only balance
 * list, and the single-account edit dialog. A list action reads the current row's iID through
 * currentId, opens a TfrmEditBank with that id as text, and after the dialog closes refreshes the
 * list with its existing condition. The dialog's CheckInput validates the name and the opening
 * balance, and on add also the account number. SaveNew and SaveChange then build a Banks::Bank
 * from the inputs with fromInputs and pass it to Banks inside writeRecord. LoadRecord fills the
 * inputs and remembers m_id, which SaveChange writes back.
 */
#include "tfrmzlbank.h"

#include "core/app/appstate.h"
#include "core/data/database.h"
#include "core/finance/banks.h"
#include "ui/common/datagrid.h"
#include "ui/common/prompter.h"
#include "ui/masterdata/masterinput.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

// Shared by currentId and LoadRecord.
const QString NoRow = QStringLiteral("当前没有银行帐户信息。");

// Columns here default to a width of 110 and are never summed unless changed afterwards, as
// TfrmViewBankMoney does.
ListColumn col(const char *field, const char *title, ColumnKind kind = ColumnKind::Text, int width = 110)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), kind, width};
}

} // namespace

TfrmZlBank::TfrmZlBank(Services &services, QWidget *parent) : TfrmBaseBaseInfoNotLeftManager(services, QStringLiteral("mmBank"), parent)
{
    setObjectName(QStringLiteral("frmZlBank"));
    setWindowTitle(QStringLiteral("银行帐户资料管理"));
    setList(Banks::listQuery(),
            {col("iID", ""), col("BankName", "帐户名称", ColumnKind::Text, 140),
             col("BankCode", "银行卡号", ColumnKind::Text, 170), col("BankAddr", "开户行地址", ColumnKind::Text, 150),
             col("BankMan", "开户人"), col("BankMoney", "", ColumnKind::Money),
             col("BankInitMoney", "初始余额", ColumnKind::Money), col("BankState", "帐户状态", ColumnKind::Text, 70),
             col("BankNote", "帐户备注", ColumnKind::Text, 150), col("OperMan", "操作员", ColumnKind::Text, 80),
             col("InputDate", "录入时间", ColumnKind::DateTime, 140),
             col("LastDate", "最后修改时间", ColumnKind::DateTime, 140)});
    // The first refresh uses an empty condition; later ones reuse whatever condition the query
    // holds.
    setButtonVisible(CommandId::ListRefresh, true);
    RefreshRecord({});
}

int TfrmZlBank::currentId()
{
    // No current row, or a row whose iID is not positive, gives 0. The warning is shown here, so
    // callers only return.
    const int id = grid()->currentRow() < 0 ? 0 : grid()->currentValue(QStringLiteral("iID")).toInt();
    if (id <= 0)
        ShowWarning(NoRow);
    return id;
}

void TfrmZlBank::AddRecord()
{
    {
        // The dialog is scoped so that it is destroyed before the list refreshes.
        TfrmEditBank d(services(), this);
        d.AddRecord();
    }
    // Reusing the current condition keeps any filter the user applied.
    RefreshRecord(grid()->model()->query().condition());
}

void TfrmZlBank::EditRecord()
{
    const int id = currentId();
    if (id <= 0)
        return;
    {
        TfrmEditBank d(services(), this);
        d.EditRecord(QString::number(id));
    }
    // The row position is saved around the refresh so the selection stays at the same index. This
    // is a position, not an id, so if the order changes a different account is selected.
    const int row = grid()->currentRow();
    RefreshRecord(grid()->model()->query().condition());
    grid()->setCurrentRow(row);
}

void TfrmZlBank::ViewRecord()
{
    const int id = currentId();
    if (id <= 0)
        return;
    // Viewing changes nothing, so no refresh follows.
    TfrmEditBank d(services(), this);
    d.ViewRecord(QString::number(id));
}

void TfrmZlBank::DelRecord()
{
    const int id = currentId();
    if (id <= 0)
        return;
    // Used both by the check before the question and by the result of the removal.
    const QString inUse = QStringLiteral("该银行帐户已经开始在使用，不能删除，如不使用本帐户请修改为停止状态。");
    try {
        // Checking first spares the user a confirmation for an account that cannot be deleted.
        if (Banks::inUse(session().db(), id)) {
            ShowWarning(inUse);
            return;
        }
        if (!AskYesNo(QStringLiteral("是否真的要删除当前选中的银行帐户信息。")))
            return;
        // Checked again inside the delete: a bill may have been saved while the question was open.
        if (Banks::remove(session().db(), id) == Banks::Removal::InUse) {
            ShowWarning(inUse);
            return;
        }
    } catch (const DbError &e) {
        // After a failure the list is refreshed so that it shows what the database now holds.
        ShowError(QStringLiteral("删除失败。错误信息：") + e.text());
        RefreshRecord(grid()->model()->query().condition());
        return;
    }
    RefreshRecord(grid()->model()->query().condition());
    ShowInfo(QStringLiteral("删除成功。"));
}

TfrmViewBankMoney::TfrmViewBankMoney(Services &services, QWidget *parent)
    : TfrmBaseBaseInfoNotLeftManager(services, QStringLiteral("mmBankView"), parent)
{
    setObjectName(QStringLiteral("frmViewBankMoney"));
    setWindowTitle(QStringLiteral("银行帐户余额查询"));
    QList<ListColumn> columns{col("iID", ""), col("BankName", "帐户名称", ColumnKind::Text, 140),
                              col("BankCode", "卡号", ColumnKind::Text, 170), col("BankAddr", "开户地址", ColumnKind::Text, 150),
                              col("BankMan", "开户人"), col("BankMoney", "流动金额", ColumnKind::Money),
                              col("BankInitMoney", "期初金额", ColumnKind::Money),
                              col("BMoney", "本帐户余额", ColumnKind::Money), col("BankNote", "备注", ColumnKind::Text, 150)};
    // Only money columns are summed: movement, opening balance and balance.
    for (ListColumn &c : columns)
        c.summed = c.kind == ColumnKind::Money;
    setList(Banks::balancesQuery(), columns);
    // Read only: what moves the balances are the bills.
    for (CommandId id : {CommandId::ListAdd, CommandId::ListEdit, CommandId::ListDelete,
                         CommandId::ListView})
        setButtonVisible(id, false);
    // All four edit commands are hidden; refresh is the only list command left.
    setButtonVisible(CommandId::ListRefresh, true);
    RefreshRecord({});
}

TfrmEditBank::TfrmEditBank(Services &services, QWidget *parent) : TfrmBaseBaseInfoInput(services, parent)
{
    setObjectName(QStringLiteral("frmEditBank"));
    setRightsModule(QStringLiteral("mmBank"));
    setWindowTitle(QStringLiteral("银行帐户信息"));
    setCodeLabel(QStringLiteral("银行帐号"));
    // The account number is limited to its column's length in ZlBank.
    MasterInput::limitLength(edtCode(), "ZlBank", "BankCode");
    // Each call creates one labelled row, so rows appear in the order of the calls below.
    const auto edit = [this](const char *name, const char *column, const char *label) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        MasterInput::limitLength(e, "ZlBank", column);
        form()->addRow(QString::fromUtf8(label), e);
        return e;
    };
    m_edtName = edit("edtName", "BankName", "帐户名称");
    m_edtMan = edit("edtMan", "BankMan", "开户人");
    m_edtAddr = edit("edtAddr", "BankAddr", "开户地址");
    // The validator accepts digits with at most one point and up to four decimals, for example
    // "12.5". It also lets "" and "." through, which CheckInput then handles.
    m_edtInitMoney = new QLineEdit(this);
    m_edtInitMoney->setObjectName(QStringLiteral("edtInitMoney"));
    // Digits and a point only: an opening balance is never negative.
    m_edtInitMoney->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]{0,4}")), m_edtInitMoney));
    form()->addRow(QStringLiteral("期初余额"), m_edtInitMoney);
    m_edtNote = edit("edtNote", "BankNote", "备注");
    m_chkStopped = new QCheckBox(QStringLiteral("停用（不再出现在单据的帐户选择中）"), this);
    m_chkStopped->setObjectName(QStringLiteral("chkStopped"));
    form()->addRow(QString(), m_chkStopped);
    resize(400, 300);
}

bool TfrmEditBank::CheckInput()
{
    if (m_edtName->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("帐户名称不能为空。"));
        m_edtName->setFocus();
        return false;
    }
    // An empty balance is written back as "0", so the saved opening balance is zero.
    if (m_edtInitMoney->text().trimmed().isEmpty())
        m_edtInitMoney->setText(QStringLiteral("0"));
    // Only validity matters here; fromInputs parses the same trimmed text again when saving.
    Money ignored;
    if (!Money::parseStrict(m_edtInitMoney->text().trimmed(), &ignored)) {
        ShowWarning(QStringLiteral("期初余额不是有效的金额，请重新输入。"));
        m_edtInitMoney->setFocus();
        return false;
    }
    // The number is checked for duplicates only when adding; an edit passes its number to
    // Banks::change without a check here.
    if (FOpt() == TOpType::otAdd) {
        try {
            if (Banks::codeTaken(session().db(), edtCode()->text())) {
                ShowWarning(QStringLiteral("系统已存在了相同的银行帐户，请输入另外一个。"));
                edtCode()->selectAll();
                edtCode()->setFocus();
                return false;
            }
        } catch (const DbError &e) {
            ShowError(e.text());
            return false;
        }
    }
    return true;
}

namespace {

// Copies the inputs into a Banks::Bank as typed, except the balance, which is parsed from trimmed
// text. Id 0 is passed for a new account.
Banks::Bank fromInputs(int id, const QLineEdit *code, const QLineEdit *name, const QLineEdit *man,
                       const QLineEdit *addr, const QLineEdit *init, const QLineEdit *note, bool stopped)
{
    Banks::Bank b;
    b.id = id;
    b.code = code->text();
    b.name = name->text();
    b.man = man->text();
    b.addr = addr->text();
    // The result is ignored because CheckInput has already accepted this same trimmed text.
    Money::parseStrict(init->text().trimmed(), &b.initMoney);
    b.note = note->text();
    b.stopped = stopped;
    return b;
}

} // namespace

bool TfrmEditBank::SaveNew()
{
    // Banks::add's returned id goes into m_id, so the dialog knows the id of the row it created.
    return writeRecord([this] {
        m_id = Banks::add(session().db(),
                          fromInputs(0, edtCode(), m_edtName, m_edtMan, m_edtAddr, m_edtInitMoney, m_edtNote,
                                     m_chkStopped->isChecked()),
                          appState().CurUserName);
        return true;
    });
}

bool TfrmEditBank::SaveChange()
{
    return writeRecord([this] {
        // Writes to the account whose id LoadRecord or SaveNew stored in m_id.
        Banks::change(session().db(),
                      fromInputs(m_id, edtCode(), m_edtName, m_edtMan, m_edtAddr, m_edtInitMoney, m_edtNote,
                                 m_chkStopped->isChecked()),
                      appState().CurUserName);
        return true;
    });
}

bool TfrmEditBank::LoadRecord(const QString &code)
{
    std::optional<Banks::Bank> b;
    try {
        // The code is the iID as text. Non-numeric text becomes 0 through toInt.
        b = Banks::find(session().db(), code.toInt());
    } catch (const DbError &e) {
        ShowError(e.text());
        return false;
    }
    if (!b) {
        ShowWarning(NoRow);
        return false;
    }
    // m_id is set only after a successful find, so a failed load keeps the earlier id.
    m_id = b->id;
    edtCode()->setText(b->code);
    m_edtName->setText(b->name);
    // Only the account holder's name is trimmed on load.
    m_edtMan->setText(b->man.trimmed());
    m_edtAddr->setText(b->addr);
    // shortString is the text form shown in the balance input, which CheckInput later parses
    // again.
    m_edtInitMoney->setText(b->initMoney.shortString());
    m_edtNote->setText(b->note);
    m_chkStopped->setChecked(b->stopped);
    return true;
}

void TfrmEditBank::EditRecord(const QString &ACode)
{
    // Edit mode is set before loading. If the load fails, the dialog returns without being shown.
    setEditMode();
    // The number input stays enabled while editing so the number can be changed.
    edtCode()->setEnabled(true);
    if (!LoadRecord(ACode))
        return;
    m_edtName->setFocus();
    showModal();
}
