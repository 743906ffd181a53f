#pragma once

#include "dialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

#include <stdexcept>
#include <type_traits>

struct pg_conn; // libpq's connection (PGconn)

// A failed database operation. `text()` is the provider's message, shown after the caller's
// own fixed prefix; `code()` the provider's error code (SQLSTATE on PostgreSQL), empty for
// errors of our own. Those that `Db` and `Transaction` raise are in the log as they are raised
// (category mirelo.db, with the statement but never its bound values).
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &text, const QString &code = {})
        : std::runtime_error(text.toStdString()), m_text(text), m_code(code)
    {
    }
    const QString &text() const { return m_text; }
    const QString &code() const { return m_code; }
    // The server gave up the transaction to break a deadlock or because a concurrent one
    // changed what it read: running the whole transaction again is the cure.
    bool isRetryable() const;

private:
    QString m_text;
    QString m_code;
};

// A refusal by one of the program's rules (a bill already confirmed, an account gone, an amount
// over what is open): the database did what it was asked, and the answer is no. It is a DbError
// so that every caller's one catch shows either message as it stands; catch RuleRefused first
// where the two must be told apart. It carries no provider code, so it is never retried and
// never taken for a duplicate key.
class RuleRefused : public DbError
{
public:
    explicit RuleRefused(const QString &text) : DbError(text) {}
};

// The connection to the server went away while a statement ran (the link dropped, the server
// stopped or restarted): no refusal of the statement, and never retried as a deadlock is, since
// a COMMIT in flight may have landed. The work stops here and whoever asked decides.
// `landed()` says what became of the unit of work it ended: No when the loss came before its
// COMMIT (the server rolls back what a vanished client began), else what the server said after
// the connection was made again (see Transaction::commit), Unknown while it cannot be asked.
class LinkLost : public DbError
{
public:
    enum class Landed
    {
        No,
        Yes,
        Unknown,
    };
    LinkLost(const QString &text, const QString &code, Landed landed, qint64 transactionId = 0)
        : DbError(text, code), m_landed(landed), m_transactionId(transactionId)
    {
    }
    Landed landed() const { return m_landed; }
    // The server's id of the unit of work whose fate is Unknown (0 for none): Db::landed asks
    // for it later.
    qint64 transactionId() const { return m_transactionId; }
    // What the work was about, set by the code that knows it (a bill save: the code it drew).
    const QString &subject() const { return m_subject; }
    void setSubject(const QString &subject) { m_subject = subject; }

private:
    Landed m_landed;
    qint64 m_transactionId;
    QString m_subject;
};

// How a connection to a PostgreSQL server is encrypted (libpq's sslmode of the same name).
enum class SslMode
{
    Disable,    // in clear (the password itself still travels as a SCRAM proof, never as text)
    Prefer,     // encrypted when the server offers it, else in clear: libpq's own default, and
                // what an installation set up before the choice existed keeps
    Require,    // encrypted, the server's certificate not checked
    VerifyCa,   // encrypted, the certificate signed by the CA file
    VerifyFull, // as VerifyCa, and the certificate names the host connected to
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
    SslMode sslMode = SslMode::Prefer; // PostgreSQL
    QString sslRootCert;                // PostgreSQL: the CA file VerifyCa and VerifyFull check against
    // SQLite: a file that is not an account set of this program's (a restore's source) is read
    // as it is; its journal mode is left alone instead of being switched to WAL.
    bool keepJournalMode = false;

    static ConnectionSpec sqlite(const QString &file)
    {
        ConnectionSpec s;
        s.file = file;
        return s;
    }
};

namespace Db {

// libpq's name of the mode ("disable", "require", "verify-ca", "verify-full"), and back: nothing
// for a name that is not one of them.
QString sslModeName(SslMode mode);
std::optional<SslMode> sslModeFromName(const QString &name);
// What the settings window calls the mode.
QString sslModeLabel(SslMode mode);
// The QPSQL driver's connect options for a server connection: the connect timeout, and the SSL
// mode with its CA file. The CA file travels quoted as libpq reads it, so whatever it holds it
// stays one value; a path that the driver's option list cannot carry (a ';', a line break)
// throws DbError instead.
QString pgConnectOptions(const ConnectionSpec &spec);

// The result of a statement run through `Db::exec`. Statements are prepared once per connection
// and kept: a Query borrows the prepared statement until it (and every copy) is gone, then the
// statement is reset and waits for the next run of the same text. A statement still borrowed
// when the same text runs again (a loop inside a loop) gets a second prepared copy. Hold a Query
// only as long as its rows are read: an unfinished SELECT keeps its snapshot open on SQLite.
class Query
{
public:
    // A statement run outside the cache. (`exec` makes the kept ones.)
    explicit Query(QSqlQuery &&q) : m_q(std::make_shared<QSqlQuery>(std::move(q))) {}
    // A kept statement lent to this Query and its copies: `lent` points into what `owner` holds,
    // which gives the statement back when the last copy is gone.
    Query(std::shared_ptr<void> owner, QSqlQuery *lent) : m_q(std::move(owner), lent) {}

