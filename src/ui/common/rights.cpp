#include "rights.h"

#include "core/app/appstate.h"
#include "core/app/rights.h"
#include "core/data/tdm.h"
#include "ui/common/prompter.h"

#include <QAction>
#include <QWidget>

namespace {

void disableNamed(QWidget *frm, const QString &name)
{
    for (QWidget *w : frm->findChildren<QWidget *>(name))
        w->setEnabled(false);
    for (QAction *a : frm->findChildren<QAction *>(name))
        a->setEnabled(false);
}

} // namespace

void ModuleIfTrue(const QString &parentName, QWidget *frm)
{
    const Rights::RightRows rights =
        Rights::controlRights(dm().ADOCon(), appState().CurUserCode, parentName);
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

bool ControlAllowed(const QString &parentName, const QString &control)
{
    return Rights::currentOperatorMay(parentName, control);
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
    return Rights::noRightText();
}
