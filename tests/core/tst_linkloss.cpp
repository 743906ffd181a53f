// The back office when the link to the server drops: a statement that fails because the
// connection went away is told from a refused one, the connection is made again, and a unit of
// work either landed or not, and the caller is told which. The server "goes away" through the
// delay proxy (no delay): its connections cut, new ones refused while it is "gone"; a server
// restart as clients see it is every other session of the database ended from a second
// connection. PostgreSQL only (SQLite has no link to lose).
#include "core/bills/billconfirm.h"
#include "core/bills/billkinds.h"
#include "core/bills/billstore.h"
#include "core/data/database.h"
#include "core/data/together.h"
#include "core/lists/pagedlistmodel.h"
#include "delayproxy.h"
#include "testdb.h"

#include <QRandomGenerator>
#include <QTest>

#include <map>

namespace {

const QDate Day(2024, 3, 5);

// A workstation's connection to the scratch database through `proxy`.
QSqlDatabase openThrough(const TestDb::Scratch &s, const DelayProxy &proxy, const QString &name)
{
    ConnectionSpec spec = s.spec();
    spec.host = QStringLiteral("127.0.0.1");
    spec.port = proxy.port();
    return Db::open(name, spec);
}

// Every other session of the database ended, as a server restart ends them.
void restartAsSeen(const QSqlDatabase &admin)
{
    Db::exec(admin, QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                   " WHERE datname = current_database() AND pid <> pg_backend_pid()"));
}

BillStore::Header header(const QString &note)
{
    BillStore::Header h;
    h.date = Day;
    h.man = QStringLiteral("王");
    h.note = note;
    h.ckId = 1;
    return h;
}

QList<BillStore::Line> linesOf(QRandomGenerator &rng)
{
    QList<BillStore::Line> lines;
    const int n = 1 + int(rng.bounded(4));
    for (int i = 0; i < n; ++i) {
        BillStore::Line l;
        l.sh = i + 1;
        l.spCode = QStringLiteral("G%1").arg(rng.bounded(5));
        l.spName = l.spCode;
        l.color = QStringLiteral("红");
        l.size = QStringLiteral("M");
        l.qty = Money::fromDouble(double(1 + rng.bounded(9)));
        l.price = Money::fromDouble(10);
        l.money = Money::fromDouble(10.0 * l.qty.toDouble());
        lines << l;
    }
    return lines;
}

} // namespace

class TstLinkLoss : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (qEnvironmentVariableIsEmpty("MIRELO_TEST_PG"))
            QSKIP("needs a PostgreSQL server (MIRELO_TEST_PG)");
    }
    void proxyCutsAndRefuses();
    void lostIsToldFromRefused();
    void commitWithAnswerLostIsAskedAfterwards_data();
    void commitWithAnswerLostIsAskedAfterwards();
    void serverGoneLeavesTheQuestionOpen();
    void listRefreshReadsOnceMore();
    void manySavesAndConfirmsWithCuts();
};

void TstLinkLoss::proxyCutsAndRefuses()
{
    TestDb::Scratch s(Engine::PostgreSQL, QStringLiteral("admin"), TestDb::Content::AccountSet);
    DelayProxy proxy(s.spec().port, std::chrono::microseconds(0));
    QVERIFY2(proxy.port() != 0, proxy.error().c_str());
    {
        const QSqlDatabase a = openThrough(s, proxy, QStringLiteral("ws1"));
        const QSqlDatabase b = openThrough(s, proxy, QStringLiteral("ws2"));
        QCOMPARE(Db::scalar(a, QStringLiteral("SELECT 1")).toInt(), 1);
        proxy.setRefusing(true);
        // Refusing leaves forwarded connections alone ...
        QCOMPARE(Db::scalar(b, QStringLiteral("SELECT 2")).toInt(), 2);
        // ... and turns new ones away.
        QVERIFY_THROWS_EXCEPTION(DbError, openThrough(s, proxy, QStringLiteral("ws3")));
        proxy.cut();
        for (const QSqlDatabase &db : {a, b}) {
            try {
                Db::scalar(db, QStringLiteral("SELECT 3"));
                QFAIL("a statement went through a cut link");
            } catch (const LinkLost &e) {
                QVERIFY(e.text().contains(QStringLiteral("与数据库服务器的连接中断了")));
            }
        }
        proxy.setRefusing(false);
        QCOMPARE(Db::scalar(a, QStringLiteral("SELECT 4")).toInt(), 4); // made again at once
    }
    Db::close(QStringLiteral("ws1"));
    Db::close(QStringLiteral("ws2"));
    Db::close(QStringLiteral("ws3"));
}

