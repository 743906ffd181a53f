/*
 * Stores and reads the till's sales: the header and line tables named by the POS bill kind, the
 * payment lines in SXPOS_Pay, and the stock posting of a paid bill. saveNew draws a new bill code
 * and writes everything in two round trips. saveHeld rewrites a held bill in place, but only while
 * it is still held, replacing its lines and adding payments. load rebuilds a bill with its lines
 * and payments, and both load and saveHeld treat a paid bill stored without payment lines as paid
 * in cash. When a paid sale goes into a shift, the shift row is held open first, so a close of
 * that shift waits for the sale.
 */
#include "posstore.h"

#include "core/bills/billkinds.h"
#include "core/bills/billstore.h"
#include "core/bills/stockposting.h"
#include "core/data/billcodes.h"
#include "core/data/database.h"
#include "core/pos/paymethods.h"
#include "core/pos/shifts.h"

#include <QDateTime>
#include <QStringList>

namespace PosStore {

const char *const WalkInCode = "PosCus";
const char *const WalkInName = "POS前台销售";

namespace {

const BillKindInfo &kind()
{
    // The POS kind's header and line table names and its code prefix.
    return BillKinds::info(BillKind::POS);
}

// A statement of the till's tables: %H is the header table, %L the lines' (the kind's row).
QString tillStatement(const char *text)
{
    return QString::fromUtf8(text)
        .replace(QLatin1String("%H"), QLatin1String(kind().header))
        .replace(QLatin1String("%L"), QLatin1String(kind().lines));
}

// Written as SxNote on every header this file stores.
const QString SaleNote = QStringLiteral("前台POS销售");

// IsOver and IsPrint are always FALSE on insert, and IsSH takes the paid flag, so a held bill is
// one whose IsSH is FALSE.
const QString InsertHeader = tillStatement(
    "INSERT INTO %H (BillCode, dDate, SXMan, EmpCode, GetedMoney, SxNote, IsOver, IsSH, IsPrint,"
    " OperMan, InputDate, LastDate, CKid, CKName, BillMoney, BillYsMoney, BillQty, BillYhMoney,"
    " UnitCode, TheUnit, ZlMoney, ShiftID)"
    " VALUES (?, ?, ?, ?, ?, ?, FALSE, ?, FALSE, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// Only a held bill changes: a paid one has posted its lines.
const QString UpdateHeld = tillStatement(
    "UPDATE %H SET dDate = ?, SXMan = ?, EmpCode = ?, GetedMoney = ?, SxNote = ?, IsSH = ?,"
    " OperMan = ?, LastDate = ?, CKid = ?, CKName = ?, BillMoney = ?, BillYsMoney = ?, BillQty = ?,"
    " BillYhMoney = ?, UnitCode = ?, TheUnit = ?, ZlMoney = ?, ShiftID = CASE WHEN ? = 0 THEN ShiftID ELSE ? END"
    " WHERE BillCode = ? AND IsSH = FALSE");

// The order must match the values linesStep builds for each row.
const QStringList LineColumns = {
    QStringLiteral("BillCode"), QStringLiteral("SpCode"), QStringLiteral("SpSn"), QStringLiteral("SpName"),
    QStringLiteral("SpKg"), QStringLiteral("SpColor"), QStringLiteral("SpSize"), QStringLiteral("SpDw"),
    QStringLiteral("SpQty"), QStringLiteral("SpPrice"), QStringLiteral("JK"), QStringLiteral("JKPrice"),
    QStringLiteral("SpMoney"), QStringLiteral("SpNote")};

// What a returned item of an exchange is marked with, on the line and the receipt.
const QString ReturnMark = QStringLiteral("退");

// saveHeld clears a held bill's lines before writing the current ones.
const QString DeleteLines = tillStatement("DELETE FROM %L WHERE BillCode = ?");

struct Totals
{
    Money qty, due, discount;
};

Totals totalsOf(const QList<PosLine> &lines)
{
    // Uses PosSale's own sums, so the header's quantity, due and discount are the figures the
    // cashier saw. The discount is the gross at undiscounted prices less the due.
    PosSale sale;
    sale.setLines(lines);
    Totals t;
    t.qty = sale.totalQty();
    t.due = sale.totalMoney();
    t.discount = sale.discountGranted();
    return t;
}

// A sale's lines, and its payments, each in one statement (Db::insertRowsStep): a long ticket
// costs no more round trips than a short one.
Db::Step linesStep(const QSqlDatabase &db, const QString &code, const QList<PosLine> &lines)
{
    QList<QVariantList> rows;
    rows.reserve(lines.size());
    // Text fields are trimmed. A line with a negative quantity gets ReturnMark as its note, and
    // every other line an empty note.
    for (const PosLine &l : lines)
        rows << QVariantList{code, l.spCode.trimmed(), l.sn.trimmed(), l.spName.trimmed(), l.kg.trimmed(),
                             l.color.trimmed(), l.size.trimmed(), l.dw.trimmed(), Db::money(db, l.qty),
                             Db::money(db, l.price), Db::money(db, l.jk), Db::money(db, l.jkPrice),
                             Db::money(db, l.money), l.isReturn() ? ReturnMark : QString()};
    return Db::insertRowsStep(db, QLatin1String(kind().lines), LineColumns, rows);
}

void insertLines(const QSqlDatabase &db, const QString &code, const QList<PosLine> &lines)
{
    // An empty list issues no statement.
    if (lines.isEmpty())
        return;
    const Db::Step step = linesStep(db, code, lines);
    Db::exec(db, step.sql, step.values);
}

// The order must match the row values paymentsStep builds.
const QStringList PaymentColumns = {QStringLiteral("BillCode"), QStringLiteral("Sh"), QStringLiteral("MethodID"),
                                    QStringLiteral("MethodName"), QStringLiteral("PayMoney"),
                                    QStringLiteral("ChangeMoney"), QStringLiteral("ShiftID")};

// The payment lines numbered from `lastSh` + 1, in the shift `shiftId` (0: none).
Db::Step paymentsStep(const QSqlDatabase &db, const QString &code, const QList<PosTender> &payments, int lastSh,
                      int shiftId)
{
    QList<QVariantList> rows;
    // Sh continues from lastSh: with lastSh 2, two tenders become 3 and 4.
    for (const PosTender &p : payments)
        rows << QVariantList{code, ++lastSh, p.methodId, p.method.trimmed(), Db::money(db, p.amount),
                             Db::money(db, p.change), shiftId};
    return Db::insertRowsStep(db, QStringLiteral("SXPOS_Pay"), PaymentColumns, rows);
}

// The payment lines after those the sale has already, into the shift (held open against a
// close until the transaction ends).
void insertPayments(const QSqlDatabase &db, const QString &code, const QList<PosTender> &payments, int shiftId)
{
    if (payments.isEmpty())
        return;
    if (shiftId != 0)
        PosShifts::holdOpen(db, shiftId);
    // MAX(Sh) is null on a bill without payment lines, and toInt turns that into 0, so the
    // numbering then starts at 1.
    static const QString last = QStringLiteral("SELECT MAX(Sh) FROM SXPOS_Pay WHERE BillCode = ?");
    const Db::Step step = paymentsStep(db, code, payments, Db::scalar(db, last, {code}).toInt(), shiftId);
    Db::exec(db, step.sql, step.values);
}

} // namespace

QList<PosTender> storedPayments(const QSqlDatabase &db, const QString &code)
{
    // The LEFT JOIN keeps a line whose method row is gone, and its givesChange then reads false
    // from the null. Lines come in Sh order, which is the order tendered.
    static const QString sql = QStringLiteral(
        "SELECT p.MethodID, p.MethodName, m.GivesChange, p.PayMoney, p.ChangeMoney FROM SXPOS_Pay p"
        " LEFT JOIN PosPayMethod m ON m.ID = p.MethodID WHERE p.BillCode = ? ORDER BY p.Sh");
    QList<PosTender> out;
    auto q = Db::exec(db, sql, {code.trimmed()});
    while (q.next())
        out << PosTender{q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toBool(),
                         Money::fromVariant(q.value(3)), Money::fromVariant(q.value(4))};
    return out;
}

QString paymentsText(const QList<PosTender> &payments, int decimals)
{
    QStringList parts;
    // Each part shows what the method kept, its amount less its change: 100 tendered with 20
    // change shows 80.
    for (const PosTender &p : payments)
        parts << p.method + QLatin1Char(' ') + (p.amount - p.change).toString(decimals);
    return parts.join(QStringLiteral(" / "));
}

QString saveNew(const QSqlDatabase &db, Header h, const QList<PosLine> &lines, const Money &taken,
                bool paid, const QString &operatorName, const QDate &codeDay,
                const QList<PosTender> &payments, const QString &codeHeader)
{
    // The lambda may run more than once under retriedTogether, so the code is drawn again on each
    // attempt. An empty codeHeader means the kind's own prefix.
    const Totals t = totalsOf(lines);
    // Two round trips to a server: BEGIN with the code's draw, then the header, the lines, the
    // payments, the stock posting and COMMIT together.
    return Db::retriedTogether(db, [&](Db::TogetherTransaction &tr) {
        const QString prefix = codeHeader.isEmpty() ? QString::fromLatin1(kind().prefix) : codeHeader;
        QList<Db::Step> first{BillCodes::drawStep(db, QLatin1String(kind().header), prefix, codeDay)};
        // The shift's row held with the code's draw: a close waits for this checkout, and a
        // checkout into a shift closed meanwhile stores nothing.
        const bool intoShift = paid && !payments.isEmpty() && h.shiftId != 0;
        if (intoShift)
            first << PosShifts::holdOpenStep(h.shiftId);
        const QList<Db::StepResult> drawn = tr.run(first);
        // drawn.at(1) is the hold step's result, and it exists only when that step was added after
        // the draw.
        if (intoShift)
            PosShifts::checkHeldOpen(drawn.at(1), h.shiftId);
        const QString code = BillCodes::drawnCode(prefix, codeDay, drawn.first());
        // InputDate and LastDate both get this moment.
        const QVariant now = Db::dateTime(db, QDateTime::currentDateTime());
        // A held bill stores zero as GetedMoney and ZlMoney and 0 as ShiftID. BillMoney and
        // BillYsMoney both get the due total.
        QList<Db::Step> steps{
            {InsertHeader,
             {code, Db::date(db, h.date), h.man.trimmed(), h.manCode.trimmed(), Db::money(db, paid ? taken : Money()),
              SaleNote, paid, operatorName, now, now, h.ckId, h.ckName.trimmed(), Db::money(db, t.due),
              Db::money(db, t.due), Db::money(db, t.qty), Db::money(db, t.discount), h.unitCode.trimmed(),
              h.unitName.trimmed(), Db::money(db, paid ? h.change : Money()), paid ? h.shiftId : 0}}};
        if (!lines.isEmpty())
            steps << linesStep(db, code, lines);
        if (paid) {
            // A paid sale without payments still posts its stock but adds no payment lines.
            if (!payments.isEmpty())
                steps << paymentsStep(db, code, payments, 0, h.shiftId); // a new sale has none yet
            // The posting goes in the same commit as the header and lines, so stock moves only
            // together with a stored paid bill.
            steps << StockPosting::postBillStep(db, kind(), code, 1);
        }
        try {
            tr.commitWith(steps);
        } catch (const DbError &e) {
            // The COMMIT went out with the rest: whether it landed, only the server knows.
            if (Db::connectionLost(db, e))
                throw CommitUnknown(e, code);
            throw;
        }
        return code;
    });
}

bool saveHeld(const QSqlDatabase &db, const Header &h, const QList<PosLine> &lines,
              const Money &taken, bool paid, const QString &operatorName,
              const QList<PosTender> &payments)
{
    const Totals t = totalsOf(lines);
    const QString code = h.code.trimmed();
    static const QString before = tillStatement(
        "SELECT GetedMoney, ZlMoney FROM %H WHERE BillCode = ? AND IsSH = FALSE");
    static const QString hasLines = QStringLiteral("SELECT 1 FROM SXPOS_Pay WHERE BillCode = ?");
    static const QString changeSum = tillStatement(
        "UPDATE %H SET ZlMoney = (SELECT SUM(ChangeMoney) FROM SXPOS_Pay WHERE BillCode = ?)"
        " WHERE BillCode = ?");
    return Db::retriedTransaction(
        db,
        [&] {
            // What a ticket checked out before payment lines were kept took stays as cash, ahead
            // of what this checkout takes.
            QList<PosTender> earlier;
            if (paid && !payments.isEmpty()) {
                auto b = Db::exec(db, before, {code});
                if (b.next() && !Db::exists(db, hasLines, {code})) {
                    // GetedMoney is what was kept, so the cash tender is rebuilt as taken plus
                    // change, with the change on it: 80 kept and 20 change give a tender of 100.
                    const Money taken = Money::fromVariant(b.value(0)), change = Money::fromVariant(b.value(1));
                    if (!taken.isZero() || !change.isZero()) {
                        const PayMethods::Method cash = PayMethods::cash(db);
                        earlier << PosTender{cash.id, cash.name, true, taken + change, change};
                    }
                }
            }
            // The shift id is passed twice, once for each place it appears in the CASE: 0 keeps
            // the stored shift and any other id replaces it.
            auto q = Db::exec(db, UpdateHeld,
                              {Db::date(db, h.date), h.man.trimmed(), h.manCode.trimmed(),
                               Db::money(db, paid ? taken : Money()), SaleNote, paid, operatorName,
                               Db::dateTime(db, QDateTime::currentDateTime()), h.ckId,
                               h.ckName.trimmed(), Db::money(db, t.due), Db::money(db, t.due),
                               Db::money(db, t.qty), Db::money(db, t.discount),
                               h.unitCode.trimmed(), h.unitName.trimmed(),
                               Db::money(db, paid ? h.change : Money()), paid ? h.shiftId : 0,
                               paid ? h.shiftId : 0, code});
            // Another till (or the list) checked it out first, or it was deleted.
            if (q.numRowsAffected() != 1)
                return false;
            // Lines are replaced wholesale, so a line removed on screen is gone from the bill.
            Db::exec(db, DeleteLines, {code});
            insertLines(db, code, lines);
            if (paid) {
                // The rebuilt earlier payment goes first, so it takes the lowest Sh numbers.
                insertPayments(db, code, earlier + payments, h.shiftId);
                // The change of every checkout of the ticket, as its lines keep it.
                if (!payments.isEmpty())
                    Db::exec(db, changeSum, {code, code});
                // Posts inside this transaction, after the lines it posts have been written.
                StockPosting::postBill(db, kind(), code, 1);
            }
            return true;
        },
        Transaction::Lock::Immediate);
}

// Returns nullopt when no header has the code. A held bill is returned as well, with paid false.
// Lines come sorted by code, colour and size, not in the order they were scanned.
std::optional<Bill> load(const QSqlDatabase &db, const QString &rawCode)
{
    static const QString header = tillStatement(
        "SELECT BillCode, dDate, SXMan, UnitCode, TheUnit, CKid, CKName, IsSH, BillYsMoney,"
        " GetedMoney, ZlMoney, EmpCode FROM %H WHERE BillCode = ?");
    static const QString lineSql = tillStatement(
        "SELECT SpCode, SpName, SpKg, SpColor, SpSize, SpSn, SpDw, SpQty, SpPrice, JK, JKPrice,"
        " SpMoney FROM %L WHERE BillCode = ? ORDER BY SpCode, SpColor, SpSize");
    const QString code = rawCode.trimmed();
    auto q = Db::exec(db, header, {code});
    if (!q.next())
        return std::nullopt;
    Bill b;
    b.header.code = q.value(0).toString().trimmed();
    b.header.date = Dialect::toDate(q.value(1));
    b.header.man = q.value(2).toString().trimmed();
    b.header.unitCode = q.value(3).toString().trimmed();
    b.header.unitName = q.value(4).toString().trimmed();
    b.header.ckId = q.value(5).toInt();
    b.header.ckName = q.value(6).toString().trimmed();
    b.paid = q.value(7).toBool();
    b.due = Money::fromVariant(q.value(8));
    b.taken = Money::fromVariant(q.value(9));
    b.header.change = Money::fromVariant(q.value(10));
    b.header.manCode = q.value(11).toString().trimmed();
    auto l = Db::exec(db, lineSql, {code});
    while (l.next()) {
        PosLine line;
        line.spCode = l.value(0).toString().trimmed();
        line.spName = l.value(1).toString().trimmed();
        line.kg = l.value(2).toString().trimmed();
        line.color = l.value(3).toString().trimmed();
        line.size = l.value(4).toString().trimmed();
        line.sn = l.value(5).toString().trimmed();
        line.dw = l.value(6).toString().trimmed();
        line.qty = Money::fromVariant(l.value(7));
        line.price = Money::fromVariant(l.value(8));
        line.jk = Money::fromVariant(l.value(9));
        line.jkPrice = Money::fromVariant(l.value(10));
        line.money = Money::fromVariant(l.value(11));
        b.lines << line;
    }
    b.payments = storedPayments(db, code);
    // A paid bill with zero taken and zero change gets no payment line. Otherwise it gets one cash
    // tender of taken plus change, and a cash id of 0 takes a fixed name instead of the method's.
    if (b.payments.isEmpty() && b.paid && !(b.taken.isZero() && b.header.change.isZero())) {
        // Stored before payment methods (or confirmed from the list): all of it in cash.
        const PayMethods::Method cash = PayMethods::cash(db);
        b.payments << PosTender{cash.id, cash.id ? cash.name : QStringLiteral("现金"), true,
                                b.taken + b.header.change, b.header.change};
    }
    return b;
}

QList<HeldBill> held(const QSqlDatabase &db)
{
    // Only bills with IsSH FALSE, in bill-code order.
    static const QString sql = tillStatement(
        "SELECT BillCode, dDate, UnitCode, TheUnit FROM %H WHERE IsSH = FALSE ORDER BY BillCode");
    QList<HeldBill> out;
    auto q = Db::exec(db, sql);
    while (q.next())
        out << HeldBill{q.value(0).toString().trimmed(), Dialect::toDate(q.value(1)),
                        q.value(2).toString().trimmed(), q.value(3).toString().trimmed()};
    return out;
}

bool remove(const QSqlDatabase &db, const QString &code)
{
    return BillStore::remove(db, BillKind::POS, code);
}

Money customerRate(const QSqlDatabase &db, const QString &cusCode)
{
    static const QString sql = QStringLiteral("SELECT CusPrice FROM ZlCustom WHERE CusCode = ?");
    // CusPrice passes through rateFromCusPrice, so a null or non-positive value gives the rate 1.
    return PosSale::rateFromCusPrice(Db::scalar(db, sql, {cusCode.trimmed()}));
}

bool warehouseExists(const QSqlDatabase &db, int id)
{
    static const QString sql = QStringLiteral("SELECT 1 FROM ZlCKInfo WHERE ID = ?");
    return Db::exists(db, sql, {id});
}

} // namespace PosStore
