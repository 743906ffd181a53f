// Confirmation and stock posting of the goods bills: the rules of every kind, the guards, the
// invariant that stock always equals what the confirmed bills give, and two workstations
// confirming at the same moment. On both engines.
#include "core/bills/billconfirm.h"
#include "core/bills/billstore.h"
#include "core/bills/stockrebuild.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "testdb.h"

#include <QRandomGenerator>
#include <QTest>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

namespace {

using BillConfirm::Status;

// Builds a Money from a decimal literal such as "12.5"; parse's success flag is not checked, so
// every caller passes a fixed, well-formed literal.
Money m(const char *text)
{
    Money v;
    Money::parse(QString::fromLatin1(text), &v);
    return v;
}

// Builds one bill line with a unit factor jk of 1, so jkPrice equals price, money is qty times
// price and pdQty copies qty; for example line("A1", "红", "M", "10", "50") carries money 500.
BillStore::Line line(const char *code, const char *color, const char *size, const char *qty,
                     const char *price)
{
    BillStore::Line l;
    l.spCode = QString::fromUtf8(code);
    l.color = QString::fromUtf8(color);
    l.size = QString::fromUtf8(size);
    l.qty = m(qty);
    l.price = m(price);
    l.jk = m("1");
    l.jkPrice = l.price;
    l.money = l.qty.times(l.price);
    l.pdQty = l.qty;
    return l;
}

// The lines are taken by value so renumbering leaves the caller's list alone. ck fills both ckId
// and outCk, and inCk is the receiving warehouse that only transfers use. The fixed date makes the
// first code in a fresh database "JH.20240305-00001" for a CKJH bill.
QString save(const QSqlDatabase &db, BillKind kind, QList<BillStore::Line> lines, int ck = 1,
             int inCk = 2)
{
    BillStore::Header h;
    h.date = QDate(2024, 3, 5);
    h.man = QStringLiteral("林小姐");
    h.ckId = ck;
    h.outCk = ck;
    h.inCk = inCk;
    // Sequence numbers run 1..n in list order, and billMoney is the sum of the line amounts, so
    // the header total always matches its lines.
    for (int i = 0; i < lines.size(); ++i) {
        lines[i].sh = i + 1;
        h.billMoney += lines[i].money;
    }
    return BillStore::saveNew(db, kind, h, lines, QStringLiteral("admin"), QDate(2024, 3, 5));
}

// Looks the row up by warehouse, style, colour and size in the stored stock; a key with no stored
// row comes back as a default Totals, which the tests read as all zeros.
StockRebuild::Totals stock(const QSqlDatabase &db, int ck, const char *code, const char *color,
                           const char *size)
{
    return StockRebuild::stored(db).value(
        {ck, QString::fromUtf8(code), QString::fromUtf8(color), QString::fromUtf8(size)});
}

// Prints count, cost quantity and money with two decimals, for example "10.00/10.00/500.00", so
// one string comparison checks all three totals.
QString totals(const StockRebuild::Totals &t)
{
    return t.count.toString(2) + QLatin1Char('/') + t.cosQty.toString(2) + QLatin1Char('/')
           + t.money.toString(2);
}

} // namespace