void TstLinkLoss::lostIsToldFromRefused()
{
    TestDb::Scratch s(Engine::PostgreSQL, QStringLiteral("admin"), TestDb::Content::AccountSet);
    DelayProxy proxy(s.spec().port, std::chrono::microseconds(0));
    {
        const QSqlDatabase db = openThrough(s, proxy, QStringLiteral("ws"));
        // A refusal is no lost connection.
        try {
            Db::exec(db, QStringLiteral("SELECT * FROM NoSuchTable"));
            QFAIL("no error");
        } catch (const DbError &e) {
            QVERIFY(!dynamic_cast<const LinkLost *>(&e));
            QVERIFY(!Db::connectionLost(db, e));
        }
        // A restart as clients see it: the server's own code (57P01), then the link is down.
        restartAsSeen(s.db());
        try {
            Db::exec(db, QStringLiteral("SELECT 1"));
            QFAIL("no error");
        } catch (const DbError &e) {
            QVERIFY(dynamic_cast<const LinkLost *>(&e));
            QVERIFY(Db::connectionLost(db, e));
        }
        QVERIFY(Db::linkDown(db));
        // The server gone: the connection cannot be made again, and says so.
        proxy.setRefusing(true);
        try {
            Db::reconnect(db);
            QFAIL("reconnected to a server that is gone");
        } catch (const DbError &e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("无法重新连接数据库服务器：")), qPrintable(e.text()));
        }
        // A statement meanwhile: nothing done, and the message says the server is still gone.
        try {
            Db::exec(db, QStringLiteral("SELECT 1"));
            QFAIL("no error");
        } catch (const LinkLost &e) {
            QCOMPARE(e.landed(), LinkLost::Landed::No);
            QVERIFY2(e.text().contains(QStringLiteral("现在仍然连不上服务器")), qPrintable(e.text()));
        }
        proxy.setRefusing(false);
        Db::reconnect(db);
        QCOMPARE(Db::scalar(db, QStringLiteral("SELECT 5")).toInt(), 5);
    }
    Db::close(QStringLiteral("ws"));
}

void TstLinkLoss::commitWithAnswerLostIsAskedAfterwards_data()
{
    QTest::addColumn<int>("roundTrip");
    QTest::addColumn<bool>("requestLost");
    QTest::addColumn<bool>("landed");
    // A goods bill's save: BEGIN with the code's draw, then the header, lines and COMMIT.
    QTest::newRow("draw lost") << 1 << true << false;
    QTest::newRow("draw's answer lost") << 1 << false << false;
    QTest::newRow("commit lost") << 2 << true << false;
    QTest::newRow("commit's answer lost") << 2 << false << true;
}

