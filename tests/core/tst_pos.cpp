// The front desk's core: sales stored under one code drawn in their own transaction, held bills
// checked out once, exchanges, totals in Money, the scan lookup, the drawer's command and port.
// On both engines.
#include "core/bills/billconfirm.h"
#include "core/bills/stockposting.h"
#include "core/bills/stockrebuild.h"
#include "core/data/database.h"
#include "core/pos/drawer.h"
#include "core/pos/poslookup.h"
#include "core/pos/posreports.h"
#include "core/pos/possettings.h"
#include "core/pos/posstore.h"
#include "testdb.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Parses decimal text into Money without checking whether the parse succeeded, so text that does
// not parse gives back whatever parse left in a default-constructed Money; every call in this file
// passes plain numbers.
Money m(const char *text)
{
    Money v;
    Money::parse(QString::fromLatin1(text), &v);
    return v;
}

// Two styles with variants, one style without any, a customer with a discount, one without,
// and the shop's warehouse. Returns the warehouse id.
int shop(const QSqlDatabase &db)
{
    // Each row is style code, name and till price; C300's name holds a quote, a percent sign and
    // an underscore so the lookup rows can check that these match only literally, and N999 gets no
    // variant row below.
    const char *styles[][3] = {{"A100", "衬衫", "100"}, {"B200", "长裤", "80"},
                               {"C300", "特价'%_款", "50"}, {"N999", "无尺码样品", "10"}};
    for (const auto &s : styles)
        Db::exec(db, QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpKg, SpDw, SpPosPrice)"
                                    " VALUES (?, ?, '', '件', ?)"),
                 {QString::fromUtf8(s[0]), QString::fromUtf8(s[1]), Db::money(db, m(s[2]))});
    // Each row is style, colour, size and barcode; C300's barcode is the quote, percent and
    // underscore itself, and these five rows are the count the lookup test expects to find
    // unchanged afterwards.
    const char *variants[][4] = {{"A100", "红", "M", "6900000000011"},
                                 {"A100", "红", "L", "6900000000028"},
                                 {"A100", "蓝", "M", "6900000000035"},
                                 {"B200", "黑", "30", "6900000000042"},
                                 {"C300", "白", "F", "'%_"}};
    // Pre-incremented in the insert, so the five variants are numbered SH 1 to 5 in the order
    // listed.
    int sh = 0;
    for (const auto &v : variants)
        Db::exec(db, QStringLiteral("INSERT INTO ZlSpInfo_2 (SpCode, SH, SpColor, SpSize, SpSn)"
                                    " VALUES (?, ?, ?, ?, ?)"),
                 {QString::fromUtf8(v[0]), ++sh, QString::fromUtf8(v[1]), QString::fromUtf8(v[2]),
                  QString::fromUtf8(v[3])});
    // VIP's rate of 0.9 turns A100's price of 100 into 90 in customerRate; ZERO, with a rate of 0,
    // and NONE, with no rate stored, are both expected to give a rate of 1.
    Db::exec(db, QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusPrice) VALUES (?, ?, ?)"),
             {QStringLiteral("VIP"), QStringLiteral("会员"), Db::money(db, m("0.9"))});
    Db::exec(db, QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusPrice) VALUES (?, ?, ?)"),
             {QStringLiteral("ZERO"), QStringLiteral("零折扣"), Db::money(db, m("0"))});
    Db::exec(db, QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName) VALUES (?, ?)"),
             {QStringLiteral("NONE"), QStringLiteral("无折扣")});
    Db::exec(db, QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES (?)"), {QStringLiteral("门店")});
    // Takes the highest warehouse ID to be the one just inserted; the tests pass this id as the
    // till's warehouse.
    return Db::scalar(db, QStringLiteral("SELECT MAX(ID) FROM ZlCKInfo")).toInt();
}

// Aborts the whole run through qFatal unless the text finds exactly one goods, so only a full
// barcode of one variant can be passed here, never a style number.
PosGoods goods(const QSqlDatabase &db, const char *barcode)
{
    const PosLookup::Result r = PosLookup::find(db, QString::fromUtf8(barcode));
    if (r.goods.size() != 1)
        qFatal("no goods for %s", barcode);
    return r.goods.first();
}

// Every header is dated 2024-03-05, the same as Day, and has an empty code, so saveNew draws a new
// one; the tests that recall a held bill copy the drawn code into h.code themselves.
PosStore::Header header(int ck)
{
    PosStore::Header h;
    h.date = QDate(2024, 3, 5);
    h.man = QStringLiteral("收银员甲");
    h.manCode = QStringLiteral("Y001");
    h.ckId = ck;
    h.ckName = QStringLiteral("门店");
    return h;
}

// No stock is ever posted before a sale in these tests, so selling one item leaves -1 on hand and
// returning one leaves +1.
Money onHand(const QSqlDatabase &db, int ck, const char *code, const char *color, const char *size)
{
    return StockPosting::onHand(db, ck, QString::fromUtf8(code), QString::fromUtf8(color),
                                QString::fromUtf8(size));
}

// Compares the stock table kept up by each posting with one recomputed from the stored bills; any
// differing rows become the failure message, so incremental postings must match a full rebuild.
void checkStockEqualsRebuild(const QSqlDatabase &db)
{
    const QStringList diff = StockRebuild::differences(StockRebuild::stored(db), StockRebuild::compute(db));
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1Char('\n'))));
}

int count(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    return Db::scalar(db, sql, values).toInt();
}

// The sale date given to saveNew; the date part of each drawn code comes from it, as in
// POS20240305-00001.
const QDate Day(2024, 3, 5);

} // namespace

// Each test here runs once for every engine row added in initTestCase_data and builds its own
// scratch database, which shop then seeds.
class TstPos : public QObject
{
    Q_OBJECT

private slots:
    // Global data: every test reads its engine through QFETCH_GLOBAL(int, engine).
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void checkoutStoresUnderOneCode();
    void codesNeverReused();
    void heldBillChecksOutOnce();
    void heldBillRacesOnTwoTillsAndTheList();
    void removedLinesGoWithTheSave();
    void listConfirmTakesTheBillAmount();
    void customerRate_data();
    void customerRate();
    void exchangeTicket();
    void twoTillsAtOnce();
    void forcedErrorStoresNothing();
    void lookup_data();
    void lookup();
    void shortPaymentKeepsDueAndTaken();
    void reportsEqualIndependentSums();
    void styleGridHoldsTheWarehouseStock();
};

