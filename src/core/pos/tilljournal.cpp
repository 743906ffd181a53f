/*
 * Moves a till's offline journal to the server and writes that journal in the first place. pending
 * lists the offline shifts (negative IDs), sales and cash movements whose keys the copy's
 * TillUpload does not hold, and upload sends each through uploadShift, uploadSale or uploadMove.
 * Each of these claims the entry's key in the server's TillUpload inside its own transaction with
 * INSERT … ON CONFLICT DO NOTHING RETURNING, so a repeated entry stores nothing. Only after that
 * commit does noteLanded record the key in the copy, together with a shift's server number.
 * serverShift reads that number back to renumber later rows, which is why shifts are sent before
 * their sales and movements. storeSale and openShift are the offline writers.
 */
#include "tilljournal.h"

#include "core/bills/billkinds.h"
#include "core/bills/stockposting.h"
#include "core/data/database.h"
#include "core/data/together.h"
#include "core/pos/tillcopy.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

namespace TillJournal {
namespace {

const BillKindInfo &saleKind()
{
    return BillKinds::info(BillKind::POS);
}

// Runs on the copy; DO NOTHING keeps the first note if the same key is noted twice.
const QString NoteLanded = QStringLiteral(
    "INSERT INTO TillUpload (EntryKey, TillCode, ResultID, UploadedAt) VALUES (?, ?, ?, ?) ON CONFLICT (EntryKey) DO NOTHING");
// On the server: the entry's key, or nothing when it landed before.
const QString ClaimEntry = QStringLiteral(
    "INSERT INTO TillUpload (EntryKey, TillCode, ResultID, UploadedAt) VALUES (?, ?, 0, ?)"
    " ON CONFLICT (EntryKey) DO NOTHING RETURNING EntryKey");
const QString SaleStored = QStringLiteral("SELECT 1 FROM SXPOS WHERE BillCode = ?");
const QString ResultOf = QStringLiteral("SELECT ResultID FROM TillUpload WHERE EntryKey = ?");

// Example: kind "move" and ref "-1/3" give "<identity>/move/-1/3".
QString keyOf(const QString &identity, const char *kind, const QString &ref)
{
    return identity + QLatin1Char('/') + QLatin1String(kind) + QLatin1Char('/') + ref;
}

QSet<QString> landedKeys(const QSqlDatabase &copy)
{
    QSet<QString> keys;
    auto q = Db::exec(copy, QStringLiteral("SELECT EntryKey FROM TillUpload"));
    while (q.next())
        keys.insert(q.value(0).toString());
    return keys;
}

// The claim writes ResultID 0; only uploadShift sets it to a real number afterwards.
Db::Step claimStep(const QSqlDatabase &server, const QString &key, const QString &till)
{
    return {ClaimEntry, {key, till, Db::dateTime(server, QDateTime::currentDateTime())}};
}

void noteLanded(const QSqlDatabase &copy, const QString &key, const QString &till, qlonglong result)
{
    Db::exec(copy, NoteLanded, {key, till, result, Db::dateTime(copy, QDateTime::currentDateTime())});
}

// The server's number of a shift the copy knows: its own, or, for one opened offline, what its
// upload made of it.
int serverShift(const QSqlDatabase &copy, const QString &identity, int copyShift)
{
    // Zero and positive numbers are already the server's, so they are returned unchanged.
    if (copyShift >= 0)
        return copyShift;
    // For -2, this reads ResultID under "<identity>/shift/-2" from the copy's TillUpload, the
    // value noteLanded stored after that shift landed.
    const QVariant id = Db::scalar(copy, ResultOf, {keyOf(identity, "shift", QString::number(copyShift))});
    // Refuses while the shift has not landed, so its rows wait and are never filed under a wrong
    // shift.
    if (id.isNull() || id.toInt() <= 0)
        throw DbError(QStringLiteral("离线开的班次%1还没有上传，不能上传它的单据。").arg(copyShift));
    return id.toInt();
}

void beatAt(const std::function<void(Beat)> &beat, Beat b)
{
    if (beat)
        beat(b);
}

int uploadShift(const QSqlDatabase &server, const QSqlDatabase &copy, const QString &till, const Entry &e,
                const std::function<void(Beat)> &beat, bool *sent)
{
    // Read from the copy before the server transaction, so a missing shift fails without touching
    // the server.
    const std::optional<PosShifts::Shift> local = PosShifts::find(copy, e.ref.toInt());
    if (!local)
        throw DbError(QStringLiteral("本机副本里找不到班次%1。").arg(e.ref));
    return Db::retriedTransaction(server, [&] {
        // The RETURNING row exists only when this insert made the key, so next() is false for an
        // entry the server already took.
        auto claimed = Db::exec(server, ClaimEntry, claimStep(server, e.key, till).values);
        *sent = claimed.next();
        if (!*sent)
            return Db::scalar(server, ResultOf, {e.key}).toInt();
        beatAt(beat, Beat::Sent);
        // The shift the server has open at this till takes the offline one's money; else the
        // offline shift is opened there as it was opened here.
        std::optional<PosShifts::Shift> open = PosShifts::openShift(server, till);
        if (!open) {
            // The row is inserted without an ID, and the shift is then read again to learn the
            // number the server gave it.
            Db::exec(server, QStringLiteral("INSERT INTO PosShift (TillCode, Cashier, OpenedAt, OpenFloat) VALUES (?, ?, ?, ?)"),
                     {till, local->cashier, Db::dateTime(server, local->openedAt), Db::money(server, local->openFloat)});
            open = PosShifts::openShift(server, till);
            if (!open)
                throw DbError(QStringLiteral("上传班次后找不到收银机%1的班次。").arg(till));
        }
        // Kept on the server so that a later re-send of this entry gets the same number back.
        Db::exec(server, QStringLiteral("UPDATE TillUpload SET ResultID = ? WHERE EntryKey = ?"), {open->id, e.key});
        return open->id;
    });
}

void uploadMove(const QSqlDatabase &server, const QSqlDatabase &copy, const QString &identity,
                const QString &till, const Entry &e, const std::function<void(Beat)> &beat, bool *sent)
{
    const QStringList ref = e.ref.split(QLatin1Char('/'));
    auto q = Db::exec(copy, QStringLiteral("SELECT MoveTime, Amount, Reason, OperMan FROM PosShiftMove WHERE ShiftID = ? AND Sh = ?"),
                      {ref.value(0).toInt(), ref.value(1).toInt()});
    if (!q.next())
        throw DbError(QStringLiteral("本机副本里找不到存取现金%1。").arg(e.ref));
    // Read and converted before the server transaction, so the transaction holds only server
    // statements.
    const QVariantList values{Db::dateTime(server, Dialect::toDateTime(q.value(0))),
                              Db::money(server, Money::fromVariant(q.value(1))), q.value(2).toString(), q.value(3).toString()};
    // Translated before the transaction; this throws while the offline shift has not landed.
    const int shift = serverShift(copy, identity, ref.value(0).toInt());
    Db::retriedTransaction(server, [&] {
        auto claimed = Db::exec(server, ClaimEntry, claimStep(server, e.key, till).values);
        *sent = claimed.next();
        if (!*sent)
            return;
        beatAt(beat, Beat::Sent);
        PosShifts::holdOpen(server, shift);
        Db::exec(server, QStringLiteral("INSERT INTO PosShiftMove (ShiftID, Sh, MoveTime, Amount, Reason, OperMan)"
                                        " SELECT ?, COALESCE(MAX(Sh), 0) + 1, ?, ?, ?, ? FROM PosShiftMove WHERE ShiftID = ?"),
                 QVariantList{shift} + values + QVariantList{shift});
    });
}

// Each row list is in the order of its matching column list.
struct SaleRows
{
    QStringList headerColumns, lineColumns, payColumns;
    QList<QVariantList> header, lines, pays;
    int shift = 0; // the server's
};

// The sale's rows as the server takes them, its shift renumbered to the server's.
SaleRows saleRows(const QSqlDatabase &server, const QSqlDatabase &copy, const QString &identity, const QString &code)
{
    SaleRows r;
    const QString byCode = QStringLiteral("BillCode = ?");
    r.header = TillCopy::rowsFor(copy, server, QString::fromLatin1(saleKind().header), byCode, {code}, &r.headerColumns);
    // Exactly one header row is required; the lines and payments may be empty.
    if (r.header.size() != 1)
        throw DbError(QStringLiteral("本机副本里找不到单据%1。").arg(code));
    r.lines = TillCopy::rowsFor(copy, server, QString::fromLatin1(saleKind().lines), byCode, {code}, &r.lineColumns);
    r.pays = TillCopy::rowsFor(copy, server, QString::fromLatin1(saleKind().tenderTable), byCode, {code}, &r.payColumns);
    const auto shiftColumn = [](const QStringList &columns) { return columns.indexOf(QStringLiteral("ShiftID")); };
    const int headerShift = int(shiftColumn(r.headerColumns));
    // The header's ShiftID is replaced by the server's number, which also decides below whether
    // the shift is held open.
    r.shift = serverShift(copy, identity, r.header.first().at(headerShift).toInt());
    r.header.first()[headerShift] = r.shift;
    const int payShift = int(shiftColumn(r.payColumns));
    for (QVariantList &p : r.pays)
        p[payShift] = serverShift(copy, identity, p.at(payShift).toInt());
    return r;
}

void uploadSale(const QSqlDatabase &server, const QSqlDatabase &copy, const QString &identity,
                const QString &till, const Entry &e, const std::function<void(Beat)> &beat, bool *sent)
{
    const SaleRows r = saleRows(server, copy, identity, e.ref);
    const BillKindInfo &kind = saleKind();
    // Empty when the sale has no TillUnsure row.
    const QString unsure = Db::scalar(copy, QStringLiteral("SELECT ServerCode FROM TillUnsure WHERE BillCode = ?"), {e.ref}).toString();
    // Two round trips to a server, as a checkout: the claim (and the shift's hold), then the
    // rows, the stock posting and COMMIT.
    *sent = Db::retriedTogether(server, [&](Db::TogetherTransaction &tr) {
        QList<Db::Step> first{claimStep(server, e.key, till)};
        // The shift is held only when the sale has a server shift and at least one payment row.
        const bool intoShift = r.shift != 0 && !r.pays.isEmpty();
        if (intoShift)
            first << PosShifts::holdOpenStep(r.shift);
        const QList<Db::StepResult> claimed = tr.run(first);
        // No returned row means the key was claimed before; committing nothing ends the
        // transaction and the entry counts as already taken.
        if (claimed.first().rows.isEmpty()) {
            tr.commitWith({});
            return false;
        }
        if (intoShift)
            PosShifts::checkHeldOpen(claimed.at(1), r.shift);
        beatAt(beat, Beat::Sent);
        // Sent before under the server's own code, and that landed: the key is noted, nothing more.
        if (!unsure.isEmpty() && Db::exists(server, SaleStored, {unsure})) {
            tr.commitWith({});
            return false;
        }
        QList<Db::Step> steps{Db::insertRowsStep(server, QString::fromLatin1(kind.header), r.headerColumns, r.header)};
        if (!r.lines.isEmpty())
            steps << Db::insertRowsStep(server, QString::fromLatin1(kind.lines), r.lineColumns, r.lines);
        if (!r.pays.isEmpty())
            steps << Db::insertRowsStep(server, QString::fromLatin1(kind.tenderTable), r.payColumns, r.pays);
        // The stock posting goes out in the same commit as the rows, so the stock never moves
        // without the sale being stored.
        steps << StockPosting::postBillStep(server, kind, e.ref, 1);
        tr.commitWith(steps);
        return true;
    });
}

// Looks up each distinct warehouse and variant across all uploaded sales once on the server, and
// reports those below zero as "code colour size：quantity".
QStringList negativeStock(const QSqlDatabase &server, const QSqlDatabase &copy, const QStringList &codes)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &code : codes) {
        auto q = Db::exec(copy, QStringLiteral("SELECT DISTINCT h.CKid, l.SpCode, l.SpColor, l.SpSize FROM SXPOS h"
                                               " JOIN SXPOS_2 l ON l.BillCode = h.BillCode WHERE h.BillCode = ?"),
                          {code});
        while (q.next()) {
            const QString variant = q.value(1).toString().trimmed() + QLatin1Char(' ') + q.value(2).toString().trimmed()
                                    + QLatin1Char(' ') + q.value(3).toString().trimmed();
            const QString key = q.value(0).toString() + QLatin1Char('\n') + variant;
            if (seen.contains(key))
                continue;
            seen.insert(key);
            const Money onHand = StockPosting::onHand(server, q.value(0).toInt(), q.value(1).toString().trimmed(),
                                                      q.value(2).toString().trimmed(), q.value(3).toString().trimmed());
            if (onHand < Money())
                out << variant + QStringLiteral("：") + onHand.toString(0);
        }
    }
    return out;
}

} // namespace