void TstLinkLoss::commitWithAnswerLostIsAskedAfterwards()
{
    QFETCH(int, roundTrip);
    QFETCH(bool, requestLost);
    QFETCH(bool, landed);
    TestDb::Scratch s(Engine::PostgreSQL, QStringLiteral("admin"), TestDb::Content::AccountSet);
    DelayProxy proxy(s.spec().port, std::chrono::microseconds(0));
    {
        const QSqlDatabase db = openThrough(s, proxy, QStringLiteral("ws"));
        QRandomGenerator rng(7);
        const QList<BillStore::Line> lines = linesOf(rng);
        proxy.cutAtRoundTrip(std::uint64_t(roundTrip), requestLost);
        Db::takeRecoveredCommits();
        QString code;
        try {
            code = BillStore::saveNew(db, BillKind::CKJH, header(QStringLiteral("b")), lines,
                                      QStringLiteral("a"), Day);
            QVERIFY(landed);
            QCOMPARE(Db::takeRecoveredCommits(), 1); // the link dropped, the save had landed
        } catch (const LinkLost &e) {
            QVERIFY(!landed);
            QCOMPARE(e.landed(), LinkLost::Landed::No);
            QCOMPARE(e.transactionId(), 0);
        }
        const QSqlDatabase admin = s.db();
        QCOMPARE(Db::scalar(admin, QStringLiteral("SELECT count(*) FROM CKJH WHERE JhNote = 'b'")).toInt(),
                 landed ? 1 : 0);
        if (landed) {
            QCOMPARE(Db::scalar(admin, QStringLiteral("SELECT count(*) FROM CKJH_2 WHERE BillCode = ?"), {code})
                         .toInt(),
                     int(lines.size()));
            // The confirmation, its answer lost too: asked afterwards, it had landed once.
            proxy.cutAtRoundTrip(2, false);
            const BillConfirm::Result r = BillConfirm::confirm(db, BillKind::CKJH, code, QStringLiteral("a"));
            QCOMPARE(int(r.status), int(BillConfirm::Status::Ok));
            QCOMPARE(Db::takeRecoveredCommits(), 1);
            QVERIFY(Db::scalar(admin, QStringLiteral("SELECT IsSH FROM CKJH WHERE BillCode = ?"), {code}).toBool());
            Money posted = Money::fromVariant(
                Db::scalar(admin, QStringLiteral("SELECT COALESCE(SUM(SpCount), 0) FROM StockInfo")));
            Money qty;
            for (const BillStore::Line &l : lines)
                qty += l.qty;
            QCOMPARE(posted, qty);
        }
        // The connection works again.
        QCOMPARE(Db::scalar(db, QStringLiteral("SELECT 6")).toInt(), 6);
    }
    Db::close(QStringLiteral("ws"));
}

void TstLinkLoss::serverGoneLeavesTheQuestionOpen()
{
    TestDb::Scratch s(Engine::PostgreSQL, QStringLiteral("admin"), TestDb::Content::AccountSet);
    DelayProxy proxy(s.spec().port, std::chrono::microseconds(0));
    {
        const QSqlDatabase db = openThrough(s, proxy, QStringLiteral("ws"));
        QRandomGenerator rng(8);
        // The COMMIT reaches the server, its answer is lost, and the server is gone before it
        // can be asked: the save's fate stays open, with its unit of work and code to ask later.
        proxy.setRefusing(true);
        proxy.cutAtRoundTrip(2, false);
        try {
            BillStore::saveNew(db, BillKind::CKJH, header(QStringLiteral("c")), linesOf(rng), QStringLiteral("a"), Day);
            QFAIL("saved through a link that dropped");
        } catch (const LinkLost &e) {
            QCOMPARE(e.landed(), LinkLost::Landed::Unknown);
            QVERIFY(e.transactionId() != 0);
            QVERIFY(e.subject().startsWith(QStringLiteral("JH.")));
            QVERIFY2(e.text().contains(QStringLiteral("现在仍然连不上服务器")), qPrintable(e.text()));
            QCOMPARE(Db::landed(db, e.transactionId()), LinkLost::Landed::Unknown); // still gone
            proxy.setRefusing(false);
            QCOMPARE(Db::landed(db, e.transactionId()), LinkLost::Landed::Yes);
            QCOMPARE(Db::scalar(s.db(), QStringLiteral("SELECT JhNote FROM CKJH WHERE BillCode = ?"), {e.subject()})
                         .toString(),
                     QStringLiteral("c"));
        }
        // The COMMIT itself lost with the server gone: asked later, it did not land.
        proxy.setRefusing(true);
        proxy.cutAtRoundTrip(2, true);
        try {
            BillStore::saveNew(db, BillKind::CKJH, header(QStringLiteral("d")), linesOf(rng), QStringLiteral("a"), Day);
            QFAIL("saved through a link that dropped");
        } catch (const LinkLost &e) {
            QCOMPARE(e.landed(), LinkLost::Landed::Unknown);
            proxy.setRefusing(false);
            QCOMPARE(Db::landed(db, e.transactionId()), LinkLost::Landed::No);
        }
        QCOMPARE(Db::scalar(s.db(), QStringLiteral("SELECT count(*) FROM CKJH WHERE JhNote = 'd'")).toInt(), 0);
    }
    Db::close(QStringLiteral("ws"));
}

