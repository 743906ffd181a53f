/*
 * Builds the detail report for one goods bill kind over a date range. base() assembles a SELECT
 * that joins the kind's header and line tables, picking columns from the kind's flags. detail()
 * caches that text per thread, adds date, state, equality and handler conditions, and lists the
 * display columns in order. titles() supplies each kind's quantity, price, amount and note titles,
 * and also decides whether a kind has a detail report at all.
 */
#include "billdetails.h"

#include <QHash>

namespace BillDetails {
namespace {

using K = ColumnKind;
using Reports::column;

// The quantity, price, amount and note titles of each kind.
struct Titles
{
    BillKind kind;
    const char *qty, *price, *amount, *note;
};

// The counting branch of detail() reads only the quantity and note titles, so the empty price and
// amount titles there are never shown.
constexpr Titles KindTitles[] = {
    {BillKind::CKJH, "采购数量", "采购价格", "采购金额", "采购描述"},
    {BillKind::CKTH, "退货数量", "退货价格", "退货金额", "退货描述"},
    {BillKind::SXCH, "销售数量", "单价", "销售金额", "销售描述"},
    {BillKind::SXTH, "退货数量", "单价", "退货金额", "退货描述"},
    {BillKind::SPRK, "数量", "单价", "金额", "描述"},
    {BillKind::SPCK, "数量", "单价", "金额", "描述"},
    {BillKind::KCPD, "损溢数量", "", "", "描述"},
};

// Returns nullptr for any kind not listed, which is exactly what hasDetail tests.
const Titles *titles(BillKind kind)
{
    for (const Titles &t : KindTitles)
        if (t.kind == kind)
            return &t;
    return nullptr;
}

// Table and column names come from the kind's row of our own table.
QString base(const BillKindInfo &k)
{
    // The handler column is aliased Man and a null EmpCode becomes ''. These are the names and the
    // value that handlerFilter(QString()) in detail() tests.
    QString head = QStringLiteral("a.BillCode, a.dDate, a.IsSH, a.SHMan, a.%1 AS Man, COALESCE(a.EmpCode, '') AS EmpCode")
                       .arg(QLatin1String(k.manColumn));
    if (k.trade)
        head += QStringLiteral(", a.UnitCode, a.TheUnit, a.DBillCode, a.CKid");
    else
        head += QStringLiteral(", a.CKid");
    if (k.hasInOutType)
        head += QStringLiteral(", a.InOutType");
    // Selected only under the same condition that adds the BillMoney column at the end of
    // detail().
    if (k.hasBillMoney && !k.trade)
        head += QStringLiteral(", a.BillMoney");
    QString line = QStringLiteral("b.Sh, b.SpCode, b.SpName, b.SpKg, b.SpDw, b.SpColor, b.SpSize, b.SpNote, b.SpQty");
    // Any other line kind adds no price or stock-count columns.
    if (k.lineKind == LineKind::Trade)
        line += QStringLiteral(", b.SpPrice, b.JK, b.JKPrice, b.SpMoney");
    else if (k.lineKind == LineKind::Stock)
        line += QStringLiteral(", b.SpPrice, b.SpMoney");
    else if (k.lineKind == LineKind::Count)
        line += QStringLiteral(", b.SpPDQty, b.SpSysQty");
    return QStringLiteral("SELECT %1, %2 FROM %3 a INNER JOIN %4 b ON a.BillCode = b.BillCode")
        .arg(head, line, QLatin1String(k.header), QLatin1String(k.lines));
}

} // namespace

bool hasDetail(BillKind kind)
{
    return titles(kind) != nullptr;
}

Reports::Report detail(Engine engine, BillKind kind, const QDate &from, const QDate &to,
                       const Reports::Filters &f)
{
    const BillKindInfo &k = BillKinds::info(kind);
    // t is dereferenced below without a check, so the kind must be one for which hasDetail is
    // true.
    const Titles *t = titles(kind);
    // Built once per thread: a report may be asked off the window's thread.
    thread_local QHash<int, QString> bases;
    if (!bases.contains(int(kind)))
        bases.insert(int(kind), base(k));
    Reports::Report r;
    // BillCode together with the line's Sh identifies one row.
    r.query = ListQuery(bases.value(int(kind)), {QStringLiteral("BillCode"), QStringLiteral("Sh")});
    r.query.setSort(QStringLiteral("dDate"), false);
    // IsSH is bound to the pair from stateValues. For example, the default Confirmed state binds
    // true, true.
    Condition c = Condition::dateRange(engine, QStringLiteral("dDate"), from, to)
                  && Condition{QStringLiteral("IsSH IN (?, ?)"), Reports::stateValues(f.state)};
    // Non-trade bases select no UnitCode, so for those kinds an empty value is passed and the loop
    // skips it.
    const std::pair<const char *, QString> equal[] = {
        {"UnitCode", k.trade ? f.unitCode : QString()}, {"SpCode", f.spCode}, {"SpName", f.spName},
        {"SpKg", f.spKg}, {"SpColor", f.color}, {"SpSize", f.size}};
    // Values are trimmed first, and a blank value adds no condition.
    for (const auto &[col, value] : equal)
        if (!value.trimmed().isEmpty())
            c = c && Condition::equals(QLatin1String(col), value.trimmed());
    // Added only when a name or code is given, although the filter itself passes every bill when
    // both are blank.
    if (!f.man.trimmed().isEmpty() || !f.manCode.trimmed().isEmpty())
        c = c && Condition{Reports::handlerFilter(QString()), Reports::handlerValues(f)};
    r.query.setCondition(c);
    const bool count = k.lineKind == LineKind::Count;
    r.columns = {column("BillCode", "单据编号", K::Text, 140), column("dDate", "业务日期", K::Date, 90)};
    if (k.trade)
        r.columns << column("UnitCode", "往来单位编码") << column("TheUnit", "往来单位名称", K::Text, 130);
    r.columns << column("Man", "经手人", K::Text, 70);
    if (k.trade)
        r.columns << column("DBillCode", "订货单号", K::Text, 100);
    if (k.hasInOutType)
        r.columns << column("InOutType", "出入库类型", K::Text, 80);
    r.columns << column("IsSH", "审核状态", K::Flag, 60) << column("SpCode", "款号款式")
              << column("SpName", "商品名称", K::Text, 120) << column("SpKg", "规格及型号")
              << column("SpDw", "计量单位", K::Text, 60);
    // Counting kinds show actual and system stock beside the quantity. The others show summed
    // quantity, price and amount.
    if (count) {
        r.columns << column("SpPDQty", "实际库存", K::Count, 80) << column("SpSysQty", "系统库存", K::Count, 80)
                  << column("SpQty", t->qty, K::Count, 80, true);
    } else {
        r.columns << column("SpQty", t->qty, K::Count, 80, true) << column("SpPrice", t->price, K::Price, 80, true)
                  << column("SpMoney", t->amount, K::Money, 100, true);
    }
    r.columns << column("SpNote", t->note, K::Text, 100) << column("SHMan", "审核人", K::Text, 70);
    if (k.lineKind == LineKind::Trade)
        r.columns << column("JK", "折扣", K::Price, 60) << column("JKPrice", "折后价", K::Price, 70);
    r.columns << column("SpColor", "颜色", K::Text, 60) << column("SpSize", "尺码", K::Text, 60);
    // Mirrors the BillMoney selection in base(), so the column always has a field behind it.
    if (k.hasBillMoney && !k.trade)
        r.columns << column("BillMoney", "单据金额", K::Money, 100);
    return r;
}

} // namespace BillDetails
