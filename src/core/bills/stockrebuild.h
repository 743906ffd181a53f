#pragma once

#include "core/util/money.h"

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
// StockInfo replaced by what the bills give (the same statements confirmation posts with), in
// one transaction that excludes concurrent posting.
void rebuild(const QSqlDatabase &db);

// Rows of either map that disagree, rows that are zero everywhere counting as absent.
QStringList differences(const StockMap &a, const StockMap &b);

} // namespace StockRebuild
