/*
 * Exercises BillDocument, the grid of bill lines, and BillLineModel, which wraps it for a view.
 * Each test builds a document of one BillKind, types cells with setCell, calls recomputeLine to
 * apply the line kind's rule, and then reads cells, total(), check(), goodsLines() or the variant
 * index. Totals are compared with a sum worked out by hand in fen and with BillStore::total over
 * the same lines. goodsLines and setGoodsLines are run both ways to show that a stored bill loads
 * back the same. Only the last test goes through the model, whose setData, unlike its setCell,
 * emits cellEdited.
 */
#include "core/bills/billdocument.h"
#include "core/bills/billlinemodel.h"
#include "core/data/database.h"
#include "core/data/schema.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

// The bill document: each line kind's rule, the total as the sum of the lines' parts however
// the lines were reached, the save checks, the stores' lines both ways and the scan index.
class TstBillDocument : public QObject
{
    Q_OBJECT

private slots:
    void everyStoredColumnIsInTheSchema();
    // lineRules and checksFindTheFirstProblem are data-driven: QTest runs each of them once for
    // every row its _data slot adds.
    void lineRules_data();
    void lineRules();
    void totalFollowsEveryChange();
    void loadedBillKeepsItsTotalWhenOneLineChanges();
    void checksFindTheFirstProblem_data();
    void checksFindTheFirstProblem();
    void goodsLinesRoundTrip();
    void variantIndexFollowsEdits();
    void modelReportsOnlyTheOperatorsEdits();
};

namespace {

using F = LineField;

// Fills a goods line's variant.
void putGoods(BillDocument &d, int row, const QString &code, const QString &color = QStringLiteral("黑色"),
              const QString &size = QStringLiteral("M"))
{
    // Sets code, name, color and size, which together make the line's variant as rowOfVariant
    // reads it, and no figures; the callers type quantity, price or counts afterwards.
    d.setCell(row, F::Key, code);
    d.setCell(row, F::Name, QStringLiteral("衬衫"));
    d.setCell(row, F::Color, color);
    d.setCell(row, F::Size, size);
}

// A trade line's amount computed here by hand, in fen: qty x round(price x discount, 2).
qint64 tradeFen(qint64 qty, qint64 priceFen, int discountPercent)
{
    // Integer round-half-up of the discounted price, valid for the non-negative prices used here.
    // For example 9.99 at 33 percent is (999·33+50)/100 = 330 fen, and 3 pieces make 990 fen. The
    // price is rounded before the quantity multiplies it, as in the rounding row of lineRules.
    const qint64 jkPrice = (priceFen * discountPercent + 50) / 100;
    return qty * jkPrice;
}

} // namespace

void TstBillDocument::everyStoredColumnIsInTheSchema()
{
    // Every column a line-kind row names is a column of each kind's line table that uses it.
    for (int k = 0; k <= int(BillKind::ZCDJ); ++k) {
        const BillKindInfo &info = BillKinds::info(BillKind(k));
        // Each kind names its own line table; a missing table fails with that table's name.
        const Schema::Table *table = Schema::findTable(QString::fromLatin1(info.lines));
        QVERIFY2(table, info.lines);
        for (const LineColumn &c : LineKinds::columns(info.lineKind)) {
            // A null stored name marks a column the grid shows but does not save, so there is
            // nothing to match.
            if (!c.stored)
                continue;
            bool found = false;
            for (const Schema::Column &s : table->columns)
                found = found || QString::fromLatin1(s.name).compare(QLatin1String(c.stored), Qt::CaseInsensitive) == 0;
            QVERIFY2(found, qPrintable(QStringLiteral("%1.%2").arg(QLatin1String(info.lines), QLatin1String(c.stored))));
        }
    }
}

