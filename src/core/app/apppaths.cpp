#include "apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppPaths {

QString appPath()
{
    QString path = qEnvironmentVariable("MIRELO_HOME").trimmed();
    if (path.isEmpty()) {
        // A program run from where it was built keeps its data beside itself; an installed one
        // (its shipped files under ../share/mirelo) or one in a folder it may not write keeps
        // each user's data in that user's own folder, even when run as root.
        const QString exeDir = QCoreApplication::applicationDirPath();
        const QFileInfo info(exeDir);
        const bool installed = QFileInfo(exeDir + QStringLiteral("/../share/mirelo")).isDir();
        if (!installed && info.isDir() && info.isWritable())
            path = exeDir;
        else
            path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    path = QDir(path).absolutePath();
    QDir().mkpath(path);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

void ensureFolders(const QString &appPath)
{
    QDir root(appPath);
    for (const char *sub : {"data", "Backup", "GridDB", "Reports", "Excel"})
        root.mkpath(QString::fromLatin1(sub));
}

void installShippedFiles(const QString &appPath)
{
    const QString root = QStringLiteral(":/shipped");
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = appPath + source.mid(root.size() + 1);
        if (QFile::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (QFile::copy(source, target))
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
}

} // namespace AppPaths
