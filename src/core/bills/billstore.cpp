/*
 * Saves, loads, lists and deletes goods bills, each a header row in its kind's header table plus
 * lines in its line table. BillKindInfo flags pick the header columns and the LineKinds tables
 * pick the line columns. headerColumns feeds both saveNew's INSERT and saveChange's UPDATE.
 * storedValue and loadValue map the same Line members to the same stored columns, so load reads
 * back what linesStep wrote. saveNew draws the bill code inside a retried two-step transaction and
 * draws again on a duplicate key. saveChange and remove touch only rows with IsSH = FALSE.
 */
#include "billstore.h"

#include "core/bills/linekinds.h"
#include "core/data/billcodes.h"
#include "core/data/database.h"
#include "core/data/together.h"
#include "core/pos/shifts.h"

#include <QDateTime>

namespace BillStore {
namespace {

// Converts the Latin-1 table and column names from the kind tables into QString.
QString t(const char *name) { return QString::fromLatin1(name); }

// The header's columns and values for this kind (BillCode, dDate and the audit columns apart).
void headerColumns(const QSqlDatabase &db, const BillKindInfo &k, const Header &h,
                   QStringList *columns, QVariantList *values)
{
    // Appends to both lists together, so columns[i] always names the column for values[i]. The
    // INSERT and UPDATE built from them depend on this pairing.
    auto put = [&](const QString &c, const QVariant &v) {
        *columns << c;
        *values << v;
    };
    put(t(k.manColumn), h.man.trimmed());
    put(QStringLiteral("EmpCode"), h.manCode.trimmed());
    put(t(k.noteColumn), h.note.trimmed());
    if (k.remarkColumn)
        put(t(k.remarkColumn), h.remark.trimmed());
    // A transfer stores both warehouses and their names, with the receiving one in the kind's
    // stock column. Any other kind stores ckId in that same column.
    if (k.transfer) {
        put(t(k.outStockColumn), h.outCk);
        put(QStringLiteral("OutCKName"), h.outCkName.trimmed());
        put(t(k.stockColumn), h.inCk);
        put(QStringLiteral("InCKName"), h.inCkName.trimmed());
    } else {
        put(t(k.stockColumn), h.ckId);
    }
    if (k.hasInOutType)
        put(QStringLiteral("InOutType"), h.inOutType.trimmed());
    if (k.hasBillMoney)
        put(QStringLiteral("BillMoney"), Db::money(db, h.billMoney));
    if (k.trade) {
        put(QStringLiteral("UnitCode"), h.unitCode.trimmed());
        put(QStringLiteral("TheUnit"), h.unitName.trimmed());
        put(QStringLiteral("UnitAddr"), h.unitAddr.trimmed());
        put(QStringLiteral("UnitPhone"), h.unitPhone.trimmed());
        put(QStringLiteral("UnitMan"), h.unitMan.trimmed());
        put(QStringLiteral("DBillCode"), h.dBillCode.trimmed());
        put(QStringLiteral("FpCode"), h.fpCode.trimmed());
        // IsFp is not a Header member; it is true exactly when an invoice code was entered.
        put(QStringLiteral("IsFp"), !h.fpCode.trimmed().isEmpty());
    }
}

// The line columns a goods bill of this kind stores, from its line-kind table. Refused for
// bills whose lines are not goods lines of a bill window.
std::span<const LineColumn> storedLineColumns(const BillKindInfo &k)
{
    // Till sales and non-goods families are refused with RuleRefused before any SQL is built for
    // their lines.
    if (k.family != BillFamily::Goods)
        throw RuleRefused(QStringLiteral("%1不是商品单据。").arg(QString::fromUtf8(k.name)));
    if (k.tillSale) // the till's lines, saved by the front desk (PosStore)
        throw RuleRefused(QStringLiteral("%1只能在前台收银中保存。").arg(QString::fromUtf8(k.name)));
    return LineKinds::columns(k.lineKind);
}

QVariant storedValue(const QSqlDatabase &db, const Line &l, LineField field)
{
    using F = LineField;
    switch (field) {
    case F::LineNo:
        return l.sh;
    case F::Key:
        return l.spCode.trimmed();
    case F::Name:
        return l.spName.trimmed();
    case F::Color:
        return l.color.trimmed();
    case F::Size:
        return l.size.trimmed();
    case F::Spec:
        return l.kg.trimmed();
    case F::Unit:
        return l.dw.trimmed();
    case F::Note:
        return l.note.trimmed();
    case F::Quantity:
    // Quantity and Difference both read l.qty, because a stocktake stores its difference in SpQty,
    // the column other kinds use for quantity.
    case F::Difference:
        // SpQty is a float column on most line tables; four decimals are exact.
        return l.qty.toDouble();
    case F::Price:
        return Db::money(db, l.price);
    case F::Discount:
        return Db::money(db, l.jk);
    case F::DiscountPrice:
        return Db::money(db, l.jkPrice);
    case F::Amount:
        return Db::money(db, l.money);
    case F::Counted:
        return Db::money(db, l.pdQty);
    case F::Recorded:
        return Db::money(db, l.sysQty);
    case F::SettledType:
    case F::Owed:
    case F::Settled:
    case F::Open:
    case F::Barcode: // the till's, whose lines the front desk stores
        break; // not goods lines
    }
    // Settlement, fee and till fields have no Line member and yield a null QVariant.
    // storedLineColumns keeps such kinds from being saved here.
    return {};
}

// Mirrors storedValue. load calls this for any line kind, so a settlement's BusBillCode or a fee's
// FeeName lands in spCode through Key, and fields with no Line member are dropped.
void loadValue(Line &l, LineField field, const QVariant &v)
{
    using F = LineField;
    switch (field) {
    case F::LineNo:
        l.sh = v.toInt();
        break;
    case F::Key:
        l.spCode = v.toString();
        break;
    case F::Name:
        l.spName = v.toString();
        break;
    case F::Color:
        l.color = v.toString();
        break;
    case F::Size:
        l.size = v.toString();
        break;
    case F::Spec:
        l.kg = v.toString();
        break;
    case F::Unit:
        l.dw = v.toString();
        break;
    case F::Note:
        l.note = v.toString();
        break;
    case F::Quantity:
    case F::Difference:
        l.qty = Money::fromVariant(v);
        break;
    case F::Price:
        l.price = Money::fromVariant(v);
        break;
    case F::Discount:
        l.jk = Money::fromVariant(v);
        break;
    case F::DiscountPrice:
        l.jkPrice = Money::fromVariant(v);
        break;
    case F::Amount:
        l.money = Money::fromVariant(v);
        break;
    case F::Counted:
        l.pdQty = Money::fromVariant(v);
        break;
    case F::Recorded:
        l.sysQty = Money::fromVariant(v);
        break;
    case F::SettledType:
    case F::Owed:
    case F::Settled:
    case F::Open:
    case F::Barcode:
        break;
    }
}

// Every line in one statement (Db::insertRowsStep): a bill of 200 lines costs the server one
// round trip, as one of 2 does.
Db::Step linesStep(const QSqlDatabase &db, const BillKindInfo &k, const QString &code,
                   const QList<Line> &lines)
{
    const std::span<const LineColumn> stored = storedLineColumns(k);
    // BillCode comes first, then every stored column in table order. Each row below starts with
    // the code, so row values line up with these columns.
    QStringList columns{QStringLiteral("BillCode")};
    for (const LineColumn &c : stored)
        if (c.stored)
            columns << t(c.stored);
    QList<QVariantList> rows;
    rows.reserve(lines.size());
    for (const Line &l : lines) {
        QVariantList v{code};
        for (const LineColumn &c : stored)
            if (c.stored)
                v << storedValue(db, l, c.field);
        rows << v;
    }
    return Db::insertRowsStep(db, t(k.lines), columns, rows);
}

void insertLines(const QSqlDatabase &db, const BillKindInfo &k, const QString &code,
                 const QList<Line> &lines)
{
    const Db::Step step = linesStep(db, k, code, lines);
    // The step is built before the empty check, so a refused kind throws even when there are no
    // lines.
    if (!lines.isEmpty())
        Db::exec(db, step.sql, step.values);
}

} // namespace

ListQuery listQuery(BillKind kind, Engine engine)
{
    const BillKindInfo &k = BillKinds::info(kind);
    // For kinds with a payment table, a correlated subquery joins each payment line's method and
    // its amount net of change, in Sh order, into one PayMethods text.
    if (k.tenderTable) {
        const QString sep = QStringLiteral(" / ");
        const QString lines = QStringLiteral(
            "(SELECT %1 FROM (SELECT p.MethodName || ' ' || %2 AS PayText FROM %3 p"
            " WHERE p.BillCode = a.BillCode ORDER BY p.Sh) pt)")
                                  .arg(Dialect::joinTexts(engine, QStringLiteral("PayText"), sep),
                                       Dialect::moneyText(engine, QStringLiteral("p.PayMoney - p.ChangeMoney")),
                                       t(k.tenderTable));
        // COALESCE uses this only when the payment text is null. It covers a confirmed sale with a
        // nonzero GetedMoney, shown under the first change-giving method by SortNo then ID.
        const QString asCash = QStringLiteral(
            "CASE WHEN a.IsSH = TRUE AND a.GetedMoney <> 0 THEN (SELECT MethodName FROM PosPayMethod"
            " WHERE GivesChange = TRUE ORDER BY SortNo, ID LIMIT 1) || ' ' || %1 END")
                                   .arg(Dialect::moneyText(engine, QStringLiteral("a.GetedMoney")));
        return ListQuery(QStringLiteral("SELECT a.*, COALESCE(%1, %2) AS PayMethods FROM %3 a")
                             .arg(lines, asCash, t(k.header)),
                         {QStringLiteral("BillCode")});
    }
    return ListQuery(QStringLiteral("SELECT * FROM %1").arg(t(k.header)),
                     {QStringLiteral("BillCode")});
}

Money total(const QList<Line> &lines)
{
    // A default Money acts as the starting sum, so an empty line list totals as that value.
    Money sum;
    for (const Line &l : lines)
        sum += l.money;
    return sum;
}

QString saveNew(const QSqlDatabase &db, BillKind kind, Header h, const QList<Line> &lines,
                const QString &operatorName, const QDate &codeDay)
{
    const BillKindInfo &k = BillKinds::info(kind);
    // Any billMoney the caller set is overwritten here.
    h.billMoney = total(lines);
    QStringList columns;
    QVariantList values;
    headerColumns(db, k, h, &columns, &values);
    // One timestamp serves both InputDate and LastDate, so a new bill's two dates match.
    const QVariant now = Db::dateTime(db, QDateTime::currentDateTime());
    columns << QStringLiteral("OperMan") << QStringLiteral("InputDate") << QStringLiteral("LastDate")
            << QStringLiteral("IsSH") << QStringLiteral("dDate");
    // A new bill is always stored unconfirmed (IsSH false).
    values << operatorName << now << now << false << Db::date(db, h.date);
    if (k.trade) {
        columns << QStringLiteral("GetedMoney") << QStringLiteral("NotGetMoney") << QStringLiteral("IsOver");
        // A new trade bill has nothing settled yet: its whole total is open and it is not over.
        values << Db::money(db, Money()) << Db::money(db, h.billMoney) << false;
    }
    QStringList marks;
    // The <= adds one mark for BillCode, which is not in columns. For example, 12 columns get 13
    // marks.
    for (qsizetype i = 0; i <= columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO %1 (BillCode, %2) VALUES (%3)")
                            .arg(t(k.header), columns.join(QStringLiteral(", ")),
                                 marks.join(QStringLiteral(", ")));
    // The code shown when the bill was started is only a peek: the code is drawn at saving
    // (BillCodes::draw), and drawn again when the unique key says a bill already holds it.
    // A deadlock or serialization failure the server gives the save up for runs it again too.
    // Two round trips to a server: BEGIN with the code's draw, then the header, the lines and
    // COMMIT together.
    // The connection lost while the COMMIT was under way and the server not to be asked: the
    // exception names the code drawn (LinkLost::subject), which the bill has if it landed. The
    // save is not run again here: that COMMIT may have landed.
    for (int attempt = 0;; ++attempt) {
        try {
            return Db::retriedTogether(db, [&](Db::TogetherTransaction &tr) {
                // The first round trip runs the draw step; drawnCode turns its first result into
                // the code for this day and prefix.
                const QString code = BillCodes::drawnCode(
                    t(k.prefix), codeDay, tr.run({BillCodes::drawStep(db, t(k.header), t(k.prefix), codeDay)}).first());
                // The drawn code goes first, matching BillCode as the first listed column.
                QList<Db::Step> steps{{sql, QVariantList{code} + values}};
                if (!lines.isEmpty())
                    steps << linesStep(db, k, code, lines);
                try {
                    tr.commitWith(steps);
                } catch (LinkLost &e) {
                    e.setSubject(code);
                    throw;
                }
                return code;
            });
        } catch (const DbError &e) {
            // Only a duplicate key loops back for a fresh code, at most 21 tries (attempts 0 to
            // 20). Any other DbError, and the 21st duplicate, is rethrown.
            if (attempt >= 20 || !Db::isDuplicateKey(e))
                throw;
        }
    }
}

void saveChange(const QSqlDatabase &db, BillKind kind, Header h, const QList<Line> &lines,
                const QString &operatorName)
{
    const BillKindInfo &k = BillKinds::info(kind);
    h.billMoney = total(lines);
    QStringList columns;
    QVariantList values;
    headerColumns(db, k, h, &columns, &values);
    // InputDate and IsSH are left out, so the first input time and the confirmation state are
    // kept.
    columns << QStringLiteral("OperMan") << QStringLiteral("LastDate") << QStringLiteral("dDate");
    values << operatorName << Db::dateTime(db, QDateTime::currentDateTime()) << Db::date(db, h.date);
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral(" = ?");
    // What is still open follows the changed amount (the list shows it), less what was settled.
    if (k.trade) {
        // The open amount is computed on the server from the current GetedMoney. For example, a
        // new total of 500 with 200 settled stores 300.
        sets << QStringLiteral("NotGetMoney = %1")
                    .arg(Dialect::roundMoney(Db::engineOf(db), QStringLiteral("? - GetedMoney")));
        // This value follows the SET values and precedes the code, matching the placeholder order:
        // SET columns, then NotGetMoney's ?, then BillCode.
        values << Db::money(db, h.billMoney);
    }
    const QString code = h.code.trimmed();
    values << code;
    Db::retriedTransaction(db, [&] {
        // Only an unconfirmed bill changes: a confirmed one has posted its lines.
        auto q = Db::exec(db,
                          QStringLiteral("UPDATE %1 SET %2 WHERE BillCode = ? AND IsSH = FALSE")
                              .arg(t(k.header), sets.join(QStringLiteral(", "))),
                          values);
        // Zero rows means the bill is missing or confirmed. The throw leaves before its lines are
        // touched.
        if (q.numRowsAffected() != 1)
            throw RuleRefused(QStringLiteral("单据%1不存在或已经审核，不能修改。").arg(code));
        // The lines are replaced wholesale: all old rows are deleted, then the given list is
        // inserted under the same code.
        Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE BillCode = ?").arg(t(k.lines)), {code});
        insertLines(db, k, code, lines);
    });
}

bool remove(const QSqlDatabase &db, BillKind kind, const QString &rawCode)
{
    const BillKindInfo &k = BillKinds::info(kind);
    const QString code = rawCode.trimmed();
    Transaction tr(db);
    // The header goes first under the IsSH guard, so a confirmed or missing bill returns false
    // with its lines left alone.
    auto q = Db::exec(db,
                           QStringLiteral("DELETE FROM %1 WHERE BillCode = ? AND IsSH = FALSE").arg(t(k.header)),
                           {code});
    if (q.numRowsAffected() != 1)
        return false;
    Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE BillCode = ?").arg(t(k.lines)), {code});
    // A front-desk sale's payment lines go with it (one re-checked-out after 反结帐 has some),
    // unless a shift that has closed counted them.
    if (k.tenderTable) {
        // This runs before commit(), so a refusal here throws past the commit and the header and
        // line deletes are never committed.
        PosShifts::refuseIfClosed(db, code);
        Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE BillCode = ?").arg(t(k.tenderTable)), {code});
    }
    tr.commit();
    return true;
}

std::optional<Bill> load(const QSqlDatabase &db, BillKind kind, const QString &rawCode)
{
    const BillKindInfo &k = BillKinds::info(kind);
    const QString code = rawCode.trimmed();
    // There is no IsSH filter, so confirmed bills load too, and b.confirmed reports the state.
    auto q = Db::exec(db, QStringLiteral("SELECT * FROM %1 WHERE BillCode = ?").arg(t(k.header)),
                           {code});
    if (!q.next())
        return std::nullopt;
    Bill b;
    auto v = [&q](const char *c) { return q.value(QString::fromLatin1(c)); };
    Header &h = b.header;
    h.code = v("BillCode").toString();
    h.date = Dialect::toDate(v("dDate"));
    // The handler and note columns differ by kind and are named from the kind's table, as in
    // headerColumns.
    h.man = q.value(t(k.manColumn)).toString();
    h.manCode = v("EmpCode").toString();
    h.note = q.value(t(k.noteColumn)).toString();
    if (k.remarkColumn)
        h.remark = q.value(t(k.remarkColumn)).toString();
    if (k.transfer) {
        h.outCk = q.value(t(k.outStockColumn)).toInt();
        h.inCk = q.value(t(k.stockColumn)).toInt();
        h.outCkName = v("OutCKName").toString();
        h.inCkName = v("InCKName").toString();
    } else {
        h.ckId = q.value(t(k.stockColumn)).toInt();
    }
    if (k.hasInOutType)
        h.inOutType = v("InOutType").toString();
    if (k.hasBillMoney)
        h.billMoney = Money::fromVariant(v("BillMoney"));
    if (k.trade) {
        h.unitCode = v("UnitCode").toString();
        h.unitName = v("TheUnit").toString();
        h.unitAddr = v("UnitAddr").toString();
        h.unitPhone = v("UnitPhone").toString();
        h.unitMan = v("UnitMan").toString();
        h.dBillCode = v("DBillCode").toString();
        h.fpCode = v("FpCode").toString();
    }
    b.confirmed = v("IsSH").toBool();
    // Ordering by Sh returns the lines in line-number order.
    auto l = Db::exec(db, QStringLiteral("SELECT * FROM %1 WHERE BillCode = ? ORDER BY Sh").arg(t(k.lines)),
                           {code});
    // This takes the table directly, without storedLineColumns, so loading is not refused for
    // kinds that cannot be saved here. Only columns with a stored name are read; shown-only
    // figures keep their defaults.
    const std::span<const LineColumn> stored = LineKinds::columns(k.lineKind);
    while (l.next()) {
        Line line;
        for (const LineColumn &c : stored)
            if (c.stored)
                loadValue(line, c.field, l.value(t(c.stored)));
        b.lines << line;
    }
    return b;
}

} // namespace BillStore
