/*
 * Turns report values into text and reads text back into numbers and dates. plainText gives each
 * type's default form. formatNumber reads a small picture language of 0, #, comma, point and %,
 * with optional negative and zero sections split by ';', and formatDate hands date patterns to
 * QDateTime. applyFormat uses isNumberFormat to choose between the two and falls back to plainText
 * when the value does not fit. toNumber and toDateTime are the conversions the expression code
 * relies on.
 */
#include "reportformat.h"

#include "core/util/money.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace ReportFormat {

namespace {

// Beyond this Money cannot hold the amount; plain double rounding takes over.
constexpr double MoneyRange = 9e14;
// Caps the decimals a format can ask for, however many placeholders it has.
constexpr int MaxDecimals = 15;

bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// |value| with `decimals` places, rounded half away from zero.
QString roundedDigits(double magnitude, int decimals)
{
    // Up to four places the amount goes through Money's decimal rounding; beyond that
    // QString::number's own 'f' rounding of the binary double decides.
    if (magnitude < MoneyRange && decimals <= 4)
        return Money::fromDouble(magnitude).toString(decimals);
    return QString::number(magnitude, 'f', decimals);
}

// Inserts a comma before each group of three digits counted from the right: '1234567' becomes
// '1,234,567'.
QString groupThousands(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

} // namespace

// Non-finite values print empty, and magnitudes from 1e15 up print with 15 significant digits.
// Otherwise ten fixed decimals are trimmed of trailing zeros and a bare point, so 2.50 prints
// '2.5', 3.0 prints '3', and a tiny negative that rounds to -0 prints '0'.
QString plainNumber(double v)
{
    if (!std::isfinite(v))
        return {};
    if (std::fabs(v) >= 1e15)
        return QString::number(v, 'g', 15);
    QString s = QString::number(v, 'f', 10);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

// Dates and times print in fixed patterns whatever the locale, and booleans as the two fixed words
// below.
QString plainText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return plainNumber(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    default:
        return value.toString();
    }
}

// A format is numeric only if it has a 0 or # and none of the letters y M d H h m s z. So '#.## h'
// counts as a date format, and so does a format with neither kind of character.
bool isNumberFormat(const QString &format)
{
    bool placeholder = false;
    for (QChar c : format) {
        if (isPlaceholder(c))
            placeholder = true;
        else if (QStringView(u"yMdHhmsz").contains(c))
            return false;
    }
    return placeholder;
}

QString formatNumber(double value, const QString &format)
{
    if (!std::isfinite(value))
        return {};
    const QStringList sections = format.split(QLatin1Char(';'));
    QString f = sections.value(0);
    bool signInFormat = false;
    // A non-empty second section serves negatives and then carries its own sign; a non-empty third
    // section serves an exact zero.
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty()) {
        f = sections.at(1);
        signInFormat = true;
    } else if (value == 0 && sections.size() > 2 && !sections.at(2).isEmpty()) {
        f = sections.at(2);
    }

