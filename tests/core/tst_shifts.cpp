// Shifts at the till (交班): the expected money of a shift (float, takings by method, change,
// pay-outs, cash in and out), one open shift per till, a close that stores the count, and
// that nothing done after a close changes the closed shift: a checkout into it is refused, a
// delete of a bill whose money it holds is refused, a 反结帐 books its difference into the open
// shift. A thousand random shifts against an independent drawer count. On both engines.
#include "core/bills/billconfirm.h"
#include "core/bills/billstore.h"
#include "core/data/database.h"
#include "core/data/schemaupgrade.h"
#include "core/pos/paymethods.h"
#include "core/pos/posreports.h"
#include "core/pos/posstore.h"
#include "core/pos/shifts.h"
#include "testdb.h"

#include <QMap>
#include <QRandomGenerator>
#include <QTest>

namespace {

Money m(const QString &text)
{
    Money v;
    Money::parse(text, &v);
    return v;
}
Money yuan(qint64 cents)
{
    Money v;
    Money::parse(QString::number(cents / 100) + QLatin1Char('.') + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0')), &v);
    return v;
}

PosLine lineOf(const QString &code, const Money &price, int qty)
{
    PosLine l;
    l.spCode = code;
    l.qty = Money::fromInt(qty);
    l.price = l.jkPrice = price;
    l.jk = Money::fromInt(1);
    l.money = price.times(Money::fromInt(qty));
    return l;
}

struct Till
{
    QSqlDatabase db;
    QList<PayMethods::Method> methods; // 现金, 微信, 支付宝, 银行卡
    int ck = 0;

    explicit Till(const QSqlDatabase &d) : db(d)
    {
        Db::exec(db, QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES (?)"), {QStringLiteral("门店")});
        ck = Db::scalar(db, QStringLiteral("SELECT MAX(ID) FROM ZlCKInfo")).toInt();
        methods = PayMethods::enabled(db);
    }
    int methodNo(const QString &name) const
    {
        for (int i = 0; i < methods.size(); ++i)
            if (methods.at(i).name == name)
                return i;
        return -1;
    }
    PosTender tender(int method, const Money &amount) const
    {
        const PayMethods::Method &x = methods.at(method);
        return PosTender{x.id, x.name, x.givesChange, amount, Money()};
    }
    PosStore::Header header(int shiftId, const QString &code = {}) const
    {
        PosStore::Header h;
        h.code = code;
        h.date = QDate(2026, 12, 14);
        h.ckId = ck;
        h.shiftId = shiftId;
        return h;
    }
    // A new sale checked out; throws what the store throws.
    QString sell(int shiftId, const QList<PosLine> &lines, const QList<PosTender> &tenders)
    {
        PosSale s;
        s.setLines(lines);
        const PosPayment p = PosPayment::settle(s.totalMoney(), tenders);
        if (!p.refused.isEmpty())
            qFatal("refused payment in a fixture: %s", qPrintable(p.refused));
        PosStore::Header h = header(shiftId);
        h.change = p.change < Money() ? Money() : p.change;
        return PosStore::saveNew(db, h, lines, p.taken, true, QStringLiteral("a"), h.date, p.lines);
    }
};

// "float 200; sale 158 现金 200; sale -30 微信 30; in 100; out 50" against "现金 358.00; 微信 -30.00";
// "off 现金" switches a method off.
struct Step
{
    QString what;
    QStringList args;
};
QList<Step> steps(const QString &script)
{
    QList<Step> out;
    for (const QString &part : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QStringList f = part.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString what = f.takeFirst();
        out << Step{what, f};
    }
    return out;
}

QString expectedText(const PosShifts::Summary &s)
{
    QStringList out;
    for (const PosShifts::MethodTotal &t : s.methods)
        if (!t.expected.isZero() || t.methodId == s.cashMethodId)
            out << t.name + QLatin1Char(' ') + t.expected.toString(2);
    return out.join(QStringLiteral("; "));
}

} // namespace

class TstShifts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void expectedMoney_data();
    void expectedMoney();
    void oneOpenShiftPerTill();
    void closedShiftStaysAsCounted();
    void olderSetGetsShifts();
    void thousandRandomShifts();
};

void TstShifts::expectedMoney_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    // The change handed back is not money in the drawer.
    QTest::newRow("change given") << "float 200; sale 158 现金 200" << "现金 358.00";
    QTest::newRow("exact cash") << "float 0; sale 158 现金 158" << "现金 158.00";
    QTest::newRow("split tender") << "float 200; sale 158 现金 100 微信 58" << "现金 300.00; 微信 58.00";
    QTest::newRow("cash over with card") << "float 100; sale 158 现金 10 银行卡 150" << "现金 108.00; 银行卡 150.00";
    QTest::newRow("short payment") << "float 200; sale 158 现金 150" << "现金 350.00";
    QTest::newRow("exchange pays out cash") << "float 200; sale -30 现金 30" << "现金 170.00";
    QTest::newRow("exchange pays out by WeChat") << "float 200; sale -30 微信 30" << "现金 200.00; 微信 -30.00";
    QTest::newRow("cash in and out") << "float 200; in 100; out 50" << "现金 250.00";
    // A drawer whose method is switched off and took nothing still holds its float and movements.
    QTest::newRow("cash switched off") << "float 200; off 现金; in 20; sale 58 微信 58" << "现金 220.00; 微信 58.00";
    QTest::newRow("cash switched off, used before") << "float 100; sale 10 现金 10; off 现金; sale 5 微信 5"
                                                    << "现金 110.00; 微信 5.00";
    QTest::newRow("everything") << "float 500; sale 158 现金 200; sale 99.5 支付宝 99.5; sale -20 现金 20;"
                                   " sale 60 现金 50; out 300; in 12.5"
                                << "现金 400.50; 支付宝 99.50";
}

