// The lists behind the pick windows on both engines: which records the class tree and the
// search offer (active ones, a class with its sub-classes, wildcards typed as plain text), the
// reference prices per bill type, a style's variants as a colour-by-size matrix with ticks
// and quantities, and the open bills of a partner with returns negated.
#include "core/bills/pickers.h"
#include "core/bills/pickersmatrix.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "testdb.h"

#include <QTest>

using Pickers::PickList;

namespace {

// Every Shop uses this connection name; each Shop is local to its test and is destroyed before the
// next test builds one.
const QString Conn = QStringLiteral("pickers");

// A scratch account set with the demonstration shop: goods classes 1 女装 (4 连衣裙, 5 T恤,
// 6 外套), 2 男装 (7 衬衫, 8 牛仔裤), 3 童装; twelve styles; partners G001..K003 in classes
// 1..3; employees Y001..Y004.
struct Shop
{
    // Builds a new scratch account set with the demonstration content on the given engine for the
    // lifetime of this Shop.
    explicit Shop(Engine engine) : scratch(engine, Conn, TestDb::Content::DemoShop) {}
    QSqlDatabase db() const { return scratch.db(); }
    void exec(const QString &sql, const QVariantList &args = {}) const
    {
        Db::exec(db(), sql, args);
    }

    // The key column of every row of a picker's list under a condition, in key order.
    QStringList keys(PickList list, const Condition &c) const
    {
        // Takes the picker's own query and swaps in the condition under test. The condition's
        // values go to Db::exec separately from the SQL text.
        ListQuery q = Pickers::listQuery(list);
        q.setCondition(c);
        QStringList out;
        auto rows = Db::exec(db(), q.allRowsSql(), q.condition().values);
        while (rows.next())
            out << rows.value(q.key().first()).toString();
        return out;
    }

    TestDb::Scratch scratch;
};

// classFilter takes every class ID explicitly, so a caller passes a node together with its
// sub-class IDs, as in {1, 4, 5, 6}.
QVariantList ids(std::initializer_list<int> list)
{
    QVariantList out;
    for (int i : list)
        out << i;
    return out;
}

// One line per colour row, with x where a variant exists and - where variantAt is negative. For
// example, 黑色 over sizes S, L, XS with variants in S and XS prints 黑色:x-x.
QStringList matrixText(const VariantMatrix &m)
{
    QStringList rows;
    for (int r = 0; r < m.colours().size(); ++r) {
        QStringList cells;
        for (int c = 0; c < m.sizes().size(); ++c)
            cells << (m.variantAt(r, c) < 0 ? QStringLiteral("-") : QStringLiteral("x"));
        rows << m.colours()[r] + QLatin1Char(':') + cells.join(QString());
    }
    return rows;
}

} // namespace

class TstPickers : public QObject
{
    Q_OBJECT

private slots:
    // Every test runs once per engine this run covers.
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void classTree();
    void search();
    void priceColumns_data();
    void priceColumns();
    void variants();
    void matrixTicksAndQuantities();
    void quantityText_data();
    void quantityText();
    void openBills();
    void billSide();
};

