#pragma once

#include <QSqlDatabase>

#include <memory>
#include <mutex>

// Lets any thread stop the statement a worker's connection is running, so that work nobody
// waits for any more stops on the server at once instead of running (and sending its rows) to
// the end. The worker arms it with its connection after opening it and disarms it before
// closing it; cancel() between the two asks the server to stop the statement running then.
// PostgreSQL only: on SQLite a worker steps row by row and stops at its next row.
class StatementCancel
{
public:
    StatementCancel() = default;
    ~StatementCancel();
    StatementCancel(const StatementCancel &) = delete;
    StatementCancel &operator=(const StatementCancel &) = delete;

    void arm(const QSqlDatabase &db);
    void disarm();
    // From any thread; does nothing when not armed. Cancelling twice, or after the statement
    // ended, is harmless.
    void cancel();

private:
    std::mutex m_mutex;
    void *m_handle = nullptr; // the server's cancel key for the armed connection (PGcancel)
};

using StatementCancelPtr = std::shared_ptr<StatementCancel>;
