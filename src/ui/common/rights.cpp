#include "rights.h"

#include "core/app/appstate.h"
#include "core/app/rights.h"
#include "core/data/tdm.h"
#include "ui/common/prompter.h"

#include <QAction>
#include <QWidget>

void ModuleIfTrue(const QString &parentName, QWidget *frm)
{
    QHash<QString, bool> rights;
    try {
        rights = Rights::controlRights(dm().ADOCon(), appState().CurUserCode, parentName);
    } catch (const DbError &) {
        return;
    }
    for (auto it = rights.cbegin(); it != rights.cend(); ++it) {
        if (it.value())
            continue;
        for (QWidget *w : frm->findChildren<QWidget *>(it.key()))
            w->setEnabled(false);
        for (QAction *a : frm->findChildren<QAction *>(it.key()))
            a->setEnabled(false);
    }
}

bool ControlAllowed(const QString &parentName, const QString &control)
{
    try {
        return Rights::controlRights(dm().ADOCon(), appState().CurUserCode, parentName)
            .value(control, true);
    } catch (const DbError &) {
        return false;
    }
}

bool RequireRight(const QString &parentName, const QString &control)
{
    if (ControlAllowed(parentName, control))
        return true;
    ShowWarning(noRightText());
    return false;
}

QString noRightText()
{
    return QStringLiteral("不能执行此操作，没有相应的操作权限。");
}
