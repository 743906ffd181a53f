// The data module: opening the account set of either edition, the messages when that fails,
// and the state load.
#include "core/app/appstate.h"
#include "core/app/inifile.h"
#include "core/app/syssettings.h"
#include "core/data/accountsets.h"
#include "core/data/accounttemplate.h"
#include "core/data/maintenance.h"
#include "core/data/tdm.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Each slot builds its own TestHome. The data module reached through dm() is used by every slot,
// and cleanup closes it.
class TstTdm : public QObject
{
    Q_OBJECT

private slots:
    // Closing after every slot, failed ones included, keeps an account set opened by one test from
    // being seen by the next.
    void cleanup() { dm().close(); }
    void singleUserOpensDemoAndLoadsState();
    void singleUserFailures_data();
    void singleUserFailures();
    void unknownEditionOpensSingleUser();
    void secondConnectionKeepsTheProgramsLock_data();
    void secondConnectionKeepsTheProgramsLock();
    void leftoversOfKilledMaintenanceAreRemoved();
    void networkOpensServerDatabase();
    void networkUnreachableServer();
};

namespace {

// Turns the DbError thrown by DataModuleCreate into its text and returns an empty string on
// success, so tests compare the user-facing message directly. Other exception types propagate.
QString openFailure()
{
    try {
        dm().DataModuleCreate();
    } catch (const DbError &e) {
        return e.text();
    }
    return {};
}

// Installs the demo account set under data/ in the home with the given password. A failure is
// recorded with the installer's error text.
void install(const TestHome &home)
{
    QString error;
    QVERIFY2(TestDb::installDemo(home.path() + QStringLiteral("data/"), QStringLiteral("qz-v.pwd"),
                                 &error),
             qPrintable(error));
}

} // namespace

void TstTdm::singleUserOpensDemoAndLoadsState()
{
    TestHome home;
    install(home);
    // There is no settings file before opening. The check after opening shows that the state load
    // creates one with defaults.
    QVERIFY(!QFile::exists(home.path() + QStringLiteral("SysSet.ini")));
    QCOMPARE(openFailure(), QString());
    QVERIFY(dm().isOpen());
    // With no settings file, the edition read at startup leads to the SQLite engine.
    QCOMPARE(dm().engine(), Engine::SQLite);
    // State load: company fields from the account set, a new settings file with defaults.
    const AppState &s = appState();
    QCOMPARE(s.CompanyName, QStringLiteral("Mirelo演示服装店"));
    QVERIFY(QFile::exists(home.path() + QStringLiteral("SysSet.ini")));
    QCOMPARE(s.CountFormat, QStringLiteral("0."));
    QCOMPARE(s.LastLoginUser, QStringLiteral("admin"));
    QCOMPARE(s.AppPath, home.path());
}

void TstTdm::singleUserFailures_data()
{
    QTest::addColumn<QByteArray>("content"); // of data/默认账套.db; empty = no file
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file")
        << QByteArray() << QStringLiteral("账套文件不存在，不能启动应用程序！请与软件供应商联系。");
    // 8 KB of one repeated byte is not a SQLite file, so the open fails with the connection
    // message rather than the missing-file one.
    QTest::newRow("not a database")
        << QByteArray(8192, '\x5a')
        << QStringLiteral("连接系统数据库发生错误，不能启动应用程序，请您重新启动！\n");
    // "sqlite" is a marker that makes the test create a valid but empty SQLite database instead of
    // writing these bytes.
    QTest::newRow("empty database")
        << QByteArray("sqlite")
        << QStringLiteral("连接系统数据库发生错误，不能启动应用程序，请您重新启动！\n");
}

void TstTdm::singleUserFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    TestHome home;
    QDir().mkpath(home.path() + QStringLiteral("data"));
    const QString file = home.path() + QStringLiteral("data/") + DefaultAccountSet + QStringLiteral(".db");
    if (content == "sqlite") {
        Db::createSqlite(QStringLiteral("empty"), file);
        Db::close(QStringLiteral("empty"));
    } else if (!content.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QString failure = openFailure();
    // Only the prefix is fixed; any text after the message is not checked.
    QVERIFY2(failure.startsWith(message), qPrintable(failure));
    QVERIFY(!dm().isOpen());
    // No state was loaded and no settings file written.
    QVERIFY(!QFile::exists(home.path() + QStringLiteral("SysSet.ini")));
    // The failed open must not rewrite or truncate a file that is not a database.
    if (!content.isEmpty() && content != "sqlite")
        QCOMPARE(QFileInfo(file).size(), qint64(content.size()));
}

void TstTdm::unknownEditionOpensSingleUser()
{
    TestHome home;
    install(home);
    // An unrecognised DBType on the shared state still opens the single-user SQLite set.
    appState().DBType = 500;
    QCOMPARE(openFailure(), QString());
    QCOMPARE(dm().engine(), Engine::SQLite);
}

void TstTdm::secondConnectionKeepsTheProgramsLock_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("list window") << QStringLiteral("list");
    QTest::newRow("restore check of the open set") << QStringLiteral("restore check");
}