// Each private slot is one test; the global data rows make every slot run once for each engine
// row, read back with QFETCH_GLOBAL(int, engine).
class TstPosting : public QObject
{
    Q_OBJECT

private slots:
    // Every test runs once per engine this run covers.
    void initTestCase_data()
    {
        // The engine column and its rows are global data, so every slot is run once per row.
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void averageCost();
    void everyKindPosts();
    void guards();
    void invariantUnderRandomWork();
    void twoWorkstations();
    void fourWorkstationsBusyDay();
    void crossingReceipts();
    void rebuildBesidePosting();
    void retryAfterDeadlock();
    void setPostingMatchesLines();
};

void TstPosting::averageCost()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("post"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    // Ten at 50 go into warehouse 1; confirming makes the totals 10 on hand, 10 in the cost pool,
    // 500 money.
    const QString r1 = save(db, BillKind::CKJH, {line("A1", "红", "M", "10", "50")});
    QCOMPARE(r1, QStringLiteral("JH.20240305-00001"));
    QCOMPARE(int(BillConfirm::confirm(db, BillKind::CKJH, r1, QStringLiteral("林")).status), int(Status::Ok));
    QCOMPARE(totals(stock(db, 1, "A1", "红", "M")), QStringLiteral("10.00/10.00/500.00"));
    // Confirming records the confirmer's name in the header's SHMan column.
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT SHMan FROM CKJH WHERE BillCode = ?"), {r1}).toString(),
             QStringLiteral("林"));
    // A sale of 4 lowers only the count: 6/10/500, so the cost pool and the average price stay as
    // they were.
    const QString sale = save(db, BillKind::SXCH, {line("A1", "红", "M", "4", "80")});
    BillConfirm::confirm(db, BillKind::SXCH, sale, QStringLiteral("林"));
    QCOMPARE(totals(stock(db, 1, "A1", "红", "M")), QStringLiteral("6.00/10.00/500.00"));
    // Ten more at 60 give 16 on hand and a cost pool of 20 worth 500 + 600 = 1100, so the average
    // cost is 1100 / 20 = 55.
    const QString r2 = save(db, BillKind::CKJH, {line("A1", "红", "M", "10", "60")});
    BillConfirm::confirm(db, BillKind::CKJH, r2, QStringLiteral("林"));
    const StockRebuild::Totals t = stock(db, 1, "A1", "红", "M");
    QCOMPARE(totals(t), QStringLiteral("16.00/20.00/1100.00"));
    QCOMPARE(t.money.dividedBy(t.cosQty), m("55"));
    // Selling more than is on hand is allowed and goes negative.
    const QString big = save(db, BillKind::SXCH, {line("A1", "红", "M", "20", "80")});
    // Twenty sold against 16 on hand leaves a count of 16 - 20 = -4 with no error.
    BillConfirm::confirm(db, BillKind::SXCH, big, QStringLiteral("林"));
    QCOMPARE(stock(db, 1, "A1", "红", "M").count, m("-4"));
    // An empty cost pool has a cost price of 0, not a division error.
    QCOMPARE(Money().dividedBy(Money()), Money());
}

void TstPosting::everyKindPosts()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("kinds"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    struct Case
    {
        BillKind kind;
        const char *expect;    // at warehouse 1 after confirming 5 at 10.00
        const char *expectIn;  // at warehouse 2 (transfers)
    };
    // With 5 at 10.00: CKJH and SPRK raise all three totals at warehouse 1, CKTH lowers all three,
    // SXCH, SPCK and CKDB lower only the count, SXTH and KCPD raise only the count. CKDB is the
    // only kind that touches warehouse 2, where it adds 5/5/50.
    const Case cases[] = {
        {BillKind::CKJH, "5.00/5.00/50.00", "0.00/0.00/0.00"},
        {BillKind::CKTH, "-5.00/-5.00/-50.00", "0.00/0.00/0.00"},
        {BillKind::SXCH, "-5.00/0.00/0.00", "0.00/0.00/0.00"},
        {BillKind::SXTH, "5.00/0.00/0.00", "0.00/0.00/0.00"},
        {BillKind::SPRK, "5.00/5.00/50.00", "0.00/0.00/0.00"},
        {BillKind::SPCK, "-5.00/0.00/0.00", "0.00/0.00/0.00"},
        {BillKind::KCPD, "5.00/0.00/0.00", "0.00/0.00/0.00"},
        {BillKind::CKDB, "-5.00/0.00/0.00", "5.00/5.00/50.00"},
    };
    for (const Case &c : cases) {
        // Empties the stock rows before each case so its expected totals are absolute; the
        // previous case's bill was cancelled, so no confirmed bill is left behind.
        Db::exec(db, QStringLiteral("DELETE FROM StockInfo"));
        const QString code = save(db, c.kind, {line("B7", "白", "L", "5", "10")});
        // The kind's header name is the failure message, which shows which case broke.
        const char *name = BillKinds::info(c.kind).header;
        QCOMPARE(int(BillConfirm::confirm(db, c.kind, code, QStringLiteral("x")).status), int(Status::Ok));
        QVERIFY2(totals(stock(db, 1, "B7", "白", "L")) == QLatin1String(c.expect), name);
        QVERIFY2(totals(stock(db, 2, "B7", "白", "L")) == QLatin1String(c.expectIn), name);
        // Cancelling takes exactly that off again.
        QCOMPARE(int(BillConfirm::cancel(db, c.kind, code, QStringLiteral("y")).status), int(Status::Ok));
        QVERIFY2(totals(stock(db, 1, "B7", "白", "L")) == QLatin1String("0.00/0.00/0.00"), name);
        QVERIFY2(totals(stock(db, 2, "B7", "白", "L")) == QLatin1String("0.00/0.00/0.00"), name);
    }
    // A stocktake line carries the signed difference: -2 lowers, its cancel raises.
    BillStore::Line diff = line("B7", "白", "L", "-2", "0");
    const QString pd = save(db, BillKind::KCPD, {diff});
    BillConfirm::confirm(db, BillKind::KCPD, pd, QStringLiteral("x"));
    QCOMPARE(stock(db, 1, "B7", "白", "L").count, m("-2"));
    BillConfirm::cancel(db, BillKind::KCPD, pd, QStringLiteral("x"));
    QCOMPARE(stock(db, 1, "B7", "白", "L").count, Money());
}

