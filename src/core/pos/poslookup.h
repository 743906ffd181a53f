#pragma once

#include "core/pos/possale.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// What a scan or a typed text finds, cheapest first: a barcode is one index lookup; then a
// style number (all its variants, one index range); only then a contains-search over barcode,
// style number and name, with the text bound and its LIKE wildcards taken literally. Only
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

// `text` as a LIKE pattern that matches it anywhere, with %, _ and the escape character
// escaped ("ESCAPE '!'").
QString containsPattern(const QString &text);

} // namespace PosLookup