void TstBillDocument::lineRules_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("typed"); // field=text
    QTest::addColumn<QStringList>("derived");
    QTest::addColumn<QString>("total");
    // Each row holds a kind, the cells typed as Field=text, the cells the rule must derive as
    // Field=text, and the expected total as text for Money::parseStrict.
    auto row = [](const char *name, BillKind k, QStringList typed, QStringList derived, const char *total) {
        QTest::newRow(name) << int(k) << typed << derived << QString::fromLatin1(total);
    };
    row("purchase", BillKind::CKJH, {"Quantity=3", "Price=100", "Discount=0.85"},
        {"DiscountPrice=85.00", "Amount=255.00"}, "255");
    // 9.99 × 0.333 = 3.32667 rounds to 3.33 before the quantity applies, so the amount is 3 × 3.33
    // = 9.99 rather than about 9.98.
    row("purchase rounds the discounted price", BillKind::CKJH,
        {"Quantity=3", "Price=9.99", "Discount=0.333"}, {"DiscountPrice=3.33", "Amount=9.99"}, "9.99");
    // With the discount still empty, the rule writes an empty amount and the line adds nothing to
    // the total.
    row("purchase without a discount yet", BillKind::CKJH, {"Quantity=3", "Price=100"},
        {"Amount="}, "0");
    row("stock-in", BillKind::SPRK, {"Quantity=5", "Price=20.5"}, {"Amount=102.50"}, "102.5");
    // The difference is counted minus recorded, 10 − 12 = −2.00, yet the total stays 0 because a
    // count line's difference is not summed.
    row("stocktake", BillKind::KCPD, {"Counted=10", "Recorded=12"}, {"Difference=-2.00"}, "0");
    // Lines whose amount is typed have no derived cells to check; a negative typed amount goes
    // into the total as it is.
    row("expense", BillKind::ZCDJ, {"Amount=80.5"}, {}, "80.5");
    row("receipt of a return", BillKind::SXSK, {"Amount=-30"}, {}, "-30");
}

void TstBillDocument::lineRules()
{
    QFETCH(int, kind);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, derived);
    QFETCH(QString, total);
    BillDocument d{BillKind(kind)};
    // Turns a field name into a LineField by its index in this list, so the list must keep
    // LineField's order, and then asks columnOf where this kind places that field.
    const auto field = [&d](const QString &name) {
        static const QStringList names{"LineNo", "Key", "Name", "Color", "Size", "Spec", "Unit",
                                       "Quantity", "Price", "Discount", "DiscountPrice", "Amount",
                                       "Note", "Counted", "Recorded", "Difference"};
        const int c = d.columnOf(LineField(names.indexOf(name)));
        return c;
    };
    // A line counts only once it has a key, as totalFollowsEveryChange shows, so putGoods gives it
    // one before any figure is typed.
    putGoods(d, 0, QStringLiteral("A1"));
    for (const QString &t : typed)
        d.setCell(0, field(t.section(QLatin1Char('='), 0, 0)), t.section(QLatin1Char('='), 1));
    // The rule runs once, after every typed cell is in, and the derived cells and the total are
    // read only after it.
    d.recomputeLine(0);
    for (const QString &t : derived)
        QCOMPARE(d.cell(0, field(t.section(QLatin1Char('='), 0, 0))), t.section(QLatin1Char('='), 1));
    Money expected;
    // The expected total is parsed strictly, so a malformed row fails here instead of being
    // compared with a default Money.
    QVERIFY(Money::parseStrict(total, &expected));
    QCOMPARE(d.total(), expected);
}

