/*
 * Checks the report expression language and the value formatting that bills print with.
 * initTestCase builds one fixed data set, and the data-driven evaluate and errors rows run
 * evaluateText on it. Each text mixes literal parts with bracketed expressions. A good row must
 * leave the error empty and match the expected text exactly, and a bad row must return a null
 * string with an error that contains the given phrase. numberFormat, dateFormat and plainText call
 * ReportFormat directly. The last three tests check exact money sums, aggregates limited to one
 * page's rows through a compiled TextTemplate, and the list of standard variables. Many expected
 * texts are worked out from the values in initTestCase, so changing that data changes them.
 */
#include "core/app/appstate.h"
#include "core/util/routines.h"
#include "report/reportdata.h"
#include "report/reportexpression.h"
#include "report/reportformat.h"

#include <QTest>

class TestExpression : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void evaluate_data();
    void evaluate();
    void errors_data();
    void errors();
    void numberFormat_data();
    void numberFormat();
    void dateFormat_data();
    void dateFormat();
    void plainText_data();
    void plainText();
    void sumIsExact();
    void pageFooterRange();
    void standardVariables();

private:
    // Filled once in initTestCase and read by the rows of evaluate and errors.
    ReportData m_data;
};

void TestExpression::initTestCase()
{
    // The header has one row. Note is null, to show a null prints as nothing. InputDate is text,
    // to show date text is parsed before it is formatted.
    auto header = std::make_shared<ReportTable>(QStringList{
        QStringLiteral("BillCode"), QStringLiteral("dDate"), QStringLiteral("BillMoney"),
        QStringLiteral("InputDate"), QStringLiteral("IsSH"), QStringLiteral("Note")});
    header->addRow({QStringLiteral("JH20240301001"), QDate(2024, 3, 1), 1234.5,
                    QStringLiteral("2024-03-01 08:05:09"), true, QVariant()});
    // SpMoney sums to 20.1 + 20.2 + 20.1 = 60.4, and so does SpQty * SpPrice, row by row: 2 *
    // 10.05 + 1 * 20.2 + 3 * 6.7. "Sp Note" contains a space, so it has to be quoted, and it has
    // one null.
    auto lines = std::make_shared<ReportTable>(
        QStringList{QStringLiteral("SpName"), QStringLiteral("SpQty"), QStringLiteral("SpPrice"),
                    QStringLiteral("SpMoney"), QStringLiteral("Sp Note")});
    lines->addRow({QStringLiteral("衬衫"), 2, 10.05, 20.1, QStringLiteral("甲")});
    lines->addRow({QStringLiteral("长裤"), 1, 20.2, 20.2, QVariant()});
    lines->addRow({QStringLiteral("外套"), 3, 6.7, 20.1, QStringLiteral("丙")});
    m_data.setDataSet(QStringLiteral("主表"), header);
    m_data.setDataSet(QStringLiteral("从表"), lines);
    // A data set with a column but no rows, for COUNT giving 0.
    m_data.setDataSet(QStringLiteral("空表"),
                      std::make_shared<ReportTable>(QStringList{QStringLiteral("MyName")}));
    // SumRow 10 and RecordCount 3 produce "10/3", and "sumrow - recordcount" produces 7.
    m_data.setVariable(ReportVariables::SoftwareCategory, QStringLiteral("SumRow"), 10);
    m_data.setVariable(ReportVariables::SoftwareCategory, QStringLiteral("RecordCount"), 3);
    // The name contains single quotes, double quotes and brackets, to show that a variable's value
    // is inserted as text and is not parsed again.
    m_data.setVariable(ReportVariables::CompanyCategory, QStringLiteral("CompanyName"),
                       QStringLiteral("米瑞洛's \"服饰\" [总店]"));
    // Fixes what [Date], [Time], Date() and Now() return, so those rows do not depend on the
    // clock.
    m_data.setPrintTime(QDateTime(QDate(2024, 3, 2), QTime(14, 5, 6)));
}