void TstLinkLoss::listRefreshReadsOnceMore()
{
    TestDb::Scratch s(Engine::PostgreSQL, QStringLiteral("admin"), TestDb::Content::AccountSet);
    DelayProxy proxy(s.spec().port, std::chrono::microseconds(0));
    {
        const QSqlDatabase db = openThrough(s, proxy, QStringLiteral("ws"));
        QRandomGenerator rng(9);
        for (int i = 0; i < 3; ++i)
            BillStore::saveNew(db, BillKind::CKJH, header(QStringLiteral("l")), linesOf(rng), QStringLiteral("a"), Day);
        PagedListModel model;
        model.setDatabase(db);
        model.query() = BillStore::listQuery(BillKind::CKJH, Engine::PostgreSQL);
        proxy.cut();
        model.refresh(); // the connection made again, the list read once more
        QCOMPARE(model.rowCount(), 3);
        restartAsSeen(s.db());
        model.refresh();
        QCOMPARE(model.rowCount(), 3);
        // The server gone: the refresh says so.
        proxy.cut();
        proxy.setRefusing(true);
        QVERIFY_THROWS_EXCEPTION(LinkLost, model.refresh());
        proxy.setRefusing(false);
        model.refresh();
        QCOMPARE(model.rowCount(), 3);
    }
    Db::close(QStringLiteral("ws"));
}

