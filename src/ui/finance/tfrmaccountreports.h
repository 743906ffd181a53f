#pragma once

#include "ui/common/services.h"

#include "core/finance/accountreports.h"
#include "core/printing/tbilltype.h"
#include "ui/forms/base/tfrmbasequerymanager.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class PickCombo;

// What one receivable or payable report window says and prints.
struct AccountReportTexts
{
    const char *className, *caption, *moduleKey;
    TBillType printKind;
    const char *failed; // prefix of a failed report
    const char *noRow;  // viewing with no row
};

// The receivable and payable reports: a date range, "生成报表", a query and its columns from
// AccountReports, read in one snapshot; printing prints what the grid shows.
class TfrmAccountReport : public TfrmBaseQueryLeftManager
{
    Q_OBJECT
public:
    void RefreshRecord() override;
    void ViewRecord() override;
    void PrintRecord() override;

    // Optional filters; null when the window has none.
    QCheckBox *btnUnit = nullptr, *btnMan = nullptr;
    PickCombo *cbbUnit = nullptr, *cbbMan = nullptr;
    QRadioButton *rbConfirmed = nullptr, *rbSaved = nullptr, *rbAll = nullptr;

protected:
    TfrmAccountReport(Services &services, const AccountReportTexts &texts, AccountReports::Side side, QWidget *parent);
    virtual AccountReports::Report report() const = 0;
    void addPartnerAndMan();
    void addStateButtons();
    void start(); // the current month, first refresh
    QString partnerCode() const;
    QString manName() const;
    AccountReports::State state() const;

    const AccountReportTexts &m_texts;
    AccountReports::Side m_side;
};

// "应收客户账款总帐" / "应付供应商账款总帐"
class TfrmAccountSum : public TfrmAccountReport
{
    Q_OBJECT
public:
    TfrmAccountSum(Services &services, AccountReports::Side side, QWidget *parent);

protected:
    AccountReports::Report report() const override;
};

class TfrmYsSum : public TfrmAccountSum
{
public:
    explicit TfrmYsSum(Services &services, QWidget *parent = nullptr)
        : TfrmAccountSum(services, AccountReports::Side::Receivable, parent)
    {
    }
};
class TfrmYfSum : public TfrmAccountSum
{
public:
    explicit TfrmYfSum(Services &services, QWidget *parent = nullptr)
        : TfrmAccountSum(services, AccountReports::Side::Payable, parent)
    {
    }
};

// "应收往来账款对账单" / "应付往来账款对账单": the open bills one by one.
class TfrmAccountCount : public TfrmAccountReport
{
    Q_OBJECT
public:
    TfrmAccountCount(Services &services, AccountReports::Side side, QWidget *parent);

protected:
    AccountReports::Report report() const override;
};

class TfrmYsGetCount : public TfrmAccountCount
{
public:
    explicit TfrmYsGetCount(Services &services, QWidget *parent = nullptr)
        : TfrmAccountCount(services, AccountReports::Side::Receivable, parent)
    {
    }
};
class TfrmYfPayCount : public TfrmAccountCount
{
public:
    explicit TfrmYfPayCount(Services &services, QWidget *parent = nullptr)
        : TfrmAccountCount(services, AccountReports::Side::Payable, parent)
    {
    }
};

// Payment or receipt lines ("采购付款单据明细", "销售收款单明细") or bills ("付款单据统计报表",
// "收款单据统计报表").
class TfrmSettleReport : public TfrmAccountReport
{
    Q_OBJECT
public:
    TfrmSettleReport(Services &services, AccountReports::Side side, bool lines, QWidget *parent);

protected:
    AccountReports::Report report() const override;

private:
    bool m_lines;
};

class TfrmJHFKDetail : public TfrmSettleReport
{
public:
    explicit TfrmJHFKDetail(Services &services, QWidget *parent = nullptr)
        : TfrmSettleReport(services, AccountReports::Side::Payable, true, parent)
    {
    }
};
class TfrmFKDJDetail : public TfrmSettleReport
{
public:
    explicit TfrmFKDJDetail(Services &services, QWidget *parent = nullptr)
        : TfrmSettleReport(services, AccountReports::Side::Payable, false, parent)
    {
    }
};
class TfrmSXSKDetail : public TfrmSettleReport
{
public:
    explicit TfrmSXSKDetail(Services &services, QWidget *parent = nullptr)
        : TfrmSettleReport(services, AccountReports::Side::Receivable, true, parent)
    {
    }
};
class TfrmSKDJDetail : public TfrmSettleReport
{
public:
    explicit TfrmSKDJDetail(Services &services, QWidget *parent = nullptr)
        : TfrmSettleReport(services, AccountReports::Side::Receivable, false, parent)
    {
    }
};
