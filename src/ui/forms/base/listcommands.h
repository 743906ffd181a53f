#pragma once

#include <functional>
#include <span>

// The toolbar commands of the list windows as data: button, caption, fly-over hint, the
// right-click menu text and the shortcut. A family's window builds its toolbar from its table.
struct ListCommand
{
    const char *button;   // component name; "-" for a separator
    const char *caption;
    const char *hint;     // empty: none
    const char *menuText; // empty: no menu item
    const char *shortcut; // empty: none
};

class QComboBox;
class QEvent;
class QLineEdit;
class QObject;

namespace ListCommands {

// The keys of a search panel: the field list is chosen from, never typed (Enter moves on to the
// value), and Enter in the value runs the search. True when the key was handled.
bool searchPanelKey(QObject *watched, QEvent *event, QComboBox *field, QLineEdit *value,
                    const std::function<void()> &search);


std::span<const ListCommand> masterList(); // TfrmBaseBaseInfoManager
std::span<const ListCommand> billList();   // TfrmBaseDataManager
std::span<const ListCommand> report();     // TfrmBaseQueryManager

} // namespace ListCommands
