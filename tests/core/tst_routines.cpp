/*
 * Table-driven checks of the shared helpers: amounts spelt out in Chinese capital numerals,
 * splitting of "code)text" entries, cutting an SQL statement at its WHERE, checking date text,
 * finding a month's last day, and raw writes to a printer port or file. QTest runs each slot once
 * per row added by the _data slot of the same name, and the slot fetches the row's columns by
 * name. Each amount is spelt twice, once from a double and once from exact units at ten thousand
 * units per yuan, and both must give the same text. The port tests write inside a QTemporaryDir,
 * so nothing is left behind.
 */
#include "core/util/money.h"
#include "core/util/routines.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

class TestRoutines : public QObject
{
    Q_OBJECT

private slots:
    void smallToBig_data();
    void smallToBig();
    void textBeforeAfter_data();
    void textBeforeAfter();
    void codeToInt_data();
    void codeToInt();
    void parts_data();
    void parts();
    void stripWhere_data();
    void stripWhere();
    void isDateText_data();
    void isDateText();
    void monthLastDayOfEveryFebruaryDay();
    void monthLastDay_data();
    void monthLastDay();
    void writeToPortWritesFile();
    void writeToPortDevice();
    void writeToPortMissingFolder();
};

void TestRoutines::smallToBig_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<qint64>("units"); // the same amount held exactly
    QTest::addColumn<QString>("big");

    // Every integer digit keeps its place character even when it is zero, as 100.5 gives 壹佰零拾零元,
    // and jiao and fen are always written, so zero reads 零元零角零分.
    QTest::newRow("zero") << 0.0 << qint64(0) << QStringLiteral("零元零角零分");
    QTest::newRow("one fen") << 0.01 << qint64(100) << QStringLiteral("零元零角壹分");
    // Rounding is to the fen: 0.004 is under half a fen and drops to nothing.
    QTest::newRow("under half a fen") << 0.004 << qint64(40) << QStringLiteral("零元零角零分");
    QTest::newRow("100.5") << 100.5 << qint64(1005000) << QStringLiteral("壹佰零拾零元伍角零分");
    // 1234.567 keeps two decimals, .567 rounding up to .57, which is 伍角柒分.
    QTest::newRow("third decimal rounds")
        << 1234.567 << qint64(12345670) << QStringLiteral("壹千贰佰叁拾肆元伍角柒分");
    // A negative amount is spelt as its absolute value with 负 in front, and -0.5 still keeps its
    // 零元.
    QTest::newRow("negative") << -0.5 << qint64(-5000) << QStringLiteral("负零元伍角零分");
    QTest::newRow("negative thousands")
        << -1234.5 << qint64(-12345000) << QStringLiteral("负壹千贰佰叁拾肆元伍角零分");
    // 1.005 is stored just below 1.005; the amount meant rounds up to 1.01.
    QTest::newRow("1.005") << 1.005 << qint64(10050) << QStringLiteral("壹元零角壹分");
    // 0.995 rounds up to 1.00, so the carry reaches the yuan place and leaves jiao and fen at
    // zero.
    QTest::newRow("rounding carries into yuan")
        << 0.995 << qint64(9950) << QStringLiteral("壹元零角零分");
    // 100000000 has nine integer digits; 亿 marks the ninth, and the eight places after it restart
    // at 千 and 万.
    QTest::newRow("one hundred million")
        << 100000000.0 << qint64(1000000000000LL)
        << QStringLiteral("壹亿零千零佰零拾零万零千零佰零拾零元零角零分");
    QTest::newRow("twelve integer digits")
        << 123456789012.34 << qint64(1234567890123400LL)
        << QStringLiteral("壹千贰佰叁十肆亿伍千陆佰柒拾捌万玖千零佰壹拾贰元叁角肆分");
    // Digits above the hundred-billions place all take 千.
    QTest::newRow("thirteen integer digits")
        << 1234567890123.0 << qint64(12345678901230000LL)
        << QStringLiteral("壹千贰千叁佰肆十伍亿陆千柒佰捌拾玖万零千壹佰贰拾叁元零角零分");
    // 1234567890123450000 units is still under the qint64 limit of about 9.22e18, so the exact
    // path can carry fifteen integer digits.
    QTest::newRow("fifteen integer digits")
        << 123456789012345.0 << qint64(1234567890123450000LL)
        << QStringLiteral("壹千贰千叁千肆千伍佰陆十柒亿捌千玖佰零拾壹万贰千叁佰肆拾伍元零角零分");
}