void TstShifts::expectedMoney()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    TestDb::Scratch s(Engine(engine), QStringLiteral("shifts"), TestDb::Content::AccountSet);
    Till till(s.db());
    int shift = 0;
    int n = 0;
    for (const Step &st : steps(script)) {
        if (st.what == QLatin1String("float")) {
            shift = PosShifts::open(s.db(), QStringLiteral("T1"), QStringLiteral("张三"), m(st.args.at(0))).id;
        } else if (st.what == QLatin1String("off")) {
            const PayMethods::Method &x = till.methods.at(till.methodNo(st.args.at(0)));
            QCOMPARE(PayMethods::setEnabled(s.db(), x.id, false), PayMethods::Outcome::Done);
        } else if (st.what == QLatin1String("in") || st.what == QLatin1String("out")) {
            const Money a = m(st.args.at(0));
            PosShifts::addMove(s.db(), shift, st.what == QLatin1String("in") ? a : Money() - a, QStringLiteral("找零备用"),
                               QStringLiteral("a"));
        } else {
            const Money due = m(st.args.at(0));
            // One line of the due amount (a negative one: an item brought back).
            const PosLine line = due < Money() ? lineOf(QStringLiteral("R%1").arg(++n), Money() - due, -1)
                                               : lineOf(QStringLiteral("S%1").arg(++n), due, 1);
            QList<PosTender> tenders;
            for (int i = 1; i + 1 < st.args.size() + 1; i += 2)
                tenders << till.tender(till.methodNo(st.args.at(i)), m(st.args.at(i + 1)));
            till.sell(shift, {line}, tenders);
        }
    }
    const PosShifts::Summary sum = PosShifts::summary(s.db(), shift);
    QCOMPARE(expectedText(sum), expected);
}

