/*
 * Builds each kind of test database once per process and hands out the cached result: SQLite files
 * in a process-wide temporary folder, template databases on a PostgreSQL server, and installed
 * data folders keyed by default password. SQLite files and server templates are filled through
 * fill(), and connections are closed before anything is copied. Server templates are dropped by a
 * routine registered to run when the application shuts down. copyClosedFile copies a finished file
 * into a new one.
 */
#include "accountsetcache.h"

#include "core/data/accountsets.h"
#include "core/data/accounttemplate.h"
#include "core/util/ownerfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

namespace AccountSetCache {
namespace {

// The static folder lives until process exit and is removed with everything in it.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The names serve both as cache keys and as file names.
QString contentName(TestDb::Content content)
{
    switch (content) {
    case TestDb::Content::Empty:
        return QStringLiteral("empty");
    case TestDb::Content::AccountSet:
        return QStringLiteral("accountset");
    case TestDb::Content::DemoShop:
        return QStringLiteral("demoshop");
    }
    return QStringLiteral("unknown");
}

// Empty leaves the database as created; DemoShop adds the demo shop on top of the account set
// build.
void fill(const QSqlDatabase &db, TestDb::Content content)
{
    if (content == TestDb::Content::Empty)
        return;
    AccountTemplate::build(db);
    if (content == TestDb::Content::DemoShop)
        AccountTemplate::addDemoShop(db);
}

// A copy must see every committed page in the main file: with the last connection closed,
// SQLite has checkpointed the write-ahead log into it and removed the log.
void requireNoLog(const QString &file)
{
    // QFileInfo reports size 0 for a missing file, so a removed log passes as well as an empty
    // one.
    if (QFileInfo(file + QStringLiteral("-wal")).size() > 0)
        throw DbError(QStringLiteral("write-ahead log left beside %1").arg(file));
}

QHash<QString, QString> &serverTemplates()
{
    static QHash<QString, QString> names;
    return names;
}

// Registered with qAddPostRoutine on the first insertion.
void dropServerTemplates()
{
    for (const QString &name : std::as_const(serverTemplates()))
        TestDb::dropServerDatabase(name);
    serverTemplates().clear();
}

} // namespace

QString sqliteFile(TestDb::Content content)
{
    // A file already present was renamed only after a complete build, so it is returned as is.
    const QString file = folder().filePath(contentName(content) + QStringLiteral(".db"));
    if (QFile::exists(file))
        return file;
    // Built under another name and renamed, so a failed build is never handed out.
    const QString building = file + QStringLiteral(".building");
    const QString conn = QStringLiteral("accountset-cache");
    // On failure the connection is closed before rethrowing, so the name can be reused.
    try {
        fill(Db::createSqlite(conn, building), content);
    } catch (const DbError &) {
        Db::close(conn);
        throw;
    }
    Db::close(conn);
    // Checked after closing, because the log is merged into the file when the last connection
    // closes.
    requireNoLog(building);
    if (!QFile::rename(building, file))
        throw DbError(QStringLiteral("cannot rename %1").arg(building));
    return file;
}

QString serverTemplate(TestDb::Content content)
{
    const QString key = contentName(content);
    if (serverTemplates().contains(key))
        return serverTemplates().value(key);
    const QString name = TestDb::uniqueName(QStringLiteral("mirelo_tpl_"));
    // Copying template0 gives a database without local additions, with UTF8 encoding.
    TestDb::serverAdminExec(
        QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' TEMPLATE template0").arg(name));
    const QString conn = QStringLiteral("accountset-cache");
    try {
        fill(Db::open(conn, AccountSets::serverSpec(TestDb::pgServer(), name)), content);
    } catch (const DbError &) {
        Db::close(conn);
        // Drops the partly filled database so a failed build is never cached.
        TestDb::dropServerDatabase(name);
        throw;
    }
    // A template database must have no open connection when it is copied.
    Db::close(conn);
    if (serverTemplates().isEmpty())
        qAddPostRoutine(dropServerTemplates);
    serverTemplates().insert(key, name);
    return name;
}

QString installedDataPath(const QString &defaultPassword, QString *error)
{
    static QHash<QString, QString> paths;
    if (paths.contains(defaultPassword))
        return paths.value(defaultPassword);
    // Each new password gets the next numbered folder from the cache size: install0, install1 and
    // so on.
    const QString data = folder().filePath(QStringLiteral("install%1/data/").arg(paths.size()));
    if (!AccountSets::ensureInstalled(data, defaultPassword, error))
        return {};
    const QStringList files = QDir(data).entryList({QStringLiteral("*.db")}, QDir::Files);
    try {
        for (const QString &f : files)
            requireNoLog(data + f);
    } catch (const DbError &e) {
        if (error)
            *error = e.text();
        return {};
    }
    // Only a successful install is cached, so a failed one is tried again on the next call.
    paths.insert(defaultPassword, data);
    return data;
}

// Reads the whole source into memory and writes it into a file made by OwnerFiles::createEmpty; a
// short write fails with the output's error text.
bool copyClosedFile(const QString &from, const QString &to, QString *error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    if (!OwnerFiles::createEmpty(to, error))
        return false;
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly) || out.write(in.readAll()) != in.size() || !out.flush()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace AccountSetCache
