#include "stockposting.h"

#include "core/data/database.h"
#include "core/data/dialect.h"

#include <QStringList>

namespace StockPosting {
namespace {

// "SpCount = StockInfo.SpCount + excluded.SpCount, ..." rounded for storing.
QString addToExisting(Engine e)
{
    QStringList parts;
    for (const char *column : {"SpCount", "SpCosQty", "SpMoney"})
        parts << QStringLiteral("%1 = %2").arg(
            QLatin1String(column),
            Dialect::roundMoney(e, QStringLiteral("StockInfo.%1 + excluded.%1").arg(QLatin1String(column))));
    return parts.join(QStringLiteral(", "));
}

const QString UpsertTail = QStringLiteral(" ON CONFLICT (StockID, SpCode, SpColor, SpSize) DO UPDATE SET ");

// `value` times a sign from our own table, as SQL ("0" when the sign is 0).
QString signedBy(const QString &value, int sign)
{
    if (sign == 0)
        return QStringLiteral("0");
    return QStringLiteral("%1 * %2").arg(value).arg(sign);
}

// The lines of the bills chosen by `filter` (on the header "a"), one SELECT per stock row
// they move (a transfer moves two), as (StockID, SpCode, SpColor, SpSize, cnt, cos, amt).
QString movedRows(const BillKindInfo &k, const QString &filter, int direction)
{
    const QString amount = k.lineKind == LineKind::Count ? QStringLiteral("0")
                                                         : QStringLiteral("COALESCE(b.SpMoney, 0)");
    const QString qty = QStringLiteral("COALESCE(b.SpQty, 0)");
    // A transfer line without an amount was not priced, not given away: its pieces arrive
    // without a cost, so they neither lower the receiving warehouse's average cost nor give
    // one where there was none (its sales then count as having no cost).
    const QString costedQty = k.transfer
                                  ? QStringLiteral("CASE WHEN COALESCE(b.SpMoney, 0) = 0 THEN 0 ELSE %1 END").arg(qty)
                                  : qty;
    auto select = [&](const char *stockColumn, const PostingSigns &s) {
        return QStringLiteral("SELECT a.%1 AS StockID, TRIM(b.SpCode) AS SpCode,"
                              " COALESCE(TRIM(b.SpColor), '') AS SpColor,"
                              " COALESCE(TRIM(b.SpSize), '') AS SpSize,"
                              " %2 AS cnt, %3 AS cos, %4 AS amt"
                              " FROM %5 a JOIN %6 b ON b.BillCode = a.BillCode WHERE %7")
            .arg(QLatin1String(stockColumn), signedBy(qty, s.count * direction),
                 signedBy(costedQty, s.cosQty * direction), signedBy(amount, s.money * direction),
                 QLatin1String(k.header), QLatin1String(k.lines), filter);
    };
    if (!k.outStockColumn)
        return select(k.stockColumn, k.signs);
    return select(k.stockColumn, k.signs) + QStringLiteral(" UNION ALL ") + select(k.outStockColumn, k.outSigns);
}

// One upsert of the summed rows in key order. The WHERE of the outer SELECT also keeps
// SQLite from reading the ON of the upsert as a join constraint.
Db::Step postRowsStep(const QSqlDatabase &db, const BillKindInfo &k, const QString &filter,
                      const QVariantList &values, int direction)
{
    const Engine e = Db::engineOf(db);
    const QString sql =
        QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount, SpCosQty,"
                       " SpMoney) SELECT m.StockID, m.SpCode, m.SpColor, m.SpSize, %1, %2, %3"
                       " FROM (%4) m WHERE m.SpCode <> ''"
                       " GROUP BY m.StockID, m.SpCode, m.SpColor, m.SpSize"
                       " ORDER BY m.StockID, m.SpCode, m.SpColor, m.SpSize")
            .arg(Dialect::roundMoney(e, QStringLiteral("SUM(m.cnt)")),
                 Dialect::roundMoney(e, QStringLiteral("SUM(m.cos)")),
                 Dialect::roundMoney(e, QStringLiteral("SUM(m.amt)")),
                 movedRows(k, filter, direction))
        + UpsertTail + addToExisting(e);
    QVariantList bound;
    for (int i = 0; i < (k.transfer ? 2 : 1); ++i)
        bound += values;
    return {sql, bound};
}

void postRows(const QSqlDatabase &db, const BillKindInfo &k, const QString &filter,
              const QVariantList &values, int direction)
{
    const Db::Step step = postRowsStep(db, k, filter, values, direction);
    Db::exec(db, step.sql, step.values);
}

} // namespace

void post(const QSqlDatabase &db, int stockId, const QString &spCode, const QString &color,
          const QString &size, const Money &count, const Money &cosQty, const Money &money)
{
    const QString sql =
        QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount, SpCosQty,"
                       " SpMoney) VALUES (?, ?, ?, ?, ?, ?, ?)")
        + UpsertTail + addToExisting(Db::engineOf(db));
    // A key column is never NULL: an empty colour or size is ''.
    const auto key = [](const QString &s) { return s.trimmed().isNull() ? QStringLiteral("") : s.trimmed(); };
    Db::exec(db, sql,
             {stockId, key(spCode), key(color), key(size), Db::money(db, count),
              Db::money(db, cosQty), Db::money(db, money)});
}

void postBill(const QSqlDatabase &db, const BillKindInfo &kind, const QString &billCode,
              int direction)
{
    postRows(db, kind, QStringLiteral("a.BillCode = ?"), {billCode}, direction);
}

Db::Step postBillStep(const QSqlDatabase &db, const BillKindInfo &kind, const QString &billCode,
                      int direction)
{
    return postRowsStep(db, kind, QStringLiteral("a.BillCode = ?"), {billCode}, direction);
}

void postConfirmedBills(const QSqlDatabase &db, const BillKindInfo &kind)
{
    postRows(db, kind, QStringLiteral("a.IsSH = TRUE"), {}, 1);
}

QString confirmedMovementsSql()
{
    QStringList parts;
    for (const BillKindInfo &k : BillKinds::goods())
        parts << movedRows(k, QStringLiteral("a.IsSH = TRUE"), 1);
    return parts.join(QStringLiteral(" UNION ALL "));
}

Money onHand(const QSqlDatabase &db, int stockId, const QString &spCode, const QString &color,
             const QString &size)
{
    const QVariant v = Db::scalar(db,
                                  QStringLiteral("SELECT SpCount FROM StockInfo WHERE StockID = ?"
                                                 " AND SpCode = ? AND SpColor = ? AND SpSize = ?"),
                                  {stockId, spCode.trimmed(), color.trimmed(), size.trimmed()});
    return v.isValid() ? Money::fromVariant(v) : Money();
}

} // namespace StockPosting
