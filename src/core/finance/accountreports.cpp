#include "accountreports.h"

#include "core/data/database.h"
#include "core/pos/posstore.h"

#include <QStringList>
#include <span>
#include <vector>

namespace AccountReports {
namespace {

using K = ColumnKind;

ListColumn col(const char *field, const char *title, K kind = K::Text, int width = 90,
               bool summed = false)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), kind, width, summed};
}

// A table whose open rows are owed: how its amounts count and what its columns are called.
struct Source
{
    const char *table;
    int sign;             // returns lower what is owed
    const char *typeText; // the statement's "单据类型"
    const char *man;
    const char *note;
    bool trade;            // has an order number (DBillCode) and an invoice number (FpCode)
    int openingType = 0;   // ZlInitMoney.BillType
    bool tillSale = false; // a front-desk sale: only the shortfall of a named customer is owed
};

PartnerSide partnersOf(Side side)
{
    return side == Side::Receivable ? PartnerSide::Customer : PartnerSide::Supplier;
}

// What the side's payment or receipt settles (bills, returns, opening balances), then the
// front-desk sales to the side's partners.
std::vector<Source> makeSources(Side side)
{
    const BillKindInfo &settling = BillKinds::settlementOf(partnersOf(side));
    std::vector<Source> out;
    for (const SettledBill &s : settling.settles) {
        if (s.opening) {
            out.push_back({OpeningTable, s.sign, s.statementName ? s.statementName : s.typeName,
                           OpeningManColumn, OpeningNoteColumn, false, settling.openingType});
        } else {
            const BillKindInfo *k = BillKinds::byHeader(s.table);
            Q_ASSERT(k);
            out.push_back({k->header, s.sign, k->name, k->manColumn, k->noteColumn, k->trade});
        }
    }
    for (const BillKindInfo &k : BillKinds::goods()) {
        if (k.tillSale && k.partners == partnersOf(side))
            out.push_back({k.header, 1, k.name, k.manColumn, k.noteColumn, k.trade, 0, true});
    }
    return out;
}

std::span<const Source> sources(Side side)
{
    static const std::vector<Source> receivables = makeSources(Side::Receivable);
    static const std::vector<Source> payables = makeSources(Side::Payable);
    return side == Side::Receivable ? receivables : payables;
}

const BillKindInfo &settlement(Side side)
{
    return BillKinds::settlementOf(partnersOf(side));
}

// The rows of a source that are still owed (confirmed and not fully settled).
QString openRows(const Source &s)
{
    if (s.tillSale) // the walk-in customer's code is bound (baseValues)
        return QStringLiteral(
            "IsSH = TRUE AND UnitCode <> '' AND UnitCode <> ? AND BillMoney > GetedMoney");
    QString w = QStringLiteral("IsSH = TRUE AND BillMoney <> GetedMoney");
    if (s.openingType)
        w += QStringLiteral(" AND BillType = %1").arg(s.openingType);
    return w;
}

QString signedExpr(int sign, const QString &expr)
{
    return sign < 0 ? QStringLiteral("0 - (%1)").arg(expr) : expr;
}

// Every row that moves what a side's partners owe, with UnitCode, TheUnit and dDate:
// - each confirmed bill of a source, signed (returns lower what is owed): IsOpen 1 while it is
//   not fully settled today, BillMoney and GetedMoney as stored, Moved its amount on its date;
// - a front-desk sale only for its shortfall, and only to a named customer;
// - each line of a confirmed receipt (payment) on the receipt's date: Moved less what it
//   settled. ThisGet carries the sign of the settled bill's effect, so less ThisGet is always
//   what the debt fell by.
// So the sum of Moved up to a day is the balance owed at that day, whenever the bills were
// settled afterwards.
QString ledgerRows(Side side)
{
    QStringList parts;
    for (const Source &s : sources(side)) {
        const QString moved = s.tillSale ? QStringLiteral("BillMoney - GetedMoney")
                                         : signedExpr(s.sign, QStringLiteral("BillMoney"));
        QString where = s.tillSale ? openRows(s) : QStringLiteral("IsSH = TRUE");
        if (s.openingType)
            where += QStringLiteral(" AND BillType = %1").arg(s.openingType);
        parts << QStringLiteral("SELECT UnitCode, TheUnit, dDate,"
                                " CASE WHEN BillMoney <> GetedMoney THEN 1 ELSE 0 END AS IsOpen,"
                                " %1 AS BillMoney, %2 AS GetedMoney, %3 AS Moved FROM %4 WHERE %5")
                     .arg(signedExpr(s.sign, QStringLiteral("BillMoney")),
                          signedExpr(s.sign, QStringLiteral("GetedMoney")), moved,
                          QLatin1String(s.table), where);
    }
    const BillKindInfo &settling = settlement(side);
    parts << QStringLiteral("SELECT h.UnitCode, h.TheUnit, h.dDate, 0, 0, 0, 0 - l.%3"
                            " FROM %2 l JOIN %1 h ON h.BillCode = l.BillCode WHERE h.IsSH = TRUE")
                 .arg(QLatin1String(settling.header), QLatin1String(settling.lines),
                      QLatin1String(settling.amountColumn));
    return parts.join(QStringLiteral(" UNION ALL "));
}

