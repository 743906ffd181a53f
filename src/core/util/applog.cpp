/*
 * Sends every Qt message to a log file that rotates by size and keeps the old files. All state
 * lives in one function-static LogState whose mutex covers the file, path and size limit. install
 * opens the file and puts handler in front of whatever handler was there before. handler scrubs
 * each message, formats it into a line, and passes it to write, which may rotate before appending.
 * The message then always goes on to the previous handler. uninstall restores that handler first
 * and closes the file afterwards.
 */
#include "applog.h"

#include "core/util/ownerfiles.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcDb, "mirelo.db")
Q_LOGGING_CATEGORY(lcApp, "mirelo.app")

namespace AppLog {
namespace {

struct LogState
{
    QMutex mutex;
    QFile file;
    QString path;
    qint64 maxBytes = MaxBytes;
    bool installed = false;
    QtMessageHandler previous = nullptr;
};

LogState &state()
{
    // Built on first use, so install, handler and uninstall all share one instance.
    static LogState s;
    return s;
}

// Set while this thread writes: a warning raised by the file itself must not come back in.
thread_local bool writing = false;

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "?";
}

QString oldPath(const QString &path, int n)
{
    return path + QLatin1Char('.') + QString::number(n);
}

// Opens the log for appending, made owner-only before the first byte is written.
bool openFile(LogState &s)
{
    // A missing file is created owner-only before anything is written. A file that already exists
    // is restricted again before it is opened.
    if (!QFile::exists(s.path) && !OwnerFiles::createEmpty(s.path))
        return false;
    OwnerFiles::restrict(s.path);
    s.file.setFileName(s.path);
    return s.file.open(QIODevice::WriteOnly | QIODevice::Append);
}

// mirelo.log -> mirelo.log.1 -> mirelo.log.2; the oldest goes.
void rotate(LogState &s)
{
    s.file.close();
    // With KeptOldFiles at 2: .2 is removed, .1 becomes .2, the live log becomes .1, and a new
    // empty log is opened.
    QFile::remove(oldPath(s.path, KeptOldFiles));
    for (int n = KeptOldFiles - 1; n >= 1; --n)
        QFile::rename(oldPath(s.path, n), oldPath(s.path, n + 1));
    QFile::rename(s.path, oldPath(s.path, 1));
    // If reopening fails, the file stays closed and write drops every later line.
    openFile(s);
}

void write(const QByteArray &line)
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.file.isOpen())
        return;
    // Rotates only a non-empty file. With a 100-byte limit, a 90-byte file and a 20-byte line
    // rotate first, while one line longer than the limit goes alone into a fresh file.
    if (s.file.size() > 0 && s.file.size() + line.size() > s.maxBytes)
        rotate(s);
    // Checked again because rotate may have left the file closed.
    if (s.file.isOpen()) {
        s.file.write(line);
        s.file.flush();
    }
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &original)
{
    // Scrubbed once, so the file and the previous handler both receive the same cleaned text.
    const QString message = scrubbed(original);
    // A message raised on this thread while it is writing skips the file and reaches only the
    // previous handler.
    if (!writing) {
        writing = true;
        const QString line =
            QStringLiteral("%1 %2 %3: %4\n")
                .arg(QDateTime::currentDateTime().toString(
                         QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                     QString::fromLatin1(levelName(type)),
                     QString::fromLatin1(context.category ? context.category : "default"), message);
        write(line.toUtf8());
        writing = false;
    }
    if (QtMessageHandler previous = state().previous)
        previous(type, context, message);
}

} // namespace

QString filePath(const QString &folder)
{
    // Plain concatenation, so `folder` must already end in a separator.
    return folder + QStringLiteral("mirelo.log");
}

bool install(const QString &folder, qint64 maxBytes)
{
    LogState &s = state();
    {
        QMutexLocker lock(&s.mutex);
        s.file.close();
        s.path = filePath(folder);
        s.maxBytes = maxBytes;
        if (!openFile(s))
            return false;
    }
    // The handler is installed once only. A second install changes just the file, so handler never
    // records itself as the previous handler.
    if (!s.installed) {
        s.previous = qInstallMessageHandler(handler);
        s.installed = true;
    }
    return true;
}

void uninstall()
{
    LogState &s = state();
    if (s.installed) {
        qInstallMessageHandler(s.previous);
        s.installed = false;
        s.previous = nullptr;
    }
    QMutexLocker lock(&s.mutex);
    s.file.close();
}

QString scrubbed(const QString &text)
{
    // The value is a quoted run or a run of non-spaces. "Password = 'a b';x" becomes "Password =
    // ***;x", and "password=abc;user=x" becomes "password=***", because \S+ also swallows the rest
    // of the run.
    static const QRegularExpression password(QStringLiteral("(password\\s*=\\s*)('[^']*'|\\S+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(password, QStringLiteral("\\1***"));
    return out;
}

} // namespace AppLog