// Engine-free checks, run once.
class TstPosPure : public QObject
{
    Q_OBJECT

private slots:
    void saleLines();
    void payment_data();
    void payment();
    void drawerBytes_data();
    void drawerBytes();
    void ports_data();
    void ports();
    void settingsDefaults();
    void monthPresets_data();
    void monthPresets();
};

// Three scans of the same barcode merge into one line with quantity 3, so there are two lines, and
// the total is 3 × 100 + 80 = 380.
void TstPos::checkoutStoresUnderOneCode()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("pos"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const int ck = shop(db);
    PosSale sale;
    for (int i = 0; i < 3; ++i)
        sale.add(goods(db, "6900000000011"));
    sale.add(goods(db, "6900000000042"));
    QCOMPARE(sale.lines().size(), 2);
    QCOMPARE(sale.totalMoney(), m("380"));
    // The arguments after the lines are the money taken, whether the bill is paid, the user and
    // the date used for the code.
    const QString code = PosStore::saveNew(db, header(ck), sale.lines(), m("380"), true,
                                           QStringLiteral("admin"), Day);
    // The code is POS, the sale date as yyyyMMdd, a dash and a five-digit number that starts at
    // 00001 on a fresh database.
    QCOMPARE(code, QStringLiteral("POS20240305-00001"));
    const std::optional<PosStore::Bill> b = PosStore::load(db, code);
    QVERIFY(b);
    QVERIFY(b->paid);
    QCOMPARE(b->header.man, QStringLiteral("收银员甲"));
    QCOMPARE(b->header.manCode, QStringLiteral("Y001"));
    QCOMPARE(b->due, m("380"));
    QCOMPARE(b->taken, m("380"));
    QCOMPARE(b->lines.size(), 2);
    QCOMPARE(Money::fromVariant(Db::scalar(db, QStringLiteral("SELECT BillMoney FROM SXPOS WHERE BillCode = ?"), {code})),
             m("380"));
    // BillQty is the sum of line quantities: 3 + 1 = 4.
    QCOMPARE(Money::fromVariant(Db::scalar(db, QStringLiteral("SELECT BillQty FROM SXPOS WHERE BillCode = ?"), {code})),
             m("4"));
    // A paid sale posts stock at once: nothing was there before, so the three shirts leave -3.
    QCOMPARE(onHand(db, ck, "A100", "红", "M"), m("-3"));
    QCOMPARE(onHand(db, ck, "B200", "黑", "30"), m("-1"));
    // The next sale gets the next code; a held one does not touch stock.
    const QString held = PosStore::saveNew(db, header(ck), sale.lines(), Money(), false,
                                           QStringLiteral("admin"), Day);
    // The held bill is stored with the same lines but leaves the -3 from the paid sale as it was.
    QCOMPARE(held, QStringLiteral("POS20240305-00002"));
    QCOMPARE(onHand(db, ck, "A100", "红", "M"), m("-3"));
    checkStockEqualsRebuild(db);
}

// Removing the last held bill does not give its number back: after 00001 and 00002, with 00002
// removed, the next code is 00003.
void TstPos::codesNeverReused()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("pos"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const int ck = shop(db);
    PosSale sale;
    sale.add(goods(db, "6900000000011"));
    // The first two held saves take 00001 and 00002.
    PosStore::saveNew(db, header(ck), sale.lines(), Money(), false, QStringLiteral("a"), Day);
    const QString last = PosStore::saveNew(db, header(ck), sale.lines(), Money(), false, QStringLiteral("a"), Day);
    // remove returns true for a held bill and false for a paid one, as the check below shows.
    QVERIFY(PosStore::remove(db, last));
    // Its lines went with it.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM SXPOS_2 WHERE BillCode = ?"), {last}), 0);
    const QString next = PosStore::saveNew(db, header(ck), sale.lines(), Money(), false, QStringLiteral("a"), Day);
    QCOMPARE(next, QStringLiteral("POS20240305-00003"));
    // A paid bill is not deleted.
    const QString paid = PosStore::saveNew(db, header(ck), sale.lines(), m("100"), true, QStringLiteral("a"), Day);
    QVERIFY(!PosStore::remove(db, paid));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM SXPOS_2 WHERE BillCode = ?"), {paid}), 1);
    // Codes stored before the sequence existed (an older account set) are continued after.
    Db::exec(db, QStringLiteral("INSERT INTO SXPOS (BillCode, IsSH) VALUES ('POS20240306-00007', FALSE)"));
    QCOMPARE(PosStore::saveNew(db, header(ck), sale.lines(), Money(), false, QStringLiteral("a"), Day.addDays(1)),
             QStringLiteral("POS20240306-00008"));
}

// A recalled held bill can be checked out by saveHeld only once; each later call, whether to pay
// or to hold again, returns false, and the stock is posted once for the two shirts.
void TstPos::heldBillChecksOutOnce()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("pos"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const int ck = shop(db);
    PosSale sale;
    sale.add(goods(db, "6900000000011"));
    sale.add(goods(db, "6900000000011"));
    PosStore::Header h = header(ck);
    // The drawn code is kept in h so that the saveHeld calls below work on this bill rather than
    // making a new one.
    h.code = PosStore::saveNew(db, h, sale.lines(), Money(), false, QStringLiteral("a"), Day);
    QCOMPARE(PosStore::held(db).size(), 1);
    // Two tills recalled it; the first checks out (under its own cashier), the second finds it
    // no longer held.
    h.man = QStringLiteral("收银员乙");
    h.manCode = QStringLiteral("Y002");
    // 200 is the two shirts at 100; the checkout also stores the header's new cashier, which load
    // shows below.
    QVERIFY(PosStore::saveHeld(db, h, sale.lines(), m("200"), true, QStringLiteral("till1")));
    QCOMPARE(PosStore::load(db, h.code)->header.manCode, QStringLiteral("Y002"));
    QVERIFY(!PosStore::saveHeld(db, h, sale.lines(), m("200"), true, QStringLiteral("till2")));
    // Holding it again over a paid bill is refused the same way.
    QVERIFY(!PosStore::saveHeld(db, h, sale.lines(), Money(), false, QStringLiteral("till2")));
    QCOMPARE(onHand(db, ck, "A100", "红", "M"), m("-2"));
    QCOMPARE(PosStore::held(db).size(), 0);
    // The list's confirm finds it confirmed.
    QCOMPARE(int(BillConfirm::confirm(db, BillKind::POS, h.code, QStringLiteral("x")).status),
             int(BillConfirm::Status::AlreadyConfirmed));
    QCOMPARE(onHand(db, ck, "A100", "红", "M"), m("-2"));
    checkStockEqualsRebuild(db);
}

