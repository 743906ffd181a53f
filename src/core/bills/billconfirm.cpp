#include "billconfirm.h"

#include "core/bills/stockposting.h"
#include "core/data/database.h"

namespace BillConfirm {
namespace {

QString t(const char *name) { return QString::fromLatin1(name); }

// Posts every stored line of the bill with the kind's signs times `direction` (+1 confirm,
// -1 cancel).
void postLines(const QSqlDatabase &db, const BillKindInfo &k, const QString &code, int direction)
{
    int inStock = 0, outStock = 0;
    if (k.transfer) {
        QSqlQuery h = Db::exec(db, QStringLiteral("SELECT InCK, OutCK FROM CKDB WHERE BillCode = ?"),
                               {code});
        if (h.next()) {
            inStock = h.value(0).toInt();
            outStock = h.value(1).toInt();
        }
    } else {
        inStock = Db::scalar(db, QStringLiteral("SELECT CKid FROM %1 WHERE BillCode = ?").arg(t(k.header)),
                             {code})
                      .toInt();
    }
    const QString amount = k.lineKind == LineKind::Count ? QStringLiteral("0") : QStringLiteral("SpMoney");
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT SpCode, SpColor, SpSize, SpQty, %2 FROM %1"
                                          " WHERE BillCode = ? ORDER BY Sh")
                               .arg(t(k.lines), amount),
                           {code});
    // Read every line first: the connection cannot run the postings while a query on it is
    // still being read (PostgreSQL hands rows over one at a time).
    struct Row
    {
        QString spCode, color, size;
        Money qty, money;
    };
    QList<Row> rows;
    while (q.next()) {
        const QString spCode = q.value(0).toString().trimmed();
        if (!spCode.isEmpty())
            rows.append({spCode, q.value(1).toString(), q.value(2).toString(),
                         Money::fromVariant(q.value(3)), Money::fromVariant(q.value(4))});
    }
    for (const Row &r : rows) {
        const QString &spCode = r.spCode;
        const QString &color = r.color;
        const QString &size = r.size;
        const Money &qty = r.qty;
        const Money &money = r.money;
        auto post = [&](int stock, const PostingSigns &s) {
            if (s.count == 0 && s.cosQty == 0 && s.money == 0)
                return;
            StockPosting::post(db, stock, spCode, color, size,
                               Money::fromUnits(qty.units() * s.count * direction),
                               Money::fromUnits(qty.units() * s.cosQty * direction),
                               Money::fromUnits(money.units() * s.money * direction));
        };
        post(inStock, k.signs);
        if (k.transfer)
            post(outStock, k.outSigns);
    }
}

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
        Transaction tr(db);
        // Only one workstation can flip the state: the other finds no row to change.
        QSqlQuery flip = Db::exec(db,
                                  QStringLiteral("UPDATE %1 SET IsSH = ?, SHMan = ? WHERE BillCode = ?"
                                                 " AND IsSH = ?")
                                      .arg(t(k.header)),
                                  {confirming, operatorName, code, !confirming});
        if (flip.numRowsAffected() != 1)
            return {confirming ? Status::AlreadyConfirmed : Status::AlreadyUnconfirmed, {}};
        postLines(db, k, code, confirming ? 1 : -1);
        tr.commit();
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
