/*
 * Implements Money's conversions, parsing, text output and rounding arithmetic on integer
 * ten-thousandths. Every rounding step goes through roundedQuotient, which rounds half away from
 * zero. The dividend is widened to 128 bits first, so products and scaled dividends cannot
 * overflow before the division.
 */
#include "money.h"

#include <cmath>
#include <limits>

namespace {

std::int64_t roundedQuotient(__int128 num, __int128 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const __int128 half = den / 2;
    // Half of the divisor is added to the magnitude before truncating: 15/10 gives 2, and -15/10
    // gives -2. A negative divisor is flipped first, so only the sign of num matters here.
    const __int128 q = num >= 0 ? (num + half) / den : -((-num + half) / den);
    return static_cast<std::int64_t>(q);
}

} // namespace

Money Money::fromDouble(double value)
{
    // Converting a double the units cannot hold to an integer is undefined: not a number is
    // no amount, anything beyond the range is its nearest end.
    constexpr std::int64_t maxWhole = std::numeric_limits<std::int64_t>::max() / Scale - 1;
    if (std::isnan(value))
        return {};
    if (std::fabs(value) >= double(maxWhole))
        return fromUnits((value < 0 ? -maxWhole : maxWhole) * Scale);
    // Whole part and fraction apart: value * Scale alone loses digits past 2^53.
    double whole = 0;
    const double frac = std::modf(value, &whole);
    // llround rounds the fraction half away from zero. For -1.23456, the whole part -1 gives
    // -10000 and llround(-2345.6) gives -2346, for -12346 units.
    return fromUnits(static_cast<std::int64_t>(whole) * Scale
                     + static_cast<std::int64_t>(std::llround(frac * Scale)));
}

bool Money::parseStrict(const QString &text, Money *out)
{
    // Rejected here because parse would silently strip the comma.
    if (text.contains(QLatin1Char(',')))
        return false;
    return parse(text, out);
}

bool Money::parse(const QString &text, Money *out)
{
    QString t = text.trimmed();
    // Commas anywhere are removed, so "1,2,3" reads as 123.
    t.remove(QLatin1Char(','));
    if (t.isEmpty())
        return false;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.front() == QLatin1Char('-');
        t.remove(0, 1);
    }
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? t : t.left(dot);
    QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    // "" and "." are not numbers, but ".5" and "5." are.
    if (whole.isEmpty() && frac.isEmpty())
        return false;
    for (QChar c : whole + frac) {
        // QChar::isDigit also accepts digits of other scripts. The code check keeps only ASCII 0
        // to 9.
        if (!c.isDigit() || c.unicode() > '9')
            return false;
    }
    // Zeros past the fourth decimal are dropped: "1.23450" is accepted as 1.2345, while "1.23456"
    // fails.
    while (frac.size() > 4 && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // At most 14 whole digits keeps the value times Scale below 10^18, within int64.
    if (frac.size() > 4 || whole.size() > 14)
        return false;
    // Padded on the right, so "1.5" becomes 1 × 10000 + 5000 units.
    frac = frac.leftJustified(4, QLatin1Char('0'));
    const std::int64_t units = (whole.isEmpty() ? 0 : whole.toLongLong()) * Scale + frac.toLongLong();
    if (out)
        *out = fromUnits(negative ? -units : units);
    return true;
}

Money Money::fromVariant(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QString: {
        Money m;
        if (parse(value.toString(), &m))
            return m;
        return fromDouble(value.toString().toDouble());
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromInt(value.toLongLong());
    default:
        return fromDouble(value.toDouble());
    }
}

QString Money::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    std::int64_t div = 1;
    for (int i = decimals; i < 4; ++i)
        div *= 10;
    // For 12345 units at 2 decimals, div is 100 and the quotient is 123, giving "1.23". For -5
    // units the quotient rounds to 0, so the result is "0.00" with no minus sign.
    const std::int64_t scaled = roundedQuotient(m_units, div);
    const bool negative = scaled < 0;
    const std::uint64_t mag = negative ? std::uint64_t(-scaled) : std::uint64_t(scaled);
    std::uint64_t pow = 1;
    for (int i = 0; i < decimals; ++i)
        pow *= 10;
    QString s = QString::number(mag / pow);
    if (decimals > 0)
        s += QLatin1Char('.') + QString::number(mag % pow).rightJustified(decimals, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + s : s;
}

QString Money::shortString() const
{
    // toString(4) always has four decimals, so chopping zeros stops at the dot: "2.5000" becomes
    // "2.5", and "10.0000" becomes "10." and then "10".
    QString s = toString(4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

Money Money::times(Money factor) const
{
    // 2.5 × 3 is 25000 × 30000 / 10000, which is 75000 units, or 7.5.
    return fromUnits(roundedQuotient(__int128(m_units) * factor.m_units, Scale));
}

Money Money::rounded(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    std::int64_t div = 1;
    for (int i = decimals; i < 4; ++i)
        div *= 10;
    // rounded(2) of 12355 units gives (12355 + 50) / 100 = 124, times 100, which is 1.24.
    return fromUnits(roundedQuotient(m_units, div) * div);
}

Money Money::dividedBy(Money divisor) const
{
    if (divisor.m_units == 0)
        return {};
    // The dividend is scaled first: 10 / 3 is 100000 × 10000 / 30000, which is 33333 units after
    // rounding, or 3.3333.
    return fromUnits(roundedQuotient(__int128(m_units) * Scale, divisor.m_units));
}