void TestExpression::evaluate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("literal") << QStringLiteral("采购进货单") << QStringLiteral("采购进货单");
    QTest::newRow("field") << QStringLiteral("单号：[主表.BillCode]")
                           << QStringLiteral("单号：JH20240301001");
    QTest::newRow("field in any case")
        << QStringLiteral("[主表.billcode]") << QStringLiteral("JH20240301001");
    QTest::newRow("quoted field name")
        << QStringLiteral("[从表.\"Sp Note\"]") << QStringLiteral("甲");
    // A null field prints as nothing, which leaves the angle brackets empty.
    QTest::newRow("null field") << QStringLiteral("<[主表.Note]>") << QStringLiteral("<>");
    QTest::newRow("date field") << QStringLiteral("[主表.dDate]") << QStringLiteral("2024-03-01");
    // A true flag prints as 是. plainText prints false as 否.
    QTest::newRow("flag field") << QStringLiteral("[主表.IsSH]") << QStringLiteral("是");
    QTest::newRow("sum") << QStringLiteral("合计：[SUM(从表.SpMoney)]")
                         << QStringLiteral("合计：60.4");
    QTest::newRow("sum of products")
        << QStringLiteral("[SUM(从表.SpQty * 从表.SpPrice)]") << QStringLiteral("60.4");
    QTest::newRow("sum formatted")
        << QStringLiteral("[FormatFloat('0.00', SUM(从表.SpMoney))]") << QStringLiteral("60.40");
    QTest::newRow("count data set") << QStringLiteral("[COUNT(从表)]") << QStringLiteral("3");
    // COUNT() with no argument counts the primary data set. Here that gives 3, the row count of
    // 从表, since 主表 has a single row.
    QTest::newRow("count primary") << QStringLiteral("[COUNT()]") << QStringLiteral("3");
    // Counting a field skips nulls: 甲 and 丙 are counted and the null is not, giving 2.
    QTest::newRow("count values") << QStringLiteral("[COUNT(从表.\"Sp Note\")]")
                                  << QStringLiteral("2");
    QTest::newRow("count empty set") << QStringLiteral("[COUNT(空表)]") << QStringLiteral("0");
    // 60.4 / 3 = 20.1333…, which the format cuts to 20.133.
    QTest::newRow("avg") << QStringLiteral("[FormatFloat('0.000', AVG(从表.SpMoney))]")
                         << QStringLiteral("20.133");
    QTest::newRow("min max") << QStringLiteral("[MIN(从表.SpPrice)]-[MAX(从表.SpPrice)]")
                             << QStringLiteral("6.7-20.2");
    // The expected text is built from SmallToBig itself, so this row checks the call inside a
    // template, not the wording of the capitals.
    QTest::newRow("small to big") << QStringLiteral("大写：[SmallToBig(主表.BillMoney)]")
                                  << QStringLiteral("大写：") + SmallToBig(1234.5);
    // Function names match in any case.
    QTest::newRow("small to big any case")
        << QStringLiteral("[smalltobig(100.5)]") << QStringLiteral("壹佰零拾零元伍角零分");
    QTest::newRow("small to big of a sum")
        << QStringLiteral("[SmallToBig(SUM(从表.SpMoney))]") << SmallToBig(60.4);
    QTest::newRow("date format") << QStringLiteral("[FormatDateTime('yyyy年MM月dd日', 主表.dDate)]")
                                 << QStringLiteral("2024年03月01日");
    QTest::newRow("date-time text")
        << QStringLiteral("[FormatDateTime('yyyy-MM-dd HH:mm', 主表.InputDate)]")
        << QStringLiteral("2024-03-01 08:05");
    QTest::newRow("print date") << QStringLiteral("[Date] [Time]")
                                << QStringLiteral("2024-03-02 14:05:06");
    QTest::newRow("now formatted")
        << QStringLiteral("[FormatDateTime('yyyy-MM-dd', Now())]") << QStringLiteral("2024-03-02");
    QTest::newRow("variables") << QStringLiteral("[SumRow]/[RecordCount]")
                               << QStringLiteral("10/3");
    QTest::newRow("variable any case")
        << QStringLiteral("[sumrow - recordcount]") << QStringLiteral("7");
    QTest::newRow("quotes in a company name")
        << QStringLiteral("[CompanyName]") << QStringLiteral("米瑞洛's \"服饰\" [总店]");
    // Evaluated outside a page render, Page# and TotalPages# are both 1 and Line# is 0.
    QTest::newRow("page") << QStringLiteral("第[Page#]页 共[TotalPages#]页")
                          << QStringLiteral("第1页 共1页");
    QTest::newRow("line") << QStringLiteral("[Line#]") << QStringLiteral("0");
    QTest::newRow("precedence") << QStringLiteral("[1 + 2 * 3]") << QStringLiteral("7");
    QTest::newRow("parentheses") << QStringLiteral("[(1 + 2) * 3]") << QStringLiteral("9");
    QTest::newRow("unary minus") << QStringLiteral("[-2 * -3]") << QStringLiteral("6");
    QTest::newRow("division") << QStringLiteral("[10 / 4]") << QStringLiteral("2.5");
    // div gives the whole quotient and mod the remainder: 17 = 3 * 5 + 2.
    QTest::newRow("div mod") << QStringLiteral("[17 div 5],[17 mod 5]") << QStringLiteral("3,2");
    // Division or mod by zero prints nothing instead of failing the evaluation.
    QTest::newRow("division by zero")
        << QStringLiteral("<[1 / 0]><[1 mod 0]>") << QStringLiteral("<><>");
    // The sum prints as 0.3 rather than the double's 0.30000000000000004.
    QTest::newRow("no float noise") << QStringLiteral("[0.1 + 0.2]") << QStringLiteral("0.3");
    QTest::newRow("joining") << QStringLiteral("['单据' + 主表.BillCode + '号']")
                             << QStringLiteral("单据JH20240301001号");
    // Inside a literal, two single quotes stand for one.
    QTest::newRow("quote doubled") << QStringLiteral("['it''s']") << QStringLiteral("it's");
    // A ] inside quotes does not close the expression.
    QTest::newRow("bracket in quotes") << QStringLiteral("[']']") << QStringLiteral("]");
    // "[[" prints a literal "[", and a "]" outside an expression is kept as it is.
    QTest::newRow("escaped bracket") << QStringLiteral("[[说明]") << QStringLiteral("[说明]");
    QTest::newRow("lone closing bracket") << QStringLiteral("a]b") << QStringLiteral("a]b");
    QTest::newRow("iif") << QStringLiteral("[IIF(主表.BillMoney > 1000, '大额', '小额')]")
                         << QStringLiteral("大额");
    QTest::newRow("and or not") << QStringLiteral(
                                       "[IIF((1 < 2) and not (2 <= 1) or false, 'y', 'n')]")
                                << QStringLiteral("y");
    QTest::newRow("text comparison")
        << QStringLiteral("[IIF(从表.SpName = '衬衫', 1, 0)]") << QStringLiteral("1");
    // dDate (2024-03-01) is before Date(), the print date 2024-03-02, so the result is 早.
    QTest::newRow("date comparison")
        << QStringLiteral("[IIF(主表.dDate < Date(), '早', '晚')]") << QStringLiteral("早");
    // Rounding goes half away from zero. 2.675 becomes 2.68 even though its double lies just below
    // 2.675, and -2.5 becomes -3.
    QTest::newRow("round half away")
        << QStringLiteral("[Round(2.675, 2)] [Round(-2.5)]") << QStringLiteral("2.68 -3");
    QTest::newRow("abs") << QStringLiteral("[Abs(-3.5)]") << QStringLiteral("3.5");
    // Length counts characters, so 衬衫 gives 2. Copy starts at 1, so Copy('abcdef', 2, 3) is bcd.
    QTest::newRow("strings")
        << QStringLiteral(
               "[Trim('  a b  "
               "')]|[UpperCase('ab')]|[LowerCase('CD')]|[Length('衬衫')]|[Copy('abcdef', 2, 3)]")
        << QStringLiteral("a b|AB|cd|2|bcd");
    // Copy with a start or count out of range gives empty text, not an error.
    QTest::newRow("copy out of range")
        << QStringLiteral("[Copy('abc', 10, 99)][Copy('abc', -5, -1)]") << QString();
    // Str drops trailing zeros, so 1.50 becomes 1.5.
    QTest::newRow("str") << QStringLiteral("[Str(1.50) + '元']") << QStringLiteral("1.5元");
    QTest::newRow("scientific") << QStringLiteral("[1.5e3]") << QStringLiteral("1500");
    // A product that overflows prints nothing, and so does SmallToBig of a huge amount.
    // FormatFloat still writes every digit of 1e20.
    QTest::newRow("huge product") << QStringLiteral("<[1e300 * 1e300]>") << QStringLiteral("<>");
    QTest::newRow("huge amount in capitals")
        << QStringLiteral("<[SmallToBig(1e300)]>") << QStringLiteral("<>");
    QTest::newRow("huge format") << QStringLiteral("[FormatFloat('0.00', 1e20)]")
                                 << QStringLiteral("100000000000000000000.00");
}

