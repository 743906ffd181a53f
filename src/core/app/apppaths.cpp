#include "apppaths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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

namespace {

QByteArray checksum(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result().toHex();
}

// "checksum path" lines: what the guide's files were when this program last copied them.
QHash<QString, QByteArray> readNotes(const QString &file)
{
    QHash<QString, QByteArray> notes;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return notes;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        const qsizetype gap = line.indexOf(' ');
        if (gap > 0)
            notes.insert(QString::fromUtf8(line.mid(gap + 1)), line.left(gap));
    }
    return notes;
}

void writeNotes(const QString &file, const QHash<QString, QByteArray> &notes)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return; // without notes the next start keeps every existing page: nothing is lost
    for (auto it = notes.cbegin(); it != notes.cend(); ++it)
        f.write(it.value() + ' ' + it.key().toUtf8() + '\n');
}

bool copyShipped(const QString &source, const QString &target)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!QFile::copy(source, target))
        return false;
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return true;
}

} // namespace

void installShippedFiles(const QString &appPath, const QString &from)
{
    const QString notesFile = appPath + GuideFolder + GuideNotes;
    QHash<QString, QByteArray> notes = readNotes(notesFile);
    bool notesChanged = false;
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString name = source.mid(from.size() + 1);
        const QString target = appPath + name;
        if (!name.startsWith(GuideFolder)) {
            if (!QFile::exists(target))
                copyShipped(source, target);
            continue;
        }
        // The guide describes this program: an older copy is replaced unless the user edited
        // it (its checksum is no longer the one noted when it was copied).
        const QByteArray shipped = checksum(source);
        if (QFile::exists(target)) {
            const QByteArray present = checksum(target);
            if (present == shipped) {
                if (notes.value(name) != shipped) {
                    notes.insert(name, shipped);
                    notesChanged = true;
                }
                continue;
            }
            if (present.isEmpty() || present != notes.value(name) || !QFile::remove(target))
                continue;
        }
        if (copyShipped(source, target)) {
            notes.insert(name, shipped);
            notesChanged = true;
        }
    }
    if (notesChanged)
        writeNotes(notesFile, notes);
}

} // namespace AppPaths