// In each of five rounds a fresh held bill is fought over by three connections on their own
// threads, two checking out as tills and one confirming from the list; exactly one may succeed and
// none may throw.
void TstPos::heldBillRacesOnTwoTillsAndTheList()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("pos"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const int ck = shop(db);
    PosSale sale;
    sale.add(goods(db, "6900000000028"));
    // Each thread opens its own connection from this spec, since a Qt SQL connection is used only
    // from the thread that created it.
    const ConnectionSpec spec = s.spec();
    for (int round = 0; round < 5; ++round) {
        PosStore::Header h = header(ck);
        h.code = PosStore::saveNew(db, h, sale.lines(), Money(), false, QStringLiteral("a"), Day);
        std::atomic<int> posted{0}, errors{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 3; ++i) {
            // h, sale, spec and the counters are shared by reference and only read, apart from the
            // atomics; i is copied so each thread gets its own connection name.
            threads.emplace_back([&, i] {
                const QString conn = QStringLiteral("race%1").arg(i);
                {
                    try {
                        const QSqlDatabase mine = Db::open(conn, spec);
                        // Thread 2 takes the list's path through BillConfirm; threads 0 and 1 take
                        // the till's path through saveHeld.
                        if (i == 2) {
                            if (BillConfirm::confirm(mine, BillKind::POS, h.code, conn).status
                                == BillConfirm::Status::Ok)
                                ++posted;
                        } else if (PosStore::saveHeld(mine, h, sale.lines(), m("100"), true, conn)) {
                            ++posted;
                        }
                    } catch (const DbError &) {
                        ++errors;
                    }
                }
                Db::close(conn);
            });
        }
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(errors.load(), 0);
        QCOMPARE(posted.load(), 1);
        // One red L is sold per round, so after round 0 the stock is -1 and after round 4 it is
        // -5.
        QCOMPARE(onHand(db, ck, "A100", "红", "L"), Money::fromInt(-(round + 1)));
    }
    checkStockEqualsRebuild(db);
}

// A line removed from a recalled bill on screen stays in the database until saveHeld stores the
// new line list, which then replaces the old lines and the due amount.
void TstPos::removedLinesGoWithTheSave()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("pos"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const int ck = shop(db);
    PosSale sale;
    sale.add(goods(db, "6900000000011"));
    sale.add(goods(db, "6900000000042"));
    PosStore::Header h = header(ck);
    h.code = PosStore::saveNew(db, h, sale.lines(), Money(), false, QStringLiteral("a"), Day);
    // Recalled, a line removed on screen: still stored until the next save.
    PosSale recalled;
    // The PosSale is refilled with the stored lines, so its rows are the bill's rows as loaded.
    recalled.setLines(PosStore::load(db, h.code)->lines);
    // rowOf finds the row by style, colour and size, here the trousers line.
    recalled.removeAt(recalled.rowOf(QStringLiteral("B200"), QStringLiteral("黑"), QStringLiteral("30")));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM SXPOS_2 WHERE BillCode = ?"), {h.code}), 2);
    QVERIFY(PosStore::saveHeld(db, h, recalled.lines(), Money(), false, QStringLiteral("a")));
    const std::optional<PosStore::Bill> b = PosStore::load(db, h.code);
    QCOMPARE(b->lines.size(), 1);
    QCOMPARE(b->lines.first().spCode, QStringLiteral("A100"));
    // Only the shirt is left, so the due amount drops from 180 to 100.
    QCOMPARE(b->due, m("100"));
}

// A held bill confirmed from the list gets the bill's total as its taken money (100 + 100 = 200)
// and posts its stock; cancelling unposts the stock but leaves the taken money alone.
void TstPos::listConfirmTakesTheBillAmount()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("pos"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const int ck = shop(db);
    PosSale sale;
    sale.add(goods(db, "6900000000011"));
    sale.add(goods(db, "6900000000035"));
    const QString code = PosStore::saveNew(db, header(ck), sale.lines(), Money(), false, QStringLiteral("a"), Day);
    // Reads the taken money straight from the header row, not through load.
    auto taken = [&] {
        return Money::fromVariant(Db::scalar(db, QStringLiteral("SELECT GetedMoney FROM SXPOS WHERE BillCode = ?"), {code}));
    };
    QCOMPARE(int(BillConfirm::confirm(db, BillKind::POS, code, QStringLiteral("x")).status), int(BillConfirm::Status::Ok));
    QCOMPARE(taken(), m("200"));
    QCOMPARE(onHand(db, ck, "A100", "红", "M"), m("-1"));
    QCOMPARE(onHand(db, ck, "A100", "蓝", "M"), m("-1"));
    checkStockEqualsRebuild(db);
    QCOMPARE(int(BillConfirm::cancel(db, BillKind::POS, code, QStringLiteral("x")).status), int(BillConfirm::Status::Ok));
    // What was taken stays taken: the money is in the drawer.
    QCOMPARE(taken(), m("200"));
    // Cancelling takes the red M back from -1 to Money(), as it was before the sale.
    QCOMPARE(onHand(db, ck, "A100", "红", "M"), Money());
    QCOMPARE(int(BillConfirm::cancel(db, BillKind::POS, code, QStringLiteral("x")).status),
             int(BillConfirm::Status::AlreadyUnconfirmed));
    // The return status is not checked here; the taken amount and the rebuild below show that this
    // second confirm took effect.
    BillConfirm::confirm(db, BillKind::POS, code, QStringLiteral("x"));
    QCOMPARE(taken(), m("200"));
    // The stock is rebuilt from the bills, and the blue M still shows -1: the bill that was
    // confirmed, cancelled and confirmed again counts once.
    StockRebuild::rebuild(db);
    QCOMPARE(onHand(db, ck, "A100", "蓝", "M"), m("-1"));

    // A short payment at the till (150 of 200, change 0) survives 反结帐 and 结帐 as it was.
    const QString shortPaid = PosStore::saveNew(db, header(ck), sale.lines(), m("150"), true,
                                                QStringLiteral("a"), Day);
    auto takenOf = [&](const QString &c) {
        return Money::fromVariant(Db::scalar(db, QStringLiteral("SELECT GetedMoney FROM SXPOS WHERE BillCode = ?"), {c}));
    };
    QCOMPARE(takenOf(shortPaid), m("150"));
    QCOMPARE(int(BillConfirm::cancel(db, BillKind::POS, shortPaid, QStringLiteral("x")).status), int(BillConfirm::Status::Ok));
    QCOMPARE(takenOf(shortPaid), m("150"));
    QCOMPARE(int(BillConfirm::confirm(db, BillKind::POS, shortPaid, QStringLiteral("x")).status), int(BillConfirm::Status::Ok));
    QCOMPARE(takenOf(shortPaid), m("150"));
}

