#pragma once

#include "dialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <stdexcept>

// A failed database operation. `text()` is the provider's message, shown after the caller's
// own fixed prefix.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// Where a database lives: a SQLite file, or a database on a PostgreSQL server.
struct ConnectionSpec
{
    Engine engine = Engine::SQLite;
    QString file;    // SQLite
    QString host;    // PostgreSQL
    int port = 5432; // PostgreSQL
    QString user;
    QString password;
    QString database;

    static ConnectionSpec sqlite(const QString &file)
    {
        ConnectionSpec s;
        s.file = file;
        return s;
    }
};

namespace Db {

// Opens (or reopens) the named connection. Refuses a SQLite file that does not exist or is not
// a SQLite database. Throws DbError with the provider's text.
QSqlDatabase open(const QString &connectionName, const ConnectionSpec &spec);
// Creates a new, empty SQLite file at `file` (which must not exist) and opens it.
QSqlDatabase createSqlite(const QString &connectionName, const QString &file);
void close(const QString &connectionName);

Engine engineOf(const QSqlDatabase &db);

// Prepares, binds positional values ("?") and runs. Throws DbError.
QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// The first column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
bool exists(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
bool tableExists(const QSqlDatabase &db, const QString &table);

// Runs every statement in one transaction.
void execScript(const QSqlDatabase &db, const QStringList &statements);

// Bound values of the connection's engine.
QVariant money(const QSqlDatabase &db, const class Money &m);
QVariant dateTime(const QSqlDatabase &db, const QDateTime &dt);
QVariant date(const QSqlDatabase &db, const QDate &d);

} // namespace Db

// One unit of work: begins in the constructor, rolls back in the destructor unless committed.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();
    // Whether a unit of work is open on this connection right now.
    static bool isOpen(const QSqlDatabase &db);

private:
    QSqlDatabase m_db;
    bool m_done = false;
};
