#pragma once

#include <QString>

#include <functional>

class TfrmMain;

// What each main-menu command does, as one table: the menu and the home page read it. A
// command without an entry has no window yet and stays disabled.
namespace Modules {

using Action = std::function<void(TfrmMain &)>;

// Connects the record dialogs to the add shortcuts and the pickers; once, at start-up.
void installEditors();

// The action of a menu item, or nullptr.
const Action *find(const QString &component);

} // namespace Modules
