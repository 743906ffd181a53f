#pragma once

#include "core/bills/billkinds.h"
#include "core/data/dialect.h"
#include "core/lists/listcolumn.h"
#include "core/lists/listquery.h"
#include "core/util/money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>

// The receivable and payable reports, each a query and its columns for the report windows:
// the summaries per partner, the statements of open bills, the payment and receipt reports
// and the account movements. Every date range is half-open on the day after its end, so
// bills of the last day always count, and partners are grouped by code alone, so a partner
// renamed between two bills stays one row.
namespace AccountReports {

enum class Side
{
    Receivable, // sales, sales returns, opening receivables, front-desk shortfalls
    Payable     // purchases, purchase returns, opening payables
};

// The state filter of the bill lists.
enum class State
{
    Confirmed, // "统计已审核单据"
    Saved,     // "统计未审核单据"
    All        // "统计全部单据"
};

struct Report
{
    ListQuery query;
    QList<ListColumn> columns;
};

// One row per partner with an open bill dated up to `to`: the opening balance (open bills
// dated before `from`), the open bills dated in the range (bill amount, settled, open) and
// the closing balance (opening + open in the range).
Report summary(Engine engine, Side side, const QDate &from, const QDate &to);

// The open bills dated in the range, one row each; an empty partner code or employee name
// means no such filter.
Report statement(Engine engine, Side side, const QDate &from, const QDate &to,
                 const QString &partnerCode, const QString &man);

// Payment (Payable) or receipt (Receivable) lines, one row per settled bill of each line.
Report settlementLines(Engine engine, Side side, const QDate &from, const QDate &to,
                       const QString &partnerCode, const QString &man, State state);
// Payment or receipt bills, one row each.
Report settlementBills(Engine engine, Side side, const QDate &from, const QDate &to,
                       const QString &partnerCode, const QString &man, State state);

// The lines of an income or expense kind with their bill's date, handler, account and
// confirmer (the fee detail windows; they add the filters and columns).
ListQuery feeLines(BillKind kind);

// The confirmed movements of the money accounts dated in the range: per account first an
// opening row ("期初余额": the opening balance plus every movement dated earlier), then its
// movements by date with the balance after each. `bankId` 0 means every account.
Report bankMovements(Engine engine, const QDate &from, const QDate &to, int bankId);

// Accounts whose stored movement (BankMoney) is not the sum of their confirmed bills.
struct BankMismatch
{
    int id = 0;
    QString name;
    Money stored;
    Money fromBills;
};
QList<BankMismatch> bankMismatches(const QSqlDatabase &db);
// The warning a window shows for them; empty when every account agrees.
QString mismatchText(const QList<BankMismatch> &mismatches);

} // namespace AccountReports
