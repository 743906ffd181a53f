#pragma once

#include "core/lists/listquery.h"
#include "core/util/money.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// Opening receivables (BillType 1, "YS.") and payables (BillType 2, "YF.") in ZlInitMoney:
// one row per partner and side (a unique key), settled afterwards by receipts and payments.
namespace OpeningBalances {

struct Opening
{
    QString code;
    int type = 1;
    QDate date;
    QString man, unitCode, unitName, note;
    Money billMoney;
    Money getedMoney; // read only: moved by receipts and payments alone
};

// The list window of one side's opening balances (the side is the list's own condition).
ListQuery listQuery(int type);
QString prefix(int type); // "YS." or "YF."
QString nextCode(const QSqlDatabase &db, int type, const QDate &day = QDate::currentDate());
std::optional<Opening> find(const QSqlDatabase &db, const QString &code);
// Whether the partner already has an opening balance on this side (other than `exceptCode`).
bool partnerTaken(const QSqlDatabase &db, int type, const QString &unitCode,
                  const QString &exceptCode = {});
// Whether a payment or receipt line, saved or confirmed, names it.
bool inUse(const QSqlDatabase &db, int type, const QString &code);

enum class Outcome
{
    Done,
    PartnerTaken, // the partner has one on this side already
    InUse,        // a payment or receipt settles it: it stays as it is
    Gone
};
// Stores a new one under a freshly drawn code (written back into `o.code`).
Outcome add(const QSqlDatabase &db, Opening &o, const QString &operatorName);
// Writes the columns the dialog shows (never GetedMoney); a changed partner is checked as an
// addition is.
Outcome change(const QSqlDatabase &db, const Opening &o, const QString &operatorName);
Outcome remove(const QSqlDatabase &db, int type, const QString &code);

} // namespace OpeningBalances
