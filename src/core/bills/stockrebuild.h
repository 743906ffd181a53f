#pragma once

#include "core/util/money.h"
#include "core/util/progress.h"

#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include <tuple>

// Stock computed again from every confirmed goods bill by the same rules confirmation posts
// with. What confirmation has posted and what this computes must always agree.
namespace StockRebuild {

struct Key
{
    int stockId = 0;
    QString spCode, color, size;
    bool operator==(const Key &) const = default;
    bool operator<(const Key &o) const
    {
        return std::tie(stockId, spCode, color, size) < std::tie(o.stockId, o.spCode, o.color, o.size);
    }
};

struct Totals
{
    Money count, cosQty, money;
    bool operator==(const Totals &) const = default;
    bool isZero() const { return count.isZero() && cosQty.isZero() && money.isZero(); }
};

using StockMap = QMap<Key, Totals>;

// From the confirmed bills.
StockMap compute(const QSqlDatabase &db);
// What StockInfo holds now.
StockMap stored(const QSqlDatabase &db);
// StockInfo set to what the confirmed bills of every goods kind (the front desk's too) give,
// in one transaction that excludes concurrent posting. Only rows that change are written:
// rows no confirmed line touches go to 0, missing rows are created, rows whose sums differ
// are set. On PostgreSQL, when more than half the rows would change, the table is written anew
// instead (emptied and bulk-loaded) with the same rows: its key and three sums are all a stock
// row has. All in the database: memory does not grow with the lines.
// `progress` hears (step, Steps) before each step; when it answers false the rebuild stops
// there and nothing is changed (Cancelled). A failure rolls everything back (DbError).
constexpr int Steps = 3;
QString stepText(int step); // what step `step` does, for the progress window
WorkResult rebuild(const QSqlDatabase &db, const ProgressFn &progress = {});

// Rows of either map that disagree, rows that are zero everywhere counting as absent.
QStringList differences(const StockMap &a, const StockMap &b);

} // namespace StockRebuild
