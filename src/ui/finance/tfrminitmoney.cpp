/*
 * Manages partners' opening receivable or payable balances: a list window and a record editor for
 * one side, where type 2 selects payables and any other value receivables. The list reads through
 * OpeningBalances::listQuery, opens TfrmEditInitMoney to add, edit or view, and after add, edit or
 * delete refreshes with the grid's current condition. Edit and delete are refused once a
 * settlement exists against the balance; this is checked before the editor opens, and again inside
 * the delete. The editor fills its partner and handler fields from pickers and takes a validated
 * amount. It converts the inputs with fromInputs and saves through OpeningBalances::add or change,
 * turning each outcome into a message.
 */
#include "tfrminitmoney.h"

#include "core/app/appstate.h"
#include "core/data/database.h"
#include "core/finance/openingbalances.h"
#include "core/util/routines.h"
#include "ui/common/services.h"
#include "ui/common/datagrid.h"
#include "ui/common/formhelpers.h"
#include "ui/common/prompter.h"
#include "ui/masterdata/masterinput.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

constexpr OpeningTexts Sides[] = {
    {1, "frmYsMoney", "应收账款期初管理", "mmYsMoney", "期初应收金额", "已收金额",
     "不能修改，原因：在销售收款单管理中已有本单据的收款记录", "不能删除，原因：在销售收款单管理中已有本单据的收款记录"},
    {2, "frmYfMoney", "应付账款期初管理", "mmYfMoney", "期初应付金额", "已付金额",
     "不能修改，原因：在采购付款单管理中已有本单据的付款记录", "不能删除，原因：在采购付款单管理中已有本单据的付款记录"},
};

// Type 2 selects the payable texts; every other value, not only 1, selects the receivable texts.
const OpeningTexts &side(int type) { return Sides[type == 2 ? 1 : 0]; }

QString u(const char *t) { return QString::fromUtf8(t); }

const QString NoRow = QStringLiteral("当前没有期初账款管理记录。");

} // namespace

TfrmInitMoneyList::TfrmInitMoneyList(Services &services, int type, QWidget *parent)
    : TfrmBaseBaseInfoNotLeftManager(services, QLatin1String(side(type).moduleKey), parent), m_texts(side(type))
{
    setObjectName(QLatin1String(m_texts.className));
    setWindowTitle(u(m_texts.caption));
    QList<ListColumn> columns{
        {QStringLiteral("BillCode"), QStringLiteral("单据编号"), ColumnKind::Text, 140},
        {QStringLiteral("dDate"), QStringLiteral("业务日期"), ColumnKind::Date, 90},
        {QStringLiteral("InMan"), QStringLiteral("经办人"), ColumnKind::Text, 70},
        {QStringLiteral("UnitCode"), QStringLiteral("往来单位编码"), ColumnKind::Text, 90},
        {QStringLiteral("TheUnit"), QStringLiteral("往来单位名称"), ColumnKind::Text, 150},
        {QStringLiteral("InputDate"), QStringLiteral("录入时间"), ColumnKind::DateTime, 140},
        {QStringLiteral("LastDate"), QStringLiteral("最后修改时间"), ColumnKind::DateTime, 140},
        {QStringLiteral("InNote"), QStringLiteral("备注"), ColumnKind::Text, 140},
        {QStringLiteral("BillMoney"), u(m_texts.amountTitle), ColumnKind::Money, 100, true},
        {QStringLiteral("GetedMoney"), u(m_texts.settledTitle), ColumnKind::Money, 100, true},
        {QStringLiteral("OperMan"), QStringLiteral("操作员"), ColumnKind::Text, 80}};
    // The side is the table's condition, not something the operator chooses.
    setList(OpeningBalances::listQuery(type), columns);
    setButtonVisible(CommandId::ListRefresh, true);
    // The first load passes an empty condition, so nothing narrows the side's query.
    RefreshRecord({});
}

QString TfrmInitMoneyList::currentCode()
{
    // Gives the trimmed BillCode of the current row. When there is none, it warns here and gives
    // empty, and callers simply return, so no second message appears.
    const QString code = grid()->currentRow() < 0 ? QString() : grid()->currentValue(QStringLiteral("BillCode")).toString().trimmed();
    if (code.isEmpty())
        ShowWarning(NoRow);
    return code;
}

void TfrmInitMoneyList::AddRecord()
{
    {
        // The braces destroy the editor before the refresh below.
        TfrmEditInitMoney d(services(), m_texts.type, this);
        d.AddRecord();
    }
    // Refreshing with the grid's current condition keeps whatever filter the list already had.
    RefreshRecord(grid()->model()->query().condition());
}

void TfrmInitMoneyList::EditRecord()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    try {
        // Checked before the editor opens, so a balance with settlement records is never opened
        // for editing. SaveChange still handles InUse if one is saved in the meantime.
        if (OpeningBalances::inUse(session().db(), m_texts.type, code)) {
            ShowWarning(u(m_texts.changeRefused));
            return;
        }
    } catch (const DbError &e) {
        // A failed check refuses the edit rather than opening the editor.
        ShowError(e.text());
        return;
    }
    {
        TfrmEditInitMoney d(services(), m_texts.type, this);
        d.EditRecord(code);
    }
    RefreshRecord(grid()->model()->query().condition());
}

