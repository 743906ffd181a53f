#include "billconfirm.h"

#include "core/bills/moneyposting.h"
#include "core/bills/stockposting.h"
#include "core/data/database.h"

namespace BillConfirm {
namespace {

QString t(const char *name) { return QString::fromLatin1(name); }

Result change(const QSqlDatabase &db, BillKind kind, const QString &rawCode,
              const QString &operatorName, bool confirming)
{
    const BillKindInfo &k = BillKinds::info(kind);
    const QString code = rawCode.trimmed();
    try {
        const QVariant state = Db::scalar(
            db, QStringLiteral("SELECT IsSH FROM %1 WHERE BillCode = ?").arg(t(k.header)), {code});
        if (!state.isValid())
            return {Status::NotFound, {}};
        if (state.toBool() == confirming)
            return {confirming ? Status::AlreadyConfirmed : Status::AlreadyUnconfirmed, {}};
        if (!confirming && isSettled(db, kind, code))
            return {Status::Settled, {}};
        if (Transaction::isOpen(db))
            return {Status::Busy, {}};
        // Run again as a whole when the server aborts it for a deadlock or serialization
        // failure: the flip then finds the state as the winner left it.
        const bool flipped = Db::retriedTransaction(db, [&] {
            // Only one workstation can flip the state: the other finds no row to change.
            QSqlQuery flip = Db::exec(db,
                                      QStringLiteral("UPDATE %1 SET IsSH = ?, SHMan = ? WHERE BillCode = ?"
                                                     " AND IsSH = ?")
                                          .arg(t(k.header)),
                                      {confirming, operatorName, code, !confirming});
            if (flip.numRowsAffected() != 1)
                return false;
            if (k.movesStock())
                StockPosting::postBill(db, k, code, confirming ? 1 : -1);
            else
                MoneyPosting::postBill(db, k, code, confirming ? 1 : -1);
            return true;
        });
        if (!flipped)
            return {confirming ? Status::AlreadyConfirmed : Status::AlreadyUnconfirmed, {}};
    } catch (const DbError &e) {
        return {Status::Failed, e.text()};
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
