#include "ownerfiles.h"

#include <QFile>

namespace OwnerFiles {

bool createEmpty(const QString &path, QString *error)
{
    QFile f(path);
    // NewOnly: O_CREAT | O_EXCL with the permissions as the file's mode on POSIX.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    f.close();
    // The creating call's mode is masked by the umask; owner-only survives any umask, but set
    // it again in case the platform ignored the mode.
    return restrict(path);
}

bool restrict(const QString &path)
{
    return QFile::setPermissions(path, OwnerOnly);
}

} // namespace OwnerFiles