void TstPickers::classTree()
{
    QFETCH_GLOBAL(int, engine);
    Shop shop{Engine(engine)};
    // Retires one goods item, one partner and one employee, so every active-only list below comes
    // out one short of the full one.
    shop.exec(QStringLiteral("UPDATE ZlSpInfo SET SpState = '停用' WHERE SpCode = 'A2310'"));
    shop.exec(QStringLiteral("UPDATE ZlCustom SET CusState = '停用' WHERE CusCode = 'G002'"));
    shop.exec(QStringLiteral("UPDATE ZlEmployee SET EmpState = '离职' WHERE EmpCode = 'Y004'"));

    // Root: bill goods, partners and employees only active ones; report goods all of them.
    QCOMPARE(shop.keys(PickList::Goods, Pickers::classFilter(PickList::Goods, {})).size(), 12);
    const QStringList billGoods =
        shop.keys(PickList::BillGoods, Pickers::classFilter(PickList::BillGoods, {}));
    QCOMPARE(billGoods.size(), 11);
    QVERIFY(!billGoods.contains(QStringLiteral("A2310")));
    QCOMPARE(shop.keys(PickList::Partners, Pickers::classFilter(PickList::Partners, {})),
             QStringList({"G001", "K001", "K002", "K003"}));
    QCOMPARE(shop.keys(PickList::Employees, Pickers::classFilter(PickList::Employees, {})),
             QStringList({"Y001", "Y002", "Y003"}));

    // A class with sub-classes lists their goods too.
    QCOMPARE(shop.keys(PickList::Goods, Pickers::classFilter(PickList::Goods, ids({1, 4, 5, 6}))),
             QStringList({"A2301", "A2302", "A2310", "A2311", "A2320", "A2321"}));
    QCOMPARE(shop.keys(PickList::BillGoods,
                       Pickers::classFilter(PickList::BillGoods, ids({1, 4, 5, 6}))),
             QStringList({"A2301", "A2302", "A2311", "A2320", "A2321"}));
    // Class 3 has no sub-classes, so its own ID is enough.
    QCOMPARE(shop.keys(PickList::Goods, Pickers::classFilter(PickList::Goods, ids({3}))),
             QStringList({"C2501", "C2502"}));
    // A class node never shows retired partners or employees either.
    QCOMPARE(shop.keys(PickList::Partners, Pickers::classFilter(PickList::Partners, ids({1}))),
             QStringList({"G001"}));
    QCOMPARE(shop.keys(PickList::Employees, Pickers::classFilter(PickList::Employees, ids({1}))),
             QStringList({"Y001"}));
}

void TstPickers::search()
{
    QFETCH_GLOBAL(int, engine);
    Shop shop{Engine(engine)};
    shop.exec(QStringLiteral("UPDATE ZlSpInfo SET SpState = '停用' WHERE SpCode = 'A2302'"));
    shop.exec(QStringLiteral("UPDATE ZlCustom SET CusState = '停用' WHERE CusCode = 'K002'"));
    // searchFilter returns no condition when it refuses the column. The lambda maps that to
    // "<refused>", so a refusal and an empty hit list compare differently.
    auto find = [&](PickList list, const QString &column, const QString &key) {
        const std::optional<Condition> c = Pickers::searchFilter(list, shop.db(), column, key);
        return c ? shop.keys(list, *c) : QStringList({QStringLiteral("<refused>")});
    };
    // Even the report goods picker finds only active goods by search.
    QCOMPARE(find(PickList::Goods, QStringLiteral("SpName"), QStringLiteral(" 连衣裙 ")),
             QStringList({"A2301"}));
    // The lower-case key a231 still finds A2310 and A2311, so the code search here ignores case.
    QCOMPARE(find(PickList::BillGoods, QStringLiteral("SpCode"), QStringLiteral("a231")),
             QStringList({"A2310", "A2311"}));
    QCOMPARE(find(PickList::Partners, QStringLiteral("CusName"), QStringLiteral("服饰")),
             QStringList({"G001"}));
    QCOMPARE(find(PickList::Employees, QStringLiteral("EmpSex"), QStringLiteral("女")),
             QStringList({"Y001", "Y003"}));
    // Wildcards are plain characters.
    QCOMPARE(find(PickList::Goods, QStringLiteral("SpCode"), QStringLiteral("A23_1")),
             QStringList());
    // Because the wildcards are escaped, _ and % match only themselves; no code holds them, so
    // both lists are empty.
    QCOMPARE(find(PickList::Goods, QStringLiteral("SpCode"), QStringLiteral("%")), QStringList());
    // A quote is just a character of the key.
    QCOMPARE(find(PickList::Partners, QStringLiteral("CusName"), QStringLiteral("O'Neil")),
             QStringList());
    // Only the list's own search columns reach the statement.
    QCOMPARE(find(PickList::Goods, QStringLiteral("SpNote"), QStringLiteral("x")),
             QStringList({"<refused>"}));
    // A column name carrying SQL is refused like any column that is not one of the list's search
    // fields.
    QCOMPARE(
        find(PickList::Partners, QStringLiteral("CusName = '' OR 1=1 --"), QStringLiteral("x")),
        QStringList({"<refused>"}));
    // Employees offer five search fields; partners offer at least seven, the seventh captioned 网址.
    QCOMPARE(Pickers::searchFields(PickList::Employees).size(), 5);
    QCOMPARE(Pickers::searchFields(PickList::Partners).at(6).caption, QStringLiteral("网址"));
}

