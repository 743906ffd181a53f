#pragma once

#include "core/pos/possale.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QSqlDatabase>
#include <QString>

// What a scan or a typed text finds, cheapest first: a barcode is one index lookup; then a
// style number (all its variants, one index range); only then a contains-search over barcode,
// style number and name through the goods search index (from the start for a text under three
// characters), with the text bound and its LIKE wildcards taken literally. Only
// goods that have variants are found: a line always names a real variant.
namespace PosLookup {

enum class Match
{
    None,
    Barcode,
    Style,
    Contains
};

struct Result
{
    Match match = Match::None;
    QList<PosGoods> goods;
};

// At most `limit` goods of a contains-search come back (a name search can match thousands).
Result find(const QSqlDatabase &db, const QString &text, int limit = 500);

// The variants of one style as a colour x size grid, with what the warehouse holds of each.
struct StyleGrid
{
    QStringList colors, sizes; // in the order the style lists its variants
    QHash<QString, PosGoods> variants; // key: color + '\n' + size
    QHash<QString, Money> onHand;      // same key; 0 when the warehouse has no row
    static QString key(const QString &color, const QString &size) { return color + QLatin1Char('\n') + size; }
};
// The grid of the style of `goods` (all of them one style, as a style-number match gives).
StyleGrid styleGrid(const QSqlDatabase &db, const QList<PosGoods> &goods, int stockId);

} // namespace PosLookup