// Another program that closes the set decides from these locks whether it is the last user and
// may delete the journal: the program must keep them whatever it opens.
void TstTdm::secondConnectionKeepsTheProgramsLock()
{
    QFETCH(QString, what);
    TestHome home;
    install(home);
    QCOMPARE(openFailure(), QString());
    // The path comes from the open connection, and a query runs first so that the locks taken
    // while reading are in place before they are recorded.
    const QString file = dm().ADOCon().databaseName();
    Db::scalar(dm().ADOCon(), QStringLiteral("SELECT COUNT(*) FROM CKJH"));
    const QStringList before = TestDb::locksHeldOn(file);
    // locksHeldOn reports "unavailable" when the system lock table cannot be read, and the test is
    // then skipped rather than failed.
    if (before == QStringList{QStringLiteral("unavailable")})
        QSKIP("no /proc/locks here");
    QVERIFY(!before.isEmpty());
    if (what == QLatin1String("list")) {
        {
            // A second named connection to the same file is opened with the data module's own
            // spec. Reading through it must not change the set of locks held.
            const QSqlDatabase list = Db::open(QStringLiteral("list"), Db::specOf(dm().ADOCon()));
            Db::scalar(list, QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo"));
            QCOMPARE(TestDb::locksHeldOn(file), before);
            // Both wait for another program's write lock rather than fail at once.
            QCOMPARE(Db::scalar(list, QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);
            QCOMPARE(Db::scalar(dm().ADOCon(), QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);
        }
        // The handle goes out of scope in the block above, before Db::close removes the
        // connection, so the connection is no longer in use when it is closed.
        Db::close(QStringLiteral("list"));
    } else {
        // checking the set that is currently open returns no error text, and the final comparison
        // shows it leaves the locks as they were.
        QCOMPARE(Maintenance::checkRestoreFile(file), QString());
    }
    QCOMPARE(TestDb::locksHeldOn(file), before);
}

void TstTdm::leftoversOfKilledMaintenanceAreRemoved()
{
    TestHome home;
    install(home);
    // This is the same file path the data module opens from the demo's data directory.
    const QString file = AccountSets::sqliteSpec(home.path() + QStringLiteral("data/"), DefaultAccountSet).file;
    // Opening the set removes every file with these suffixes next to it, while the set itself
    // stays.
    const QStringList leftovers = {QStringLiteral(".restoring"), QStringLiteral(".restoring-wal"),
                                   QStringLiteral(".compact"), QStringLiteral(".compact-shm")};
    for (const QString &suffix : leftovers) {
        QFile f(file + suffix);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("half a copy");
    }
    QCOMPARE(openFailure(), QString());
    for (const QString &suffix : leftovers)
        QVERIFY2(!QFile::exists(file + suffix), qPrintable(suffix));
    QVERIFY(QFile::exists(file));
}

void TstTdm::networkOpensServerDatabase()
{
    // Runs only when a PostgreSQL server is configured for tests.
    if (!TestDb::pgAvailable())
        QSKIP("MIRELO_TEST_PG is not set");
    TestHome home;
    // A unique name with non-ASCII characters, so it cannot clash with an existing database and
    // quoting of such names is exercised.
    const QString name = TestDb::uniqueName(QStringLiteral("账套_"));
    // Build an account set on the server under a name of our own.
    {
        const QString conn = QStringLiteral("mk");
        // CREATE DATABASE is issued from the postgres database. Each handle is cleared before
        // Db::close so the connection can be removed, and a new one is then opened on the new
        // database.
        QSqlDatabase admin = Db::open(conn, AccountSets::serverSpec(TestDb::pgServer(),
                                                                   QStringLiteral("postgres")));
        Db::exec(admin, QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
        admin = QSqlDatabase();
        Db::close(conn);
        QSqlDatabase db = Db::open(conn, AccountSets::serverSpec(TestDb::pgServer(), name));
        AccountTemplate::build(db);
        AccountTemplate::addDemoShop(db);
        db = QSqlDatabase();
        Db::close(conn);
    }
    QString error;
    // Writes the test server's settings into the home's settings file, which the network open
    // reads.
    QVERIFY(SysSettings::writeServerConfig(home.path() + QStringLiteral("SysSet.ini"),
                                           TestDb::pgServer(), &error));
    appState().DBType = Edition::Network;
    appState().AccountSetName = name;
    QCOMPARE(openFailure(), QString());
    QCOMPARE(dm().engine(), Engine::PostgreSQL);
    QCOMPARE(appState().CompanyName, QStringLiteral("Mirelo演示服装店"));
    // Closed before dropping, because PostgreSQL does not drop a database that still has open
    // connections.
    dm().close();
    TestDb::dropServerDatabase(name);
}

void TstTdm::networkUnreachableServer()
{
    TestHome home;
    SysSettings::ServerConfig cfg;
    cfg.serverIP = QStringLiteral("127.0.0.1");
    cfg.serverPort = QStringLiteral("1"); // nothing listens there
    QString error;
    QVERIFY(SysSettings::writeServerConfig(home.path() + QStringLiteral("SysSet.ini"), cfg, &error));
    // The network edition is chosen on the shared state, so the failure comes from connecting to
    // the configured port.
    appState().DBType = Edition::Network;
    const QString failure = openFailure();
    QVERIFY2(failure.startsWith(QStringLiteral("连接到远程服务器失败，请正确配置服务器信息。\n")),
             qPrintable(failure));
    QVERIFY(failure.size() > 30); // the provider's text follows
    // After a failed connection the data module is not left open.
    QVERIFY(!dm().isOpen());
}

QTEST_GUILESS_MAIN(TstTdm)
#include "tst_tdm.moc"
