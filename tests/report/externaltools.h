#pragma once

// Running pdftotext, pdftoppm and zbarimg from the report tests: a test skips when the tool is
// not installed and fails when it is but does not finish.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// The tool's output; false with the reason when it is missing or did not finish.
inline bool runTool(const QString &tool, const QStringList &args, QString *output, QString *why)
{
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty()) {
        *why = tool + QStringLiteral(" is not installed");
        return false;
    }
    QProcess p;
    p.start(path, args);
    if (!p.waitForFinished(120000)) {
        *why = tool + QStringLiteral(" did not finish");
        return false;
    }
    *output = QString::fromUtf8(p.readAllStandardOutput());
    return true;
}

#define RUN_OR_SKIP(tool, args, output)                                                            \
    do {                                                                                           \
        QString why_;                                                                              \
        if (!runTool(QStringLiteral(tool), args, output, &why_)) {                                 \
            if (QStandardPaths::findExecutable(QStringLiteral(tool)).isEmpty())                    \
                QSKIP(qPrintable(why_));                                                           \
            QFAIL(qPrintable(why_));                                                               \
        }                                                                                          \
    } while (false)
