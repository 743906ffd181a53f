#include "stockposting.h"

#include "core/data/database.h"
#include "core/data/dialect.h"

namespace StockPosting {

void post(const QSqlDatabase &db, int stockId, const QString &spCode, const QString &color,
          const QString &size, const Money &count, const Money &cosQty, const Money &money)
{
    const Engine e = Db::engineOf(db);
    auto add = [e](const char *column) {
        return QStringLiteral("%1 = %2").arg(
            QLatin1String(column),
            Dialect::roundMoney(e, QStringLiteral("StockInfo.%1 + excluded.%1").arg(QLatin1String(column))));
    };
    const QString sql =
        QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount, SpCosQty,"
                       " SpMoney) VALUES (?, ?, ?, ?, ?, ?, ?)"
                       " ON CONFLICT (StockID, SpCode, SpColor, SpSize) DO UPDATE SET ")
        + add("SpCount") + QStringLiteral(", ") + add("SpCosQty") + QStringLiteral(", ")
        + add("SpMoney");
    Db::exec(db, sql,
             {stockId, spCode.trimmed(), color.trimmed(), size.trimmed(), Db::money(db, count),
              Db::money(db, cosQty), Db::money(db, money)});
}

} // namespace StockPosting
