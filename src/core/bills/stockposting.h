#pragma once

#include "core/bills/billkinds.h"
#include "core/data/together.h"
#include "core/util/money.h"

#include <QSqlDatabase>
#include <QString>

// Adds to stock rows (warehouse, style, colour, size), creating them when missing. Every
// addition is made by the database (INSERT ... ON CONFLICT DO UPDATE adding to the row), so two
// workstations posting to the same row at the same moment both count. Throws DbError.
namespace StockPosting {

// One row.
void post(const QSqlDatabase &db, int stockId, const QString &spCode, const QString &color,
          const QString &size, const Money &count, const Money &cosQty, const Money &money);

// Every stored line of one bill of `kind`, with the kind's signs times `direction` (+1 when
// confirming, -1 when cancelling), in one statement. Lines of one stock row are added up first
// and the rows are written in key order (StockID, SpCode, SpColor, SpSize), a transfer's
// receiving and sending rows together: two workstations posting bills that share rows then
// always lock them in the same order and cannot deadlock.
void postBill(const QSqlDatabase &db, const BillKindInfo &kind, const QString &billCode,
              int direction);
// The same posting as a statement to send with others (Db::runTogether), unrun.
Db::Step postBillStep(const QSqlDatabase &db, const BillKindInfo &kind, const QString &billCode,
                      int direction);

// What a stock row holds now (0 when it has no row). Throws DbError.
Money onHand(const QSqlDatabase &db, int stockId, const QString &spCode, const QString &color,
             const QString &size);

// Every confirmed bill of `kind` added to stock, in one statement.
void postConfirmedBills(const QSqlDatabase &db, const BillKindInfo &kind);

// The stock rows every confirmed line of every goods kind moves, as a SELECT of (StockID,
// SpCode, SpColor, SpSize, cnt, cos, amt), one row per line and moved row (a transfer moves
// two), signed as confirmation posts them. No bound values. The stock rebuild sums it.
QString confirmedMovementsSql();

} // namespace StockPosting