void TstBillDocument::totalFollowsEveryChange()
{
    // Random edits, removals and recomputes: the total is always the sum of the stored lines'
    // amounts, computed independently in fen.
    QRandomGenerator rng(20261214);
    // This kind uses the same Quantity, Price and Discount fields as the CKJH rows of lineRules.
    BillDocument d(BillKind::SXCH);
    for (int step = 0; step < 2000; ++step) {
        // A new document already has rows, and rows are removed only while more than five exist,
        // so bounded() never gets zero.
        const int row = int(rng.bounded(d.rowCount()));
        // Cases 0 and 1 both fill a whole line, so a fresh full line is twice as likely as any
        // other edit.
        switch (rng.bounded(5)) {
        case 0:
        case 1:
            putGoods(d, row, QStringLiteral("S%1").arg(rng.bounded(20)));
            d.setCell(row, F::Quantity, QString::number(rng.bounded(1, 9)));
            // Prices run from 1.00 to 299.99 with two zero-padded decimals, for example 7.05, so
            // the sum by hand can read them as whole fen.
            d.setCell(row, F::Price, QStringLiteral("%1.%2").arg(rng.bounded(1, 300)).arg(rng.bounded(0, 100), 2, 10, QLatin1Char('0')));
            // Discounts run from 0.50 to 0.99, always with two digits after "0.", which mid(2)
            // below relies on to get the percent.
            d.setCell(row, F::Discount, QStringLiteral("0.%1").arg(rng.bounded(50, 100)));
            d.recomputeLine(row);
            break;
        case 2:
            // A quantity may land on a row that never got a price or discount; such a row keeps an
            // empty Discount and is left out of both sums.
            d.setCell(row, F::Quantity, QString::number(rng.bounded(1, 9)));
            d.recomputeLine(row);
            break;
        case 3:
            if (d.rowCount() > 5)
                d.removeRow(row);
            break;
        case 4:
            d.setCell(row, F::Key, QString()); // the line's key cleared: it no longer counts
            d.recomputeLine(row);
            break;
        }
        qint64 fen = 0;
        for (int r = 0; r < d.rowCount(); ++r) {
            // Rows out of use or without a discount add nothing; a cleared key (case 4) takes a
            // line out even though its figures stay.
            if (!d.inUse(r) || d.cell(r, F::Discount).isEmpty())
                continue;
            Money price, qty;
            QVERIFY(Money::parseStrict(d.cell(r, F::Price), &price));
            QVERIFY(Money::parseStrict(d.cell(r, F::Quantity), &qty));
            const int pct = int(d.cell(r, F::Discount).mid(2).toInt());
            // Money holds ten-thousandths: a quantity of 3 is 30000 units, and /10000 gives 3; a
            // price of 7.05 is 70500 units, and /100 gives 705 fen.
            fen += tradeFen(qty.units() / 10000, price.units() / 100, pct);
        }
        // Multiplying fen by 100 brings the sum by hand back to Money units; the second check
        // shows that the stored lines alone give the same total.
        QCOMPARE(d.total().units(), fen * 100);
        QCOMPARE(d.total(), BillStore::total(d.goodsLines()));
    }
}

void TstBillDocument::loadedBillKeepsItsTotalWhenOneLineChanges()
{
    // A stored bill of three lines is opened and one line's quantity changed: the total is
    // the other two lines as stored plus the changed one, never the changed line alone.
    QList<BillStore::Line> stored;
    for (int i = 0; i < 3; ++i) {
        BillStore::Line l;
        // Each stored line is 2 × 50 at a factor of 1, worth 100, so the loaded total is 300.
        l.sh = i + 1;
        l.spCode = QStringLiteral("A%1").arg(i);
        l.spName = QStringLiteral("衬衫");
        l.color = QStringLiteral("黑色");
        l.size = QStringLiteral("M");
        l.qty = Money::fromInt(2);
        l.price = Money::fromInt(50);
        l.jk = Money::fromInt(1);
        l.jkPrice = Money::fromInt(50);
        l.money = Money::fromInt(100);
        stored << l;
    }
    BillDocument d(BillKind::CKJH);
    d.setGoodsLines(stored);
    QCOMPARE(d.total(), Money::fromInt(300));
    // Row 3 reads line number 4: the document offers an empty numbered line after the three loaded
    // ones.
    QCOMPARE(d.cell(3, F::LineNo), QStringLiteral("4"));
    d.setCell(1, F::Quantity, QStringLiteral("3"));
    d.recomputeLine(1);
    // Row 1 becomes 3 × 50 = 150, so the total is 100 + 150 + 100 = 350; a total made from the
    // changed line alone would read 150.
    QCOMPARE(d.total(), Money::fromInt(350));
    // The empty line after the loaded ones is not saved, so exactly three lines come back out.
    QCOMPARE(d.goodsLines().size(), 3);
}

