/*
 * Builds the stock views' queries and the colour × size grid. stockCondition turns the class
 * choice and the search box into a Condition that stockSummary's caller passes in. stockSummary
 * and stockDetail wrap fixed statements, which share the AverageCost expression, in a ListQuery
 * with key columns and display columns. stockGrid fills a Grid from a style's variants and then
 * its summed stock rows. inOut joins one SELECT arm per stock row a goods line moves; every arm
 * carries two date placeholders that inOut must bind before the condition's own values.
 */
#include "stockreports.h"

#include "core/bills/billkinds.h"
#include "core/data/database.h"

namespace StockReports {
namespace {

using K = ColumnKind;
using Reports::column;

// A stock row's average cost: 0 when its cost quantity is 0.
const QString AverageCost =
    QStringLiteral("(CASE WHEN s.SpCosQty = 0 THEN 0 ELSE s.SpMoney / s.SpCosQty END)");

// Same order as searchFields(): stockCondition maps a field's index in that list to the column at
// the same index here.
const char *const SearchColumns[] = {"SpCode", "SpName", "SpKg", "SpDw"};

// The newline keeps pairs apart that plain joining would merge: colour "A" with size "BC" and
// colour "AB" with size "C" give different keys, as long as neither text holds a newline.
QString key(const QString &color, const QString &size)
{
    return color + QLatin1Char('\n') + size;
}

// The in-out report's kind text of a goods kind (the front desk says what it is).
QString kindText(const BillKindInfo &k)
{
    return k.tillSale ? QStringLiteral("前台POS单据") : QString::fromUtf8(k.name);
}

// One arm per stock row a kind's lines move (a transfer moves two): its warehouse, the line and
// the quantity signed by the kind's posting sign, dated in the two "?" of the range.
QString inOutArms()
{
    QStringList arms;
    // Each arm gets its own Arm number, and Arm is part of inOut's row key, so the two rows a
    // transfer line makes (same bill, line and goods) stay distinct.
    int arm = 0;
    for (const BillKindInfo &k : BillKinds::goods()) {
        const bool till = k.lineKind == LineKind::Till;
        auto one = [&](const char *stockColumn, int sign) {
            // A kind whose posting sign is 0 does not move stock and adds no arm.
            if (sign == 0)
                return;
            // Front-desk (till) arms take 0 as Sh instead of b.Sh. A negative sign turns the
            // quantity into "0 - b.SpQty", so a line of 5 shows as -5.
            arms << QStringLiteral("SELECT %1 AS Arm, a.%2 AS StockID, a.BillCode, a.dDate, '%3' AS BillType,"
                                   " a.IsSH, %4 AS Sh, %5 AS SpQty, b.SpCode, b.SpName, b.SpKg, b.SpColor,"
                                   " b.SpSize FROM %6 a JOIN %7 b ON b.BillCode = a.BillCode"
                                   " WHERE a.dDate >= ? AND a.dDate < ?")
                        .arg(arm++)
                        .arg(QLatin1String(stockColumn), kindText(k),
                             till ? QStringLiteral("0") : QStringLiteral("b.Sh"),
                             sign > 0 ? QStringLiteral("b.SpQty") : QStringLiteral("0 - b.SpQty"),
                             QLatin1String(k.header), QLatin1String(k.lines));
        };
        one(k.stockColumn, k.signs.count);
        // A kind with a second stock column, such as a transfer, adds a second arm that moves that
        // warehouse by its out sign.
        if (k.outStockColumn)
            one(k.outStockColumn, k.outSigns.count);
    }
    // UNION ALL keeps identical rows from different arms instead of merging them.
    return arms.join(QStringLiteral(" UNION ALL "));
}

// Must equal the number of arms inOutArms emits: inOut binds one pair of dates per counted arm,
// and any other count shifts every later bound value onto the wrong "?".
int inOutArmCount()
{
    int n = 0;
    for (const BillKindInfo &k : BillKinds::goods())
        n += k.transfer ? 2 : (k.signs.count != 0 ? 1 : 0);
    return n;
}

} // namespace

QStringList searchFields()
{
    return {QStringLiteral("款号款式"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
            QStringLiteral("计量单位")};
}

Condition stockCondition(Engine engine, const QList<int> &classIds, const QString &field,
                         const QString &key, bool exact, bool *needField)
{
    // Cleared first, so the flag is only true on the early return below.
    if (needField)
        *needField = false;
    Condition c;
    // No classes chosen means no class condition at all, not a condition that matches nothing.
    if (!classIds.isEmpty()) {
        QVariantList ids;
        for (int id : classIds)
            ids << id;
        c = Condition::in(QStringLiteral("ClassID"), ids);
    }
    const QString k = key.trimmed();
    // A blank or all-space key returns just the class condition, with needField left false.
    if (k.isEmpty())
        return c;
    const int i = searchFields().indexOf(field);
    // The field text is not one of searchFields(), so the key cannot be applied.
    if (i < 0) {
        if (needField)
            *needField = true;
        return c;
    }
    const QString col = QLatin1String(SearchColumns[i]);
    // The engine is passed only to contains, which builds a text match for that database.
    return c && (exact ? Condition::equals(col, k) : Condition::contains(engine, col, k));
}

// HasStock is 1 only when some stock row is nonzero. A style whose rows are +3 and -3 shows a
// total of 0 and still passes hideZero, while a style with no rows at all gives 0 for both sums
// and is left out.
Reports::Report stockSummary(const Condition &condition, bool hideZero)
{
    // Per style from its stock rows through the index on StockInfo.SpCode: a page of styles
    // reads only its own rows.
    static const QString base = QStringLiteral(
        "SELECT a.ClassID, a.SpCode, a.SpName, a.SpKg, a.SpDw, a.SpPinPai,"
        " COALESCE((SELECT SUM(s.SpCount) FROM StockInfo s WHERE s.SpCode = a.SpCode), 0) AS SpCount,"
        " COALESCE((SELECT SUM(s.SpCount * %1) FROM StockInfo s WHERE s.SpCode = a.SpCode), 0) AS StockMoney,"
        " CASE WHEN EXISTS (SELECT 1 FROM StockInfo s WHERE s.SpCode = a.SpCode AND s.SpCount <> 0)"
        " THEN 1 ELSE 0 END AS HasStock FROM ZlSpInfo a")
                                    .arg(AverageCost);
    Reports::Report r;
    // One row per style, keyed by SpCode.
    r.query = ListQuery(base, {QStringLiteral("SpCode")});
    r.query.setCondition(hideZero ? condition && Condition::equals(QStringLiteral("HasStock"), 1) : condition);
    r.columns = {column("ClassID", ""),
                 column("SpCode", "款号款式", K::Text, 110),
                 column("SpName", "商品名称", K::Text, 140),
                 column("SpKg", "规格", K::Text, 80),
                 column("SpDw", "单位", K::Text, 50),
                 column("SpPinPai", "品牌", K::Text, 80),
                 column("SpCount", "库存总数量", K::Count, 90, true),
                 column("StockMoney", "库存金额", K::Money, 110, true)};
    return r;
}

Reports::Report stockDetail(const QString &spCode, bool hideZero)
{
    // The LEFT JOIN keeps stock rows whose StockID has no warehouse record; their CKName is NULL.
    static const QString base = QStringLiteral(
        "SELECT s.StockID, c.CKName, s.SpCode, s.SpColor, s.SpSize, s.SpCount, %1 AS SpCosPrice,"
        " s.SpCount * %1 AS StockMoney FROM StockInfo s LEFT JOIN ZlCKInfo c ON c.ID = s.StockID")
                                    .arg(AverageCost);
    Reports::Report r;
    // A stock row is identified by warehouse, colour and size together.
    r.query = ListQuery(base, {QStringLiteral("StockID"), QStringLiteral("SpColor"), QStringLiteral("SpSize")});
    Condition c = Condition::equals(QStringLiteral("SpCode"), spCode.trimmed());
    if (hideZero)
        c = c && Condition{QStringLiteral("SpCount <> 0"), {}};
    r.query.setCondition(c);
    r.columns = {column("CKName", "仓库名称", K::Text, 100),
                 column("SpCode", "款号款式", K::Text, 100),
                 column("SpCount", "库存数量", K::Count, 80, true),
                 column("SpColor", "颜色", K::Text, 60),
                 column("SpSize", "尺码", K::Text, 60),
                 column("SpCosPrice", "平均成本", K::Price, 80),
                 column("StockMoney", "库存金额", K::Money, 100, true)};
    return r;
}

Money Grid::cell(const QString &color, const QString &size) const
{
    // A pair with no entry gives a default Money, which is 0.
    return cells.value(key(color, size));
}

Money Grid::colorTotal(const QString &color) const
{
    Money t;
    for (const QString &s : sizes)
        t += cell(color, s);
    return t;
}

Money Grid::sizeTotal(const QString &size) const
{
    Money t;
    for (const QString &c : colors)
        t += cell(c, size);
    return t;
}

// Adds up only the cells whose colour and size appear in the lists. stockGrid lists every pair it
// stores, so all of its cells are included.
Money Grid::total() const
{
    Money t;
    for (const QString &c : colors)
        t += colorTotal(c);
    return t;
}

Grid stockGrid(const QSqlDatabase &db, const QString &spCode, int stockId)
{
    Grid g;
    const QString code = spCode.trimmed();
    // The variants, ordered by SH, fix the order of rows and columns first. Colours and sizes are
    // trimmed here and again in the stock loop, so "Red " and "Red" fall into the same row.
    auto q = Db::exec(db, QStringLiteral("SELECT SpColor, SpSize FROM ZlSpInfo_2 WHERE SpCode = ? ORDER BY SH"), {code});
    while (q.next()) {
        const QString c = q.value(0).toString().trimmed(), s = q.value(1).toString().trimmed();
        if (!g.colors.contains(c))
            g.colors << c;
        if (!g.sizes.contains(s))
            g.sizes << s;
    }
    // stockId is bound twice: with 0, "? = 0" is true and every warehouse is summed. The sum
    // arrives as integer ten-thousandths, which Money::fromUnits takes as they are.
    auto r = Db::exec(db,
                      QStringLiteral("SELECT SpColor, SpSize, %1 FROM StockInfo WHERE SpCode = ?"
                                     " AND (? = 0 OR StockID = ?) GROUP BY SpColor, SpSize ORDER BY SpColor, SpSize")
                          .arg(Dialect::sumInUnits(Db::engineOf(db), QStringLiteral("SpCount"))),
                      {code, stockId, stockId});
    while (r.next()) {
        const QString c = r.value(0).toString().trimmed(), s = r.value(1).toString().trimmed();
        // A colour or size that has stock but no variant is appended after the variants' own.
        if (!g.colors.contains(c))
            g.colors << c;
        if (!g.sizes.contains(s))
            g.sizes << s;
        // After trimming, two stock groups can fall into one cell, so the value is added rather
        // than assigned.
        g.cells[key(c, s)] += Money::fromUnits(r.value(2).toLongLong());
    }
    return g;
}

Reports::Report inOut(Engine engine, const QDate &from, const QDate &to, const Reports::Filters &f)
{
    // Both statics are built once per process from BillKinds::goods().
    static const QString base = QStringLiteral("SELECT u.*, c.CKName FROM (%1) u LEFT JOIN ZlCKInfo c ON c.ID = u.StockID")
                                    .arg(inOutArms());
    static const int arms = inOutArmCount();
    Reports::Report r;
    r.query = ListQuery(base, {QStringLiteral("Arm"), QStringLiteral("BillCode"), QStringLiteral("Sh"),
                               QStringLiteral("SpCode"), QStringLiteral("SpColor"), QStringLiteral("SpSize")});
    r.query.setSort(QStringLiteral("dDate"), false);
    // The range's values lead: ListQuery puts the base before its condition.
    Condition c{QStringLiteral("IsSH IN (?, ?)"), {}};
    for (int i = 0; i < arms; ++i)
        c.values << Dialect::date(engine, from) << Dialect::date(engine, to.addDays(1));
    c.values += Reports::stateValues(f.state);
    const std::pair<const char *, QString> goods[] = {{"SpCode", f.spCode}, {"SpName", f.spName}, {"SpKg", f.spKg},
                                                      {"SpColor", f.color},  {"SpSize", f.size}};
    for (const auto &[col, value] : goods)
        if (!value.trimmed().isEmpty())
            c = c && Condition::equals(QLatin1String(col), value.trimmed());
    // A warehouse of 0 means every warehouse.
    if (f.stockId != 0)
        c = c && Condition::equals(QStringLiteral("StockID"), f.stockId);
    r.query.setCondition(c);
    r.columns = {column("StockID", "仓库ID", K::Integer, 50),
                 column("CKName", "仓库名称", K::Text, 80),
                 column("BillCode", "单据编号", K::Text, 140),
                 column("dDate", "业务日期", K::Date, 90),
                 column("BillType", "单据类型", K::Text, 90),
                 column("IsSH", "审核状态", K::Flag, 60),
                 column("SpQty", "库存变动", K::Count, 80, true),
                 column("SpCode", "款号款式", K::Text, 100),
                 column("SpName", "商品名称", K::Text, 120),
                 column("SpKg", "规格型号", K::Text, 80),
                 column("SpColor", "颜色", K::Text, 60),
                 column("SpSize", "尺码", K::Text, 60)};
    return r;
}

} // namespace StockReports
