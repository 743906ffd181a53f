#pragma once

// The rights tests' operator: a clerk given every right of the catalogue but the ones named.
#include "core/app/appstate.h"
#include "core/data/database.h"
#include "core/data/tdm.h"

#include <QList>
#include <QPair>
#include <QString>

// A clerk with every right of the catalogue except the controls named, logged in.
inline void loginClerkWithout(const QList<QPair<QString, QString>> &refused)
{
    const QSqlDatabase db = dm().ADOCon();
    Db::exec(db, QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UseState)"
                                " VALUES ('clerk', '店员', 1)"));
    Db::exec(db, QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName,"
                                " ModuleChName, IfForm, CanPop) SELECT 'clerk', MainKey, UpKey,"
                                " ModuleEnName, ModuleChName, IfForm, 1 FROM ZlFunModule"));
    for (const auto &[module, control] : refused) {
        Db::exec(db, QStringLiteral("UPDATE ZlUserModule SET CanPop = 0 WHERE UserCode = 'clerk'"
                                    " AND ModuleEnName = ? AND UpKey IN (SELECT MainKey FROM"
                                    " ZlFunModule WHERE LOWER(ModuleEnName) = LOWER(?))"),
                 {control, module});
    }
    appState().CurUserCode = QStringLiteral("clerk");
    appState().CurUserName = QStringLiteral("店员");
}