void TestRoutines::smallToBig()
{
    QFETCH(double, amount);
    QFETCH(qint64, units);
    QFETCH(QString, big);
    QCOMPARE(SmallToBig(amount), big);
    // The exact path has to agree with the double path, including the 1.005 row where the double
    // is stored just below the amount meant.
    QCOMPARE(SmallToBig(Money::fromUnits(units)), big);
}

void TestRoutines::textBeforeAfter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    // Without the separator both halves come back empty, not the whole text.
    QTest::newRow("no separator") << QStringLiteral("总仓") << ")" << "" << "";
    QTest::newRow("empty text") << "" << ")" << "" << "";
    QTest::newRow("coded entry") << QStringLiteral("3)总仓") << ")" << "3" << QStringLiteral("总仓");
    // Only the first occurrence splits, so the part after it may still hold separators.
    QTest::newRow("first occurrence only") << "a)b)c" << ")" << "a" << "b)c";
    QTest::newRow("separator first") << ")x" << ")" << "" << "x";
    QTest::newRow("separator last") << "x)" << ")" << "x" << "";
    // A separator of several characters is skipped whole: after "key", both the colon and the
    // blank are dropped.
    QTest::newRow("longer separator") << "key: a: b" << ": " << "key" << "a: b";
}

void TestRoutines::textBeforeAfter()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QCOMPARE(TextBefore(text, separator), before);
    QCOMPARE(TextAfter(text, separator), after);
}

void TestRoutines::codeToInt_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<int>("code");

    // The code is read from the text before the first ')', so anything after it, including a third
    // part, does not matter.
    QTest::newRow("coded") << "12)x" << false << 12;
    QTest::newRow("zero code") << QStringLiteral("0)默认") << false << 0;
    QTest::newRow("three parts") << QStringLiteral("7)工商银行)6222") << false << 7;
    // No ')' at all, empty text included, gives -1 without throwing.
    QTest::newRow("no bracket") << "x" << false << -1;
    QTest::newRow("empty") << "" << false << -1;
    // Text before ')' that is not a whole number, whether letters, nothing or a decimal, throws
    // std::invalid_argument rather than returning a value.
    QTest::newRow("letters") << "ab)x" << true << 0;
    QTest::newRow("empty code") << ")x" << true << 0;
    QTest::newRow("decimal code") << "1.5)x" << true << 0;
}

void TestRoutines::codeToInt()
{
    QFETCH(QString, entry);
    QFETCH(bool, throws);
    QFETCH(int, code);
    if (throws) {
        // The row fails if no exception or one of another type escapes; the code column is only
        // read on rows that do not throw.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, CodeToInt(entry));
    } else {
        QCOMPARE(CodeToInt(entry), code);
    }
}

void TestRoutines::parts_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("third");

    QTest::newRow("three parts")
        << QStringLiteral("1)工商银行)6222") << QStringLiteral("工商银行") << "6222";
    // The second part is only reported when a third exists: with a single ')' both results are
    // empty.
    QTest::newRow("two parts") << QStringLiteral("1)工商银行") << "" << "";
    QTest::newRow("one part") << "abc" << "" << "";
    QTest::newRow("empty") << "" << "" << "";
    // Parts between two consecutive ')' are empty strings, not skipped, so the third part is still
    // found.
    QTest::newRow("empty middle") << "1))6222" << "" << "6222";
    QTest::newRow("empty third") << "1)a)" << "a" << "";
}

void TestRoutines::parts()
{
    QFETCH(QString, entry);
    QFETCH(QString, second);
    QFETCH(QString, third);
    QCOMPARE(SecondPart(entry), second);
    QCOMPARE(ThirdPart(entry), third);
}

void TestRoutines::stripWhere_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("stripped");

    // When a WHERE is found, in any case, the text before the first one comes back upper-cased
    // with its trailing blank.
    QTest::newRow("lower case where") << "select * from t where a=1" << "SELECT * FROM T ";
    QTest::newRow("mixed case where") << "Select a From t Where a=1" << "SELECT A FROM T ";
    // The cut is at the first WHERE, so a subquery's own WHERE never survives.
    QTest::newRow("first where of a subquery")
        << "select * from t WHERE x in (select y from u where z=1)" << "SELECT * FROM T ";
    // Without a WHERE the text is returned exactly as given, its case included.
    QTest::newRow("no where") << "select * from t" << "select * from t";
    QTest::newRow("no where, case kept") << "Select a From t Order By a" << "Select a From t Order By a";
    QTest::newRow("empty") << "" << "";
}