void TstShifts::oneOpenShiftPerTill()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("shifts"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const PosShifts::Shift a = PosShifts::open(db, QStringLiteral("T1"), QStringLiteral("张三"), m(QStringLiteral("200")));
    QVERIFY(a.isOpen());
    QCOMPARE(PosShifts::openShift(db, QStringLiteral("T1"))->id, a.id);
    QVERIFY(!PosShifts::openShift(db, QStringLiteral("T2")));
    // A second shift at the same till is refused; another till opens its own.
    try {
        PosShifts::open(db, QStringLiteral("T1"), QStringLiteral("李四"), Money());
        QFAIL("a second open shift at one till");
    } catch (const RuleRefused &e) {
        QVERIFY(e.text().contains(QStringLiteral("已有未交班的班次")));
    }
    const PosShifts::Shift b = PosShifts::open(db, QStringLiteral("T2"), QStringLiteral("李四"), Money());
    QVERIFY(b.id != a.id);
    QVERIFY_THROWS_EXCEPTION(RuleRefused, PosShifts::open(db, QStringLiteral("T3"), QStringLiteral("王五"), m(QStringLiteral("-1"))));
    QVERIFY_THROWS_EXCEPTION(RuleRefused, PosShifts::open(db, QStringLiteral(" "), QStringLiteral("王五"), Money()));
    // Movements need an amount and a reason.
    QVERIFY_THROWS_EXCEPTION(RuleRefused, PosShifts::addMove(db, a.id, Money(), QStringLiteral("x"), QStringLiteral("a")));
    QVERIFY_THROWS_EXCEPTION(RuleRefused, PosShifts::addMove(db, a.id, m(QStringLiteral("5")), QStringLiteral(" "), QStringLiteral("a")));
    PosShifts::addMove(db, a.id, m(QStringLiteral("-50")), QStringLiteral("交店长"), QStringLiteral("a"));

    // Closed: the count is stored with the expected amounts; the till opens a new one after.
    Till till(db);
    till.sell(a.id, {lineOf(QStringLiteral("A"), m(QStringLiteral("158")), 1)},
              {till.tender(0, m(QStringLiteral("200")))});
    const PosShifts::Summary closed = PosShifts::close(
        db, a.id, {{till.methods.at(0).id, m(QStringLiteral("305"))}}, QStringLiteral("张三"), QStringLiteral("少5元"));
    QVERIFY(!closed.shift.isOpen());
    QCOMPARE(closed.shift.closedBy, QStringLiteral("张三"));
    QCOMPARE(closed.expectedCash(), m(QStringLiteral("308")));
    QCOMPARE(closed.cash()->countedAmount, m(QStringLiteral("305")));
    QCOMPARE(closed.cash()->difference(), m(QStringLiteral("-3")));
    QCOMPARE(closed.tickets, 1);
    QCOMPARE(closed.cashOut(), m(QStringLiteral("50")));
    QVERIFY_THROWS_EXCEPTION(RuleRefused, PosShifts::close(db, a.id, {}, QStringLiteral("张三")));
    QVERIFY_THROWS_EXCEPTION(RuleRefused, PosShifts::addMove(db, a.id, m(QStringLiteral("5")), QStringLiteral("x"), QStringLiteral("a")));
    QVERIFY(!PosShifts::openShift(db, QStringLiteral("T1")));
    const int c = PosShifts::open(db, QStringLiteral("T1"), QStringLiteral("李四"), Money()).id;
    QVERIFY(c != a.id);
    // The day's shifts as the shifts window lists them, each with its till and state.
    const QDate today = QDate::currentDate();
    const PosReports::Report day = PosReports::shifts(Engine(engine), today, today, PayMethods::cash(db).id);
    QMap<int, QString> listed;
    auto q = Db::exec(db, day.query.allRowsSql(), day.query.condition().values);
    while (q.next())
        listed.insert(q.value(QStringLiteral("ShiftID")).toInt(),
                      q.value(QStringLiteral("TillCode")).toString().trimmed() + QLatin1Char(' ')
                          + q.value(QStringLiteral("ShiftState")).toString());
    const QMap<int, QString> expected{{a.id, QStringLiteral("T1 已交班")},
                                      {b.id, QStringLiteral("T2 未交班")},
                                      {c, QStringLiteral("T1 未交班")}};
    QCOMPARE(listed, expected);
}

