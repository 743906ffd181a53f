#include "maintenance.h"

#include "core/data/backup.h"
#include "core/util/ownerfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUuid>

#include <filesystem>
#include <system_error>

namespace Maintenance {
namespace {

QString failingStep;

void step(const char *name)
{
    if (!failingStep.isEmpty() && failingStep == QLatin1String(name))
        throw DbError(QStringLiteral("（测试）步骤 %1 失败").arg(QLatin1String(name)));
}

// The tables every account set has had from the start; newer ones are added when it is opened.
const char *const RequiredTables[] = {"ZlUserInfo", "ZlFunModule", "ZlUserModule", "ZlSpInfo",
                                      "ZlSpInfo_2", "ZlCustom", "ZlCKInfo",  "StockInfo",
                                      "CKJH",       "CKJH_2",    "SXCH",     "SXCH_2"};

void removeFile(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

// Replaces `to` by `from` in one step (rename(2); MoveFileEx with replace on Windows).
void atomicReplace(const QString &from, const QString &to)
{
    // Paths from UTF-8 (char8_t), whatever the process's locale: "默认账套" must not depend
    // on LANG.
    auto path = [](const QString &name) {
        const QByteArray utf8 = name.toUtf8();
        return std::filesystem::path(
            std::u8string(reinterpret_cast<const char8_t *>(utf8.constData()), size_t(utf8.size())));
    };
    std::error_code ec;
    std::filesystem::rename(path(from), path(to), ec);
    if (ec)
        throw DbError(QString::fromLocal8Bit(ec.message().c_str()));
}

// Opens the file on a private connection, runs `work` and closes it again (checkpointing and
// removing its journal when no one else has it open).
template <typename Work>
void withPrivateConnection(const QString &file, Work &&work)
{
    const QString name = QStringLiteral("maintenance-") + QUuid::createUuid().toString(QUuid::Id128);
    try {
        QSqlDatabase db = Db::open(name, ConnectionSpec::sqlite(file));
        work(db);
    } catch (...) {
        Db::close(name);
        throw;
    }
    Db::close(name);
}

void checkDatabase(const QString &file)
{
    withPrivateConnection(file, [](const QSqlDatabase &db) {
        const QString result = Db::scalar(db, QStringLiteral("PRAGMA integrity_check")).toString();
        if (result != QLatin1String("ok"))
            throw DbError(QStringLiteral("文件已损坏：") + result);
        for (const char *table : RequiredTables) {
            if (!Db::tableExists(db, QString::fromLatin1(table)))
                throw DbError(QStringLiteral("文件不是本软件的账套（缺少表 %1）。")
                                  .arg(QString::fromLatin1(table)));
        }
    });
}

// A journal left beside the file after our connection closed means another program still has
// the account set open; swapping the file under it would lose its work.
void requireUnused(const QString &liveFile)
{
    withPrivateConnection(liveFile, [](const QSqlDatabase &) {});
    if (QFile::exists(liveFile + QStringLiteral("-wal")))
        throw DbError(QStringLiteral("账套文件正在被其它程序使用。"));
}

} // namespace

void failAtStepForTesting(const QString &s)
{
    failingStep = s;
}

QString datedBackupName(const QString &dir, const QString &accountSet, const QDate &day,
                        const QString &suffix)
{
    QString base = dir;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    base += accountSet + QLatin1Char(' ') + day.toString(QStringLiteral("yyyy-MM-dd"));
    QString name = base + suffix;
    for (int n = 2; QFile::exists(name); ++n)
        name = base + QStringLiteral(" (%1)").arg(n) + suffix;
    return name;
}

QString backupSqlite(const QSqlDatabase &db, const QString &target)
{
    if (QFile::exists(target))
        return QStringLiteral("数据备份失败，可能指定目录下已存在相同文件名的数据文件。");
    try {
        Backup::onlineCopy(db, target);
    } catch (const DbError &e) {
        return QStringLiteral("数据备份失败：") + e.text();
    }
    return {};
}

bool serverDumpAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pg_dump")).isEmpty();
}

QString dumpServer(const ConnectionSpec &spec, const QString &target)
{
    const QString pgDump = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    if (pgDump.isEmpty())
        return QStringLiteral("本机没有安装 PostgreSQL 的备份程序 pg_dump，"
                              "请在服务器上备份网络版账套。");
    if (QFile::exists(target))
        return QStringLiteral("数据备份失败，可能指定目录下已存在相同文件名的数据文件。");
    QDir().mkpath(QFileInfo(target).absolutePath());
    QString error;
    if (!OwnerFiles::createEmpty(target, &error))
        return QStringLiteral("数据备份失败：") + error;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password goes through the environment, never the command line others can read.
    env.insert(QStringLiteral("PGPASSWORD"), spec.password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("5"));
    p.setProcessEnvironment(env);
    p.start(pgDump, {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                     QStringLiteral("--host=") + spec.host,
                     QStringLiteral("--port=") + QString::number(spec.port),
                     QStringLiteral("--username=") + spec.user,
                     QStringLiteral("--file=") + target, QStringLiteral("--dbname=") + spec.database});
    if (!p.waitForFinished(30 * 60 * 1000) || p.exitStatus() != QProcess::NormalExit
        || p.exitCode() != 0) {
        const QString why = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        QFile::remove(target);
        return QStringLiteral("数据备份失败：") + (why.isEmpty() ? p.errorString() : why);
    }
    return {};
}

QString checkRestoreFile(const QString &file)
{
    if (!QFile::exists(file))
        return QStringLiteral("源文件不存在。");
    const QString probe = QDir::tempPath() + QStringLiteral("/mirelo-restore-check-")
                          + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".db");
    QString error;
    if (!OwnerFiles::createEmpty(probe, &error))
        return error;
    QFile::remove(probe);
    try {
        if (!QFile::copy(file, probe))
            throw DbError(QStringLiteral("不能读取文件：%1").arg(file));
        checkDatabase(probe);
    } catch (const DbError &e) {
        removeFile(probe);
        return QStringLiteral("所选文件不能用于恢复：") + e.text();
    }
    removeFile(probe);
    return {};
}