    bool next() { return m_q->next(); }
    bool first() { return m_q->first(); }
    bool last() { return m_q->last(); }
    bool seek(int row, bool relative = false) { return m_q->seek(row, relative); }
    int at() const { return m_q->at(); }
    int size() const { return m_q->size(); }
    bool isActive() const { return m_q->isActive(); }
    bool isValid() const { return m_q->isValid(); }
    bool isSelect() const { return m_q->isSelect(); }
    bool isNull(int field) const { return m_q->isNull(field); }
    QVariant value(int field) const { return m_q->value(field); }
    QVariant value(const QString &name) const { return m_q->value(name); }
    QSqlRecord record() const { return m_q->record(); }
    int numRowsAffected() const { return m_q->numRowsAffected(); }
    QVariant lastInsertId() const { return m_q->lastInsertId(); }
    QSqlError lastError() const { return m_q->lastError(); }

private:
    std::shared_ptr<QSqlQuery> m_q;
};

// Opens (or reopens) the named connection. Refuses a SQLite file that does not exist or is not
// a SQLite database. Throws DbError with the provider's text.
QSqlDatabase open(const QString &connectionName, const ConnectionSpec &spec);
// Creates a new, empty SQLite file at `file` (which must not exist) and opens it.
QSqlDatabase createSqlite(const QString &connectionName, const QString &file);
void close(const QString &connectionName);

// Whether `e`, raised by a statement on `db`, means the server went away (stopped, restarted,
// the link dropped) rather than that it refused the statement: the work may be tried again on
// a new connection. Never on SQLite.
bool connectionLost(const QSqlDatabase &db, const DbError &e);
// Opens the named connection of `db` again with its own settings, in place (copies of it stay
// valid); its kept statements and any unfinished transaction are forgotten. Throws DbError
// ("无法重新连接数据库服务器：…") while the server cannot be reached.
void reconnect(const QSqlDatabase &db);
// Whether the server has this connection no more (the link dropped and was not made again
// yet). Never on SQLite.
bool linkDown(const QSqlDatabase &db);
// Asks the server, on `db` (made again if it is down), what became of the unit of work with
// this id: committed (Yes), rolled back (No), or Unknown while the server cannot be reached.
// A unit of work of an earlier connection of this program's that the server still holds open
// (its link dropped without the server noticing yet) is ended first, so the answer is final.
LinkLost::Landed landed(const QSqlDatabase &db, qint64 transactionId);
// Whether a message is that of a LinkLost (its fixed opening words), for what carries only the
// text of an error (a failed read of the operator's rights).
bool isLinkLostText(const QString &text);
// Times a lost connection was made again and the unit of work it had in flight was found
// committed, on this thread, taken (read and reset): the work succeeded, and the one who gave
// the command may want to hear that the link dropped meanwhile.
int takeRecoveredCommits();

// A connection of its own for one piece of work: opened when made (throws DbError, leaving
// nothing open), closed when it goes, also when the work throws. Copies of db() must be gone
// by then: declare them after it.
class OwnConnection
{
public:
    OwnConnection(QString connectionName, const ConnectionSpec &spec);
    ~OwnConnection();
    OwnConnection(const OwnConnection &) = delete;
    OwnConnection &operator=(const OwnConnection &) = delete;

