#pragma once

#include <QString>

namespace AppPaths {

// The application folder, always ending in '/': $MIRELO_HOME when set, else the executable's
// folder when it is writable (a portable installation), else the per-user data folder.
QString appPath();

// Creates the folders the program keeps beside its settings (data/, Backup/, GridDB/, Reports/,
// Excel/). Missing folders are no error at start-up; the parts that need them report it.
void ensureFolders(const QString &appPath);

// Copies the files shipped inside the program (resource folder ":/shipped") into the
// application folder where they are missing; files already there are the shop's own and stay.
void installShippedFiles(const QString &appPath);

} // namespace AppPaths