void TstShifts::closedShiftStaysAsCounted()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("shifts"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    Till till(db);
    const int first = PosShifts::open(db, QStringLiteral("T1"), QStringLiteral("张三"), m(QStringLiteral("100"))).id;
    const QList<PosLine> two = {lineOf(QStringLiteral("A"), m(QStringLiteral("100")), 1),
                                lineOf(QStringLiteral("B"), m(QStringLiteral("58")), 1)};
    const QString sale = till.sell(first, two, {till.tender(0, m(QStringLiteral("100"))), till.tender(1, m(QStringLiteral("58")))});
    const PosShifts::Summary atClose = PosShifts::close(db, first, {}, QStringLiteral("张三"));
    QCOMPARE(expectedText(atClose), QStringLiteral("现金 200.00; 微信 58.00"));

    // A checkout into the closed shift is refused and stores nothing.
    const int paidBefore = Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM SXPOS")).toInt();
    QVERIFY_THROWS_EXCEPTION(RuleRefused, till.sell(first, two, {till.tender(0, m(QStringLiteral("158")))}));
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM SXPOS")).toInt(), paidBefore);

    // 反结帐 in the next shift: the first keeps its money; taking B off pays 58 out of the open
    // shift by cash.
    const int second = PosShifts::open(db, QStringLiteral("T1"), QStringLiteral("李四"), m(QStringLiteral("100"))).id;
    QCOMPARE(BillConfirm::cancel(db, BillKind::POS, sale, QStringLiteral("a")).status, BillConfirm::Status::Ok);
    QCOMPARE(expectedText(PosShifts::summary(db, first)), expectedText(atClose));
    // Deleting it now would take money out of the closed shift: refused, nothing deleted.
    try {
        BillStore::remove(db, BillKind::POS, sale);
        QFAIL("deleted a bill whose money a closed shift holds");
    } catch (const RuleRefused &e) {
        QVERIFY(e.text().contains(QStringLiteral("已交班")));
    }
    QVERIFY(PosStore::load(db, sale));
    QCOMPARE(PosStore::storedPayments(db, sale).size(), 2);

    const PosPayment out = PosPayment::settle(m(QStringLiteral("-58")), {till.tender(0, m(QStringLiteral("58")))});
    PosStore::Header h = till.header(second, sale);
    QVERIFY(PosStore::saveHeld(db, h, {two.first()}, m(QStringLiteral("100")), true, QStringLiteral("a"), out.lines));
    QCOMPARE(expectedText(PosShifts::summary(db, first)), expectedText(atClose));
    QCOMPARE(expectedText(PosShifts::summary(db, second)), QStringLiteral("现金 42.00"));
    QCOMPARE(PosShifts::summary(db, second).tickets, 1);

    // A held bill whose money is only in the open shift can still be deleted (handed back).
    const QString held = PosStore::saveNew(db, till.header(second), two, Money(), false, QStringLiteral("a"));
    QVERIFY(BillStore::remove(db, BillKind::POS, held));
}

void TstShifts::olderSetGetsShifts()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("shifts"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    for (const char *t : {"PosShift", "PosShiftMove", "PosShiftCount"})
        Db::exec(db, QStringLiteral("DROP TABLE %1").arg(QLatin1String(t)));
    Db::exec(db, QStringLiteral("DROP TABLE SXPOS_Pay"));
    Db::exec(db, QStringLiteral("CREATE TABLE SXPOS_Pay (BillCode VARCHAR(255), Sh INTEGER, MethodID INTEGER,"
                                " MethodName VARCHAR(20), PayMoney NUMERIC(19,4), ChangeMoney NUMERIC(19,4))"));
    const SchemaUpgrade::Result r = SchemaUpgrade::bringUpToDate(db);
    QVERIFY2(r.added.contains(QStringLiteral("PosShift")), qPrintable(r.added.join(QLatin1Char(','))));
    QVERIFY(r.added.contains(QStringLiteral("SXPOS_Pay.ShiftID")));
    QVERIFY(r.added.contains(QStringLiteral("ux_posshift_open")));
    QVERIFY(r.skipped.isEmpty());
    const int id = PosShifts::open(db, QStringLiteral("T1"), QStringLiteral("张三"), Money()).id;
    QVERIFY_THROWS_EXCEPTION(RuleRefused, PosShifts::open(db, QStringLiteral("T1"), QStringLiteral("张三"), Money()));
    QCOMPARE(PosShifts::summary(db, id).expectedCash(), Money());
}

