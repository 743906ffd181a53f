#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// An operator's rights from ZlUserModule: main-menu commands (rows with IfForm 1) and the
// guarded controls under a module. Rights fail closed: when the rows cannot be read (damaged
// table, database error) nothing is allowed, and the reason is kept for the window to show.
namespace Rights {

// The rows read for one operator, or the reason they could not be read.
struct RightRows
{
    // Name -> allowed, in lower case and trimmed (menu items and controls alike: a row spelt
    // "btnsh" refuses "btnSh").
    // Items the module catalogue (ZlFunModule) does not know are not in the map (they keep
    // their designed state); catalogue items the operator has no row for are refused (allowed
    // for the built-in administrator).
    QHash<QString, bool> rows;
    QString error; // not empty: the read failed and every right is refused

    bool readFailed() const { return !error.isEmpty(); }
};

// Menu items (matched without regard to case). With several rows for one item the last one
// decides. Never throws: a failed read comes back with `error` set.
RightRows menuRights(const QSqlDatabase &db, const QString &userCode);

// The controls under the module `moduleKey` (matched without regard to case, as menu items
// are). Never throws, as menuRights.
RightRows controlRights(const QSqlDatabase &db, const QString &userCode, const QString &moduleKey);

// Whether a command may run: false when a row refuses it or the rows could not be read.
bool menuAllowed(const RightRows &rights, const QString &component);
// Whether a control may be used: false when a row refuses it or the rows could not be read.
bool controlAllowed(const RightRows &rights, const QString &control);

// Whether the operator `userCode` may use control `control` of module `moduleKey`, read from
// the database now: the check made where an action runs. False when a row refuses it or the
// rows cannot be read; `error` then gets the reason of a failed read.
bool operatorMay(const QSqlDatabase &db, const QString &userCode, const QString &moduleKey,
                 const QString &control, QString *error = nullptr);

// The guarded controls the module catalogue lists under a menu item (matched without regard to
// case); every guarded control name when the item is unknown. What a window disables when the
// rows cannot be read.
QStringList guardedControls(const QString &moduleKey);

// The message for a refused command, and the prefix for a failed read.
QString noRightText();
QString readFailedText();

} // namespace Rights