void TfrmInitMoneyList::ViewRecord()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    // Viewing is allowed even after settlement, and no refresh follows because nothing can change.
    TfrmEditInitMoney d(services(), m_texts.type, this);
    d.ViewRecord(code);
}

void TfrmInitMoneyList::DelRecord()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    try {
        if (OpeningBalances::inUse(session().db(), m_texts.type, code)) {
            ShowWarning(u(m_texts.deleteRefused));
            return;
        }
        if (!AskYesNo(QStringLiteral("是否真的要删除当前选中的期初账款信息。")))
            return;
        // Checked again inside the delete: a settlement may have been saved meanwhile.
        if (OpeningBalances::remove(session().db(), m_texts.type, code) == OpeningBalances::Outcome::InUse) {
            ShowWarning(u(m_texts.deleteRefused));
            return;
        }
    } catch (const DbError &e) {
        ShowError(QStringLiteral("删除失败。错误信息：") + e.text());
        return;
    }
    // The refresh comes before the success message, so the row is already gone from the list when
    // the message shows.
    RefreshRecord(grid()->model()->query().condition());
    ShowInfo(QStringLiteral("删除成功。"));
}

TfrmEditInitMoney::TfrmEditInitMoney(Services &services, int billType, QWidget *parent)
    : TfrmBaseBaseInfoInput(services, parent), m_type(billType)
{
    setObjectName(QStringLiteral("frmEditInitMoney"));
    // Rights are looked up under the same module key as the list for that side.
    setRightsModule(QLatin1String(side(billType).moduleKey));
    setCodeLabel(QStringLiteral("单据编号"));
    // The code is filled by nextCode for a new record or by LoadRecord, never typed.
    edtCode()->setReadOnly(true);
    m_dDate = new QDateEdit(QDate::currentDate(), this);
    m_dDate->setObjectName(QStringLiteral("dDate"));
    m_dDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_dDate->setCalendarPopup(true);
    form()->addRow(QStringLiteral("业务日期"), m_dDate);
    const auto picked = [this](const char *name, const char *button, const char *label, QPushButton **b) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        // Partner and handler are read-only and change only through the >> pickers, which keeps
        // the "code)name" form that fromInputs splits.
        e->setReadOnly(true);
        *b = new QPushButton(QStringLiteral(">>"), this);
        (*b)->setObjectName(QString::fromLatin1(button));
        (*b)->setFixedWidth(32);
        (*b)->setAutoDefault(false);
        auto *row = new QHBoxLayout;
        row->addWidget(e, 1);
        row->addWidget(*b);
        form()->addRow(QString::fromUtf8(label), row);
        return e;
    };
    m_edtUnit = picked("edtUnit", "SpeedButton1", "往来单位", &m_btnUnit);
    m_edtMan = picked("edtMan", "SpeedButton2", "经办人", &m_btnMan);
    m_edtMoney = new QLineEdit(this);
    m_edtMoney->setObjectName(QStringLiteral("edtMoney"));
    // Digits with at most one point and up to four decimals, for example "12.5" or "0.1234". A
    // minus sign cannot be typed. Empty text and a lone "." also pass, which is why CheckInput
    // tests the amount again.
    m_edtMoney->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]{0,4}")), m_edtMoney));
    form()->addRow(QStringLiteral("期初金额"), m_edtMoney);
    m_edtNote = new QLineEdit(this);
    m_edtNote->setObjectName(QStringLiteral("edtNote"));
    MasterInput::limitLength(m_edtNote, "ZlInitMoney", "InNote");
    form()->addRow(QStringLiteral("备注"), m_edtNote);
    connect(m_btnUnit, &QPushButton::clicked, this, &TfrmEditInitMoney::SpeedButton1Click);
    connect(m_btnMan, &QPushButton::clicked, this, &TfrmEditInitMoney::SpeedButton2Click);
    resize(400, 280);
}

void TfrmEditInitMoney::SpeedButton1Click()
{
    // In view mode the button does nothing. A missing picker, or one closed without a choice,
    // leaves the field as it was.
    if (FOpt() != TOpType::otView && services().pickers.partner) {
        const QString chosen = services().pickers.partner(this).trimmed();
        if (!chosen.isEmpty())
            m_edtUnit->setText(chosen);
    }
}

void TfrmEditInitMoney::SpeedButton2Click()
{
    if (FOpt() != TOpType::otView && services().pickers.employee) {
        // Only the employee's name goes into the handler field.
        const QString chosen = services().pickers.employee(this).name.trimmed();
        if (!chosen.isEmpty())
            m_edtMan->setText(chosen);
    }
}

