#pragma once

#include <QSqlDatabase>
#include <QString>

namespace Backup {

// A consistent copy of an open SQLite database into `target` (which must not exist), made by
// the database itself while it stays in use. Throws DbError.
void onlineCopy(const QSqlDatabase &db, const QString &target);

// The automatic backup's file: backupDir + "yyyy-MM-dd hh_mm_ss.db" of `when`.
QString automaticBackupName(const QString &backupDir, const QDateTime &when);

} // namespace Backup
