#include "tfrmmoneybill.h"

#include "core/app/appstate.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/finance/banks.h"
#include "core/finance/feeitems.h"
#include "core/util/routines.h"
#include "ui/bills/billpickers.h"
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
    return QString::number(id) + QLatin1Char(')') + name + QLatin1Char(')') + code;
}

} // namespace

TfrmMoneyBill::TfrmMoneyBill(BillKind kind, QWidget *parent) : TfrmBillBase(kind, parent)
{
    const BillEntryTexts &tx = texts();
    const BillKindInfo &k = info();
    moveCodeIntoHeader();
    makeDateAndEmployee();
    auto *bank = new ListCombo(this);
    bank->beforePopup = [this] { fillLists(); };
    m_cbbBank = bank;
    m_cbbBank->setObjectName(QStringLiteral("cbbBank"));
    m_cbbBank->setMinimumWidth(220);
    m_edtRemark = makeEdit("edtRemark");
    m_edtMoney = makeEdit("edtMoney");
    m_edtMoney->setReadOnly(true);
    m_edtMoney->setAlignment(Qt::AlignRight);
    m_edtMoney->setStyleSheet(QStringLiteral("background: #eeeeee"));
    m_edtMoney->setText(QStringLiteral("0"));

    auto *header = new QGridLayout;
    auto put = [&](int row, int col, const QString &label, QWidget *w, QWidget *extra = nullptr) {
        putHeaderField(header, row, col, label, w, extra);
    };
    put(0, 0, QStringLiteral("单据编号"), edtCode());
    put(0, 1, QStringLiteral("业务日期"), m_dDate);
    put(0, 2, QStringLiteral("经手人"), m_edtEmp, m_btnSelectEmp);
    QList<QWidget *> chain{m_dDate, m_edtEmp};
    if (settles()) {
        m_edtCustom = makeEdit("edtCustomName");
        m_edtCustom->setReadOnly(true);
        m_btnSelectCustom = makePickButton("btnSelectCustom");
        put(1, 0, u(tx.partnerLabel), m_edtCustom, m_btnSelectCustom);
        put(1, 1, u(tx.bankLabel), m_cbbBank);
        put(1, 2, u(tx.moneyLabel), m_edtMoney);
        put(2, 0, u(tx.remarkLabel), m_edtRemark);
        chain << m_edtCustom << m_cbbBank << m_edtRemark;
        connect(m_btnSelectCustom, &QPushButton::clicked, this, &TfrmMoneyBill::selectPartner);
        m_edtCustom->installEventFilter(this);
    } else {
        m_edtNote = makeEdit("edtNote");
        m_edtNote->setObjectName(QStringLiteral("edt") + QLatin1String(k.noteColumn)); // edtZCNote
        put(1, 0, u(tx.bankLabel), m_cbbBank);
        put(1, 1, u(tx.noteLabel), m_edtNote);
        put(1, 2, u(tx.moneyLabel), m_edtMoney);
        put(2, 0, u(tx.remarkLabel), m_edtRemark);
        chain << m_cbbBank << m_edtNote << m_edtRemark;
        FieldLimits::bind(m_edtNote, k.header, k.noteColumn, u(tx.noteLabel));
        m_edtNote->installEventFilter(this);
    }
    header->setColumnStretch(1, 1);
    header->setColumnStretch(4, 1);
    header->setColumnStretch(7, 1);
    form()->addRow(header);
    FieldLimits::bind(m_edtRemark, k.header, k.remarkColumn ? k.remarkColumn : k.noteColumn,
                      u(tx.remarkLabel));
    m_edtRemark->installEventFilter(this);

    makeGrid();
    makeBillButtons();
    makeMenuAndConnections();
    chainTabOrder(chain);
    resize(960, 600);
}

void TfrmMoneyBill::fillLists()
{
    // Rebuilt on every drop-down: accounts added or stopped meanwhile show as they are now.
    // The bill's own account stays chosen even when it was stopped since.
    const QString current = m_cbbBank->currentText();
    QStringList items;
    try {
        for (const Banks::Bank &b : Banks::pickable(dm().ADOCon()))
            items << bankText(b.id, b.name, b.code);
    } catch (const DbError &e) {
        ShowError(e.text());
        return;
    }
    if (!current.isEmpty() && !items.contains(current))
        items.prepend(current);
    const QSignalBlocker block(m_cbbBank);
    m_cbbBank->clear();
    m_cbbBank->addItems(items);
    m_cbbBank->setCurrentIndex(current.isEmpty() ? -1 : int(items.indexOf(current)));
}

