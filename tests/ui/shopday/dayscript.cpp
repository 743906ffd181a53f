/*
 * Turns a day's script into steps and back, keeps the steps meant for one engine, and reads a
 * script file. parse drops blank and '#' lines, peels an optional "sqlite:" or "pg:" prefix, then
 * splits the verb from its argument; format writes steps back in the same form.
 */
#include "dayscript.h"

#include <QFile>
#include <QStringList>

namespace DayScript {

QList<DayStep> parse(const QString &text)
{
    QList<DayStep> steps;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        DayStep s;
        // Counted from 1 over every line, skipped ones included, so a failure names the script's
        // own line.
        s.line = i + 1;
        QString rest = line;
        for (const QString &engine : {QStringLiteral("sqlite"), QStringLiteral("pg")}) {
            if (rest.startsWith(engine + QLatin1Char(':'))) {
                s.engine = engine;
                rest = rest.mid(engine.size() + 1).trimmed();
            }
        }
        // A fact needs no space after '=': "=confirm T1" and "= confirm T1" both give the argument
        // "confirm T1".
        if (rest.startsWith(QLatin1Char('='))) {
            s.verb = QStringLiteral("=");
            s.arg = rest.mid(1).trimmed();
        } else {
            const qsizetype space = rest.indexOf(QLatin1Char(' '));
            // "key F4" gives verb "key" and argument "F4"; "leave" gives verb "leave" and an empty
            // argument.
            s.verb = space < 0 ? rest : rest.left(space);
            s.arg = space < 0 ? QString() : rest.mid(space + 1).trimmed();
        }
        steps << s;
    }
    return steps;
}

QList<DayStep> forEngine(const QList<DayStep> &steps, const QString &engine)
{
    QList<DayStep> out;
    for (const DayStep &s : steps) {
        if (s.engine.isEmpty() || s.engine == engine)
            out << s;
    }
    return out;
}

QString format(const QList<DayStep> &steps)
{
    QString out;
    for (const DayStep &s : steps) {
        if (!s.engine.isEmpty())
            out += s.engine + QStringLiteral(": ");
        out += (s.isFact() ? QStringLiteral("= ") + s.arg : s.text()) + QLatin1Char('\n');
    }
    return out;
}

QString read(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty text, which parse turns into no steps.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace DayScript
