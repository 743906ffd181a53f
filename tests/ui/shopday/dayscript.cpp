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
        s.line = i + 1;
        if (line.startsWith(QLatin1Char('='))) {
            s.verb = QStringLiteral("=");
            s.arg = line.mid(1).trimmed();
        } else {
            const qsizetype space = line.indexOf(QLatin1Char(' '));
            s.verb = space < 0 ? line : line.left(space);
            s.arg = space < 0 ? QString() : line.mid(space + 1).trimmed();
        }
        steps << s;
    }
    return steps;
}

QString format(const QList<DayStep> &steps)
{
    QString out;
    for (const DayStep &s : steps)
        out += (s.isFact() ? QStringLiteral("= ") + s.arg : s.text()) + QLatin1Char('\n');
    return out;
}

QString read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace DayScript