QString restoreSqlite(const QString &liveFile, const QString &source)
{
    if (!QFile::exists(source))
        return QStringLiteral("源文件不存在。");
    const QString staged = liveFile + QStringLiteral(".restoring");
    const QString kept = liveFile + QStringLiteral(".before-restore");
    removeFile(staged);
    try {
        step("stage");
        if (!QFile::copy(source, staged))
            throw DbError(QStringLiteral("不能复制文件：%1").arg(source));
        OwnerFiles::restrict(staged);
        step("check");
        checkDatabase(staged);
        requireUnused(liveFile);
        // The current account set stays whole beside the file until the restored one is in.
        step("keep");
        QFile::remove(kept);
        if (!QFile::copy(liveFile, kept))
            throw DbError(QStringLiteral("不能保留当前账套的安全副本。"));
        OwnerFiles::restrict(kept);
        step("swap");
        atomicReplace(staged, liveFile);
    } catch (const DbError &e) {
        removeFile(staged);
        QFile::remove(kept);
        return QStringLiteral("数据恢复失败，可能数据文件已经被占用，请稍后再试。\n") + e.text();
    }
    QFile::remove(liveFile + QStringLiteral("-shm"));
    QFile::remove(kept);
    return {};
}

QString compactSqlite(const QString &liveFile)
{
    if (!QFile::exists(liveFile))
        return QStringLiteral("账套文件不存在：%1").arg(liveFile);
    const QString compacted = liveFile + QStringLiteral(".compact");
    removeFile(compacted);
    try {
        requireUnused(liveFile);
        const QFileInfo before(liveFile);
        const auto stamp = std::make_pair(before.lastModified(), before.size());
        step("copy");
        withPrivateConnection(liveFile, [&](const QSqlDatabase &db) {
            Backup::onlineCopy(db, compacted);
        });
        step("check");
        checkDatabase(compacted);
        requireUnused(liveFile);
        // Another program that wrote and left meanwhile: its work is not in the copy.
        const QFileInfo after(liveFile);
        if (std::make_pair(after.lastModified(), after.size()) != stamp)
            throw DbError(QStringLiteral("账套在整理时被其它程序修改，请稍后再试。"));
        step("swap");
        atomicReplace(compacted, liveFile);
    } catch (const DbError &e) {
        removeFile(compacted);
        return QStringLiteral("系统维护失败。\n") + e.text();
    }
    QFile::remove(liveFile + QStringLiteral("-shm"));
    return {};
}

QString vacuumServer(const QSqlDatabase &db)
{
    if (Transaction::isOpen(db))
        return QStringLiteral("系统正忙。。。请稍后再试。");
    try {
        Db::exec(db, QStringLiteral("VACUUM ANALYZE"));
    } catch (const DbError &e) {
        return QStringLiteral("系统维护失败。\n") + e.text();
    }
    return {};
}

} // namespace Maintenance
