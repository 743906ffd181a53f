/*
 * Builds the sales statistics windows and the profit windows on top of TfrmStatReport.
 * TfrmSaleStat adds a sales-or-returns choice to the panel. Its report() takes its grouping from
 * the constructor argument or from the day report's grouping box, and its kind from the checked
 * button. The day, month and year windows each add their own widget before the first run.
 * TfrmCustomSale ranks net sales per customer. The TfrmCountCos family reports profit by goods,
 * partner or employee. Each of these windows runs its first report from its own constructor, after
 * every widget that report() reads exists.
 */
#include "tfrmsalereports.h"

#include "ui/common/datagrid.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QRadioButton>

namespace {

// Every filter but Stock, plus the state buttons and the sales source box.
constexpr int SaleFilters = TfrmStatReport::Unit | TfrmStatReport::Man | TfrmStatReport::SpCode
                            | TfrmStatReport::SpName | TfrmStatReport::SpKg | TfrmStatReport::Color
                            | TfrmStatReport::Size | TfrmStatReport::State | TfrmStatReport::Source;

} // namespace

TfrmSaleStat::TfrmSaleStat(Services &services, const Texts &texts, SalesReports::Grouping grouping, const char *salesCaption,
                           const char *returnsCaption, QWidget *parent)
    : TfrmStatReport(services, texts, SaleFilters, parent), m_grouping(grouping)
{
    btnSXCH = new QRadioButton(QString::fromUtf8(salesCaption), this);
    btnSXCH->setObjectName(QStringLiteral("btnSXCH"));
    btnSXTH = new QRadioButton(QString::fromUtf8(returnsCaption), this);
    btnSXTH->setObjectName(QStringLiteral("btnSXTH"));
    // Sales or returns, never both nor neither: a group of their own, apart from any other
    // choice on the panel.
    auto *kinds = new QButtonGroup(this);
    kinds->setExclusive(true);
    kinds->addButton(btnSXCH);
    kinds->addButton(btnSXTH);
    // Sales is the starting choice, so the first run reports sales.
    btnSXCH->setChecked(true);
    // The buttons go in at rows 2 and 3. A widget that a subclass later inserts at row 2 or above
    // pushes them down, so the day report's grouping box ends up above them and a preset box at
    // row 0 moves every row down one.
    leftForm()->insertRow(2, btnSXCH);
    leftForm()->insertRow(3, btnSXTH);
}

void TfrmSaleStat::addPresets(const QStringList &names)
{
    cbbPreset = new QComboBox(this);
    cbbPreset->setObjectName(QStringLiteral("cbbPreset"));
    cbbPreset->addItems(names);
    leftForm()->insertRow(0, QStringLiteral("快速选择"), cbbPreset);
    // The choice only sets the range; "生成报表" runs the report.
    connect(cbbPreset, &QComboBox::activated, this, [this] {
        const SalesReports::Range r =
            SalesReports::preset(cbbPreset->currentText(), QDate::currentDate(), {beginDate(), endDate()});
        setPeriod(r.from, r.to);
    });
}

Reports::Report TfrmSaleStat::report() const
{
    // Only the day report has cbbGrouping. Index 0 keeps the constructor's grouping (Day), 1 gives
    // Size and 2 gives Colour. The month and year windows always use Month or Year.
    SalesReports::Grouping g = m_grouping;
    if (cbbGrouping && cbbGrouping->currentIndex() == 1)
        g = SalesReports::Grouping::Size;
    else if (cbbGrouping && cbbGrouping->currentIndex() == 2)
        g = SalesReports::Grouping::Color;
    // The exclusive group keeps exactly one button checked, so anything other than returns means
    // sales.
    const SalesReports::Kind kind = btnSXTH->isChecked() ? SalesReports::Kind::Returns : SalesReports::Kind::Sales;
    return SalesReports::sales(engine(), g, kind, beginDate(), endDate(), filters());
}

TfrmDaySale::TfrmDaySale(Services &services, QWidget *parent)
    : TfrmSaleStat(services, {"mmDaySaleReport", "frmDaySale", "每日销售报表", TBillType::btDayReport, "生成日销售报表错误："},
                   SalesReports::Grouping::Day, "销售出货日报表", "销售退货日报表", parent)
{
    cbbGrouping = new QComboBox(this);
    cbbGrouping->setObjectName(QStringLiteral("cbbGrouping"));
    cbbGrouping->addItems({QStringLiteral("按日期"), QStringLiteral("按尺码"), QStringLiteral("按颜色")});
    // The box is created before start(), so the first report reads index 0, "按日期".
    leftForm()->insertRow(2, QStringLiteral("统计方式"), cbbGrouping);
    start();
}

