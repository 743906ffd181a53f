#include "billconfirm.h"

#include "core/bills/moneyposting.h"
#include "core/bills/stockposting.h"
#include "core/data/database.h"
#include "core/data/together.h"

namespace BillConfirm {
namespace {

QString t(const char *name) { return QString::fromLatin1(name); }

// "UPDATE <header> SET IsSH = ?[, <confirmer> = ?][, <takings> = ...] WHERE BillCode = ? AND
// IsSH = ?". A bill that records its takings (a front-desk sale) keeps what was taken when its
// confirmation is cancelled: the money is in the drawer, and a short payment stays short. Confirmed
// here, a bill that never took anything (held at the till) takes its whole amount; one that did
// keeps what it took. (A checkout never takes nothing on a bill with an amount.)
QString buildFlipStatement(const BillKindInfo &k, bool confirming)
{
    QString sets = QStringLiteral("IsSH = ?");
    if (k.confirmerColumn)
        sets += QStringLiteral(", %1 = ?").arg(t(k.confirmerColumn));
    if (k.takingsColumn && confirming)
        sets += QStringLiteral(", %1 = CASE WHEN COALESCE(%1, 0) = 0 THEN COALESCE(BillMoney, 0)"
                               " ELSE %1 END")
                    .arg(t(k.takingsColumn));
    return QStringLiteral("UPDATE %1 SET %2 WHERE BillCode = ? AND IsSH = ?").arg(t(k.header), sets);
}

// Built once per kind and direction: the statement texts stay the same for the whole run.
const QString &flipStatement(const BillKindInfo &k, bool confirming)
{
    static const QList<QString> texts = [] {
        QList<QString> all;
        for (const BillKindInfo &kind : BillKinds::all())
            all << buildFlipStatement(kind, false) << buildFlipStatement(kind, true);
        return all;
    }();
    return texts.at(int(k.kind) * 2 + (confirming ? 1 : 0));
}

Result change(const QSqlDatabase &db, BillKind kind, const QString &rawCode,
              const QString &operatorName, bool confirming)
{
    const BillKindInfo &k = BillKinds::info(kind);
    const QString code = rawCode.trimmed();
    const Result already{confirming ? Status::AlreadyConfirmed : Status::AlreadyUnconfirmed, {}, {}};
    // The bill's state as it stands: gone, already as asked, or Ok (it can change).
    const auto stateNow = [&]() -> Result {
        const QVariant state = Db::scalar(
            db, QStringLiteral("SELECT IsSH FROM %1 WHERE BillCode = ?").arg(t(k.header)), {code});
        if (!state.isValid())
            return {Status::NotFound, {}, {}};
        return state.toBool() == confirming ? already : Result{};
    };
    try {
        // A confirmation flips straight away (the flip's guard finds a bill already confirmed);
        // the state is read only when it did not flip, to say why: one round trip less on a
        // slow link. A cancellation asks first, since a settled bill refuses before anything.
        if (!confirming) {
            const Result now = stateNow();
            if (now.status != Status::Ok)
                return now;
            if (isSettled(db, kind, code))
                return {Status::Settled, {}, {}};
        }
        if (Transaction::isOpen(db)) {
            const Result now = confirming ? stateNow() : Result{};
            return now.status != Status::Ok ? now : Result{Status::Busy, {}, {}};
        }
        // Run again as a whole when the server aborts it for a deadlock or serialization
        // failure: the flip then finds the state as the winner left it.
        struct SettledMeanwhile
        {
        };
        bool flipped = false;
        try {
            // Two round trips to a server for goods: BEGIN with the flip, then the posting with
            // COMMIT (the posting waits for the flip's answer: a bill flipped elsewhere posts
            // nothing here).
            flipped = Db::retriedTogether(db, [&](Db::TogetherTransaction &tr) {
                // Only one workstation can flip the state: the other finds no row to change.
                const Db::StepResult flip = tr.run(
                    {{flipStatement(k, confirming),
                      k.confirmerColumn ? QVariantList{confirming, operatorName, code, !confirming}
                                        : QVariantList{confirming, code, !confirming}}}).first();
                if (flip.rowsAffected != 1)
                    return false; // rolled back: nothing was changed
                // Asked again now that the flip holds the bill's row: a receipt or payment confirmed
                // between the question above and the flip has settled it (its confirmation held the
                // row, so the flip waited for it), and the bill stays confirmed.
                if (!confirming && isSettled(db, kind, code))
                    throw SettledMeanwhile{};
                if (k.movesStock()) {
                    tr.commitWith({StockPosting::postBillStep(db, k, code, confirming ? 1 : -1)});
                } else {
                    MoneyPosting::postBill(db, k, code, confirming ? 1 : -1);
                    tr.commitWith({});
                }
                return true;
            });
        } catch (const SettledMeanwhile &) {
            return {Status::Settled, {}, {}};
        }
        if (!flipped) {
            const Result now = stateNow();
            return now.status == Status::NotFound ? now : already;
        }
    } catch (const LinkLost &e) {
        return {Status::Failed, e.text(), e.landed()};
    } catch (const DbError &e) {
        return {Status::Failed, e.text(), {}};
    }
    return {};
}

} // namespace

bool isSettled(const QSqlDatabase &db, BillKind kind, const QString &billCode)
{
    const BillKindInfo &k = BillKinds::info(kind);
    if (!k.paymentTable)
        return false;
    return Db::exists(db,
                      QStringLiteral("SELECT 1 FROM %1 WHERE BusBillCode = ? LIMIT 1").arg(t(k.paymentTable)),
                      {billCode.trimmed()});
}

Result confirm(const QSqlDatabase &db, BillKind kind, const QString &billCode,
               const QString &operatorName)
{
    return change(db, kind, billCode, operatorName, true);
}

Result cancel(const QSqlDatabase &db, BillKind kind, const QString &billCode,
              const QString &operatorName)
{
    return change(db, kind, billCode, operatorName, false);
}

} // namespace BillConfirm
