#pragma once

#include "ui/common/services.h"

#include "ui/bills/tfrmgoodsbillbase.h"

// The entry window of the goods bills without a partner: other stock-in, other stock-out,
// warehouse transfer and stocktake. One window for the four; what differs between them (the
// header fields and texts, the grid of the line kind) comes from the bill tables. Saved as a
// draft, then confirmed.
class TfrmStockBill : public TfrmGoodsBillBase
{
    Q_OBJECT
public:
    // The grid's columns, as the line-kind table places them: quantity, price and amount on
    // the stock bills, counted, recorded and difference on a stocktake.
    static constexpr int ColQty = LineKinds::columnOf(LineKind::Stock, LineField::Quantity),
                         ColPrice = LineKinds::columnOf(LineKind::Stock, LineField::Price),
                         ColMoney = LineKinds::columnOf(LineKind::Stock, LineField::Amount),
                         ColNote = LineKinds::columnOf(LineKind::Stock, LineField::Note),
                         ColPDQty = LineKinds::columnOf(LineKind::Count, LineField::Counted),
                         ColSysQty = LineKinds::columnOf(LineKind::Count, LineField::Recorded),
                         ColDiff = LineKinds::columnOf(LineKind::Count, LineField::Difference);

    TfrmStockBill(Services &services, BillKind kind, QWidget *parent = nullptr);

    bool NewBill() override;

    QLineEdit *edtNote() const { return m_edtNote; }     // nullptr on a transfer
    QLineEdit *edtRemark() const { return m_edtRemark; }
    QComboBox *cbbOutCK() const { return m_cbbOutCK; }   // nullptr but on a transfer
    QComboBox *cbbType() const { return m_cbbType; }     // nullptr without an in/out type

protected:
    bool checkHeader() override;
    BillStore::Header headerFromInputs() const;
    QString storeBill(bool asChange) override { return storeGoods(headerFromInputs(), asChange); }
    int readLists();
    void fillLists() override { fillListsWith([this] { return readLists(); }); }
    bool load(const QString &code) override;

private:
    bool counting() const;
    void refreshSystemQuantities();

    bool m_loading = false;
    QLineEdit *m_edtNote = nullptr;
    QLineEdit *m_edtRemark;
    QComboBox *m_cbbOutCK = nullptr;
    QComboBox *m_cbbType = nullptr;
};

// The four windows under their own names.
class TfrmSPRKBill : public TfrmStockBill
{
public:
    explicit TfrmSPRKBill(Services &services, QWidget *parent = nullptr) : TfrmStockBill(services, BillKind::SPRK, parent) {}
};
class TfrmSPCKBill : public TfrmStockBill
{
public:
    explicit TfrmSPCKBill(Services &services, QWidget *parent = nullptr) : TfrmStockBill(services, BillKind::SPCK, parent) {}
};
class TfrmCKDBBill : public TfrmStockBill
{
public:
    explicit TfrmCKDBBill(Services &services, QWidget *parent = nullptr) : TfrmStockBill(services, BillKind::CKDB, parent) {}
};
class TfrmKCPDBill : public TfrmStockBill
{
public:
    explicit TfrmKCPDBill(Services &services, QWidget *parent = nullptr) : TfrmStockBill(services, BillKind::KCPD, parent) {}
};
