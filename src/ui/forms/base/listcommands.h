#pragma once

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

namespace ListCommands {

std::span<const ListCommand> masterList(); // TfrmBaseBaseInfoManager
std::span<const ListCommand> billList();   // TfrmBaseDataManager
std::span<const ListCommand> report();     // TfrmBaseQueryManager

} // namespace ListCommands
