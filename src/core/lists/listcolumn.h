#pragma once

#include <QString>
#include <QVariant>

// How a list column shows its values. Prices, quantities and amounts follow the display
// formats of the settings (PriceFormat, CountFormat, MoneyFormat); stored values keep their
// full precision.
enum class ColumnKind { Text, Integer, Price, Count, Money, Date, DateTime, Flag };

struct ListColumn
{
    QString field;   // name in the query's output
    QString title;   // column title; empty = hidden column
    ColumnKind kind = ColumnKind::Text;
    int width = 100;
    bool summed = false; // its total shows in the footer

    bool visible() const { return !title.isEmpty(); }
    bool numeric() const
    {
        return kind == ColumnKind::Integer || kind == ColumnKind::Price
               || kind == ColumnKind::Count || kind == ColumnKind::Money;
    }
};

// The text a value shows in a column of `kind`, with the current display formats.
QString displayText(ColumnKind kind, const QVariant &value);
// Decimals of a numeric kind under the current display formats.
int displayDecimals(ColumnKind kind);