void TstPickers::priceColumns_data()
{
    // Each row names a price side and the price columns the picker should show: one column per
    // side, none for None.
    QTest::addColumn<PriceSide>("side");
    QTest::addColumn<bool>("price");
    QTest::addColumn<bool>("outPrice");
    QTest::addColumn<bool>("posPrice");
    QTest::newRow("purchase") << PriceSide::Purchase << true << false << false;
    QTest::newRow("wholesale") << PriceSide::Wholesale << false << true << false;
    QTest::newRow("retail") << PriceSide::Retail << false << false << true;
    QTest::newRow("none") << PriceSide::None << false << false << false;
}

void TstPickers::priceColumns()
{
    QFETCH(PriceSide, side);
    const Pickers::PriceColumns p = Pickers::priceColumns(side);
    // QTEST compares with the current row's column of the same name, without a QFETCH.
    QTEST(p.price, "price");
    QTEST(p.outPrice, "outPrice");
    QTEST(p.posPrice, "posPrice");
}

void TstPickers::variants()
{
    QFETCH_GLOBAL(int, engine);
    Shop shop{Engine(engine)};
    // A2301: 黑色, 红色, 粉色 in S, M, L, XL, stored colour by colour.
    QList<Pickers::StyleVariant> vs = Pickers::styleVariants(shop.db(), QStringLiteral(" A2301 "));
    QCOMPARE(vs.size(), 12);
    QCOMPARE(vs[1].color, QStringLiteral("黑色"));
    QCOMPARE(vs[1].size, QStringLiteral("M"));
    QCOMPARE(vs[1].sn, QStringLiteral("A23010102"));
    QCOMPARE(vs[1].myCode, QStringLiteral("0102"));
    VariantMatrix m;
    m.setVariants(QStringLiteral("A2301"), vs);
    QCOMPARE(m.colours(), QStringList({"黑色", "红色", "粉色"}));
    QCOMPARE(m.sizes(), QStringList({"S", "M", "L", "XL"}));
    QCOMPARE(m.variantCount(), 12);

    // A style whose variants were entered out of list order, with holes and a size the size
    // list does not know: list order first, unknown names after, in the order first used.
    shop.exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, ClassID, SpState)"
                             " VALUES ('H1', '测试', 4, '启用')"));
    // Each row gives SH, colour and size. 白色 has a trailing space and XS is the size the list
    // lacks; MyCode ' m ' and SpSn ' snN ' carry spaces so trimming shows.
    const char *rows[][3] = {
        {"1", "白色 ", "L"}, {"2", "黑色", "XS"}, {"3", "黑色", "S"}, {"4", "白色", "S"}};
    for (auto &r : rows)
        shop.exec(QStringLiteral("INSERT INTO ZlSpInfo_2 (SpCode, SH, SpColor, SpSize, MyCode,"
                                 " SpSn, SpHi, SpLow) VALUES ('H1', ?, ?, ?, ' m ', ?, 9, 2)"),
                  {QString::fromUtf8(r[0]).toInt(), QString::fromUtf8(r[1]),
                   QString::fromUtf8(r[2]), QStringLiteral(" sn%1 ").arg(QString::fromUtf8(r[0]))});
    // The first variant is SH 1. Its colour, code and sn come back trimmed, and SpHi and SpLow
    // come back as 9 and 2.
    vs = Pickers::styleVariants(shop.db(), QStringLiteral("H1"));
    QCOMPARE(vs.first().color, QStringLiteral("白色"));
    QCOMPARE(vs.first().myCode, QStringLiteral("m"));
    QCOMPARE(vs.first().sn, QStringLiteral("sn1"));
    QCOMPARE(vs.first().hi, 9.0);
    QCOMPARE(vs.first().low, 2.0);
    m.setVariants(QStringLiteral("H1"), vs);
    // Sizes S and L come first in list order, and the unknown XS is last. Cell (1, 1) is therefore
    // 白色 in L.
    QCOMPARE(m.colours(), QStringList({"黑色", "白色"}));
    QCOMPARE(m.sizes(), QStringList({"S", "L", "XS"}));
    QCOMPARE(matrixText(m), QStringList({"黑色:x-x", "白色:xx-"}));
    // variantAt gives an index into the stored variants, and variant() turns that index back into
    // the record.
    QCOMPARE(m.variant(m.variantAt(1, 1)).size, QStringLiteral("L"));

    // Goods without variants give an empty matrix; so does a blank style number.
    shop.exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, ClassID, SpState)"
                             " VALUES ('H2', '无规格', 4, '启用')"));
    m.setVariants(QStringLiteral("H2"), Pickers::styleVariants(shop.db(), QStringLiteral("H2")));
    QVERIFY(m.isEmpty());
    QVERIFY(m.colours().isEmpty());
    QVERIFY(!m.anyTicked());
    // A blank code yields no variants instead of matching every style.
    QVERIFY(Pickers::styleVariants(shop.db(), QStringLiteral("  ")).isEmpty());
}

