/*
 * Builds the ListQuery and the column list for each front-desk sales report: sale lines in detail,
 * daily and monthly totals with one column per payment method, and shift cash reconciliation. It
 * also provides the named date-range presets. detail filters by an ordinary date condition. The
 * grouped and shift reports put their date range inside the base SQL, and rangeFirst passes the
 * range's values so that ListQuery binds them first. Table and column names come from the POS bill
 * kind's info.
 */
#include "posreports.h"

#include "core/bills/billkinds.h"

namespace PosReports {
namespace {

using K = ColumnKind;

// Field names are ASCII and decoded as Latin-1; titles are Chinese literals and decoded as UTF-8.
// The defaults give a text column 90 wide with no sum.
ListColumn col(const char *field, const char *title, K kind = K::Text, int width = 90,
               bool summed = false)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), kind, width, summed};
}

// The grouped reports filter the bills before grouping, so their date range is a pair of "?"
// in the base. ListQuery puts the base before its condition in every statement it makes
// (rows, count, sums), so the range's two values lead the condition's values.
Condition rangeFirst(Engine e, const QDate &from, const QDate &to)
{
    // The end bound is the day after `to`, paired with "a.dDate < ?", so any time on the last day
    // is included. "1 = 1" adds no filter of its own.
    return {QStringLiteral("1 = 1"), {Dialect::date(e, from), Dialect::date(e, to.addDays(1))}};
}

const BillKindInfo &till()
{
    return BillKinds::info(BillKind::POS);
}

// The column of a payment method in the daily and monthly reports.
QString payColumn(const PayMethods::Method &m)
{
    // The alias is built from the id, never the name, so a name with spaces or quotes never
    // appears in the SQL as an identifier.
    return QStringLiteral("Pay_%1").arg(m.id);
}

QString grouped(Engine e, int keyLength, const char *alias, const QList<PayMethods::Method> &methods,
                int cashId)
{
    // The business date as text, cut to the day or the month: the same on both engines. Each
    // bill's lines and payments are summed per bill first, so neither multiplies the other.
    // A method's amount is what it took (tendered less change); a sale stored without payment
    // lines took its GetedMoney in cash.
    const QString key = Dialect::dateKey(e, QStringLiteral("a.dDate"), keyLength);
    // perBill sums each method per bill inside the payments subquery, and outer then sums those
    // per-bill amounts per date key.
    QStringList perBill, outer;
    for (const PayMethods::Method &m : methods) {
        const QString c = payColumn(m);
        perBill << QStringLiteral("SUM(CASE WHEN MethodID = %1 THEN PayMoney - ChangeMoney ELSE 0 END) AS %2")
                       .arg(m.id)
                       .arg(c);
        // Only the cash method falls back to GetedMoney, and only for a bill with no payment rows
        // at all (p.BillCode null). Every other method counts 0 for such a bill.
        const QString value = m.id == cashId
                                  ? QStringLiteral("CASE WHEN p.BillCode IS NULL THEN a.GetedMoney ELSE p.%1 END").arg(c)
                                  : QStringLiteral("COALESCE(p.%1, 0)").arg(c);
        outer << QStringLiteral(", %1 AS %2").arg(Dialect::roundMoney(e, QStringLiteral("SUM(%1)").arg(value)), c);
    }
    // Without methods there is no payment join and there are no method columns.
    const QString payments = perBill.isEmpty()
                                 ? QString()
                                 : QStringLiteral(" LEFT JOIN (SELECT BillCode, %1 FROM SXPOS_Pay GROUP BY BillCode) p"
                                                  " ON p.BillCode = a.BillCode")
                                       .arg(perBill.join(QStringLiteral(", ")));
    // %7 holds the method columns after SpMoney, each with its own leading comma, and %8 holds the
    // payment join. The two "?" in WHERE are the ones that rangeFirst fills.
    return QStringLiteral("SELECT %1 AS %2, %3 AS SpQty, %4 AS SpMoney%7"
                          " FROM %5 a JOIN (SELECT BillCode, SUM(SpQty) AS SpQty, SUM(SpMoney) AS SpMoney"
                          " FROM %6 GROUP BY BillCode) b ON b.BillCode = a.BillCode%8"
                          " WHERE a.IsSH = TRUE AND a.dDate >= ? AND a.dDate < ?"
                          " GROUP BY %1")
        .arg(key, QLatin1String(alias), Dialect::roundMoney(e, QStringLiteral("SUM(b.SpQty)")),
             Dialect::roundMoney(e, QStringLiteral("SUM(b.SpMoney)")), QLatin1String(till().header),
             QLatin1String(till().lines), outer.join(QString()), payments);
}

