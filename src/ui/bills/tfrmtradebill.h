#pragma once

#include "ui/common/services.h"

#include "ui/bills/tfrmgoodsbillbase.h"

// The entry window of a trade bill (purchase receipt and, on the same frame, purchase return,
// sales and sales return): header, partner, warehouse and a line grid with quantity, price,
// discount and amount; saved as a draft, then confirmed.
class TfrmTradeBill : public TfrmGoodsBillBase
{
    Q_OBJECT
public:
    // The grid's columns, as the line-kind table places them.
    static constexpr int ColQty = LineKinds::columnOf(LineKind::Trade, LineField::Quantity),
                         ColPrice = LineKinds::columnOf(LineKind::Trade, LineField::Price),
                         ColJK = LineKinds::columnOf(LineKind::Trade, LineField::Discount),
                         ColJKPrice = LineKinds::columnOf(LineKind::Trade, LineField::DiscountPrice),
                         ColMoney = LineKinds::columnOf(LineKind::Trade, LineField::Amount),
                         ColNote = LineKinds::columnOf(LineKind::Trade, LineField::Note);

    TfrmTradeBill(Services &services, BillKind kind, QWidget *parent = nullptr);

    bool NewBill() override;
    bool selectPartner();

    QLineEdit *edtCustomName() const { return m_edtCustom; }

protected:
    bool checkHeader() override;
    BillStore::Header headerFromInputs() const;
    QString storeBill(bool asChange) override { return storeGoods(headerFromInputs(), asChange); }
    int readLists();
    void fillLists() override { fillListsWith([this] { return readLists(); }); }
    bool load(const QString &code) override;

private:
    void partnerChosen(const QString &entry);

    QString m_cusAddr, m_cusPhone, m_cusMan;
    QLineEdit *m_edtCustom, *m_edtDBillCode, *m_edtFpCode, *m_edtRemark;
    QPushButton *m_btnSelectCustom;
};

// The four trade bills under their own names.
class TfrmCKJHBill : public TfrmTradeBill
{
public:
    explicit TfrmCKJHBill(Services &services, QWidget *parent = nullptr) : TfrmTradeBill(services, BillKind::CKJH, parent) {}
};
class TfrmCKTHBill : public TfrmTradeBill
{
public:
    explicit TfrmCKTHBill(Services &services, QWidget *parent = nullptr) : TfrmTradeBill(services, BillKind::CKTH, parent) {}
};
class TfrmSXCHBill : public TfrmTradeBill
{
public:
    explicit TfrmSXCHBill(Services &services, QWidget *parent = nullptr) : TfrmTradeBill(services, BillKind::SXCH, parent) {}
};
class TfrmSXTHBill : public TfrmTradeBill
{
public:
    explicit TfrmSXTHBill(Services &services, QWidget *parent = nullptr) : TfrmTradeBill(services, BillKind::SXTH, parent) {}
};
