/*
 * Finds the first table in a reference list that has a row matching a key. It issues one SELECT 1
 * … LIMIT 1 per reference, in list order, appends any narrowing condition with AND, and stops at
 * the first hit.
 */
#include "references.h"

#include "core/data/database.h"

namespace References {

QString firstUse(const QSqlDatabase &db, std::span<const Reference> refs, const QVariant &key)
{
    for (const Reference &r : refs) {
        QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                          .arg(QLatin1String(r.table), QLatin1String(r.column));
        if (r.narrowing)
            sql += QStringLiteral(" AND ") + QLatin1String(r.narrowing);
        if (Db::exists(db, sql + QStringLiteral(" LIMIT 1"), {key}))
            return QString::fromLatin1(r.table);
    }
    return {};
}

} // namespace References
