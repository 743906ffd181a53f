/*
 * Builds the database fixtures that tests share: scratch databases on SQLite or on the PostgreSQL
 * test server, a private application folder, and the demonstration account set opened as the
 * program's connection. Non-empty scratch databases and the installed data folder come from
 * AccountSetCache and are copied, by file for SQLite and by CREATE DATABASE ... TEMPLATE on the
 * server. Each server admin connection gets a fresh unique name, is used inside a block and is
 * closed afterwards. Fixtures that hash passwords first lower the hash cost for the rest of the
 * program.
 */
#include "testdb.h"

#include "accountsetcache.h"
#include "core/app/appstate.h"
#include "core/data/accountsets.h"
#include "core/data/tdm.h"
#include "core/util/passwordhash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QUuid>

#include <sys/stat.h>

namespace TestDb {

bool pgAvailable()
{
    // Any non-blank value turns the PostgreSQL rows on, even one whose words pgServer does not
    // recognise; the defaults then apply.
    return !qEnvironmentVariable("MIRELO_TEST_PG").trimmed().isEmpty();
}

SysSettings::ServerConfig pgServer()
{
    SysSettings::ServerConfig c;
    c.serverIP = QStringLiteral("127.0.0.1");
    c.serverPort = QStringLiteral("5432");
    c.loginNetName = QStringLiteral("postgres");
    // MIRELO_TEST_PG_SSL ("sslmode=verify-full sslrootcert=/tmp/.../ca.crt") runs the same tests
    // over an encrypted connection.
    const QStringList parts = (qEnvironmentVariable("MIRELO_TEST_PG") + QLatin1Char(' ')
                               + qEnvironmentVariable("MIRELO_TEST_PG_SSL"))
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Each space-separated word is split at its first '=', so a value may itself contain '='.
    // Words with unknown keys are ignored. The SSL words come after the connection words, so a key
    // repeated there wins. For example, "host=db port=5433" gives serverIP db and port 5433, and
    // the user stays postgres.
    for (const QString &p : parts) {
        const QString key = p.section(QLatin1Char('='), 0, 0);
        const QString value = p.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            c.serverIP = value;
        else if (key == QLatin1String("port"))
            c.serverPort = value;
        else if (key == QLatin1String("user"))
            c.loginNetName = value;
        else if (key == QLatin1String("password"))
            c.password = value;
        else if (key == QLatin1String("sslmode"))
            c.sslMode = value;
        else if (key == QLatin1String("sslrootcert"))
            c.sslRootCert = value;
    }
    return c;
}

void addEngineColumn()
{
    QTest::addColumn<int>("engine");
}

void addEngineRows()
{
    QTest::newRow("sqlite") << int(Engine::SQLite);
    if (pgAvailable())
        QTest::newRow("postgresql") << int(Engine::PostgreSQL);
}

void useMinimumHashCost()
{
    PasswordHash::setCost(PasswordHash::Cost::Minimum);
}

QString uniqueName(const QString &prefix)
{
    // The UUID's 32 hex digits without braces or dashes, cut to 12, so the result is the prefix
    // followed by 12 hex digits.
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

void serverAdminExec(const QString &sql)
{
    const QString conn = uniqueName(QStringLiteral("admin"));
    {
        // The handle lives only inside this block, so no copy of the connection is still held when
        // Db::close removes it.
        QSqlDatabase db = Db::open(conn, AccountSets::serverSpec(pgServer(), QStringLiteral("postgres")));
        Db::exec(db, sql);
    }
    Db::close(conn);
}

// The test server's version as a number (150004 for 15.4), asked once.
static int serverVersion()
{
    // A function-local static: the lambda runs only on the first call, opening one short-lived
    // admin connection, and every later call returns the stored number.
    static const int version = [] {
        const QString conn = uniqueName(QStringLiteral("admin"));
        int v = 0;
        {
            QSqlDatabase db =
                Db::open(conn, AccountSets::serverSpec(pgServer(), QStringLiteral("postgres")));
            v = Db::scalar(db, QStringLiteral("SHOW server_version_num")).toInt();
        }
        Db::close(conn);
        return v;
    }();
    return version;
}

void dropServerDatabase(const QString &name)
{
    try {
        // FORCE ends other sessions on the database first, so a connection left open does not
        // block the drop. Failures only produce a warning, because this runs from the Scratch
        // destructor.
        serverAdminExec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
    } catch (const DbError &e) {
        qWarning("could not drop test database: %s", qPrintable(e.text()));
    }
}

Scratch::Scratch(Engine engine, const QString &connectionName, Content content)
    : m_engine(engine), m_conn(connectionName)
{
    useMinimumHashCost();
    if (engine == Engine::SQLite) {
        // The file lives in the Scratch's own temporary folder, which is removed with it.
        m_dbName = m_dir.filePath(QStringLiteral("scratch.db"));
        if (content == Content::Empty) {
            Db::createSqlite(m_conn, m_dbName);
            return;
        }
        QString error;
        // Other contents are a copy of the file the cache builds once, opened afterwards under the
        // requested connection name.
        if (!AccountSetCache::copyClosedFile(AccountSetCache::sqliteFile(content), m_dbName,
                                             &error))
            throw DbError(error);
        Db::open(m_conn, ConnectionSpec::sqlite(m_dbName));
        return;
    }
    // A fresh name for each Scratch, so tests do not share a server database.
    m_dbName = uniqueName(QStringLiteral("mirelo_t_"));
    if (content == Content::Empty) {
        // template0 gives an empty database, with the encoding set explicitly, whatever template1
        // holds.
        serverAdminExec(QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' TEMPLATE template0")
                            .arg(m_dbName));
    } else {
        // An account set is copied by its files: logging every page (the default from
        // PostgreSQL 15 on) takes about three times as long for a database of this size.
        const QString strategy =
            serverVersion() >= 150000 ? QStringLiteral(" STRATEGY FILE_COPY") : QString();
        // The server copies a template only while no connection is open to it; AccountSetCache
        // hands the template out closed.
        serverAdminExec(QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\"%3")
                            .arg(m_dbName, AccountSetCache::serverTemplate(content), strategy));
    }
    Db::open(m_conn, AccountSets::serverSpec(pgServer(), m_dbName));
}

Scratch::~Scratch()
{
    // The connection is closed before the database is dropped.
    Db::close(m_conn);
    if (m_engine == Engine::PostgreSQL)
        dropServerDatabase(m_dbName);
}

ConnectionSpec Scratch::spec() const
{
    if (m_engine == Engine::SQLite)
        return ConnectionSpec::sqlite(m_dbName);
    return AccountSets::serverSpec(pgServer(), m_dbName);
}

QSqlDatabase Scratch::db() const
{
    // Passing false returns the named connection without trying to open it.
    return QSqlDatabase::database(m_conn, false);
}

QStringList locksHeldOn(const QString &file)
{
    QFile f(QStringLiteral("/proc/locks"));
    struct stat st{};
    // If either the locks file cannot be read or `file` cannot be stat'ed, the result is the
    // single entry "unavailable" rather than an empty list. This lets a test tell "no locks" apart
    // from "no way to look".
    if (!f.open(QIODevice::ReadOnly) || ::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {QStringLiteral("unavailable")};
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // Only the inode is compared; the device part of the major:minor:inode field is not checked.
    const QString inode = QString::number(st.st_ino);
    QStringList out;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QStringList w = QString::fromLatin1(raw).simplified().split(QLatin1Char(' '));
        // "1: POSIX ADVISORY READ <pid> <major>:<minor>:<inode> <start> <end>"; a waiter's
        // line has "->" after the number and is no lock held.
        if (w.size() >= 8 && w.at(1) != QLatin1String("->") && w.at(4) == pid
            && w.at(5).section(QLatin1Char(':'), 2) == inode)
            out << w.at(3) + QLatin1Char(' ') + w.at(6) + QLatin1Char('-') + w.at(7);
    }
    // Sorted so the result can be compared with a fixed list, whatever order the kernel lists the
    // locks in.
    out.sort();
    return out;
}

bool installDemo(const QString &dataPath, const QString &defaultPassword, QString *error)
{
    useMinimumHashCost();
    QDir dir(dataPath);
    // Any *.db file already in the folder counts as an installation, and the folder is left
    // untouched.
    if (dir.exists() && !dir.entryList({QStringLiteral("*.db")}, QDir::Files).isEmpty())
        return true;
    const QString installed = AccountSetCache::installedDataPath(defaultPassword, error);
    if (installed.isEmpty())
        return false;
    if (!dir.mkpath(QStringLiteral("."))) {
        if (error)
            *error = QStringLiteral("cannot make %1").arg(dataPath);
        return false;
    }
    const QStringList files = QDir(installed).entryList({QStringLiteral("*.db")}, QDir::Files);
    for (const QString &f : files) {
        // Each database is copied as a closed file. The first failed copy stops the loop with its
        // reason in `error`, and files copied before it stay in place.
        if (!AccountSetCache::copyClosedFile(installed + f, dir.filePath(f), error))
            return false;
    }
    return true;
}

} // namespace TestDb

