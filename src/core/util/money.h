#pragma once

#include <QString>
#include <QVariant>

#include <compare>
#include <cstdint>

// An amount exact to four decimals, held as an integer count of ten-thousandths.
// All money arithmetic of the program goes through this type; doubles only appear at the
// edges (reading a REAL column, a user's typed text) and are rounded once, here.
class Money
{
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t tenThousandths)
    {
        Money m;
        m.m_units = tenThousandths;
        return m;
    }
    static constexpr Money fromInt(std::int64_t whole) { return fromUnits(whole * Scale); }
    // Rounds half away from zero to the nearest ten-thousandth. Not a number gives zero, an
    // amount beyond what Money holds (about 9.2e14) the largest whole amount of its sign.
    static Money fromDouble(double value);
    // Parses "123", "-12.5", "1,234.5678"; false when the text is not a number or has more
    // than four decimals that are not zeros.
    static bool parse(const QString &text, Money *out);
    // The same without thousands separators: "1,5" is not a number here (it is 1.5 in much of
    // the world, and must never become 15).
    static bool parseStrict(const QString &text, Money *out);
    // Reads a database value: a NUMERIC arrives as text (high precision), a REAL as double.
    static Money fromVariant(const QVariant &value);

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / Scale; }
    // Plain decimal text with exactly `decimals` places (0..4), rounded half away from zero.
    QString toString(int decimals = 4) const;
    // The shortest decimal form: "10", "2.5", "0.85".
    QString shortString() const;

    constexpr Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    constexpr Money operator-() const { return fromUnits(-m_units); }
    Money &operator+=(Money o)
    {
        m_units += o.m_units;
        return *this;
    }
    Money &operator-=(Money o)
    {
        m_units -= o.m_units;
        return *this;
    }
    // Product with a quantity or a rate, rounded to four decimals.
    Money times(Money factor) const;
    // Rounded to `decimals` places (0..4), half away from zero.
    Money rounded(int decimals) const;
    // Quotient, rounded to four decimals; zero when the divisor is zero (an empty cost pool
    // has a cost price of 0).
    Money dividedBy(Money divisor) const;

    constexpr auto operator<=>(const Money &) const = default;
    constexpr bool isZero() const { return m_units == 0; }

private:
    std::int64_t m_units = 0;
};