    // The digit body runs from the first placeholder, or a point just before one, to the last
    // placeholder, point or comma after it. The text around the body is kept as prefix and suffix,
    // as in 'Total: #,##0.00 pcs'.
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i);
        if (isPlaceholder(c) || ((c == QLatin1Char('.') || c == QLatin1Char(',')) && first >= 0)) {
            if (first < 0)
                first = i;
            last = i;
        } else if (c == QLatin1Char('.') && i + 1 < f.size() && isPlaceholder(f.at(i + 1))) {
            if (first < 0)
                first = i; // "#.##" may start with the point
            last = i;
        }
    }
    if (first < 0)
        return f; // no digits asked for: the format is printed as it is

    const QString prefix = f.left(first);
    const QString body = f.mid(first, last - first + 1);
    const QString suffix = f.mid(last + 1);
    // A % in the prefix or suffix scales the value by 100: 0.125 with '0.0%' prints '12.5%'.
    if (prefix.contains(QLatin1Char('%')) || suffix.contains(QLatin1Char('%')))
        value *= 100;

    const qsizetype dot = body.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? body : body.left(dot);
    const QString fracPart = dot < 0 ? QString() : body.mid(dot + 1);
    // Zeros in the integer part set the minimum digits, and a comma anywhere there turns on
    // grouping. Zeros in the fraction are the decimals always shown; zeros plus #s are the most
    // shown.
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const bool grouping = intPart.contains(QLatin1Char(','));
    const int minDec = std::min<int>(int(fracPart.count(QLatin1Char('0'))), MaxDecimals);
    const int maxDec = std::min<int>(
        int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#'))), MaxDecimals);

    const double magnitude = std::fabs(value);
    const QString digits = roundedDigits(magnitude, maxDec);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? digits : digits.left(point);
    QString decimals = point < 0 ? QString() : digits.mid(point + 1);
    // Trailing zeros beyond the required ones are dropped: 2.5 with '0.0##' prints '2.5', not
    // '2.500'.
    while (decimals.size() > minDec && decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    // zero records whether rounding left no non-zero digit, so -0.001 with '0.00' prints '0.00'
    // without a minus sign.
    bool zero = true;
    for (QChar c : whole + decimals)
        zero = zero && (c < QLatin1Char('1') || c > QLatin1Char('9'));
    // With no 0 in the integer part, a lone leading 0 is dropped, so 0.5 with '#.##' prints '.5'.
    // A result left with no digits at all prints '0'.
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    if (whole.size() < minInt)
        whole = whole.rightJustified(minInt, QLatin1Char('0'));
    if (grouping)
        whole = groupThousands(whole);
    QString number = whole;
    if (!decimals.isEmpty())
        number += QLatin1Char('.') + decimals;
    if (number.isEmpty())
        number = QStringLiteral("0");
    const bool negative = value < 0 && !signInFormat && !zero;
    return (negative ? QStringLiteral("-") : QString()) + prefix + number + suffix;
}

QString formatDate(const QDateTime &value, const QString &format)
{
    if (!value.isValid())
        return {};
    return value.toString(format);
}

// Integer and floating types and bools convert. Strings convert only when the trimmed text parses
// as a finite C-locale number, so ' 12.5 ' gives 12.5 but '1,234' fails. On failure *number is
// left unchanged.
bool toNumber(const QVariant &value, double *number)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        *number = value.toDouble();
        return true;
    case QMetaType::Bool:
        *number = value.toBool() ? 1 : 0;
        return true;
    case QMetaType::QString: {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            *number = d;
        return ok && std::isfinite(d);
    }
    default:
        return false;
    }
}

// Text reads as a date only in these shapes: its first 19 characters as date and time, with a
// space or a 'T' between them, so anything after the seconds is ignored; or exactly 10 characters
// as a date at midnight. Any other length fails.
bool toDateTime(const QVariant &value, QDateTime *dateTime)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        *dateTime = value.toDateTime();
        return dateTime->isValid();
    case QMetaType::QDate:
        *dateTime = QDateTime(value.toDate(), QTime(0, 0));
        return dateTime->isValid();
    case QMetaType::QString: {
        const QString s = value.toString().trimmed();
        QDateTime dt;
        if (s.size() >= 19) {
            dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!dt.isValid())
                dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        } else if (s.size() == 10) {
            dt = QDateTime(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        }
        if (dt.isValid())
            *dateTime = dt;
        return dt.isValid();
    }
    default:
        return false;
    }
}

// An empty format, or a value that does not fit the format's kind, falls back to plainText.
QString applyFormat(const QVariant &value, const QString &format)
{
    if (format.isEmpty())
        return plainText(value);
    if (isNumberFormat(format)) {
        double d = 0;
        if (toNumber(value, &d))
            return formatNumber(d, format);
    } else {
        QDateTime dt;
        if (toDateTime(value, &dt))
            return formatDate(dt, format);
    }
    return plainText(value);
}

} // namespace ReportFormat