void TstBillDocument::checksFindTheFirstProblem_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("lines"); // one per line: code,color,size,figure
    QTest::addColumn<int>("problem");       // -1: none
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("other");
    using P = BillDocument::Problem;
    // With no line at all, or with a line that lacks its quantity, check reports Incomplete; for
    // that kind the test ignores row and other.
    QTest::newRow("no line") << int(BillKind::SPRK) << QStringList{} << int(P::Incomplete) << -1 << -1;
    QTest::newRow("no quantity") << int(BillKind::SPRK) << QStringList{"A,黑,M,"} << int(P::Incomplete) << -1 << -1;
    // The second line's quantity is a lone point, so the result is NotANumber on row 1, with no
    // second row involved.
    QTest::newRow("a point only") << int(BillKind::SPRK) << QStringList{"A,黑,M,5", "B,黑,M,."}
                                  << int(P::NotANumber) << 1 << -1;
    // A stock-in may hold the same variant twice.
    QTest::newRow("fine") << int(BillKind::SPRK) << QStringList{"A,黑,M,5", "A,黑,M,6"} << -1 << -1 << -1;
    // A count may not: the later line, row 2, is reported with the earlier one, row 0, as other,
    // while row 1 between them has another code.
    QTest::newRow("counted twice") << int(BillKind::KCPD) << QStringList{"A,黑,M,5", "B,黑,M,1", "A,黑,M,6"}
                                   << int(P::SameVariantTwice) << 2 << 0;
    // The same code and color in another size is another variant, so nothing is wrong.
    QTest::newRow("counted in two sizes") << int(BillKind::KCPD) << QStringList{"A,黑,M,5", "A,黑,L,6"}
                                          << -1 << -1 << -1;
}

void TstBillDocument::checksFindTheFirstProblem()
{
    QFETCH(int, kind);
    QFETCH(QStringList, lines);
    QFETCH(int, problem);
    QFETCH(int, row);
    QFETCH(int, other);
    BillDocument d{BillKind(kind)};
    // Count kinds take the figure as Counted with Recorded set to 1; other kinds take it as
    // Quantity with Price set to 1.
    const bool counting = d.lineKind() == LineKind::Count;
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList p = lines[r].split(QLatin1Char(','));
        putGoods(d, r, p[0], p[1], p[2]);
        d.setCell(r, counting ? F::Counted : F::Quantity, p[3]);
        d.setCell(r, counting ? F::Recorded : F::Price, QStringLiteral("1"));
        // The lone-point line is not recomputed, so check meets the point exactly as typed.
        if (counting || p[3] != QLatin1String("."))
            d.recomputeLine(r);
        // Amount is then overwritten with 1, which the rule would not give for 5 at a price of 1;
        // the "fine" row passing shows that check does not test amounts against the rule.
        if (!counting)
            d.setCell(r, F::Amount, QStringLiteral("1")); // a figure the rule could not make
    }
    const std::optional<BillDocument::Problem> found = d.check();
    QCOMPARE(found ? int(found->kind) : -1, problem);
    // Row and other are compared only for problems tied to lines; Incomplete is matched on its
    // kind alone.
    if (found && problem != int(BillDocument::Problem::Incomplete)) {
        QCOMPARE(found->row, row);
        QCOMPARE(found->other, other);
    }
}

void TstBillDocument::goodsLinesRoundTrip()
{
    BillDocument d(BillKind::KCPD);
    putGoods(d, 0, QStringLiteral("A"));
    d.setCell(0, F::Counted, QStringLiteral("7"));
    d.setCell(0, F::Recorded, QStringLiteral("9.5"));
    d.setCell(0, F::Note, QStringLiteral("少了"));
    d.recomputeLine(0);
    const QList<BillStore::Line> out = d.goodsLines();
    QCOMPARE(out.size(), 1);
    // Counted 7 less recorded 9.5 is −2.5, stored as the line's qty (−25000 units), while the
    // counted and recorded figures are kept in pdQty and sysQty.
    QCOMPARE(out[0].qty, Money::fromUnits(-25000));
    QCOMPARE(out[0].pdQty, Money::fromInt(7));
    QCOMPARE(out[0].sysQty, Money::fromUnits(95000));
    BillDocument back(BillKind::KCPD);
    back.setGoodsLines(out);
    QCOMPARE(back.goodsLines().size(), 1);
    // The loaded difference reads -2.5, unlike the two-decimal text that recomputeLine writes in
    // the stocktake row of lineRules.
    QCOMPARE(back.cell(0, F::Difference), QStringLiteral("-2.5"));
    QCOMPARE(back.cell(0, F::Note), QStringLiteral("少了"));
    // A second load from back's own lines gives the same snapshot, so saving and loading again
    // changes nothing.
    QCOMPARE(back.snapshot(), [&] {
        BillDocument again(BillKind::KCPD);
        again.setGoodsLines(back.goodsLines());
        return again.snapshot();
    }());
}