void TstPosting::guards()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("guards"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const QString code = save(db, BillKind::CKJH, {line("C1", "黑", "S", "3", "10")});
    // A code that matches no bill reports NotFound rather than failing.
    QCOMPARE(int(BillConfirm::confirm(db, BillKind::CKJH, QStringLiteral("JH.none"), QStringLiteral("x")).status),
             int(Status::NotFound));
    // Cancelling a bill that was never confirmed reports AlreadyUnconfirmed and changes nothing.
    QCOMPARE(int(BillConfirm::cancel(db, BillKind::CKJH, code, QStringLiteral("x")).status),
             int(Status::AlreadyUnconfirmed));
    QCOMPARE(int(BillConfirm::confirm(db, BillKind::CKJH, code, QStringLiteral("x")).status), int(Status::Ok));
    // A second confirm reports AlreadyConfirmed, so stock is not posted twice.
    QCOMPARE(int(BillConfirm::confirm(db, BillKind::CKJH, code, QStringLiteral("x")).status),
             int(Status::AlreadyConfirmed));
    // A confirmed bill can neither change nor go.
    BillStore::Header h = BillStore::load(db, BillKind::CKJH, code)->header;
    // saveChange throws DbError on a confirmed bill, and remove returns false for it.
    QVERIFY_THROWS_EXCEPTION(DbError, BillStore::saveChange(db, BillKind::CKJH, h, {}, QStringLiteral("x")));
    QVERIFY(!BillStore::remove(db, BillKind::CKJH, code));
    // A payment line, even an unconfirmed one, keeps the bill confirmed.
    Db::exec(db, QStringLiteral("INSERT INTO JHFK_2 (BillCode, SH, BusBillCode) VALUES ('FK.1', 1, ?)"), {code});
    QCOMPARE(int(BillConfirm::cancel(db, BillKind::CKJH, code, QStringLiteral("x")).status), int(Status::Settled));
    QCOMPARE(stock(db, 1, "C1", "黑", "S").count, m("3"));
    // Inside another unit of work on the same connection, nothing starts.
    {
        // An open Transaction on the same connection makes confirm answer Busy instead of starting
        // a nested unit of work.
        Transaction busy(db);
        const QString other = QStringLiteral("JH.20240305-00099");
        Db::exec(db, QStringLiteral("INSERT INTO CKJH (BillCode, IsSH) VALUES (?, FALSE)"), {other});
        QCOMPARE(int(BillConfirm::confirm(db, BillKind::CKJH, other, QStringLiteral("x")).status), int(Status::Busy));
    }
    // A failing posting leaves neither the state nor any stock row changed: the second line's
    // style number fits the line table but not the stock row, so its posting fails.
    const QString bad = save(db, BillKind::SXCH, {line("C1", "黑", "S", "1", "10"), line("C2", "黑", "S", "1", "10")});
    // Only the second line gets the 60-character style number. The first line could post, so the
    // unchanged count of 3 at C1 shows its posting was undone along with the failure; a kept
    // posting would have left 2.
    Db::exec(db, QStringLiteral("UPDATE SXCH_2 SET SpCode = ? WHERE SpCode = 'C2'"), {QString(60, QLatin1Char('x'))});
    const BillConfirm::Result r = BillConfirm::confirm(db, BillKind::SXCH, bad, QStringLiteral("x"));
    QCOMPARE(int(r.status), int(Status::Failed));
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(stock(db, 1, "C1", "黑", "S").count, m("3"));
    // IsSH stays false, so the bill can still be confirmed once its lines are corrected.
    QVERIFY(!Db::scalar(db, QStringLiteral("SELECT IsSH FROM SXCH WHERE BillCode = ?"), {bad}).toBool());
    // Changing an unconfirmed bill replaces its lines: a removed line is gone with the save.
    const QString draft = save(db, BillKind::SPRK, {line("D1", "红", "M", "1", "1"), line("D2", "红", "M", "1", "1")});
    std::optional<BillStore::Bill> b = BillStore::load(db, BillKind::SPRK, draft);
    QCOMPARE(b->lines.size(), 2);
    b->lines.removeFirst();
    BillStore::saveChange(db, BillKind::SPRK, b->header, b->lines, QStringLiteral("x"));
    QCOMPARE(BillStore::load(db, BillKind::SPRK, draft)->lines.size(), 1);
    QVERIFY(BillStore::remove(db, BillKind::SPRK, draft));
    QVERIFY(!BillStore::load(db, BillKind::SPRK, draft));
}

