#pragma once

class QApplication;

class Services;

namespace Startup {

// Title, fonts, translations and the process-wide formats; before any window exists.
void prepareApplication(QApplication &app);

// The start sequence: edition and account set, data module, login. Returns true when the
// main window may open; false ends the program (each failure has shown its message).
bool run(Services &services);

} // namespace Startup