QString openBills(Side side)
{
    QStringList parts;
    for (const Source &s : sources(side)) {
        const QString orderNo = s.trade ? QStringLiteral("DBillCode") : QStringLiteral("''");
        const QString invoice = s.trade ? QStringLiteral("FpCode") : QStringLiteral("''");
        parts
            << QStringLiteral(
                   "SELECT BillCode, dDate, %1 AS Man, '%2' AS BillType, UnitCode, TheUnit,"
                   " %3 AS DBillCode, %4 AS FPCode, %5 AS BillMoney, %6 AS GetedMoney,"
                   " %7 AS NoGetMoney,"
                   " CASE WHEN BillMoney = GetedMoney THEN '已结算' ELSE '未结算' END AS GetState,"
                   " OperMan, %8 AS SHMan, %9 AS Note FROM %10 WHERE %11")
                   .arg(QLatin1String(s.man), QString::fromUtf8(s.typeText), orderNo, invoice,
                        signedExpr(s.sign, QStringLiteral("BillMoney")),
                        signedExpr(s.sign, QStringLiteral("GetedMoney")),
                        signedExpr(s.sign, QStringLiteral("BillMoney - GetedMoney")),
                        // The front desk keeps no confirmer.
                        s.tillSale ? QStringLiteral("''") : QStringLiteral("SHMan"),
                        QLatin1String(s.note), QLatin1String(s.table), openRows(s));
    }
    return parts.join(QStringLiteral(" UNION ALL "));
}

// The values bound inside the union of a side, in their order: a front-desk sale to the
// walk-in customer is nobody's debt.
QVariantList baseValues(Side side)
{
    QVariantList values;
    for (const Source &s : sources(side))
        if (s.tillSale)
            values << QString::fromUtf8(PosStore::WalkInCode);
    return values;
}

const char *settlementTable(Side side)
{
    return settlement(side).header;
}
const char *settlementMan(Side side)
{
    return settlement(side).manColumn;
}
const char *settlementNote(Side side)
{
    return settlement(side).noteColumn;
}

Condition partnerAndMan(const QString &partnerCode, const QString &man)
{
    Condition c;
    if (!partnerCode.trimmed().isEmpty())
        c = c && Condition::equals(QStringLiteral("UnitCode"), partnerCode.trimmed());
    if (!man.trimmed().isEmpty())
        c = c && Condition::equals(QStringLiteral("Man"), man.trimmed());
    return c;
}

Condition stateCondition(State state)
{
    if (state == State::All)
        return {};
    return Condition::equals(QStringLiteral("IsSH"), state == State::Confirmed);
}

// The confirmed bills that move an account, signed as they moved it.
QString movements()
{
    static const QString sql = [] {
        QStringList parts;
        for (const BillKindInfo &k : BillKinds::money()) {
            parts << QStringLiteral("SELECT BillCode, dDate, '%1' AS InOutType, BankID, BankName, BankCode,"
                                    " %2 AS Amount FROM %3 WHERE IsSH = TRUE")
                         .arg(QString::fromUtf8(k.movementName),
                              signedExpr(k.bankSign, QLatin1String(k.totalColumn)), QLatin1String(k.header));
        }
        return parts.join(QStringLiteral(" UNION ALL "));
    }();
    return sql;
}

} // namespace

