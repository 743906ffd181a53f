/*
 * Builds and drives the entry window shared by the partnerless stock bills. The constructor lays
 * out the stock header, a row with the goods button and, where the kind takes barcodes, the scan
 * tools, then the grid and bill buttons. readLists fills the warehouse and type combos, NewBill
 * and load fill the inputs, and checkHeader and headerFromInputs validate them and turn them into
 * a stored header. Combo entries read as "key)name". m_loading marks changes the code makes
 * itself, so a stocktake's warehouse handler does not re-read recorded quantities while the window
 * is filling.
 */
#include "tfrmstockbill.h"

#include "core/app/appstate.h"
#include "core/bills/billlines.h"
#include "core/data/database.h"
#include "core/bills/stockposting.h"
#include "core/data/tdm.h"
#include "core/masterdata/namelist.h"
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

#include <functional>

namespace {


// Split a combo entry at its ")": for "3)Main" keyOf gives "3" and nameOf "Main". An unselected
// combo gives an empty key, which checkHeader and refreshSystemQuantities treat as no warehouse
// chosen.
QString keyOf(const QComboBox *c) { return TextBefore(c->currentText(), QStringLiteral(")")).trimmed(); }
QString nameOf(const QComboBox *c) { return TextAfter(c->currentText(), QStringLiteral(")")).trimmed(); }

// Shows `text` in a list combo, adding it when the list no longer holds it (a type or warehouse
// renamed or removed since the bill was stored keeps its stored text).
void showText(QComboBox *c, const QString &text)
{
    // Blank text clears the selection instead of adding an empty item.
    if (text.trimmed().isEmpty()) {
        c->setCurrentIndex(-1);
        return;
    }
    // A trimmed text the list lacks is appended and becomes the last index, so the stored text
    // still shows.
    int i = c->findText(text.trimmed());
    if (i < 0) {
        c->addItem(text.trimmed());
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

} // namespace

TfrmStockBill::TfrmStockBill(Services &services, BillKind kind, QWidget *parent)
    : TfrmGoodsBillBase(services, kind, parent)
{
    const BillKindInfo &k = info();
    buildHeader(BillHeader::stock());
    m_cbbStock = headerField<QComboBox>(HeaderField::Warehouse);
    m_cbbOutCK = headerField<QComboBox>(HeaderField::OutWarehouse);
    m_cbbType = headerField<QComboBox>(HeaderField::InOutType);
    m_edtNote = headerField<QLineEdit>(HeaderField::Note);
    m_edtRemark = headerField<QLineEdit>(HeaderField::Remark);

    auto *scanRow = new QHBoxLayout;
    makeSelectGoodsButton();
    scanRow->addWidget(m_btnSelectSP);
    // Only kinds that take barcodes get the scan button and serial panel; the others have just the
    // goods button in this row.
    if (k.takesBarcodes) {
        makeScanPanel(false);
        scanRow->addWidget(m_btnScan);
        scanRow->addWidget(m_pnlSn);
    }
    scanRow->addStretch();
    form()->addRow(scanRow);

    makeGrid();
    makeBillButtons();
    makeMenuAndConnections();
    // The recorded quantities of a stocktake belong to its warehouse: choosing another one
    // reads them again, so a difference is never taken against the wrong warehouse.
    if (counting()) {
        connect(m_cbbStock, &QComboBox::currentIndexChanged, this, [this] {
            // readLists, NewBill and load set m_loading while they change the combo, so filling
            // the window triggers no re-read.
            if (!m_loading)
                refreshSystemQuantities();
        });
        // A stocktake line shows what its own colour and size hold.
        connect(this, &TfrmBillBase::cellPicked, this, &TfrmStockBill::refreshSystemQuantities);
    }
    chainTabOrder(scanTools());
    resize(1000, 640);
}

bool TfrmStockBill::counting() const
{
    return BillKinds::info(m_kind).lineKind == LineKind::Count;
}

void TfrmStockBill::refreshSystemQuantities()
{
    // With no warehouse chosen there is nothing to read, so the lines keep what they show.
    if (keyOf(m_cbbStock).isEmpty())
        return;
    try {
        // A DbError stops the loop, leaving earlier rows updated and later ones as they were;
        // recompute still runs so the differences match what the rows now show.
        for (int r = 0; r < m_grid->rowCount(); ++r) {
            if (lineInUse(r))
                setCell(r, ColSysQty, recordedQuantity(cell(r, ColSpCode), cell(r, ColColor),
                                                     cell(r, ColSize)).shortString());
        }
    } catch (const DbError &e) {
        ShowError(e.text());
    }
    recompute();
}

int TfrmStockBill::readLists()
{
    // The current texts are taken before the combos are cleared so showText can select them again,
    // adding them if the new lists lack them.
    const QString stock = m_cbbStock->currentText();
    const QString out = m_cbbOutCK ? m_cbbOutCK->currentText() : QString();
    QStringList warehouses, types;
    try {
        warehouses = Warehouses::entries(session().db());
        if (m_cbbType)
            types = NameList::names(session().db(), NameList::InOutTypes);
    } catch (const DbError &e) {
        // The lists keep what they held; the operator learns why they did not refresh.
        ShowError(QStringLiteral("读取仓库和出入库类型失败：") + e.text());
        // Returns the warehouse count, or -1 after a read failure, with the combos left untouched.
        return -1;
    }
    // The previous flag is restored rather than cleared, so a caller that had already set
    // m_loading keeps it set.
    const bool wasLoading = m_loading;
    m_loading = true;
    for (QComboBox *c : {m_cbbStock, m_cbbOutCK}) {
        if (!c)
            continue;
        const QString current = c == m_cbbStock ? stock : out;
        c->clear();
        c->addItems(warehouses);
        showText(c, current);
    }
    if (m_cbbType) {
        const QString current = m_cbbType->currentText();
        m_cbbType->clear();
        m_cbbType->addItems(types);
        showText(m_cbbType, current);
    }
    m_loading = wasLoading;
    return int(warehouses.size());
}

bool TfrmStockBill::NewBill()
{
    if (!drawBillCode())
        return false;
    forgetUnknownScans();
    m_dDate->setDate(QDate::currentDate());
    showEmployee({});
    // The note field is absent on a transfer, where only the remark edit exists.
    if (m_edtNote)
        m_edtNote->clear();
    m_edtRemark->clear();
    m_loading = true;
    for (QComboBox *c : {m_cbbStock, m_cbbOutCK, m_cbbType}) {
        if (c)
            c->setCurrentIndex(-1);
    }
    m_loading = false;
    clearLines();
    return true;
}

bool TfrmStockBill::load(const QString &code)
{
    const std::optional<BillStore::Bill> bill = fetchBill(code);
    if (!bill)
        return false;
    // The lists are refilled before the stored texts are shown, so showText compares against
    // current entries.
    fillLists();
    m_loading = true;
    const BillStore::Header &h = bill->header;
    // A transfer keeps its two warehouses in inCk and outCk; the other kinds use ckId alone.
    const bool transfer = BillKinds::info(m_kind).transfer;
    edtCode()->setText(h.code.trimmed());
    m_dDate->setDate(h.date.isValid() ? h.date : QDate::currentDate());
    showEmployee({h.manCode, h.man});
    if (m_edtNote) {
        m_edtNote->setText(h.note);
        m_edtRemark->setText(h.remark);
    } else {
        // Without a note field the remark edit shows the header's note, the same mapping
        // headerFromInputs uses when saving.
        m_edtRemark->setText(h.note);
    }
    if (transfer) {
        showText(m_cbbStock, session().data().GetCKInfo(h.inCk));
        showText(m_cbbOutCK, session().data().GetCKInfo(h.outCk));
    } else {
        showText(m_cbbStock, session().data().GetCKInfo(h.ckId));
    }
    if (m_cbbType)
        showText(m_cbbType, h.inOutType);
    showLines(bill->lines);
    // A stored stock bill's total shows in short form, as its lines' figures do.
    if (m_edtMoney)
        m_edtMoney->setText(lines().total().shortString());
    m_loading = false;
    return true;
}

bool TfrmStockBill::checkHeader()
{
    const BillEntryTexts &f = texts();
    // The checks run in order: warehouse, out warehouse, the two being distinct, then type. The
    // first failure warns and, where there is a list, opens it.
    if (keyOf(m_cbbStock).isEmpty()) {
        ShowWarning(u(f.noStock));
        m_cbbStock->showPopup();
        return false;
    }
    if (m_cbbOutCK) {
        if (keyOf(m_cbbOutCK).isEmpty()) {
            ShowWarning(u(f.noOutStock));
            m_cbbOutCK->showPopup();
            return false;
        }
        // Keys are compared, so "3)A" and "3)B" count as the same warehouse.
        if (keyOf(m_cbbOutCK) == keyOf(m_cbbStock)) {
            ShowWarning(QStringLiteral("调出与调入仓库相同，不能执行操作，请重新选择。"));
            return false;
        }
    }
    if (m_cbbType && m_cbbType->currentText().trimmed().isEmpty()) {
        ShowWarning(u(f.noType));
        m_cbbType->showPopup();
        return false;
    }
    return true;
}

BillStore::Header TfrmStockBill::headerFromInputs() const
{
    BillStore::Header h = headerStart();
    if (m_edtNote) {
        h.note = m_edtNote->text().trimmed();
        h.remark = m_edtRemark->text().trimmed();
    } else {
        h.note = m_edtRemark->text().trimmed();
    }
    // A transfer is recognised here by the out-warehouse combo existing. A key that does not parse
    // as an integer, an empty one included, becomes 0 through toInt.
    if (m_cbbOutCK) {
        h.inCk = keyOf(m_cbbStock).toInt();
        h.inCkName = nameOf(m_cbbStock);
        h.outCk = keyOf(m_cbbOutCK).toInt();
        h.outCkName = nameOf(m_cbbOutCK);
    } else {
        h.ckId = keyOf(m_cbbStock).toInt();
    }
    if (m_cbbType)
        h.inOutType = m_cbbType->currentText().trimmed();
    return h;
}
