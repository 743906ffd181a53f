// Payments, receipts, income and expense: what a confirmation moves (accounts, the settled
// bills), that it moves it once and exactly back on cancelling, what it refuses, and the
// accounts, opening balances and fee items they rest on. On both engines.
#include "core/bills/billconfirm.h"
#include "core/bills/billstore.h"
#include "core/bills/moneystore.h"
#include "core/data/database.h"
#include "core/finance/banks.h"
#include "core/finance/feeitems.h"
#include "core/finance/openingbalances.h"
#include "testdb.h"

#include <QRandomGenerator>
#include <QTest>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

namespace {

using BillConfirm::Status;

// Parses ASCII text into a Money and ignores the result. A text that parse refuses therefore
// leaves v at its default of zero units.
Money m(const char *text)
{
    Money v;
    Money::parse(QString::fromLatin1(text), &v);
    return v;
}

// Makes UTF-8 literals, such as the Chinese names, fee items and bill-type labels, into QString.
QString u(const char *text) { return QString::fromUtf8(text); }

// Operator name passed to every store and confirm call.
const QString Op = QStringLiteral("admin");

// Adds an account whose code is 6222 followed by a random number below 100000. initMoney is the
// account's opening balance, not its movement: bankMoney reads the separate BankMoney column. The
// returned value is used as the account id in ZlBank.iID lookups.
int addBank(const QSqlDatabase &db, const char *initMoney = "0")
{
    Banks::Bank b;
    b.name = u("工商银行");
    b.code = QStringLiteral("6222%1").arg(QRandomGenerator::global()->bounded(100000));
    b.initMoney = m(initMoney);
    return Banks::add(db, b, Op);
}

// A confirmed goods bill of `unit` worth `amount`.
QString goodsBill(const QSqlDatabase &db, BillKind kind, const char *unit, const char *amount)
{
    // The single line has quantity 1 and price, cost and money all equal to the amount, so the
    // line total matches billMoney. qFatal stops the whole run if confirmation fails, since every
    // caller needs a confirmed bill.
    BillStore::Header h;
    h.date = QDate(2024, 3, 5);
    h.man = u("林小姐");
    h.ckId = 1;
    h.unitCode = QString::fromUtf8(unit);
    h.unitName = QString::fromUtf8(unit);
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
    return code;
}

// The code returned is the one add wrote into o. Type 1 codes start "YS." and type 2 codes start
// "YF.", as openingBalances checks.
QString opening(const QSqlDatabase &db, int type, const char *unit, const char *amount)
{
    OpeningBalances::Opening o;
    o.type = type;
    o.date = QDate(2024, 1, 1);
    o.man = u("林小姐");
    o.unitCode = QString::fromUtf8(unit);
    o.unitName = QString::fromUtf8(unit);
    o.billMoney = m(amount);
    if (OpeningBalances::add(db, o, Op) != OpeningBalances::Outcome::Done)
        qFatal("opening balance not added");
    return o.code;
}

// A settlement line names a bill or opening balance by its code, gives its bill-type label, and
// says how much of it this line settles.
MoneyStore::Line settleLine(const QString &code, const char *type, const char *amount)
{
    MoneyStore::Line l;
    l.ref = code;
    l.type = u(type);
    l.amount = m(amount);
    return l;
}

// A fee line names a fee item in ref and carries no bill type.
MoneyStore::Line feeLine(const char *fee, const char *amount)
{
    MoneyStore::Line l;
    l.ref = u(fee);
    l.amount = m(amount);
    return l;
}

// lines is taken by value, so numbering sh from 1 in list order does not touch the caller's list.
// The header is dated one day after the goods bills, and income and expense bills pass an empty
// partner.
QString saveMoney(const QSqlDatabase &db, BillKind kind, int bank, const char *unit,
                  QList<MoneyStore::Line> lines)
{
    MoneyStore::Header h;
    h.date = QDate(2024, 3, 6);
    h.man = u("林小姐");
    h.manCode = QStringLiteral("Y001");
    h.unitCode = QString::fromUtf8(unit);
    h.unitName = QString::fromUtf8(unit);
    h.bankId = bank;
    for (int i = 0; i < lines.size(); ++i)
        lines[i].sh = i + 1;
    return MoneyStore::saveNew(db, kind, h, lines, Op);
}

// Reads the account's movement (BankMoney), which confirmations change. The opening balance stays
// in initMoney.
Money bankMoney(const QSqlDatabase &db, int bank)
{
    return Money::fromVariant(Db::scalar(db, QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = ?"), {bank}));
}

// "GetedMoney/NotGetMoney" of a goods bill, "GetedMoney" of an opening balance.
QString settled(const QSqlDatabase &db, const QString &table, const QString &code)
{
    // Opening balances only have a settled column, while goods bills have settled and open
    // columns. A sale settled 60 of 100 therefore reads "60.0000/40.0000", and a missing row reads
    // "gone".
    const bool opening = table == QLatin1String("ZlInitMoney");
    auto q = Db::exec(db,
                      opening ? QStringLiteral("SELECT GetedMoney FROM ZlInitMoney WHERE BillCode = ?")
                              : QStringLiteral("SELECT GetedMoney, NotGetMoney FROM %1 WHERE BillCode = ?").arg(table),
                      {code});
    if (!q.next())
        return QStringLiteral("gone");
    QString s = Money::fromVariant(q.value(0)).toString(4);
    if (!opening)
        s += QLatin1Char('/') + Money::fromVariant(q.value(1)).toString(4);
    return s;
}

// Reads the IsSH flag from the header table of the given kind; true means confirmed.
bool confirmedState(const QSqlDatabase &db, BillKind kind, const QString &code)
{
    return Db::scalar(db, QStringLiteral("SELECT IsSH FROM %1 WHERE BillCode = ?")
                              .arg(QLatin1String(BillKinds::info(kind).header)),
                      {code})
        .toBool();
}

} // namespace

class TstMoneyBills : public QObject
{
    Q_OBJECT

private slots:
    // Adds a global engine column, so every test below runs once per database engine row and reads
    // it with QFETCH_GLOBAL.
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void settlementRoundTrip_data();
    void settlementRoundTrip();
    void feeBillRoundTrip_data();
    void feeBillRoundTrip();
    void headerIsSumOfStoredLines();
    void refusedSettlements_data();
    void refusedSettlements();
    void twoWorkstations();
    void deleteTakesLines();
    void accounts();
    void openingBalances();
    void feeNamesUnique();
    void changedDraftOpenAmount_data();
    void changedDraftOpenAmount();
    void cancelMeetsSettlement();
    void refusalsAreNotDatabaseFailures_data();
    void refusalsAreNotDatabaseFailures();
};

void TstMoneyBills::settlementRoundTrip_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("bankSign");
    QTest::newRow("receipt") << int(BillKind::SXSK) << 1;
    QTest::newRow("payment") << int(BillKind::JHFK) << -1;
}

// Settling a bill (named on two lines), a return and an opening balance, then cancelling, puts
// every figure back.
void TstMoneyBills::settlementRoundTrip()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(int, kind);
    QFETCH(int, bankSign);
    TestDb::Scratch s(Engine(engine), QStringLiteral("roundtrip"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const BillKindInfo &k = BillKinds::info(BillKind(kind));
    // The first three settled-bill descriptions of the money kind are taken as sale, return and
    // opening balance, in that order.
    const SettledBill &sale = k.settles[0], &ret = k.settles[1], &open = k.settles[2];
    // Finds the goods kind whose header table is the settled bill's table, falling back to CKJH if
    // none matches.
    auto kindOf = [](const SettledBill &b) {
        for (const BillKindInfo &g : BillKinds::goods())
            if (qstrcmp(g.header, b.table) == 0)
                return g.kind;
        return BillKind::CKJH;
    };
    const int bank = addBank(db, "50");
    const QString bill = goodsBill(db, kindOf(sale), "P1", "100");
    const QString back = goodsBill(db, kindOf(ret), "P1", "40");
    const QString init = opening(db, k.openingType, "P1", "50");
    // The lines sum to 35 - 40 + 25 + 50 = 70, the total checked next. The account moves +70 for a
    // receipt and -70 for a payment. The sale's two lines settle 60 of its 100, and the return is
    // shown fully settled as 40/0.
    const QString code = saveMoney(db, BillKind(kind), bank, "P1",
                                   {settleLine(bill, sale.typeName, "35"), settleLine(back, ret.typeName, "-40"),
                                    settleLine(bill, sale.typeName, "25"), // one bill on two lines
                                    settleLine(init, open.typeName, "50")});
    QCOMPARE(MoneyStore::load(db, BillKind(kind), code)->header.total, m("70"));
    QCOMPARE(int(BillConfirm::confirm(db, BillKind(kind), code, Op).status), int(Status::Ok));
    QCOMPARE(bankMoney(db, bank), Money::fromInt(70 * bankSign));
    QCOMPARE(settled(db, QLatin1String(sale.table), bill), QStringLiteral("60.0000/40.0000"));
    QCOMPARE(settled(db, QLatin1String(ret.table), back), QStringLiteral("40.0000/0.0000"));
    QCOMPARE(settled(db, QStringLiteral("ZlInitMoney"), init), QStringLiteral("50.0000"));
    // A second confirmation finds the bill confirmed and posts nothing.
    QCOMPARE(int(BillConfirm::confirm(db, BillKind(kind), code, Op).status), int(Status::AlreadyConfirmed));
    QCOMPARE(bankMoney(db, bank), Money::fromInt(70 * bankSign));
    QCOMPARE(int(BillConfirm::cancel(db, BillKind(kind), code, Op).status), int(Status::Ok));
    // Cancelling returns the account to zero and every settled figure to its value before
    // confirmation.
    QCOMPARE(bankMoney(db, bank), Money());
    QCOMPARE(settled(db, QLatin1String(sale.table), bill), QStringLiteral("0.0000/100.0000"));
    QCOMPARE(settled(db, QLatin1String(ret.table), back), QStringLiteral("0.0000/40.0000"));
    QCOMPARE(settled(db, QStringLiteral("ZlInitMoney"), init), QStringLiteral("0.0000"));
    // A second cancel reports AlreadyUnconfirmed and leaves the account at zero.
    QCOMPARE(int(BillConfirm::cancel(db, BillKind(kind), code, Op).status), int(Status::AlreadyUnconfirmed));
    QCOMPARE(bankMoney(db, bank), Money());
}

void TstMoneyBills::feeBillRoundTrip_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("bankSign");
    QTest::newRow("income") << int(BillKind::SRDJ) << 1;
    QTest::newRow("expense") << int(BillKind::ZCDJ) << -1;
}

void TstMoneyBills::feeBillRoundTrip()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(int, kind);
    QFETCH(int, bankSign);
    TestDb::Scratch s(Engine(engine), QStringLiteral("fees"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const int bank = addBank(db, "50");
    const QString code = saveMoney(db, BillKind(kind), bank, "", {feeLine("房租", "100"), feeLine("运费", "-0.5")});
    QCOMPARE(int(BillConfirm::confirm(db, BillKind(kind), code, Op).status), int(Status::Ok));
    // 100 + (-0.5) = 99.5, which is 995000 units, signed by direction. The 50 opening balance is
    // not part of the movement.
    QCOMPARE(bankMoney(db, bank), Money::fromUnits(995000 * bankSign));
    // The opening balance is never touched by bills.
    QCOMPARE(Banks::find(db, bank)->initMoney, m("50"));
    QCOMPARE(int(BillConfirm::cancel(db, BillKind(kind), code, Op).status), int(Status::Ok));
    QCOMPARE(bankMoney(db, bank), Money());
}

// The header's total and the account's movement are the exact sum of the stored lines, not a
// display text: 3 x 33.3333 is 99.9999.
void TstMoneyBills::headerIsSumOfStoredLines()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("sum"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const int bank = addBank(db);
    const QString code = saveMoney(db, BillKind::SRDJ, bank, "",
                                   {feeLine("房租", "33.3333"), feeLine("运费", "33.3333"), feeLine("水电", "33.3333")});
    // Three lines of 333333 units sum to 999999, i.e. 99.9999 with no rounding.
    QCOMPARE(Money::fromVariant(Db::scalar(db, QStringLiteral("SELECT BillMoney FROM SRDJ WHERE BillCode = ?"), {code})),
             m("99.9999"));
    QCOMPARE(int(BillConfirm::confirm(db, BillKind::SRDJ, code, Op).status), int(Status::Ok));
    QCOMPARE(bankMoney(db, bank), m("99.9999"));
    // A changed bill stores the new sum with its new lines.
    QCOMPARE(int(BillConfirm::cancel(db, BillKind::SRDJ, code, Op).status), int(Status::Ok));
    // The bill is cancelled first because a confirmed bill may not be changed (see
    // refusalsAreNotDatabaseFailures). The account is set on the loaded header before saving.
    MoneyStore::Header h = MoneyStore::load(db, BillKind::SRDJ, code)->header;
    h.bankId = bank;
    MoneyStore::Line one = feeLine("房租", "12.3456");
    one.sh = 1;
    MoneyStore::saveChange(db, BillKind::SRDJ, h, {one}, Op);
    const auto stored = MoneyStore::load(db, BillKind::SRDJ, code);
    QCOMPARE(stored->header.total, m("12.3456"));
    QCOMPARE(stored->lines.size(), 1);
    // The handler's employee code is kept beside the name through both saves.
    QCOMPARE(stored->header.man, u("林小姐"));
    QCOMPARE(stored->header.manCode, QStringLiteral("Y001"));
}

void TstMoneyBills::refusedSettlements_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("more than open") << "over" << u("超过了未结金额");
    QTest::newRow("opposite sign") << "sign" << u("方向不对");
    QTest::newRow("other partner") << "partner" << u("不是本单据往来单位");
    QTest::newRow("cancelled meanwhile") << "cancelled" << u("已经去审");
    QTest::newRow("opening over") << "openingOver" << u("超过了未结金额");
    QTest::newRow("over on two lines") << "overTwice" << u("超过了未结金额");
}

// A refused line rolls back the whole confirmation: the state, the account and the lines
// that were fine.
void TstMoneyBills::refusedSettlements()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    TestDb::Scratch s(Engine(engine), QStringLiteral("refused"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const int bank = addBank(db);
    const QString good = goodsBill(db, BillKind::SXCH, "C1", "100");
    // Only in the partner case does the second bill belong to C2, while the receipt is for C1.
    const QString target = goodsBill(db, BillKind::SXCH, fault == QLatin1String("partner") ? "C2" : "C1", "30");
    const QString init = opening(db, 1, "C1", "20");
    // This first line is valid on its own: it settles all 100 of the good bill. The checks below
    // show it is undone when a later line is refused.
    QList<MoneyStore::Line> lines{settleLine(good, "销售出货单", "100")};
    // Each fault is just over a limit or on the wrong side. For "over", 30.0001 exceeds the open
    // 30 by one unit. For "overTwice", 20 + 10.0001 does the same across two lines. For
    // "openingOver", 20.01 exceeds the 20 opening, and for "sign", -5 is against a positive sale.
    if (fault == QLatin1String("over"))
        lines << settleLine(target, "销售出货单", "30.0001");
    else if (fault == QLatin1String("sign"))
        lines << settleLine(target, "销售出货单", "-5");
    else if (fault == QLatin1String("overTwice"))
        lines << settleLine(target, "销售出货单", "20") << settleLine(target, "销售出货单", "10.0001");
    else if (fault == QLatin1String("openingOver"))
        lines << settleLine(init, "期初应收款", "20.01");
    else
        lines << settleLine(target, "销售出货单", "30");
    const QString code = saveMoney(db, BillKind::SXSK, bank, "C1", lines);
    if (fault == QLatin1String("cancelled")) // by another workstation, after the picking
        Db::exec(db, QStringLiteral("UPDATE SXCH SET IsSH = FALSE WHERE BillCode = ?"), {target});
    const BillConfirm::Result r = BillConfirm::confirm(db, BillKind::SXSK, code, Op);
    QCOMPARE(int(r.status), int(Status::Failed));
    QVERIFY2(r.error.contains(message), qPrintable(r.error));
    QVERIFY(!confirmedState(db, BillKind::SXSK, code));
    QCOMPARE(bankMoney(db, bank), Money());
    // The state, the account and every named bill are exactly as before the attempt.
    QCOMPARE(settled(db, QStringLiteral("SXCH"), good), QStringLiteral("0.0000/100.0000"));
    QCOMPARE(settled(db, QStringLiteral("SXCH"), target), QStringLiteral("0.0000/30.0000"));
    QCOMPARE(settled(db, QStringLiteral("ZlInitMoney"), init), QStringLiteral("0.0000"));
}

// Two workstations confirming receipts into one account at the same moment: both count. Four
// trying the same receipt: it posts once.
void TstMoneyBills::twoWorkstations()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("twows"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const int bank = addBank(db);
    const QString shared = goodsBill(db, BillKind::SXCH, "C1", "1000");
    // Each of the two receipts settles 100 of the same 1000 sale, so both can succeed together.
    QStringList receipts;
    for (int i = 0; i < 2; ++i)
        receipts << saveMoney(db, BillKind::SXSK, bank, "C1", {settleLine(shared, "销售出货单", "100")});
    const QString once = saveMoney(db, BillKind::SRDJ, bank, "", {feeLine("房租", "7")});
    const ConnectionSpec spec = s.spec();
    std::atomic<int> ok{0}, onceOk{0}, failures{0};
    // The barrier releases all four threads into their confirmations at once. A thread that cannot
    // connect drops out of it so the others do not wait forever.
    std::barrier start(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            // The name is unique per thread, both as the connection name and as the operator.
            const QString conn = QStringLiteral("moneyws%1").arg(i);
            {
                QSqlDatabase mine;
                try {
                    mine = Db::open(conn, spec);
                } catch (const DbError &) {
                    ++failures;
                    start.arrive_and_drop();
                    return;
                }
                start.arrive_and_wait();
                const BillConfirm::Result a = BillConfirm::confirm(mine, BillKind::SRDJ, once, conn);
                // Exactly one of the four should get Ok on the shared income bill, and the rest
                // AlreadyConfirmed. Any other status counts as a failure.
                if (a.status == Status::Ok)
                    ++onceOk;
                else if (a.status != Status::AlreadyConfirmed)
                    ++failures;
                // Threads 0 and 1 each confirm their own receipt, and a failure is logged with its
                // message.
                if (i < 2) {
                    const BillConfirm::Result b = BillConfirm::confirm(mine, BillKind::SXSK, receipts[i], conn);
                    if (b.status == Status::Ok)
                        ++ok;
                    else
                        qWarning() << b.error;
                }
            }
            Db::close(conn);
        });
    }
    for (std::thread &t : threads)
        t.join();
    QCOMPARE(failures.load(), 0);
    QCOMPARE(onceOk.load(), 1);
    QCOMPARE(ok.load(), 2);
    // 100 + 100 from the receipts plus 7 from the income bill once gives 207, and the sale stands
    // at 200 settled, 800 open.
    QCOMPARE(bankMoney(db, bank), m("207"));
    QCOMPARE(settled(db, QStringLiteral("SXCH"), shared), QStringLiteral("200.0000/800.0000"));
}