// The rate column is the customer's expected rate and jkPrice is A100's expected line price: 100 ×
// 0.9 = 90, while a rate of 0, no rate or an unknown customer all give a rate of 1 and the full
// 100.
void TstPos::customerRate_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("jkPrice");
    QTest::newRow("discount 0.9") << "VIP" << "0.9" << "90";
    QTest::newRow("rate 0 is no discount") << "ZERO" << "1" << "100";
    QTest::newRow("no rate is no discount") << "NONE" << "1" << "100";
    QTest::newRow("unknown customer") << "NOBODY" << "1" << "100";
}

void TstPos::customerRate()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, customer);
    QFETCH(QString, rate);
    QFETCH(QString, jkPrice);
    TestDb::Scratch s(Engine(engine), QStringLiteral("pos"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    shop(db);
    PosSale sale;
    // The rate is set before any goods are added, so the added line takes the discounted price.
    sale.setCustomerRate(PosStore::customerRate(db, customer));
    QCOMPARE(sale.customerRate(), m(rate.toLatin1()));
    sale.add(goods(db, "6900000000011"));
    QCOMPARE(sale.lines().first().jkPrice, m(jkPrice.toLatin1()));
    QCOMPARE(sale.totalMoney(), m(jkPrice.toLatin1()));
}

// An exchange is one ticket with a positive line and a negative line: 100 − 80 = 20 to pay, total
// quantity 1 − 1 = 0, one shirt out of stock and one pair of trousers back in.
void TstPos::exchangeTicket()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("pos"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const int ck = shop(db);
    // The customer brings back trousers (80) and takes a shirt (100): pays 20.
    PosSale sale;
    sale.add(goods(db, "6900000000011"));
    // add returns the row of the line, which setQty then uses to make it a return.
    const int back = sale.add(goods(db, "6900000000042"));
    sale.setQty(back, m("-1"));
    QVERIFY(sale.lines().at(back).isReturn());
    QCOMPARE(sale.totalMoney(), m("20"));
    QCOMPARE(sale.totalQty(), Money());
    const QString code = PosStore::saveNew(db, header(ck), sale.lines(), m("20"), true, QStringLiteral("a"), Day);
    QCOMPARE(onHand(db, ck, "A100", "红", "M"), m("-1"));
    QCOMPARE(onHand(db, ck, "B200", "黑", "30"), m("1"));
    checkStockEqualsRebuild(db);
    // The returned line is marked for the list and the receipt.
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT SpNote FROM SXPOS_2 WHERE BillCode = ? AND SpCode = 'B200'"), {code})
                 .toString(),
             QStringLiteral("退"));
    // Cancelling it from the list reverses both lines by the same signs.
    QCOMPARE(int(BillConfirm::cancel(db, BillKind::POS, code, QStringLiteral("x")).status), int(BillConfirm::Status::Ok));
    // Both items are back at Money() after the cancel: the shirt from -1 and the trousers from +1.
    QCOMPARE(onHand(db, ck, "A100", "红", "M"), Money());
    QCOMPARE(onHand(db, ck, "B200", "黑", "30"), Money());
    // A ticket that only takes back pays out: its total and its takings are negative.
    PosSale refund;
    // A fresh ticket with only the trousers at -2: 2 × -80 = -160.
    refund.setQty(refund.add(goods(db, "6900000000042")), m("-2"));
    QCOMPARE(refund.totalMoney(), m("-160"));
    // With 160 handed out against -160 due, settle marks the ticket as paying out and sets taken
    // to the full -160.
    const PosPayment pay = PosPayment::settle(refund.totalMoney(), m("160"));
    QVERIFY(pay.paysOut);
    const QString out = PosStore::saveNew(db, header(ck), refund.lines(), pay.taken, true, QStringLiteral("a"), Day);
    QCOMPARE(PosStore::load(db, out)->taken, m("-160"));
    // The refund puts two pairs of trousers back into stock, which had returned to Money() after
    // the cancel.
    QCOMPARE(onHand(db, ck, "B200", "黑", "30"), m("2"));
    checkStockEqualsRebuild(db);
}

