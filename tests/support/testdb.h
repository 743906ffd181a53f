#pragma once

#include "core/app/syssettings.h"
#include "core/data/database.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

// Database fixtures for tests that run on both engines. SQLite always; PostgreSQL when
// MIRELO_TEST_PG holds a connection string ("host=127.0.0.1 port=5433 user=postgres").
//
// Every fixture here hashes passwords at libsodium's minimum cost: a run builds hundreds of
// operators and account sets, and the cost of a hash is not what these tests are about
// (tst_passwordhash checks the production cost). Account sets that many tests start from are
// built once per test program and copied for each test.
namespace TestDb {

// The engines this run covers, for QTest data tables: adds a column "engine" and a row each.
void addEngineColumn();
void addEngineRows();
bool pgAvailable();
SysSettings::ServerConfig pgServer();

// Lowers the hashing cost for the rest of this test program (see above). The fixtures call it.
void useMinimumHashCost();

// What a scratch database holds when it is handed out.
enum class Content
{
    Empty,
    AccountSet, // a new account set: schema and template rows (AccountTemplate::build)
    DemoShop,   // the same with the demonstration shop (AccountTemplate::addDemoShop)
};

// A fresh database of `engine` opened under `connectionName`; dropped with the Scratch.
// AccountSet and DemoShop are copies of one database built the first time one is asked for.
class Scratch
{
public:
    Scratch(Engine engine, const QString &connectionName, Content content = Content::Empty);
    ~Scratch();
    QSqlDatabase db() const;
    Engine engine() const { return m_engine; }
    QString databaseName() const { return m_dbName; }
    // How another connection (another thread, another "workstation") reaches this database.
    ConnectionSpec spec() const;

private:
    Engine m_engine;
    QString m_conn;
    QString m_dbName;
    QTemporaryDir m_dir;
};

// What AccountSets::ensureInstalled makes of an empty data folder (the management file and
// the demonstration account set), copied into `dataPath` from an installation made once per
// test program. Like ensureInstalled, leaves a folder that already has a database alone.
// Returns false with the reason when that failed.
bool installDemo(const QString &dataPath, const QString &defaultPassword, QString *error);

// The POSIX locks this process holds on `file`, as /proc/locks lists them ("READ 1073741826-
// 1073742335", sorted): SQLite's hold on an account set it has open. {"unavailable"} where
// there is no /proc/locks.
QStringList locksHeldOn(const QString &file);

// A unique database name for PostgreSQL tests, dropped by dropServerDatabase.
QString uniqueName(const QString &prefix);
void dropServerDatabase(const QString &name);
// Runs a statement on the test server's maintenance database (CREATE/DROP DATABASE cannot run
// inside the database they concern). Throws DbError.
void serverAdminExec(const QString &sql);

} // namespace TestDb

// A private application folder for the test (MIRELO_HOME) and a clean application state.
class TestHome
{
public:
    TestHome();
    ~TestHome();
    QString path() const; // ends in '/'

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

// The demonstration account set in a private application folder, opened as the program's
// connection, with "admin" logged in: what most window tests start from.
class DemoShop
{
public:
    DemoShop();
    ~DemoShop();
    bool ok() const { return m_ok; }
    QString path() const { return m_home.path(); }

private:
    TestHome m_home;
    bool m_ok = false;
};