void TstPosting::invariantUnderRandomWork()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("invariant"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    // A fixed seed makes every run replay the same sequence of operations, so a failure can be
    // reproduced.
    QRandomGenerator rng(20241213);
    const char *codes[] = {"P1", "P2", "P3"};
    const char *colors[] = {"红", "黑"};
    const char *sizes[] = {"S", "M"};
    QList<QPair<BillKind, QString>> bills;
    // SQLite runs 400 steps and the other engine 150.
    const int steps = Db::engineOf(db) == Engine::SQLite ? 400 : 150;
    for (int step = 0; step < steps; ++step) {
        // Actions 0-3, or any action while no bill exists, save a new bill; 4-6 confirm one, 7-8
        // cancel one, 9 tries to remove one.
        const int action = int(rng.bounded(10));
        if (action < 4 || bills.isEmpty()) {
            // Takes enum values 0 to 7 as the kind.
            const BillKind kind = BillKind(rng.bounded(8));
            QList<BillStore::Line> lines;
            const int n = 1 + int(rng.bounded(4));
            for (int i = 0; i < n; ++i) {
                BillStore::Line l = line(codes[rng.bounded(3)], colors[rng.bounded(2)], sizes[rng.bounded(2)], "1", "1");
                // Quantities are random counts of Money units; only KCPD lines are shifted down by
                // 100000 units, so stocktake differences can be negative as well as positive.
                l.qty = Money::fromUnits(qint64(rng.bounded(200000)) - (kind == BillKind::KCPD ? 100000 : 0));
                l.price = Money::fromUnits(qint64(rng.bounded(9999999)));
                l.jkPrice = l.price;
                l.money = l.qty.times(l.price);
                lines << l;
            }
            // Warehouse 1 to 3, and ck % 3 + 1 gives the receiving warehouse, never the same one:
            // 1 sends to 2, 2 to 3, 3 to 1.
            const int ck = 1 + int(rng.bounded(3));
            bills << qMakePair(kind, save(db, kind, lines, ck, ck % 3 + 1));
            continue;
        }
        const auto &[kind, code] = bills[rng.bounded(bills.size())];
        // The status is ignored on purpose: picking a random bill often hits AlreadyConfirmed,
        // AlreadyUnconfirmed or a confirmed bill that cannot be removed, and those must leave
        // stock untouched too.
        if (action < 7)
            BillConfirm::confirm(db, kind, code, QStringLiteral("x"));
        else if (action < 9)
            BillConfirm::cancel(db, kind, code, QStringLiteral("x"));
        else if (BillStore::remove(db, kind, code))
            bills.removeOne(qMakePair(kind, code));
        // Every 50 steps, stock computed from the confirmed bills must equal the stored stock; the
        // message lists each differing row.
        if (step % 50 == 0) {
            const QStringList diff = StockRebuild::differences(StockRebuild::compute(db), StockRebuild::stored(db));
            QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1Char('\n'))));
        }
        // A rebuild now and then changes nothing, and posting goes on from it.
        if (step % 70 == 69) {
            // The rebuild runs at steps 69, 139 and so on, between the invariant checks; the
            // following steps post on top of the rebuilt rows.
            const StockRebuild::StockMap before = StockRebuild::stored(db);
            StockRebuild::rebuild(db);
            const QStringList diff = StockRebuild::differences(before, StockRebuild::stored(db));
            QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1Char('\n'))));
        }
    }
    const QStringList diff = StockRebuild::differences(StockRebuild::compute(db), StockRebuild::stored(db));
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1Char('\n'))));
    // A rebuild writes the same stock back.
    const StockRebuild::StockMap before = StockRebuild::stored(db);
    StockRebuild::rebuild(db);
    QVERIFY(StockRebuild::differences(before, StockRebuild::stored(db)).isEmpty());
}