// Two tills write 15 paid sales each at the same time on separate connections; all 30 codes must
// differ, each bill must keep its own cashier and lines, and the stock must count every sale once.
void TstPos::twoTillsAtOnce()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("pos"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const int ck = shop(db);
    const ConnectionSpec spec = s.spec();
    const PosGoods shirt = goods(db, "6900000000011");
    // own[0] is the red L and own[1] the blue M, each sold beside the shared red M shirt.
    const PosGoods own[2] = {goods(db, "6900000000028"), goods(db, "6900000000035")};
    constexpr int Sales = 15;
    QStringList codes[2];
    std::atomic<int> errors{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            const QString conn = QStringLiteral("till%1").arg(i);
            {
                try {
                    const QSqlDatabase mine = Db::open(conn, spec);
                    for (int n = 0; n < Sales; ++n) {
                        // Both tills sell the same shirt, and each one its own variant.
                        PosSale sale;
                        sale.add(shirt);
                        sale.add(own[i]);
                        PosStore::Header h = header(ck);
                        h.man = conn;
                        // Each sale is taken in full and marked paid, so its stock is posted
                        // inside the save.
                        codes[i] << PosStore::saveNew(mine, h, sale.lines(), sale.totalMoney(), true, conn, Day);
                    }
                } catch (const DbError &e) {
                    qWarning("%s", qPrintable(e.text()));
                    ++errors;
                }
            }
            Db::close(conn);
        });
    }
    for (std::thread &t : threads)
        t.join();
    QCOMPARE(errors.load(), 0);
    // Both lists are merged and duplicates dropped; 30 entries left means no code was drawn twice.
    QStringList all = codes[0] + codes[1];
    all.removeDuplicates();
    QCOMPARE(all.size(), 2 * Sales);
    // Each receipt is its own bill: its cashier and its own variant.
    for (int i = 0; i < 2; ++i) {
        for (const QString &code : codes[i]) {
            const std::optional<PosStore::Bill> b = PosStore::load(db, code);
            QCOMPARE(b->header.man, QStringLiteral("till%1").arg(i));
            QCOMPARE(b->lines.size(), 2);
            QVERIFY(b->lines.at(0).size == own[i].size || b->lines.at(1).color == own[i].color);
        }
    }
    // The red M is in every sale from both tills, so 2 × 15 = 30 are sold; each till's own variant
    // is sold 15 times.
    QCOMPARE(onHand(db, ck, "A100", "红", "M"), Money::fromInt(-2 * Sales));
    QCOMPARE(onHand(db, ck, "A100", "红", "L"), Money::fromInt(-Sales));
    QCOMPARE(onHand(db, ck, "A100", "蓝", "M"), Money::fromInt(-Sales));
    checkStockEqualsRebuild(db);
}

// A line too long for its column makes the save throw; the header, the lines and the stock must
// all be gone afterwards, as if the save had never started.
void TstPos::forcedErrorStoresNothing()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("pos"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const int ck = shop(db);
    PosSale sale;
    sale.add(goods(db, "6900000000011"));
    sale.add(goods(db, "6900000000028"));
    sale.add(goods(db, "6900000000042"));
    QList<PosLine> lines = sale.lines();
    // The bad line is the third, so the header and the first two lines can be written before the
    // error; the zero counts below show that they do not remain.
    lines[2].color = QString(60, QLatin1Char('x')); // over the column's 50 characters
    QVERIFY_THROWS_EXCEPTION(DbError, PosStore::saveNew(db, header(ck), lines, m("280"), true,
                                                        QStringLiteral("a"), Day));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM SXPOS")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM SXPOS_2")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM StockInfo")), 0);
    // The failed sale's number was not used up.
    QCOMPARE(PosStore::saveNew(db, header(ck), sale.lines(), m("280"), true, QStringLiteral("a"), Day),
             QStringLiteral("POS20240305-00001"));
}

// match holds a PosLookup::Match as an int; found lists style/colour/size strings in sorted order,
// because lookup sorts what it finds before comparing.
void TstPos::lookup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("match");
    QTest::addColumn<QStringList>("found"); // style/colour/size
    using M = PosLookup::Match;
    // A full barcode is an exact Barcode match of a single variant.
    QTest::newRow("barcode") << "6900000000028" << int(M::Barcode) << QStringList{"A100/红/L"};
    // Blanks around the text are trimmed before matching.
    QTest::newRow("barcode with blanks") << " 6900000000042 " << int(M::Barcode) << QStringList{"B200/黑/30"};
    // An exact style number returns every variant of that style.
    QTest::newRow("style number") << "A100" << int(M::Style)
                                  << QStringList{"A100/红/L", "A100/红/M", "A100/蓝/M"};
    // Eight characters from the middle of a barcode find it as a Contains match.
    QTest::newRow("part of a barcode") << "00000042" << int(M::Contains) << QStringList{"B200/黑/30"};
    QTest::newRow("part of a name") << "价'%" << int(M::Contains) << QStringList{"C300/白/F"};
    QTest::newRow("part of a name, one character") << "衫" << int(M::Contains)
                                                   << QStringList{"A100/红/L", "A100/红/M", "A100/蓝/M"};
    // Under three characters a style number or barcode matches from its start only.
    QTest::newRow("start of a style number, any case") << "a1" << int(M::Contains)
                                                       << QStringList{"A100/红/L", "A100/红/M", "A100/蓝/M"};
    // Two characters from the middle of A100 find nothing, because text this short matches only
    // from the start of a style number or barcode.
    QTest::newRow("middle of a style number, short") << "10" << int(M::None) << QStringList{};
    // Wildcards and quotes mean themselves: only the goods that has them.
    QTest::newRow("quote percent underscore") << "'%_" << int(M::Barcode) << QStringList{"C300/白/F"};
    QTest::newRow("quote alone") << "'" << int(M::Contains) << QStringList{"C300/白/F"};
    QTest::newRow("percent alone") << "%" << int(M::Contains) << QStringList{"C300/白/F"};
    QTest::newRow("underscore alone") << "_" << int(M::Contains) << QStringList{"C300/白/F"};
    QTest::newRow("underscore in the middle") << "%_款" << int(M::Contains) << QStringList{"C300/白/F"};
    QTest::newRow("quote in a name") << "价'%_" << int(M::Contains) << QStringList{"C300/白/F"};
    // A style without variants is never sold onto a phantom stock row.
    QTest::newRow("style without variants") << "N999" << int(M::None) << QStringList{};
    // A barcode no variant has gives None and no goods.
    QTest::newRow("unknown") << "0000000000000" << int(M::None) << QStringList{};
}

