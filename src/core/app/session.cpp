/*
 * Gives the windows one object that holds the store connection and the app state. Connection,
 * engine and open state come from the data module, and the operator code comes from the state.
 * Rights are read live on each question, with the last successful read kept per operator and
 * module.
 */
#include "session.h"

#include "core/app/appstate.h"
#include "core/app/rights.h"
#include "core/data/tdm.h"

QSqlDatabase Session::db() const
{
    return m_data.ADOCon();
}

Engine Session::engine() const
{
    return m_data.engine();
}

bool Session::isOpen() const
{
    return m_data.isOpen();
}

QString Session::operatorCode() const
{
    return m_state.CurUserCode;
}

bool Session::operatorMay(const QString &moduleKey, const QString &control, QString *error) const
{
    // The module key is trimmed and lowercased, so operator "A01" asking about " Sales " or
    // "sales" uses one cache entry, "A01\nsales".
    const QString key = m_state.CurUserCode + QLatin1Char('\n') + moduleKey.trimmed().toLower();
    Rights::RightRows rights = Rights::controlRights(db(), m_state.CurUserCode, moduleKey);
    // Only a successful read replaces the cache. A failure that is not a lost link keeps its empty
    // answer.
    if (!rights.readFailed()) {
        m_lastRights.insert(key, rights);
    } else if (const auto last = m_lastRights.constFind(key);
               last != m_lastRights.cend()
                          && (Db::isLinkLostText(rights.error) || Db::connectionLost(db(), DbError(rights.error)))) {
        rights = *last; // the server is out of reach: what it said last holds
    }
    if (error)
        *error = rights.error;
    return Rights::controlAllowed(rights, control);
}