void TstPosting::twoWorkstations()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("workstations"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    // One CKJH of 7 at 10 that all four threads race to confirm, plus one SPRK of 1 at 10 for each
    // thread, all on the same stock row.
    const QString shared = save(db, BillKind::CKJH, {line("W1", "红", "M", "7", "10")});
    QStringList own;
    for (int i = 0; i < 4; ++i)
        own << save(db, BillKind::SPRK, {line("W1", "红", "M", "1", "10")});
    const ConnectionSpec spec = s.spec();
    std::atomic<int> confirmedShared{0}, confirmedOwn{0}, failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // Each thread opens its own named connection from the scratch spec. The handle lives in an
        // inner block so it is destroyed before Db::close(conn) releases the name.
        threads.emplace_back([&, i] {
            const QString conn = QStringLiteral("ws%1").arg(i);
            {
                QSqlDatabase mine;
                try {
                    mine = Db::open(conn, spec);
                } catch (const DbError &) {
                    ++failures;
                    return;
                }
                // Everyone tries the same bill, then one bill of their own on the same row.
                const BillConfirm::Result a = BillConfirm::confirm(mine, BillKind::CKJH, shared, conn);
                // Exactly one thread may get Ok on the shared bill; the others must see
                // AlreadyConfirmed, and any other answer counts as a failure.
                if (a.status == Status::Ok)
                    ++confirmedShared;
                else if (a.status != Status::AlreadyConfirmed)
                    ++failures;
                // Only Failed is retried, up to 50 times 20 ms apart, since a writer blocked by
                // the others can give up; any other non-Ok answer ends the loop without counting.
                for (int tries = 0; tries < 50; ++tries) {
                    const BillConfirm::Result b = BillConfirm::confirm(mine, BillKind::SPRK, own[i], conn);
                    if (b.status == Status::Ok) {
                        ++confirmedOwn;
                        break;
                    }
                    if (b.status != Status::Failed)
                        break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
            Db::close(conn);
        });
    }
    for (std::thread &t : threads)
        t.join();
    QCOMPARE(failures.load(), 0);
    QCOMPARE(confirmedShared.load(), 1);
    QCOMPARE(confirmedOwn.load(), 4);
    // 7 + 4 × 1 = 11 on hand and in the pool, and 70 + 4 × 10 = 110 money: the shared bill posted
    // once and every own bill once.
    QCOMPARE(totals(stock(db, 1, "W1", "红", "M")), QStringLiteral("11.00/11.00/110.00"));
}

void TstPosting::fourWorkstationsBusyDay()
{
    // Four workstations confirm and cancel-confirm bills that all touch the same stock rows,
    // 500 operations each: nothing may be lost or posted twice.
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("busyday"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    QList<QPair<BillKind, QString>> bills;
    // Twenty bills cycle through five kinds, four of each, and every bill has the same two lines,
    // so all operations contend for the same two stock rows.
    const BillKind kinds[] = {BillKind::CKJH, BillKind::SXCH, BillKind::SPRK, BillKind::CKDB, BillKind::KCPD};
    for (int i = 0; i < 20; ++i) {
        const BillKind kind = kinds[i % 5];
        BillStore::Line a = line("Z1", "红", "M", "3", "12.5");
        BillStore::Line b = line("Z1", "黑", "L", "1.25", "7");
        bills << qMakePair(kind, save(db, kind, {a, b}));
    }
    const ConnectionSpec spec = s.spec();
    std::atomic<int> failures{0}, done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            const QString conn = QStringLiteral("day%1").arg(t);
            {
                QSqlDatabase mine;
                try {
                    mine = Db::open(conn, spec);
                } catch (const DbError &) {
                    ++failures;
                    return;
                }
                // Each thread has its own seed, so the four threads pick different bills and
                // operations while the run stays repeatable.
                QRandomGenerator rng(1000 + t);
                for (int op = 0; op < 500; ++op) {
                    const auto &[kind, code] = bills[rng.bounded(bills.size())];
                    // Confirm or cancel with even odds; guard answers such as AlreadyConfirmed
                    // count as done.
                    const BillConfirm::Result r = rng.bounded(2) == 0
                                                      ? BillConfirm::confirm(mine, kind, code, conn)
                                                      : BillConfirm::cancel(mine, kind, code, conn);
                    // A writer that had to wait too long reports a failure and posts nothing;
                    // everything else is a clean answer.
                    if (r.status == Status::Failed)
                        ++failures;
                    else
                        ++done;
                }
            }
            Db::close(conn);
        });
    }
    for (std::thread &th : threads)
        th.join();
    // 4 × 500 = 2000 operations, so more than 1500 done allows at most 499 Failed on engines where
    // timeouts may occur.
    QVERIFY(done.load() > 1500);
    // On PostgreSQL a transaction aborted for a deadlock runs again: nothing may fail.
    if (Db::engineOf(db) == Engine::PostgreSQL)
        QCOMPARE(failures.load(), 0);
    // Whatever interleaving happened, stored stock must still equal what the bills confirmed at
    // the end give.
    const QStringList diff = StockRebuild::differences(StockRebuild::compute(db), StockRebuild::stored(db));
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1Char('\n'))));
}

