#pragma once

#include "core/data/together.h"
#include "core/util/money.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// A cashier's shift at one till (交班): opened with a float (备用金), cash put in or taken out
// with a reason while it runs, closed with what was counted per payment method. Every payment
// line a checkout stores belongs to the shift open at its till then, so a shift's money is read
// from its payment lines and movements alone; nothing done after it closed changes what it holds
// (a 反结帐 keeps the payment lines; a bill whose money is in a closed shift is never deleted).
namespace PosShifts {

struct Shift
{
    int id = 0;
    QString till;
    QString cashier;
    QDateTime openedAt;
    QDateTime closedAt; // null while open
    QString closedBy;
    Money openFloat;
    QString note; // what the cashier wrote when closing
    bool isOpen() const { return closedAt.isNull(); }
};

// Cash put into the drawer (positive) or taken out (negative) during a shift.
struct CashMove
{
    int no = 0;
    QDateTime at;
    Money amount;
    QString reason;
    QString operatorName;
};

// What one payment method took in a shift.
struct MethodTotal
{
    int methodId = 0;
    QString name;
    bool givesChange = false;
    Money tendered; // the amounts handed over
    Money change;   // handed back from them
    Money paidOut;  // paid out by this method on returns and exchanges (positive)
    Money expected; // tendered − change − paid out; the cash drawer adds its float and movements
    bool counted = false;
    Money countedAmount; // what the cashier counted at the close
    Money net() const { return tendered - change - paidOut; }
    Money difference() const { return countedAmount - expected; }
};

struct Summary
{
    Shift shift;
    QList<MethodTotal> methods; // every enabled method and every one used in the shift, in order
    QList<CashMove> moves;
    int tickets = 0;            // sales with money taken or paid out in the shift
    int cashMethodId = 0;       // the drawer's method: the first that gives change
    Money cashIn() const;       // put in
    Money cashOut() const;      // taken out (positive)
    const MethodTotal *cash() const;
    Money expectedCash() const;
    Money expectedTotal() const;
    Money countedTotal() const;
};

// The open shift of `till`, if any.
std::optional<Shift> openShift(const QSqlDatabase &db, const QString &till);
std::optional<Shift> find(const QSqlDatabase &db, int id);
// Opens a shift at `till`. Refused (RuleRefused) when the till has one open or the float is
// negative. Throws DbError.
Shift open(const QSqlDatabase &db, const QString &till, const QString &cashier, const Money &openFloat);
// Cash in (positive) or out (negative) with its reason. Refused when the shift is closed, the
// amount is zero or the reason empty.
void addMove(const QSqlDatabase &db, int shiftId, const Money &amount, const QString &reason,
             const QString &operatorName);
Summary summary(const QSqlDatabase &db, int shiftId);
// Closes the shift with the counted amount per method id (a method not counted counts as 0),
// in one transaction with the expected amounts as they stand then. Refused when it is closed
// already. Returns the closed shift's summary.
Summary close(const QSqlDatabase &db, int shiftId, const QHash<int, Money> &counted,
              const QString &closedBy, const QString &note = {});

// Inside a checkout's transaction: refused when the shift is no longer open, and holds its row
// so a close waits for the checkout (and the checkout for the close).
void holdOpen(const QSqlDatabase &db, int shiftId);
// The same as a step sent with others, and the check of its result (RuleRefused when closed).
Db::Step holdOpenStep(int shiftId);
void checkHeldOpen(const Db::StepResult &result, int shiftId);
// Inside a delete's transaction: refused when money the bill took is in a closed shift.
void refuseIfClosed(const QSqlDatabase &db, const QString &billCode);

} // namespace PosShifts
