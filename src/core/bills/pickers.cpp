/*
 * Supplies the pick lists that bill windows open for goods, partners and employees: each list's
 * base query and key column, its class tree table, its searchable columns with captions, and the
 * filters built from a class selection or a typed key. Every filter is narrowed by the list's
 * active state through stateRule(); for the Goods list, only the search is narrowed. The file also
 * reads a style's color and size variants, maps a price side to one price flag, and builds the
 * query of a partner's open bills. That query unions business bills, their returns with negated
 * amounts, and opening balances, with the tables taken from the settling kind's row.
 */
#include "pickers.h"

#include "core/bills/billkinds.h"
#include "core/data/database.h"
#include "core/masterdata/goodssearch.h"

namespace Pickers {
namespace {

// The value each list's state column holds for an active row; rows in any other state are left out
// wherever stateRule() is applied.
const QString GoodsOn = QStringLiteral("启用");
const QString PartnerOn = QStringLiteral("启用");
const QString EmployeeOn = QStringLiteral("在职");

// The state column and its active value; the goods for report filters keep retired goods on
// the class tree, so only their search asks for the state.
struct StateRule
{
    QString column;
    QString active;
    // Read only by classFilter(); searchFilter() asks for the active state whatever this holds.
    bool onTree;
};

// Goods by style number or name go through the goods search index.
int goodsSearchField(PickList list, const QString &column)
{
    // Zero means there is no index field, so searchFilter() falls back to a plain contains match;
    // only SpCode and SpName of the two goods lists use the index.
    if (list != PickList::BillGoods && list != PickList::Goods)
        return 0;
    if (column == QLatin1String("SpCode"))
        return GoodsSearch::Code;
    return column == QLatin1String("SpName") ? GoodsSearch::Name : 0;
}

StateRule stateRule(PickList list)
{
    switch (list) {
    case PickList::BillGoods:
        return {QStringLiteral("SpState"), GoodsOn, true};
    case PickList::Goods:
        return {QStringLiteral("SpState"), GoodsOn, false};
    case PickList::Partners:
        return {QStringLiteral("CusState"), PartnerOn, true};
    case PickList::Employees:
        return {QStringLiteral("EmpState"), EmployeeOn, true};
    }
    // A list outside the switch gets an empty column and onTree false, so classFilter() adds no
    // state condition for it.
    return {};
}

// One side of the open-bills union: what the side's payment or receipt settles, the business
// bills, their returns and the side's opening balances, from the settling kind's row.
struct SideTables
{
    const BillKindInfo *bills = nullptr;
    const BillKindInfo *returns = nullptr;
    int openingType = 0; // ZlInitMoney.BillType
};

SideTables sideTables(BillSide side)
{
    const BillKindInfo &settling =
        BillKinds::settlementOf(side == BillSide::In ? PartnerSide::Supplier : PartnerSide::Customer);
    SideTables t;
    t.openingType = settling.openingType;
    // Each non-opening settled bill is sorted by its sign: a negative one, which lowers what is
    // owed, becomes the returns table. If more than one bill has the same sign, the last one wins.
    for (const SettledBill &s : settling.settles) {
        if (s.opening)
            continue;
        (s.sign < 0 ? t.returns : t.bills) = BillKinds::byHeader(s.table);
    }
    // openBillsBase() dereferences both pointers, so the settling kind must name both a bill table
    // and a return table.
    Q_ASSERT(t.bills && t.returns);
    return t;
}

QString openBillsBase(const SideTables &t)
{
    // UNION ALL takes its column names from this first select, so only it carries the aliases used
    // by openBillColumns() and by openBillsQuery()'s key and condition. The other two selects must
    // list their columns in the same order. BillMoney <> GetedMoney keeps only bills with
    // something still open.
    const QString bills = QStringLiteral(
        "SELECT a.BillCode AS 单据编号, a.dDate AS 业务日期, a.UnitCode AS 往来单位简码,"
        " a.TheUnit AS 往来单位, a.%2 AS 经手人, a.DBillCode AS 订单号,"
        " a.BillMoney AS 单据金额, a.GetedMoney AS 已结金额,"
        " (a.BillMoney - a.GetedMoney) AS 未结金额, a.%3 AS 备注"
        " FROM %1 a WHERE a.IsSH = TRUE AND a.BillMoney <> a.GetedMoney");
    // Returns are negated so they subtract from what the partner owes: a return of 300 with 100
    // settled shows as -300, -100 and -200.
    const QString returns =
        QStringLiteral("SELECT b.BillCode, b.dDate, b.UnitCode, b.TheUnit, b.%2, b.DBillCode,"
                       " 0 - b.BillMoney, 0 - b.GetedMoney, 0 - (b.BillMoney - b.GetedMoney), b.%3"
                       " FROM %1 b WHERE b.IsSH = TRUE AND b.BillMoney <> b.GetedMoney");
    // Opening balances are confirmed when they are entered.
    const QString opening =
        QStringLiteral("SELECT c.BillCode, c.dDate, c.UnitCode, c.TheUnit, c.%3, '',"
                       " c.BillMoney, c.GetedMoney, (c.BillMoney - c.GetedMoney), c.%4"
                       " FROM %2 c WHERE c.BillType = %1 AND c.BillMoney <> c.GetedMoney");
    // In the opening select, %1 is the opening type written into the statement as a number, %3 and
    // %4 are its man and note columns, and the order number column is an empty string.
    return bills.arg(QLatin1String(t.bills->header), QLatin1String(t.bills->manColumn),
                     QLatin1String(t.bills->noteColumn)) +
           QStringLiteral(" UNION ALL ") +
           returns.arg(QLatin1String(t.returns->header), QLatin1String(t.returns->manColumn),
                       QLatin1String(t.returns->noteColumn)) +
           QStringLiteral(" UNION ALL ") + opening.arg(QString::number(t.openingType), QLatin1String(OpeningTable),
                                                        QLatin1String(OpeningManColumn),
                                                        QLatin1String(OpeningNoteColumn));
}

} // namespace

ListQuery listQuery(PickList list)
{
    switch (list) {
    case PickList::BillGoods:
    case PickList::Goods:
        // Both goods lists read the same rows; they differ only in what stateRule() gives them.
        return ListQuery(QStringLiteral("SELECT * FROM ZlSpInfo"), {QStringLiteral("SpCode")});
    case PickList::Partners:
        return ListQuery(QStringLiteral("SELECT CusCode, CusName, CusMan, CusAddr, CusPhone,"
                                        " CusEmail, CusUrl, CusFax, CusState, ClassID"
                                        " FROM ZlCustom"),
                         {QStringLiteral("CusCode")});
    case PickList::Employees:
        return ListQuery(QStringLiteral("SELECT EmpCode, EmpName, EmpSex, EmpPhone, EmpAddr,"
                                        " EmpInDate, EmpNote, EmpState, ClassID FROM ZlEmployee"),
                         {QStringLiteral("EmpCode")});
    }
    return {};
}

QString classTable(PickList list)
{
    switch (list) {
    case PickList::BillGoods:
    case PickList::Goods:
        return QStringLiteral("ZlSpClass");
    case PickList::Partners:
        return QStringLiteral("ZlCustomClass");
    case PickList::Employees:
        return QStringLiteral("ZlEmployeeClass");
    }
    return {};
}

// These columns are the only ones searchFilter() lets into a statement; each is paired with its
// caption.
QList<SearchField> searchFields(PickList list)
{
    switch (list) {
    case PickList::BillGoods:
    case PickList::Goods:
        return {{QStringLiteral("SpCode"), QStringLiteral("款号款式")},
                {QStringLiteral("SpName"), QStringLiteral("商品名称")},
                {QStringLiteral("SpKg"), QStringLiteral("商品规格")},
                {QStringLiteral("SpDw"), QStringLiteral("单位")}};
    case PickList::Partners:
        return {{QStringLiteral("CusCode"), QStringLiteral("往来单位简码")},
                {QStringLiteral("CusName"), QStringLiteral("往来单位名称")},
                {QStringLiteral("CusMan"), QStringLiteral("联系人")},
                {QStringLiteral("CusAddr"), QStringLiteral("联系地址")},
                {QStringLiteral("CusPhone"), QStringLiteral("联系电话")},
                {QStringLiteral("CusEmail"), QStringLiteral("电子邮箱")},
                {QStringLiteral("CusUrl"), QStringLiteral("网址")},
                {QStringLiteral("CusFax"), QStringLiteral("传真")}};
    case PickList::Employees:
        return {{QStringLiteral("EmpCode"), QStringLiteral("工号")},
                {QStringLiteral("EmpName"), QStringLiteral("姓名")},
                {QStringLiteral("EmpSex"), QStringLiteral("性别")},
                {QStringLiteral("EmpPhone"), QStringLiteral("电话")},
                {QStringLiteral("EmpAddr"), QStringLiteral("地址")}};
    }
    return {};
}

Condition classFilter(PickList list, const QVariantList &classIds)
{
    const StateRule state = stateRule(list);
    // The result is an empty Condition when the list's tree does not ask for the state. With no
    // class ids, only the state condition remains, or nothing at all for Goods.
    Condition c = state.onTree ? Condition::equals(state.column, state.active) : Condition{};
    if (!classIds.isEmpty())
        c = c && Condition::in(QStringLiteral("ClassID"), classIds);
    return c;
}

std::optional<Condition> searchFilter(PickList list, const QSqlDatabase &db, const QString &column,
                                      const QString &key)
{
    const Engine engine = Db::engineOf(db);
    // Only a column of the list's own field list reaches the statement.
    for (const SearchField &f : searchFields(list)) {
        // The column is matched without regard to case, but the statement uses the field list's
        // own spelling, never the caller's text.
        if (f.column.compare(column, Qt::CaseInsensitive) == 0) {
            const StateRule state = stateRule(list);
            const Condition active = Condition::equals(state.column, state.active);
            // Indexed goods columns combine the index's candidate SpCodes with
            // GoodsSearch::matches on the column; any other column gets a contains match on the
            // trimmed key.
            if (const int field = goodsSearchField(list, f.column))
                return active && GoodsSearch::candidates(db, field, key, QStringLiteral("SpCode")) &&
                       GoodsSearch::matches(engine, GoodsSearch::Field(field), f.column, key);
            return active && Condition::contains(engine, f.column, key.trimmed());
        }
    }
    // A column outside the list's fields gives no condition at all, rather than an unfiltered
    // search.
    return std::nullopt;
}

PriceColumns priceColumns(PriceSide side)
{
    PriceColumns p;
    // Exactly one flag is set for each of the three sides.
    p.price = side == PriceSide::Purchase;
    p.outPrice = side == PriceSide::Wholesale;
    p.posPrice = side == PriceSide::Retail;
    return p;
}

QList<StyleVariant> styleVariants(const QSqlDatabase &db, const QString &styleCode)
{
    QList<StyleVariant> out;
    // A blank style code returns no variants without running a query.
    if (styleCode.trimmed().isEmpty())
        return out;
    auto q =
        Db::exec(db,
                 QStringLiteral("SELECT v.SpColor, v.SpSize, v.MyCode, v.SpSn, v.SpHi, v.SpLow,"
                                " (SELECT MIN(c.iID) FROM ZlSpColor c WHERE c.SpColor = v.SpColor),"
                                " (SELECT MIN(z.iID) FROM ZlSize z WHERE z.SizeName = v.SpSize)"
                                " FROM ZlSpInfo_2 v WHERE v.SpCode = ? ORDER BY v.SH"),
                 {styleCode.trimmed()});
    while (q.next()) {
        StyleVariant v;
        v.color = q.value(0).toString().trimmed();
        v.size = q.value(1).toString().trimmed();
        v.myCode = q.value(2).toString().trimmed();
        v.sn = q.value(3).toString().trimmed();
        v.hi = q.value(4).toDouble();
        v.low = q.value(5).toDouble();
        // These hold the lowest iID of the color or size with that name. A name with no such row
        // makes the subquery NULL, which is read as 0.
        v.colorOrder = q.value(6).toInt();
        v.sizeOrder = q.value(7).toInt();
        out << v;
    }
    return out;
}

std::optional<BillSide> billSide(const QString &type)
{
    const QString t = type.trimmed().toUpper();
    // The type is trimmed and upper-cased first, so " in " and "Out" match as well; any other text
    // gives nothing.
    if (t == QLatin1String("IN"))
        return BillSide::In;
    if (t == QLatin1String("OUT"))
        return BillSide::Out;
    return std::nullopt;
}

ListQuery openBillsQuery(BillSide side, const QString &partnerCode)
{
    ListQuery q(openBillsBase(sideTables(side)),
                {QStringLiteral("单据编号")});
    // The condition and the key use the aliases from openBillsBase()'s first select, not the table
    // columns.
    q.setCondition(Condition::equals(QStringLiteral("往来单位简码"), partnerCode.trimmed()));
    q.setSort(QStringLiteral("业务日期"), false);
    return q;
}

QStringList openBillColumns()
{
    // These are in the same order as the aliases in openBillsBase(), so a change to one needs the
    // same change in the other.
    return {QStringLiteral("单据编号"), QStringLiteral("业务日期"), QStringLiteral("往来单位简码"),
            QStringLiteral("往来单位"), QStringLiteral("经手人"),   QStringLiteral("订单号"),
            QStringLiteral("单据金额"), QStringLiteral("已结金额"), QStringLiteral("未结金额"),
            QStringLiteral("备注")};
}

} // namespace Pickers
