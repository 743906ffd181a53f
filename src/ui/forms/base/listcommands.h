#pragma once

#include <functional>

// The toolbars of the list windows are command tables in core/app/commands.

class QComboBox;
class QEvent;
class QLineEdit;
class QObject;

namespace ListCommands {

// The keys of a search panel: the field list is chosen from, never typed (Enter moves on to the
// value), and Enter in the value runs the search. True when the key was handled.
bool searchPanelKey(QObject *watched, QEvent *event, QComboBox *field, QLineEdit *value,
                    const std::function<void()> &search);


} // namespace ListCommands
