#include "maintenance.h"

#include "core/data/backup.h"
#include "core/util/applog.h"
#include "core/util/ownerfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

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
    if (ec) {
        qCWarning(lcDb).noquote() << "renaming" << from << "to" << to << "failed:"
                                  << QString::fromLocal8Bit(ec.message().c_str());
        throw DbError(QStringLiteral("不能用新文件替换账套文件。"));
    }
}

// Opens the file on a private connection, runs `work` and closes it again (checkpointing and
// removing its journal when no one else has it open).
template <typename Work>
void withPrivateConnection(const QString &file, Work &&work)
{
    const Db::OwnConnection connection(QStringLiteral("maintenance-") + QUuid::createUuid().toString(QUuid::Id128),
                                       ConnectionSpec::sqlite(file));
    QSqlDatabase db = connection.db();
    work(db);
}

// Runs `work` on a connection to a file the operator chose (a restore's source). The file is read
// through SQLite, never copied byte by byte: a set still open in another program has committed
// bills in its -wal beside it, which only SQLite reads together with the file. Its journal mode
// is left as it is.
template <typename Work>
void withChosenFile(const QString &file, Work &&work)
{
    ConnectionSpec spec = ConnectionSpec::sqlite(file);
    spec.keepJournalMode = true;
    const QString name = QStringLiteral("maintenance-") + QUuid::createUuid().toString(QUuid::Id128);
    std::optional<Db::OwnConnection> connection;
    try {
        connection.emplace(name, spec);
    } catch (const DbError &) {
        throw DbError(QStringLiteral("不能打开文件“%1”：它不是本软件的账套文件，或者没有读取它的权限。")
                          .arg(QDir::toNativeSeparators(file)));
    }
    work(connection->db());
}

