// Payment methods of the front desk and split tender: the method table (shipped rows, names
// unique, a used method only switched off), the settlement of a payment over several methods,
// and the payment lines stored with a sale. On both engines.
#include "core/bills/billstore.h"
#include "core/data/database.h"
#include "core/data/schemaupgrade.h"
#include "core/pos/paymethods.h"
#include "core/pos/posreports.h"
#include "core/pos/posstore.h"
#include "testdb.h"

#include <QTest>

namespace {

Money m(const QString &text)
{
    Money v;
    Money::parse(text, &v);
    return v;
}

// The shipped methods by name, as the settlement takes them.
PosTender tender(const QString &method, const QString &amount)
{
    const bool cash = method == QStringLiteral("现金");
    return PosTender{cash ? 1 : 2, method, cash, m(amount), Money()};
}

// "现金 100" / "微信 58" pairs, separated by ';'.
QList<PosTender> tenders(const QString &text)
{
    QList<PosTender> out;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList f = part.trimmed().split(QLatin1Char(' '));
        out << tender(f.at(0), f.at(1));
    }
    return out;
}

// The stored lines as "method amount/change; ...".
QString linesText(const QList<PosTender> &lines)
{
    QStringList out;
    for (const PosTender &t : lines)
        out << t.method + QLatin1Char(' ') + t.amount.toString(2) + QLatin1Char('/') + t.change.toString(2);
    return out.join(QStringLiteral("; "));
}

} // namespace

class TstPayMethods : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void shippedAndKept();
    void reorder();
    void olderSetGetsTheShippedMethods();
    void paymentLinesStoredWithTheSale();
    void reportsPerMethod();
};

// Engine-free: the settlement of a payment over several methods.
class TstSplitTender : public QObject
{
    Q_OBJECT

private slots:
    void settle_data();
    void settle();
};

void TstSplitTender::settle_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("tendered");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("shortPaid");
    QTest::addColumn<QString>("lines");  // as stored: amount/change
    QTest::addColumn<QString>("refused"); // the start of the message, empty when accepted
    QTest::newRow("exact cash") << "158" << "现金 158" << "158" << "0" << false << "现金 158.00/0.00" << "";
    QTest::newRow("cash with change") << "158" << "现金 200" << "158" << "42" << false << "现金 200.00/42.00" << "";
    QTest::newRow("100 cash, rest WeChat") << "158" << "现金 100; 微信 58" << "158" << "0" << false
                                           << "现金 100.00/0.00; 微信 58.00/0.00" << "";
    QTest::newRow("WeChat, then cash over") << "158" << "微信 58; 现金 120" << "158" << "20" << false
                                            << "微信 58.00/0.00; 现金 120.00/20.00" << "";
    QTest::newRow("card only exact") << "158" << "银行卡 158" << "158" << "0" << false << "银行卡 158.00/0.00" << "";
    QTest::newRow("card over due refused") << "158" << "银行卡 200" << "0" << "0" << false << "" << "银行卡收款超过应收金额";
    QTest::newRow("card under due, cash over") << "158" << "现金 10; 银行卡 150" << "158" << "2" << false
                                               << "现金 10.00/2.00; 银行卡 150.00/0.00" << "";
    QTest::newRow("cash and card over due refused") << "158" << "现金 10; 银行卡 160" << "0" << "0" << false << ""
                                                    << "银行卡收款超过应收金额（多 2.00）";
    QTest::newRow("short") << "158" << "现金 100" << "100" << "-58" << true << "现金 100.00/0.00" << "";
    QTest::newRow("pay-out by cash") << "-60" << "现金 60" << "-60" << "0" << false << "现金 -60.00/0.00" << "";
    QTest::newRow("pay-out by WeChat") << "-60" << "微信 60" << "-60" << "0" << false << "微信 -60.00/0.00" << "";
    QTest::newRow("pay-out no more than owed") << "-60" << "微信 100" << "-60" << "0" << false << "微信 -60.00/0.00" << "";
    QTest::newRow("pay-out by two refused") << "-60" << "现金 30; 微信 30" << "0" << "0" << false << ""
                                            << "退款只能用一种付款方式";
}

