// The label list apart from its window, on both engines: a bill's lines become labels with the
// goods' prices and the variant's barcode, typed copy counts take whole numbers only, and the
// count of a print is what the print table will hold.
#include "core/data/database.h"
#include "core/printing/labelrows.h"
#include "testdb.h"

#include <QTest>

namespace {

// Checks the label-list builders and parsers without their window. Only fromBillLines touches a
// database: it runs once per engine row that the TestDb helpers add, against a scratch DemoShop
// database opened under the Conn connection name. parseCopies is table-driven, pairing each typed
// text with its expected result and message. totals and fromPick build rows in memory only.
const QString Conn = QStringLiteral("labelrows");

// Gives every line the same name and kind texts, which differ from the goods' own, so the test can
// show that rows keep the line's texts.
LabelRows::BillLine line(const char *code, const char *color, const char *size, double qty)
{
    return {QString::fromUtf8(code), QStringLiteral("改过的名称"), QStringLiteral("加长款"),
            QString::fromUtf8(color), QString::fromUtf8(size), qty};
}

// Builds a row with nothing but a copy count, since that is all totalCopies and firstFractionalRow
// read.
LabelRow copies(double n)
{
    LabelRow r;
    r.copies = n;
    return r;
}

} // namespace

class TstLabelRows : public QObject
{
    Q_OBJECT

private slots:
    // Supplies the engine column read by QFETCH in fromBillLines, one row per engine, so the same
    // checks run on both.
    void fromBillLines_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void fromBillLines();
    void parseCopies_data();
    void parseCopies();
    void totals();
    void fromPick();
};

void TstLabelRows::fromBillLines()
{
    QFETCH(int, engine);
    // The DemoShop content is what holds the prices compared below: 129 and 199 for A2301, 139 and
    // 219 for B2410.
    TestDb::Scratch shop(Engine(engine), Conn, TestDb::Content::DemoShop);
    // A manufacturer's EAN and a code longer than twenty characters stay whole.
    Db::exec(shop.db(),
             QStringLiteral("UPDATE ZlSpInfo_2 SET SpSn = ? WHERE SpCode = ? AND SpColor = ? AND SpSize = ?"),
             {QStringLiteral("6901234567892"), QStringLiteral("A2301"), QStringLiteral("黑色"),
              QStringLiteral("S")});
    // This code is 23 characters long, three past twenty, so a cut at twenty would show up in the
    // comparison on rows[1].
    const QString longCode = QStringLiteral("B2410-0305-2024031501-X");
    Db::exec(shop.db(),
             QStringLiteral("UPDATE ZlSpInfo_2 SET SpSn = ? WHERE SpCode = ? AND SpColor = ? AND SpSize = ?"),
             {longCode, QStringLiteral("B2410"), QStringLiteral("黑色"), QStringLiteral("L")});

    // The third line asks for size XXXL, which the goods lack. The fourth repeats the first with
    // zero quantity, to show that duplicates and zero counts are kept, in the bill's order.
    const QList<LabelRow> rows = LabelRows::fromBillLines(
        shop.db(), {line("A2301", "黑色", "S", 3), line("B2410", "黑色", "L", 2.5),
                    line("A2301", "黑色", "XXXL", 1), line("A2301", "黑色", "S", 0)});
    QCOMPARE(rows.size(), 4);
    // The line's own texts and quantity; the goods' prices and the variant's barcode.
    QCOMPARE(rows[0].spCode, QStringLiteral("A2301"));
    QCOMPARE(rows[0].spName, QStringLiteral("改过的名称"));
    QCOMPARE(rows[0].spKg, QStringLiteral("加长款"));
    QCOMPARE(rows[0].spColor, QStringLiteral("黑色"));
    QCOMPARE(rows[0].spSize, QStringLiteral("S"));
    QCOMPARE(rows[0].spSn, QStringLiteral("6901234567892"));
    QCOMPARE(rows[0].outPrice, Money::fromInt(129));
    QCOMPARE(rows[0].posPrice, Money::fromInt(199));
    // The bill's quantity is kept as a double, so 2.5 on the next row is not rounded here;
    // rounding happens only in totalCopies.
    QCOMPARE(rows[0].copies, 3.0);
    QCOMPARE(rows[1].spSn, longCode);
    QCOMPARE(rows[1].outPrice, Money::fromInt(139));
    QCOMPARE(rows[1].posPrice, Money::fromInt(219));
    QCOMPARE(rows[1].copies, 2.5);
    // A variant the goods no longer have keeps its row, without barcode or prices.
    QCOMPARE(rows[2].spSize, QStringLiteral("XXXL"));
    QVERIFY(rows[2].spSn.isEmpty());
    QCOMPARE(rows[2].posPrice, Money());
    // The same variant twice: two rows, as on the bill.
    QCOMPARE(rows[3].spSn, QStringLiteral("6901234567892"));
    QCOMPARE(rows[3].copies, 0.0);
}

