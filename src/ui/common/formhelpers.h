#pragma once

#include <QList>

class QWidget;

namespace FormHelpers {

// Centres a window on its parent (or the screen) and lets Enter move to the next control, as
// every window of the program does. Buttons keep Enter as "press".
void setupWindow(QWidget *window);
void centre(QWidget *window);

} // namespace FormHelpers

// For an input window: empties every edit and memo, sets date pickers to now and empties the
// line grids, writing the row number into column 0 of each row.
void ClearInputs(QWidget *window);
// For an input window: disables every control except `keep` (its 关闭 button, ...).
void SetViewOnly(QWidget *window, const QList<QWidget *> &keep);