// Deleting a bill takes its lines in the same unit of work; its code is not handed out again,
// so a later bill never meets lines of the deleted one.
void TstMoneyBills::deleteTakesLines()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("delete"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const int bank = addBank(db);
    for (BillKind kind : {BillKind::ZCDJ, BillKind::SXSK}) {
        const BillKindInfo &k = BillKinds::info(kind);
        const QString lines = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillCode = ?").arg(QLatin1String(k.lines));
        // Both kinds get two fee lines. A receipt's fee-style lines name no bill, and its
        // confirmation below is expected to fail.
        const QString code = saveMoney(db, kind, bank, "C1", {feeLine("房租", "5"), feeLine("运费", "6")});
        QCOMPARE(Db::scalar(db, lines, {code}).toInt(), 2);
        QVERIFY(MoneyStore::remove(db, kind, code));
        QCOMPARE(Db::scalar(db, lines, {code}).toInt(), 0);
        const QString again = saveMoney(db, kind, bank, "C1", {feeLine("房租", "1")});
        // A new bill gets a fresh code, never the deleted one.
        QVERIFY(again != code);
        QCOMPARE(MoneyStore::load(db, kind, again)->lines.size(), 1);
        // A confirmed bill stays, with its lines.
        QCOMPARE(int(BillConfirm::confirm(db, kind, again, Op).status), int(kind == BillKind::SXSK ? Status::Failed : Status::Ok));
        if (kind == BillKind::ZCDJ) {
            // Only the confirmed expense is checked: remove returns false and its single line
            // stays.
            QVERIFY(!MoneyStore::remove(db, kind, again));
            QCOMPARE(Db::scalar(db, lines, {again}).toInt(), 1);
        }
    }
}

