#pragma once

#include "core/data/dialect.h"
#include "core/lists/listcolumn.h"
#include "core/lists/listquery.h"
#include "core/pos/paymethods.h"

#include <QDate>
#include <QList>

// The front-desk reports, each a query and its columns for the report windows: the sales
// detail (one row per stored line), and the takings per day and per month of paid bills.
namespace PosReports {

enum class State
{
    Paid, // "统计已结帐单据"
    Held, // "统计未结帐单据"
    All   // "统计全部单据"
};

struct Report
{
    ListQuery query;
    QList<ListColumn> columns;
};

Report detail(Engine engine, const QDate &from, const QDate &to, State state);
// Paid bills only, one row per business day ("yyyy-MM-dd"), with one column per payment method
// of `methods` (PayMethods::reported): what the method took, change deducted; a sale stored
// without payment lines counts as taken by the method `cashId` (PayMethods::cash).
Report daily(Engine engine, const QDate &from, const QDate &to,
             const QList<PayMethods::Method> &methods = {}, int cashId = 0);
// Paid bills only, one row per year and month ("yyyy-MM"): December and the January after it
// are two rows, and a month of another year is never added in. Method columns as daily.
Report monthly(Engine engine, const QDate &from, const QDate &to,
               const QList<PayMethods::Method> &methods = {}, int cashId = 0);

// The shifts opened in the period, one row each (newest first): till, cashier, times, float,
// tickets, what all methods took, and the cash expected, counted and their difference (the
// method `cashId` is the drawer's). An open shift shows what it holds so far.
Report shifts(Engine engine, const QDate &from, const QDate &to, int cashId);

struct Range
{
    QDate from, to;
};
// The monthly report's range presets ("本月", "上月", "下月", "近2月", "近6月", "今年", "上半年",
// "下半年"); "上月" and "下月" move from the month of `currentEnd`. An unknown choice keeps
// the range.
Range preset(const QString &choice, const QDate &today, const Range &current);
QStringList presetNames();

} // namespace PosReports