void TestExpression::evaluate()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QString error;
    const QString result = evaluateText(text, m_data, &error);
    // The error text is shown when the check fails, to explain which part went wrong.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(result, expected);
}

// Each message is only a fragment; errors checks it with contains, so the full wording can carry
// more context.
void TestExpression::errors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown field")
        << QStringLiteral("[从表.NoSuch]") << QStringLiteral("数据集“从表”没有字段“NoSuch”");
    QTest::newRow("unknown data set")
        << QStringLiteral("[明细.SpName]") << QStringLiteral("未知的数据集“明细”");
    QTest::newRow("unknown name") << QStringLiteral("[CompanyNam]")
                                  << QStringLiteral("未知的名称“CompanyNam”");
    // An unknown function is rejected by name, and its argument is never used.
    QTest::newRow("unknown function")
        << QStringLiteral("[Shell('rm -rf /')]") << QStringLiteral("未知的函数“Shell”");
    // Argument counts are checked per function, both too few and too many.
    QTest::newRow("too few arguments")
        << QStringLiteral("[SmallToBig()]") << QStringLiteral("参数个数不对");
    QTest::newRow("too many arguments")
        << QStringLiteral("[Abs(1, 2)]") << QStringLiteral("参数个数不对");
    QTest::newRow("incomplete") << QStringLiteral("[1 +]") << QStringLiteral("表达式不完整");
    QTest::newRow("left over") << QStringLiteral("[1 2]") << QStringLiteral("多余的内容");
    QTest::newRow("unclosed bracket")
        << QStringLiteral("合计：[SUM(从表.SpMoney)") << QStringLiteral("没有对应的“]”");
    // An open quote swallows the ], so the error reports a missing ] and not a missing quote.
    QTest::newRow("unclosed quote") << QStringLiteral("['abc]") << QStringLiteral("没有对应的“]”");
    QTest::newRow("missing parenthesis") << QStringLiteral("[(1 + 2]") << QStringLiteral("缺少“)”");
    QTest::newRow("empty") << QStringLiteral("[ ]") << QStringLiteral("表达式是空的");
    // Aggregates cannot be nested.
    QTest::newRow("nested aggregate")
        << QStringLiteral("[SUM(SUM(从表.SpMoney))]") << QStringLiteral("不能放在另一个汇总函数里");
    // A data set name alone is not a value, whether it stands by itself or inside arithmetic.
    QTest::newRow("data set as value")
        << QStringLiteral("[从表 + 1]") << QStringLiteral("不能当作值使用");
    QTest::newRow("bare data set") << QStringLiteral("[从表]") << QStringLiteral("不能当作值使用");
    // 1e999 is outside the double range and is rejected when parsed, unlike 1e300 * 1e300, which
    // evaluates and prints nothing.
    QTest::newRow("number too large")
        << QStringLiteral("[1e999]") << QStringLiteral("不是有效的数字");
    QTest::newRow("strange character")
        << QStringLiteral("[1 $ 2]") << QStringLiteral("无法识别的字符");
    QTest::newRow("field without name")
        << QStringLiteral("[从表.]") << QStringLiteral("缺少字段名");
    // With 100000 parentheses the text is rejected as too long, before its depth matters.
    QTest::newRow("deep parentheses")
        << QStringLiteral("[") + QString(100000, QLatin1Char('(')) + QStringLiteral("1") +
               QString(100000, QLatin1Char(')')) + QStringLiteral("]")
        << QStringLiteral("表达式太长");
    // 3000 parentheses are short enough but nest too deeply. 5000 unary minuses and 1000 nested
    // Abs calls hit the same depth limit.
    QTest::newRow("deep but short")
        << QStringLiteral("[") + QString(3000, QLatin1Char('(')) + QStringLiteral("1") +
               QString(3000, QLatin1Char(')')) + QStringLiteral("]")
        << QStringLiteral("嵌套太深");
    QTest::newRow("deep minus") << QStringLiteral("[") + QString(5000, QLatin1Char('-')) +
                                       QStringLiteral("1]")
                                << QStringLiteral("嵌套太深");
    QString chain = QStringLiteral("[1");
    for (int i = 0; i < 2000; ++i)
        chain += QStringLiteral("+1");
    // A flat chain of 2001 terms nests nothing, yet it is rejected as too complex.
    QTest::newRow("long chain") << chain + QStringLiteral("]") << QStringLiteral("表达式太复杂");
    QString calls = QStringLiteral("[");
    for (int i = 0; i < 1000; ++i)
        calls += QStringLiteral("Abs(");
    QTest::newRow("nested calls") << calls + QStringLiteral("1") + QString(1000, QLatin1Char(')')) +
                                         QStringLiteral("]")
                                  << QStringLiteral("嵌套太深");
}