TfrmMonthSale::TfrmMonthSale(Services &services, QWidget *parent)
    : TfrmSaleStat(services, {"mmMonthSaleReport", "frmMonthSale", "月度销售报表", TBillType::btMonthReport,
                    "生成月销售报表错误,请重试："},
                   SalesReports::Grouping::Month, "销售出货月报表", "销售退货月报表", parent)
{
    addPresets(SalesReports::monthPresets());
    start();
}

TfrmYearSale::TfrmYearSale(Services &services, QWidget *parent)
    : TfrmSaleStat(services, {"mmYearSaleReport", "frmYearSale", "年终销售报表", TBillType::btYearReport, "生成年终销售报表错误："},
                   SalesReports::Grouping::Year, "销售出货年终报表", "销售退货年终报表", parent)
{
    addPresets(SalesReports::yearPresets());
    const int y = QDate::currentDate().year();
    // The year report covers 1 January to 31 December of the current year. It calls
    // RefreshRecord() directly rather than start(), because start() would reset the period to the
    // current month.
    setPeriod(QDate(y, 1, 1), QDate(y, 12, 31));
    RefreshRecord();
}

TfrmCustomSale::TfrmCustomSale(Services &services, QWidget *parent)
    : TfrmStatReport(services, {"mmCustomSaleReport", "frmCustomSale", "客户销售排行榜", TBillType::btCustomReport,
                      "生成客户销售报表错误："},
                     Unit | State | Source, parent)
{
    start();
}

Reports::Report TfrmCustomSale::report() const
{
    Reports::Report r = SalesReports::sales(engine(), SalesReports::Grouping::Customer, SalesReports::Kind::Net,
                                            beginDate(), endDate(), filters());
    // Rows are ranked on the SpMoney column of the net figures.
    r.query.setSort(QStringLiteral("SpMoney"), true);
    return r;
}

TfrmCountCos::TfrmCountCos(Services &services, const Texts &texts, SalesReports::ProfitBy by, QWidget *parent)
    : TfrmStatReport(services, texts, State | Source, parent), m_by(by)
{
    lblCostNote = new QLabel(QStringLiteral("提示：成本按每件商品（仓库、颜色、尺码）当前的平均成本计算，"
                                            "不是销售当时的成本；没有库存记录或没有进货成本的商品成本按0计，"
                                            "并计入“无成本行数”。"),
                             this);
    lblCostNote->setObjectName(QStringLiteral("lblCostNote"));
    lblCostNote->setWordWrap(true);
    // addRow appends the note after the state group and the source box, which the base constructor
    // has already placed.
    leftForm()->addRow(lblCostNote);
    // The grouped profit is computed once per refresh: its rows, their count and the footer
    // come from that one statement (the grouping costs the same for a count or a page).
    grid()->model()->setOneSnapshot(true);
}

Reports::Report TfrmCountCos::report() const
{
    return SalesReports::profit(engine(), m_by, beginDate(), endDate(), filters());
}

TfrmCountSpCos::TfrmCountSpCos(Services &services, QWidget *parent)
    : TfrmCountCos(services, {"mmSpSaleLR", "frmCountSpCos", "商品利润统计报表", TBillType::btSpCos, "生成商品利润报表错误："},
                   SalesReports::ProfitBy::Goods, parent)
{
    start();
}

TfrmCountCustomCos::TfrmCountCustomCos(Services &services, QWidget *parent)
    : TfrmCountCos(services, {"mmCusSaleLR", "frmCountCustomCos", "客户利润统计报表", TBillType::btCusCos, "生成客户利润报表错误："},
                   SalesReports::ProfitBy::Partner, parent)
{
    start();
}

TfrmCountEmpCos::TfrmCountEmpCos(Services &services, QWidget *parent)
    : TfrmCountCos(services, {"mmEmpSaleLR", "frmCountEmpCos", "员工销售利润统计", TBillType::btEmpCos, ""},
                   SalesReports::ProfitBy::Employee, parent)
{
    start();
}