void TstSplitTender::settle()
{
    QFETCH(QString, due);
    QFETCH(QString, tendered);
    QFETCH(QString, taken);
    QFETCH(QString, change);
    QFETCH(bool, shortPaid);
    QFETCH(QString, lines);
    QFETCH(QString, refused);
    PosPayment p = PosPayment::settle(m(due), tenders(tendered));
    QVERIFY2(refused.isEmpty() ? p.refused.isEmpty() : p.refused.startsWith(refused),
             qPrintable(QStringLiteral("refused: [%1], expected [%2]").arg(p.refused, refused)));
    if (!refused.isEmpty()) {
        QVERIFY(p.lines.isEmpty());
        return;
    }
    QCOMPARE(p.taken, m(taken));
    // The single-amount form reports a short payment's shortfall as a negative change.
    if (!shortPaid)
        QCOMPARE(p.change, m(change));
    QCOMPARE(p.shortPaid, shortPaid);
    QCOMPARE(p.paysOut, m(due) < Money());
    QCOMPARE(linesText(p.lines), lines);
    // What the sale keeps: taken = tendered less change.
    Money tenderedSum, changeSum;
    for (const PosTender &t : std::as_const(p.lines)) {
        tenderedSum += t.amount;
        changeSum += t.change;
    }
    QCOMPARE(tenderedSum - changeSum, p.taken);
    QCOMPARE(changeSum, p.change);
}

void TstPayMethods::shippedAndKept()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("paymethods"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    QList<PayMethods::Method> shipped = PayMethods::enabled(db);
    QStringList names;
    for (const auto &x : shipped)
        names << x.name + (x.givesChange ? QStringLiteral("*") : QString());
    QCOMPARE(names, (QStringList{QStringLiteral("现金*"), QStringLiteral("微信"), QStringLiteral("支付宝"),
                                 QStringLiteral("银行卡")}));
    QCOMPARE(PayMethods::cash(db).name, QStringLiteral("现金"));

    int coupon = 0;
    QCOMPARE(PayMethods::add(db, QStringLiteral(" 购物券 "), false, &coupon), PayMethods::Outcome::Done);
    QVERIFY(coupon > 0);
    QCOMPARE(PayMethods::enabled(db).last().name, QStringLiteral("购物券"));
    QCOMPARE(PayMethods::add(db, QStringLiteral("微信"), false), PayMethods::Outcome::NameTaken);
    QCOMPARE(PayMethods::add(db, QStringLiteral("  "), false), PayMethods::Outcome::EmptyName);
    QCOMPARE(PayMethods::rename(db, coupon, QStringLiteral("支付宝")), PayMethods::Outcome::NameTaken);
    QCOMPARE(PayMethods::rename(db, coupon, QStringLiteral("礼券")), PayMethods::Outcome::Done);
    QCOMPARE(PayMethods::rename(db, 9999, QStringLiteral("无")), PayMethods::Outcome::Gone);
    // A name longer than the table keeps is refused before the database sees it.
    const QString longest(PayMethods::NameLength, QChar(0x5238)); // "券" x 20
    QCOMPARE(PayMethods::rename(db, coupon, longest + QStringLiteral("券")), PayMethods::Outcome::TooLong);
    QCOMPARE(PayMethods::add(db, longest + QStringLiteral("A"), false), PayMethods::Outcome::TooLong);
    QCOMPARE(PayMethods::rename(db, coupon, longest), PayMethods::Outcome::Done);
    QCOMPARE(PayMethods::all(db).last().name, longest);
    QCOMPARE(PayMethods::rename(db, coupon, QStringLiteral("礼券")), PayMethods::Outcome::Done);

    // A method no sale used goes; one a sale used is only switched off, and still listed.
    const int wechat = shipped.at(1).id;
    Db::exec(db, QStringLiteral("INSERT INTO SXPOS_Pay (BillCode, Sh, MethodID, MethodName, PayMoney, ChangeMoney)"
                                " VALUES ('POS1', 1, ?, '微信', 10, 0)"),
             {wechat});
    QCOMPARE(PayMethods::remove(db, wechat), PayMethods::Outcome::InUse);
    QVERIFY(PayMethods::message(PayMethods::Outcome::InUse, QStringLiteral("微信")).contains(QStringLiteral("只能停用")));
    QCOMPARE(PayMethods::setEnabled(db, wechat, false), PayMethods::Outcome::Done);
    QCOMPARE(PayMethods::enabled(db).size(), 4);
    QCOMPARE(PayMethods::all(db).size(), 5);
    QCOMPARE(PayMethods::remove(db, coupon), PayMethods::Outcome::Done);
    QCOMPARE(PayMethods::all(db).size(), 4);
    QCOMPARE(PayMethods::remove(db, coupon), PayMethods::Outcome::Gone);
}

