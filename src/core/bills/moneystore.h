#pragma once

#include "core/bills/billkinds.h"
#include "core/util/money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// Money bills as stored (payments, receipts, income, expense): the header row and its lines,
// saved in one transaction each. The header's total is always the sum of the stored lines,
// worked out here in exact money, never taken from a window's text.
namespace MoneyStore {

struct Header
{
    QString code;
    QDate date;
    QString man;     // handling employee, as the bill shows them
    QString manCode; // their employee code (EmpCode); empty on bills from before codes were kept
    QString note;   // FKNote, SKNote, SRNote, ZCNote
    QString remark; // SRRemark, ZCRemark
    QString unitCode, unitName; // the partner of a payment or receipt
    int bankId = -1;
    QString bankName, bankCode; // copied from the account when the bill is saved
    Money total;                // as stored; ignored when saving
};

struct Line
{
    int sh = 0;
    QString ref;  // the settled bill's code (BusBillCode) or the fee item's name (FeeName)
    QString type; // the settled bill's kind (BillType); empty for fee lines
    Money amount; // ThisGet or FeeMoney
    QString note; // GetNote or FeeNote
};

struct Bill
{
    Header header;
    QList<Line> lines;
    bool confirmed = false;
};

// The sum of the lines' amounts: what the header stores as its total.
Money total(const QList<Line> &lines);

// Stores a new bill under a freshly drawn code (drawn again when another workstation took it
// meanwhile) and returns that code. The account's name and number are copied from ZlBank.
// Throws DbError (also for an account that does not exist).
QString saveNew(const QSqlDatabase &db, BillKind kind, Header header, const QList<Line> &lines,
                const QString &operatorName, const QDate &codeDay = QDate::currentDate());
// Stores the changed header and replaces the lines. Refused (DbError) for a confirmed or
// missing bill.
void saveChange(const QSqlDatabase &db, BillKind kind, const Header &header,
                const QList<Line> &lines, const QString &operatorName);
// Deletes an unconfirmed bill with its lines in one transaction; false when it is confirmed
// or gone.
bool remove(const QSqlDatabase &db, BillKind kind, const QString &code);
std::optional<Bill> load(const QSqlDatabase &db, BillKind kind, const QString &code);

// A bill a payment or receipt may settle, as its window shows it: its kind's text and what
// it owes, has settled and has open now (negated for a return, which lowers what is owed).
struct SettledFigures
{
    QString type;
    Money owed, settled, open;
};
// Found by the first letters of the code ("JH", "TH", "YF" for a payment); nothing when no
// such bill exists.
std::optional<SettledFigures> settledFigures(const QSqlDatabase &db, BillKind kind,
                                             const QString &busBillCode);

} // namespace MoneyStore
