#pragma once

#include <QLoggingCategory>
#include <QString>

// Database errors as they are raised (core/data/database.cpp): the provider's text and the
// statement, never a bound value, so no password, hash or answer can reach the log.
Q_DECLARE_LOGGING_CATEGORY(lcDb)
// Start-up facts (version, edition, account set, folder), logins, and work given up where no
// message box belongs (a background refresh, a decoration of a field).
Q_DECLARE_LOGGING_CATEGORY(lcApp)

// The program's log file, "mirelo.log" in the application folder. Every Qt message goes there
// (and on to the handler that was installed before, so a terminal still shows it), scrubbed of
// connection passwords. At MaxBytes the file is moved to "mirelo.log.1" (the older one to
// "mirelo.log.2", the oldest dropped), so the log never holds more than three files of about a
// megabyte. The files are owner-only, like the account sets. Only the program installs it:
// tests and tools keep Qt's own handler unless they install it on a folder of their own.
namespace AppLog {

constexpr qint64 MaxBytes = 1024 * 1024;
constexpr int KeptOldFiles = 2;

QString filePath(const QString &folder); // folder ends in '/'

// Writes from now on into `folder`'s log (closing a log opened before). Returns false when the
// file cannot be opened; messages then go to the previous handler only.
bool install(const QString &folder, qint64 maxBytes = MaxBytes);
// Back to the handler that was there before install; the file is closed.
void uninstall();

// The text with the value of every "password=..." (any case, as in a connection string)
// replaced by "***": a last guard in case a provider ever repeats its connection options.
QString scrubbed(const QString &text);

} // namespace AppLog
