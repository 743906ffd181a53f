#include "statementcancel.h"

#include <QSqlDriver>

#include <libpq-fe.h>

#include <cstring>

StatementCancel::~StatementCancel()
{
    disarm();
}

void StatementCancel::arm(const QSqlDatabase &db)
{
    disarm();
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Qt's PostgreSQL driver hands out its PGconn, named by the struct's tag.
    if (!handle.isValid()
        || (std::strcmp(handle.typeName(), "pg_conn*") != 0 && std::strcmp(handle.typeName(), "PGconn*") != 0))
        return;
    PGconn *connection = *static_cast<PGconn *const *>(handle.constData());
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
    m_cancelled = true;
    if (!m_handle)
        return;
    char error[256];
    PQcancel(static_cast<PGcancel *>(m_handle), error, sizeof error); // a failed request changes nothing
}

bool StatementCancel::cancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}
