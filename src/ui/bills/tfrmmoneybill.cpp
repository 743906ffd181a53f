/*
 * Runs the entry window for money bills. Settlement bills, where settles() is true, list other
 * bills with their owed, settled and open figures. Fee bills list fee items. The constructor
 * builds one of two header layouts, so the partner and note fields may be absent and are checked
 * for null before use. Lines enter through FillSpToGrid, which rejects a key already in the grid.
 * storeBill saves headerFromInputs with the lines through MoneyStore, and load fills the header
 * and lines, then puts in the settled figures as they are now.
 */
#include "tfrmmoneybill.h"

#include "core/app/appstate.h"
#include "core/data/database.h"
#include "core/finance/banks.h"
#include "core/finance/feeitems.h"
#include "core/util/routines.h"
#include "ui/common/services.h"
#include "ui/common/datafill.h"
#include "ui/common/fieldlimits.h"
#include "ui/common/listcombo.h"
#include "ui/common/prompter.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// "iID)BankName)BankCode", the account as the drop-down shows it.
QString bankText(int id, const QString &name, const QString &code)
{
    // For example, id 3, name Cash and code 01 give "3)Cash)01".
    return QString::number(id) + QLatin1Char(')') + name + QLatin1Char(')') + code;
}

} // namespace

TfrmMoneyBill::TfrmMoneyBill(Services &services, BillKind kind, QWidget *parent) : TfrmBillBase(services, kind, parent)
{
    // Settlement kinds get the settlement header and all others the fee header; the fields looked
    // up below depend on that choice.
    buildHeader(settles() ? BillHeader::settlement() : BillHeader::fees());
    m_cbbBank = headerField<QComboBox>(HeaderField::Bank);
    m_cbbBank->setMinimumWidth(220);
    m_edtCustom = headerField<QLineEdit>(HeaderField::Partner);
    m_btnSelectCustom = pickButton(HeaderField::Partner);
    m_edtNote = headerField<QLineEdit>(HeaderField::Note);
    m_edtRemark = headerField<QLineEdit>(HeaderField::Remark);
    setPicker(HeaderField::Partner, [this] { selectPartner(); });

    makeGrid();
    makeBillButtons();
    makeMenuAndConnections();
    chainTabOrder();
    resize(960, 600);
}

void TfrmMoneyBill::fillLists()
{
    // Rebuilt on every drop-down: accounts added or stopped meanwhile show as they are now.
    // The bill's own account stays chosen even when it was stopped since.
    const QString current = m_cbbBank->currentText();
    QStringList items;
    try {
        for (const Banks::Bank &b : Banks::pickable(session().db()))
            items << bankText(b.id, b.name, b.code);
    } catch (const DbError &e) {
        ShowError(e.text());
        return;
    }
    // A stopped account no longer among the pickable ones goes to the front so the bill keeps it.
    if (!current.isEmpty() && !items.contains(current))
        items.prepend(current);
    // Blocking signals keeps the clear and refill from reporting a change of account.
    const QSignalBlocker block(m_cbbBank);
    m_cbbBank->clear();
    m_cbbBank->addItems(items);
    // Because a missing current text was prepended, indexOf finds it; an empty text leaves nothing
    // chosen.
    m_cbbBank->setCurrentIndex(current.isEmpty() ? -1 : int(items.indexOf(current)));
}

int TfrmMoneyBill::bankId() const
{
    const QString text = m_cbbBank->currentText().trimmed();
    // An empty drop-down gives -1; otherwise the text goes to CodeToInt.
    return text.isEmpty() ? -1 : CodeToInt(text);
}

bool TfrmMoneyBill::NewBill()
{
    m_dDate->setDate(QDate::currentDate());
    // When no bill code can be drawn, the fields keep their contents and the caller gets false.
    if (!drawBillCode())
        return false;
    if (m_edtCustom)
        m_edtCustom->clear();
    if (m_edtNote)
        m_edtNote->clear();
    m_edtRemark->clear();
    m_cbbBank->setCurrentIndex(-1);
    clearLines();
    return true;
}