Report summary(Engine engine, Side side, const QDate &from, const QDate &to)
{
    // 期初余额 and 期末余额 are the balances owed at the range's first day and after its last,
    // from every bill and settlement dated before them. The range's own columns count the bills
    // of the range that are still open. A partner shows while it owes something at either end
    // or has an open bill in the range.
    const auto sum = [engine](const QString &expr) {
        return Dialect::roundMoney(engine, QStringLiteral("SUM(%1)").arg(expr));
    };
    const QString inRange = QStringLiteral("s.IsOpen = 1 AND s.dDate >= ?");
    const QString opening = sum(QStringLiteral("CASE WHEN s.dDate < ? THEN s.Moved ELSE 0 END"));
    const QString closing = sum(QStringLiteral("s.Moved"));
    const QString base =
        QStringLiteral(
            "SELECT g.UnitCode, COALESCE((SELECT MAX(c.CusName) FROM ZlCustom c"
            " WHERE c.CusCode = g.UnitCode), g.TheUnit) AS TheUnit, g.OpenMoney, g.BillMoney,"
            " g.GetedMoney, g.NoGetMoney, g.EndMoney FROM (SELECT s.UnitCode, MAX(s.TheUnit) AS "
            "TheUnit, %1 AS OpenMoney, %2 AS BillMoney, %3 AS GetedMoney, %4 AS NoGetMoney,"
            " %5 AS EndMoney FROM (%6) s WHERE s.dDate < ? GROUP BY s.UnitCode"
            " HAVING SUM(CASE WHEN %7 THEN 1 ELSE 0 END) > 0 OR %1 <> 0 OR %5 <> 0) g")
            .arg(opening,
                 sum(QStringLiteral("CASE WHEN %1 THEN s.BillMoney ELSE 0 END").arg(inRange)),
                 sum(QStringLiteral("CASE WHEN %1 THEN s.GetedMoney ELSE 0 END").arg(inRange)),
                 sum(QStringLiteral("CASE WHEN %1 THEN s.BillMoney - s.GetedMoney ELSE 0 END")
                         .arg(inRange)),
                 closing, ledgerRows(side), inRange);
    Report r;
    r.query = ListQuery(base, {QStringLiteral("UnitCode")});
    const QVariant begin = Dialect::date(engine, from);
    r.query.setCondition({QStringLiteral("1 = 1"),
                          QVariantList{begin, begin, begin, begin} + baseValues(side) +
                              QVariantList{Dialect::date(engine, to.addDays(1)), begin, begin}});
    const bool rec = side == Side::Receivable;
    r.columns = {col("UnitCode", "往来单位编码", K::Text, 100),
                 col("TheUnit", "往来单位名称", K::Text, 160),
                 col("OpenMoney", "期初余额", K::Money, 110, true),
                 rec ? col("BillMoney", "应收款总金额", K::Money, 110, true)
                     : col("BillMoney", "应付款总金额", K::Money, 110, true),
                 rec ? col("GetedMoney", "已收款总金额", K::Money, 110, true)
                     : col("GetedMoney", "已付款总金额", K::Money, 110, true),
                 rec ? col("NoGetMoney", "本期应收余额", K::Money, 110, true)
                     : col("NoGetMoney", "本期应付余额", K::Money, 110, true),
                 col("EndMoney", "期末余额", K::Money, 110, true)};
    return r;
}

Report statement(Engine engine, Side side, const QDate &from, const QDate &to,
                 const QString &partnerCode, const QString &man)
{
    Report r;
    r.query = ListQuery(openBills(side), {QStringLiteral("BillCode")});
    // The base's own values lead: ListQuery puts the base before the condition.
    const Condition base{QStringLiteral("1 = 1"), baseValues(side)};
    r.query.setCondition(base && Condition::dateRange(engine, QStringLiteral("dDate"), from, to) &&
                         partnerAndMan(partnerCode, man));
    r.columns = {col("BillCode", "单据编号", K::Text, 150),
                 col("dDate", "业务日期", K::Date),
                 col("Man", "经手人", K::Text, 70),
                 col("BillType", "单据类型", K::Text, 90),
                 col("UnitCode", "往来单位简码"),
                 col("TheUnit", "往来单位", K::Text, 140),
                 col("DBillCode", "订单号"),
                 col("FPCode", "发票号码"),
                 col("BillMoney", "单据金额", K::Money, 100, true),
                 col("GetedMoney", "已结算金额", K::Money, 100, true),
                 col("NoGetMoney", "未结算金额", K::Money, 100, true),
                 col("GetState", "结算状态", K::Text, 70),
                 col("OperMan", "操作员", K::Text, 70),
                 col("SHMan", "审核人", K::Text, 70),
                 col("Note", "备注", K::Text, 150)};
    return r;
}