    QSqlDatabase db() const;
    const QString &name() const { return m_name; }

private:
    QString m_name;
};

Engine engineOf(const QSqlDatabase &db);
// The libpq connection under a PostgreSQL connection (nullptr on SQLite), for what Qt's driver
// does not offer: cancelling a statement from another thread, COPY.
::pg_conn *pgConnection(const QSqlDatabase &db);
// Where an open connection leads, to open another one to the same database (a worker thread's).
ConnectionSpec specOf(const QSqlDatabase &db);

// Binds positional values ("?") and runs. SELECT, INSERT, UPDATE, DELETE and WITH statements
// are prepared once per connection (see Query); so keep statement texts constant and bind every
// value. Other statements (DDL, PRAGMA, VACUUM, LOCK) run as they are; DDL forgets the
// connection's prepared statements, whose plans it may change. Throws DbError.
Query exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// The first column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
bool exists(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
bool tableExists(const QSqlDatabase &db, const QString &table);

// Whether the error is a unique key refusing a row, told by the provider's code, never by its
// message: SQLite's extended result codes SQLITE_CONSTRAINT_PRIMARYKEY (1555) and
// SQLITE_CONSTRAINT_UNIQUE (2067), PostgreSQL's SQLSTATE unique_violation (23505).
bool isDuplicateKey(const DbError &e);

// How many statements this thread has prepared so far (every engine). A repeated operation that
// adds to it prepares on its hot path; tests hold the data layer to that.
quint64 preparedStatementCount();

// How many requests this thread has made of its databases so far (every engine): statements
// prepared, statements run, and the begin, commit and rollback of transactions. On PostgreSQL
// each is a round trip to the server, so a user action's share of it is what the action costs
// on a slow link; tests hold each action to a count that does not grow with its rows.
quint64 requestCount();

// Inserts `rows` (values in the order of `columns`) into `table` with one statement, whatever
// their number: the rows travel as one bound JSON array (PostgreSQL json_populate_recordset,
// SQLite json_each), so a bill's lines cost one round trip, and the statement's text depends
// only on the table and the columns, so it is prepared once. Values keep their types as bound
// values do (a null string is NULL, a number stays a number, money as the engine takes it);
// rows are inserted in their order. `table` and `columns` are the program's own names, never
// input. Throws DbError.
void insertRows(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                const QList<QVariantList> &rows);

// Runs every statement in one transaction.
void execScript(const QSqlDatabase &db, const QStringList &statements);

// Bound values of the connection's engine.
QVariant money(const QSqlDatabase &db, const class Money &m);
QVariant dateTime(const QSqlDatabase &db, const QDateTime &dt);
QVariant date(const QSqlDatabase &db, const QDate &d);

} // namespace Db

// One unit of work: begins in the constructor, rolls back in the destructor unless committed.
// On SQLite a unit of work that writes takes the write lock as it begins (the default), so that
// it waits for another program's write to end instead of failing with "database is locked".
class Transaction
{
public:
    enum class Lock
    {
        Immediate, // SQLite takes the write lock at once (no other writer until commit)
        Deferred,  // SQLite takes the write lock at the first write: for units that only read
    };
    // Whether the BEGIN also reads the unit of work's id on a server (same round trip), so that
    // a COMMIT whose answer the link lost can be asked about (see commit). A unit that sets its
    // own isolation level as its first statement cannot (the id is read by a query).
    enum class Track
    {
        No,
        Outcome,
    };
    // A connection whose link dropped is made again first.
    explicit Transaction(QSqlDatabase db, Lock lock = Lock::Immediate, Track track = Track::No);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    // When the connection goes away with the COMMIT under way, the connection is made again
    // and, for a tracked unit, the server asked whether it committed (Db::landed): it did, and
    // this returns as if nothing happened (Db::takeRecoveredCommits counts it); it did not, or
    // the server cannot be asked (or the unit was not tracked), and LinkLost says which.
    void commit();
    // Whether a unit of work is open on this connection right now.
    static bool isOpen(const QSqlDatabase &db);

private:
    QSqlDatabase m_db;
    bool m_done = false;
};

namespace Db {

// How often a transaction the server aborted for a deadlock or serialization failure is run.
constexpr int TransactionAttempts = 5;
// A short, growing, slightly random pause before the next attempt.
void pauseBeforeRetry(int attempt);

// Runs `work` inside one transaction and commits. When the server aborts it for a deadlock or
// a serialization failure, the whole transaction (and so `work`) runs again, up to
// TransactionAttempts times; then, and for every other error, the DbError goes to the caller.
// `work` must therefore only change the database, never state of its own that a second run
// would see. Every transaction that posts stock goes through here. A lost connection
// (LinkLost) is never run again: its COMMIT may have landed; a unit that writes is tracked
// (Transaction::Track::Outcome), so that commit asks, and the caller decides.
template <typename Work>
auto retriedTransaction(const QSqlDatabase &db, Work &&work,
                        Transaction::Lock lock = Transaction::Lock::Immediate)
{
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction t(db, lock,
                          lock == Transaction::Lock::Immediate ? Transaction::Track::Outcome : Transaction::Track::No);
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                t.commit();
                return;
            } else {
                auto result = work();
                t.commit();
                return result;
            }
        } catch (const DbError &e) {
            if (!e.isRetryable() || attempt >= TransactionAttempts)
                throw;
        }
        pauseBeforeRetry(attempt);
    }
}

} // namespace Db
