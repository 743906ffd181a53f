/*
 * Reads and writes till shifts (PosShift, PosShiftMove, PosShiftCount) and builds a shift's
 * Summary. open inserts a shift. addMove and close run in retried transactions that first take or
 * close the shift's row, and holdOpen lets a checkout's own transaction take the same row, so a
 * close and a checkout run one after the other. summary and close both go through build:
 * per-method takings from SXPOS_Pay, the cash movements, expected amounts with the drawer's float
 * and movements added to the cash method, and then any counts stored at the close. refuseIfClosed
 * keeps a bill whose payments lie in a closed shift from being deleted.
 */
#include "shifts.h"

#include "core/data/database.h"
#include "core/data/dialect.h"
#include "core/pos/paymethods.h"

#include <algorithm>

namespace PosShifts {

namespace {

// readShift reads these columns by position, so a column added here must be read there at the same
// index.
const QString ShiftColumns = QStringLiteral(
    "SELECT ID, TillCode, Cashier, OpenedAt, ClosedAt, ClosedBy, OpenFloat, CloseNote FROM PosShift");

Shift readShift(const Db::Query &q)
{
    Shift s;
    s.id = q.value(0).toInt();
    s.till = q.value(1).toString().trimmed();
    s.cashier = q.value(2).toString().trimmed();
    s.openedAt = Dialect::toDateTime(q.value(3));
    // A NULL ClosedAt stays a null QDateTime, which Shift::isOpen reads as open.
    s.closedAt = q.value(4).isNull() ? QDateTime() : Dialect::toDateTime(q.value(4));
    s.closedBy = q.value(5).toString().trimmed();
    s.openFloat = Money::fromVariant(q.value(6));
    s.note = q.value(7).toString().trimmed();
    return s;
}

QList<Shift> readShifts(const QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    QList<Shift> out;
    auto q = Db::exec(db, sql, params);
    while (q.next())
        out << readShift(q);
    return out;
}

QString refusedClosed(int shiftId)
{
    return QStringLiteral("班次%1已经交班，不能再记入。请重新开班。").arg(shiftId);
}

// The payment lines of the shift per method of `methods` (every method, in order), and the
// tickets they belong to.
void addTakings(const QSqlDatabase &db, const QList<PayMethods::Method> &methods, Summary &s)
{
    // Each sum uses the dialect's money rounding. Positive PayMoney counts as tendered, and
    // negative PayMoney is made positive as paid out: lines of 100, 50 and −30 give tendered 150
    // and paidOut 30.
    const Engine e = Db::engineOf(db);
    auto sum = [e](const char *expr) { return Dialect::roundMoney(e, QStringLiteral("SUM(%1)").arg(QLatin1String(expr))); };
    const QString sql = QStringLiteral("SELECT MethodID, MAX(MethodName), %1, %2, %3 FROM SXPOS_Pay"
                                       " WHERE ShiftID = ? GROUP BY MethodID")
                            .arg(sum("CASE WHEN PayMoney > 0 THEN PayMoney ELSE 0 END"), sum("ChangeMoney"),
                                 sum("CASE WHEN PayMoney < 0 THEN -PayMoney ELSE 0 END"));
    // Maps method id to the totals from the payment lines. Entries are erased as the method table
    // matches them, so the ones left over are methods no longer in the table.
    QHash<int, MethodTotal> used;
    auto q = Db::exec(db, sql, {s.shift.id});
    while (q.next()) {
        MethodTotal t;
        t.methodId = q.value(0).toInt();
        // MAX picks one name per method when its lines were stored under different names.
        t.name = q.value(1).toString().trimmed();
        t.tendered = Money::fromVariant(q.value(2));
        t.change = Money::fromVariant(q.value(3));
        t.paidOut = Money::fromVariant(q.value(4));
        used.insert(t.methodId, t);
    }
    // Follows the method table's order. A disabled method is listed only if the shift used it, and
    // the table's current name and givesChange replace the stored name.
    for (const PayMethods::Method &m : methods) {
        auto u = used.find(m.id);
        if (u == used.end() && !m.enabled)
            continue;
        MethodTotal t = u == used.end() ? MethodTotal{} : *u;
        t.methodId = m.id;
        t.name = m.name;
        t.givesChange = m.givesChange;
        s.methods << t;
        if (u != used.end())
            used.erase(u);
    }
    // Lines of a method that is no longer in the table keep the name they were paid by.
    for (const MethodTotal &t : std::as_const(used))
        s.methods << t;
    // Counts distinct bills with payment lines in the shift, including bills that only paid out.
    s.tickets = Db::scalar(db, QStringLiteral("SELECT COUNT(DISTINCT BillCode) FROM SXPOS_Pay WHERE ShiftID = ?"),
                           {s.shift.id})
                    .toInt();
}

void addMoves(const QSqlDatabase &db, Summary &s)
{
    // Ordered by Sh, the per-shift number addMove assigns, so the moves come back in the order
    // they were entered.
    static const QString sql = QStringLiteral(
        "SELECT Sh, MoveTime, Amount, Reason, OperMan FROM PosShiftMove WHERE ShiftID = ? ORDER BY Sh");
    auto q = Db::exec(db, sql, {s.shift.id});
    while (q.next())
        s.moves << CashMove{q.value(0).toInt(), Dialect::toDateTime(q.value(1)), Money::fromVariant(q.value(2)),
                            q.value(3).toString().trimmed(), q.value(4).toString().trimmed()};
}

// A counted method that isn't in the list yet is appended with its stored name and zero takings,
// so countedTotal still includes what was counted for it.
void addCounts(const QSqlDatabase &db, Summary &s)
{
    static const QString sql = QStringLiteral("SELECT MethodID, MethodName, Counted FROM PosShiftCount WHERE ShiftID = ?");
    auto q = Db::exec(db, sql, {s.shift.id});
    while (q.next()) {
        const int id = q.value(0).toInt();
        auto t = std::find_if(s.methods.begin(), s.methods.end(), [id](const MethodTotal &m) { return m.methodId == id; });
        if (t == s.methods.end()) {
            MethodTotal added;
            added.methodId = id;
            added.name = q.value(1).toString().trimmed();
            s.methods << added;
            // The iterator is taken after the append, which may have moved the list's storage.
            t = s.methods.end() - 1;
        }
        t->counted = true;
        t->countedAmount = Money::fromVariant(q.value(2));
    }
}

// Counts are added last, after expected is set, so a method that appears only through a count
// keeps an expected of zero.
Summary build(const QSqlDatabase &db, const Shift &shift)
{
    Summary s;
    s.shift = shift;
    const QList<PayMethods::Method> methods = PayMethods::all(db);
    const PayMethods::Method cashMethod = PayMethods::cashOf(methods);
    s.cashMethodId = cashMethod.id;
    addTakings(db, methods, s);
    addMoves(db, s);
    // The drawer holds the cash: its float and movements go with the method that gives change.
    for (MethodTotal &t : s.methods) {
        t.expected = t.net();
        // Only the cash method carries the drawer: net 500 with a float of 200, 50 put in and 30
        // taken out expects 720. With no cash method (id 0), the float belongs to no method.
        if (t.methodId == s.cashMethodId && s.cashMethodId != 0)
            t.expected += shift.openFloat + s.cashIn() - s.cashOut();
    }
    // When no row for the cash method made it into the list, a cash row is put first so the float
    // and movements still count toward the expected total.
    if (s.cashMethodId != 0 && !s.cash()) {
        MethodTotal cash;
        cash.methodId = cashMethod.id;
        cash.name = cashMethod.name;
        cash.givesChange = true;
        cash.expected = shift.openFloat + s.cashIn() - s.cashOut();
        s.methods.prepend(cash);
    }
    addCounts(db, s);
    return s;
}

} // namespace

Money Summary::cashIn() const
{
    Money in;
    for (const CashMove &m : moves)
        if (m.amount > Money())
            in += m.amount;
    return in;
}

// Negative moves are negated, so a move of −30 adds 30.
Money Summary::cashOut() const
{
    Money out;
    for (const CashMove &m : moves)
        if (m.amount < Money())
            out -= m.amount;
    return out;
}

// Null when there is no cash method or it has no row; the pointer points into methods and stays
// valid only while the list is unchanged.
const MethodTotal *Summary::cash() const
{
    for (const MethodTotal &t : methods)
        if (t.methodId == cashMethodId && cashMethodId != 0)
            return &t;
    return nullptr;
}

// Without a cash row, the drawer is just the float plus what was put in, minus what was taken out.
Money Summary::expectedCash() const
{
    const MethodTotal *c = cash();
    return c ? c->expected : shift.openFloat + cashIn() - cashOut();
}

Money Summary::expectedTotal() const
{
    Money total;
    for (const MethodTotal &t : methods)
        total += t.expected;
    return total;
}

// A method that was never counted has a zero countedAmount, so it adds nothing.
Money Summary::countedTotal() const
{
    Money total;
    for (const MethodTotal &t : methods)
        total += t.countedAmount;
    return total;
}

// The till code is trimmed the same way open stores it; if several rows match, the first is taken.
std::optional<Shift> openShift(const QSqlDatabase &db, const QString &till)
{
    static const QString sql = ShiftColumns + QStringLiteral(" WHERE TillCode = ? AND ClosedAt IS NULL");
    const QList<Shift> s = readShifts(db, sql, {till.trimmed()});
    return s.isEmpty() ? std::nullopt : std::optional<Shift>(s.first());
}

std::optional<Shift> find(const QSqlDatabase &db, int id)
{
    static const QString sql = ShiftColumns + QStringLiteral(" WHERE ID = ?");
    const QList<Shift> s = readShifts(db, sql, {id});
    return s.isEmpty() ? std::nullopt : std::optional<Shift>(s.first());
}

Shift open(const QSqlDatabase &db, const QString &rawTill, const QString &cashier, const Money &openFloat)
{
    const QString till = rawTill.trimmed();
    if (till.isEmpty())
        throw RuleRefused(QStringLiteral("没有设置收银机编号，不能开班。请在前台设置里填写本机编号。"));
    if (openFloat < Money())
        throw RuleRefused(QStringLiteral("备用金不能是负数。"));
    static const QString sql = QStringLiteral(
        "INSERT INTO PosShift (TillCode, Cashier, OpenedAt, OpenFloat) VALUES (?, ?, ?, ?)");
    // A second open shift for a till shows up as a duplicate key and is refused with a message;
    // any other database error passes on unchanged.
    try {
        Db::exec(db, sql, {till, cashier.trimmed(), Db::dateTime(db, QDateTime::currentDateTime()),
                           Db::money(db, openFloat)});
    } catch (const DbError &e) {
        // One open shift per till: the partial unique index says no to a second.
        if (Db::isDuplicateKey(e))
            throw RuleRefused(QStringLiteral("收银机%1已有未交班的班次，请先交班。").arg(till));
        throw;
    }
    // The new row is read back through the till's open shift, which gives its ID and stored
    // opening time.
    const std::optional<Shift> s = openShift(db, till);
    if (!s)
        throw DbError(QStringLiteral("开班后找不到收银机%1的班次。").arg(till));
    return *s;
}

// A no-op update: it takes the shift's row lock on a server, and finds no row once closed.
const QString HoldOpen = QStringLiteral("UPDATE PosShift SET TillCode = TillCode WHERE ID = ? AND ClosedAt IS NULL");

// Exactly one row must change; none means the shift is closed or the id doesn't exist.
void holdOpen(const QSqlDatabase &db, int shiftId)
{
    if (Db::exec(db, HoldOpen, {shiftId}).numRowsAffected() != 1)
        throw RuleRefused(refusedClosed(shiftId));
}

// The step must have its result passed to checkHeldOpen, because the step alone refuses nothing.
Db::Step holdOpenStep(int shiftId)
{
    return {HoldOpen, {shiftId}};
}

void checkHeldOpen(const Db::StepResult &result, int shiftId)
{
    if (result.rowsAffected != 1)
        throw RuleRefused(refusedClosed(shiftId));
}

void addMove(const QSqlDatabase &db, int shiftId, const Money &amount, const QString &rawReason,
             const QString &operatorName)
{
    const QString reason = rawReason.trimmed();
    // Checked before anything touches the database.
    if (amount.isZero())
        throw RuleRefused(QStringLiteral("金额不能为0。"));
    if (reason.isEmpty())
        throw RuleRefused(QStringLiteral("请填写存取现金的原因。"));
    // Sh is the highest number among this shift's own moves plus one, so a shift's first move is
    // 1; the shift id is bound twice, once for the row and once for the WHERE.
    static const QString sql = QStringLiteral(
        "INSERT INTO PosShiftMove (ShiftID, Sh, MoveTime, Amount, Reason, OperMan)"
        " SELECT ?, COALESCE(MAX(Sh), 0) + 1, ?, ?, ?, ? FROM PosShiftMove WHERE ShiftID = ?");
    // The whole body reruns on a retry, so the shift being open is checked again each time.
    Db::retriedTransaction(db, [&] {
        holdOpen(db, shiftId);
        Db::exec(db, sql, {shiftId, Db::dateTime(db, QDateTime::currentDateTime()), Db::money(db, amount),
                           reason, operatorName.trimmed(), shiftId});
    });
}

Summary summary(const QSqlDatabase &db, int shiftId)
{
    const std::optional<Shift> s = find(db, shiftId);
    if (!s)
        throw RuleRefused(QStringLiteral("找不到班次%1。").arg(shiftId));
    return build(db, *s);
}

Summary close(const QSqlDatabase &db, int shiftId, const QHash<int, Money> &counted,
              const QString &closedBy, const QString &note)
{
    static const QString closeSql = QStringLiteral(
        "UPDATE PosShift SET ClosedAt = ?, ClosedBy = ?, CloseNote = ? WHERE ID = ? AND ClosedAt IS NULL");
    static const QString countSql = QStringLiteral(
        "INSERT INTO PosShiftCount (ShiftID, MethodID, MethodName, Expected, Counted) VALUES (?, ?, ?, ?, ?)");
    Db::retriedTransaction(db, [&] {
        // Closed first: a checkout still running holds the row, and this waits for it; one that
        // comes later finds the shift closed.
        if (Db::exec(db, closeSql, {Db::dateTime(db, QDateTime::currentDateTime()), closedBy.trimmed(),
                                    note.trimmed(), shiftId})
                .numRowsAffected() != 1)
            throw RuleRefused(QStringLiteral("班次%1已经交班，或者不存在。").arg(shiftId));
        // Read inside the same transaction after the close, so the expected amounts stored with
        // each count are the takings as they stand then; a method missing from counted is stored
        // as 0.
        const std::optional<Shift> shift = find(db, shiftId);
        const Summary s = build(db, *shift);
        for (const MethodTotal &t : s.methods)
            Db::exec(db, countSql, {shiftId, t.methodId, t.name, Db::money(db, t.expected),
                                    Db::money(db, counted.value(t.methodId))});
    });
    // Built again after the commit, so the returned summary carries the counts just stored.
    return summary(db, shiftId);
}

void refuseIfClosed(const QSqlDatabase &db, const QString &billCode)
{
    static const QString sql = QStringLiteral(
        "SELECT MIN(s.ID) FROM SXPOS_Pay p JOIN PosShift s ON s.ID = p.ShiftID"
        " WHERE p.BillCode = ? AND s.ClosedAt IS NOT NULL");
    // MIN yields the lowest closed shift id when the bill's payments span several shifts, and NULL
    // when none of them is closed.
    const QVariant closed = Db::scalar(db, sql, {billCode.trimmed()});
    if (!closed.isNull() && closed.toInt() != 0)
        throw RuleRefused(QStringLiteral("单据%1的收款已记入已交班的班次%2，不能删除。").arg(billCode.trimmed()).arg(closed.toInt()));
}

} // namespace PosShifts