void TstMoneyBills::accounts()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("banks"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    // A movement starts at 0, never empty, however the row was written.
    Db::exec(db, QStringLiteral("INSERT INTO ZlBank (BankName) VALUES ('x')"));
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ZlBank WHERE BankMoney IS NULL")).toInt(), 0);
    QVERIFY_THROWS_EXCEPTION(DbError, Db::exec(db, QStringLiteral("UPDATE ZlBank SET BankMoney = NULL")));
    const int bank = addBank(db, "50");
    // A new account with a 50 opening balance still has zero movement.
    QCOMPARE(Banks::find(db, bank)->money, Money());
    const QString code = saveMoney(db, BillKind::ZCDJ, bank, "", {feeLine("房租", "5")});
    // In use (even by an unconfirmed bill): not deleted, opening balance fixed.
    QCOMPARE(int(Banks::remove(db, bank)), int(Banks::Removal::InUse));
    Banks::Bank b = *Banks::find(db, bank);
    b.initMoney = m("60");
    // While the account is in use, changing its opening balance throws DbError, and the stored
    // value stays 50.
    QVERIFY_THROWS_EXCEPTION(DbError, Banks::change(db, b, Op));
    QCOMPARE(Banks::find(db, bank)->initMoney, m("50"));
    // Stopping it is the way out: it leaves the pickers, the bill keeps it.
    b.initMoney = m("50");
    b.stopped = true;
    Banks::change(db, b, Op);
    for (const Banks::Bank &p : Banks::pickable(db))
        QVERIFY(p.id != bank);
    QCOMPARE(MoneyStore::load(db, BillKind::ZCDJ, code)->header.bankId, bank);
    // Unused: its opening balance changes and it goes.
    const int spare = addBank(db, "1");
    Banks::Bank sp = *Banks::find(db, spare);
    sp.initMoney = m("2");
    Banks::change(db, sp, Op);
    QCOMPARE(Banks::find(db, spare)->initMoney, m("2"));
    // The first removal succeeds and a second finds nothing and reports Gone.
    QCOMPARE(int(Banks::remove(db, spare)), int(Banks::Removal::Removed));
    QCOMPARE(int(Banks::remove(db, spare)), int(Banks::Removal::Gone));
}

