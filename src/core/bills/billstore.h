#pragma once

#include "core/bills/billkinds.h"
#include "core/lists/listquery.h"
#include "core/util/money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// Goods bills as stored: the header row and its lines, saved in one transaction each.
namespace BillStore {

struct Header
{
    QString code;
    QDate date;
    QString man;     // handling employee, as the bill shows them
    QString manCode; // their employee code (EmpCode); empty on bills from before codes were kept
    QString note;    // JhNote, SxNote, RKNote, ...
    QString remark;  // RKRemark, CKRemark, PDRemark
    int ckId = 0;    // the warehouse (not for transfers)
    int outCk = 0, inCk = 0;
    QString outCkName, inCkName;
    QString inOutType;
    // Trade bills.
    QString unitCode, unitName, unitAddr, unitPhone, unitMan;
    QString dBillCode, fpCode;
    Money billMoney; // as stored: the sum of the lines' amounts; ignored when saving
};

struct Line
{
    int sh = 0;
    QString spCode, spName, color, size, kg, dw, note;
    Money qty;      // quantity; for a stocktake the difference counted minus recorded
    Money price;
    Money jk;       // discount rate
    Money jkPrice;
    Money money;
    Money pdQty, sysQty; // stocktake: counted and recorded quantities
};

struct Bill
{
    Header header;
    QList<Line> lines;
    bool confirmed = false;
};

// The list window of one kind's bills, of any kind (goods, front desk, money): its headers.
// The list of a kind's bills. A front-desk sale's row also has its payments as text
// (PayMethods, "现金 100.00 / 微信 58.00"; a sale stored before payment methods shows what it
// took as cash), made in the engine's own words.
ListQuery listQuery(BillKind kind, Engine engine = Engine::SQLite);

// The sum of the lines' amounts: what a bill with a total stores as BillMoney (and as its open
// amount, less what was settled). Saving always stores this, never a total given from outside.
Money total(const QList<Line> &lines);

// Stores a new bill under a freshly drawn code (drawn again when another workstation took it
// meanwhile) and returns the code it was stored under. Throws DbError.
QString saveNew(const QSqlDatabase &db, BillKind kind, Header header, const QList<Line> &lines,
                const QString &operatorName, const QDate &codeDay = QDate::currentDate());
// Stores the changed header and replaces the lines with `lines` (a line removed in the window
// goes with this save, never before it). Refused (DbError) for a confirmed or missing bill.
void saveChange(const QSqlDatabase &db, BillKind kind, Header header,
                const QList<Line> &lines, const QString &operatorName);
// Deletes an unconfirmed bill with its lines; false when it is confirmed or gone.
bool remove(const QSqlDatabase &db, BillKind kind, const QString &code);
std::optional<Bill> load(const QSqlDatabase &db, BillKind kind, const QString &code);

} // namespace BillStore
