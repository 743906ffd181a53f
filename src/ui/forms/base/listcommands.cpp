/*
 * Filters the keys of a search panel so that the field is only picked from its list, and Enter
 * either moves on to the value or runs the search.
 */
#include "listcommands.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace ListCommands {

bool searchPanelKey(QObject *watched, QEvent *event, QComboBox *field, QLineEdit *value,
                    const std::function<void()> &search)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == value && enter) {
        search();
        return true;
    }
    if (watched != field)
        return false;
    if (enter) {
        value->setFocus();
        return true;
    }
    // Arrows, F4 and the tab keys still reach the combo box so its list can be opened, browsed and
    // left. Every other key is consumed, which blocks typing into it.
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_F4:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        return true;
    }
}

} // namespace ListCommands