void TestExpression::errors()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QString error;
    const QString result = evaluateText(text, m_data, &error);
    // A failed evaluation returns a null string, not just an empty one. That is how callers tell
    // it apart from a valid empty result such as the Copy row.
    QVERIFY(result.isNull());
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestExpression::numberFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    QTest::newRow("two decimals") << 1234.5 << QStringLiteral("0.00") << QStringLiteral("1234.50");
    QTest::newRow("grouping") << 1234567.891 << QStringLiteral("#,##0.00")
                              << QStringLiteral("1,234,567.89");
    QTest::newRow("negative grouping")
        << -1234.5 << QStringLiteral("#,##0.00") << QStringLiteral("-1,234.50");
    QTest::newRow("small grouped") << 12.0 << QStringLiteral("#,##0") << QStringLiteral("12");
    QTest::newRow("half up") << 0.5 << QStringLiteral("0") << QStringLiteral("1");
    QTest::newRow("half away from zero") << -2.5 << QStringLiteral("0") << QStringLiteral("-3");
    // 1.005 is stored just below 1.005 in a double, yet it rounds to 1.01, so rounding follows the
    // decimal value written.
    QTest::newRow("1.005") << 1.005 << QStringLiteral("0.00") << QStringLiteral("1.01");
    QTest::newRow("2.675") << 2.675 << QStringLiteral("0.00") << QStringLiteral("2.68");
    // -0.004 rounds to zero and prints without a minus sign.
    QTest::newRow("no negative zero") << -0.004 << QStringLiteral("0.00") << QStringLiteral("0.00");
    QTest::newRow("optional decimals") << 12.3 << QStringLiteral("0.##") << QStringLiteral("12.3");
    QTest::newRow("optional all") << 12.0 << QStringLiteral("0.##") << QStringLiteral("12");
    // A leading # drops the zero before the point.
    QTest::newRow("no integer digit") << 0.5 << QStringLiteral("#.##") << QStringLiteral(".5");
    QTest::newRow("leading zeros") << 7.0 << QStringLiteral("000") << QStringLiteral("007");
    QTest::newRow("suffix") << 5.0 << QStringLiteral("0.00元") << QStringLiteral("5.00元");
    QTest::newRow("prefix") << 1234.0 << QStringLiteral("￥#,##0.00")
                            << QStringLiteral("￥1,234.00");
    QTest::newRow("percent") << 0.256 << QStringLiteral("0.0%") << QStringLiteral("25.6%");
    // Sections split by ";" serve positive, negative and zero values. The negative section prints
    // the number without its own minus sign.
    QTest::newRow("negative section")
        << -5.0 << QStringLiteral("0.00;(0.00)") << QStringLiteral("(5.00)");
    QTest::newRow("zero section") << 0.0 << QStringLiteral("0.00;-0.00;无") << QStringLiteral("无");
    QTest::newRow("many decimals")
        << 1.0 / 3 << QStringLiteral("0.000000") << QStringLiteral("0.333333");
    // Forty decimal places are cut to fifteen, so 0.5 prints as 0.5 followed by fourteen zeros.
    QTest::newRow("too many decimals")
        << 0.5 << QStringLiteral("0.") + QString(40, QLatin1Char('0'))
        << QStringLiteral("0.") + QStringLiteral("5").leftJustified(15, QLatin1Char('0'));
    QTest::newRow("large") << 123456789012.345 << QStringLiteral("#,##0.00")
                           << QStringLiteral("123,456,789,012.35");
    // 1e16 is beyond the range where doubles hold every integer, and it still prints in full
    // digits.
    QTest::newRow("beyond exact range")
        << 1e16 << QStringLiteral("0") << QStringLiteral("10000000000000000");
    QTest::newRow("no placeholders") << 5.0 << QStringLiteral("元") << QStringLiteral("元");
}