// Keeps up to 16 ASCII letters and digits, upper-cased: " t-01 " becomes "POS-T01-", and a code
// with none of them becomes "POS-TILL-".
QString codeHeader(const QString &tillCode)
{
    QString clean;
    for (const QChar c : tillCode.trimmed())
        if (c.unicode() < 128 && c.isLetterOrNumber() && clean.size() < 16)
            clean += c.toUpper();
    return QStringLiteral("POS-") + (clean.isEmpty() ? QStringLiteral("TILL") : clean) + QLatin1Char('-');
}

// A prefix test only: any code starting with "POS-" counts.
bool isOfflineCode(const QString &code)
{
    return code.startsWith(QLatin1String("POS-"));
}

QString storeSale(const QSqlDatabase &copy, const QString &tillCode, const PosStore::Header &header,
                  const QList<PosLine> &lines, const Money &taken, const QString &operatorName,
                  const QList<PosTender> &payments, const QString &unsureCode)
{
    const QString code = PosStore::saveNew(copy, header, lines, taken, true, operatorName, QDate::currentDate(),
                                           payments, codeHeader(tillCode));
    // Links the till's own code to the server code of the sale whose COMMIT went unanswered, for
    // uploadSale to check.
    if (!unsureCode.isEmpty())
        Db::exec(copy, QStringLiteral("INSERT INTO TillUnsure (BillCode, ServerCode) VALUES (?, ?)"), {code, unsureCode});
    return code;
}

