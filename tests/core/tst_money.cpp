/*
 * Tests Money, a fixed-point amount kept as a signed 64-bit count of ten-thousandths ("units").
 * Each `_data` function lists rows of inputs with the expected unit count or text, and QTest runs
 * the paired slot once per row: the slot fetches the row and checks one Money operation. The
 * operations are parsing text (accepted, or refused with the target left as it was), formatting
 * with half-away-from-zero rounding, conversion from double and QVariant, multiplication and
 * division to the nearest unit, and an exact running sum.
 */
#include "core/util/money.h"

#include <QTest>

#include <limits>

#include <cstdint>

// Money is the one place amounts are rounded; these tests pin its parsing, formatting and
// rounding so that totals computed anywhere in the program agree to the last ten-thousandth.
class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void parseAccepts_data();
    void parseAccepts();
    void parseRefuses_data();
    void parseRefuses();
    void toStringRounds_data();
    void toStringRounds();
    void fromDoubleRounds_data();
    void fromDoubleRounds();
    void fromVariant_data();
    void fromVariant();
    void times_data();
    void times();
    void dividedBy_data();
    void dividedBy();
    void sumIsExact();
};

void TestMoney::parseAccepts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("units");

    QTest::newRow("integer") << "123" << qint64(1230000);
    QTest::newRow("negative one decimal") << "-12.5" << qint64(-125000);
    QTest::newRow("thousands separators") << "1,234.5678" << qint64(12345678);
    // Five decimals are accepted here because the fifth is zero, so nothing is lost: 0.10000 is
    // 1000 units. Compare "1.23456", which parseRefuses rejects.
    QTest::newRow("trailing zeros beyond four decimals") << "0.10000" << qint64(1000);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("smallest unit") << "0.0001" << qint64(1);
    QTest::newRow("negative smallest unit") << "-0.0001" << qint64(-1);
    QTest::newRow("plus sign") << "+7.25" << qint64(72500);
    QTest::newRow("surrounding blanks") << "  42.5 " << qint64(425000);
    QTest::newRow("no integer part") << ".5" << qint64(5000);
    // 99999999999999.9999 is 999999999999999999 units, which is still below the signed 64-bit
    // limit of 9223372036854775807. The out-of-range row in parseRefuses is 10^15, which would
    // need 10^19 units.
    QTest::newRow("fourteen integer digits")
        << "99999999999999.9999" << qint64(999999999999999999LL);
}

void TestMoney::parseAccepts()
{
    QFETCH(QString, text);
    QFETCH(qint64, units);
    // The target starts at -777 units, a value no row expects. A parse that returned true without
    // writing the result would therefore fail the comparison.
    Money m = Money::fromUnits(-777);
    QVERIFY2(Money::parse(text, &m), qPrintable(text));
    QCOMPARE(m.units(), units);
}

void TestMoney::parseRefuses_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "   ";
    QTest::newRow("letters") << "abc";
    QTest::newRow("five significant decimals") << "1.23456";
    QTest::newRow("exponent") << "1e5";
    QTest::newRow("double minus") << "--1";
    QTest::newRow("sign only") << "-";
    QTest::newRow("point only") << ".";
    QTest::newRow("two points") << "1.2.3";
    QTest::newRow("inner blank") << "1 2";
    QTest::newRow("trailing letter") << "12a";
    // This row and the next are digits in Unicode terms but not ASCII digits, and both must be
    // refused.
    QTest::newRow("full-width digits") << QStringLiteral("１２");
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662");
    // Would not fit in 64 bits of ten-thousandths.
    QTest::newRow("out of range") << "1000000000000000";
}

void TestMoney::parseRefuses()
{
    QFETCH(QString, text);
    Money m = Money::fromUnits(-777);
    QVERIFY2(!Money::parse(text, &m), qPrintable(text));
    // A refused text leaves the target untouched.
    QCOMPARE(m.units(), qint64(-777));
}

