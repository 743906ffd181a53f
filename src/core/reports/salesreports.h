#pragma once

#include "core/reports/report.h"
#include "core/reports/stockreports.h"

// Sales and profit statistics over the sold lines of a period: wholesale sales (SXCH), their
// returns (SXTH, counted negative) and front-desk sales (SXPOS), each line once. Every filter
// is a bound value in one constant statement per grouping.
namespace SalesReports {

enum class Grouping
{
    Day,      // 日期 "yyyy-MM-dd"
    Month,    // 月份 "yyyy-MM": December and the January after it stay two rows
    Year,     // 年份 "yyyy"
    Customer, // 客户 code and name
    Size,     // 尺码
    Color     // 颜色
};

// Which lines count: sales (wholesale and front desk), returns only, or both (net).
enum class Kind
{
    Sales,
    Returns,
    Net
};

Reports::Report sales(Engine engine, Grouping g, Kind kind, const QDate &from, const QDate &to,
                      const Reports::Filters &f);

// Profit at today's average cost of each sold line's own stock row (warehouse, style, colour,
// size): a line whose row is missing, or whose row never had goods bought in at a cost (only
// stocktake gains, say), counts at cost 0 and is counted in 无成本行数.
enum class ProfitBy
{
    Goods,    // style, name, 规格 (SpKg), unit, colour, size
    Partner,  // the bill's partner
    Employee  // the bill's handler
};
Reports::Report profit(Engine engine, ProfitBy by, const QDate &from, const QDate &to,
                       const Reports::Filters &f);

// Net sales of one style in a period as a colour x size grid.
StockReports::Grid salesGrid(const QSqlDatabase &db, const QString &spCode, const QDate &from,
                             const QDate &to, const Reports::Filters &f);

// The month and year presets of the range boxes. `current` is the range shown ("上月"/"下月"
// move from its end).
struct Range
{
    QDate from, to;
};
QStringList monthPresets();
QStringList yearPresets();
Range preset(const QString &choice, const QDate &today, const Range &current);

} // namespace SalesReports