int TfrmMoneyBill::bankId() const
{
    const QString text = m_cbbBank->currentText().trimmed();
    return text.isEmpty() ? -1 : CodeToInt(text);
}

bool TfrmMoneyBill::NewBill()
{
    m_dDate->setDate(QDate::currentDate());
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
    if (!chosen || chosen->isEmpty())
        return;
    m_edtCustom->setText(*chosen);
    m_edtRemark->setFocus();
}

void TfrmMoneyBill::putFigures(int row, const MoneyStore::SettledFigures &f)
{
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
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (cell(r, KeyColumn) == key) {
            ShowWarning(settles() ? QStringLiteral("本单据【单据编号：%1】已经存在于列表中，请重新选择。").arg(key)
                                  : QStringLiteral("表格中已存在相同的行信息，请重新选择。"));
            return false;
        }
    }
    try {
        if (settles()) {
            const auto f = MoneyStore::settledFigures(dm().ADOCon(), m_kind, key);
            if (!f)
                return false;
            setCell(row, KeyColumn, key);
            putFigures(row, *f);
            // The proposal settles what is open.
            setCell(row, amountColumn(), f->open.toString(4));
        } else {
            // A fee item deleted after the picker was filled writes nothing.
            if (!FeeItems::exists(dm().ADOCon(), key))
                return false;
            setCell(row, KeyColumn, key);
        }
    } catch (const DbError &e) {
        ShowError(e.text());
        return false;
    }
    recompute();
    return true;
}

void TfrmMoneyBill::pickLine()
{
    if (m_opt == TOpType::otView)
        return;
    const int row = std::max(0, m_grid->currentRow());
    QString key;
    if (settles()) {
        if (m_edtCustom->text().trimmed().isEmpty()) {
            ShowWarning(QStringLiteral("请选择往来单位。"));
            return;
        }
        if (!BillPickers::bill())
            return;
        const QString type = info().partners == PartnerSide::Supplier ? QStringLiteral("IN") : QStringLiteral("OUT");
        key = BillPickers::bill()(this, type, TextBefore(m_edtCustom->text(), QStringLiteral(")")));
    } else {
        if (!BillPickers::fee())
            return;
        key = BillPickers::fee()(this);
    }
    if (FillSpToGrid(key, row)) {
        m_grid->setFocus();
        m_grid->setCurrentCell(row, amountColumn());
    }
}

bool TfrmMoneyBill::checkHeader()
{
    const BillEntryTexts &tx = texts();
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
        h.unitCode = TextBefore(m_edtCustom->text(), QStringLiteral(")")).trimmed();
        h.unitName = TextAfter(m_edtCustom->text(), QStringLiteral(")")).trimmed();
    }
    return h;
}

QString TfrmMoneyBill::storeBill(bool asChange)
{
    const QSqlDatabase db = dm().ADOCon();
    if (!asChange)
        return MoneyStore::saveNew(db, m_kind, headerFromInputs(), lines().moneyLines(), appState().CurUserName);
    MoneyStore::saveChange(db, m_kind, headerFromInputs(), lines().moneyLines(), appState().CurUserName);
    return edtCode()->text().trimmed();
}

bool TfrmMoneyBill::load(const QString &code)
{
    std::optional<MoneyStore::Bill> bill;
    QList<std::optional<MoneyStore::SettledFigures>> figures;
    try {
        bill = MoneyStore::load(dm().ADOCon(), m_kind, code);
        if (bill && settles()) {
            for (const MoneyStore::Line &l : bill->lines)
                figures << MoneyStore::settledFigures(dm().ADOCon(), m_kind, l.ref);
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

bool TfrmMoneyBill::enterOn(QObject *watched)
{
    if (m_edtCustom && watched == m_edtCustom) {
        selectPartner();
        return true;
    }
    if (m_edtNote && watched == m_edtNote) {
        m_edtRemark->setFocus();
        return true;
    }
    if (watched == m_edtRemark) {
        goToFirstLine();
        return true;
    }
    return false;
}