void TestRoutines::stripWhere()
{
    QFETCH(QString, sql);
    QFETCH(QString, stripped);
    QCOMPARE(StripWhere(sql), stripped);
}

void TestRoutines::isDateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isDate");

    // Only four-digit year, month and day joined by '-' count, and they must name a real calendar
    // day.
    QTest::newRow("leap day") << "2024-02-29" << true;
    QTest::newRow("not a leap year") << "2023-02-29" << false;
    // Blanks around the date are trimmed first, but anything else after it, such as a time, is
    // refused.
    QTest::newRow("surrounding blanks") << " 2024-03-05 " << true;
    QTest::newRow("slashes") << "2024/03/05" << false;
    QTest::newRow("letters") << "abc" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << "   " << false;
    QTest::newRow("month 13") << "2024-13-01" << false;
    QTest::newRow("month 0") << "2024-00-10" << false;
    QTest::newRow("day 31 in April") << "2024-04-31" << false;
    QTest::newRow("with a time") << "2024-03-05 10:00" << false;
    QTest::newRow("two-digit year") << "24-03-05" << false;
    QTest::newRow("day first") << "05-03-2024" << false;
}

void TestRoutines::isDateText()
{
    QFETCH(QString, text);
    QFETCH(bool, isDate);
    QCOMPARE(IsDateText(text), isDate);
}

void TestRoutines::monthLastDayOfEveryFebruaryDay()
{
    // The loop visits 2024-02-01 to 02-29; after the 29th, addDays moves into March and the loop
    // ends, so 29 days are checked.
    for (QDate d(2024, 2, 1); d.month() == 2; d = d.addDays(1))
        QCOMPARE(MonthLastDay(d), QDate(2024, 2, 29));
}

void TestRoutines::monthLastDay_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("last");

    QTest::newRow("december") << QDate(2023, 12, 15) << QDate(2023, 12, 31);
    QTest::newRow("february, common year") << QDate(2023, 2, 10) << QDate(2023, 2, 28);
    QTest::newRow("february 2000") << QDate(2000, 2, 1) << QDate(2000, 2, 29);
    QTest::newRow("february 1900") << QDate(1900, 2, 1) << QDate(1900, 2, 28);
    QTest::newRow("already last day") << QDate(2024, 4, 30) << QDate(2024, 4, 30);
    QTest::newRow("31-day month") << QDate(2024, 1, 31) << QDate(2024, 1, 31);
    // A null date and one QDate itself rejects, like 30 February 2023, both give an invalid
    // result.
    QTest::newRow("invalid") << QDate() << QDate();
    QTest::newRow("impossible date") << QDate(2023, 2, 30) << QDate();
}

void TestRoutines::monthLastDay()
{
    QFETCH(QDate, date);
    QFETCH(QDate, last);
    const QDate got = MonthLastDay(date);
    // Validity is compared first, and the dates only when a valid result is expected.
    QCOMPARE(got.isValid(), last.isValid());
    if (last.isValid())
        QCOMPARE(got, last);
}

void TestRoutines::writeToPortWritesFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("LPT1.txt"));

    // Printer control bytes and a NUL go out unchanged.
    const QByteArray data = QByteArray("\x1B@") + QByteArray(1, '\0')
                            + QStringLiteral("合计 12.50\r\n").toUtf8() + "\x0C";
    QString error;
    QVERIFY2(WriteToPort(path, data, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file is opened without the Text flag, so the raw bytes are compared and any translation
    // or cut at the NUL would show.
    QCOMPARE(f.readAll(), data);
    f.close();

    // Writing again to a file replaces what was there.
    QVERIFY(WriteToPort(path, "short", &error));
    // f was closed above, so it can be opened again; the five bytes must replace the longer
    // content, not just overwrite its start.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("short"));
}

void TestRoutines::writeToPortDevice()
{
    QString error;
    // /dev/null is a device node, not a regular file, and writing to it must still report success.
    QVERIFY2(WriteToPort(QStringLiteral("/dev/null"), "ticket", &error), qPrintable(error));
}

void TestRoutines::writeToPortMissingFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder "missing" is never made, so the file cannot be opened.
    const QString path = dir.filePath(QStringLiteral("missing/LPT1"));
    QString error;
    // The failure shows in the return value and in the error text, and no file is created.
    QVERIFY(!WriteToPort(path, "ticket", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(path));
    // The error text is optional for callers that only want the outcome.
    QVERIFY(!WriteToPort(path, "ticket", nullptr));
}

QTEST_GUILESS_MAIN(TestRoutines)
#include "tst_routines.moc"
