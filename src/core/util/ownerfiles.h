#pragma once

#include <QFileDevice>
#include <QString>

// Files only the user who runs the program may read: account sets, the management file,
// backups, the server password. The one place that knows how a platform says "owner only".
namespace OwnerFiles {

// Read and write for the owner, nothing for group and others (0600 on POSIX).
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates `path` as an empty file that is owner-only from the moment it exists (the mode is
// given to the creating call, so no other user can open it in between). Fails when the file
// already exists. A SQLite database opened on such a file makes its -wal and -shm files with
// the same mode.
bool createEmpty(const QString &path, QString *error = nullptr);

// Makes an existing file owner-only.
bool restrict(const QString &path);

} // namespace OwnerFiles
