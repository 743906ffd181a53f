/*
 * Builds and drives the trade bill window. The constructor lays out the trade header with a
 * partner picker, the scan row, the grid and the bill buttons; readLists fills the warehouse
 * combo, and NewBill and load fill the inputs. The partner field holds "code)name". The partner's
 * address, phone and contact person live in members rather than widgets; partnerChosen and load
 * set them, and headerFromInputs writes them into the stored header.
 */
#include "tfrmtradebill.h"

#include "core/app/appstate.h"
#include "core/bills/billlines.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/masterdata/partners.h"
#include "core/masterdata/warehouses.h"
#include "core/util/routines.h"
#include "ui/common/services.h"
#include "ui/common/datafill.h"
#include "ui/common/fieldlimits.h"
#include "ui/common/listcombo.h"
#include "ui/common/prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

TfrmTradeBill::TfrmTradeBill(Services &services, BillKind kind, QWidget *parent) : TfrmGoodsBillBase(services, kind, parent)
{
    buildHeader(BillHeader::trade());
    m_cbbStock = headerField<QComboBox>(HeaderField::Warehouse);
    m_edtCustom = headerField<QLineEdit>(HeaderField::Partner);
    m_btnSelectCustom = pickButton(HeaderField::Partner);
    m_edtDBillCode = headerField<QLineEdit>(HeaderField::OrderNo);
    m_edtFpCode = headerField<QLineEdit>(HeaderField::Invoice);
    m_edtRemark = headerField<QLineEdit>(HeaderField::Remark);
    // Enter goes on to the warehouse once a partner is chosen, as after the employee.
    setPicker(
        HeaderField::Partner, [this] { if (selectPartner()) enterAfter(HeaderField::Partner); },
        [this] { selectPartner(); });

    auto *scanRow = new QHBoxLayout;
    makeScanPanel(true);
    makeSelectGoodsButton();
    scanRow->addWidget(m_btnSelectSP);
    scanRow->addWidget(m_btnScan);
    scanRow->addWidget(m_pnlSn);
    scanRow->addStretch();
    form()->addRow(scanRow);

    makeGrid();
    makeBillButtons();
    makeMenuAndConnections();
    chainTabOrder(scanTools());
    resize(1000, 640);
}

// Returns the warehouse count, or -1 after a read failure, with the combo untouched.
int TfrmTradeBill::readLists()
{
    const QString current = m_cbbStock->currentText();
    QStringList warehouses;
    try {
        warehouses = Warehouses::entries(session().db());
    } catch (const DbError &e) {
        ShowError(QStringLiteral("读取仓库列表失败：") + e.text());
        return -1;
    }
    m_cbbStock->clear();
    m_cbbStock->addItems(warehouses);
    // A warehouse no longer in the list gives index -1 and clears the selection; unlike the stock
    // bill, it is not added back.
    m_cbbStock->setCurrentIndex(m_cbbStock->findText(current));
    return int(warehouses.size());
}

bool TfrmTradeBill::NewBill()
{
    if (!drawBillCode())
        return false;
    forgetUnknownScans();
    // The discount starts at 1 until a partner is chosen; partnerChosen replaces it with that
    // partner's price value.
    m_discount = Money::fromInt(1);
    m_cusAddr.clear();
    m_cusPhone.clear();
    m_cusMan.clear();
    m_dDate->setDate(QDate::currentDate());
    for (QLineEdit *e : {m_edtCustom, m_edtDBillCode, m_edtRemark, m_edtFpCode})
        e->clear();
    m_cbbStock->setCurrentIndex(-1);
    clearLines();
    return true;
}

bool TfrmTradeBill::load(const QString &code)
{
    const std::optional<BillStore::Bill> bill = fetchBill(code);
    if (!bill)
        return false;
    fillLists();
    const BillStore::Header &h = bill->header;
    edtCode()->setText(h.code.trimmed());
    m_dDate->setDate(h.date.isValid() ? h.date : QDate::currentDate());
    showEmployee({h.manCode, h.man});
    m_edtDBillCode->setText(h.dBillCode);
    // The partner is shown as "code)name", the form that headerFromInputs and partnerChosen split
    // at ")".
    m_edtCustom->setText(h.unitCode + QLatin1Char(')') + h.unitName);
    m_cbbStock->setCurrentText(session().data().GetCKInfo(h.ckId));
    m_edtRemark->setText(h.note);
    m_edtFpCode->setText(h.fpCode);
    m_cusAddr = h.unitAddr;
    m_cusPhone = h.unitPhone;
    m_cusMan = h.unitMan;
    // A loaded bill starts from a discount of 1, not the partner's, until a partner is chosen
    // again.
    m_discount = Money::fromInt(1);
    showLines(bill->lines);
    return true;
}

bool TfrmTradeBill::checkHeader()
{
    const BillEntryTexts &tx = texts();
    if (m_edtCustom->text().trimmed().isEmpty()) {
        ShowWarning(u(tx.noPartner));
        // An empty partner opens the picker straight away.
        selectPartner();
        return false;
    }
    if (m_cbbStock->currentText().trimmed().isEmpty()) {
        ShowWarning(u(tx.noStock));
        m_cbbStock->showPopup();
        return false;
    }
    return true;
}

BillStore::Header TfrmTradeBill::headerFromInputs() const
{
    BillStore::Header h = headerStart();
    h.unitCode = TextBefore(m_edtCustom->text(), QStringLiteral(")")).trimmed();
    h.unitName = TextAfter(m_edtCustom->text(), QStringLiteral(")")).trimmed();
    h.unitAddr = m_cusAddr;
    h.unitPhone = m_cusPhone;
    h.unitMan = m_cusMan;
    // A warehouse key that does not parse as an integer, an empty one included, is stored as 0.
    h.ckId = TextBefore(m_cbbStock->currentText(), QStringLiteral(")")).trimmed().toInt();
    h.dBillCode = m_edtDBillCode->text().trimmed();
    h.fpCode = m_edtFpCode->text().trimmed();
    h.note = m_edtRemark->text().trimmed();
    return h;
}

void TfrmTradeBill::partnerChosen(const QString &entry)
{
    m_edtCustom->setText(entry);
    const QString code = TextBefore(entry, QStringLiteral(")")).trimmed();
    try {
        // If no partner matches the code, the address, phone, contact and discount keep their
        // previous values, though the entry text has already been replaced.
        if (const std::optional<Partners::Partner> p = Partners::load(session().db(), code)) {
            m_cusAddr = p->addr.trimmed();
            m_discount = p->price;
            m_cusPhone = p->phone.trimmed();
            m_cusMan = p->man.trimmed();
        }
    } catch (const DbError &e) {
        // A read failure is reported, but the chosen entry stays in the partner field.
        ShowError(e.text());
    }
}

bool TfrmTradeBill::selectPartner()
{
    // In view mode nothing can be picked, and the result is false.
    if (m_opt == TOpType::otView)
        return false;
    const std::optional<QString> chosen = pickPartner();
    if (chosen)
        partnerChosen(*chosen);
    return chosen.has_value();
}
