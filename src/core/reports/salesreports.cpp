#include "salesreports.h"

#include "core/bills/billkinds.h"
#include "core/data/database.h"
#include "core/pos/posreports.h"

#include <optional>
#include <vector>

namespace SalesReports {
namespace {

using K = ColumnKind;
using Reports::column;

// The bills that sell: the goods kinds that deal with customers (wholesale sales and returns,
// front-desk sales). A kind whose stock leaves sells (Dir 1), one whose stock comes back is a
// return (Dir -1); the front desk is source 'F', the wholesale bills 'W'.
struct Arm
{
    const char *source, *dir, *sign;
    const BillKindInfo *kind;
};
std::vector<Arm> makeArms()
{
    std::vector<Arm> out;
    for (const BillKindInfo &k : BillKinds::goods()) {
        if (k.partners != PartnerSide::Customer)
            continue;
        const bool sells = k.signs.count < 0;
        out.push_back({k.tillSale ? "F" : "W", sells ? "1" : "-1", sells ? "" : "0 - ", &k});
    }
    return out;
}

// One row per sold line, signed: Dir 1 a sale, -1 a return; Source 'W' wholesale, 'F' front desk.
// Costed for an engine, it adds each line's cost at its stock row's average cost today (Cost)
// and whether that cost is unknown (NoCost: the row is missing, or nothing bought into it ever
// gave it an average), looked up once per line so that a report groups only once.
// Where the lookup sits is the one difference between the engines: SQLite looks the row up in
// each arm (by the stock table's primary key; after the union its planner takes the style
// index and reads the table a second time), PostgreSQL after the union (one hash of the stock
// table; in each arm it hashed the table once per arm). EmpCode is the handler's employee code,
// '' on bills from before codes were kept.
QString soldLines(std::optional<Engine> costedFor = std::nullopt)
{
    const bool costed = costedFor.has_value();
    const QString cost = QStringLiteral("%1 * COALESCE(CASE WHEN k.SpCosQty = 0 THEN 0 ELSE k.SpMoney / k.SpCosQty END, 0)"
                                        " AS Cost, CASE WHEN k.StockID IS NULL OR k.SpCosQty = 0 THEN 1 ELSE 0 END AS NoCost");
    const QString lookup = QStringLiteral(" LEFT JOIN StockInfo k ON k.StockID = %1 AND k.SpCode = TRIM(%2.SpCode)"
                                          " AND k.SpColor = COALESCE(TRIM(%2.SpColor), '') AND k.SpSize = COALESCE(TRIM(%2.SpSize), '')");
    const bool inArms = costedFor == Engine::SQLite;
    QStringList out;
    for (const Arm &a : makeArms()) {
        const QString stock = QStringLiteral("a.") + QLatin1String(a.kind->stockColumn);
        QString arm = QStringLiteral("SELECT '%1' AS Source, %2 AS Dir, a.BillCode, a.dDate, a.IsSH, %4 AS StockID,"
                                     " a.UnitCode, a.TheUnit, a.%5 AS Man, COALESCE(a.EmpCode, '') AS EmpCode, b.SpCode, b.SpName,"
                                     " b.SpKg, b.SpDw, b.SpColor, b.SpSize, %3b.SpQty AS Qty, %3b.SpMoney AS Amount")
                          .arg(QLatin1String(a.source), QLatin1String(a.dir), QLatin1String(a.sign), stock,
                               QLatin1String(a.kind->manColumn));
        if (inArms)
            arm += QStringLiteral(", ") + cost.arg(QStringLiteral("(%1b.SpQty)").arg(QLatin1String(a.sign)));
        arm += QStringLiteral(" FROM %1 a JOIN %2 b ON b.BillCode = a.BillCode")
                   .arg(QLatin1String(a.kind->header), QLatin1String(a.kind->lines));
        if (inArms)
            arm += lookup.arg(stock, QStringLiteral("b"));
        out << arm;
    }
    const QString lines = out.join(QStringLiteral(" UNION ALL "));
    if (!costed || inArms)
        return lines;
    return QStringLiteral("SELECT s.*, %1 FROM (%2) s").arg(cost.arg(QStringLiteral("s.Qty")), lines) + lookup.arg(QStringLiteral("s.StockID"), QStringLiteral("s"));
}

const QString Sold = soldLines();

// Every filter in one text: an empty value filters nothing. The values, in order, come from
// filterValues().
const QString Where = QStringLiteral(
    " WHERE x.dDate >= ? AND x.dDate < ? AND x.IsSH IN (?, ?) AND x.Dir IN (?, ?) AND x.Source IN (?, ?)"
    " AND (COALESCE(?, '') = '' OR x.UnitCode = ?) AND ") + Reports::handlerFilter(QStringLiteral("x.")) + QStringLiteral(
    " AND (COALESCE(?, '') = '' OR x.SpCode = ?)"
    " AND (COALESCE(?, '') = '' OR x.SpName = ?) AND (COALESCE(?, '') = '' OR x.SpKg = ?) AND (COALESCE(?, '') = '' OR x.SpColor = ?)"
    " AND (COALESCE(?, '') = '' OR x.SpSize = ?) AND (? = 0 OR x.StockID = ?)");

QVariantList filterValues(Engine e, Kind kind, const QDate &from, const QDate &to, const Reports::Filters &f)
{
    QVariantList v{Dialect::date(e, from), Dialect::date(e, to.addDays(1))};
    v += Reports::stateValues(f.state);
    v += kind == Kind::Sales ? QVariantList{1, 1} : kind == Kind::Returns ? QVariantList{-1, -1} : QVariantList{1, -1};
    v += f.source == Reports::Source::Wholesale   ? QVariantList{QStringLiteral("W"), QStringLiteral("W")}
         : f.source == Reports::Source::FrontDesk ? QVariantList{QStringLiteral("F"), QStringLiteral("F")}
                                                  : QVariantList{QStringLiteral("W"), QStringLiteral("F")};
    v << f.unitCode.trimmed() << f.unitCode.trimmed();
    v += Reports::handlerValues(f);
    for (const QString &s : {f.spCode, f.spName, f.spKg, f.color, f.size})
        v << s.trimmed() << s.trimmed();
    v << f.stockId << f.stockId;
    return v;
}

QString dayKey(Engine e, int length)
{
    return Dialect::dateKey(e, QStringLiteral("x.dDate"), length);
}

struct GroupingInfo
{
    QString select;  // the key's output columns
    QString groupBy; // the key's expressions
    QStringList key;
    QList<ListColumn> columns;
};

GroupingInfo grouping(Engine e, Grouping g)
{
    switch (g) {
    case Grouping::Day:
        return {dayKey(e, 10) + QStringLiteral(" AS Period"), dayKey(e, 10), {QStringLiteral("Period")},
                {column("Period", "日期", K::Text, 100)}};
    case Grouping::Month:
        return {dayKey(e, 7) + QStringLiteral(" AS Period"), dayKey(e, 7), {QStringLiteral("Period")},
                {column("Period", "月份", K::Text, 100)}};
    case Grouping::Year:
        return {dayKey(e, 4) + QStringLiteral(" AS Period"), dayKey(e, 4), {QStringLiteral("Period")},
                {column("Period", "年份", K::Text, 100)}};
    case Grouping::Customer:
        return {QStringLiteral("x.UnitCode, MAX(x.TheUnit) AS TheUnit"), QStringLiteral("x.UnitCode"),
                {QStringLiteral("UnitCode")},
                {column("UnitCode", "客户简码", K::Text, 100), column("TheUnit", "客户名称", K::Text, 160)}};
    case Grouping::Size:
        return {QStringLiteral("x.SpSize"), QStringLiteral("x.SpSize"), {QStringLiteral("SpSize")},
                {column("SpSize", "尺码", K::Text, 80)}};
    case Grouping::Color:
        break;
    }
    return {QStringLiteral("x.SpColor"), QStringLiteral("x.SpColor"), {QStringLiteral("SpColor")},
            {column("SpColor", "颜色", K::Text, 80)}};
}

QString salesSql(Engine e, Grouping g)
{
    const GroupingInfo gi = grouping(e, g);
    return QStringLiteral("SELECT %1, %2 AS SpQty, %3 AS SpMoney, %4 AS PosQty FROM (%5) x%6 GROUP BY %7")
        .arg(gi.select, Dialect::roundMoney(e, QStringLiteral("SUM(x.Qty)")),
             Dialect::roundMoney(e, QStringLiteral("SUM(x.Amount)")),
             Dialect::roundMoney(e, QStringLiteral("SUM(CASE WHEN x.Source = 'F' THEN x.Qty ELSE 0 END)")), Sold,
             Where, gi.groupBy);
}

// The code a group of sold lines counts under: the bill's, else that of the one employee with
// the bill's name (u), else ''.
const QString HandlerCode = QStringLiteral("COALESCE(NULLIF(g.EmpCode, ''), u.EmpCode, '')");

// A style's name, model (规格型号) and unit as the goods list has them; a style no longer in the
// list is named by its bills' lines. Joined to the grouped rows rather than carried through the
// grouping: names sorted along with every sold line of a year cost a quarter of the report's time.
QString goodsNames()
{
    QString out;
    for (const char *field : {"SpName", "SpKg", "SpDw"}) {
        QStringList fromLines;
        for (const Arm &a : makeArms())
            fromLines << QStringLiteral("(SELECT MAX(l.%1) FROM %2 l WHERE l.SpCode = g.SpCode)")
                             .arg(QLatin1String(field), QLatin1String(a.kind->lines));
        out += QStringLiteral(", CASE WHEN s.SpCode IS NULL THEN COALESCE(%1) ELSE s.%2 END AS %2")
                   .arg(fromLines.join(QStringLiteral(", ")), QLatin1String(field));
    }
    return out;
}

struct ProfitInfo
{
    QString select, groupBy; // the key and its names, over the sold lines x
    QString joins, joined;   // what the grouped rows g are joined to, and the columns taken from it
    QString regroupBy;       // when the joins decide the key: the groups are grouped again by this
    QStringList key;
    QList<ListColumn> columns;
    const char *profitTitle;
};

ProfitInfo profitInfo(ProfitBy by)
{
    switch (by) {
    case ProfitBy::Goods:
        return {QStringLiteral("TRIM(x.SpCode) AS SpCode, COALESCE(TRIM(x.SpColor), '') AS SpColor,"
                               " COALESCE(TRIM(x.SpSize), '') AS SpSize"),
                QStringLiteral("TRIM(x.SpCode), COALESCE(TRIM(x.SpColor), ''), COALESCE(TRIM(x.SpSize), '')"),
                QStringLiteral(" LEFT JOIN ZlSpInfo s ON s.SpCode = g.SpCode"),
                goodsNames(),
                QString(),
                {QStringLiteral("SpCode"), QStringLiteral("SpColor"), QStringLiteral("SpSize")},
                {column("SpCode", "款号款式", K::Text, 100), column("SpName", "商品名称", K::Text, 120),
                 column("SpKg", "规格型号", K::Text, 80), column("SpDw", "单位", K::Text, 50)},
                "商品利润"};
    case ProfitBy::Partner:
        return {QStringLiteral("x.UnitCode, MAX(x.TheUnit) AS TheUnit"),
                QStringLiteral("x.UnitCode"),
                QStringLiteral(" LEFT JOIN ZlCustom p ON p.CusCode = g.UnitCode"),
                QStringLiteral(", p.CusMan, p.CusPhone"),
                QString(),
                {QStringLiteral("UnitCode")},
                {column("UnitCode", "往来单位编码", K::Text, 100), column("TheUnit", "往来单位名称", K::Text, 150),
                 column("CusMan", "联系人", K::Text, 70), column("CusPhone", "联系电话", K::Text, 100)},
                "客户利润"};
    case ProfitBy::Employee:
        break;
    }
    // One row per employee code, named by the employee's current name: two employees of one name
    // are two rows, a renamed one stays one row. The lines are summed per code and name on the
    // bill first; a bill from before codes were kept then counts for the one employee with its
    // name, or else under the name alone, so two employees of one name never double a row.
    return {QStringLiteral("x.EmpCode, x.Man"),
            QStringLiteral("x.EmpCode, x.Man"),
            QStringLiteral(" LEFT JOIN (SELECT EmpName, MIN(EmpCode) AS EmpCode FROM ZlEmployee"
                           " GROUP BY EmpName HAVING COUNT(*) = 1) u ON g.EmpCode = '' AND u.EmpName = g.Man"
                           " LEFT JOIN ZlEmployee e ON e.EmpCode = %1")
                .arg(HandlerCode),
            QStringLiteral("%1 AS EmpCode, COALESCE(MAX(e.EmpName), MAX(g.Man)) AS Man, MAX(e.EmpPhone) AS EmpPhone")
                .arg(HandlerCode),
            QStringLiteral("%1, CASE WHEN %1 = '' THEN g.Man ELSE '' END").arg(HandlerCode),
            {QStringLiteral("EmpCode"), QStringLiteral("Man")},
            {column("EmpCode", "工号", K::Text, 70), column("Man", "姓名", K::Text, 80),
             column("EmpPhone", "联系电话", K::Text, 100)},
            "员工利润"};
}

// The profit columns from the sums of quantity, amount, cost, front-desk quantity and lines
// without cost.
QString profitMetrics(Engine e, const QString &qty, const QString &amount, const QString &cost,
                      const QString &pos, const QString &noCost)
{
    const QString q = Dialect::roundMoney(e, qty), a = Dialect::roundMoney(e, amount),
                  c = Dialect::roundMoney(e, cost);
    return QStringLiteral("%1 AS SpQty, %2 AS SpMoney, CASE WHEN %6 = 0 THEN 0 ELSE %3 / %6 END AS AvgCost,"
                          " %3 AS SpCost, %2 - %3 AS Profit, %4 AS PosQty, %5 AS NoCost")
        .arg(q, a, c, Dialect::roundMoney(e, pos), noCost, qty);
}

// Profit groups the costed lines once by the report's key; names from other tables are joined to
// the groups afterwards, once per row shown (employees: and grouped again by the code found).
QString profitSql(Engine e, ProfitBy by)
{
    const ProfitInfo pi = profitInfo(by);
    const QString pos = QStringLiteral("CASE WHEN x.Source = 'F' THEN x.Qty ELSE 0 END");
    if (pi.regroupBy.isEmpty()) {
        // The sums rounded once each; what follows from them is worked out per grouped row.
        const QString grouped =
            QStringLiteral("SELECT %1, %2 AS SpQty, %3 AS SpMoney, %4 AS SpCost, %5 AS PosQty, SUM(x.NoCost) AS NoCost"
                           " FROM (%6) x%7 GROUP BY %8")
                .arg(pi.select, Dialect::roundMoney(e, QStringLiteral("SUM(x.Qty)")),
                     Dialect::roundMoney(e, QStringLiteral("SUM(x.Amount)")),
                     Dialect::roundMoney(e, QStringLiteral("SUM(x.Cost)")),
                     Dialect::roundMoney(e, QStringLiteral("SUM(%1)").arg(pos)), soldLines(e), Where,
                     pi.groupBy);
        return QStringLiteral("SELECT g.*, CASE WHEN g.SpQty = 0 THEN 0 ELSE g.SpCost / g.SpQty END AS AvgCost,"
                              " g.SpMoney - g.SpCost AS Profit%1 FROM (%2) g%3")
            .arg(pi.joined, grouped, pi.joins);
    }
    const QString sums =
        QStringLiteral("SELECT %1, SUM(x.Qty) AS Qty, SUM(x.Amount) AS Amount, SUM(x.Cost) AS Cost,"
                       " SUM(%2) AS PosQty, SUM(x.NoCost) AS NoCost FROM (%3) x%4 GROUP BY %5")
            .arg(pi.select, pos, soldLines(e), Where, pi.groupBy);
    return QStringLiteral("SELECT %1, %2 FROM (%3) g%4 GROUP BY %5")
        .arg(pi.joined,
             profitMetrics(e, QStringLiteral("SUM(g.Qty)"), QStringLiteral("SUM(g.Amount)"),
                           QStringLiteral("SUM(g.Cost)"), QStringLiteral("SUM(g.PosQty)"),
                           QStringLiteral("SUM(g.NoCost)")),
             sums, pi.joins, pi.regroupBy);
}

} // namespace

Reports::Report sales(Engine engine, Grouping g, Kind kind, const QDate &from, const QDate &to,
                      const Reports::Filters &f)
{
    // One text per engine and grouping, built once per thread (a report may be asked off the
    // window's thread).
    thread_local QHash<int, QString> texts;
    const int slot = int(engine) * 16 + int(g);
    if (!texts.contains(slot))
        texts.insert(slot, salesSql(engine, g));
    const GroupingInfo gi = grouping(engine, g);
    Reports::Report r;
    r.query = ListQuery(texts.value(slot), gi.key);
    r.query.setCondition({QStringLiteral("1 = 1"), filterValues(engine, kind, from, to, f)});
    r.columns = gi.columns;
    r.columns << column("SpQty", "总销售数量", K::Count, 100, true)
              << column("SpMoney", "总销售金额", K::Money, 120, true)
              << column("PosQty", "其中前台数量", K::Count, 100, true);
    return r;
}

Reports::Report profit(Engine engine, ProfitBy by, const QDate &from, const QDate &to,
                       const Reports::Filters &f)
{
    // Built once per thread, as for sales().
    thread_local QHash<int, QString> texts;
    const int slot = int(engine) * 16 + int(by);
    if (!texts.contains(slot))
        texts.insert(slot, profitSql(engine, by));
    const ProfitInfo pi = profitInfo(by);
    Reports::Report r;
    r.query = ListQuery(texts.value(slot), pi.key);
    r.query.setCondition({QStringLiteral("1 = 1"), filterValues(engine, Kind::Net, from, to, f)});
    r.columns = pi.columns;
    r.columns << column("SpQty", "销售总数量", K::Count, 90, true)
              << column("SpMoney", "销售总金额", K::Money, 100, true)
              << column("AvgCost", "平均成本", K::Price, 80)
              << column("SpCost", "销售总成本", K::Money, 100, true)
              << column("Profit", pi.profitTitle, K::Money, 100, true);
    if (by == ProfitBy::Goods)
        r.columns << column("SpColor", "颜色", K::Text, 60) << column("SpSize", "尺码", K::Text, 60);
    r.columns << column("PosQty", "其中前台数量", K::Count, 90, true)
              << column("NoCost", "无成本行数", K::Integer, 80, true);
    return r;
}

StockReports::Grid salesGrid(const QSqlDatabase &db, const QString &spCode, const QDate &from,
                             const QDate &to, const Reports::Filters &f)
{
    const Engine e = Db::engineOf(db);
    static const QString sqlite = QStringLiteral("SELECT x.SpColor, x.SpSize, %1 FROM (%2) x%3 GROUP BY x.SpColor, x.SpSize")
                                      .arg(Dialect::sumInUnits(Engine::SQLite, QStringLiteral("x.Qty")), Sold, Where);
    static const QString pg = QStringLiteral("SELECT x.SpColor, x.SpSize, %1 FROM (%2) x%3 GROUP BY x.SpColor, x.SpSize")
                                  .arg(Dialect::sumInUnits(Engine::PostgreSQL, QStringLiteral("x.Qty")), Sold, Where);
    Reports::Filters one = f;
    one.spCode = spCode;
    StockReports::Grid g;
    auto v = Db::exec(db, QStringLiteral("SELECT SpColor, SpSize FROM ZlSpInfo_2 WHERE SpCode = ? ORDER BY SH"),
                      {spCode.trimmed()});
    while (v.next()) {
        const QString c = v.value(0).toString().trimmed(), s = v.value(1).toString().trimmed();
        if (!g.colors.contains(c))
            g.colors << c;
        if (!g.sizes.contains(s))
            g.sizes << s;
    }
    auto q = Db::exec(db, e == Engine::PostgreSQL ? pg : sqlite, filterValues(e, Kind::Net, from, to, one));
    while (q.next()) {
        const QString c = q.value(0).toString().trimmed(), s = q.value(1).toString().trimmed();
        if (!g.colors.contains(c))
            g.colors << c;
        if (!g.sizes.contains(s))
            g.sizes << s;
        g.cells[c + QLatin1Char('\n') + s] += Money::fromUnits(q.value(2).toLongLong());
    }
    return g;
}

QStringList monthPresets()
{
    return PosReports::presetNames();
}

QStringList yearPresets()
{
    QStringList names{QStringLiteral("今年"), QStringLiteral("去年")};
    for (int n = 2; n <= 10; ++n)
        names << QStringLiteral("近%1年").arg(n);
    return names;
}

Range preset(const QString &choice, const QDate &today, const Range &current)
{
    const int y = today.year();
    if (choice == QStringLiteral("去年"))
        return {QDate(y - 1, 1, 1), QDate(y - 1, 12, 31)};
    for (int n = 2; n <= 10; ++n)
        if (choice == QStringLiteral("近%1年").arg(n))
            return {QDate(y - n + 1, 1, 1), QDate(y, 12, 31)};
    const PosReports::Range r = PosReports::preset(choice, today, {current.from, current.to});
    return {r.from, r.to};
}

} // namespace SalesReports
