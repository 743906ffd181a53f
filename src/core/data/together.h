#pragma once

#include "core/data/database.h"

#include <QList>
#include <QString>
#include <QVariantList>

// Statements that go to the server together. On a slow link every statement costs a round trip
// (20-80 ms) however little it does; a save is a handful of them plus BEGIN and COMMIT. Statements
// that do not need each other's answers are sent as one PostgreSQL pipeline (libpq's pipeline
// mode, on the connection Qt's driver holds): one round trip for all of them. On SQLite, in the
// process, they simply run one after the other.
namespace Db {

// One statement: its text with "?" for each value, and the values, bound (never spliced in).
struct Step
{
    QString sql;
    QVariantList values = {};
};

// What a step gave: its rows (PostgreSQL: each value as text, or null; SQLite: as the driver
// reads it) and how many rows it changed.
struct StepResult
{
    QList<QVariantList> rows;
    int rowsAffected = 0;
};

// Db::insertRows as a step: every row in one statement.
Step insertRowsStep(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                    const QList<QVariantList> &rows);

// Runs `steps` in order and gives each one's result. The first step that fails throws DbError
// (with the provider's code, so a deadlock is retried and a duplicate key recognised) and the
// steps after it are not run. Counts as one request (Db::requestCount).
QList<StepResult> runTogether(const QSqlDatabase &db, const QList<Step> &steps);

// A unit of work whose BEGIN travels with its first statements and whose COMMIT travels with its
// last ones. Nothing is sent when it is made; a statement run through Db::exec meanwhile begins
// it first. Not committed, it rolls back when it goes (or sends nothing, when nothing was sent).
// On SQLite it begins at once, as Transaction does (the write lock).
class TogetherTransaction
{
public:
    explicit TogetherTransaction(QSqlDatabase db);
    ~TogetherTransaction();
    TogetherTransaction(const TogetherTransaction &) = delete;
    TogetherTransaction &operator=(const TogetherTransaction &) = delete;

    QList<StepResult> run(const QList<Step> &steps);
    // Runs `steps` and commits: on PostgreSQL in one round trip. When the connection goes away
    // meanwhile, it is made again and the server asked, as Transaction::commit does: committed,
    // this returns, but with no results (they were lost with the link); else LinkLost.
    QList<StepResult> commitWith(const QList<Step> &steps);

private:
    QSqlDatabase m_db;
    bool m_done = false;
};

// retriedTransaction for a TogetherTransaction: `work(t)` runs in it and ends with
// t.commitWith(...); returning without it rolls back. A deadlock or serialization failure runs
// the whole of it again, as retriedTransaction does; a lost connection (LinkLost) never does.
template <typename Work>
auto retriedTogether(const QSqlDatabase &db, Work &&work)
{
    for (int attempt = 1;; ++attempt) {
        try {
            TogetherTransaction t(db);
            return work(t);
        } catch (const DbError &e) {
            if (!e.isRetryable() || attempt >= TransactionAttempts)
                throw;
        }
        pauseBeforeRetry(attempt);
    }
}

} // namespace Db