void TestExpression::numberFormat()
{
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(ReportFormat::formatNumber(value, format), expected);
    // Any format that contains a 0 must count as a number format. Formats without a 0, such as 元,
    // may count either way.
    QVERIFY(ReportFormat::isNumberFormat(format) || !format.contains(QLatin1Char('0')));
}

void TestExpression::dateFormat_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    QTest::newRow("date") << QVariant(QDate(2024, 3, 1)) << QStringLiteral("yyyy-MM-dd")
                          << QStringLiteral("2024-03-01");
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2024, 3, 1), QTime(8, 5)))
                               << QStringLiteral("yyyy-MM-dd HH:mm:ss")
                               << QStringLiteral("2024-03-01 08:05:00");
    // Date text as SQLite stores it, date-only text and ISO text with a T are all parsed before
    // formatting.
    QTest::newRow("sqlite text") << QVariant(QStringLiteral("2024-12-31 23:59:58"))
                                 << QStringLiteral("yyyy/MM/dd") << QStringLiteral("2024/12/31");
    QTest::newRow("date text") << QVariant(QStringLiteral("2024-02-29")) << QStringLiteral("MM-dd")
                               << QStringLiteral("02-29");
    QTest::newRow("iso text") << QVariant(QStringLiteral("2024-02-29T10:11:12"))
                              << QStringLiteral("HH:mm") << QStringLiteral("10:11");
    // Values that do not fit the format, such as text that is not a date or not a number, are
    // printed unchanged. A null gives a null string.
    QTest::newRow("not a date") << QVariant(QStringLiteral("明天")) << QStringLiteral("yyyy-MM-dd")
                                << QStringLiteral("明天");
    QTest::newRow("number in a number format")
        << QVariant(3.14159) << QStringLiteral("0.00") << QStringLiteral("3.14");
    QTest::newRow("numeric text in a number format")
        << QVariant(QStringLiteral("12.5")) << QStringLiteral("0.00") << QStringLiteral("12.50");
    QTest::newRow("text in a number format")
        << QVariant(QStringLiteral("K001")) << QStringLiteral("0.00") << QStringLiteral("K001");
    QTest::newRow("null") << QVariant() << QStringLiteral("yyyy-MM-dd") << QString();
}

