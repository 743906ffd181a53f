#pragma once

#include <QDate>
#include <QString>

// The period of a bill list, chosen from the year and month lists.
struct Period
{
    QDate begin;
    QDate end;
    bool operator==(const Period &) const = default;
};

namespace Periods {

// The current month of `today`.
Period currentMonth(const QDate &today);
// "今年", "去年", "前年" count from today's year; "上一年" and "下一年" from the year shown
// (the year of `shown.begin`). Each gives a whole year. Unknown items keep `shown`.
Period fromYearItem(const QString &item, const Period &shown, const QDate &today);
// "1月份" .. "12月份", "全年", "上半年", "下半年" within the year shown.
Period fromMonthItem(const QString &item, const Period &shown);

QStringList yearItems();
QStringList monthItems();

} // namespace Periods