void TstPosting::crossingReceipts()
{
    // Two workstations confirm, at the same moment, two receipts over the same stock rows whose
    // lines run in opposite order; then cancel them at the same moment. Posting row by row in
    // line order deadlocked on PostgreSQL; every operation must now succeed.
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("crossing"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    QList<BillStore::Line> forward, backward;
    // 24 styles K100 to K123, 2 at 10 each; backward holds the same lines reversed, so the two
    // receipts touch the same rows in opposite orders.
    for (int i = 0; i < 24; ++i) {
        const QByteArray code = "K" + QByteArray::number(100 + i);
        forward << line(code.constData(), "红", "M", "2", "10");
    }
    for (auto it = forward.crbegin(); it != forward.crend(); ++it)
        backward << *it;
    const QString bills[2] = {save(db, BillKind::CKJH, forward), save(db, BillKind::CKJH, backward)};
    const int rounds = 40;
    const ConnectionSpec spec = s.spec();
    // The two-party barrier lines the threads up before every confirm and every cancel, so each
    // pair of operations really overlaps.
    std::barrier meet(2);
    std::atomic<int> ok{0};
    std::vector<QString> errors(2);
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w) {
        threads.emplace_back([&, w] {
            const QString conn = QStringLiteral("cross%1").arg(w);
            {
                QSqlDatabase mine;
                try {
                    mine = Db::open(conn, spec);
                } catch (const DbError &e) {
                    errors[w] = e.text();
                }
                for (int r = 0; r < rounds; ++r) {
                    for (bool confirming : {true, false}) {
                        meet.arrive_and_wait();
                        // A thread whose connection failed still arrives at every barrier, so its
                        // partner is never left waiting; its open error is already recorded.
                        if (!mine.isOpen())
                            continue;
                        const BillConfirm::Result res =
                            confirming ? BillConfirm::confirm(mine, BillKind::CKJH, bills[w], conn)
                                       : BillConfirm::cancel(mine, BillKind::CKJH, bills[w], conn);
                        // Only the first bad answer per thread is kept, with its status number and
                        // error text.
                        if (res.status == Status::Ok)
                            ++ok;
                        else if (errors[w].isEmpty())
                            errors[w] = QStringLiteral("status %1: %2").arg(int(res.status)).arg(res.error);
                    }
                }
            }
            Db::close(conn);
        });
    }
    for (std::thread &t : threads)
        t.join();
    QVERIFY2(errors[0].isEmpty(), qPrintable(errors[0]));
    QVERIFY2(errors[1].isEmpty(), qPrintable(errors[1]));
    // 2 threads × (confirm + cancel) × 40 rounds = 160 Ok answers.
    QCOMPARE(ok.load(), 2 * 2 * rounds);
    // Each round ends with both receipts cancelled, so every row is back to zero.
    QCOMPARE(totals(stock(db, 1, "K100", "红", "M")), QStringLiteral("0.00/0.00/0.00"));
    const QStringList diff = StockRebuild::differences(StockRebuild::compute(db), StockRebuild::stored(db));
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1Char('\n'))));
}

