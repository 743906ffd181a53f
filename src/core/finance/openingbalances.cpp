/*
 * Keeps the opening receivables and payables in ZlInitMoney. Codes are drawn through BillCodes
 * with the side's prefix. The one-row-per-partner-and-side rule is checked before writing, and
 * checked again when the table's key refuses a write. A row that a settling line names is neither
 * changed nor removed; the settling table comes from the money bill kind whose openingType matches
 * the side. change and remove check and write in one immediate-lock transaction, and their UPDATE
 * and DELETE carry a GetedMoney guard, so a receipt confirmed elsewhere between the check and the
 * write still ends in InUse.
 */
#include "openingbalances.h"

#include "core/bills/billkinds.h"
#include "core/data/billcodes.h"
#include "core/data/database.h"

#include <QDateTime>

namespace OpeningBalances {
namespace {

// The lines that settle an opening balance of this side: the money kind that settles it.
QString settlingLines(int type)
{
    // The first money kind whose openingType equals the side wins; its lines table is what inUse
    // searches.
    for (const BillKindInfo &k : BillKinds::money()) {
        if (k.openingType == type)
            return QString::fromLatin1(k.lines);
    }
    // A side with no money kind throws RuleRefused, so inUse, change and remove throw for it too.
    throw RuleRefused(QStringLiteral("期初账款类型不对：%1").arg(type));
}

} // namespace

ListQuery listQuery(int type)
{
    // The side is an int, so it can be written into the SQL text directly; BillCode is the key
    // column.
    return ListQuery(QStringLiteral("SELECT * FROM ZlInitMoney WHERE BillType = %1").arg(type),
                     {QStringLiteral("BillCode")});
}

// Every type but 2 gets "YS.", so an unknown side shares the receivable prefix.
QString prefix(int type) { return type == 2 ? QStringLiteral("YF.") : QStringLiteral("YS."); }

QString nextCode(const QSqlDatabase &db, int type, const QDate &day)
{
    // The prefix and the day go to BillCodes, which decides the code's shape.
    return BillCodes::next(db, QStringLiteral("ZlInitMoney"), QStringLiteral("BillCode"), prefix(type), day);
}

std::optional<Opening> find(const QSqlDatabase &db, const QString &code)
{
    static const QString sql = QStringLiteral(
        "SELECT BillCode, BillType, dDate, InMan, UnitCode, TheUnit, InNote, BillMoney, GetedMoney"
        " FROM ZlInitMoney WHERE BillCode = ?");
    auto q = Db::exec(db, sql, {code.trimmed()});
    // The code is trimmed before the lookup; no row gives nothing.
    if (!q.next())
        return std::nullopt;
    Opening o;
    o.code = q.value(0).toString();
    o.type = q.value(1).toInt();
    o.date = Dialect::toDate(q.value(2));
    o.man = q.value(3).toString();
    o.unitCode = q.value(4).toString();
    o.unitName = q.value(5).toString();
    o.note = q.value(6).toString();
    o.billMoney = Money::fromVariant(q.value(7));
    o.getedMoney = Money::fromVariant(q.value(8));
    return o;
}

bool partnerTaken(const QSqlDatabase &db, int type, const QString &unitCode, const QString &exceptCode)
{
    static const QString sql = QStringLiteral(
        "SELECT 1 FROM ZlInitMoney WHERE BillType = ? AND UnitCode = ? AND BillCode <> ?");
    // An empty text, not NULL: "BillCode <> NULL" would never hold.
    const QString except = exceptCode.isEmpty() ? QStringLiteral("") : exceptCode.trimmed();
    return Db::exists(db, sql, {type, unitCode.trimmed(), except});
}

bool inUse(const QSqlDatabase &db, int type, const QString &code)
{
    static const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE BusBillCode = ?");
    // A table name cannot be a bound parameter, so it is spliced in from the bill kinds; only the
    // code is bound.
    return Db::exists(db, sql.arg(settlingLines(type)), {code.trimmed()});
}

Outcome add(const QSqlDatabase &db, Opening &o, const QString &operatorName)
{
    static const QString sql = QStringLiteral(
        "INSERT INTO ZlInitMoney (BillCode, BillType, dDate, InMan, UnitCode, TheUnit, InNote, BillMoney,"
        " GetedMoney, IsSH, OperMan, SHMan, InputDate, LastDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, TRUE, ?, ?, ?, ?)");
    // Checked before any code is drawn, so a partner that already has one on this side costs no
    // code.
    if (partnerTaken(db, o.type, o.unitCode))
        return Outcome::PartnerTaken;
    const QVariant now = Db::dateTime(db, QDateTime::currentDateTime());
    // At most 21 inserts: after the duplicate on attempt 20 the error is rethrown.
    for (int attempt = 0;; ++attempt) {
        // Each attempt draws a fresh code for today (nextCode's default day), not for o.date.
        const QString code = nextCode(db, o.type);
        try {
            // GetedMoney starts at 0 and IsSH at TRUE; the operator is stored both as OperMan and
            // as SHMan, and the same time fills InputDate and LastDate.
            Db::exec(db, sql, {code, o.type, Db::date(db, o.date), o.man.trimmed(), o.unitCode.trimmed(),
                               o.unitName.trimmed(), o.note.trimmed(), Db::money(db, o.billMoney),
                               operatorName, operatorName, now, now});
            // o.code is written back only once the insert succeeded.
            o.code = code;
            return Outcome::Done;
        } catch (const DbError &e) {
            // Any error other than a duplicate key is rethrown at once.
            if (!Db::isDuplicateKey(e) || attempt >= 20)
                throw;
            // Another workstation took the code, or gave the partner an opening balance.
            if (partnerTaken(db, o.type, o.unitCode))
                return Outcome::PartnerTaken;
        }
    }
}

Outcome change(const QSqlDatabase &db, const Opening &o, const QString &operatorName)
{
    static const QString sql = QStringLiteral(
        "UPDATE ZlInitMoney SET dDate = ?, InMan = ?, UnitCode = ?, TheUnit = ?, InNote = ?, BillMoney = ?,"
        " OperMan = ?, SHMan = ?, LastDate = ? WHERE BillCode = ? AND BillType = ? AND GetedMoney <= ?");
    static const QString exists = QStringLiteral("SELECT 1 FROM ZlInitMoney WHERE BillCode = ? AND BillType = ?");
    try {
        // The checks and the update share one transaction taken with an immediate lock.
        return Db::retriedTransaction(db, [&] {
            if (inUse(db, o.type, o.code))
                return Outcome::InUse;
            // The row's own code is excepted, so keeping the same partner does not count as taken.
            if (partnerTaken(db, o.type, o.unitCode, o.code))
                return Outcome::PartnerTaken;
            // The last parameter is the new amount, the upper bound for GetedMoney. For example,
            // with 300 already settled, a new amount of 250 matches no row.
            auto q = Db::exec(db, sql, {Db::date(db, o.date), o.man.trimmed(), o.unitCode.trimmed(),
                                        o.unitName.trimmed(), o.note.trimmed(), Db::money(db, o.billMoney),
                                        operatorName, operatorName,
                                        Db::dateTime(db, QDateTime::currentDateTime()), o.code.trimmed(), o.type,
                                        Db::money(db, o.billMoney)});
            // The guard is part of the change: a receipt confirmed on another workstation
            // since the check above leaves the row settled, and the amount may not fall below it.
            if (q.numRowsAffected() == 1)
                return Outcome::Done;
            // No row changed: if the row still exists, the settled amount blocked the change
            // (InUse); otherwise it is Gone.
            return Db::exists(db, exists, {o.code.trimmed(), o.type}) ? Outcome::InUse : Outcome::Gone;
        }, Transaction::Lock::Immediate);
    } catch (const DbError &e) {
        // A duplicate key here comes from the new UnitCode clashing with a row that another
        // workstation added after the check.
        if (Db::isDuplicateKey(e))
            return Outcome::PartnerTaken;
        throw;
    }
}

Outcome remove(const QSqlDatabase &db, int type, const QString &code)
{
    static const QString sql =
        QStringLiteral("DELETE FROM ZlInitMoney WHERE BillCode = ? AND BillType = ? AND GetedMoney = 0");
    static const QString exists = QStringLiteral("SELECT 1 FROM ZlInitMoney WHERE BillCode = ? AND BillType = ?");
    // Delete first, check after. The DELETE's own GetedMoney = 0 guard keeps out a settled row,
    // and inUse then catches a saved, unsettled line; returning without commit leaves the delete
    // uncommitted.
    Transaction tr(db, Transaction::Lock::Immediate);
    auto q = Db::exec(db, sql, {code.trimmed(), type});
    if (q.numRowsAffected() != 1)
        return Db::exists(db, exists, {code.trimmed(), type}) ? Outcome::InUse : Outcome::Gone;
    if (inUse(db, type, code))
        return Outcome::InUse; // rolled back
    // Committed only after both the guard and the line check passed.
    tr.commit();
    return Outcome::Done;
}

} // namespace OpeningBalances