QList<ListColumn> withMethods(QList<ListColumn> columns, const QList<PayMethods::Method> &methods)
{
    for (const PayMethods::Method &m : methods)
        columns << ListColumn{payColumn(m), m.name, K::Money, 100, true};
    return columns;
}

QDate monthStart(const QDate &d)
{
    return QDate(d.year(), d.month(), 1);
}

QDate monthEnd(const QDate &d)
{
    // The last day of the month is the first of the next month less one day, so any day in
    // February of a leap year gives the 29th.
    return monthStart(d).addMonths(1).addDays(-1);
}

} // namespace

Report detail(Engine engine, const QDate &from, const QDate &to, State state)
{
    // Built on the first call only and reused by later calls. %3 places the header's cashier
    // column.
    static const QString base =
        QStringLiteral("SELECT a.BillCode, a.dDate, a.UnitCode, a.TheUnit, a.%3, a.IsSH, b.SpCode, b.SpName,"
                       " b.SpKg, b.SpColor, b.SpSize, b.SpSn, b.SpDw, b.SpQty, b.SpPrice, b.JK, b.JKPrice,"
                       " b.SpMoney, b.SpNote FROM %1 a INNER JOIN %2 b ON a.BillCode = b.BillCode")
            .arg(QLatin1String(till().header), QLatin1String(till().lines), QLatin1String(till().manColumn));
    Report r;
    r.query = ListQuery(base, {QStringLiteral("BillCode"), QStringLiteral("SpCode"),
                               QStringLiteral("SpColor"), QStringLiteral("SpSize")});
    Condition c = Condition::dateRange(engine, QStringLiteral("dDate"), from, to);
    // State::All leaves IsSH unfiltered. Paid keeps settled bills (IsSH true), and the other state
    // keeps the unsettled ones.
    if (state != State::All)
        c = c && Condition::equals(QStringLiteral("IsSH"), state == State::Paid);
    r.query.setCondition(c);
    r.columns = {col("BillCode", "单据编号", K::Text, 140), col("dDate", "业务日期", K::Date),
                 col("UnitCode", "顾客编码"), col("TheUnit", "顾客名称", K::Text, 120),
                 col("SXMan", "收银员", K::Text, 70), col("IsSH", "结帐状态", K::Flag, 60),
                 col("SpCode", "商品编码"), col("SpName", "商品名称", K::Text, 120),
                 col("SpKg", "规格型号"), col("SpColor", "颜色", K::Text, 60),
                 col("SpSize", "尺码", K::Text, 60), col("SpSn", "条形码", K::Text, 120),
                 col("SpDw", "单位", K::Text, 50), col("SpQty", "数量", K::Count, 70, true),
                 col("SpPrice", "单价", K::Price, 70), col("JK", "折扣", K::Price, 60),
                 col("JKPrice", "折后价", K::Price, 70), col("SpMoney", "金额", K::Money, 90, true),
                 col("SpNote", "备注", K::Text, 50)};
    return r;
}

Report daily(Engine engine, const QDate &from, const QDate &to, const QList<PayMethods::Method> &methods,
             int cashId)
{
    Report r;
    // A key length of 10 cuts the date text to the day.
    r.query = ListQuery(grouped(engine, 10, "dDate", methods, cashId), {QStringLiteral("dDate")});
    r.query.setCondition(rangeFirst(engine, from, to));
    r.columns = withMethods({col("dDate", "日期", K::Text, 100), col("SpQty", "销售数量", K::Count, 100, true),
                             col("SpMoney", "销售金额", K::Money, 120, true)},
                            methods);
    return r;
}

Report monthly(Engine engine, const QDate &from, const QDate &to, const QList<PayMethods::Method> &methods,
               int cashId)
{
    Report r;
    // A key length of 7 cuts the date text to the year and month.
    r.query = ListQuery(grouped(engine, 7, "YearMonth", methods, cashId), {QStringLiteral("YearMonth")});
    r.query.setCondition(rangeFirst(engine, from, to));
    r.columns = withMethods({col("YearMonth", "月份", K::Text, 100), col("SpQty", "销售数量", K::Count, 100, true),
                             col("SpMoney", "销售金额", K::Money, 120, true)},
                            methods);
    return r;
}

