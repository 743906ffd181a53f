#pragma once

#include "core/reports/report.h"
#include "core/util/money.h"

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>

// The stock views: stock per style (all warehouses), the stock rows of one style per warehouse
// with their average cost and value, one style as a colour x size grid, and the in-out report
// (every goods line of a period, signed as it moved stock).
namespace StockReports {

// The search fields of the stock view, in the order of its "查询字段" box.
QStringList searchFields(); // "款号款式", "商品名称", "商品规格", "计量单位"

// The stock view's condition: the goods of `classIds` (empty: every class) and, when `key`
// is not blank, the search. A key with no field chosen sets `*needField` and gives no
// condition: the window asks for the field instead of running a query that ignores the key.
Condition stockCondition(Engine engine, const QList<int> &classIds, const QString &field,
                         const QString &key, bool exact, bool *needField = nullptr);

// One row per style: 款号款式, 商品名称, 规格, 单位, 品牌, 库存总数量 (its stock rows summed) and
// 库存金额 (each row's count at its own average cost). `hideZero` (NoShow0) leaves out styles
// whose stock is 0, and those with no stock row.
Reports::Report stockSummary(const Condition &condition, bool hideZero);

// The stock rows of one style per warehouse: 仓库名称, 颜色, 尺码, 库存数量, 平均成本 (0 when
// the row's cost quantity is 0), 库存金额 (count x average cost).
Reports::Report stockDetail(const QString &spCode, bool hideZero);

// One style as a grid: rows the colours, columns the sizes, in the order of the style's
// variants (then any others found), each cell a quantity; totals both ways.
struct Grid
{
    QStringList colors, sizes;
    QHash<QString, Money> cells; // key: colour + '\n' + size
    Money cell(const QString &color, const QString &size) const;
    Money colorTotal(const QString &color) const;
    Money sizeTotal(const QString &size) const;
    Money total() const;
};

// Stock of `spCode` in warehouse `stockId` (0: all warehouses).
Grid stockGrid(const QSqlDatabase &db, const QString &spCode, int stockId);

// "商品出入库明细报表": every line of the ten movements (the transfer once per warehouse) dated
// in [from, to], 库存变动 signed as the line moves stock, with the filters' goods, warehouse and
// state.
Reports::Report inOut(Engine engine, const QDate &from, const QDate &to, const Reports::Filters &f);

} // namespace StockReports
