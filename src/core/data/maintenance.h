#pragma once

#include "core/data/database.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// Backup, restore and compaction of an account set. None of them ever deletes or overwrites the
// live data before its replacement is complete and checked: copies are built beside the file
// and swapped in with one rename, which either happens whole or not at all. Every function
// returns an empty text on success, or the reason it refused or failed (having left the live
// account set as it was).
namespace Maintenance {

// A proposed backup file in `dir`: "<account set> yyyy-MM-dd.db", or with " (2)", " (3)", ...
// when a file of that name exists, so an earlier backup is never overwritten.
QString datedBackupName(const QString &dir, const QString &accountSet, const QDate &day,
                        const QString &suffix = QStringLiteral(".db"));

// A consistent copy of the open SQLite account set into `target`, taken while it stays in use
// (the last committed state; a bill being saved meanwhile is either wholly in it or not at
// all). Refuses an existing target.
QString backupSqlite(const QSqlDatabase &db, const QString &target);

// The network edition's backup: pg_dump of the database into `target` (custom format), when
// pg_dump is installed on this computer; otherwise the message says to back up on the server.
QString dumpServer(const ConnectionSpec &spec, const QString &target);
// Whether pg_dump can be found.
bool serverDumpAvailable();

// Whether `file` can be restored: a SQLite database whose integrity check passes and that has
// the tables of an account set. Read through SQLite (with its -wal when another program has it
// open) and never written to; its journal mode stays as it is. Messages name `file`.
QString checkRestoreFile(const QString &file);

// Replaces the account set `liveFile` by a checked copy of `source`, made by SQLite from the
// source (so a source still open in another program gives every bill it committed) and on the
// disk before it is renamed in. The program's connection to the live set must be closed. The
// current file is kept as "<live>.before-restore" until the restored one is in place; a live
// set still in use by another program (its journal remains) is refused.
QString restoreSqlite(const QString &liveFile, const QString &source);

// Compacts the account set `liveFile`: a compacted copy is built beside it, checked, written to
// the disk and then renamed over it. The program's connection must be closed. Fails without
// touching the file.
QString compactSqlite(const QString &liveFile);

// Removes the work files ("<live>.restoring", "<live>.compact") a restore or compaction killed
// half-way left beside the account set `liveFile`; run before the set is opened.
void removeLeftovers(const QString &liveFile);

// The network edition's compaction: VACUUM ANALYZE on the server (outside any transaction).
QString vacuumServer(const QSqlDatabase &db);

// For tests: the named step ("stage", "check", "keep", "swap", "copy") fails as a full disk or
// a refused rename would, once set; empty turns it off.
void failAtStepForTesting(const QString &step);

} // namespace Maintenance