// Up and down in the order the till offers the methods (Ctrl+1 is the first): one place per
// move, nothing past either end, the order numbered 1.. again even from gaps and ties.
void TstPayMethods::reorder()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("paymethods"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const auto names = [&] {
        QStringList out;
        for (const PayMethods::Method &x : PayMethods::all(db))
            out << x.name;
        return out.join(QLatin1Char(' '));
    };
    const auto idOf = [&](const QString &name) {
        for (const PayMethods::Method &x : PayMethods::all(db))
            if (x.name == name)
                return x.id;
        return 0;
    };
    using O = PayMethods::Outcome;
    QCOMPARE(names(), QStringLiteral("现金 微信 支付宝 银行卡"));
    QCOMPARE(PayMethods::move(db, idOf(QStringLiteral("支付宝")), -1), O::Done);
    QCOMPARE(names(), QStringLiteral("现金 支付宝 微信 银行卡"));
    QCOMPARE(PayMethods::move(db, idOf(QStringLiteral("现金")), +1), O::Done);
    QCOMPARE(names(), QStringLiteral("支付宝 现金 微信 银行卡"));
    // At either end it stays.
    QCOMPARE(PayMethods::move(db, idOf(QStringLiteral("支付宝")), -1), O::Done);
    QCOMPARE(PayMethods::move(db, idOf(QStringLiteral("银行卡")), +1), O::Done);
    QCOMPARE(names(), QStringLiteral("支付宝 现金 微信 银行卡"));
    QCOMPARE(PayMethods::move(db, 9999, +1), O::Gone);
    // A switched-off method keeps its place; the till offers the others in this order.
    QCOMPARE(PayMethods::setEnabled(db, idOf(QStringLiteral("现金")), false), O::Done);
    QCOMPARE(PayMethods::move(db, idOf(QStringLiteral("微信")), -1), O::Done);
    QCOMPARE(names(), QStringLiteral("支付宝 微信 现金 银行卡"));
    QStringList offered;
    for (const PayMethods::Method &x : PayMethods::enabled(db))
        offered << x.name;
    QCOMPARE(offered.join(QLatin1Char(' ')), QStringLiteral("支付宝 微信 银行卡"));
    // Ties and gaps (a set edited by hand) are numbered again; the order numbers are 1..n.
    Db::exec(db, QStringLiteral("UPDATE PosPayMethod SET SortNo = 7"));
    QCOMPARE(PayMethods::move(db, idOf(QStringLiteral("银行卡")), -1), O::Done);
    QStringList numbers;
    for (const PayMethods::Method &x : PayMethods::all(db))
        numbers << QString::number(x.order);
    QCOMPARE(numbers.join(QLatin1Char(' ')), QStringLiteral("1 2 3 4"));
    // By ID among the ties: 现金 微信 支付宝 银行卡, then 银行卡 one up.
    QCOMPARE(names(), QStringLiteral("现金 微信 银行卡 支付宝"));
}

void TstPayMethods::olderSetGetsTheShippedMethods()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("paymethods"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    Db::exec(db, QStringLiteral("DROP TABLE PosPayMethod"));
    Db::exec(db, QStringLiteral("DROP TABLE SXPOS_Pay"));
    const SchemaUpgrade::Result r = SchemaUpgrade::bringUpToDate(db);
    QVERIFY(r.added.contains(QStringLiteral("PosPayMethod")));
    QVERIFY(r.added.contains(QStringLiteral("SXPOS_Pay")));
    QVERIFY(r.added.contains(QStringLiteral("ux_pospaymethod_name")));
    QCOMPARE(PayMethods::enabled(db).size(), 4);
    QCOMPARE(PayMethods::cash(db).name, QStringLiteral("现金"));
    // Opened again: the rows are not added twice.
    QCOMPARE(SchemaUpgrade::bringUpToDate(db).added, QStringList());
    QCOMPARE(PayMethods::all(db).size(), 4);
}

