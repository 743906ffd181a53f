#pragma once

#include <QSet>
#include <QString>

class QWidget;
class Session;

// Applies the logged-in operator's rights of module `parentName` to a window: every control
// (widget or action) whose name has a refusing row is disabled; others are left as they are.
void ModuleIfTrue(const Session &session, const QString &parentName, QWidget *frm);

// ModuleIfTrue in two steps, for a window that applies the same rows again after each command
// (buttons it enabled stay greyed) without asking the database each time: the rows of module
// `parentName` read once, and applied (a failed read disables every guarded control and says so).
namespace Rights {
struct RightRows;
}
Rights::RightRows readModuleRights(const Session &session, const QString &parentName);
void applyModuleRights(const Rights::RightRows &rights, const QString &parentName, QWidget *frm);

// Whether the logged-in operator may use control `control` of module `parentName`: the check
// made again where an action runs, not only by the disabled button.
bool ControlAllowed(const Session &session, const QString &parentName, const QString &control);

// The check made where an action runs (saving, confirming, deleting, exporting, printing...):
// when the operator may not use `control` of module `parentName` it shows the no-right message
// and gives false. Controls without a rights row are allowed; a failed read refuses.
bool RequireRight(const Session &session, const QString &parentName, const QString &control);

// Every module key the rights of a window were asked under in this run (a test checks each one
// against the catalogue; a key it does not have refuses every control).
namespace RightsKeys {
QSet<QString> &used();
void noteUsed(const QString &moduleKey);
} // namespace RightsKeys

// The message for a refused command.
QString noRightText();