Report settlementLines(Engine engine, Side side, const QDate &from, const QDate &to,
                       const QString &partnerCode, const QString &man, State state)
{
    const bool rec = side == Side::Receivable;
    Report r;
    r.query = ListQuery(
        QStringLiteral("SELECT a.BillCode, a.dDate, a.UnitCode, a.TheUnit, a.%1 AS Man,"
                       " a.SHMan, a.BankID, a.BankName, a.BankCode, a.IsSH, b.SH,"
                       " b.BusBillCode, b.BillType, b.ThisGet, b.GetNote"
                       " FROM %2 a INNER JOIN %2_2 b ON a.BillCode = b.BillCode")
            .arg(QLatin1String(settlementMan(side)), QLatin1String(settlementTable(side))),
        {QStringLiteral("BillCode"), QStringLiteral("SH")});
    r.query.setCondition(Condition::dateRange(engine, QStringLiteral("dDate"), from, to) &&
                         partnerAndMan(partnerCode, man) && stateCondition(state));
    r.columns = {col("BillCode", "单据编号", K::Text, 150),
                 col("dDate", "业务日期", K::Date),
                 col("UnitCode", "往来单位编码", K::Text, 100),
                 col("TheUnit", "往来单位名称", K::Text, 140),
                 col("Man", "经手人", K::Text, 70),
                 col("IsSH", "审核状态", K::Flag, 60),
                 col("BusBillCode", "业务单据号", K::Text, 150),
                 col("BillType", "单据类型", K::Text, 90),
                 rec ? col("ThisGet", "收款抵账金额", K::Money, 110, true)
                     : col("ThisGet", "付款抵账金额", K::Money, 110, true),
                 col("GetNote", "备注", K::Text, 150),
                 col("BankCode", "卡号", K::Text, 150),
                 col("BankID", "", K::Integer, 0),
                 col("BankName", "银行名称", K::Text, 110),
                 col("SHMan", "审核人", K::Text, 70)};
    return r;
}

Report settlementBills(Engine engine, Side side, const QDate &from, const QDate &to,
                       const QString &partnerCode, const QString &man, State state)
{
    const bool rec = side == Side::Receivable;
    Report r;
    r.query = ListQuery(
        QStringLiteral("SELECT BillCode, dDate, SHMan, BankID, BankName, BankCode, %1 AS Man,"
                       " UnitCode, TheUnit, GetedMoney, OperMan, %2 AS Note, IsSH FROM %3")
            .arg(QLatin1String(settlementMan(side)), QLatin1String(settlementNote(side)),
                 QLatin1String(settlementTable(side))),
        {QStringLiteral("BillCode")});
    r.query.setCondition(Condition::dateRange(engine, QStringLiteral("dDate"), from, to) &&
                         partnerAndMan(partnerCode, man) && stateCondition(state));
    r.columns = {col("BillCode", "单据编号", K::Text, 150),
                 col("dDate", "业务日期", K::Date),
                 col("Man", "经手人", K::Text, 70),
                 col("UnitCode", "往来单位简码", K::Text, 100),
                 col("TheUnit", "往来单位名称", K::Text, 140),
                 rec ? col("GetedMoney", "收款金额", K::Money, 110, true)
                     : col("GetedMoney", "付款金额", K::Money, 110, true),
                 col("OperMan", "操作员", K::Text, 70),
                 rec ? col("Note", "描述", K::Text, 150) : col("Note", "付款说明", K::Text, 150),
                 col("IsSH", "审核状态", K::Flag, 60),
                 col("BankCode", "卡号", K::Text, 150),
                 col("BankID", "", K::Integer, 0),
                 col("BankName", "银行名称", K::Text, 110),
                 col("SHMan", "审核人", K::Text, 70)};
    return r;
}