// The integrity check and the tables of an account set, on an open connection. Messages name
// `shown`, the file the operator chose, whatever copy of it the connection reads; what SQLite
// reported goes to the log (its integrity report can run to a hundred lines).
void checkAccountSet(const QSqlDatabase &db, const QString &shown)
{
    const QString file = QDir::toNativeSeparators(shown);
    QStringList problems;
    QStringList missing;
    try {
        auto q = Db::exec(db, QStringLiteral("PRAGMA integrity_check"));
        while (q.next())
            for (const QString &line : q.value(0).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                problems << line.trimmed();
        if (problems == QStringList{QStringLiteral("ok")})
            problems.clear();
        if (problems.isEmpty())
            for (const char *table : RequiredTables)
                if (!Db::tableExists(db, QString::fromLatin1(table)))
                    missing << QString::fromLatin1(table);
    } catch (const DbError &e) {
        qCWarning(lcDb).noquote() << "checking" << shown << "failed:" << e.text();
        throw DbError(QStringLiteral("文件“%1”已损坏，不能读取。").arg(file));
    }
    if (!problems.isEmpty()) {
        qCWarning(lcDb).noquote() << "integrity check of" << shown << "failed," << problems.size()
                                  << "lines, the first:" << problems.mid(0, 5).join(QStringLiteral(" | "));
        const qsizetype errors =
            std::count_if(problems.cbegin(), problems.cend(),
                          [](const QString &l) { return !l.startsWith(QLatin1String("***")); });
        throw DbError(QStringLiteral("文件“%1”已损坏：数据库完整性检查发现 %2 处错误。")
                          .arg(file)
                          .arg(qMax<qsizetype>(errors, 1)));
    }
    if (!missing.isEmpty()) {
        qCWarning(lcDb).noquote() << shown << "lacks the tables" << missing.join(QStringLiteral(", "));
        throw DbError(QStringLiteral("文件“%1”不是本软件的账套文件。").arg(file));
    }
}

// Writes what the system still holds of `file` to the disk: a file about to be renamed over an
// account set must be whole on the disk first, or a power cut after the rename leaves a file of
// holes. Only for files no connection of this process has open (see Db::open on why).
void flushToDisk(const QString &file)
{
    QFile f(file);
    bool ok = f.open(QIODevice::ReadWrite);
#ifdef Q_OS_WIN
    ok = ok && ::_commit(f.handle()) == 0;
#else
    ok = ok && ::fsync(f.handle()) == 0;
#endif
    if (!ok)
        throw DbError(QStringLiteral("不能把新文件写入磁盘（磁盘已满或出错）。"));
}

// Makes a rename in `folder` itself durable (POSIX: the folder's entry is data of its own).
void flushFolder(const QString &folder)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

// A journal left beside the file after our connection closed means another program still has
// the account set open; swapping the file under it would lose its work.
void requireUnused(const QString &liveFile)
{
    withPrivateConnection(liveFile, [](const QSqlDatabase &) {});
    if (QFile::exists(liveFile + QStringLiteral("-wal")))
        throw DbError(QStringLiteral("账套正在被其它程序使用，请先退出其它电脑或窗口中的本软件，再执行此操作。"));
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
    // Encrypted as the program's own connections are.
    env.insert(QStringLiteral("PGSSLMODE"), Db::sslModeName(spec.sslMode));
    if (spec.sslMode >= SslMode::VerifyCa && !spec.sslRootCert.trimmed().isEmpty())
        env.insert(QStringLiteral("PGSSLROOTCERT"), spec.sslRootCert.trimmed());
    else
        env.remove(QStringLiteral("PGSSLROOTCERT"));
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
    try {
        withChosenFile(file, [&](const QSqlDatabase &db) { checkAccountSet(db, file); });
    } catch (const DbError &e) {
        return QStringLiteral("所选文件不能用于恢复：") + e.text();
    }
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
        // Checked and copied by SQLite: the copy holds every committed bill, the ones still in
        // the source's -wal included.
        withChosenFile(source, [&](const QSqlDatabase &db) {
            checkAccountSet(db, source);
            try {
                Backup::onlineCopy(db, staged);
            } catch (const DbError &e) {
                qCWarning(lcDb).noquote() << "copying" << source << "failed:" << e.text();
                throw DbError(QStringLiteral("不能复制文件“%1”的数据（磁盘已满或没有写入权限）。")
                                  .arg(QDir::toNativeSeparators(source)));
            }
        });
        OwnerFiles::restrict(staged);
        step("check");
        withPrivateConnection(staged, [&](const QSqlDatabase &db) { checkAccountSet(db, source); });
        flushToDisk(staged);
        requireUnused(liveFile);
        // The current account set stays whole beside the file until the restored one is in.
        // A plain copy is safe here: the check above found no connection open to it, this
        // program's included.
        step("keep");
        QFile::remove(kept);
        if (!QFile::copy(liveFile, kept))
            throw DbError(QStringLiteral("不能保留当前账套的安全副本。"));
        OwnerFiles::restrict(kept);
        step("swap");
        atomicReplace(staged, liveFile);
        flushFolder(QFileInfo(liveFile).absolutePath());
    } catch (const DbError &e) {
        removeFile(staged);
        QFile::remove(kept);
        return QStringLiteral("数据恢复失败，当前账套没有改动。\n") + e.text();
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
        withPrivateConnection(compacted, [&](const QSqlDatabase &db) { checkAccountSet(db, liveFile); });
        flushToDisk(compacted);
        requireUnused(liveFile);
        // Another program that wrote and left meanwhile: its work is not in the copy.
        const QFileInfo after(liveFile);
        if (std::make_pair(after.lastModified(), after.size()) != stamp)
            throw DbError(QStringLiteral("账套在整理时被其它程序修改，请稍后再试。"));
        step("swap");
        atomicReplace(compacted, liveFile);
        flushFolder(QFileInfo(liveFile).absolutePath());
    } catch (const DbError &e) {
        removeFile(compacted);
        return QStringLiteral("系统维护失败。\n") + e.text();
    }
    QFile::remove(liveFile + QStringLiteral("-shm"));
    return {};
}

void removeLeftovers(const QString &liveFile)
{
    for (const QString &work : {QStringLiteral(".restoring"), QStringLiteral(".compact")}) {
        if (QFile::exists(liveFile + work))
            qCInfo(lcDb).noquote() << "removing" << liveFile + work << "left by an interrupted run";
        removeFile(liveFile + work);
    }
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
