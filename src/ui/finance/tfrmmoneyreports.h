#pragma once

#include "ui/common/services.h"

#include "core/bills/billkinds.h"
#include "ui/forms/base/tfrmbasequerymanager.h"

class QCheckBox;
class QComboBox;
class QLabel;

// What the income and expense line reports say: one row per fee-bill kind.
struct FeeReportTexts
{
    BillKind kind;
    const char *className, *caption, *moduleKey;
    const char *amountTitle;
    const char *noRow;  // viewing with no row
    const char *failed; // prefix of a failed report
    TBillType printKind;
};

// The lines of the income or expense bills of a period, saved and confirmed alike, optionally
// of one employee and one fee item.
class TfrmFeeDetail : public TfrmBaseQueryLeftManager
{
    Q_OBJECT
public:
    TfrmFeeDetail(Services &services, BillKind kind, QWidget *parent = nullptr);

    void RefreshRecord() override;
    void ViewRecord() override;
    void PrintRecord() override;

    QComboBox *cbbMan() const { return m_cbbMan; }
    QComboBox *cbbFee() const { return m_cbbFee; }

private:
    const FeeReportTexts &m_texts;
    QCheckBox *m_btnMan, *m_btnFee;
    QComboBox *m_cbbMan, *m_cbbFee;
};

class TfrmZCDJDetail : public TfrmFeeDetail
{
public:
    explicit TfrmZCDJDetail(Services &services, QWidget *parent = nullptr) : TfrmFeeDetail(services, BillKind::ZCDJ, parent) {}
};
class TfrmSRDJDetail : public TfrmFeeDetail
{
public:
    explicit TfrmSRDJDetail(Services &services, QWidget *parent = nullptr) : TfrmFeeDetail(services, BillKind::SRDJ, parent) {}
};

// "银行帐户收支明细": every confirmed income, expense, receipt and payment of a period, one
// row per bill, signed as it moved its account, after an opening row per account and with the
// balance after each; all accounts or one. Warns when an account's stored movement disagrees
// with its confirmed bills.
class TfrmBankDetail : public TfrmBaseQueryLeftManager
{
    Q_OBJECT
public:
    explicit TfrmBankDetail(Services &services, QWidget *parent = nullptr);

    void RefreshRecord() override;
    void PrintRecord() override;
    QComboBox *cbbBank() const { return m_cbbBank; }
    QLabel *lblCheck() const { return m_lblCheck; }

private:
    QComboBox *m_cbbBank;
    QLabel *m_lblCheck;
};