PosShifts::Shift openShift(const QSqlDatabase &copy, const QString &rawTill, const QString &cashier,
                           const Money &openFloat)
{
    const QString till = rawTill.trimmed();
    if (till.isEmpty())
        throw RuleRefused(QStringLiteral("没有设置收银机编号，不能开班。请在前台设置里填写本机编号。"));
    if (openFloat < Money())
        throw RuleRefused(QStringLiteral("备用金不能是负数。"));
    // Only one open shift per till is allowed in the copy.
    if (PosShifts::openShift(copy, till))
        throw RuleRefused(QStringLiteral("收银机%1已有未交班的班次，请先交班。").arg(till));
    // The new number is one below the lower of the smallest ID and zero: an empty table gives -1,
    // IDs {5} give -1, and IDs {5, -1, -2} give -3.
    Db::exec(copy, QStringLiteral("INSERT INTO PosShift (ID, TillCode, Cashier, OpenedAt, OpenFloat)"
                                  " SELECT MIN(COALESCE(MIN(ID), 0), 0) - 1, ?, ?, ?, ? FROM PosShift"),
             {till, cashier.trimmed(), Db::dateTime(copy, QDateTime::currentDateTime()), Db::money(copy, openFloat)});
    // Read back so that the caller gets the row as stored, with its assigned number.
    const std::optional<PosShifts::Shift> s = PosShifts::openShift(copy, till);
    if (!s)
        throw DbError(QStringLiteral("开班后找不到收银机%1的班次。").arg(till));
    return *s;
}