// Each row's text is looked up in a freshly seeded database; the match kind and the sorted
// style/colour/size list must equal the row's.
void TstPos::lookup()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, text);
    QFETCH(int, match);
    QFETCH(QStringList, found);
    TestDb::Scratch s(Engine(engine), QStringLiteral("pos"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    shop(db);
    const PosLookup::Result r = PosLookup::find(db, text);
    QCOMPARE(int(r.match), match);
    QStringList got;
    for (const PosGoods &g : r.goods)
        got << g.spCode + QLatin1Char('/') + g.color + QLatin1Char('/') + g.size;
    got.sort();
    QCOMPARE(got, found);
    // The lookup changed nothing.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo_2")), 5);
}

// The trousers at 80 are paid with 50; the bill keeps the due 80 and the taken 50 as two separate
// amounts.
void TstPos::shortPaymentKeepsDueAndTaken()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("pos"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const int ck = shop(db);
    PosSale sale;
    sale.add(goods(db, "6900000000042"));
    // settle marks this payment as short because 50 is less than 80.
    const PosPayment pay = PosPayment::settle(sale.totalMoney(), m("50"));
    QVERIFY(pay.shortPaid);
    const QString code = PosStore::saveNew(db, header(ck), sale.lines(), pay.taken, true, QStringLiteral("a"), Day);
    const std::optional<PosStore::Bill> b = PosStore::load(db, code);
    QCOMPARE(b->due, m("80"));
    QCOMPARE(b->taken, m("50"));
}

// The daily and monthly reports must equal sums built here from the same paid sales; held sales
// are stored but left out of both.
void TstPos::reportsEqualIndependentSums()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("pos"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    // A server may write dates its own way: the days and months must not follow it.
    if (Engine(engine) == Engine::PostgreSQL)
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("SET DateStyle = 'SQL, DMY'")));
    const int ck = shop(db);
    const PosGoods goodsList[] = {goods(db, "6900000000011"), goods(db, "6900000000028"),
                                  goods(db, "6900000000042")};
    // Sales over December and January of the next year, and one December of a year before,
    // some held (not counted), some with returned items.
    const QDate days[] = {QDate(2023, 12, 30), QDate(2024, 12, 1), QDate(2024, 12, 31),
                          QDate(2024, 12, 31), QDate(2025, 1, 1), QDate(2025, 1, 15)};
    // Key to the pair of quantity and money; days are keyed yyyy-MM-dd and months yyyy-MM.
    QMap<QString, std::pair<Money, Money>> byDay, byMonth;
    // The fixed seed makes the quantities the same on every run and on both engines.
    QRandomGenerator rng(7);
    int n = 0;
    for (const QDate &day : days) {
        for (int k = 0; k < 3; ++k, ++n) {
            PosSale sale;
            // Each sale takes the first one to three of the goods above.
            const int lines = 1 + int(rng.bounded(3));
            for (int i = 0; i < lines; ++i) {
                const int row = sale.add(goodsList[i]);
                // A draw of 1 from bounded(5) makes the line a return of -1; any other draw sells
                // 1 to 4, drawn only in that case.
                sale.setQty(row, Money::fromInt(int(rng.bounded(5)) - 1 == 0 ? -1 : 1 + int(rng.bounded(4))));
            }
            // Six days of three sales give n from 0 to 17; the sales with n = 3, 7, 11 and 15 are
            // held, so 14 are paid.
            const bool paid = n % 4 != 3;
            PosStore::Header h = header(ck);
            h.date = day;
            PosStore::saveNew(db, h, sale.lines(), sale.totalMoney(), paid, QStringLiteral("a"), day);
            if (!paid)
                continue;
            for (const auto &key : {day.toString(QStringLiteral("yyyy-MM-dd")), day.toString(QStringLiteral("yyyy-MM"))}) {
                // A 10-character key is a day and a 7-character key a month, so each paid sale is
                // added to both maps.
                auto &t = key.size() == 10 ? byDay[key] : byMonth[key];
                t.first += sale.totalQty();
                t.second += sale.totalMoney();
            }
        }
    }
    // Runs the report's full SQL with its condition values and reads column 0 as the key and
    // columns 1 and 2 as quantity and money.
    auto rows = [&](const PosReports::Report &r) {
        QMap<QString, std::pair<Money, Money>> out;
        auto q = Db::exec(db, r.query.allRowsSql(), r.query.condition().values);
        while (q.next())
            out[q.value(0).toString()] = {Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2))};
        return out;
    };
    const Engine e = Engine(engine);
    // The range covers every sale, so the reports must hold exactly the expected days and months.
    QCOMPARE(rows(PosReports::daily(e, QDate(2023, 1, 1), QDate(2025, 12, 31))), byDay);
    QCOMPARE(rows(PosReports::monthly(e, QDate(2023, 1, 1), QDate(2025, 12, 31))), byMonth);
    // December to January: two months of two years, the older December apart.
    const auto turn = rows(PosReports::monthly(e, QDate(2024, 12, 1), QDate(2025, 1, 31)));
    QCOMPARE(turn.keys(), QStringList({"2024-12", "2025-01"}));
    QCOMPARE(turn.value(QStringLiteral("2024-12")), byMonth.value(QStringLiteral("2024-12")));
    // The last day of a range counts whole.
    const auto lastDay = rows(PosReports::daily(e, QDate(2024, 12, 31), QDate(2024, 12, 31)));
    QCOMPARE(lastDay.keys(), QStringList({"2024-12-31"}));
    // The detail lists every stored line of the chosen state.
    const PosReports::Report all = PosReports::detail(e, QDate(2023, 1, 1), QDate(2025, 12, 31), PosReports::State::All);
    const PosReports::Report held = PosReports::detail(e, QDate(2023, 1, 1), QDate(2025, 12, 31), PosReports::State::Held);
    QCOMPARE(count(db, all.query.countSql(), all.query.condition().values),
             count(db, QStringLiteral("SELECT COUNT(*) FROM SXPOS_2")));
    QCOMPARE(count(db, held.query.countSql(), held.query.condition().values),
             count(db, QStringLiteral("SELECT COUNT(*) FROM SXPOS_2 b JOIN SXPOS a ON a.BillCode = b.BillCode"
                                      " WHERE a.IsSH = FALSE")));
}

// Stock of 7 red L is posted into the till's warehouse and 9 red M into another; the grid for A100
// at the till's warehouse must show only the 7.
void TstPos::styleGridHoldsTheWarehouseStock()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("pos"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const int ck = shop(db);
    StockPosting::post(db, ck, QStringLiteral("A100"), QStringLiteral("红"), QStringLiteral("L"), m("7"), Money(), Money());
    // ck + 1 is not a warehouse that shop inserted; it only keeps this stock apart from the till's
    // warehouse.
    StockPosting::post(db, ck + 1, QStringLiteral("A100"), QStringLiteral("红"), QStringLiteral("M"), m("9"), Money(), Money());
    const PosLookup::Result r = PosLookup::find(db, QStringLiteral("A100"));
    const PosLookup::StyleGrid g = PosLookup::styleGrid(db, r.goods, ck);
    // Colours and sizes as the style lists them; a cell without a variant stays empty.
    QCOMPARE(g.colors, QStringList({"红", "蓝"}));
    QCOMPARE(g.sizes, QStringList({"M", "L"}));
    QCOMPARE(g.variants.size(), 3);
    // The style has no blue L, so that cell has no variant.
    QVERIFY(!g.variants.contains(PosLookup::StyleGrid::key(QStringLiteral("蓝"), QStringLiteral("L"))));
    QCOMPARE(g.onHand.value(PosLookup::StyleGrid::key(QStringLiteral("红"), QStringLiteral("L"))), m("7"));
    // Another warehouse's stock is not this till's.
    QCOMPARE(g.onHand.value(PosLookup::StyleGrid::key(QStringLiteral("红"), QStringLiteral("M"))), Money());
}