void TstMoneyBills::openingBalances()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("openings"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    using O = OpeningBalances::Outcome;
    const QString ys = opening(db, 1, "C1", "80");
    QVERIFY(ys.startsWith(QLatin1String("YS.")));
    // One per partner and side: the same side again is refused, the other side is not.
    OpeningBalances::Opening again = *OpeningBalances::find(db, ys);
    // Adding an opening balance for the same partner and side again is refused by the rule, and a
    // direct INSERT is refused by the database itself.
    QCOMPARE(int(OpeningBalances::add(db, again, Op)), int(O::PartnerTaken));
    QVERIFY_THROWS_EXCEPTION(DbError, Db::exec(db, QStringLiteral("INSERT INTO ZlInitMoney (BillCode, BillType, UnitCode)"
                                                                  " VALUES ('YS.x', 1, 'C1')")));
    // The same partner on the other side (type 2) is allowed and gets a "YF." code.
    const QString yf = opening(db, 2, "C1", "30");
    QVERIFY(yf.startsWith(QLatin1String("YF.")));
    // Changing the partner in an edit is checked like an addition.
    const QString other = opening(db, 1, "C2", "10");
    OpeningBalances::Opening moved = *OpeningBalances::find(db, other);
    moved.unitCode = QStringLiteral("C1");
    // The refused move leaves the row with its old partner C2.
    QCOMPARE(int(OpeningBalances::change(db, moved, Op)), int(O::PartnerTaken));
    QCOMPARE(OpeningBalances::find(db, other)->unitCode, QStringLiteral("C2"));
    // An edit with a stale settled amount never writes it back.
    OpeningBalances::Opening stale = *OpeningBalances::find(db, other);
    // Settling 4 behind the back of the copy read above simulates another workstation.
    Db::exec(db, QStringLiteral("UPDATE ZlInitMoney SET GetedMoney = 4 WHERE BillCode = ?"), {other});
    stale.note = u("备注");
    // The edit succeeds but keeps the row's settled 4 rather than the copy's 0.
    QCOMPARE(int(OpeningBalances::change(db, stale, Op)), int(O::Done));
    QCOMPARE(OpeningBalances::find(db, other)->getedMoney, m("4"));
    // Settled meanwhile on another workstation (the row holds 4 settled): the amount may not
    // fall below it, nor may the row go, whatever the check before the change saw.
    stale.billMoney = m("3");
    // An amount of 3 is below the 4 already settled, so it is refused and the amount stays 10. An
    // amount of 4, equal to the settled figure, is allowed.
    QCOMPARE(int(OpeningBalances::change(db, stale, Op)), int(O::InUse));
    QCOMPARE(OpeningBalances::find(db, other)->billMoney, m("10"));
    QCOMPARE(int(OpeningBalances::remove(db, 1, other)), int(O::InUse));
    stale.billMoney = m("4");
    QCOMPARE(int(OpeningBalances::change(db, stale, Op)), int(O::Done));
    // Named by a receipt line (even unconfirmed): neither changed nor deleted.
    const int bank = addBank(db);
    // The receipt line stays unconfirmed, yet naming the opening balance is enough to lock it.
    saveMoney(db, BillKind::SXSK, bank, "C1", {settleLine(ys, "期初应收款", "10")});
    OpeningBalances::Opening used = *OpeningBalances::find(db, ys);
    used.billMoney = m("90");
    QCOMPARE(int(OpeningBalances::change(db, used, Op)), int(O::InUse));
    QCOMPARE(int(OpeningBalances::remove(db, 1, ys)), int(O::InUse));
    QVERIFY(OpeningBalances::find(db, ys).has_value());
    // The YF opening is unused and goes; remove takes the side as well as the code.
    QCOMPARE(int(OpeningBalances::remove(db, 2, yf)), int(O::Done));
}