void TstPayMethods::paymentLinesStoredWithTheSale()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("paymethods"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    Db::exec(db, QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES (?)"), {QStringLiteral("门店")});
    const int ck = Db::scalar(db, QStringLiteral("SELECT MAX(ID) FROM ZlCKInfo")).toInt();
    const QList<PayMethods::Method> methods = PayMethods::enabled(db);
    const auto by = [&](int i, const char *amount) {
        return PosTender{methods.at(i).id, methods.at(i).name, methods.at(i).givesChange,
                         m(QString::fromLatin1(amount)), Money()};
    };
    PosLine line;
    line.spCode = QStringLiteral("A1");
    line.qty = Money::fromInt(1);
    line.price = line.jkPrice = m(QStringLiteral("158"));
    line.jk = Money::fromInt(1);
    line.money = line.price;
    PosStore::Header h;
    h.date = QDate(2024, 3, 5);
    h.ckId = ck;

    // 120 cash (20 back) and 58 by WeChat.
    const PosPayment pay = PosPayment::settle(line.money, {by(0, "120"), by(1, "58")});
    QVERIFY(pay.refused.isEmpty());
    h.change = pay.change;
    const QString code = PosStore::saveNew(db, h, {line}, pay.taken, true, QStringLiteral("a"),
                                           h.date, pay.lines);
    std::optional<PosStore::Bill> b = PosStore::load(db, code);
    QVERIFY(b);
    QCOMPARE(b->taken, m(QStringLiteral("158")));
    QCOMPARE(b->header.change, m(QStringLiteral("20")));
    QCOMPARE(linesText(b->payments), QStringLiteral("现金 120.00/20.00; 微信 58.00/0.00"));
    QCOMPARE(PosStore::paymentsText(b->payments), QStringLiteral("现金 100.00 / 微信 58.00"));
    // The method's name as paid stays when the method is renamed later.
    QCOMPARE(PayMethods::rename(db, methods.at(1).id, QStringLiteral("微信支付")), PayMethods::Outcome::Done);
    QCOMPARE(PosStore::load(db, code)->payments.at(1).method, QStringLiteral("微信"));

    // A sale stored before payment methods (no lines): one cash line of what it took.
    Db::exec(db, QStringLiteral("INSERT INTO SXPOS (BillCode, dDate, IsSH, GetedMoney, ZlMoney, BillYsMoney)"
                                " VALUES ('OLD1', ?, TRUE, 80, 20, 80)"),
             {Db::date(db, h.date)});
    b = PosStore::load(db, QStringLiteral("OLD1"));
    QVERIFY(b);
    QCOMPARE(linesText(b->payments), QStringLiteral("现金 100.00/20.00"));
    QCOMPARE(b->payments.first().methodId, PayMethods::cash(db).id);

    // A failing save stores no payment line either; deleting a held bill leaves none behind.
    const QString held = PosStore::saveNew(db, h, {line}, Money(), false, QStringLiteral("a"), h.date);
    QVERIFY(PosStore::storedPayments(db, held).isEmpty());
    const PosPayment rest = PosPayment::settle(line.money, {by(2, "158")});
    PosStore::Header again = h;
    again.code = held;
    QVERIFY(PosStore::saveHeld(db, again, {line}, rest.taken, true, QStringLiteral("a"), rest.lines));
    QCOMPARE(PosStore::paymentsText(PosStore::load(db, held)->payments), QStringLiteral("支付宝 158.00"));
    QCOMPARE(PayMethods::remove(db, methods.at(2).id), PayMethods::Outcome::InUse);

    // A ticket taken back (反结帐) after 50 was taken before payment lines were kept: the rest by
    // WeChat keeps the 50 as cash ahead of it.
    Db::exec(db, QStringLiteral("INSERT INTO SXPOS (BillCode, dDate, IsSH, GetedMoney, ZlMoney, BillYsMoney)"
                                " VALUES ('OLD2', ?, FALSE, 50, 0, 158)"),
             {Db::date(db, h.date)});
    PosStore::Header old2 = h;
    old2.code = QStringLiteral("OLD2");
    const PosPayment restOf = PosPayment::settle(line.money - m(QStringLiteral("50")), {by(1, "108")});
    QVERIFY(PosStore::saveHeld(db, old2, {line}, restOf.taken + m(QStringLiteral("50")), true,
                               QStringLiteral("a"), restOf.lines));
    b = PosStore::load(db, QStringLiteral("OLD2"));
    QCOMPARE(PosStore::paymentsText(b->payments), QStringLiteral("现金 50.00 / 微信 108.00"));
    QCOMPARE(b->taken, m(QStringLiteral("158")));
    QCOMPARE(b->header.change, Money());

    // The bill list names the payments of each sale; an old sale's as cash, a held one's none.
    PosStore::saveNew(db, h, {line}, Money(), false, QStringLiteral("a"), h.date);
    const ListQuery list = BillStore::listQuery(BillKind::POS, Engine(engine));
    QMap<QString, QString> shown;
    auto q = Db::exec(db, list.allRowsSql(), list.condition().values);
    while (q.next())
        shown[q.value(QStringLiteral("BillCode")).toString()] = q.value(QStringLiteral("PayMethods")).toString();
    QCOMPARE(shown.size(), 5);
    QCOMPARE(shown.value(code), QStringLiteral("现金 100.00 / 微信 58.00"));
    QCOMPARE(shown.value(QStringLiteral("OLD1")), QStringLiteral("现金 80.00"));
    QCOMPARE(shown.value(held), QStringLiteral("支付宝 158.00"));
    QCOMPARE(shown.values().count(QString()), 1);
}

// The daily and monthly takings per method: what each method took, change deducted; a sale
// stored before payment methods counts as cash; a method switched off after it was used keeps
// its column, one never used and switched off has none.
void TstPayMethods::reportsPerMethod()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("paymethods"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const QList<PayMethods::Method> methods = PayMethods::enabled(db);
    const auto by = [&](int i, const char *amount) {
        return PosTender{methods.at(i).id, methods.at(i).name, methods.at(i).givesChange,
                         m(QString::fromLatin1(amount)), Money()};
    };
    const auto line = [](const char *amount) {
        PosLine l;
        l.spCode = QStringLiteral("A1");
        l.qty = Money::fromInt(1);
        l.price = l.jkPrice = l.money = m(QString::fromLatin1(amount));
        l.jk = Money::fromInt(1);
        if (l.money < Money()) {
            l.qty = Money::fromInt(-1);
            l.price = l.jkPrice = -l.money;
        }
        return l;
    };
    const auto sell = [&](const QDate &day, const char *amount, const QList<PosTender> &tendered) {
        const PosPayment pay = PosPayment::settle(line(amount).money, tendered);
        QVERIFY2(pay.refused.isEmpty(), qPrintable(pay.refused));
        PosStore::Header h;
        h.date = day;
        h.change = pay.change;
        PosStore::saveNew(db, h, {line(amount)}, pay.taken, true, QStringLiteral("a"), day, pay.lines);
    };
    const QDate d1(2024, 3, 5), d2(2024, 3, 6);
    sell(d1, "158", {by(0, "120"), by(1, "58")});        // 100 cash, 58 WeChat
    sell(d1, "30", {by(3, "30")});                       // card
    sell(d2, "-60", {by(1, "60")});                      // paid out by WeChat
    sell(d2, "50", {by(0, "50")});
    // Stored before payment methods: 80 taken, 20 handed back, no payment lines.
    Db::exec(db, QStringLiteral("INSERT INTO SXPOS (BillCode, dDate, IsSH, GetedMoney, ZlMoney, BillYsMoney)"
                                " VALUES ('OLD1', ?, TRUE, 80, 20, 80)"),
             {Db::date(db, d2)});
    Db::exec(db, QStringLiteral("INSERT INTO SXPOS_2 (BillCode, SpCode, SpQty, SpMoney) VALUES ('OLD1', 'A1', 1, 80)"));
    QCOMPARE(PayMethods::setEnabled(db, methods.at(1).id, false), PayMethods::Outcome::Done); // WeChat, used
    QCOMPARE(PayMethods::setEnabled(db, methods.at(2).id, false), PayMethods::Outcome::Done); // Alipay, never used

    const QList<PayMethods::Method> reported = PayMethods::reported(db);
    const auto rows = [&](const PosReports::Report &r) {
        QStringList titles;
        for (const ListColumn &c : r.columns)
            titles << c.title;
        QStringList out{titles.join(QLatin1Char(' '))};
        auto q = Db::exec(db, r.query.allRowsSql(), r.query.condition().values);
        while (q.next()) {
            QStringList row{q.value(0).toString()};
            for (int i = 1; i < r.columns.size(); ++i)
                row << Money::fromVariant(q.value(i)).toString(2);
            out << row.join(QLatin1Char(' '));
        }
        return out;
    };
    const Engine e = Engine(engine);
    const int cash = PayMethods::cash(db).id;
    QCOMPARE(rows(PosReports::daily(e, d1, d2, reported, cash)),
             (QStringList{QStringLiteral("日期 销售数量 销售金额 现金 微信 银行卡"),
                          QStringLiteral("2024-03-05 2.00 188.00 100.00 58.00 30.00"),
                          QStringLiteral("2024-03-06 1.00 70.00 130.00 -60.00 0.00")}));
    QCOMPARE(rows(PosReports::monthly(e, d1, d2, reported, cash)),
             (QStringList{QStringLiteral("月份 销售数量 销售金额 现金 微信 银行卡"),
                          QStringLiteral("2024-03 3.00 258.00 230.00 -2.00 30.00")}));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int status = 0;
    TstSplitTender pure;
    status |= QTest::qExec(&pure, argc, argv);
    TstPayMethods stored;
    status |= QTest::qExec(&stored, argc, argv);
    return status;
}

#include "tst_paymethods.moc"