void TstLabelRows::parseCopies_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("copies");
    QTest::addColumn<QString>("error");
    const QString notNumber = QStringLiteral("“打印数量”不是有效的数字，请重新输入。");
    const QString fraction = QStringLiteral("“打印数量”只能是整数，标签不能打印半张，请重新输入。");
    const QString tooMany = QStringLiteral("“打印数量”最多为99999，请重新输入。");
    QTest::newRow("whole") << QStringLiteral("3") << true << qint64(3) << QString();
    QTest::newRow("blanks around") << QStringLiteral(" 12 ") << true << qint64(12) << QString();
    QTest::newRow("zero prints none") << QStringLiteral("0") << true << qint64(0) << QString();
    // A decimal text is taken when its value is whole: 4.00 gives 4, while 1.0001 below is refused
    // as a fraction.
    QTest::newRow("whole with decimals") << QStringLiteral("4.00") << true << qint64(4) << QString();
    QTest::newRow("largest") << QStringLiteral("99999") << true << qint64(99999) << QString();
    QTest::newRow("fraction") << QStringLiteral("2.5") << false << qint64(0) << fraction;
    QTest::newRow("tiny fraction") << QStringLiteral("1.0001") << false << qint64(0) << fraction;
    QTest::newRow("negative") << QStringLiteral("-1") << false << qint64(0)
                              << QStringLiteral("“打印数量”不能小于0，请重新输入。");
    // One past the 99999 ceiling, so a slipped extra zero is refused rather than printed.
    QTest::newRow("typo 100000") << QStringLiteral("100000") << false << qint64(0) << tooMany;
    QTest::newRow("empty") << QString() << false << qint64(0) << notNumber;
    QTest::newRow("letters") << QStringLiteral("3张") << false << qint64(0) << notNumber;
    // 1e308 is a valid floating form but is still refused as not a number, so exponent notation
    // never reaches the range checks.
    QTest::newRow("exponent") << QStringLiteral("1e308") << false << qint64(0) << notNumber;
    QTest::newRow("too many digits") << QStringLiteral("123456789012345678901234567890") << false
                                     << qint64(0) << notNumber;
}

void TstLabelRows::parseCopies()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, copies);
    QFETCH(QString, error);
    // Seeded with -7 so that any write on a refused parse shows up in the final comparison.
    qint64 got = -7;
    QString why;
    QCOMPARE(LabelRows::parseCopies(text, &got, &why), ok);
    QCOMPARE(why, error);
    if (ok)
        QCOMPARE(got, copies);
    else
        QCOMPARE(got, qint64(-7)); // a refusal leaves the count alone
}

void TstLabelRows::totals()
{
    // Rows of 0 or fewer copies print nothing; a fraction from a bill counts its whole part.
    QCOMPARE(LabelRows::totalCopies({copies(3), copies(2), copies(0), copies(-4)}), qint64(5));
    QCOMPARE(LabelRows::totalCopies({copies(2.5)}), qint64(2));
    QCOMPARE(LabelRows::totalCopies({}), qint64(0));
    // A bill's absurd quantity cannot overflow the sum.
    QVERIFY(LabelRows::totalCopies({copies(1e300), copies(1e300)}) > qint64(1e12));
    // Returns -1 when no row has a fraction, and otherwise the first such index: 0.5 sits at index
    // 1, before 1.5.
    QCOMPARE(LabelRows::firstFractionalRow({copies(3), copies(0), copies(-1)}), -1);
    QCOMPARE(LabelRows::firstFractionalRow({copies(3), copies(0.5), copies(1.5)}), 1);
    // Whole counts print without decimals and fractions as they are, so 4 gives "4" and 2.5 gives
    // "2.5".
    QCOMPARE(LabelRows::copiesText(2.5), QStringLiteral("2.5"));
    QCOMPARE(LabelRows::copiesText(4), QStringLiteral("4"));
}

void TstLabelRows::fromPick()
{
    // The pick carries the goods' name and prices once. Each line adds colour, size, barcode and
    // quantity, and the expected rows follow the lines' order.
    GoodsPick pick;
    pick.code = QStringLiteral("A2310");
    pick.name = QStringLiteral("纯棉圆领T恤");
    pick.kg = QStringLiteral("常规款");
    pick.price = Money::fromInt(28);
    pick.outPrice = Money::fromInt(45);
    pick.posPrice = Money::fromInt(79);
    for (const auto &[size, sn, qty] : {std::tuple{"S", "A23100100", 1.0},
                                       std::tuple{"M", "A23100101", 1.0},
                                       std::tuple{"L", "A23100102", 4.0}}) {
        GoodsPickLine l;
        l.color = QStringLiteral("白色");
        l.size = QString::fromLatin1(size);
        l.sn = QString::fromLatin1(sn);
        l.quantity = qty;
        pick.lines << l;
    }
    const QList<LabelRow> rows = LabelRows::fromPick(pick);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[2].spSize, QStringLiteral("L"));
    QCOMPARE(rows[2].spSn, QStringLiteral("A23100102"));
    QCOMPARE(rows[2].copies, 4.0);
    QCOMPARE(rows[0].spName, QStringLiteral("纯棉圆领T恤"));
    QCOMPARE(rows[0].outPrice, Money::fromInt(45));
    QCOMPARE(rows[0].posPrice, Money::fromInt(79));
}

QTEST_GUILESS_MAIN(TstLabelRows)
#include "tst_labelrows.moc"