// Many saves and confirmations, the link dropping at varying points (before a request reaches
// the server, after the server handled it, the server gone meanwhile, a restart): every bill
// the caller was told is saved exists once with all its lines, every one told not saved does
// not exist, every confirmation told done posted once, and stock is what the confirmed bills give.
void TstLinkLoss::manySavesAndConfirmsWithCuts()
{
    TestDb::Scratch s(Engine::PostgreSQL, QStringLiteral("admin"), TestDb::Content::AccountSet);
    DelayProxy proxy(s.spec().port, std::chrono::microseconds(0));
    const QSqlDatabase admin = s.db();
    struct Told
    {
        int lines = 0;
        QString code;          // saved
        bool saved = false;
        bool confirmed = false;
    };
    std::map<QString, Told> told; // by the bill's note
    int recovered = 0, notSaved = 0, openResolved = 0, confirmsLost = 0;
    {
        const QSqlDatabase db = openThrough(s, proxy, QStringLiteral("ws"));
        QRandomGenerator rng(20261214);
        for (int i = 0; i < 120; ++i) {
            if (Db::linkDown(db))
                Db::reconnect(db);
            Db::takeRecoveredCommits();
            const int how = int(rng.bounded(6)); // 0-1 no cut, 2 request lost, 3 answer lost, 4 gone, 5 restart
            const std::uint64_t at = 1 + rng.bounded(2);
            if (how == 2 || how == 3 || how == 4)
                proxy.cutAtRoundTrip(at, how == 2);
            if (how == 4)
                proxy.setRefusing(true);
            if (how == 5)
                restartAsSeen(admin);
            // Half the time a save, else the confirmation of a bill told saved and not yet confirmed.
            QString toConfirm;
            if (rng.bounded(2) == 0)
                for (auto &[note, t] : told)
                    if (t.saved && !t.confirmed) {
                        toConfirm = note;
                        break;
                    }
            if (toConfirm.isEmpty()) {
                const QString note = QStringLiteral("n%1").arg(i);
                const QList<BillStore::Line> lines = linesOf(rng);
                Told t;
                t.lines = int(lines.size());
                try {
                    t.code = BillStore::saveNew(db, BillKind::CKJH, header(note), lines, QStringLiteral("a"), Day);
                    t.saved = true;
                    recovered += Db::takeRecoveredCommits();
                } catch (const LinkLost &e) {
                    proxy.setRefusing(false);
                    if (e.landed() == LinkLost::Landed::Unknown) {
                        // Asked again once the server is back, as the window does at the next save.
                        const LinkLost::Landed l = Db::landed(db, e.transactionId());
                        QVERIFY(l != LinkLost::Landed::Unknown);
                        t.saved = l == LinkLost::Landed::Yes;
                        t.code = t.saved ? e.subject() : QString();
                        ++openResolved;
                    }
                    notSaved += t.saved ? 0 : 1;
                }
                told[note] = t;
            } else {
                Told &t = told[toConfirm];
                const BillConfirm::Result r = BillConfirm::confirm(db, BillKind::CKJH, t.code, QStringLiteral("a"));
                proxy.setRefusing(false);
                if (r.status == BillConfirm::Status::Ok) {
                    t.confirmed = true;
                    recovered += Db::takeRecoveredCommits();
                } else {
                    QVERIFY2(r.linkLost.has_value(), qPrintable(r.error));
                    ++confirmsLost;
                    if (*r.linkLost == LinkLost::Landed::Unknown) {
                        // Given again: the flip's guard finds it confirmed if it had landed.
                        if (Db::linkDown(db))
                            Db::reconnect(db);
                        const BillConfirm::Result again =
                            BillConfirm::confirm(db, BillKind::CKJH, t.code, QStringLiteral("a"));
                        QVERIFY(again.status == BillConfirm::Status::Ok
                                || again.status == BillConfirm::Status::AlreadyConfirmed);
                        t.confirmed = true;
                    }
                }
            }
            proxy.setRefusing(false);
            proxy.cutAtRoundTrip(0, false);
        }
    }
    Db::close(QStringLiteral("ws"));
    int saved = 0, confirmed = 0;
    for (const auto &[note, t] : told) {
        saved += t.saved ? 1 : 0;
        confirmed += t.confirmed ? 1 : 0;
    }
    qInfo("%d bills saved, %d confirmed; landed though the link dropped: %d; not saved: %d; asked once "
          "the server was back: %d; confirmations cut: %d",
          saved, confirmed, recovered, notSaved, openResolved, confirmsLost);
    // Every kind of outcome came up.
    QVERIFY(recovered > 0);
    QVERIFY(notSaved > 0);
    QVERIFY(openResolved > 0);
    QVERIFY(confirmsLost > 0);
    std::map<QString, Money> expected; // SpCode -> quantity of the confirmed bills told confirmed
    for (const auto &[note, t] : told) {
        const int stored = Db::scalar(admin, QStringLiteral("SELECT count(*) FROM CKJH WHERE JhNote = ?"), {note}).toInt();
        QVERIFY2(stored == (t.saved ? 1 : 0), qPrintable(note));
        if (!t.saved)
            continue;
        QCOMPARE(Db::scalar(admin, QStringLiteral("SELECT BillCode FROM CKJH WHERE JhNote = ?"), {note}).toString(), t.code);
        QCOMPARE(Db::scalar(admin, QStringLiteral("SELECT count(*) FROM CKJH_2 WHERE BillCode = ?"), {t.code}).toInt(),
                 t.lines);
        QCOMPARE(Db::scalar(admin, QStringLiteral("SELECT IsSH FROM CKJH WHERE BillCode = ?"), {t.code}).toBool(),
                 t.confirmed);
    }
    // Stock holds each confirmed bill once.
    Db::Query q = Db::exec(admin, QStringLiteral("SELECT l.SpCode, SUM(l.SpQty) FROM CKJH_2 l JOIN CKJH h"
                                                 " ON h.BillCode = l.BillCode WHERE h.IsSH GROUP BY l.SpCode"));
    while (q.next())
        expected[q.value(0).toString()] = Money::fromVariant(q.value(1));
    Db::Query st = Db::exec(admin, QStringLiteral("SELECT SpCode, SUM(SpCount) FROM StockInfo GROUP BY SpCode"));
    std::map<QString, Money> posted;
    while (st.next())
        if (!Money::fromVariant(st.value(1)).isZero())
            posted[st.value(0).toString()] = Money::fromVariant(st.value(1));
    QCOMPARE(posted.size(), expected.size());
    for (const auto &[code, qty] : expected)
        QCOMPARE(posted[code], qty);
}

QTEST_GUILESS_MAIN(TstLinkLoss)
#include "tst_linkloss.moc"
