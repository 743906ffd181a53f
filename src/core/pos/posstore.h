#pragma once

#include "core/data/database.h"
#include "core/pos/possale.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// Front-desk bills as stored (SXPOS, SXPOS_2): a sale is saved held (unconfirmed, no stock
// effect) or paid (confirmed, its lines posted to stock by the bill model's posting), always
// in one transaction with its lines and its stock.
namespace PosStore {

extern const char *const WalkInCode; // "PosCus"
extern const char *const WalkInName; // "POS前台销售"

struct Header
{
    QString code; // the stored bill's code (for a change); a new bill draws its own
    QDate date;
    QString man;     // cashier
    QString manCode; // the cashier's employee code; empty when no single employee has the name
    QString unitCode = QString::fromUtf8(WalkInCode);
    QString unitName = QString::fromUtf8(WalkInName);
    int ckId = 0;
    QString ckName;
    Money change; // ZlMoney: handed back to the customer at checkout, for the receipt
    // The till's open shift a checkout's payment lines go into; 0 when the till keeps no shifts.
    // A checkout into a shift closed meanwhile is refused (RuleRefused) and stores nothing.
    int shiftId = 0;
};

// The connection to the server was lost after a sale's COMMIT was sent: the sale under `code`
// may be stored or not. Whoever stores it again must first look whether `code` is there.
class CommitUnknown : public DbError
{
public:
    CommitUnknown(const DbError &lost, QString code) : DbError(lost.text(), lost.code()), m_billCode(std::move(code)) {}
    const QString &billCode() const { return m_billCode; }

private:
    QString m_billCode;
};

struct Bill
{
    Header header;
    QList<PosLine> lines;
    bool paid = false;    // IsSH
    Money due;            // BillYsMoney
    Money taken;          // GetedMoney
    // The payment lines in the order tendered; a sale stored without any (before payment
    // methods, or confirmed from the list) reads as one cash line of what it took plus its
    // change.
    QList<PosTender> payments;
};

struct HeldBill
{
    QString code;
    QDate date;
    QString unitCode, unitName;
};

// Stores the sale as a new bill under a code drawn inside the same transaction and returns
// that code. `paid`: confirmed, with `taken` as the money taken, and posted to stock. A code is
// never handed out twice, even after its bill was deleted. `payments`: the payment lines
// (PosPayment::lines), stored with the sale in its transaction. `codeHeader`: the code's
// header instead of the kind's ("POS"), for a till's codes of its own (TillJournal). Throws
// DbError; nothing is stored then.
QString saveNew(const QSqlDatabase &db, Header header, const QList<PosLine> &lines,
                const Money &taken, bool paid, const QString &operatorName,
                const QDate &codeDay = QDate::currentDate(),
                const QList<PosTender> &payments = {}, const QString &codeHeader = {});

// Stores the sale over the recalled bill `header.code`, replacing its lines (a line removed
// on screen goes now, with the rest of the save). Only a bill that is still held changes: false
// when another till or the list has checked it out (or it was deleted), and nothing is
// written. `payments` are added after the payment lines the bill has (a re-checkout after 反结帐
// asks only for the rest). Throws DbError.
bool saveHeld(const QSqlDatabase &db, const Header &header, const QList<PosLine> &lines,
              const Money &taken, bool paid, const QString &operatorName,
              const QList<PosTender> &payments = {});

// The payment lines of a sale as stored; none for a sale stored without them.
QList<PosTender> storedPayments(const QSqlDatabase &db, const QString &code);
// "现金 100.00 / 微信 58.00": the payments as the bill list and the receipt name them (the
// amounts taken, change deducted).
QString paymentsText(const QList<PosTender> &payments, int decimals = 2);

std::optional<Bill> load(const QSqlDatabase &db, const QString &code);
QList<HeldBill> held(const QSqlDatabase &db);
// Deletes a held bill with its lines in one transaction; false when it is paid or gone.
bool remove(const QSqlDatabase &db, const QString &code);

// The discount rate of a customer: CusPrice, and 1 when there is none or it is 0.
Money customerRate(const QSqlDatabase &db, const QString &cusCode);
// Whether the warehouse exists.
bool warehouseExists(const QSqlDatabase &db, int id);

} // namespace PosStore