void TstPickers::matrixTicksAndQuantities()
{
    // sn is colour plus size, so ticked lines can be identified by sn.
    auto v = [](const char *color, const char *size) {
        Pickers::StyleVariant s;
        s.color = QString::fromUtf8(color);
        s.size = QString::fromUtf8(size);
        s.sn = s.color + s.size;
        return s;
    };
    VariantMatrix m;
    // 红/M is given twice, and the style code " K1 " is trimmed.
    m.setVariants(QStringLiteral(" K1 "), {v("红", "M"), v("红", "S"), v("黑", "S"), v("红", "M")});
    QCOMPARE(m.styleCode(), QStringLiteral("K1"));
    // The stray second 红/M is not a cell of its own.
    QCOMPARE(m.variantCount(), 3);
    // 红 in M is the first stored variant, and it sits at row 0, column 0 as index 0.
    QCOMPARE(m.variantAt(0, 0), 0);
    for (int i = 0; i < m.variantCount(); ++i) {
        QVERIFY(!m.isTicked(i));
        // Every variant starts unticked with quantity 1.
        QCOMPARE(m.quantity(i), 1.0);
    }
    QVERIFY(!m.anyTicked());
    // Ticked in any order, handed over in stored order.
    m.setTicked(2, true);
    // The quantity text is trimmed before parsing, and 12.5 is accepted.
    QVERIFY(m.setQuantityText(2, QStringLiteral(" 12.5 ")));
    m.setTicked(0, true);
    // Lines come out as variants 0 then 2, even though 2 was ticked first.
    const QList<GoodsPickLine> lines = m.tickedLines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].color + lines[0].size, QStringLiteral("红M"));
    QCOMPARE(lines[0].quantity, 1.0);
    QCOMPARE(lines[1].sn, QStringLiteral("黑S"));
    QCOMPARE(lines[1].quantity, 12.5);
    // Quantities above 0 and within the limit only; a refused one changes nothing.
    for (const char *bad : {"0", "-1", "abc", "", "1.23456", "1000000"})
        QVERIFY2(!m.setQuantityText(1, QString::fromUtf8(bad)), bad);
    QVERIFY(!m.setQuantity(1, 0));
    QVERIFY(!m.setQuantity(1, -3));
    QCOMPARE(m.quantity(1), 1.0);
    QVERIFY(m.setQuantity(1, 999999));
    // 0.0001, the smallest four-decimal step, is accepted.
    QVERIFY(m.setQuantityText(1, QStringLiteral("0.0001")));
    QCOMPARE(m.quantity(1), 0.0001);
    m.setTicked(0, false);
    m.setTicked(2, false);
    QVERIFY(!m.anyTicked());
    // Loading a style again starts from scratch.
    m.setTicked(1, true);
    // setVariants drops the earlier ticks and quantities.
    m.setVariants(QStringLiteral("K1"), {v("红", "M")});
    QVERIFY(!m.anyTicked());
    QCOMPARE(m.quantity(0), 1.0);
    // clear also empties the style code, not only the cells.
    m.clear();
    QVERIFY(m.isEmpty());
    QVERIFY(m.styleCode().isEmpty());
}

