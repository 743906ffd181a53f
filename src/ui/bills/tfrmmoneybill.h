#pragma once

#include "ui/common/services.h"

#include "core/bills/moneystore.h"
#include "ui/bills/tfrmbillbase.h"

class QComboBox;

// The entry window of a money bill: a payment or receipt (partner, account, the bills it
// settles) or an income or expense bill (account, fee items). What differs between the four is
// the kind's row, its line grid and its texts.
class TfrmMoneyBill : public TfrmBillBase
{
    Q_OBJECT
public:
    explicit TfrmMoneyBill(Services &services, BillKind kind, QWidget *parent = nullptr);

    bool NewBill() override;
    // The partner of a payment or receipt through the partner picker.
    void selectPartner();
    // Puts a settled bill (by its code) or a fee item (by its name) into `row`; false with the
    // message when it is already in the grid or cannot be found.
    bool FillSpToGrid(const QString &key, int row);

    QLineEdit *edtCustomName() const { return m_edtCustom; } // nullptr for income and expense
    QComboBox *cbbBank() const { return m_cbbBank; }
    QLineEdit *edtNote() const { return m_edtNote; }         // nullptr for payments and receipts
    QLineEdit *edtRemark() const { return m_edtRemark; }

protected:
    bool settles() const { return info().family == BillFamily::Settlement; }
    bool checkHeader() override;
    QString storeBill(bool asChange) override;
    bool load(const QString &code) override;
    void pickLine() override;
    void fillLists() override;

private:
    int amountColumn() const { return lines().columnOf(LineField::Amount); }
    MoneyStore::Header headerFromInputs() const;
    int bankId() const;
    void putFigures(int row, const MoneyStore::SettledFigures &f);

    QLineEdit *m_edtCustom = nullptr;
    QPushButton *m_btnSelectCustom = nullptr;
    QComboBox *m_cbbBank = nullptr;
    QLineEdit *m_edtNote = nullptr;
    QLineEdit *m_edtRemark = nullptr;
};

// The four windows under their own names.
class TfrmJHFKBill : public TfrmMoneyBill
{
public:
    explicit TfrmJHFKBill(Services &services, QWidget *parent = nullptr) : TfrmMoneyBill(services, BillKind::JHFK, parent) {}
};
class TfrmSXSKBill : public TfrmMoneyBill
{
public:
    explicit TfrmSXSKBill(Services &services, QWidget *parent = nullptr) : TfrmMoneyBill(services, BillKind::SXSK, parent) {}
};
class TfrmSRDJBill : public TfrmMoneyBill
{
public:
    explicit TfrmSRDJBill(Services &services, QWidget *parent = nullptr) : TfrmMoneyBill(services, BillKind::SRDJ, parent) {}
};
class TfrmZCDJBill : public TfrmMoneyBill
{
public:
    explicit TfrmZCDJBill(Services &services, QWidget *parent = nullptr) : TfrmMoneyBill(services, BillKind::ZCDJ, parent) {}
};