QString Entry::text() const
{
    switch (kind) {
    case EntryKind::Shift:
        return QStringLiteral("开班（离线班次%1）").arg(ref);
    case EntryKind::Sale:
        return QStringLiteral("销售 %1").arg(ref);
    case EntryKind::Move:
        return QStringLiteral("存取现金（班次%1 第%2笔）").arg(ref.section(QLatin1Char('/'), 0, 0), ref.section(QLatin1Char('/'), 1, 1));
    }
    // Reached only for a kind none of the cases handles.
    return ref;
}

QList<Entry> pending(const QSqlDatabase &copy)
{
    const QString identity = TillCopy::identity(copy);
    const QSet<QString> landed = landedKeys(copy);
    QList<Entry> shifts;
    // Descending order over negative numbers gives -1, -2, …, the order the shifts were opened in.
    auto s = Db::exec(copy, QStringLiteral("SELECT ID FROM PosShift WHERE ID < 0 ORDER BY ID DESC"));
    while (s.next()) {
        const QString ref = s.value(0).toString();
        const QString key = keyOf(identity, "shift", ref);
        if (!landed.contains(key))
            shifts << Entry{EntryKind::Shift, key, ref};
    }
    // Sales and movements in the order they happened.
    QList<QPair<QDateTime, Entry>> timed;
    // Only sale headers with IsSH set are journal entries.
    auto b = Db::exec(copy, QStringLiteral("SELECT BillCode, InputDate FROM SXPOS WHERE IsSH = TRUE ORDER BY InputDate, BillCode"));
    while (b.next()) {
        const QString ref = b.value(0).toString().trimmed();
        const QString key = keyOf(identity, "sale", ref);
        if (!landed.contains(key))
            timed.append({Dialect::toDateTime(b.value(1)), Entry{EntryKind::Sale, key, ref}});
    }
    auto m = Db::exec(copy, QStringLiteral("SELECT ShiftID, Sh, MoveTime FROM PosShiftMove ORDER BY MoveTime, ShiftID, Sh"));
    while (m.next()) {
        const QString ref = m.value(0).toString() + QLatin1Char('/') + m.value(1).toString();
        const QString key = keyOf(identity, "move", ref);
        if (!landed.contains(key))
            timed.append({Dialect::toDateTime(m.value(2)), Entry{EntryKind::Move, key, ref}});
    }
    // The sort is stable, so for equal times the sales stay before the movements and each keeps
    // its query order.
    std::stable_sort(timed.begin(), timed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &t : timed)
        shifts << t.second;
    return shifts;
}