void TestMoney::toStringRounds_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    QTest::newRow("4 decimals") << qint64(12345678) << 4 << "1234.5678";
    // 12345 units is 1.2345. Cutting to 3 decimals drops a 5, which rounds up to 1.235.
    QTest::newRow("3 decimals half up") << qint64(12345) << 3 << "1.235";
    QTest::newRow("2 decimals below half") << qint64(12349) << 2 << "1.23";
    QTest::newRow("2 decimals half") << qint64(12350) << 2 << "1.24";
    // 99500 units is 9.95. Rounding to one decimal carries into the integer part and gives 10.0.
    QTest::newRow("1 decimal carries") << qint64(99500) << 1 << "10.0";
    QTest::newRow("0 decimals half") << qint64(25000) << 0 << "3";
    QTest::newRow("0 decimals below half") << qint64(24999) << 0 << "2";
    QTest::newRow("negative half away from zero") << qint64(-12350) << 2 << "-1.24";
    QTest::newRow("negative 0 decimals half") << qint64(-25000) << 0 << "-3";
    QTest::newRow("negative below half") << qint64(-12349) << 2 << "-1.23";
    // -4 units is -0.0004, which rounds to zero at 3 decimals. The text must not keep the minus
    // sign.
    QTest::newRow("negative to zero, 3 decimals") << qint64(-4) << 3 << "0.000";
    QTest::newRow("negative to zero, 0 decimals") << qint64(-4999) << 0 << "0";
    // -5 units is -0.0005, exactly half of the last kept place. Rounding away from zero gives
    // -0.001.
    QTest::newRow("negative half of last place") << qint64(-5) << 3 << "-0.001";
    QTest::newRow("small negative keeps sign") << qint64(-1) << 4 << "-0.0001";
    QTest::newRow("zero") << qint64(0) << 4 << "0.0000";
    QTest::newRow("leading zeros in fraction") << qint64(10203) << 4 << "1.0203";
    // Decimals are clamped into 0..4: 6 prints four places. In the next row, -1 prints none, and
    // 1.5 rounds to 2.
    QTest::newRow("decimals above 4 clamp") << qint64(12345) << 6 << "1.2345";
    QTest::newRow("negative decimals clamp") << qint64(15000) << -1 << "2";
    QTest::newRow("largest parsed amount")
        << qint64(999999999999999999LL) << 4 << "99999999999999.9999";
}

void TestMoney::toStringRounds()
{
    QFETCH(qint64, units);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(Money::fromUnits(units).toString(decimals), text);
}

void TestMoney::fromDoubleRounds_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    // 1.005 is stored as 1.00499999999999989...; the amount meant is 1.005.
    QTest::newRow("1.005") << 1.005 << "1.0050";
    QTest::newRow("-1.005") << -1.005 << "-1.0050";
    // 0.1 + 0.2 evaluates to 0.30000000000000004 in double, which must still come out as exactly
    // 0.3000.
    QTest::newRow("0.1+0.2") << (0.1 + 0.2) << "0.3000";
    // Like 1.005, 2.675 is stored just below its decimal value, yet it must keep its last 5.
    QTest::newRow("2.675") << 2.675 << "2.6750";
    QTest::newRow("half of last place") << 0.00005 << "0.0001";
    QTest::newRow("negative half of last place") << -0.00005 << "-0.0001";
    QTest::newRow("fifth decimal rounds up") << 1.23456 << "1.2346";
    // -0.00004 rounds to 0 units. Zero prints without a sign, as it also does for the -0.0 row
    // below.
    QTest::newRow("tiny negative is zero, not -0") << -0.00004 << "0.0000";
    QTest::newRow("negative zero") << -0.0 << "0.0000";
    QTest::newRow("price times three") << 19.99 * 3 << "59.9700";
    QTest::newRow("large") << 123456789012.34 << "123456789012.3400";
    // Exactly representable doubles whose count of ten-thousandths is beyond 2^53: the amount
    // must not pick up digits from rounding the scaled product.
    QTest::newRow("fourteen integer digits, half") << 12345678901234.5 << "12345678901234.5000";
    QTest::newRow("fifteen integer digits") << 123456789012345.0 << "123456789012345.0000";
    // Beyond what Money holds (an expression's 1e300, a server's 'NaN' or 'Infinity'): the
    // nearest end of the range, and no amount for not a number.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0.0000";
    // Infinity, 1e300 and 9.3e14 all come out as the same end amount rather than wrapping to an
    // arbitrary value. Minus infinity and -1e300 give its negative.
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "922337203685476.0000";
    QTest::newRow("minus infinity")
        << -std::numeric_limits<double>::infinity() << "-922337203685476.0000";
    QTest::newRow("1e300") << 1e300 << "922337203685476.0000";
    QTest::newRow("-1e300") << -1e300 << "-922337203685476.0000";
    QTest::newRow("just past the range") << 9.3e14 << "922337203685476.0000";
}

void TestMoney::fromDoubleRounds()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(Money::fromDouble(value).toString(4), text);
}

void TestMoney::fromVariant_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("units");

    QTest::newRow("numeric text") << QVariant(QStringLiteral("12.3400")) << qint64(123400);
    QTest::newRow("negative numeric text") << QVariant(QStringLiteral("-0.5")) << qint64(-5000);
    // A NUMERIC column with more decimals than an amount holds is rounded, not dropped.
    QTest::newRow("text with five decimals") << QVariant(QStringLiteral("1.23456")) << qint64(12346);
    QTest::newRow("int") << QVariant(int(7)) << qint64(70000);
    QTest::newRow("negative int") << QVariant(int(-3)) << qint64(-30000);
    QTest::newRow("long long") << QVariant(qlonglong(10000000000LL)) << qint64(100000000000000LL);
    QTest::newRow("double") << QVariant(2.5) << qint64(25000);
    QTest::newRow("double needing rounding") << QVariant(1.005) << qint64(10050);
    // An invalid variant, a null double, a null string and non-numeric text all give zero units
    // rather than an error.
    QTest::newRow("invalid") << QVariant() << qint64(0);
    QTest::newRow("null double") << QVariant(QMetaType::fromType<double>()) << qint64(0);
    QTest::newRow("null string") << QVariant(QMetaType::fromType<QString>()) << qint64(0);
    QTest::newRow("text that is no number") << QVariant(QStringLiteral("abc")) << qint64(0);
}

