#pragma once

#include "core/lists/listquery.h"
#include "core/util/money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Money accounts (ZlBank): the register the finance bills move. An account that a bill names
// is never deleted; it is stopped instead ("停用"), which keeps it out of the pickers.
namespace Banks {

inline const char *const StoppedState = "停用";

struct Bank
{
    int id = -1;
    QString name, code, addr, man, note;
    Money initMoney; // opening balance, entered by the operator
    Money money;     // what confirmed bills moved; never written here
    bool stopped = false;
};

// The accounts' list window, and the balances' one (read only: BMoney is the account's balance,
// what bills moved plus the opening balance).
ListQuery listQuery();
ListQuery balancesQuery();
// Every account, stopped ones too, in the order they were made.
QList<Bank> all(const QSqlDatabase &db);
// The accounts a new bill may name: not stopped, in the order they were made.
QList<Bank> pickable(const QSqlDatabase &db);
std::optional<Bank> find(const QSqlDatabase &db, int id);
// Whether another account already has this number (new accounts must not share one).
bool codeTaken(const QSqlDatabase &db, const QString &code);
// Whether a finance bill, saved or confirmed, names the account.
bool inUse(const QSqlDatabase &db, int id);

// Adds the account and returns its iID. BankMoney starts at 0. Throws DbError.
int add(const QSqlDatabase &db, const Bank &bank, const QString &operatorName);
// Writes the columns the dialog shows. The opening balance is refused (DbError) once a bill
// names the account: the balances bills were confirmed against would silently change.
void change(const QSqlDatabase &db, const Bank &bank, const QString &operatorName);

enum class Removal
{
    Removed,
    InUse,
    Gone
};
// Deletes an account no bill names, the use checked again inside the delete's transaction.
Removal remove(const QSqlDatabase &db, int id);

} // namespace Banks