void TstPickers::quantityText_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("text");
    // Whole values print without a decimal point, and fractions print up to four decimals with no
    // trailing zeros.
    QTest::newRow("whole") << 3.0 << "3";
    QTest::newRow("half") << 2.5 << "2.5";
    QTest::newRow("four decimals") << 0.1234 << "0.1234";
    QTest::newRow("ten") << 10.0 << "10";
    QTest::newRow("large") << 999999.0 << "999999";
}

void TstPickers::quantityText()
{
    QFETCH(double, quantity);
    GoodsPickLine line;
    line.quantity = quantity;
    QTEST(line.quantityText(), "text");
}

void TstPickers::openBills()
{
    QFETCH_GLOBAL(int, engine);
    Shop shop{Engine(engine)};
    const QSqlDatabase db = shop.db();
    // Inserts a bill header with order number D1 at 09:00 on the given day. The time and money are
    // converted by the Db helpers for this connection.
    auto bill = [&](const QString &table, const QString &code, const QString &unit, bool sh,
                    int money, int geted, const QString &day) {
        shop.exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, UnitCode, TheUnit, BillMoney,"
                                 " GetedMoney, IsSH, DBillCode) VALUES (?, ?, ?, ?, ?, ?, ?, 'D1')")
                      .arg(table),
                  {code,
                   Db::dateTime(db, QDateTime(QDate::fromString(day, Qt::ISODate), QTime(9, 0))),
                   unit, QStringLiteral("名"), Db::money(db, Money::fromInt(money)),
                   Db::money(db, Money::fromInt(geted)), sh});
    };
    const QString g1 = QStringLiteral("G001");
    const QString quoted = QStringLiteral("O'Neil");
    // For G001, JH.1 is partly settled, JH.2 settled in full and JH.3 unconfirmed, so only JH.1
    // should be listed. JH.4 and JH.5 belong to other partners.
    bill(QStringLiteral("CKJH"), QStringLiteral("JH.1"), g1, true, 1000, 200, "2024-03-02");
    bill(QStringLiteral("CKJH"), QStringLiteral("JH.2"), g1, true, 500, 500, "2024-03-01");
    bill(QStringLiteral("CKJH"), QStringLiteral("JH.3"), g1, false, 700, 0, "2024-03-01");
    bill(QStringLiteral("CKJH"), QStringLiteral("JH.4"), QStringLiteral("G002"), true, 90, 0,
         "2024-03-01");
    bill(QStringLiteral("CKJH"), QStringLiteral("JH.5"), quoted, true, 80, 0, "2024-03-01");
    // TH.1 is a confirmed return with 100 settled; TH.2 is unconfirmed and must not appear.
    bill(QStringLiteral("CKTH"), QStringLiteral("TH.1"), g1, true, 300, 100, "2024-03-05");
    bill(QStringLiteral("CKTH"), QStringLiteral("TH.2"), g1, false, 300, 0, "2024-03-05");
    bill(QStringLiteral("SXCH"), QStringLiteral("SX.1"), g1, true, 400, 0, "2024-03-03");
    bill(QStringLiteral("SXTH"), QStringLiteral("ST.1"), g1, true, 40, 0, "2024-03-04");
    // Two confirmed opening balances for G001: type 2 for 250 is expected on the In side, and type
    // 1 for 60 on the Out side.
    shop.exec(QStringLiteral("INSERT INTO ZlInitMoney (BillCode, BillType, dDate, InMan, UnitCode,"
                             " TheUnit, InNote, BillMoney, GetedMoney, IsSH) VALUES"
                             " ('YF.1', 2, ?, '林小姐', 'G001', '名', '期初', ?, 0, ?),"
                             " ('YS.1', 1, ?, '林小姐', 'G001', '名', '期初', ?, 0, ?)"),
              {Db::dateTime(db, QDateTime(QDate(2024, 1, 1), QTime(0, 0))),
               Db::money(db, Money::fromInt(250)), true,
               Db::dateTime(db, QDateTime(QDate(2024, 1, 2), QTime(0, 0))),
               Db::money(db, Money::fromInt(60)), true});
    shop.exec(QStringLiteral(
        "UPDATE CKJH SET JhMan = '王建国', JhNote = '首批' WHERE BillCode = 'JH.1'"));
    shop.exec(QStringLiteral("UPDATE CKTH SET ThMan = '刘小军' WHERE BillCode = 'TH.1'"));

    // Each row becomes code, ISO date, amount/settled/open in whole units, handler, order number
    // and note. A row of another partner adds a marker line, so a loose filter fails the
    // comparison.
    auto list = [&](Pickers::BillSide side, const QString &partner) -> QStringList {
        const ListQuery q = Pickers::openBillsQuery(side, partner);
        auto rows = Db::exec(db, q.allRowsSql(), q.condition().values);
        QStringList out;
        while (rows.next()) {
            out << QStringLiteral("%1 %2 %3/%4/%5 %6 %7 %8")
                       .arg(rows.value(QStringLiteral("单据编号")).toString(),
                            Dialect::toDate(rows.value(QStringLiteral("业务日期")))
                                .toString(Qt::ISODate),
                            Money::fromVariant(rows.value(QStringLiteral("单据金额"))).toString(0),
                            Money::fromVariant(rows.value(QStringLiteral("已结金额"))).toString(0),
                            Money::fromVariant(rows.value(QStringLiteral("未结金额"))).toString(0),
                            rows.value(QStringLiteral("经手人")).toString(),
                            rows.value(QStringLiteral("订单号")).toString(),
                            rows.value(QStringLiteral("备注")).toString());
            if (rows.value(QStringLiteral("往来单位简码")).toString() != partner)
                out << QStringLiteral("another partner");
        }
        return out;
    };
    // Confirmed and open only, returns negated, the opening balance too; by date.
    QCOMPARE(list(Pickers::BillSide::In, g1),
             QStringList({"YF.1 2024-01-01 250/0/250 林小姐  期初",
                          "JH.1 2024-03-02 1000/200/800 王建国 D1 首批",
                          "TH.1 2024-03-05 -300/-100/-200 刘小军 D1 "}));
    // The Out side lists sale SX.1 open in full and sale return ST.1 negated to -40. In the same
    // way, TH.1 above shows 300 less 100 settled as -300/-100/-200.
    QCOMPARE(list(Pickers::BillSide::Out, g1),
             QStringList({"YS.1 2024-01-02 60/0/60 林小姐  期初", "SX.1 2024-03-03 400/0/400  D1 ",
                          "ST.1 2024-03-04 -40/0/-40  D1 "}));
    // The partner code is a bound value.
    QCOMPARE(list(Pickers::BillSide::In, quoted), QStringList({"JH.5 2024-03-01 80/0/80  D1 "}));
    // A code carrying SQL matches no partner and returns no rows.
    QCOMPARE(list(Pickers::BillSide::In, QStringLiteral("' OR 1=1 --")), QStringList());
    // The open-bills grid has ten columns.
    QCOMPARE(Pickers::openBillColumns().size(), 10);
}

void TstPickers::billSide()
{
    // billSide accepts IN and OUT regardless of case and surrounding spaces.
    QCOMPARE(Pickers::billSide(QStringLiteral("IN")), Pickers::BillSide::In);
    QCOMPARE(Pickers::billSide(QStringLiteral(" out ")), Pickers::BillSide::Out);
    // Empty text and unknown text such as JH give no side.
    QVERIFY(!Pickers::billSide(QString()));
    QVERIFY(!Pickers::billSide(QStringLiteral("JH")));
}

QTEST_GUILESS_MAIN(TstPickers)
#include "tst_pickers.moc"
