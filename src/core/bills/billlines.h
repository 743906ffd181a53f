#pragma once

#include "core/bills/billkinds.h"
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

// The preset price on `side` of a barcode hit or a picked style (anything with price,
// outPrice and posPrice); 0 for no side.
template <typename Goods>
Money presetPrice(PriceSide side, const Goods &goods)
{
    switch (side) {
    case PriceSide::Purchase:
        return goods.price;
    case PriceSide::Wholesale:
        return goods.outPrice;
    case PriceSide::Retail:
        return goods.posPrice;
    case PriceSide::None:
        break;
    }
    return Money();
}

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
