#include "poslookup.h"

#include "core/data/database.h"
#include "core/masterdata/goodssearch.h"

namespace PosLookup {
namespace {

const QString Columns = QStringLiteral(
    "SELECT a.SpCode, a.SpName, a.SpKg, a.SpDw, a.SpPosPrice, a.SpPinPai, a.SpState, b.SpColor,"
    " b.SpSize, b.SpSn FROM ZlSpInfo a JOIN ZlSpInfo_2 b ON a.SpCode = b.SpCode");

const QString ByBarcode = Columns + QStringLiteral(" WHERE b.SpSn = ? AND b.SpSn <> '' LIMIT 2");
const QString ByStyle = Columns + QStringLiteral(" WHERE b.SpCode = ? ORDER BY b.SpColor, b.SpSize");
const QString StyleStock = QStringLiteral(
    "SELECT SpColor, SpSize, SpCount FROM StockInfo WHERE StockID = ? AND SpCode = ?");
const QString VariantOrder = QStringLiteral(
    "SELECT SpColor, SpSize FROM ZlSpInfo_2 WHERE SpCode = ? ORDER BY SH");

QList<PosGoods> read(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QList<PosGoods> out;
    auto q = Db::exec(db, sql, values);
    while (q.next()) {
        PosGoods g;
        g.spCode = q.value(0).toString().trimmed();
        g.spName = q.value(1).toString().trimmed();
        g.kg = q.value(2).toString().trimmed();
        g.dw = q.value(3).toString().trimmed();
        g.posPrice = Money::fromVariant(q.value(4));
        g.pinPai = q.value(5).toString().trimmed();
        g.state = q.value(6).toString().trimmed();
        g.color = q.value(7).toString().trimmed();
        g.size = q.value(8).toString().trimmed();
        g.sn = q.value(9).toString().trimmed();
        out << g;
    }
    return out;
}

// Only after the exact lookups missed, and only among the styles the search index proposes.
QList<PosGoods> anyCaseStyle(const QSqlDatabase &db, const QString &text)
{
    const Condition near = GoodsSearch::candidates(db, GoodsSearch::Code, text, QStringLiteral("a.SpCode"));
    const Condition c = near && Condition{QStringLiteral("LOWER(b.SpCode) = ?"), {text.toLower()}};
    return read(db, Columns + QStringLiteral(" WHERE ") + c.sql + QStringLiteral(" ORDER BY b.SpCode, b.SpColor, b.SpSize"),
                c.values);
}

// Barcode, style number or name holding the text (a short number or barcode from its start).
QList<PosGoods> containing(const QSqlDatabase &db, const QString &text, int limit)
{
    const Engine engine = Db::engineOf(db);
    const Condition near = GoodsSearch::candidates(db, GoodsSearch::Code | GoodsSearch::Name | GoodsSearch::Barcode,
                                                   text, QStringLiteral("a.SpCode"));
    const Condition sn = GoodsSearch::matches(engine, GoodsSearch::Barcode, QStringLiteral("b.SpSn"), text);
    const Condition code = GoodsSearch::matches(engine, GoodsSearch::Code, QStringLiteral("a.SpCode"), text);
    const Condition name = GoodsSearch::matches(engine, GoodsSearch::Name, QStringLiteral("a.SpName"), text);
    const Condition c = near && Condition{QStringLiteral("%1 OR %2 OR %3").arg(sn.sql, code.sql, name.sql),
                                          sn.values + code.values + name.values};
    return read(db, Columns + QStringLiteral(" WHERE ") + c.sql + QStringLiteral(" ORDER BY a.SpCode, b.SpColor, b.SpSize LIMIT ?"),
                c.values + QVariantList{limit});
}

} // namespace

StyleGrid styleGrid(const QSqlDatabase &db, const QList<PosGoods> &goods, int stockId)
{
    StyleGrid g;
    if (goods.isEmpty())
        return g;
    for (const PosGoods &v : goods)
        g.variants.insert(StyleGrid::key(v.color, v.size), v);
    // Colours and sizes in the order the style's variants were entered (S, M, L, not L, M, S).
    auto order = Db::exec(db, VariantOrder, {goods.first().spCode});
    while (order.next()) {
        const QString c = order.value(0).toString().trimmed(), z = order.value(1).toString().trimmed();
        if (!g.colors.contains(c))
            g.colors << c;
        if (!g.sizes.contains(z))
            g.sizes << z;
    }
    auto stock = Db::exec(db, StyleStock, {stockId, goods.first().spCode});
    while (stock.next())
        g.onHand.insert(StyleGrid::key(stock.value(0).toString().trimmed(), stock.value(1).toString().trimmed()),
                        Money::fromVariant(stock.value(2)));
    return g;
}

Result find(const QSqlDatabase &db, const QString &text, int limit)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // Barcodes are unique (a partial unique index), so a hit is the one variant.
    QList<PosGoods> g = read(db, ByBarcode, {t});
    if (!g.isEmpty())
        return {Match::Barcode, g};
    // Style numbers as typed, then as the list usually writes them (upper case), then
    // without regard to case at all: "a2301" finds A2301.
    QStringList codes{t};
    for (const QString &code : {t.toUpper(), t.toLower()})
        if (!codes.contains(code))
            codes << code;
    for (const QString &code : codes) {
        g = read(db, ByStyle, {code});
        if (!g.isEmpty())
            return {Match::Style, g};
    }
    g = t.toLower() == t.toUpper() ? QList<PosGoods>{} : anyCaseStyle(db, t);
    if (!g.isEmpty()) {
        // Two style numbers that differ only in case: the first one's variants.
        const QString first = g.first().spCode;
        g.removeIf([&](const PosGoods &v) { return v.spCode != first; });
        return {Match::Style, g};
    }
    g = containing(db, t, limit);
    if (!g.isEmpty())
        return {Match::Contains, g};
    return {};
}

} // namespace PosLookup
