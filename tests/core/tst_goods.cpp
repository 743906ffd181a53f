// Goods styles and variants: the barcode rules, saving new and changed styles with their
// variants kept bound, barcode uniqueness, and the delete guards, on both engines.
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/masterdata/goods.h"
#include "testdb.h"

#include <QTest>

namespace {

// myCode is the last four characters of the barcode, e.g. "T10102" gives "0102".
Goods::Variant variant(const char *color, const char *size, const char *sn)
{
    Goods::Variant v;
    v.color = QString::fromUtf8(color);
    v.size = QString::fromUtf8(size);
    v.sn = QString::fromUtf8(sn);
    v.myCode = v.sn.right(4);
    return v;
}

// The price of 123456 units is read back after loading to check that saving keeps it.
Goods::Style style(const QString &code)
{
    Goods::Style s;
    s.code = code;
    s.name = QStringLiteral("测试款");
    s.classId = 4;
    s.snRule = Goods::defaultSnRule();
    s.price = Money::fromUnits(123456);
    return s;
}

// Each row reads "SH:colour/size=barcode" in SH order, so one comparison checks line numbers,
// bindings and barcodes together. The style code is bound as a parameter.
QStringList variantRows(const QSqlDatabase &db, const QString &code)
{
    QStringList out;
    auto q = Db::exec(db, QStringLiteral("SELECT SH, SpColor, SpSize, SpSn FROM ZlSpInfo_2"
                                              " WHERE SpCode = ? ORDER BY SH"),
                           {code});
    while (q.next())
        out << QStringLiteral("%1:%2/%3=%4").arg(q.value(0).toString(), q.value(1).toString(),
                                                 q.value(2).toString(), q.value(3).toString());
    return out;
}

} // namespace

class TstGoods : public QObject
{
    Q_OBJECT

private slots:
    // Every test runs once per engine this run covers.
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void makeSn_data();
    void makeSn();
    void saveAndChange();
    void barcodesAreUnique();
    void deleteGuards();
};

// The colour and size codes passed are " 01" and "02 ", so the rows show they are trimmed. myCode
// joins them in the rule's order, and the barcode puts the style number or the goods barcode in
// front, e.g. "690" + "0102" gives "6900102".
void TstGoods::makeSn_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("goodsSn");
    QTest::addColumn<QString>("myCode");
    QTest::addColumn<QString>("sn");
    const QString before = QStringLiteral("typed");
    QTest::newRow("style+colour+size") << "款号款式+颜色+尺码" << "A1" << "690" << "0102" << "A10102";
    QTest::newRow("style+size+colour") << "款号款式+尺码+颜色" << "A1" << "690" << "0201" << "A10201";
    QTest::newRow("goods+colour+size") << "商品条码+颜色+尺码" << "A1" << "690" << "0102" << "6900102";
    QTest::newRow("goods+size+colour") << "商品条码+尺码+颜色" << "A1" << "690" << "0201" << "6900201";
    // With no goods barcode the barcode is just myCode.
    QTest::newRow("goods barcode empty") << "商品条码+颜色+尺码" << "A1" << "" << "0102" << "0102";
    // The rule "无", a blank style number or an empty rule keep the previous barcode, "typed". The
    // empty rule keeps the previous myCode "old" too.
    QTest::newRow("none keeps barcode") << "无" << "A1" << "690" << "0102" << before;
    QTest::newRow("no style number") << "款号款式+颜色+尺码" << "  " << "690" << "0102" << before;
    QTest::newRow("empty rule") << "" << "A1" << "690" << "old" << before;
    QTest::newRow("trimmed pieces") << " 款号款式+颜色+尺码 " << " A1 " << "" << "0102" << "A10102";
}

void TstGoods::makeSn()
{
    QFETCH(QString, rule);
    QFETCH(QString, style);
    QFETCH(QString, goodsSn);
    QFETCH(QString, myCode);
    QFETCH(QString, sn);
    // The last pair is the variant's current myCode and barcode, returned where the rule builds
    // nothing.
    const Goods::Codes c = Goods::MakeSn(rule, style, goodsSn, QStringLiteral(" 01"),
                                         QStringLiteral("02 "),
                                         {QStringLiteral("old"), QStringLiteral("typed")});
    QCOMPARE(c.myCode, myCode);
    QCOMPARE(c.sn, sn);
}