void TstMoneyBills::feeNamesUnique()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("feenames"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    using O = FeeItems::Outcome;
    QCOMPARE(int(FeeItems::add(db, u("停车费"), Op)), int(O::Done));
    // Surrounding blanks do not make a new name: " 停车费 " clashes with 停车费.
    QCOMPARE(int(FeeItems::add(db, u(" 停车费 "), Op)), int(O::NameTaken));
    QCOMPARE(int(FeeItems::add(db, u("快递费"), Op)), int(O::Done));
    const int id = Db::scalar(db, QStringLiteral("SELECT ID FROM ZlFeeClass WHERE FeeName = ?"), {u("快递费")}).toInt();
    // Renaming onto a taken name is refused too, and the name appears only once.
    QCOMPARE(int(FeeItems::rename(db, id, u("停车费"), Op)), int(O::NameTaken));
    QCOMPARE(FeeItems::names(db).count(u("停车费")), 1);
}


void TstMoneyBills::changedDraftOpenAmount_data()
{
    QTest::addColumn<int>("kind");
    for (const BillKindInfo &k : BillKinds::goods()) {
        // Rows are made only for goods kinds marked as trade, each named by its header table.
        if (k.trade)
            QTest::newRow(k.header) << int(k.kind);
    }
}

// A draft whose lines change keeps what is open equal to its new amount: the list shows it,
// and the receipts and payments start from it.
void TstMoneyBills::changedDraftOpenAmount()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(int, kind);
    TestDb::Scratch s(Engine(engine), QStringLiteral("changedopen"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const QString table = QLatin1String(BillKinds::info(BillKind(kind)).header);
    BillStore::Header h;
    h.date = QDate(2024, 3, 5);
    h.ckId = 1;
    h.unitCode = QStringLiteral("P1");
    h.billMoney = m("100");
    BillStore::Line l;
    l.sh = 1;
    l.spCode = QStringLiteral("M1");
    l.qty = m("1");
    l.price = l.jkPrice = l.money = m("100");
    l.jk = m("1");
    // The code returned by saveNew is kept in h, so each saveChange addresses the same bill.
    h.code = BillStore::saveNew(db, BillKind(kind), h, {l}, Op);
    QCOMPARE(settled(db, table, h.code), QStringLiteral("0.0000/100.0000"));
    l.qty = m("2.5");
    l.money = h.billMoney = m("250");
    // Changing the draft's lines to 250 moves its open amount from 100 to 250.
    BillStore::saveChange(db, BillKind(kind), h, {l}, Op);
    QCOMPARE(settled(db, table, h.code), QStringLiteral("0.0000/250.0000"));
    // Confirming and cancelling first shows that a once-confirmed draft follows its new amount
    // too: 80 after the change.
    QCOMPARE(int(BillConfirm::confirm(db, BillKind(kind), h.code, Op).status), int(Status::Ok));
    QCOMPARE(int(BillConfirm::cancel(db, BillKind(kind), h.code, Op).status), int(Status::Ok));
    l.qty = m("0.8");
    l.money = h.billMoney = m("80");
    BillStore::saveChange(db, BillKind(kind), h, {l}, Op);
    QCOMPARE(settled(db, table, h.code), QStringLiteral("0.0000/80.0000"));
}


// A sale is cancelled on one workstation while a receipt naming it is being confirmed on
// another: the receipt's confirmation holds the sale's row, so the cancellation waits, and
// when it goes on it finds the sale settled and leaves it confirmed.
void TstMoneyBills::cancelMeetsSettlement()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("cancelsettle"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const QString sale = goodsBill(db, BillKind::SXCH, "P1", "100");
    const ConnectionSpec spec = s.spec();
    // Written by the other thread and read only after join.
    BillConfirm::Result cancelled;
    std::thread other;
    {
        // What a receipt's confirmation does to the sale, left open: its line names the sale,
        // and the sale's row is changed (and so held) until it commits.
        Transaction receipt(db);
        // The inserted line SK.1 names the sale, and the update below settles 10 of it inside the
        // still-open transaction.
        Db::exec(db, QStringLiteral("INSERT INTO SXSK_2 (BillCode, SH, BusBillCode, BillType, ThisGet)"
                                    " VALUES ('SK.1', 1, ?, ?, 10)"),
                 {sale, u("销售出货单")});
        Db::exec(db, QStringLiteral("UPDATE SXCH SET GetedMoney = GetedMoney + 10, NotGetMoney = NotGetMoney - 10"
                                    " WHERE BillCode = ?"),
                 {sale});
        other = std::thread([&] {
            {
                const QSqlDatabase mine = Db::open(QStringLiteral("canceller"), spec);
                cancelled = BillConfirm::cancel(mine, BillKind::SXCH, sale, Op);
            }
            Db::close(QStringLiteral("canceller"));
        });
        // Long enough for the other workstation to ask whether the sale is settled (not yet,
        // as far as it can see) and to start waiting for the row.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // Committing releases the sale's row, so the waiting cancellation goes on, sees 10 settled
        // and reports Settled.
        receipt.commit();
    }
    other.join();
    QCOMPARE(int(cancelled.status), int(Status::Settled));
    QVERIFY(confirmedState(db, BillKind::SXCH, sale));
    // The sale stays confirmed with 10 settled and 90 open.
    QCOMPARE(settled(db, QStringLiteral("SXCH"), sale), QStringLiteral("10.0000/90.0000"));
}

void TstMoneyBills::refusalsAreNotDatabaseFailures_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("refusal");
    QTest::addColumn<QString>("message");
    // Three rows break a rule and expect RuleRefused carrying its message. The long note is
    // refused only by the database, so it expects DbError.
    QTest::newRow("account gone") << "account" << true << u("所选的帐户不存在，请重新选择。");
    QTest::newRow("confirmed bill changed") << "confirmed" << true << u("不存在或已经审核，不能修改。");
    QTest::newRow("goods kind as money") << "kind" << true << u("采购入库单不是收付款或收支单据。");
    QTest::newRow("note too long") << "long" << false << QString();
}

