#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>

// What every fuzz target shares: one application object for the classes that need it, quiet
// Qt messages (a warning per damaged input would bury libFuzzer's own output and slow it down),
// and a failed expectation that ends the run like a crash, so libFuzzer keeps the input.
namespace Fuzz {

inline void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::abort();
    }
}

inline void start(int *argc, char ***argv)
{
    qInstallMessageHandler(quietMessages);
    static QCoreApplication app(*argc, *argv);
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

[[noreturn]] inline void fail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "fuzz expectation failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace Fuzz