void TfrmMoneyBill::selectPartner()
{
    if (m_opt == TOpType::otView || !m_edtCustom)
        return;
    const std::optional<QString> chosen = pickPartner();
    // A cancelled or empty pick leaves the partner as it was.
    if (!chosen || chosen->isEmpty())
        return;
    m_edtCustom->setText(*chosen);
    m_edtRemark->setFocus();
}

void TfrmMoneyBill::putFigures(int row, const MoneyStore::SettledFigures &f)
{
    // The figures are written with four decimals, the same as the proposed amount.
    m_lines->setCell(row, lines().columnOf(LineField::SettledType), f.type);
    m_lines->setCell(row, lines().columnOf(LineField::Owed), f.owed.toString(4));
    m_lines->setCell(row, lines().columnOf(LineField::Settled), f.settled.toString(4));
    m_lines->setCell(row, lines().columnOf(LineField::Open), f.open.toString(4));
}

bool TfrmMoneyBill::FillSpToGrid(const QString &rawKey, int row)
{
    const QString key = rawKey.trimmed();
    if (key.isEmpty() || row < 0)
        return false;
    // Every row is checked, the target row included, so a key already on the bill is never entered
    // twice.
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (cell(r, KeyColumn) == key) {
            ShowWarning(settles() ? QStringLiteral("本单据【单据编号：%1】已经存在于列表中，请重新选择。").arg(key)
                                  : QStringLiteral("表格中已存在相同的行信息，请重新选择。"));
            return false;
        }
    }
    try {
        if (settles()) {
            const auto f = MoneyStore::settledFigures(session().db(), m_kind, key);
            // A bill with no figures is skipped without a message.
            if (!f)
                return false;
            setCell(row, KeyColumn, key);
            putFigures(row, *f);
            // The proposal settles what is open.
            setCell(row, amountColumn(), f->open.toString(4));
        } else {
            // A fee item deleted after the picker was filled writes nothing.
            if (!FeeItems::exists(session().db(), key))
                return false;
            setCell(row, KeyColumn, key);
        }
    } catch (const DbError &e) {
        ShowError(e.text());
        return false;
    }
    // Totals are recomputed only after a line was written.
    recompute();
    return true;
}

void TfrmMoneyBill::pickLine()
{
    if (m_opt == TOpType::otView)
        return;
    // With no current row the line goes into the first row.
    const int row = std::max(0, m_grid->currentRow());
    QString key;
    if (settles()) {
        if (m_edtCustom->text().trimmed().isEmpty()) {
            ShowWarning(QStringLiteral("请选择往来单位。"));
            return;
        }
        if (!services().pickers.bill)
            return;
        // A supplier side picks IN bills and any other side OUT bills; the partner code is the
        // text before ')'.
        const QString type = info().partners == PartnerSide::Supplier ? QStringLiteral("IN") : QStringLiteral("OUT");
        key = services().pickers.bill(this, type, TextBefore(m_edtCustom->text(), QStringLiteral(")")));
    } else {
        if (!services().pickers.fee)
            return;
        key = services().pickers.fee(this);
    }
    // A cancelled picker returns an empty key, which FillSpToGrid refuses without a message.
    if (FillSpToGrid(key, row)) {
        m_grid->setFocus();
        m_grid->setCurrentCell(row, amountColumn());
    }
}

bool TfrmMoneyBill::checkHeader()
{
    const BillEntryTexts &tx = texts();
    // The bank is checked first; a missing partner then opens the partner picker at once.
    if (m_cbbBank->currentText().trimmed().isEmpty()) {
        ShowWarning(u(tx.noBank));
        return false;
    }
    if (m_edtCustom && m_edtCustom->text().trimmed().isEmpty()) {
        ShowWarning(u(tx.noPartner));
        selectPartner();
        return false;
    }
    return true;
}

