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
// (tst_passwordhash checks the production cost).
namespace TestDb {

// The engines this run covers, for QTest data tables: adds a column "engine" and a row each.
void addEngineColumn();
void addEngineRows();
bool pgAvailable();
SysSettings::ServerConfig pgServer();

// Lowers the hashing cost for the rest of this test program (see above). The fixtures call it.
void useMinimumHashCost();

// A fresh, empty database of `engine` opened under `connectionName`; dropped by `drop`.
class Scratch
{
public:
    Scratch(Engine engine, const QString &connectionName);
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

// A unique database name for PostgreSQL tests, dropped by dropServerDatabase.
QString uniqueName(const QString &prefix);
void dropServerDatabase(const QString &name);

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