Uploaded upload(const QSqlDatabase &server, const QSqlDatabase &copy, const QString &rawTill,
                const std::function<void(const Entry &)> &uploaded, const std::function<void(Beat)> &beat)
{
    const QString till = rawTill.trimmed();
    const QString identity = TillCopy::identity(copy);
    Uploaded result;
    QStringList sales;
    // The list is built once; entries added during the upload wait for the next run.
    for (const Entry &e : pending(copy)) {
        beatAt(beat, Beat::Before);
        bool sent = false;
        // Stays 0 for sales and movements; only a shift has a server number to note.
        qlonglong made = 0;
        switch (e.kind) {
        case EntryKind::Shift:
            made = uploadShift(server, copy, till, e, beat, &sent);
            break;
        case EntryKind::Sale:
            uploadSale(server, copy, identity, till, e, beat, &sent);
            sales << e.ref;
            break;
        case EntryKind::Move:
            uploadMove(server, copy, identity, till, e, beat, &sent);
            break;
        }
        beatAt(beat, Beat::Committed);
        // Noted only after the server committed. A till stopped between the two sends the entry
        // again, and the server's claim makes it count as already taken.
        noteLanded(copy, e.key, till, made);
        beatAt(beat, Beat::Noted);
        ++(sent ? result.sent : result.already);
        if (uploaded)
            uploaded(e);
    }
    // Checks every sale of this run, including those the server had taken before.
    if (!sales.isEmpty())
        result.negativeStock = negativeStock(server, copy, sales);
    return result;
}

} // namespace TillJournal