TestHome::TestHome()
{
    TestDb::useMinimumHashCost();
    // qgetenv gives a null array when the variable is unset. The destructor relies on this to
    // unset the variable again instead of setting it to empty.
    m_old = qgetenv("MIRELO_HOME");
    qputenv("MIRELO_HOME", m_dir.path().toUtf8());
    // Replacing the whole application state discards anything an earlier test left in it.
    appState() = AppState{};
    appState().AppPath = path();
}

TestHome::~TestHome()
{
    if (m_old.isNull())
        qunsetenv("MIRELO_HOME");
    else
        qputenv("MIRELO_HOME", m_old);
    appState() = AppState{};
}

QString TestHome::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

DemoShop::DemoShop()
{
    QString error;
    // m_home is constructed before this body runs, so appState() has already been reset and
    // AppPath points at the private folder.
    if (!TestDb::installDemo(appState().dataPath(), QStringLiteral("qz-v.pwd"), &error)) {
        qWarning("demo account set: %s", qPrintable(error));
        // On either failure, ok() stays false.
        return;
    }
    try {
        dm().DataModuleCreate();
    } catch (const DbError &e) {
        qWarning("demo account set: %s", qPrintable(e.text()));
        return;
    }
    appState().CurUserCode = QStringLiteral("admin");
    appState().CurUserName = QStringLiteral("系统管理员");
    m_ok = true;
}

DemoShop::~DemoShop()
{
    // The data module is closed in the destructor body, which runs before m_home and its folder
    // are destroyed.
    dm().close();
}
