/*
 * Turns the items of the period pick-lists into a Period of dates. The year items resolve against
 * either today's year or the year the shown period begins in, while the month items always stay
 * inside that shown year. An item that matches nothing returns the shown period unchanged, so the
 * caller can pass any selected text.
 */
#include "period.h"

#include "core/util/routines.h"

#include <QStringList>

namespace Periods {
namespace {

Period wholeYear(int y)
{
    return {QDate(y, 1, 1), QDate(y, 12, 31)};
}

} // namespace

QStringList yearItems()
{
    return {QStringLiteral("上一年"), QStringLiteral("下一年"), QStringLiteral("前年"),
            QStringLiteral("去年"), QStringLiteral("今年")};
}

QStringList monthItems()
{
    QStringList items;
    for (int m = 1; m <= 12; ++m)
        items << QStringLiteral("%1月份").arg(m);
    // These follow the twelve months, so indexes 0 to 11 are months and 12 to 14 are the whole
    // year and its two halves.
    items << QStringLiteral("全年") << QStringLiteral("上半年") << QStringLiteral("下半年");
    return items;
}

Period currentMonth(const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    return {first, MonthLastDay(first)};
}

Period fromYearItem(const QString &item, const Period &shown, const QDate &today)
{
    const int t = today.year();
    // Only the begin date counts, so a shown period crossing a year end steps from its first year.
    const int y = shown.begin.year();
    if (item == QStringLiteral("今年"))
        return wholeYear(t);
    if (item == QStringLiteral("去年"))
        return wholeYear(t - 1);
    if (item == QStringLiteral("前年"))
        return wholeYear(t - 2);
    if (item == QStringLiteral("上一年"))
        return wholeYear(y - 1);
    if (item == QStringLiteral("下一年"))
        return wholeYear(y + 1);
    return shown;
}

Period fromMonthItem(const QString &item, const Period &shown)
{
    const int y = shown.begin.year();
    if (item == QStringLiteral("全年"))
        return wholeYear(y);
    if (item == QStringLiteral("上半年"))
        return {QDate(y, 1, 1), QDate(y, 6, 30)};
    if (item == QStringLiteral("下半年"))
        return {QDate(y, 7, 1), QDate(y, 12, 31)};
    if (item.endsWith(QStringLiteral("月份"))) {
        bool ok = false;
        // Dropping the two-character suffix leaves the month number; a non-number or a month
        // outside 1 to 12 falls through and keeps `shown`.
        const int m = item.chopped(2).toInt(&ok);
        if (ok && m >= 1 && m <= 12) {
            const QDate first(y, m, 1);
            return {first, MonthLastDay(first)};
        }
    }
    return shown;
}

} // namespace Periods
