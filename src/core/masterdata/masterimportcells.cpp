/*
 * Turns raw spreadsheet cell text into what the import checks and stores: barcode characters to
 * report, the several colours or sizes of one cell, dates and numbers. Each function is a plain
 * function with no shared state, and none of them throws. An unreadable cell gives an empty
 * optional or false, not a default value.
 */
#include "core/masterdata/masterimportparts.h"

#include <cmath>

namespace MasterImport::ImportParts {

// Characters 0x21 to 0x7e pass. A space is shown as 空格, other control characters as 控制字符, and any
// other character as itself. Each shown form is listed once, joined with 、, so "A B\t\t" gives
// "空格、控制字符". The scan stops once the list passes 20 characters.
QString unprintable(const QString &text)
{
    QString bad;
    for (const QChar ch : text) {
        if (ch.unicode() > 0x20 && ch.unicode() < 0x7f)
            continue;
        const QString shown = ch == QLatin1Char(' ') ? QStringLiteral("空格")
                              : ch.unicode() < 0x20 || ch.unicode() == 0x7f
                                  ? QStringLiteral("控制字符")
                                  : QString(ch);
        if (!bad.contains(shown))
            bad += (bad.isEmpty() ? QString() : QStringLiteral("、")) + shown;
        if (bad.size() > 20)
            break;
    }
    return bad;
}

QStringList splitList(const QString &cell)
{
    static const QString separators = QStringLiteral(",，、;；");
    QStringList out;
    qsizetype start = 0;
    // The loop runs one step past the end so that the text after the last separator is taken too.
    // Empty parts are dropped, so "S、M；L" gives S, M, L and ",,红" gives only 红.
    for (qsizetype i = 0; i <= cell.size(); ++i) {
        if (i < cell.size() && !separators.contains(cell.at(i)))
            continue;
        const QString part = cell.mid(start, i - start).trimmed();
        if (!part.isEmpty())
            out << part;
        start = i + 1;
    }
    return out;
}

std::optional<QDateTime> parseDate(const QString &text)
{
    const QString t = text.trimmed();
    // The first format that gives a valid date wins. "20240301" matches yyyyMMdd here, so an
    // eight-digit cell is read as a date and never reaches the day-number branch.
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "yyyy/M/d", "yyyy-M-d",
                               "yyyy.M.d", "yyyy/M/d H:mm:ss", "yyyyMMdd"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(format));
        if (dt.isValid())
            return dt;
    }
    // A date cell of a workbook whose formats were not read: the spreadsheet's day number.
    bool ok = false;
    const int day = t.toInt(&ok);
    // Counting from 1899-12-30, day 1 is 1899-12-31 and day 2 is 1900-01-01, at midnight. Zero,
    // negative and out-of-range numbers give no date.
    if (ok && day > 0 && day < 2958466)
        return QDateTime(QDate(1899, 12, 30).addDays(day), QTime(0, 0));
    return std::nullopt;
}

bool parseNumber(const QString &text, Money *out)
{
    if (Money::parse(text, out))
        return true;
    // A computed cell stores more decimals than a price keeps.
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    // NaN, infinities and any magnitude above 1e14 are refused instead of being handed to
    // Money::fromDouble.
    if (!ok || !std::isfinite(d) || std::fabs(d) > 1e14)
        return false;
    *out = Money::fromDouble(d);
    return true;
}

} // namespace MasterImport::ImportParts