void TstGoods::saveAndChange()
{
    // The engine comes from initTestCase_data's global row; the scratch database starts with the
    // demo shop's data.
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("goods"), TestDb::Content::DemoShop);
    const QSqlDatabase db = s.db();
    Goods::saveNew(db, style(QStringLiteral("T1")),
                   {variant("黑色", "S", "T10101"), variant("黑色", "M", "T10102"),
                    variant("白色", "S", "T10201")},
                   QStringLiteral("林小姐"));
    // New variants are numbered 1, 2, 3 in the order given.
    QCOMPARE(variantRows(db, QStringLiteral("T1")),
             QStringList({"1:黑色/S=T10101", "2:黑色/M=T10102", "3:白色/S=T10201"}));
    const std::optional<Goods::Style> loaded = Goods::load(db, QStringLiteral("T1"));
    QVERIFY(loaded);
    QCOMPARE(loaded->price, Money::fromUnits(123456));
    QCOMPARE(loaded->state, QStringLiteral("启用"));

    // A variant deleted from the list leaves a gap in the line numbers: loaded rows stay
    // bound to their own variants, and a new row takes a number the style does not use.
    Goods::removeVariant(db, QStringLiteral("T1"), QStringLiteral("黑色"), QStringLiteral("M"));
    // After removing 黑色/M the white variant keeps SH 3, leaving 2 unused.
    QList<Goods::Variant> vs = Goods::loadVariants(db, QStringLiteral("T1"));
    QCOMPARE(vs.size(), 2);
    QCOMPARE(vs[1].storedSh, 3);
    // Codes are looked up when loading, so re-picking one of them builds a full code.
    QCOMPARE(vs[0].colorCode, QStringLiteral("01"));
    QCOMPARE(vs[0].sizeCode, QStringLiteral("01"));
    vs[1].sn = QStringLiteral("T1-WHITE-S");
    // The white variant gets a new barcode, and a new red variant is appended with no stored line
    // number.
    vs << variant("红色", "L", "T10303");
    Goods::Style changed = style(QStringLiteral("T1"));
    changed.name = QStringLiteral("改名款");
    Goods::saveChange(db, changed, vs, QStringLiteral("林小姐"));
    // The freed number 2 goes to the new red variant, while white keeps 3 with its changed
    // barcode.
    QCOMPARE(variantRows(db, QStringLiteral("T1")),
             QStringList({"1:黑色/S=T10101", "2:红色/L=T10303", "3:白色/S=T1-WHITE-S"}));
    // saveChange writes the number it assigned back into the list passed in.
    QCOMPARE(vs[2].storedSh, 2);
    QCOMPARE(Goods::load(db, QStringLiteral("T1"))->name, QStringLiteral("改名款"));

    // One transaction: a failing variant leaves neither the style nor any variant behind.
    QVERIFY_THROWS_EXCEPTION(DbError,
                             Goods::saveNew(db, style(QStringLiteral("T2")),
                                            {variant("黑色", "S", "T2A"), variant("黑色", "S", "T2B")},
                                            QStringLiteral("x")));
    // The two variants share 黑色/S, so the save throws, and the style row was rolled back as well.
    QVERIFY(!Goods::exists(db, QStringLiteral("T2")));
    QVERIFY(variantRows(db, QStringLiteral("T2")).isEmpty());
}

void TstGoods::barcodesAreUnique()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("barcodes"), TestDb::Content::DemoShop);
    const QSqlDatabase db = s.db();
    // The demo style A2301 has A23010101 on its first variant.
    QCOMPARE(Goods::barcodeOwner(db, QStringLiteral("A23010101"), QStringLiteral("T9"), -1),
             QStringLiteral("A2301"));
    // The variant itself may keep its own barcode.
    QCOMPARE(Goods::barcodeOwner(db, QStringLiteral("A23010101"), QStringLiteral("A2301"), 1),
             QString());
    // Another variant of the same style holding that barcode still counts as a clash.
    QCOMPARE(Goods::barcodeOwner(db, QStringLiteral("A23010101"), QStringLiteral("A2301"), 2),
             QStringLiteral("A2301"));
    // An empty barcode has no owner.
    QCOMPARE(Goods::barcodeOwner(db, QString(), QStringLiteral("T9"), -1), QString());
    // Saving a new style with a barcode already held by A2301 throws, and no style is left behind.
    QVERIFY_THROWS_EXCEPTION(DbError, Goods::saveNew(db, style(QStringLiteral("T9")),
                                                     {variant("黑色", "S", "A23010101")},
                                                     QStringLiteral("x")));
    QVERIFY(!Goods::exists(db, QStringLiteral("T9")));
}

void TstGoods::deleteGuards()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("guards"), TestDb::Content::DemoShop);
    const QSqlDatabase db = s.db();
    for (const QString &table : Goods::billLineTables()) {
        // One line naming one variant, in each of the seven bill-line tables in turn.
        Db::exec(db, QStringLiteral("INSERT INTO %1 (BillCode, Sh, SpCode, SpColor, SpSize)"
                                    " VALUES ('X', 1, 'A2302', '黑色', 'M')")
                         .arg(table));
        // The table name is the failure message, so a failing table can be told apart.
        QVERIFY2(Goods::styleInUse(db, QStringLiteral("A2302")), qPrintable(table));
        QVERIFY(Goods::variantInUse(db, QStringLiteral("A2302"), QStringLiteral("黑色"),
                                    QStringLiteral("M")));
        QVERIFY(!Goods::variantInUse(db, QStringLiteral("A2302"), QStringLiteral("黑色"),
                                     QStringLiteral("S")));
        // Emptying the table means the next pass tests only the next table.
        Db::exec(db, QStringLiteral("DELETE FROM %1").arg(table));
    }
    // With every bill-line table empty the style is free to delete.
    QVERIFY(!Goods::styleInUse(db, QStringLiteral("A2302")));
    // A style goes together with its variants.
    Goods::removeStyle(db, QStringLiteral("A2302"));
    QVERIFY(!Goods::exists(db, QStringLiteral("A2302")));
    QVERIFY(variantRows(db, QStringLiteral("A2302")).isEmpty());
    // Quotes in a style number are just data.
    QVERIFY(!Goods::styleInUse(db, QStringLiteral("x' OR '1'='1")));
}

QTEST_GUILESS_MAIN(TstGoods)
#include "tst_goods.moc"
