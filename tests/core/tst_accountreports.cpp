// The receivable and payable reports against an independent recomputation from the bills:
// sales, returns, receipts and payments, opening balances, a renamed partner, a bill late on
// the last day, an older open bill, a cancelled receipt that reopens its bill, a front-desk
// shortfall; and the account movements with their running balance. On both engines.
#include "core/bills/billconfirm.h"
#include "core/bills/billstore.h"
#include "core/bills/moneystore.h"
#include "core/data/database.h"
#include "core/finance/accountreports.h"
#include "core/finance/banks.h"
#include "core/finance/openingbalances.h"
#include "core/lists/pagedlistmodel.h"
#include "core/pos/possale.h"
#include "core/pos/posstore.h"
#include "testdb.h"

#include <QMap>
#include <QSet>
#include <QTest>

namespace {

using AccountReports::Side;
using BillConfirm::Status;

// Parses a decimal literal into Money. The result of parse is not checked, so every literal passed
// here must be a well-formed amount.
Money m(const char *text)
{
    Money v;
    Money::parse(QString::fromLatin1(text), &v);
    return v;
}

// Decodes the UTF-8 source literals used for Chinese partner names, staff names and report labels.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Operator name recorded on every save, confirm and cancel in these tests.
const QString Op = QStringLiteral("admin");
// The report range is March 2024. Bills dated before From count toward the opening, and bills
// after To are left out, in both the reports and recompute.
const QDate From(2024, 3, 1), To(2024, 3, 31);

// Saves a one-line bill for one unit of goods M1 at the given amount, confirms it and returns its
// code. An unconfirmed bill would be skipped by recompute, so a failed confirmation aborts the
// whole run through qFatal rather than skewing the figures.
QString goodsBill(const QSqlDatabase &db, BillKind kind, const char *unit, const char *name,
                  const char *amount, const QDateTime &when, const char *man = "林小姐")
{
    // The header takes only the date; the time of day from `when` is written afterwards straight
    // into the header table.
    BillStore::Header h;
    h.date = when.date();
    h.man = u(man);
    h.ckId = 1;
    h.unitCode = u(unit);
    h.unitName = u(name);
    h.billMoney = m(amount);
    BillStore::Line l;
    l.sh = 1;
    l.spCode = QStringLiteral("M1");
    l.qty = m("1");
    l.price = m(amount);
    l.jk = m("1");
    l.jkPrice = l.price;
    l.money = l.price;
    const QString code = BillStore::saveNew(db, kind, h, {l}, Op);
    if (BillConfirm::confirm(db, kind, code, Op).status != Status::Ok)
        qFatal("goods bill not confirmed");
    // The time of day as a workstation stamps it: the last day's evening must still count.
    Db::exec(db,
             QStringLiteral("UPDATE %1 SET dDate = ? WHERE BillCode = ?")
                 .arg(QLatin1String(BillKinds::info(kind).header)),
             {Dialect::dateTime(Db::engineOf(db), when), code});
    return code;
}

// Adds an opening balance of the given type for one partner. Type 1 is used for receivables and 2
// for payables, matching kindsOf and recompute's openingType. A failed add aborts the run.
QString opening(const QSqlDatabase &db, int type, const char *unit, const char *amount,
                const QDate &date)
{
    OpeningBalances::Opening o;
    o.type = type;
    o.date = date;
    o.man = u("林小姐");
    o.unitCode = u(unit);
    o.unitName = u(unit);
    o.billMoney = m(amount);
    if (OpeningBalances::add(db, o, Op) != OpeningBalances::Outcome::Done)
        qFatal("opening balance not added");
    return o.code;
}

// Saves a one-line receipt or payment that settles `bill` by `amount` on `date` through bank
// account `bank`. With confirm false it stays only saved, which recompute and the Confirmed-state
// reports do not count.
QString settle(const QSqlDatabase &db, BillKind kind, int bank, const char *unit,
               const QString &bill, const char *type, const char *amount, const QDate &date,
               bool confirm = true)
{
    MoneyStore::Header h;
    h.date = date;
    h.man = u("王会计");
    h.unitCode = u(unit);
    h.unitName = u(unit);
    h.bankId = bank;
    MoneyStore::Line l;
    l.sh = 1;
    l.ref = bill;
    l.type = u(type);
    l.amount = m(amount);
    const QString code = MoneyStore::saveNew(db, kind, h, {l}, Op);
    if (confirm && BillConfirm::confirm(db, kind, code, Op).status != Status::Ok)
        qFatal("settlement not confirmed");
    return code;
}

// One report result: each row as a field-to-value map, and totals only for the columns marked
// summed.
struct Rows
{
    QList<QMap<QString, QVariant>> rows;
    QMap<QString, Money> totals;
};

// Runs a report through PagedListModel the way the screens do, in one snapshot, and copies out
// every row and each summed column's total.
Rows read(const QSqlDatabase &db, const AccountReports::Report &r)
{
    PagedListModel model;
    model.setDatabase(db);
    model.setColumns(r.columns);
    model.query() = r.query;
    model.setOneSnapshot(true);
    model.refresh();
    Rows out;
    for (int i = 0; i < model.rowCount(); ++i) {
        QMap<QString, QVariant> row;
        for (const ListColumn &c : r.columns)
            row.insert(c.field, model.value(i, c.field));
        out.rows << row;
    }
    for (const ListColumn &c : r.columns)
        if (c.summed)
            out.totals.insert(c.field, model.total(c.field));
    return out;
}

// Per partner: opening, bill amount / settled / open in the range, closing: worked out here
// from every bill row, by the rules a shop owner reads, without the report's SQL.
struct Owed
{
    // open is the balance before From, bill/geted/noGet cover the bills still open in the range,
    // and end is the balance at To. Defaulted equality compares all five.
    Money open, bill, geted, noGet, end;
    bool operator==(const Owed &) const = default;
};

// Works out the expected summary per partner straight from the header tables of the given side.
QMap<QString, Owed> recompute(const QSqlDatabase &db, Side side)
{
    // One source table. sign is -1 for returns. openingType selects which ZlInitMoney rows belong
    // to this side. till marks front-desk sales, where only the unpaid part is owed.
    struct Src
    {
        const char *table;
        int sign;
        int openingType;
        bool till;
    };
    // Only the receivable side includes front-desk sales (SXPOS); payables have no till.
    const QList<Src> srcs = side == Side::Receivable ? QList<Src>{{"SXCH", 1, 0, false},
                                                                  {"SXTH", -1, 0, false},
                                                                  {"ZlInitMoney", 1, 1, false},
                                                                  {"SXPOS", 1, 0, true}}
                                                     : QList<Src>{{"CKJH", 1, 0, false},
                                                                  {"CKTH", -1, 0, false},
                                                                  {"ZlInitMoney", 1, 2, false}};
    QMap<QString, Owed> out;
    QSet<QString> openInRange;
    // What is owed moves by a bill on its date, whether or not it was settled later.
    auto moved = [&](const QString &unit, const QDate &d, const Money &amount) {
        if (d > To)
            return;
        Owed &o = out[unit];
        if (d < From)
            o.open = o.open + amount;
        o.end = o.end + amount;
    };
    for (const Src &s : srcs) {
        // Only ZlInitMoney has a BillType column. The other tables select a constant 0 so the
        // column positions stay the same.
        const bool init = qstrcmp(s.table, "ZlInitMoney") == 0;
        auto q = Db::exec(
            db, QStringLiteral("SELECT UnitCode, dDate, BillMoney, GetedMoney, IsSH, %1 FROM %2")
                    .arg(init ? QStringLiteral("BillType") : QStringLiteral("0"),
                         QLatin1String(s.table)));
        while (q.next()) {
            const QString unit = q.value(0).toString();
            const QDate d = Dialect::toDateTime(q.value(1)).date();
            const Money bill = Money::fromVariant(q.value(2)),
                        geted = Money::fromVariant(q.value(3));
            // Skips unconfirmed rows, and opening balances that belong to the other side.
            if (!q.value(4).toBool() || (init && q.value(5).toInt() != s.openingType))
                continue;
            // A return lowers what is owed, so its bill and settled amounts are negated.
            const Money b = s.sign < 0 ? -bill : bill, g = s.sign < 0 ? -geted : geted;
            const bool walkIn = unit.isEmpty() || unit == QLatin1String(PosStore::WalkInCode);
            // Example: P3's till sale of 25 with 5 paid leaves 20 owed. The walk-in sale of the
            // same amount is skipped entirely.
            if (s.till) {
                // Only a named customer's shortfall is owed, and no receipt settles it.
                if (walkIn || bill <= geted)
                    continue;
                moved(unit, d, b - g);
            } else {
                moved(unit, d, b);
            }
            // The bill/geted/noGet columns take only bills dated in the range and not fully
            // settled by their stored GetedMoney. So P4's 45, billed Mar 25 and settled in April,
            // adds nothing here even though it is owed at To.
            if (bill == geted || d > To || d < From)
                continue;
            // openInRange keeps a partner whose open bills net to zero from being dropped below.
            Owed &o = out[unit];
            o.bill = o.bill + b;
            o.geted = o.geted + g;
            o.noGet = o.noGet + (b - g);
            openInRange.insert(unit);
        }
    }
    // Each confirmed receipt (payment) lowers the debt on its own date.
    const QString settlement = QLatin1String(side == Side::Receivable ? "SXSK" : "JHFK");
    // Each line of a confirmed receipt or payment lowers the debt on the settlement's own date.
    // Lines whose header is not confirmed are skipped. Example: P5 billed 35 on Feb 25 and settled
    // on Mar 3, so it gets open 35 and end 0.
    auto q = Db::exec(db, QStringLiteral("SELECT BillCode, UnitCode, dDate, IsSH FROM %1").arg(settlement));
    while (q.next()) {
        if (!q.value(3).toBool())
            continue;
        auto l = Db::exec(db, QStringLiteral("SELECT ThisGet FROM %1_2 WHERE BillCode = ?").arg(settlement),
                          {q.value(0)});
        while (l.next())
            moved(q.value(1).toString(), Dialect::toDateTime(q.value(2)).date(),
                  -Money::fromVariant(l.value(0)));
    }
    // Drops partners with nothing before, at the end, or open in the range. P6, billed and settled
    // in February, ends up with no entry here.
    for (auto it = out.begin(); it != out.end();) {
        if (it->open.isZero() && it->end.isZero() && !openInRange.contains(it.key()))
            it = out.erase(it);
        else
            ++it;
    }
    return out;
}

// Keys the report rows by UnitCode. A second row for the same code would overwrite the first,
// which is why the row count is also checked separately.
QMap<QString, Owed> fromReport(const Rows &r)
{
    QMap<QString, Owed> out;
    for (const auto &row : r.rows)
        out.insert(row.value(QStringLiteral("UnitCode")).toString(),
                   {Money::fromVariant(row.value(QStringLiteral("OpenMoney"))),
                    Money::fromVariant(row.value(QStringLiteral("BillMoney"))),
                    Money::fromVariant(row.value(QStringLiteral("GetedMoney"))),
                    Money::fromVariant(row.value(QStringLiteral("NoGetMoney"))),
                    Money::fromVariant(row.value(QStringLiteral("EndMoney")))});
    return out;
}

struct SideKinds
{
    BillKind sale, ret, settlement;
    int openingType;
};

// Bill kinds and opening type of each side: sale, return, settlement, with opening type 1 for
// receivable and 2 for payable.
SideKinds kindsOf(Side side)
{
    return side == Side::Receivable ? SideKinds{BillKind::SXCH, BillKind::SXTH, BillKind::SXSK, 1}
                                    : SideKinds{BillKind::CKJH, BillKind::CKTH, BillKind::JHFK, 2};
}

// Adds a bank account whose initial money is initMoney and returns the id that movements and
// mismatches report.
int addBank(const QSqlDatabase &db, const char *code, const char *initMoney)
{
    Banks::Bank b;
    b.name = u("工商银行");
    b.code = QString::fromLatin1(code);
    b.initMoney = m(initMoney);
    return Banks::add(db, b, Op);
}

} // namespace

