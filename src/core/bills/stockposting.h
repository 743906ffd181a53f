#pragma once

#include "core/util/money.h"

#include <QSqlDatabase>
#include <QString>

// Adds to one stock row (warehouse, style, colour, size), creating it when missing. The
// addition is made by the database in one statement, so two workstations posting to the same
// row at the same moment both count. Throws DbError.
namespace StockPosting {

void post(const QSqlDatabase &db, int stockId, const QString &spCode, const QString &color,
          const QString &size, const Money &count, const Money &cosQty, const Money &money);

} // namespace StockPosting