void TestExpression::dateFormat()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(ReportFormat::applyFormat(value, format), expected);
}

void TestExpression::plainText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("null") << QVariant() << QString();
    QTest::newRow("integer") << QVariant(42) << QStringLiteral("42");
    QTest::newRow("double") << QVariant(12.5) << QStringLiteral("12.5");
    // Unlike FormatFloat, plain text drops a whole number's decimals, prints -0 as 0 and writes
    // 1e20 in exponent form.
    QTest::newRow("whole double") << QVariant(12.0) << QStringLiteral("12");
    QTest::newRow("negative zero") << QVariant(-0.0) << QStringLiteral("0");
    QTest::newRow("huge") << QVariant(1e20) << QStringLiteral("1e+20");
    QTest::newRow("date") << QVariant(QDate(2024, 1, 2)) << QStringLiteral("2024-01-02");
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)))
                               << QStringLiteral("2024-01-02 03:04:05");
    QTest::newRow("flag") << QVariant(false) << QStringLiteral("否");
    QTest::newRow("text") << QVariant(QStringLiteral("衬衫")) << QStringLiteral("衬衫");
}

void TestExpression::plainText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(ReportFormat::plainText(value), expected);
}

// A thousand amounts of two decimals add up to the exact total, not a double's neighbour.
void TestExpression::sumIsExact()
{
    // c runs from -20000 to 79999 cents; for i = 1 it is 7919 - 20000 = -12081, stored as -120.81.
    // Such values are inexact as doubles, so adding a thousand of them as doubles can drift, while
    // the expected total is kept in integer cents.
    auto lines = std::make_shared<ReportTable>(QStringList{QStringLiteral("SpMoney")});
    qint64 cents = 0;
    for (int i = 0; i < 1000; ++i) {
        const int c = (i * 7919) % 100000 - 20000;
        cents += c;
        lines->addRow({c / 100.0});
    }
    ReportData data;
    data.setDataSet(QStringLiteral("从表"), lines);
    QString error;
    // Formats the integer cents as units and two decimals, for example 123456 becomes 1234.56.
    const QString expected =
        QString::number(cents / 100) + QLatin1Char('.') +
        QString::number(std::abs(cents % 100)).rightJustified(2, QLatin1Char('0'));
    QCOMPARE(evaluateText(QStringLiteral("[FormatFloat('0.00', SUM(从表.SpMoney))]"), data, &error),
             expected);
    // Multiplying by 100 must give the whole number of cents exactly, which shows the sum itself
    // is exact, not just rounded when printed.
    QCOMPARE(evaluateText(QStringLiteral("[SUM(从表.SpMoney) * 100]"), data, &error),
             QString::number(cents));
}

