/*
 * Makes an owner-only consistent copy of an open SQLite database into a new file while the
 * database stays in use, and builds the timestamped file name of the automatic backup.
 */
#include "backup.h"

#include "core/data/database.h"
#include "core/util/ownerfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>

namespace Backup {

void onlineCopy(const QSqlDatabase &db, const QString &target)
{
    if (Db::engineOf(db) != Engine::SQLite)
        throw DbError(QStringLiteral("网络版的数据保存在服务器上，请在服务器上备份。"));
    if (QFile::exists(target))
        throw DbError(QStringLiteral("文件已存在：%1").arg(target));
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        throw DbError(QStringLiteral("不能建立文件夹：%1").arg(QFileInfo(target).absolutePath()));
    // An owner-only empty file first: VACUUM INTO fills an empty file and keeps its mode.
    QString error;
    if (!OwnerFiles::createEmpty(target, &error))
        throw DbError(error);
    try {
        Db::exec(db, QStringLiteral("VACUUM INTO ?"), {target});
    } catch (const DbError &) {
        // A failed copy leaves no partial file behind, so a retry under the same name does not
        // stop at "file exists".
        QFile::remove(target);
        throw;
    }
}

QString automaticBackupName(const QString &backupDir, const QDateTime &when)
{
    QString dir = backupDir;
    // Adds the slash only when it is missing, so a folder given with or without one gives the same
    // name.
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + when.toString(QStringLiteral("yyyy-MM-dd hh_mm_ss")) + QStringLiteral(".db");
}

} // namespace Backup