class TstAccountReports : public QObject
{
    Q_OBJECT

private slots:
    // Every test runs once per database engine row; each test reads it with QFETCH_GLOBAL.
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void summaryAndStatement_data();
    void summaryAndStatement();
    void settlementReports_data();
    void settlementReports();
    void bankMovements();
    void oneSnapshot();
};

void TstAccountReports::summaryAndStatement_data()
{
    QTest::addColumn<int>("side");
    QTest::newRow("receivables") << int(Side::Receivable);
    QTest::newRow("payables") << int(Side::Payable);
}

// Builds one scenario per side, then checks the summary and the statement against recompute and
// against hand-worked figures.
void TstAccountReports::summaryAndStatement()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(int, side);
    const Side sd = Side(side);
    TestDb::Scratch s(Engine(engine), QStringLiteral("owed"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const SideKinds k = kindsOf(sd);
    const BillKindInfo &settling = BillKinds::info(k.settlement);
    const int bank = addBank(db, "6222001", "0");

    // P1: renamed between two bills; one of them late on the last day.
    const QString late = goodsBill(db, k.sale, "P1", "甲商行", "100", QDateTime(To, QTime(21, 30)));
    // Same UnitCode under a new name: the summary must group by code, giving one row for P1.
    goodsBill(db, k.sale, "P1", "甲商行（新）", "200", QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    goodsBill(db, k.ret, "P1", "甲商行", "30", QDateTime(QDate(2024, 3, 12), QTime(9, 0)));
    // An older open bill and an opening balance: the opening of the range.
    goodsBill(db, k.sale, "P1", "甲商行", "70", QDateTime(QDate(2024, 2, 10), QTime(9, 0)));
    opening(db, k.openingType, "P1", "50", QDate(2024, 1, 1));
    // P2: a bill fully settled (gone), one settled by a receipt later cancelled (back), and a
    // bill after the range (not counted).
    const QString paid =
        goodsBill(db, k.sale, "P2", "乙", "80", QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    settle(db, k.settlement, bank, "P2", paid, settling.settles[0].typeName, "80",
           QDate(2024, 3, 6));
    const QString reopened =
        goodsBill(db, k.sale, "P2", "乙", "60", QDateTime(QDate(2024, 3, 7), QTime(9, 0)));
    const QString cancelled = settle(db, k.settlement, bank, "P2", reopened,
                                     settling.settles[0].typeName, "60", QDate(2024, 3, 8));
    // Cancelling the 60 receipt leaves that bill open, giving P2 an end of 60.
    QCOMPARE(int(BillConfirm::cancel(db, k.settlement, cancelled, Op).status), int(Status::Ok));
    // April 1 at midnight is outside the range even at time 00:00.
    goodsBill(db, k.sale, "P2", "乙", "999", QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
    // Bills settled in full, each as a row: P4 owed at the range's end and settled after it
    // (still owed on its last day), P5 owed at its start and settled within it (an opening but
    // nothing at the end), P6 owed and settled before it (no row).
    const struct
    {
        const char *unit, *name, *amount;
        QDate billed, settled;
    } settledLater[] = {{"P4", "丁", "45", QDate(2024, 3, 25), QDate(2024, 4, 3)},
                        {"P5", "戊", "35", QDate(2024, 2, 25), QDate(2024, 3, 3)},
                        {"P6", "己", "15", QDate(2024, 2, 5), QDate(2024, 2, 6)}};
    // Each bill is settled for its whole amount on its `settled` date.
    for (const auto &b : settledLater) {
        const QString code = goodsBill(db, k.sale, b.unit, b.name, b.amount, QDateTime(b.billed, QTime(9, 0)));
        settle(db, k.settlement, bank, b.unit, code, settling.settles[0].typeName, b.amount, b.settled);
    }
    // P3: partly settled.
    const QString part =
        goodsBill(db, k.sale, "P3", "丙", "90", QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
    settle(db, k.settlement, bank, "P3", part, settling.settles[0].typeName, "40",
           QDate(2024, 3, 21));
    if (sd == Side::Receivable) {
        // Front-desk shortfalls: owed when a customer was named, not by the walk-in customer.
        for (const char *unit : {"P3", ""}) {
            PosStore::Header h;
            h.date = QDate(2024, 3, 22);
            h.man = u("收银员");
            h.ckId = 1;
            if (*unit)
                h.unitCode = h.unitName = u(unit);
            PosLine l;
            l.spCode = QStringLiteral("M1");
            l.qty = m("1");
            l.price = l.jkPrice = l.money = m("25");
            l.jk = m("1");
            // A till sale of 25 with 5 paid. For P3 this adds 20, so its receivable end is 90 − 40
            // + 20 = 70 against 50 on the payable side. The sale without a unit is a walk-in and
            // owes nothing.
            PosStore::saveNew(db, h, {l}, m("5"), true, Op, h.date);
        }
    }

    const Rows sum = read(db, AccountReports::summary(Engine(engine), sd, From, To));
    const QMap<QString, Owed> expected = recompute(db, sd);
    // Same partners, then the same five figures for each, reported per partner on failure.
    QCOMPARE(fromReport(sum).keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(fromReport(sum).value(it.key()) == it.value(), qPrintable(it.key()));
    // The figures a shop owner checks by hand.
    const Owed p1 = fromReport(sum).value(QStringLiteral("P1"));
    QCOMPARE(p1.open, m("120"));  // older bill 70 + opening 50
    QCOMPARE(p1.noGet, m("270")); // 100 (last day) + 200 - 30
    // 120 opening plus 270 moved in the range.
    QCOMPARE(p1.end, m("390"));
    QCOMPARE(fromReport(sum).value(QStringLiteral("P2")).end, m("60"));
    QCOMPARE(fromReport(sum).value(QStringLiteral("P3")).end,
             sd == Side::Receivable ? m("70") : m("50"));
    QCOMPARE(fromReport(sum).value(QStringLiteral("P4")).end, m("45"));
    QCOMPARE(fromReport(sum).value(QStringLiteral("P4")).noGet, Money());
    QCOMPARE(fromReport(sum).value(QStringLiteral("P5")).open, m("35"));
    QCOMPARE(fromReport(sum).value(QStringLiteral("P5")).end, Money());
    QVERIFY(!fromReport(sum).contains(QStringLiteral("P6")));
    QCOMPARE(sum.rows.size(), 5); // one row for P1 despite the rename
    Money end;
    for (const Owed &o : expected)
        end = end + o.end;
    // The summed EndMoney column must equal the sum of the per-partner closings.
    QCOMPARE(sum.totals.value(QStringLiteral("EndMoney")), end);

    // The statement: the open bills of the range, the last day's included.
    const Rows st =
        read(db, AccountReports::statement(Engine(engine), sd, From, To, QString(), QString()));
    QStringList codes;
    Money noGet;
    for (const auto &row : st.rows) {
        codes << row.value(QStringLiteral("BillCode")).toString();
        QCOMPARE(row.value(QStringLiteral("GetState")).toString(), u("未结算"));
    }
    for (const Owed &o : expected)
        noGet = noGet + o.noGet;
    QCOMPARE(st.totals.value(QStringLiteral("NoGetMoney")), noGet);
    QVERIFY(codes.contains(late));
    QVERIFY(codes.contains(reopened));
    QVERIFY(!codes.contains(paid));
    // Open bills in the range: P1's 100, 200 and −30, P2's reopened 60, P3's 90, plus P3's till
    // shortfall on the receivable side.
    QCOMPARE(codes.size(), sd == Side::Receivable ? 6 : 5);
    // Filters: partner code, employee.
    const Rows p2 = read(db, AccountReports::statement(Engine(engine), sd, From, To,
                                                       QStringLiteral("P2"), QString()));
    QCOMPARE(p2.rows.size(), 1);
    // Only P2's reopened bill of 60 remains open.
    QCOMPARE(p2.totals.value(QStringLiteral("NoGetMoney")), m("60"));
    const Rows nobody =
        read(db, AccountReports::statement(Engine(engine), sd, From, To, QString(), u("无此人")));
    // An employee filter that matches nobody yields no rows rather than being ignored.
    QCOMPARE(nobody.rows.size(), 0);
}

void TstAccountReports::settlementReports_data()
{
    QTest::addColumn<int>("side");
    QTest::newRow("receipts") << int(Side::Receivable);
    QTest::newRow("payments") << int(Side::Payable);
}

// Lines and bills by state; the last day counts.
void TstAccountReports::settlementReports()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(int, side);
    const Side sd = Side(side);
    TestDb::Scratch s(Engine(engine), QStringLiteral("settled"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const SideKinds k = kindsOf(sd);
    const BillKindInfo &settling = BillKinds::info(k.settlement);
    const int bank = addBank(db, "6222002", "0");
    const QString a =
        goodsBill(db, k.sale, "P1", "甲", "100", QDateTime(QDate(2024, 3, 2), QTime(9, 0)));
    const QString b =
        goodsBill(db, k.sale, "P1", "甲", "50", QDateTime(QDate(2024, 3, 2), QTime(9, 0)));
    // A confirmed 30 on To. Its stored time is moved to 22:00 below.
    const QString c1 =
        settle(db, k.settlement, bank, "P1", a, settling.settles[0].typeName, "30", To);
    // Twenty saved but not confirmed: it counts only in the Saved and All states.
    settle(db, k.settlement, bank, "P1", b, settling.settles[0].typeName, "20", QDate(2024, 3, 3),
           false);
    // Five on April 1, outside the range in every state.
    settle(db, k.settlement, bank, "P1", a, settling.settles[0].typeName, "5", QDate(2024, 4, 1));
    // The stored dDate of the last-day bill gets an evening time.
    Db::exec(db,
             QStringLiteral("UPDATE %1 SET dDate = ? WHERE BillCode = ?")
                 .arg(QLatin1String(settling.header)),
             {Dialect::dateTime(Engine(engine), QDateTime(To, QTime(22, 0))), c1});
    using AccountReports::State;
    const struct
    {
        State state;
        const char *total;
        int rows;
    } cases[] = {{State::Confirmed, "30", 1}, {State::Saved, "20", 1}, {State::All, "50", 2}};
    // Lines and bills must agree in count and total for each state: 30 confirmed, 20 saved, 50 for
    // both.
    for (const auto &c : cases) {
        const Rows lines = read(db, AccountReports::settlementLines(Engine(engine), sd, From, To,
                                                                    QString(), QString(), c.state));
        QCOMPARE(lines.rows.size(), c.rows);
        QCOMPARE(lines.totals.value(QStringLiteral("ThisGet")), m(c.total));
        const Rows bills =
            read(db, AccountReports::settlementBills(Engine(engine), sd, From, To,
                                                     QStringLiteral("P1"), QString(), c.state));
        QCOMPARE(bills.rows.size(), c.rows);
        QCOMPARE(bills.totals.value(QStringLiteral("GetedMoney")), m(c.total));
    }
    // A partner with no settlements gives no rows.
    const Rows other =
        read(db, AccountReports::settlementBills(Engine(engine), sd, From, To, QStringLiteral("P9"),
                                                 QString(), State::All));
    QCOMPARE(other.rows.size(), 0);
}

// Opening row per account, the running balance after each movement, and the check of the
// stored movement against the confirmed bills.
void TstAccountReports::bankMovements()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("movements"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    // b1 starts at 50 and gets 100 before the range, giving an opening of 150.
    const int b1 = addBank(db, "6222003", "50");
    const int b2 = addBank(db, "6222004", "10");
    const QString sale =
        goodsBill(db, BillKind::SXCH, "P1", "甲", "500", QDateTime(QDate(2024, 2, 1), QTime(9, 0)));
    const QString buy =
        goodsBill(db, BillKind::CKJH, "S1", "供", "500", QDateTime(QDate(2024, 2, 1), QTime(9, 0)));
    settle(db, BillKind::SXSK, b1, "P1", sale, "销售出货单", "100",
           QDate(2024, 2, 20)); // before the range
    settle(db, BillKind::SXSK, b1, "P1", sale, "销售出货单", "40", QDate(2024, 3, 5));
    settle(db, BillKind::JHFK, b1, "S1", buy, "采购入库单", "15", To);
    settle(db, BillKind::SXSK, b2, "P1", sale, "销售出货单", "7", QDate(2024, 3, 9));
    // Saved only, so it is neither a movement nor part of any balance.
    settle(db, BillKind::SXSK, b1, "P1", sale, "销售出货单", "1", QDate(2024, 3, 9),
           false); // saved only

    const Rows all = read(db, AccountReports::bankMovements(Engine(engine), From, To, 0));
    // b1: opening 150, +40 → 190, -15 → 175; b2: opening 10, +7 → 17.
    QStringList got;
    for (const auto &row : all.rows) {
        const int id = row.value(QStringLiteral("BankID")).toInt();
        // Only this test's accounts are compared; other accounts still appear as opening rows.
        if (id != b1 && id != b2) // the account set's own accounts: an opening row each
            continue;
        got << QStringLiteral("%1:%2:%3")
                   .arg(id == b1 ? 1 : 2)
                   .arg(row.value(QStringLiteral("InOutType")).toString(),
                        Money::fromVariant(row.value(QStringLiteral("Balance"))).toString(0));
    }
    QCOMPARE(got, (QStringList{u("1:期初余额:150"), u("1:销售收入:190"), u("1:采购支出:175"),
                               u("2:期初余额:10"), u("2:销售收入:17")}));
    // 40 − 15 + 7 = 32. The February receipt of 100 and the saved 1 are left out.
    QCOMPARE(all.totals.value(QStringLiteral("Amount")), m("32"));
    const Rows one = read(db, AccountReports::bankMovements(Engine(engine), From, To, b2));
    // b2 alone: its opening row and one receipt.
    QCOMPARE(one.rows.size(), 2);

    QVERIFY(AccountReports::bankMismatches(db).isEmpty());
    // Bumping b2's stored money by one must make exactly that account disagree: 8 stored against 7
    // from its single confirmed receipt.
    Db::exec(db, QStringLiteral("UPDATE ZlBank SET BankMoney = BankMoney + 1 WHERE iID = ?"), {b2});
    const QList<AccountReports::BankMismatch> bad = AccountReports::bankMismatches(db);
    QCOMPARE(bad.size(), 1);
    QCOMPARE(bad[0].id, b2);
    QCOMPARE(bad[0].stored, m("8"));
    QCOMPARE(bad[0].fromBills, m("7"));
    QVERIFY(!AccountReports::mismatchText(bad).isEmpty());
}

// What a report shows, prints and exports is the moment of its refresh: rows, count and totals
// read together and kept, even when bills change afterwards.
void TstAccountReports::oneSnapshot()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("snapshot"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    goodsBill(db, BillKind::SXCH, "P1", "甲", "100", QDateTime(QDate(2024, 3, 2), QTime(9, 0)));
    const AccountReports::Report r =
        AccountReports::statement(Engine(engine), Side::Receivable, From, To, QString(), QString());
    // Same setup as read, kept by hand so the model can be used again after the data changes.
    PagedListModel model;
    model.setDatabase(db);
    model.setColumns(r.columns);
    model.query() = r.query;
    model.setOneSnapshot(true);
    model.refresh();
    // The snapshot must not leave a transaction open that would block or hide the next bill.
    QVERIFY(!Transaction::isOpen(db));
    // Added after the refresh, so the rows, count and total already read must not change.
    goodsBill(db, BillKind::SXCH, "P2", "乙", "50", QDateTime(QDate(2024, 3, 3), QTime(9, 0)));
    int printed = 0;
    model.forEachRow([&](const QVariantList &) { ++printed; });
    QCOMPARE(printed, 1);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.total(QStringLiteral("NoGetMoney")), m("100"));
    // Only a new refresh picks up P2: 2 rows and 100 + 50 = 150.
    model.refresh();
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.total(QStringLiteral("NoGetMoney")), m("150"));
}

QTEST_MAIN(TstAccountReports)
#include "tst_accountreports.moc"