void TstBillDocument::variantIndexFollowsEdits()
{
    BillDocument d(BillKind::CKJH, {});
    for (int r = 0; r < 4; ++r)
        putGoods(d, r, QStringLiteral("S%1").arg(r));
    // rowOfVariant finds a line by code, color and size together.
    QCOMPARE(d.rowOfVariant(QStringLiteral("S2"), QStringLiteral("黑色"), QStringLiteral("M")), 2);
    d.removeRow(0);
    // Removing row 0 shifts the index, so S2 is now found on row 1.
    QCOMPARE(d.rowOfVariant(QStringLiteral("S2"), QStringLiteral("黑色"), QStringLiteral("M")), 1);
    d.setCell(1, F::Size, QStringLiteral("L")); // typed over: S2/M is on no line now
    QCOMPARE(d.rowOfVariant(QStringLiteral("S2"), QStringLiteral("黑色"), QStringLiteral("M")), -1);
    QCOMPARE(d.rowOfVariant(QStringLiteral("S2"), QStringLiteral("黑色"), QStringLiteral("L")), 1);
    // After the removal, rows 0 to 2 hold S1 to S3, so row 3 is the first free one.
    QCOMPARE(d.firstFreeRow(), 3);
    d.setCell(0, F::Key, QString());
    // Clearing only the key frees row 0 again, even though its name, color and size stay typed.
    QCOMPARE(d.firstFreeRow(), 0);
}

void TstBillDocument::modelReportsOnlyTheOperatorsEdits()
{
    BillLineModel m(BillKind::SPRK, QString(), {});
    QSignalSpy edited(&m, &BillLineModel::cellEdited);
    QSignalSpy total(&m, &BillLineModel::totalChanged);
    const BillDocument &d = m.document();
    // Cells set through the model's setCell emit no cellEdited, as the count of zero below
    // confirms.
    m.setCell(0, d.columnOf(F::Key), QStringLiteral("A"));
    m.setCell(0, d.columnOf(F::Name), QStringLiteral("衬衫"));
    m.setCell(0, d.columnOf(F::Color), QStringLiteral("黑色"));
    m.setCell(0, d.columnOf(F::Size), QStringLiteral("M"));
    m.setCell(0, d.columnOf(F::Price), QStringLiteral("20"));
    QCOMPARE(edited.count(), 0);
    // Typed through the grid: the line is worked out and the window told.
    QVERIFY(m.setData(m.index(0, d.columnOf(F::Quantity)), QStringLiteral("4"), Qt::EditRole));
    // One typed cell gives one signal, and the rule then gives 4 × 20 = 80.00.
    QCOMPARE(edited.count(), 1);
    QCOMPARE(d.cell(0, F::Amount), QStringLiteral("80.00"));
    QCOMPARE(d.total(), Money::fromInt(80));
    // The count is bounded only from below, so it says nothing about how many times the total was
    // announced.
    QVERIFY(total.count() >= 1);
    // Cells the operator does not type refuse typing.
    QVERIFY(!m.setData(m.index(0, d.columnOf(F::Amount)), QStringLiteral("1"), Qt::EditRole));
    // Read-only mode removes the editable flag even from Quantity, a cell the operator can type
    // otherwise.
    m.setReadOnly(true);
    QVERIFY(!(m.flags(m.index(0, d.columnOf(F::Quantity))) & Qt::ItemIsEditable));
    QCOMPARE(m.headerData(d.columnOf(F::Amount), Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("金额"));
}

QTEST_GUILESS_MAIN(TstBillDocument)
#include "tst_billdocument.moc"
