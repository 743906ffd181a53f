#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>

// An operator's rights from ZlUserModule: main-menu commands (rows with IfForm 1) and the
// guarded controls under a module.
namespace Rights {

// Menu item name in lower case -> allowed. Items without a row are not in the map (they keep
// their designed state). With several rows for one item the last one decides.
QHash<QString, bool> menuRights(const QSqlDatabase &db, const QString &userCode);

// Control name (exact, trimmed) -> allowed, for the controls under the module `moduleKey`
// (matched without regard to case, as menu items are).
QHash<QString, bool> controlRights(const QSqlDatabase &db, const QString &userCode,
                                   const QString &moduleKey);

// Whether a command may run: false only when a row refuses it.
bool menuAllowed(const QHash<QString, bool> &rights, const QString &component);

} // namespace Rights
