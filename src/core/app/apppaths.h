#pragma once

#include <QString>

namespace AppPaths {

// The application folder, always ending in '/': $MIRELO_HOME when set, else the executable's
// folder when it is writable (a portable installation), else the per-user data folder.
QString appPath();

// Creates the folders the program keeps beside its settings (data/, Backup/, GridDB/, Reports/,
// Excel/). Missing folders are no error at start-up; the parts that need them report it.
void ensureFolders(const QString &appPath);

// The user guide's folder inside the application folder; its first page is GuidePage.
inline const QString GuideFolder = QStringLiteral("Guide/");
inline const QString GuidePage = QStringLiteral("index.html");
// The file the guide keeps beside its pages: the checksum of each file as last copied.
inline const QString GuideNotes = QStringLiteral(".shipped");

// Copies the files shipped inside the program (resource folder `from`, ":/shipped" in the
// program) into the application folder where they are missing; files already there are the
// shop's own and stay. The user guide (GuideFolder) follows the program instead: a page or
// picture still as an earlier program copied it is replaced by this program's copy, one the
// user changed stays as it is.
void installShippedFiles(const QString &appPath, const QString &from = QStringLiteral(":/shipped"));

} // namespace AppPaths