void TstPosting::rebuildBesidePosting()
{
    // A rebuild while another workstation keeps confirming and cancelling: right after each
    // rebuild, in one snapshot, stock must equal what the confirmed bills give. A rebuild that
    // read the bills before its transaction lost the confirmations committed in between.
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("rebuildrace"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    QList<QPair<BillKind, QString>> bills;
    // Twelve bills of four kinds over two rows, for the poster thread to toggle.
    const BillKind kinds[] = {BillKind::CKJH, BillKind::SXCH, BillKind::CKDB, BillKind::KCPD};
    for (int i = 0; i < 12; ++i) {
        const BillKind kind = kinds[i % 4];
        bills << qMakePair(kind, save(db, kind, {line("R1", "红", "M", "3", "12.5"), line("R2", "黑", "L", "1.25", "7")}));
    }
    const ConnectionSpec spec = s.spec();
    std::atomic<bool> stop{false};
    // Confirms or cancels random bills until stop is set, ignoring the answers; it only creates
    // concurrent committed work.
    std::thread poster([&] {
        const QString conn = QStringLiteral("poster");
        {
            QSqlDatabase mine = Db::open(conn, spec);
            QRandomGenerator rng(77);
            while (!stop.load()) {
                const auto &[kind, code] = bills[rng.bounded(bills.size())];
                if (rng.bounded(2) == 0)
                    BillConfirm::confirm(mine, kind, code, conn);
                else
                    BillConfirm::cancel(mine, kind, code, conn);
            }
        }
        Db::close(conn);
    });
    QStringList lost;
    const int rebuilds = Db::engineOf(db) == Engine::SQLite ? 60 : 40;
    // Stops at the first rebuild that shows a difference or throws, so the report holds one
    // failure.
    for (int i = 0; i < rebuilds && lost.isEmpty(); ++i) {
        try {
            StockRebuild::rebuild(db);
            // One snapshot for both reads: concurrent postings after the rebuild are whole
            // additions and keep the two equal.
            Transaction snapshot(db);
            // The isolation level must be set before the first read in the transaction so that
            // compute and stored read the same snapshot.
            if (Db::engineOf(db) == Engine::PostgreSQL)
                Db::exec(db, QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
            lost = StockRebuild::differences(StockRebuild::compute(db), StockRebuild::stored(db));
        } catch (const DbError &e) {
            // A rebuild that throws counts as a failure too, with its error text.
            lost << e.text();
        }
    }
    stop = true;
    poster.join();
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QLatin1Char('\n'))));
}

