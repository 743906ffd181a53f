#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <span>

// Where other rows name a master record: a table and the column holding the record's key,
// optionally narrowed by a fixed condition of our own. The tables are constant lists in the
// stores, never input.
struct Reference
{
    const char *table;
    const char *column;
    const char *narrowing = nullptr; // extra SQL ANDed to the match, or nullptr
};

namespace References {

// The table of the first reference, in list order, that has a row naming `key`; empty when
// none has. Throws DbError.
QString firstUse(const QSqlDatabase &db, std::span<const Reference> refs, const QVariant &key);

} // namespace References
