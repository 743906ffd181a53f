/*
 * Small routines the program's windows share: slicing coded entries (a code, ")" and a name),
 * checking dates and finding a month's last day, spelling amounts in capital numerals, reading the
 * program's own version, and writing bytes to a file or printer port. None keeps state between
 * calls. The version routines also read the running application's path and the build's version
 * text.
 */
#include "routines.h"

#include "money.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <stdexcept>

// Empty, not the whole text, when the separator is absent; otherwise the text up to its first
// occurrence.
QString TextBefore(const QString &text, const QString &separator)
{
    const qsizetype i = text.indexOf(separator);
    return i < 0 ? QString() : text.left(i);
}

// Everything after the first separator, skipping the separator's full length; empty when it is
// absent.
QString TextAfter(const QString &text, const QString &separator)
{
    const qsizetype i = text.indexOf(separator);
    return i < 0 ? QString() : text.mid(i + separator.size());
}

// Only the part before the first ")" counts, trimmed: " 12 )x" gives 12, while ")x" or "ab)x"
// throw because an empty or non-numeric code is not a number.
int CodeToInt(const QString &entry)
{
    const qsizetype i = entry.indexOf(QLatin1Char(')'));
    if (i < 0)
        return -1;
    bool ok = false;
    const int v = entry.left(i).trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument("'" + entry.left(i).toStdString() + "' is not a valid integer");
    return v;
}

// The text between the first and second ")": "3)A)B" gives "A"; the result is empty when there are
// fewer than two.
QString SecondPart(const QString &entry)
{
    const qsizetype a = entry.indexOf(QLatin1Char(')'));
    if (a < 0)
        return {};
    const qsizetype b = entry.indexOf(QLatin1Char(')'), a + 1);
    if (b < 0)
        return {};
    return entry.mid(a + 1, b - a - 1);
}

// The text after the second ")": "3)A)B" gives "B", and any further ")" stay in it.
QString ThirdPart(const QString &entry)
{
    const qsizetype a = entry.indexOf(QLatin1Char(')'));
    if (a < 0)
        return {};
    const qsizetype b = entry.indexOf(QLatin1Char(')'), a + 1);
    if (b < 0)
        return {};
    return entry.mid(b + 1);
}

QString StripWhere(const QString &sql)
{
    const QString upper = sql.toUpper();
    // The search runs on the upper-cased copy, so "where" in any case matches, and the part
    // returned is upper-cased too.
    const qsizetype i = upper.indexOf(QLatin1String("WHERE"));
    return i < 0 ? sql : upper.left(i);
}

bool IsDateText(const QString &text)
{
    const QString t = text.trimmed();
    // Four-digit year, month and day joined by "-"; single-digit month and day are accepted
    // as the process-wide short date format reads them.
    return QDate::fromString(t, QStringLiteral("yyyy-M-d")).isValid();
}

QDate MonthLastDay(const QDate &date)
{
    if (!date.isValid())
        return {};
    // Day 1 of the month, one month on, then one day back, so month lengths and leap years come
    // from QDate; an invalid date gives an invalid result.
    return QDate(date.year(), date.month(), 1).addMonths(1).addDays(-1);
}

QString SmallToBig(const Money &amount)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units[] = {
        QStringLiteral("分"), QStringLiteral("角"), QStringLiteral("元"), QStringLiteral("拾"),
        QStringLiteral("佰"), QStringLiteral("千"), QStringLiteral("万"), QStringLiteral("拾"),
        QStringLiteral("佰"), QStringLiteral("千"), QStringLiteral("亿"), QStringLiteral("十"),
        QStringLiteral("佰"), QStringLiteral("千")};
    // The absolute amount as "0.00" formats it (rounded half away from zero), without the point.
    const Money magnitude = amount < Money() ? -amount : amount;
    QString text = magnitude.toString(2).remove(QLatin1Char('.'));
    QString result;
    // Digits are walked from the right: position 1 is the 分 digit, 2 the 角, 3 the 元. For example,
    // 12.3 becomes "1230" and reads 壹拾贰元叁角零分.
    const int n = int(text.size());
    for (int pos = 1; pos <= n; ++pos) {
        const QChar d = text.at(n - pos);
        // Positions past the fourteenth all reuse the last unit.
        const QString &unit = units[std::min(pos, 14) - 1];
        result.prepend(digits.at(d.digitValue()) + unit);
    }
    if (amount < Money())
        result.prepend(QStringLiteral("负"));
    return result;
}

QString SmallToBig(double amount)
{
    return SmallToBig(Money::fromDouble(amount));
}

QString programVersion()
{
    return QStringLiteral(MIRELO_VERSION_STR);
}

namespace {

bool isOwnExecutable(const QString &fileName)
{
    // Without an application object there is no own path to compare with. A file that does not
    // exist has an empty canonical path, so it never matches.
    if (!QCoreApplication::instance())
        return false;
    return QFileInfo(fileName).canonicalFilePath()
           == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}

} // namespace

QString GetVersionMajorMinor(const QString &fileName)
{
    if (!isOwnExecutable(fileName))
        return {};
    const QStringList parts = programVersion().split(QLatin1Char('.'));
    // A version "1.2.3" gives "1.2"; one without a point gives "1.0".
    return parts.value(0) + QLatin1Char('.') + parts.value(1, QStringLiteral("0"));
}

QString GetFileVersion(const QString &fileName)
{
    if (!isOwnExecutable(fileName))
        return {};
    QStringList parts = programVersion().split(QLatin1Char('.'));
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.join(QLatin1Char('.'));
}

bool WriteToPort(const QString &device, const QByteArray &data, QString *error)
{
    QFile f(device);
    // Devices are opened for writing without truncating: a printer port is not a file.
    const bool isFile = QFileInfo(device).isFile() || !QFileInfo::exists(device);
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | (isFile ? QIODevice::Truncate : QIODevice::Unbuffered);
    // Fails on open, on a short write or on a failed flush; `error` may be null.
    if (!f.open(mode) || f.write(data) != data.size() || !f.flush()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}