// Three adds of the same goods merge into one line of quantity 3: 3 × 33.33 = 99.99.
void TstPosPure::saleLines()
{
    PosSale sale;
    PosGoods g;
    g.spCode = QStringLiteral("A");
    g.color = QStringLiteral("红");
    g.size = QStringLiteral("M");
    g.posPrice = m("33.33");
    for (int i = 0; i < 3; ++i)
        sale.add(g);
    QCOMPARE(sale.lines().size(), 1);
    QCOMPARE(sale.lines().first().qty, m("3"));
    QCOMPARE(sale.totalMoney(), m("99.99"));
    // The price dialog's values; the amount follows the discounted price.
    sale.setPrice(0, m("40"), m("0.5"), m("20"));
    QCOMPARE(sale.totalMoney(), m("60"));
    QCOMPARE(sale.discountGranted(), m("60"));
    sale.setQty(0, m("-1"));
    // With quantity -1 at the discounted 20 the line becomes a return of -20.
    QCOMPARE(sale.totalMoney(), m("-20"));
    sale.removeAt(0);
    QVERIFY(sale.isEmpty());
    QCOMPARE(sale.totalMoney(), Money());
}

// For a sale, taken is the due amount when enough is received and otherwise what was received, and
// change is received minus due (80 − 50 = -30 when short); for a negative due, taken is the due
// amount or, when less is handed out, minus that amount, and change is 0.
void TstPosPure::payment_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("shortPaid");
    QTest::addColumn<bool>("paysOut");
    QTest::newRow("more received") << "80" << "100" << "80" << "20" << false << false;
    QTest::newRow("exact") << "80" << "80" << "80" << "0" << false << false;
    QTest::newRow("short") << "80" << "50" << "50" << "-30" << true << false;
    QTest::newRow("pays out") << "-60" << "60" << "-60" << "0" << false << true;
    QTest::newRow("pays out less") << "-60" << "40" << "-40" << "0" << true << true;
    // Handing out 100 against -60 still takes only -60, and the ticket is not short.
    QTest::newRow("pays out no more than owed") << "-60" << "100" << "-60" << "0" << false << true;
}

void TstPosPure::payment()
{
    QFETCH(QString, due);
    QFETCH(QString, received);
    QFETCH(QString, taken);
    QFETCH(QString, change);
    QFETCH(bool, shortPaid);
    QFETCH(bool, paysOut);
    const PosPayment p = PosPayment::settle(m(due.toLatin1()), m(received.toLatin1()));
    QCOMPARE(p.taken, m(taken.toLatin1()));
    QCOMPARE(p.change, m(change.toLatin1()));
    QCOMPARE(p.shortPaid, shortPaid);
    QCOMPARE(p.paysOut, paysOut);
}

// Each Chr(n) in the command becomes one byte of value n and each quoted text its own bytes,
// joined by +; for example Chr(0)+Chr(17)+Chr(8) gives 00 11 08.
void TstPosPure::drawerBytes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("bytes"); // empty: refused
    QTest::newRow("offered 1") << "chr(27)+'p'+chr(7)" << QByteArray::fromHex("1b7007");
    QTest::newRow("offered 2") << "Chr(27)+'p'+Chr(0)+Chr(17)+Chr(8)" << QByteArray::fromHex("1b70001108");
    QTest::newRow("offered 3") << "Chr(27)+'p'+Chr(0)+Chr(5)+Chr(255)" << QByteArray::fromHex("1b700005ff");
    QTest::newRow("offered 4") << "Chr(27)+'p'+Chr(0)+Chr(50)+Chr(200)" << QByteArray::fromHex("1b700032c8");
    QTest::newRow("offered 5") << "Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)" << QByteArray::fromHex("1b70003cff");
    QTest::newRow("offered 6") << "Chr(27)+'p'+Chr(0)+Chr(60)+Chr(240)" << QByteArray::fromHex("1b70003cf0");
    QTest::newRow("offered 7") << "Chr(27)+'p'+Chr(0)+Chr(100)+Chr(150)" << QByteArray::fromHex("1b70006496");
    // Chr is matched in any case, blanks around terms and numbers are skipped, and double quotes
    // work like single ones.
    QTest::newRow("blanks and double quotes") << " CHR( 27 ) + \"p\" + chr(0) " << QByteArray::fromHex("1b7000");
    // A + inside quotes is part of the text, not a join.
    QTest::newRow("a plus inside quotes") << "'a+b'" << QByteArray("a+b");
    // Each row with empty bytes must make evaluate fail and fill its error text.
    QTest::newRow("over 255") << "Chr(256)" << QByteArray();
    QTest::newRow("unquoted word") << "Chr(27)+p" << QByteArray();
    QTest::newRow("open quote") << "Chr(27)+'p" << QByteArray();
    QTest::newRow("empty term") << "Chr(27)++Chr(0)" << QByteArray();
    QTest::newRow("empty") << "  " << QByteArray();
}

// evaluate must succeed exactly when the row expects bytes; the spaced hex form makes a failing
// comparison readable byte by byte.
void TstPosPure::drawerBytes()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, bytes);
    QByteArray got;
    QString error;
    const bool ok = Drawer::evaluate(command, &got, &error);
    QCOMPARE(ok, !bytes.isEmpty());
    if (ok)
        QCOMPARE(got.toHex(' '), bytes.toHex(' '));
    else
        QVERIFY(!error.isEmpty());
}

