#include "rights.h"

#include "core/app/menucatalog.h"
#include "core/app/rights.h"
#include "core/app/session.h"
#include "core/data/database.h"
#include "core/util/applog.h"
#include "ui/common/prompter.h"

#include <QAction>
#include <QWidget>

namespace {

// Rights rows name controls without regard to case.
void disableNamed(QWidget *frm, const QString &name)
{
    for (QWidget *w : frm->findChildren<QWidget *>())
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            w->setEnabled(false);
    for (QAction *a : frm->findChildren<QAction *>())
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
            a->setEnabled(false);
}

// A module key the catalogue does not know would look its rights up where no row can be, and
// so allow everything: it refuses instead, and says so in the log.
bool knownModule(const QString &parentName)
{
    RightsKeys::noteUsed(parentName);
    if (MenuCatalog::findItem(parentName))
        return true;
    qCWarning(lcApp) << "rights asked under a module the catalogue does not have:" << parentName;
    return false;
}

} // namespace

namespace RightsKeys {

QSet<QString> &used()
{
    static QSet<QString> keys;
    return keys;
}

void noteUsed(const QString &moduleKey)
{
    used().insert(moduleKey.trimmed());
}

} // namespace RightsKeys

Rights::RightRows readModuleRights(const Session &session, const QString &parentName)
{
    return knownModule(parentName)
               ? Rights::controlRights(session.db(), session.operatorCode(), parentName)
               : Rights::RightRows{{}, QStringLiteral("权限模块 %1 不在系统模块目录中。").arg(parentName)};
}

void applyModuleRights(const Rights::RightRows &rights, const QString &parentName, QWidget *frm)
{
    if (rights.readFailed()) {
        // Rights that cannot be read refuse: every guarded control of the module goes off.
        for (const QString &name : Rights::guardedControls(parentName))
            disableNamed(frm, name);
        ShowError(Rights::readFailedText() + rights.error);
        return;
    }
    for (auto it = rights.rows.cbegin(); it != rights.rows.cend(); ++it) {
        if (!it.value())
            disableNamed(frm, it.key());
    }
}

void ModuleIfTrue(const Session &session, const QString &parentName, QWidget *frm)
{
    applyModuleRights(readModuleRights(session, parentName), parentName, frm);
}

bool ControlAllowed(const Session &session, const QString &parentName, const QString &control)
{
    return knownModule(parentName) && session.operatorMay(parentName, control);
}

bool RequireRight(const Session &session, const QString &parentName, const QString &control)
{
    QString error;
    if (knownModule(parentName) && session.operatorMay(parentName, control, &error))
        return true;
    // The rights could not be read because the server is out of reach: that is what the
    // operator hears, not that he lacks the right.
    ShowWarning(Db::isLinkLostText(error) ? error : noRightText());
    return false;
}

QString noRightText()
{
    return Rights::noRightText();
}