void TfrmEditInitMoney::clearForNew()
{
    ClearInputs(this);
    m_dDate->setDate(QDate::currentDate());
    try {
        // The next code is read from the database for each new record. If that fails, the error is
        // shown, and CheckInput refuses to save while the code is empty.
        edtCode()->setText(OpeningBalances::nextCode(session().db(), m_type));
    } catch (const DbError &e) {
        ShowError(e.text());
    }
}

bool TfrmEditInitMoney::CheckInput()
{
    auto refuse = [](QLineEdit *e, const char *text) {
        ShowWarning(QString::fromUtf8(text));
        e->setFocus();
        return false;
    };
    // Checks run in field order and stop at the first failure, which moves the focus to that
    // field.
    if (edtCode()->text().trimmed().isEmpty())
        return refuse(edtCode(), "单据编号不能为空。");
    if (m_edtUnit->text().trimmed().isEmpty())
        return refuse(m_edtUnit, "往来单位名称不能为空。");
    if (m_edtMan->text().trimmed().isEmpty())
        return refuse(m_edtMan, "经办人不能为空。");
    if (m_edtMoney->text().trimmed().isEmpty())
        return refuse(m_edtMoney, "期初金额不能为空。");
    Money m;
    // parseStrict rejects text such as "." that the validator lets through, and a zero amount such
    // as "0.00" is refused as well.
    if (!Money::parseStrict(m_edtMoney->text().trimmed(), &m) || m.isZero())
        return refuse(m_edtMoney, "请输入期初金额。");
    return true;
}

namespace {

OpeningBalances::Opening fromInputs(int type, const QString &code, const QDate &date, const QLineEdit *unit,
                                    const QLineEdit *man, const QLineEdit *money, const QLineEdit *note)
{
    OpeningBalances::Opening o;
    o.code = code;
    o.type = type;
    o.date = date;
    // A unit text "C001)North Shop" gives code "C001" and name "North Shop".
    o.unitCode = TextBefore(unit->text(), QStringLiteral(")")).trimmed();
    o.unitName = TextAfter(unit->text(), QStringLiteral(")")).trimmed();
    o.man = man->text();
    // The parse result is not checked here because CheckInput has already required a strict,
    // non-zero amount.
    Money::parseStrict(money->text().trimmed(), &o.billMoney);
    o.note = note->text();
    return o;
}

const char *PartnerTaken = "提示：此往来单位的期初金额已经录入，请选择其它的往来单位。";

} // namespace

bool TfrmEditInitMoney::SaveNew()
{
    OpeningBalances::Opening o =
        fromInputs(m_type, edtCode()->text(), m_dDate->date(), m_edtUnit, m_edtMan, m_edtMoney, m_edtNote);
    try {
        // PartnerTaken means this partner already has an opening balance; the dialog stays open so
        // another partner can be chosen.
        if (OpeningBalances::add(session().db(), o, appState().CurUserName) == OpeningBalances::Outcome::PartnerTaken) {
            ShowWarning(u(PartnerTaken));
            return false;
        }
    } catch (const DbError &e) {
        // Database errors appear as warnings with a hint prefix and make the save report failure.
        ShowWarning(QStringLiteral("提示：") + e.text());
        return false;
    }
    return true;
}

bool TfrmEditInitMoney::SaveChange()
{
    const OpeningBalances::Opening o =
        fromInputs(m_type, edtCode()->text(), m_dDate->date(), m_edtUnit, m_edtMan, m_edtMoney, m_edtNote);
    try {
        switch (OpeningBalances::change(session().db(), o, appState().CurUserName)) {
        case OpeningBalances::Outcome::Done:
            return true;
        case OpeningBalances::Outcome::PartnerTaken:
            ShowWarning(u(PartnerTaken));
            return false;
        case OpeningBalances::Outcome::InUse:
            ShowWarning(u(side(m_type).changeRefused));
            return false;
        // Gone means the record no longer exists, and it is reported with the list's no-row text.
        case OpeningBalances::Outcome::Gone:
            ShowWarning(NoRow);
            return false;
        }
    } catch (const DbError &e) {
        ShowWarning(QStringLiteral("提示：") + e.text());
    }
    // Reached after a DbError, or after an outcome the switch does not list.
    return false;
}

bool TfrmEditInitMoney::LoadRecord(const QString &code)
{
    std::optional<OpeningBalances::Opening> o;
    try {
        o = OpeningBalances::find(session().db(), code);
    } catch (const DbError &e) {
        ShowError(e.text());
        return false;
    }
    if (!o) {
        ShowWarning(NoRow);
        return false;
    }
    edtCode()->setText(o->code.trimmed());
    // An invalid stored date shows as today instead of leaving the date edit unset.
    m_dDate->setDate(o->date.isValid() ? o->date : QDate::currentDate());
    // Rebuilds the "code)name" form the partner picker gives, so fromInputs can split it again on
    // save.
    m_edtUnit->setText(o->unitCode + QLatin1Char(')') + o->unitName);
    m_edtMan->setText(o->man);
    m_edtMoney->setText(o->billMoney.shortString());
    m_edtNote->setText(o->note);
    return true;
}
