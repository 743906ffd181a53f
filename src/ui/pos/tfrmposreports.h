#pragma once

#include "ui/common/services.h"

#include "core/pos/posreports.h"
#include "core/printing/tbilltype.h"
#include "ui/forms/base/tfrmbasequerymanager.h"

#include <optional>

class QComboBox;
class QRadioButton;

// The front-desk reports: a date range, "生成报表" and "    刷新    " run the report's query;
// printing prints what the grid shows under the report's print kind. A report without one
// prints its own way (PrintRecord overridden).
class TfrmPosReport : public TfrmBaseQueryLeftManager
{
    Q_OBJECT
public:
    void RefreshRecord() override;
    void PrintRecord() override;

protected:
    TfrmPosReport(Services &services, const QString &moduleKey, const QString &className,
                  const QString &caption, std::optional<TBillType> printKind,
                  const QString &errorPrefix, QWidget *parent);
    virtual PosReports::Report report() const = 0;
    void addLeftRow(QWidget *w);
    void start(); // the current month, first refresh

private:
    std::optional<TBillType> m_printKind;
    QString m_errorPrefix;
};

// "前台销售明细报表"
class TfrmPosSXCHDetail : public TfrmPosReport
{
    Q_OBJECT
public:
    explicit TfrmPosSXCHDetail(Services &services, QWidget *parent = nullptr);
    QRadioButton *rbPaid, *rbHeld, *rbAll;

protected:
    PosReports::Report report() const override;
};

// "前台销售日报表"
class TfrmPosDay : public TfrmPosReport
{
    Q_OBJECT
public:
    explicit TfrmPosDay(Services &services, QWidget *parent = nullptr);

protected:
    PosReports::Report report() const override;
};

// "前台销售月报表"
class TfrmPosMonth : public TfrmPosReport
{
    Q_OBJECT
public:
    explicit TfrmPosMonth(Services &services, QWidget *parent = nullptr);
    QComboBox *cbbMonth;

protected:
    PosReports::Report report() const override;
};

// "前台交班记录": the shifts opened in the period. Enter (查看) shows the chosen shift's report;
// 打印 prints it by the front-desk settings' route (the receipt printer or paper).
class TfrmPosShifts : public TfrmPosReport
{
    Q_OBJECT
public:
    explicit TfrmPosShifts(Services &services, QWidget *parent = nullptr);
    void ViewRecord() override;
    void PrintRecord() override;

protected:
    PosReports::Report report() const override;

private:
    int currentShift();
};