Report shifts(Engine e, const QDate &from, const QDate &to, int cashId)
{
    // Wraps an expression in SUM and the engine's money rounding.
    const auto sum = [e](const QString &expr) { return Dialect::roundMoney(e, QStringLiteral("SUM(%1)").arg(expr)); };
    // Each shift's payment lines and movements summed per shift first, for the shifts of the
    // period only; the counted cash is the close's row of the drawer's method.
    const QString expected = QStringLiteral("s.OpenFloat + COALESCE(mv.Amount, 0) + COALESCE(p.Cash, 0)");
    // The base has four "?" on OpenedAt, two in the payment subquery and two in the outer WHERE,
    // so a shift belongs to the period in which it was opened. CountedCash, and with it CashDiff,
    // is null when the shift has no count row for the cash method.
    const QString base =
        QStringLiteral("SELECT * FROM (SELECT s.ID AS ShiftID, s.TillCode, s.Cashier, s.OpenedAt, s.ClosedAt,"
                       " s.OpenFloat, COALESCE(p.Tickets, 0) AS Tickets, COALESCE(p.Net, 0) AS Takings,"
                       " %1 AS ExpectedCash, c.Counted AS CountedCash, c.Counted - (%1) AS CashDiff,"
                       " CASE WHEN s.ClosedAt IS NULL THEN '未交班' ELSE '已交班' END AS ShiftState"
                       " FROM PosShift s"
                       " LEFT JOIN (SELECT ShiftID, %2 AS Amount FROM PosShiftMove GROUP BY ShiftID) mv"
                       " ON mv.ShiftID = s.ID"
                       " LEFT JOIN (SELECT ShiftID, COUNT(DISTINCT BillCode) AS Tickets, %3 AS Net,"
                       " %4 AS Cash FROM SXPOS_Pay WHERE ShiftID IN (SELECT ID FROM PosShift"
                       " WHERE OpenedAt >= ? AND OpenedAt < ?) GROUP BY ShiftID) p ON p.ShiftID = s.ID"
                       " LEFT JOIN PosShiftCount c ON c.ShiftID = s.ID AND c.MethodID = %5"
                       " WHERE s.OpenedAt >= ? AND s.OpenedAt < ?) x")
            .arg(expected, sum(QStringLiteral("Amount")), sum(QStringLiteral("PayMoney - ChangeMoney")),
                 sum(QStringLiteral("CASE WHEN MethodID = %1 THEN PayMoney - ChangeMoney ELSE 0 END").arg(cashId)))
            .arg(cashId);
    Report r;
    r.query = ListQuery(base, {QStringLiteral("ShiftID")});
    const Condition range = rangeFirst(e, from, to);
    // The range's two values are given twice, in the order in which the base's four "?" appear.
    r.query.setCondition(Condition{QStringLiteral("1 = 1"), range.values + range.values});
    r.columns = {col("ShiftID", "班次", K::Integer, 60), col("TillCode", "收银机", K::Text, 90),
                 col("Cashier", "收银员", K::Text, 80), col("OpenedAt", "开班时间", K::DateTime, 140),
                 col("ClosedAt", "交班时间", K::DateTime, 140), col("OpenFloat", "备用金", K::Money, 90),
                 col("Tickets", "单据数", K::Integer, 70, true), col("Takings", "收款合计", K::Money, 100, true),
                 col("ExpectedCash", "应有现金", K::Money, 100), col("CountedCash", "实点现金", K::Money, 100),
                 col("CashDiff", "现金差额", K::Money, 90, true), col("ShiftState", "状态", K::Text, 70)};
    return r;
}

QStringList presetNames()
{
    // These strings are the same ones that preset compares against.
    return {QStringLiteral("本月"), QStringLiteral("上月"), QStringLiteral("下月"),
            QStringLiteral("近2月"), QStringLiteral("近6月"), QStringLiteral("今年"),
            QStringLiteral("上半年"), QStringLiteral("下半年")};
}

Range preset(const QString &choice, const QDate &today, const Range &current)
{
    const int y = today.year();
    if (choice == QStringLiteral("本月"))
        return {monthStart(today), monthEnd(today)};
    if (choice == QStringLiteral("上月")) {
        // 上月 and 下月 step from the month of the current range's end, so choosing 上月 again moves
        // back one more month. The other presets work from today.
        const QDate m = monthStart(current.to).addMonths(-1);
        return {m, monthEnd(m)};
    }
    if (choice == QStringLiteral("下月")) {
        const QDate m = monthStart(current.to).addMonths(1);
        return {m, monthEnd(m)};
    }
    if (choice == QStringLiteral("近2月"))
        return {monthStart(today).addMonths(-1), monthEnd(today)};
    // 近6月 covers this month and the five months before it.
    if (choice == QStringLiteral("近6月"))
        return {monthStart(today).addMonths(-5), monthEnd(today)};
    if (choice == QStringLiteral("今年"))
        return {QDate(y, 1, 1), QDate(y, 12, 31)};
    if (choice == QStringLiteral("上半年"))
        return {QDate(y, 1, 1), QDate(y, 6, 30)};
    if (choice == QStringLiteral("下半年"))
        return {QDate(y, 7, 1), QDate(y, 12, 31)};
    // An unknown choice keeps the current range.
    return current;
}

} // namespace PosReports
