#pragma once

#include "ui/common/services.h"

#include "core/reports/salesreports.h"
#include "ui/reports/tfrmstatreport.h"

class QComboBox;
class QLabel;
class QRadioButton;

// The sales statistics by day, month and year: sales (wholesale and front desk) or returns,
// with every filter of the panel. The day report also groups by size or by colour.
class TfrmSaleStat : public TfrmStatReport
{
    Q_OBJECT
public:
    QRadioButton *btnSXCH = nullptr, *btnSXTH = nullptr;
    QComboBox *cbbPreset = nullptr;   // the month or year presets
    QComboBox *cbbGrouping = nullptr; // the day report's "统计方式"

protected:
    TfrmSaleStat(Services &services, const Texts &texts, SalesReports::Grouping grouping, const char *salesCaption,
                 const char *returnsCaption, QWidget *parent);
    Reports::Report report() const override;
    void addPresets(const QStringList &names);

private:
    SalesReports::Grouping m_grouping;
};

// "每日销售报表"
class TfrmDaySale : public TfrmSaleStat
{
    Q_OBJECT
public:
    explicit TfrmDaySale(Services &services, QWidget *parent = nullptr);
};

// "月度销售报表"
class TfrmMonthSale : public TfrmSaleStat
{
    Q_OBJECT
public:
    explicit TfrmMonthSale(Services &services, QWidget *parent = nullptr);
};

// "年终销售报表"
class TfrmYearSale : public TfrmSaleStat
{
    Q_OBJECT
public:
    explicit TfrmYearSale(Services &services, QWidget *parent = nullptr);
};

// "客户销售排行榜": sales less returns per customer, largest first.
class TfrmCustomSale : public TfrmStatReport
{
    Q_OBJECT
public:
    explicit TfrmCustomSale(Services &services, QWidget *parent = nullptr);

protected:
    Reports::Report report() const override;
};

// The profit statistics: sales less returns of the period set against today's average cost
// of each sold line's own stock row, which the window says.
class TfrmCountCos : public TfrmStatReport
{
    Q_OBJECT
public:
    QLabel *lblCostNote;

protected:
    TfrmCountCos(Services &services, const Texts &texts, SalesReports::ProfitBy by, QWidget *parent);
    Reports::Report report() const override;

private:
    SalesReports::ProfitBy m_by;
};

// "商品利润统计报表"
class TfrmCountSpCos : public TfrmCountCos
{
    Q_OBJECT
public:
    explicit TfrmCountSpCos(Services &services, QWidget *parent = nullptr);
};

// "客户利润统计报表"
class TfrmCountCustomCos : public TfrmCountCos
{
    Q_OBJECT
public:
    explicit TfrmCountCustomCos(Services &services, QWidget *parent = nullptr);
};

// "员工销售利润统计"
class TfrmCountEmpCos : public TfrmCountCos
{
    Q_OBJECT
public:
    explicit TfrmCountEmpCos(Services &services, QWidget *parent = nullptr);
};