// COM1 to COM256 in any case are serial and LPT1 to LPT4 parallel, with their number; a device
// path under /dev is parallel with number 0; a path with .., a file elsewhere, trailing text or an
// empty name is Invalid with number 0.
void TstPosPure::ports_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("number");
    using K = Drawer::PortKind;
    QTest::newRow("COM1") << "COM1" << int(K::Serial) << 1;
    QTest::newRow("com3") << "com3" << int(K::Serial) << 3;
    QTest::newRow("COM256") << "COM256" << int(K::Serial) << 256;
    QTest::newRow("COM257") << "COM257" << int(K::Invalid) << 0;
    QTest::newRow("COM0") << "COM0" << int(K::Invalid) << 0;
    QTest::newRow("LPT1") << "LPT1" << int(K::Parallel) << 1;
    QTest::newRow("LPT4") << "LPT4" << int(K::Parallel) << 4;
    QTest::newRow("LPT5") << "LPT5" << int(K::Invalid) << 0;
    QTest::newRow("device path") << "/dev/usb/lp0" << int(K::Parallel) << 0;
    QTest::newRow("climbing path") << "/dev/../etc/passwd" << int(K::Invalid) << 0;
    QTest::newRow("ordinary file") << "/tmp/drawer" << int(K::Invalid) << 0;
    QTest::newRow("COM1 with more") << "COM1;rm" << int(K::Invalid) << 0;
    QTest::newRow("empty") << "" << int(K::Invalid) << 0;
}

// Off Windows the system name counts from zero: LPT1 maps to /dev/lp0 and com3 to ttyS2.
void TstPosPure::ports()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(int, number);
    const Drawer::Port p = Drawer::parsePort(name);
    QCOMPARE(int(p.kind), kind);
    QCOMPARE(p.number, number);
#ifndef Q_OS_WIN
    if (name == QLatin1String("LPT1"))
        QCOMPARE(p.systemName, QStringLiteral("/dev/lp0"));
    if (name == QLatin1String("com3"))
        QCOMPARE(p.systemName, QStringLiteral("ttyS2"));
#endif
}

// Writes a settings file with no IfPrview key, then checks the defaults that load fills in, the
// stock text split into the id before the ) and the name after it, and that saving and loading
// again keeps the changed and unchanged values.
void TstPosPure::settingsDefaults()
{
    QTemporaryDir dir;
    QFile f(PosSettings::fileName(dir.path()));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[pos]\nifprint=1\nport=COM3\nband=9600\nstock=2)门店\n");
    f.close();
    const PosSettings till = PosSettings::load(dir.path());
    // Without IfPrview the till previews, while the dialog shows its box ticked.
    QCOMPARE(till.printDirect, false);
    // The same file loaded with the dialog's defaults gives true where the till's defaults gave
    // false.
    QCOMPARE(PosSettings::load(dir.path(), PosSettings::dialogDefaults()).printDirect, true);
    QCOMPARE(till.port, QStringLiteral("COM3"));
    QCOMPARE(till.stockId(), 2);
    QCOMPARE(till.stockName(), QStringLiteral("门店"));
    QCOMPARE(till.title, QStringLiteral("Mirelo软件前台POS收银"));
    PosSettings changed = till;
    changed.printDirect = true;
    QVERIFY(changed.save(dir.path()));
    QCOMPARE(PosSettings::load(dir.path()).printDirect, true);
    // The stock text is saved back as it was read, not rebuilt from the id and the name.
    QCOMPARE(PosSettings::load(dir.path()).stock, QStringLiteral("2)门店"));
}

// today is the current date, end is the last day of the range already shown, and from and to are
// the range the choice must give.
void TstPosPure::monthPresets_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    const QDate march(2025, 3, 14);
    QTest::newRow("本月") << march << march << "本月" << QDate(2025, 3, 1) << QDate(2025, 3, 31);
    // 上月 steps back from the month of end, not of today: end in January 2025 gives December 2024,
    // across the year.
    QTest::newRow("上月 after January") << march << QDate(2025, 1, 31) << "上月" << QDate(2024, 12, 1) << QDate(2024, 12, 31);
    QTest::newRow("下月 after December") << march << QDate(2024, 12, 31) << "下月" << QDate(2025, 1, 1) << QDate(2025, 1, 31);
    QTest::newRow("上月 in March") << march << QDate(2025, 3, 31) << "上月" << QDate(2025, 2, 1) << QDate(2025, 2, 28);
    // 近2月 with today on 2025-01-05 covers December 2024 and January 2025, whatever end is.
    QTest::newRow("近2月 in January") << QDate(2025, 1, 5) << march << "近2月" << QDate(2024, 12, 1) << QDate(2025, 1, 31);
    QTest::newRow("近6月 in March") << march << march << "近6月" << QDate(2024, 10, 1) << QDate(2025, 3, 31);
    QTest::newRow("今年") << march << march << "今年" << QDate(2025, 1, 1) << QDate(2025, 12, 31);
    QTest::newRow("上半年") << march << march << "上半年" << QDate(2025, 1, 1) << QDate(2025, 6, 30);
    QTest::newRow("下半年") << march << march << "下半年" << QDate(2025, 7, 1) << QDate(2025, 12, 31);
}

// The current range given to preset is the three days up to end; only end's month matters to the
// step rows.
void TstPosPure::monthPresets()
{
    QFETCH(QDate, today);
    QFETCH(QDate, end);
    QFETCH(QString, choice);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    const PosReports::Range r = PosReports::preset(choice, today, {end.addDays(-3), end});
    QCOMPARE(r.from, from);
    QCOMPARE(r.to, to);
    // "上月" then "下月" comes back to the month the end date showed.
    if (choice == QStringLiteral("上月")) {
        const PosReports::Range back = PosReports::preset(QStringLiteral("下月"), today, r);
        // The last day of end's month, found by stepping to the first of the next month and back
        // one day: for end 2025-01-31 the result of 上月 is December, and 下月 from it must end on
        // 2025-01-31.
        QCOMPARE(back.to, QDate(end.year(), end.month(), 1).addMonths(1).addDays(-1));
    }
}

// Runs the engine-free tests first and then the database tests in one process; the exit codes are
// ORed together, so a failure in either makes the result non-zero.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int status = 0;
    TstPosPure pure;
    status |= QTest::qExec(&pure, argc, argv);
    TstPos pos;
    status |= QTest::qExec(&pos, argc, argv);
    return status;
}

#include "tst_pos.moc"
