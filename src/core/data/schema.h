#pragma once

#include "dialect.h"

#include <QStringList>

#include <span>

// The schema of an account set, written once as data; the DDL for either engine is made from it.
namespace Schema {

struct Column
{
    const char *name;
    Dialect::ColType type;
    int size; // text length; 0 = unlimited or not a text
};

struct Table
{
    const char *name;
    std::span<const Column> columns;
    // SQLite keeps the rows in the order of this key (comma-separated; WITHOUT ROWID): a row is
    // found by its key in one search, not in its index and then in the table. PostgreSQL keeps
    // such a table as any other, with the key as a unique index.
    const char *sqliteKey = nullptr;
};

struct Index
{
    const char *name;
    const char *table;
    const char *columns; // comma-separated
    bool unique;
    const char *where;   // partial-index condition, or nullptr
};

std::span<const Table> accountSetTables();
std::span<const Index> accountSetIndexes();
const Table *findTable(const QString &name);
// The text size of a column (0 when unlimited, not a text, or unknown): the one place editors
// and checks take their limits from.
int textSize(const char *table, const char *column);
// The table and column as the schema spells them; throws DbError for names it does not know.
// Names that go into SQL text pass through here when they did not come from our own tables.
const Table &knownTable(const QString &name);
QString knownColumn(const Table &table, const QString &name);

// The management database: one row per account set.
const Table &multiDbTable();
std::span<const Index> multiDbIndexes();

// One table's CREATE TABLE (under another name when given), one index's CREATE INDEX.
QString tableDdl(Engine engine, const Table &table, const QString &name = {});
QString indexDdl(const Index &index);
// Whether the index is made on this engine: not on SQLite when it is the key the table's rows
// are kept in.
bool indexMade(Engine engine, const Index &index);

// CREATE TABLE and CREATE INDEX statements, in order.
QStringList accountSetDdl(Engine engine);
QStringList multiDbDdl(Engine engine);

} // namespace Schema