ListQuery feeLines(BillKind kind)
{
    const BillKindInfo &k = BillKinds::info(kind);
    return ListQuery(QStringLiteral("SELECT a.BillCode, a.dDate, a.%3 AS Man, a.BankID, a.BankName, a.BankCode,"
                                    " a.SHMan, b.%4, b.FeeName, b.%5, b.FeeNote FROM %1 a"
                                    " INNER JOIN %2 b ON a.BillCode = b.BillCode")
                         .arg(QLatin1String(k.header), QLatin1String(k.lines), QLatin1String(k.manColumn),
                              QLatin1String(k.lineNoColumn), QLatin1String(k.amountColumn)),
                     {QStringLiteral("BillCode"), QLatin1String(k.lineNoColumn)});
}

Report bankMovements(Engine engine, const QDate &from, const QDate &to, int bankId)
{
    // The running balance is a window over every movement of the account, taken before the
    // range is applied (the base is a sub-query), so it starts from the true opening.
    const QString base =
        QStringLiteral("SELECT z.iID AS BankID, 0 AS Seq, '' AS BillCode, NULL AS dDate, "
                       "'期初余额' AS InOutType,"
                       " z.BankName, z.BankCode, NULL AS Amount,"
                       " %1 AS Balance FROM ZlBank z"
                       " UNION ALL SELECT m.BankID, 1, m.BillCode, m.dDate, m.InOutType, "
                       "m.BankName, m.BankCode,"
                       " m.Amount, %2 AS Balance FROM (%3) m JOIN ZlBank z ON z.iID = m.BankID")
            .arg(Dialect::roundMoney(
                     engine,
                     QStringLiteral("z.BankInitMoney + COALESCE((SELECT SUM(o.Amount)"
                                    " FROM (%1) o WHERE o.BankID = z.iID AND o.dDate < ?), 0)")
                         .arg(movements())),
                 Dialect::roundMoney(
                     engine, QStringLiteral("z.BankInitMoney + SUM(m.Amount) OVER (PARTITION BY"
                                            " m.BankID ORDER BY m.dDate, m.BillCode ROWS BETWEEN"
                                            " UNBOUNDED PRECEDING AND CURRENT ROW)")),
                 movements());
    Report r;
    r.query = ListQuery(base, {QStringLiteral("BankID"), QStringLiteral("Seq"),
                               QStringLiteral("dDate"), QStringLiteral("BillCode")});
    // The opening rows have no date: the range's start is bound in the base.
    Condition c{QStringLiteral("(Seq = 0 OR (dDate >= ? AND dDate < ?))"),
                {Dialect::date(engine, from), Dialect::date(engine, from),
                 Dialect::date(engine, to.addDays(1))}};
    if (bankId > 0)
        c = c && Condition::equals(QStringLiteral("BankID"), bankId);
    r.query.setCondition(c);
    r.columns = {
        col("BillCode", "单据编号", K::Text, 150),      col("dDate", "业务日期", K::Date),
        col("InOutType", "收支类型", K::Text, 80),      col("BankID", "帐户编号", K::Integer, 70),
        col("BankName", "银行名称", K::Text, 110),      col("BankCode", "卡号", K::Text, 170),
        col("Amount", "收支金额", K::Money, 110, true), col("Balance", "余额", K::Money, 110)};
    return r;
}

QList<BankMismatch> bankMismatches(const QSqlDatabase &db)
{
    const Engine engine = Db::engineOf(db);
    const QString sql =
        QStringLiteral("SELECT z.iID, z.BankName, z.BankMoney,"
                       " COALESCE((SELECT %1 FROM (%2) m WHERE m.BankID = z.iID), 0)"
                       " FROM ZlBank z ORDER BY z.iID")
            .arg(Dialect::sumInUnits(engine, QStringLiteral("m.Amount")), movements());
    QList<BankMismatch> out;
    auto q = Db::exec(db, sql);
    while (q.next()) {
        const Money stored = Money::fromVariant(q.value(2));
        const Money fromBills = Money::fromUnits(q.value(3).toLongLong());
        if (stored != fromBills)
            out.append({q.value(0).toInt(), q.value(1).toString(), stored, fromBills});
    }
    return out;
}

QString mismatchText(const QList<BankMismatch> &mismatches)
{
    QStringList lines;
    for (const BankMismatch &m : mismatches)
        lines << QStringLiteral("帐户“%1”的流动金额 %2 与已审核单据的合计 %3 不符。")
                     .arg(m.name, m.stored.toString(2), m.fromBills.toString(2));
    return lines.join(QLatin1Char('\n'));
}

} // namespace AccountReports
