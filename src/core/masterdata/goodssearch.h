#pragma once

#include "core/lists/condition.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Finding goods by a piece of their style number, name or barcode without reading every style.
//
// Texts of three characters or more go through a trigram index: on PostgreSQL pg_trgm's GIN
// indexes on the columns themselves; on SQLite an FTS5 trigram table with one row per style
// (its number, its name and its variants' barcodes), kept current set-based: triggers only note
// which styles changed (GoodsSearchDirty), and the notes are worked off in one pass by the writer
// that made them (catchUp) or, failing that, by the next search. Shorter style numbers and
// barcodes match from their start, through the ordinary indexes; a shorter piece of a name is
// looked for in the styles' names alone. Either way the index only proposes styles;
// the same LIKE the search always used decides, so a stale or missing index can cost speed but
// never a wrong row.
namespace GoodsSearch {

enum Field
{
    Code = 1,    // ZlSpInfo.SpCode
    Name = 2,    // ZlSpInfo.SpName
    Barcode = 4, // ZlSpInfo_2.SpSn of any variant
};

// Whether `text` is looked for from the start of the field rather than anywhere in it: style
// numbers and barcodes under three characters. A name is always searched anywhere: a shop
// looks for "T恤" in "纯棉T恤".
bool byPrefix(Field field, const QString &text);

// `column` [I]LIKE the text, anywhere in it or from its start as byPrefix says; without regard
// to the case of Latin letters on both engines; wildcards in the text are plain characters.
Condition matches(Engine engine, Field field, const QString &column, const QString &text);

// `codeColumn` IN (the styles whose `fields` may hold the text): what the index proposes, to be
// combined with `matches` on the fields. On SQLite the styles noted as changed are brought up
// to date first.
Condition candidates(const QSqlDatabase &db, int fields, const QString &text, const QString &codeColumn);

// The statements that make the index in a new account set (engine's own form).
QStringList ddl(Engine engine);
// Whether the account set has the index.
bool isInstalled(const QSqlDatabase &db);
// Makes the index where the account set has none yet and fills it; false (with a warning in the
// log) when this engine cannot have one (no FTS5, no pg_trgm), which leaves searches correct
// but reading every style.
bool install(const QSqlDatabase &db);
// Works off the changed styles' notes in one pass (SQLite; nothing to do on PostgreSQL). Bulk
// writers call it at the end of their unit of work, so the first search after them is quick.
void catchUp(const QSqlDatabase &db);

} // namespace GoodsSearch
