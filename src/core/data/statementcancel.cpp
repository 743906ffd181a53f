/*
 * Keeps one libpq cancel object for the armed connection behind a mutex, so a cancel() from
 * another thread never meets a handle that is being freed.
 */
#include "statementcancel.h"

#include "core/data/database.h"

#include <libpq-fe.h>

StatementCancel::~StatementCancel()
{
    disarm();
}

void StatementCancel::arm(const QSqlDatabase &db)
{
    // Any handle from an earlier arm is freed first; with no PGconn behind the connection, the
    // object stays disarmed.
    disarm();
    PGconn *connection = Db::pgConnection(db);
    if (!connection)
        return;
    std::lock_guard lock(m_mutex);
    m_handle = PQgetCancel(connection);
}

void StatementCancel::disarm()
{
    std::lock_guard lock(m_mutex);
    if (m_handle)
        PQfreeCancel(static_cast<PGcancel *>(m_handle));
    m_handle = nullptr;
}

void StatementCancel::cancel()
{
    std::lock_guard lock(m_mutex);
    if (!m_handle)
        return;
    char error[256];
    PQcancel(static_cast<PGcancel *>(m_handle), error, sizeof error); // a failed request changes nothing
}
