/*
 * Turns a stored list value into the text its column shows. Price, count and money columns take
 * their decimals from the display formats in the app state; dates and date-times use fixed
 * patterns, and flags become one of two fixed words.
 */
#include "listcolumn.h"

#include "core/app/appstate.h"
#include "core/data/dialect.h"
#include "core/util/money.h"

int displayDecimals(ColumnKind kind)
{
    const AppState &s = appState();
    switch (kind) {
    case ColumnKind::Price:
        return formatDecimals(s.PriceFormat);
    case ColumnKind::Count:
        return formatDecimals(s.CountFormat);
    case ColumnKind::Money:
        return formatDecimals(s.MoneyFormat);
    default:
        // Text, integer, date and flag kinds have no decimals.
        return 0;
    }
}

QString displayText(ColumnKind kind, const QVariant &value)
{
    // A NULL shows as empty text in every kind, never as zero or a default date.
    if (value.isNull())
        return {};
    switch (kind) {
    case ColumnKind::Text:
        return value.toString();
    case ColumnKind::Integer:
        return QString::number(value.toLongLong());
    case ColumnKind::Price:
    case ColumnKind::Count:
    case ColumnKind::Money:
        // Up to four decimals are shown exactly; the formats allow up to eight.
        return Money::fromVariant(value).toString(std::min(displayDecimals(kind), 4));
    case ColumnKind::Date:
        return Dialect::toDate(value).toString(QStringLiteral("yyyy-MM-dd"));
    case ColumnKind::DateTime:
        return Dialect::toDateTime(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case ColumnKind::Flag:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    }
    // Only reached for a kind value outside the enumerators.
    return value.toString();
}