// A thousand shifts one after the other at one till, each a random run of sales (split, short,
// over in cash), exchanges paying out, cash in and out, held tickets checked out later, and
// 反结帐 of earlier tickets (of this or a closed shift) checked out again or deleted. The drawer
// is counted here independently, from what the cashier handed over and back; every shift's
// expected money must equal it, and every closed shift must still read as it did at its close.
void TstShifts::thousandRandomShifts()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("shifts"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    Till till(db);
    const int cashNo = 0, methods = int(till.methods.size());

    struct Sale
    {
        QString code;
        QList<PosLine> lines;
        Money taken;
        int firstShift = 0;
        bool inClosedShift = false;
        bool paid = true;
        QList<Money> here; // what it brought into the open shift, by method
    };
    QList<Sale> sales;
    QHash<int, QString> atClose; // shift -> its expected money when closed
    int differences = 0;
    int lineNo = 0;

    for (quint32 seed = 1; seed <= 1000; ++seed) {
        QRandomGenerator rnd(seed);
        const Money openFloat = yuan(rnd.bounded(0, 5) * 10000);
        const int shift = PosShifts::open(db, QStringLiteral("T1"), QStringLiteral("张三"), openFloat).id;
        QList<Money> drawer(methods);  // what each method holds, counted from the hand-overs
        drawer[cashNo] = openFloat;
        QSet<QString> touched;         // tickets with money in this shift

        auto randomLines = [&] {
            QList<PosLine> lines;
            const int n = rnd.bounded(1, 4);
            for (int i = 0; i < n; ++i)
                lines << lineOf(QStringLiteral("G%1").arg(++lineNo), yuan(rnd.bounded(1, 600) * 50), rnd.bounded(1, 3));
            return lines;
        };
        // Pays `due`: pays out by one method, or takes it by cash alone (over or short), by
        // another method alone, or split with the rest (or more) in cash.
        QList<Money> moved(methods); // what the last payment brought in, by method
        auto pay = [&](const Money &due) {
            const QList<Money> before = drawer;
            QList<PosTender> t;
            if (due < Money()) {
                const int by = rnd.bounded(methods);
                t << till.tender(by, Money() - due);
                drawer[by] -= Money() - due;
            } else if (!due.isZero()) {
                const int kind = rnd.bounded(4);
                if (kind == 0) { // cash, over: the change comes back
                    const Money handed = due + yuan(rnd.bounded(0, 5) * 1000);
                    t << till.tender(cashNo, handed);
                    drawer[cashNo] += due;
                } else if (kind == 1) { // cash, short
                    const Money handed = yuan(rnd.bounded(1, 100));
                    const Money given = handed < due ? handed : due;
                    t << till.tender(cashNo, given);
                    drawer[cashNo] += given;
                } else if (kind == 2) { // another method, exactly
                    const int by = rnd.bounded(1, methods);
                    t << till.tender(by, due);
                    drawer[by] += due;
                } else { // part by another method, the rest and some more in cash
                    const int by = rnd.bounded(1, methods);
                    const Money part = yuan(rnd.bounded(0, 100));
                    const Money byOther = part < due ? part : due;
                    const Money cash = due - byOther + yuan(rnd.bounded(0, 3) * 1000);
                    if (!byOther.isZero())
                        t << till.tender(by, byOther);
                    t << till.tender(cashNo, cash);
                    drawer[by] += byOther;
                    drawer[cashNo] += due - byOther;
                }
            }
            for (int i = 0; i < methods; ++i)
                moved[i] = drawer.at(i) - before.at(i);
            const PosPayment p = PosPayment::settle(due, t);
            if (!p.refused.isEmpty())
                qFatal("seed %u: %s", seed, qPrintable(p.refused));
            return p;
        };
        auto brought = [&](Sale &sale) {
            if (sale.here.isEmpty())
                sale.here = QList<Money>(methods);
            for (int i = 0; i < methods; ++i)
                sale.here[i] += moved.at(i);
        };
        auto total = [](const QList<PosLine> &lines) {
            PosSale sale;
            sale.setLines(lines);
            return sale.totalMoney();
        };

        const int ops = rnd.bounded(2, 8);
        for (int op = 0; op < ops; ++op) {
            const int what = rnd.bounded(100);
            if (what < 45 || sales.isEmpty()) { // a sale
                Sale sale{QString(), randomLines(), Money(), shift, false, true, {}};
                const PosPayment p = pay(total(sale.lines));
                PosStore::Header h = till.header(shift);
                h.change = p.change < Money() ? Money() : p.change;
                sale.code = PosStore::saveNew(db, h, sale.lines, p.taken, true, QStringLiteral("a"), h.date, p.lines);
                sale.taken = p.taken;
                brought(sale);
                touched << sale.code;
                sales << sale;
            } else if (what < 55) { // an exchange that pays out
                QList<PosLine> lines{lineOf(QStringLiteral("R%1").arg(++lineNo), yuan(rnd.bounded(2, 40) * 1000), -1),
                                     lineOf(QStringLiteral("N%1").arg(++lineNo), yuan(rnd.bounded(1, 10) * 100), 1)};
                const PosPayment p = pay(total(lines));
                PosStore::Header h = till.header(shift);
                sales << Sale{PosStore::saveNew(db, h, lines, p.taken, true, QStringLiteral("a"), h.date, p.lines),
                              lines, p.taken, shift, false, true, {}};
                brought(sales.last());
                touched << sales.last().code;
            } else if (what < 65) { // cash in or out
                const Money a = yuan(rnd.bounded(1, 300) * 100);
                const bool in = rnd.bounded(2) == 0;
                PosShifts::addMove(db, shift, in ? a : Money() - a, QStringLiteral("备用"), QStringLiteral("a"));
                drawer[cashNo] += in ? a : Money() - a;
            } else if (what < 75) { // held, then recalled and checked out
                const QList<PosLine> lines = randomLines();
                const QString code = PosStore::saveNew(db, till.header(shift), lines, Money(), false, QStringLiteral("a"));
                const PosPayment p = pay(total(lines));
                PosStore::Header h = till.header(shift, code);
                h.change = p.change < Money() ? Money() : p.change;
                QVERIFY(PosStore::saveHeld(db, h, lines, p.taken, true, QStringLiteral("a"), p.lines));
                sales << Sale{code, lines, p.taken, shift, false, true, {}};
                brought(sales.last());
                touched << code;
            } else { // 反结帐 of an earlier ticket, then checked out again or deleted
                const int at = rnd.bounded(int(sales.size()));
                Sale &sale = sales[at];
                if (!sale.paid)
                    continue;
                QCOMPARE(BillConfirm::cancel(db, BillKind::POS, sale.code, QStringLiteral("a")).status, BillConfirm::Status::Ok);
                sale.paid = false;
                if (rnd.bounded(4) == 0) {
                    const bool refused = sale.inClosedShift;
                    bool deleted = false;
                    try {
                        deleted = BillStore::remove(db, BillKind::POS, sale.code);
                    } catch (const RuleRefused &) {
                        deleted = false;
                    }
                    QCOMPARE(deleted, !refused);
                    if (deleted) {
                        // Its money leaves the drawer count with it (handed back).
                        for (int i = 0; i < methods; ++i)
                            drawer[i] -= sale.here.value(i);
                        touched.remove(sale.code);
                        sales.removeAt(at);
                    }
                    continue;
                }
                // The customer changes the ticket: one line more or one less; the difference
                // is paid (or paid out) in this shift.
                QList<PosLine> lines = sale.lines;
                if (lines.size() > 1 && rnd.bounded(2) == 0)
                    lines.removeLast();
                else
                    lines << lineOf(QStringLiteral("G%1").arg(++lineNo), yuan(rnd.bounded(1, 300) * 50), 1);
                const PosPayment p = pay(total(lines) - sale.taken);
                PosStore::Header h = till.header(shift, sale.code);
                h.change = p.change < Money() ? Money() : p.change;
                QVERIFY(PosStore::saveHeld(db, h, lines, sale.taken + p.taken, true, QStringLiteral("a"), p.lines));
                sale.lines = lines;
                sale.taken += p.taken;
                sale.paid = true;
                brought(sale);
                if (!p.lines.isEmpty())
                    touched << sale.code;
            }
        }
        const PosShifts::Summary sum = PosShifts::summary(db, shift);
        for (int i = 0; i < methods; ++i) {
            Money expected;
            for (const PosShifts::MethodTotal &t : sum.methods)
                if (t.methodId == till.methods.at(i).id)
                    expected = t.expected;
            if (expected != drawer.at(i)) {
                ++differences;
                qWarning("seed %u, %s: expected %s, the drawer holds %s", seed, qPrintable(till.methods.at(i).name),
                         qPrintable(expected.toString(2)), qPrintable(drawer.at(i).toString(2)));
            }
        }
        QHash<int, Money> counted;
        for (int i = 0; i < methods; ++i)
            counted.insert(till.methods.at(i).id, drawer.at(i));
        const PosShifts::Summary closed = PosShifts::close(db, shift, counted, QStringLiteral("张三"));
        QCOMPARE(closed.countedTotal(), closed.expectedTotal());
        atClose.insert(shift, expectedText(closed));
        for (Sale &sale : sales) {
            if (touched.contains(sale.code))
                sale.inClosedShift = true;
            sale.here.clear();
        }
    }
    QCOMPARE(differences, 0);
    for (auto it = atClose.cbegin(); it != atClose.cend(); ++it)
        QCOMPARE(expectedText(PosShifts::summary(db, it.key())), it.value());
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TstShifts t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_shifts.moc"
