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
    return Rights::operatorMay(db(), m_state.CurUserCode, moduleKey, control, error);
}