// In the page footer an aggregate covers the rows of its page only.
void TestExpression::pageFooterRange()
{
    // The text is compiled once against the scope, then evaluated with an EvalContext. rangeSet
    // limits aggregates over that data set to rows rangeFirst to rangeLast, counting from 0.
    const ExpressionScope scope(m_data);
    const int lines = scope.dataSetIndex(QStringLiteral("从表"));
    QVERIFY(lines >= 0);
    TextTemplate text;
    QString error;
    QVERIFY2(text.compile(QStringLiteral("[SUM(从表.SpMoney)]/[COUNT()]/[SUM(主表.BillMoney)]"),
                          scope, &error),
             qPrintable(error));
    EvalContext context;
    // One current row per data set, all at row 0.
    context.rows.assign(size_t(scope.dataSetCount()), 0);
    context.rangeSet = lines;
    context.rangeFirst = 1;
    context.rangeLast = 2;
    // Rows 1 and 2 give 20.2 + 20.1 = 40.3 and a count of 2. COUNT() follows the range, and 主表 is
    // not limited.
    QCOMPARE(text.evaluate(scope, context, QString()), QStringLiteral("40.3/2/1234.5"));
    context.rangeFirst = 0;
    // A last row before the first means an empty range, which gives 0 for both SUM and COUNT.
    context.rangeLast = -1; // a page without rows
    QCOMPARE(text.evaluate(scope, context, QString()), QStringLiteral("0/0/1234.5"));
}

void TestExpression::standardVariables()
{
    AppState state;
    state.CompanyName = QStringLiteral("米瑞洛");
    state.CompanyAddr = QStringLiteral("杭州市");
    // RecordCount takes the 7 passed in. SumRow evaluates to 10 without being passed. The company
    // fields are listed even when they are unset.
    const QList<ReportVariables::Variable> vars = ReportVariables::standardVariables(state, 7);
    QStringList names;
    for (const ReportVariables::Variable &v : vars)
        names << v.category + QLatin1Char('/') + v.name;
    // The order is fixed: the software variables first, then the company fields. Each category
    // name begins with a space.
    QCOMPARE(
        names,
        (QStringList{
            QStringLiteral(" Mirelo软件变量/SumRow"), QStringLiteral(" Mirelo软件变量/RecordCount"),
            QStringLiteral(" 企业信息/CompanyName"), QStringLiteral(" 企业信息/CompanyPhone"),
            QStringLiteral(" 企业信息/CompanyFax"), QStringLiteral(" 企业信息/CompanyMan"),
            QStringLiteral(" 企业信息/CompanyEmail"), QStringLiteral(" 企业信息/CompanyAddress")}));
    ReportData data;
    data.addVariables(vars);
    QString error;
    // CompanyAddr in the state is read under the variable name CompanyAddress.
    QCOMPARE(evaluateText(QStringLiteral("[SumRow]|[RecordCount]|[CompanyName]|[CompanyAddress]"),
                          data, &error),
             QStringLiteral("10|7|米瑞洛|杭州市"));
}

QTEST_MAIN(TestExpression)
#include "tst_expression.moc"
