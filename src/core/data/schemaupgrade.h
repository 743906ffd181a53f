#pragma once

#include <QSqlDatabase>
#include <QStringList>

// Brings an account set made by an earlier version of the program up to the schema of this one:
// the tables, columns and indexes it lacks are added, and on SQLite a table the schema now keeps
// in the order of its key is written again in that form (its rows kept, those sharing a key
// merged). Nothing else is changed or dropped. Run when an account set is opened; a set that is
// up to date costs a few catalogue reads.
namespace SchemaUpgrade {

struct Result
{
    QStringList added;   // what was added, as "table", "table.column", "index", "table (key)"
    QStringList skipped; // indexes the data refuses (a unique key over duplicates), with why
};

// Tables and columns are added in one transaction (all or nothing: throws DbError); each index
// on its own, so that one the existing rows refuse is reported in `skipped` and logged, and
// does not keep the account set from opening.
Result bringUpToDate(const QSqlDatabase &db);

} // namespace SchemaUpgrade
