#pragma once

#include "core/app/commands.h"

#include <QString>
#include <QStringList>

#include <functional>

class Services;
class TfrmMain;

// What each main-menu command does, as one table: the menu and the home page read it. A
// command without an entry has no window yet and stays disabled.
namespace Modules {

using Action = std::function<void(TfrmMain &)>;

// Connects the record dialogs to the add shortcuts, the pickers, the designer and the bill
// windows; once, at start-up.
void installEditors(Services &services);
// What is not connected (names for the message and the log); empty when everything is. The
// start-up refuses to go on with a gap, so a missing connection can never be a silent no-op.
QStringList missingWiring(const Services &services);

// What a main-menu command does, or nullptr.
const Action *find(CommandId id);

} // namespace Modules