void TestMoney::fromVariant()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, units);
    QCOMPARE(Money::fromVariant(value).units(), units);
}

void TestMoney::times_data()
{
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<qint64>("product");

    QTest::newRow("exact") << qint64(25000) << qint64(40000) << qint64(100000);
    // 1.5 * 2.3333 = 3.49995 -> 3.5000
    QTest::newRow("half rounds up") << qint64(15000) << qint64(23333) << qint64(35000);
    QTest::newRow("half rounds away from zero")
        << qint64(-15000) << qint64(23333) << qint64(-35000);
    QTest::newRow("both negative") << qint64(-15000) << qint64(-23333) << qint64(35000);
    // 0.0001 * 0.4 = 0.00004 -> 0
    QTest::newRow("below half") << qint64(1) << qint64(4000) << qint64(0);
    QTest::newRow("below half negative") << qint64(-1) << qint64(4000) << qint64(0);
    QTest::newRow("times zero") << qint64(123456) << qint64(0) << qint64(0);
    // 1,000,000 * 1,000,000: the product of the unit counts does not fit 64 bits.
    QTest::newRow("large factors")
        << qint64(10000000000LL) << qint64(10000000000LL) << qint64(10000000000000000LL);
}

void TestMoney::times()
{
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(qint64, product);
    // The expected product is a·b/10000 rounded half away from zero. For example, 15000·23333 =
    // 349995000, and /10000 gives 34999.5, which rounds to 35000.
    QCOMPARE(Money::fromUnits(a).times(Money::fromUnits(b)).units(), product);
}

void TestMoney::dividedBy_data()
{
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<qint64>("quotient");

    QTest::newRow("exact") << qint64(100000) << qint64(40000) << qint64(25000);
    // The quotient is a·10000/b to the nearest unit. Here 100000·10000/30000 = 33333.33, which
    // gives 33333; the next row's 66666.67 gives 66667.
    QTest::newRow("10/3") << qint64(100000) << qint64(30000) << qint64(33333);
    QTest::newRow("20/3 rounds up") << qint64(200000) << qint64(30000) << qint64(66667);
    QTest::newRow("-20/3") << qint64(-200000) << qint64(30000) << qint64(-66667);
    QTest::newRow("20/-3") << qint64(200000) << qint64(-30000) << qint64(-66667);
    QTest::newRow("-20/-3") << qint64(-200000) << qint64(-30000) << qint64(66667);
    // 0.0001 / 2 = 0.00005: half of the last place, away from zero.
    QTest::newRow("half") << qint64(1) << qint64(20000) << qint64(1);
    QTest::newRow("negative half") << qint64(-1) << qint64(20000) << qint64(-1);
    // Division by zero yields zero units for any dividend, including zero.
    QTest::newRow("by zero") << qint64(123456) << qint64(0) << qint64(0);
    QTest::newRow("negative by zero") << qint64(-123456) << qint64(0) << qint64(0);
    QTest::newRow("zero by zero") << qint64(0) << qint64(0) << qint64(0);
    // Dividing a large total by a small quantity: the intermediate exceeds 64 bits.
    QTest::newRow("large dividend")
        << qint64(900000000000000000LL) << qint64(20000) << qint64(450000000000000000LL);
}

void TestMoney::dividedBy()
{
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(qint64, quotient);
    QCOMPARE(Money::fromUnits(a).dividedBy(Money::fromUnits(b)).units(), quotient);
}

void TestMoney::sumIsExact()
{
    // 100,000 amounts 0.0001, 0.0002 ... 9.9999, 0.0001 ... read from text as the program
    // reads typed amounts, summed as Money, against the same sum in integer ten-thousandths.
    Money total;
    std::int64_t expected = 0;
    for (int i = 0; i < 100000; ++i) {
        // units runs 1..99999 and then wraps to 1 at i = 99999. That gives 100000 values whose sum
        // is 4999950000 + 1 = 4999950001 units, which is the 499995.0001 checked below.
        const std::int64_t units = i % 99999 + 1;
        // This builds "integer.four-digit fraction", zero-padding the fraction so its leading
        // zeros survive: 5 units becomes "0.0005" and 12345 becomes "1.2345".
        const QString text = QStringLiteral("%1.%2")
                                 .arg(units / 10000)
                                 .arg(units % 10000, 4, 10, QLatin1Char('0'));
        Money m;
        QVERIFY2(Money::parse(text, &m), qPrintable(text));
        total += m;
        expected += units;
    }
    QCOMPARE(total.units(), expected);
    QCOMPARE(total.toString(4), QStringLiteral("499995.0001"));
    // Subtracting back in the other order returns exactly to zero.
    for (int i = 0; i < 100000; ++i)
        total -= Money::fromUnits(i % 99999 + 1);
    QVERIFY(total.isZero());
}

// QTEST_GUILESS_MAIN gives a main that runs every slot without creating a GUI application.
QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
