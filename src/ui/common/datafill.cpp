/*
 * Refills the colour and size combo boxes from name lists the session's data layer provides. Text
 * typed into an editable combo survives the refill, because clear() and addItems() would otherwise
 * replace it.
 */
#include "datafill.h"

#include "core/app/session.h"
#include "core/data/tdm.h"

#include <QComboBox>

namespace {

void replaceItems(QComboBox *combobox, const QStringList &names)
{
    // What the operator typed into an editable box stays.
    const QString typed = combobox->isEditable() ? combobox->currentText() : QString();
    combobox->clear();
    combobox->addItems(names);
    if (combobox->isEditable())
        combobox->setEditText(typed);
}

} // namespace

void FillColor(const Session &session, QComboBox *combobox)
{
    replaceItems(combobox, session.data().colorNames());
}

void FillSize(const Session &session, QComboBox *combobox)
{
    replaceItems(combobox, session.data().sizeNames());
}