MoneyStore::Header TfrmMoneyBill::headerFromInputs() const
{
    MoneyStore::Header h;
    h.code = edtCode()->text().trimmed();
    h.date = m_dDate->date();
    const Employees::Handler man = employee();
    h.man = man.name;
    h.manCode = man.code;
    h.bankId = bankId();
    h.remark = m_edtRemark->text().trimmed();
    if (m_edtNote) {
        h.note = m_edtNote->text().trimmed();
    } else {
        // A payment's or receipt's one text is its remark column (FKNote, SKNote).
        h.note = h.remark;
        h.remark.clear();
    }
    if (m_edtCustom) {
        // For example, "C001)North Store" gives unit code C001 and unit name North Store.
        h.unitCode = TextBefore(m_edtCustom->text(), QStringLiteral(")")).trimmed();
        h.unitName = TextAfter(m_edtCustom->text(), QStringLiteral(")")).trimmed();
    }
    return h;
}

QString TfrmMoneyBill::storeBill(bool asChange)
{
    const QSqlDatabase db = session().db();
    // A new bill returns the code saveNew hands back, and a change returns the code in the edit.
    if (!asChange)
        return MoneyStore::saveNew(db, m_kind, headerFromInputs(), lines().moneyLines(), appState().CurUserName);
    MoneyStore::saveChange(db, m_kind, headerFromInputs(), lines().moneyLines(), appState().CurUserName);
    return edtCode()->text().trimmed();
}

bool TfrmMoneyBill::load(const QString &code)
{
    std::optional<MoneyStore::Bill> bill;
    // The figures are loaded inside the same try before anything is shown, so a database error
    // leaves the window as it was.
    QList<std::optional<MoneyStore::SettledFigures>> figures;
    try {
        bill = MoneyStore::load(session().db(), m_kind, code);
        if (bill && settles()) {
            for (const MoneyStore::Line &l : bill->lines)
                figures << MoneyStore::settledFigures(session().db(), m_kind, l.ref);
        }
    } catch (const DbError &e) {
        ShowError(QStringLiteral("打开窗体失败。") + e.text());
        return false;
    }
    if (!bill) {
        // A bill another workstation deleted meanwhile: say so rather than open nothing.
        ShowError(texts().notFound ? u(texts().notFound) : QStringLiteral("获取该单据失败，单据可能已被删除。"));
        return false;
    }
    const MoneyStore::Header &h = bill->header;
    edtCode()->setText(h.code);
    // A stored date that is not valid shows as today.
    m_dDate->setDate(h.date.isValid() ? h.date : QDate::currentDate());
    showEmployee({h.manCode, h.man});
    if (m_edtCustom)
        m_edtCustom->setText(h.unitCode + QLatin1Char(')') + h.unitName);
    if (m_edtNote) {
        m_edtNote->setText(h.note);
        m_edtRemark->setText(h.remark);
    } else {
        m_edtRemark->setText(h.note);
    }
    {
        // Only the stored account is listed until fillLists rebuilds the list, so the bill shows
        // its account even if that account was stopped.
        const QSignalBlocker block(m_cbbBank);
        m_cbbBank->clear();
        m_cbbBank->addItem(bankText(h.bankId, h.bankName, h.bankCode));
        m_cbbBank->setCurrentIndex(0);
    }
    m_lines->setFormats(lineFormats());
    m_lines->setMoneyLines(bill->lines);
    // The settled bills' figures as they are now; each line's type as the line stored it.
    for (int r = 0; r < int(figures.size()); ++r) {
        if (figures[r]) {
            const QString type = lines().cell(r, LineField::SettledType);
            putFigures(r, *figures[r]);
            setCell(r, lines().columnOf(LineField::SettledType), type);
        }
    }
    m_grid->setCurrentCell(0, KeyColumn);
    return true;
}