// A rule's refusal is its own type, with its message as before; what the database refuses is
// a DbError with the provider's code.
void TstMoneyBills::refusalsAreNotDatabaseFailures()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, what);
    QFETCH(bool, refusal);
    QFETCH(QString, message);
    TestDb::Scratch s(Engine(engine), QStringLiteral("refusals"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const int bank = addBank(db);
    MoneyStore::Header h;
    h.date = QDate(2024, 3, 6);
    h.man = u("林小姐");
    h.bankId = bank;
    const QList<MoneyStore::Line> lines{feeLine("房租", "5")};
    try {
        if (what == QLatin1String("account")) {
            // An id 100 past the new account names no account in this fresh scratch database.
            h.bankId = bank + 100;
            MoneyStore::saveNew(db, BillKind::SRDJ, h, lines, Op);
        } else if (what == QLatin1String("confirmed")) {
            h.code = saveMoney(db, BillKind::SRDJ, bank, "", lines);
            QCOMPARE(int(BillConfirm::confirm(db, BillKind::SRDJ, h.code, Op).status), int(Status::Ok));
            MoneyStore::saveChange(db, BillKind::SRDJ, h, lines, Op);
        } else if (what == QLatin1String("kind")) {
            MoneyStore::saveNew(db, BillKind::CKJH, h, lines, Op);
        } else {
            // 5000 characters exceed what the note column holds, so the database refuses the
            // insert.
            h.note = QString(5000, QLatin1Char('x'));
            MoneyStore::saveNew(db, BillKind::SRDJ, h, lines, Op);
        }
        // Reached only when no exception was thrown.
        QFAIL("not refused");
    } catch (const RuleRefused &e) {
        QVERIFY2(refusal, qPrintable(e.text()));
        QVERIFY2(e.text().contains(message), qPrintable(e.text()));
        // A rule refusal carries no provider code, while a DbError always carries one.
        QVERIFY(e.code().isEmpty());
    } catch (const DbError &e) {
        QVERIFY2(!refusal, qPrintable(e.text()));
        QVERIFY(!e.code().isEmpty());
    }
}

// Provides main, running every slot once per engine row without a GUI application.
QTEST_GUILESS_MAIN(TstMoneyBills)
#include "tst_moneybills.moc"
