#include "rights.h"

#include "core/data/database.h"

namespace Rights {

QHash<QString, bool> menuRights(const QSqlDatabase &db, const QString &userCode)
{
    QHash<QString, bool> out;
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT ModuleEnName, CanPop FROM ZlUserModule"
                                              " WHERE UserCode = ? AND IfForm = 1"
                                              " ORDER BY MainKey"),
                           {userCode});
    while (q.next())
        out.insert(q.value(0).toString().trimmed().toLower(), q.value(1).toInt() == 1);
    return out;
}

QHash<QString, bool> controlRights(const QSqlDatabase &db, const QString &userCode,
                                   const QString &moduleKey)
{
    QHash<QString, bool> out;
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT ModuleEnName, CanPop FROM ZlUserModule"
                                          " WHERE UserCode = ? AND UpKey IN"
                                          " (SELECT MainKey FROM ZlUserModule WHERE UserCode = ?"
                                          " AND LOWER(ModuleEnName) = ?)"
                                          " ORDER BY MainKey"),
                           {userCode, userCode, moduleKey.trimmed().toLower()});
    while (q.next())
        out.insert(q.value(0).toString().trimmed(), q.value(1).toInt() == 1);
    return out;
}

bool menuAllowed(const QHash<QString, bool> &rights, const QString &component)
{
    return rights.value(component.toLower(), true);
}

} // namespace Rights
