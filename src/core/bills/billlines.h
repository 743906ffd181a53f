#pragma once

#include "core/util/money.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

// What a bill line gets from the goods a barcode or the goods picker names.
namespace BillLines {

struct GoodsHit
{
    QString spCode, spName, color, size, kg, dw;
    Money price, outPrice, posPrice; // purchase, wholesale, retail
};

// The variant whose barcode this is, with its style's columns; nothing when unknown.
std::optional<GoodsHit> byBarcode(const QSqlDatabase &db, const QString &sn);

// The price a new line proposes for a bill type code ("JH", "SX", ...): purchase bills and
// stock-ins take the purchase price, sales and stock-outs the wholesale price.
Money proposedPrice(const QString &typeCode, const GoodsHit &hit);
bool isTrade(const QString &typeCode);

// A trade line's discounted price (rounded to the price format) and amount (quantity times
// that price, rounded to the money format).
struct TradeAmounts
{
    Money jkPrice;
    Money money;
};
TradeAmounts tradeAmounts(const Money &qty, const Money &price, const Money &discount,
                          int priceDecimals, int moneyDecimals);

} // namespace BillLines
