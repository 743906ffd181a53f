#pragma once

#include "core/data/dialect.h"
#include "core/lists/listcolumn.h"
#include "core/lists/listquery.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What the stock, sales, profit and bill-detail reports share: a report is a query and its
// columns for the report windows; the filters of their left panels; the confirmation state.
namespace Reports {

struct Report
{
    ListQuery query;
    QList<ListColumn> columns;
};

// "统计已审核单据" (the default), "统计未审核单据", "统计全部单据".
enum class State
{
    Confirmed,
    Drafts,
    All
};

// Which sales count: wholesale bills (SXCH, SXTH), front-desk sales (SXPOS), or both.
enum class Source
{
    All,
    Wholesale,
    FrontDesk
};

// The left panel's filters; an empty text filters nothing.
struct Filters
{
    QString unitCode; // partner code
    QString man;      // the bill's handling employee, as the bill names them
    QString manCode;  // the employee's code; with it, `man` is that employee's name
    QString spCode, spName, spKg, color, size;
    int stockId = 0; // 0: every warehouse
    State state = State::Confirmed;
    Source source = Source::All;
};

// The two IsSH values a state admits, bound as "IsSH IN (?, ?)": the SQL stays the same.
QVariantList stateValues(State s);

// The handler filter over the columns <prefix>EmpCode ('' without a code) and <prefix>Man, as one
// constant text: with a code, the bills keeping it and the bills without a code named `man` when
// exactly one employee has that name (as profit by employee counts them); with a name alone,
// the bills of that name; neither, every bill. Bind handlerValues().
QString handlerFilter(const QString &prefix);
QVariantList handlerValues(const Filters &f);

// What the filter boxes of the report windows offer: partners, employees and warehouses as
// "code)name" in the order of their codes; colours and sizes by name, in their lists' order.
enum class Choice
{
    Partners,
    Employees,
    Colors,
    Sizes,
    Warehouses
};
QStringList choices(const QSqlDatabase &db, Choice choice);

ListColumn column(const char *field, const char *title, ColumnKind kind = ColumnKind::Text,
                  int width = 90, bool summed = false);

} // namespace Reports
