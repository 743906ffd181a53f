/*
 * Looks up the variant a barcode names, together with its style's name, unit and three preset
 * prices, and works out a trade line's discounted price and amount.
 */
#include "billlines.h"

#include "core/data/database.h"

namespace BillLines {

std::optional<GoodsHit> byBarcode(const QSqlDatabase &db, const QString &sn)
{
    // A blank or all-space barcode returns nothing without querying. The query also skips variants
    // stored with an empty SpSn.
    if (sn.trimmed().isEmpty())
        return std::nullopt;
    auto q = Db::exec(db,
                           QStringLiteral("SELECT a.SpCode, b.SpName, a.SpColor, a.SpSize, b.SpKg,"
                                          " b.SpDw, b.SpPrice, b.SpOutPrice, b.SpPosPrice"
                                          " FROM ZlSpInfo_2 a JOIN ZlSpInfo b ON a.SpCode = b.SpCode"
                                          " WHERE a.SpSn = ? AND a.SpSn <> '' LIMIT 1"),
                           {sn.trimmed()});
    // No matching variant gives nothing. LIMIT 1 keeps only one row when several variants share
    // the code.
    if (!q.next())
        return std::nullopt;
    GoodsHit h;
    h.spCode = q.value(0).toString().trimmed();
    h.spName = q.value(1).toString().trimmed();
    h.color = q.value(2).toString().trimmed();
    h.size = q.value(3).toString().trimmed();
    h.kg = q.value(4).toString().trimmed();
    h.dw = q.value(5).toString().trimmed();
    h.price = Money::fromVariant(q.value(6));
    h.outPrice = Money::fromVariant(q.value(7));
    h.posPrice = Money::fromVariant(q.value(8));
    return h;
}

TradeAmounts tradeAmounts(const Money &qty, const Money &price, const Money &discount,
                          int priceDecimals, int moneyDecimals)
{
    TradeAmounts a;
    // The discounted price is rounded first, and the amount is then taken from that rounded price.
    // Example: price 9.99 at discount 0.85 gives 8.4915, rounded to 8.49; quantity 3 then gives
    // 25.47.
    a.jkPrice = price.times(discount).rounded(priceDecimals);
    a.money = qty.times(a.jkPrice).rounded(moneyDecimals);
    return a;
}

} // namespace BillLines