void TstPosting::retryAfterDeadlock()
{
    // Two transactions made to deadlock on purpose: the server aborts one, which runs again
    // as a whole and succeeds; no work is lost or done twice.
    QFETCH_GLOBAL(int, engine);
    // SQLite does not produce this lock cycle, so only PostgreSQL runs this test.
    if (Engine(engine) != Engine::PostgreSQL)
        QSKIP("the deadlock needs PostgreSQL (MIRELO_TEST_PG)");
    // A bare scratch database without the account set; the test only needs its own two-row table.
    TestDb::Scratch s(Engine::PostgreSQL, QStringLiteral("deadlock"));
    const QSqlDatabase db = s.db();
    // Two rows, both starting at 0.
    Db::exec(db, QStringLiteral("CREATE TABLE Pair (id INTEGER PRIMARY KEY, v INTEGER)"));
    Db::exec(db, QStringLiteral("INSERT INTO Pair VALUES (1, 0), (2, 0)"));
    const ConnectionSpec spec = s.spec();
    std::barrier meet(2);
    std::atomic<int> attempts{0};
    std::vector<QString> errors(2);
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w) {
        threads.emplace_back([&, w] {
            const QString conn = QStringLiteral("dl%1").arg(w);
            {
                QSqlDatabase mine = Db::open(conn, spec);
                int mineAttempts = 0;
                try {
                    // retriedTransaction reruns the whole lambda when the transaction is aborted,
                    // so the counters show how many times the body ran.
                    Db::retriedTransaction(mine, [&] {
                        ++attempts;
                        // Thread 0 locks row 1 then row 2, thread 1 locks row 2 then row 1: after
                        // the barrier each waits for the other's row, and the server aborts one of
                        // them.
                        Db::exec(mine, QStringLiteral("UPDATE Pair SET v = v + 1 WHERE id = ?"), {1 + w});
                        // The barrier is only used on the first attempt; a rerun must not wait for
                        // a partner that has already committed.
                        if (++mineAttempts == 1)
                            meet.arrive_and_wait(); // both hold their first row
                        Db::exec(mine, QStringLiteral("UPDATE Pair SET v = v + 1 WHERE id = ?"), {2 - w});
                    });
                } catch (const DbError &e) {
                    errors[w] = e.text();
                }
            }
            Db::close(conn);
        });
    }
    for (std::thread &t : threads)
        t.join();
    QVERIFY2(errors[0].isEmpty(), qPrintable(errors[0]));
    QVERIFY2(errors[1].isEmpty(), qPrintable(errors[1]));
    // Two first attempts plus one rerun of the aborted transaction.
    QCOMPARE(attempts.load(), 3);
    // Each committed transaction adds 1 to both rows: a sum of 4 with a minimum of 2 means both
    // rows hold 2, so nothing was lost or applied twice.
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT SUM(v) FROM Pair")).toInt(), 4);
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT MIN(v) FROM Pair")).toInt(), 2);
}

void TstPosting::setPostingMatchesLines()
{
    // The set-based posting adds up several lines of one row, skips lines without a style,
    // takes blanks and missing colours as the row's key does, and rounds on SQLite so that
    // repeated posting of odd amounts stays exact.
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("setposting"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    // Two lines on the same S1 row whose quantities add to 1.3333 + 2.0001 = 3.3334, with amounts
    // that are not round.
    BillStore::Line a = line("S1", "红", "M", "1.3333", "3.3333");
    BillStore::Line b = line("S1", "红", "M", "2.0001", "0.0007");
    // Blank colour and size; the following update turns the colour into NULL, which must still
    // post under the row key ("S2", "", "").
    BillStore::Line c = line("S2", "", "", "1", "1");
    const QString code = save(db, BillKind::CKJH, {a, b, c});
    Db::exec(db, QStringLiteral("UPDATE CKJH_2 SET SpColor = NULL WHERE SpCode = 'S2'"));
    // A line with an empty style number that must be skipped, so only two stock rows appear.
    Db::exec(db, QStringLiteral("INSERT INTO CKJH_2 (BillCode, Sh, SpCode, SpQty, SpMoney) VALUES (?, 9, '', 5, 5)"), {code});
    // 25 confirms and 24 cancels leave the bill confirmed once; any rounding drift per round trip
    // would build up and show in the totals.
    for (int i = 0; i < 25; ++i) {
        QCOMPARE(int(BillConfirm::confirm(db, BillKind::CKJH, code, QStringLiteral("x")).status), int(Status::Ok));
        if (i < 24)
            QCOMPARE(int(BillConfirm::cancel(db, BillKind::CKJH, code, QStringLiteral("x")).status), int(Status::Ok));
    }
    const StockRebuild::Totals t = stock(db, 1, "S1", "红", "M");
    QCOMPARE(t.count, m("3.3334"));
    // After all the round trips the money equals the sum of the two line amounts exactly.
    QCOMPARE(t.money, a.money + b.money);
    QCOMPARE(totals(stock(db, 1, "S2", "", "")), QStringLiteral("1.00/1.00/1.00"));
    QCOMPARE(StockRebuild::stored(db).size(), 2);
    const QStringList diff = StockRebuild::differences(StockRebuild::compute(db), StockRebuild::stored(db));
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1Char('\n'))));
    // A rebuild from the bills must produce the same money for S1 as the repeated postings did.
    StockRebuild::rebuild(db);
    QCOMPARE(StockRebuild::stored(db).value({1, QStringLiteral("S1"), QStringLiteral("红"), QStringLiteral("M")}).money,
             a.money + b.money);
}

QTEST_GUILESS_MAIN(TstPosting)
#include "tst_posting.moc"
