// The till's offline journal: sales, shifts and cash movements made while the server could not be
// reached are stored in the till's copy and land on the server exactly once, in order, with their
// payment lines, their shift and their stock posting; stock may go negative. The till is killed
// at every point of an upload hundreds of times, two tills upload at once, and on PostgreSQL
// every connection to the server is cut twenty times mid-upload: no sale is lost or doubled.
// On both engines.
#include "core/data/accountsets.h"
#include "core/data/database.h"
#include "core/bills/stockposting.h"
#include "core/pos/paymethods.h"
#include "core/pos/poslookup.h"
#include "core/pos/posstore.h"
#include "core/pos/shifts.h"
#include "core/pos/tillcopy.h"
#include "core/pos/tilljournal.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

const char *const ChildFlag = "--upload-child";

ConnectionSpec serverSpec(Engine engine, const QString &name)
{
    return engine == Engine::SQLite ? ConnectionSpec::sqlite(name) : AccountSets::serverSpec(TestDb::pgServer(), name);
}

Engine currentEngine()
{
    QFETCH_GLOBAL(int, engine);
    return Engine(engine);
}

// A till's copy with a few helpers to sell from it.
struct Till
{
    QString code;
    QSqlDatabase copy;
    QList<PayMethods::Method> methods;
    QList<PosGoods> goods;
    int ck = 0;

    Till(const QString &tillCode, const QString &file, const QSqlDatabase &server) : code(tillCode)
    {
        copy = TillCopy::open(QStringLiteral("copy-") + tillCode, file);
        TillCopy::refresh(server, copy, code);
        methods = PayMethods::enabled(copy);
        ck = Db::scalar(copy, QStringLiteral("SELECT MIN(ID) FROM ZlCKInfo")).toInt();
        auto q = Db::exec(copy, QStringLiteral("SELECT DISTINCT SpCode FROM ZlSpInfo_2 ORDER BY SpCode"));
        QStringList styles;
        while (q.next())
            styles << q.value(0).toString().trimmed();
        for (const QString &s : styles)
            goods << PosLookup::find(copy, s).goods;
    }
    // A sale of 1-3 random lines paid by a random method (cash over the due, or exact).
    QString sell(QRandomGenerator &rng, int shiftId)
    {
        PosSale sale;
        const int lines = 1 + int(rng.bounded(3));
        for (int i = 0; i < lines; ++i) {
            const int row = sale.add(goods.at(int(rng.bounded(int(goods.size())))));
            sale.setQty(row, Money::fromInt(1 + int(rng.bounded(3))));
        }
        const PayMethods::Method &m = methods.at(int(rng.bounded(int(methods.size()))));
        const Money due = sale.totalMoney();
        const Money handed = m.givesChange ? due + Money::fromInt(int(rng.bounded(50))) : due;
        const PosPayment pay = PosPayment::settle(due, {PosTender{m.id, m.name, m.givesChange, handed, Money()}});
        PosStore::Header h;
        h.date = QDate::currentDate();
        h.ckId = ck;
        h.ckName = QStringLiteral("门店");
        h.shiftId = shiftId;
        h.change = pay.change;
        return TillJournal::storeSale(copy, code, h, sale.lines(), pay.taken, QStringLiteral("收银员"), pay.lines);
    }
};

// What the copies say the server must hold in the end, counted from the copies alone.
struct Expected
{
    int sales = 0;
    Money money, qty, payments;
    QHash<QString, Money> sold; // variant -> quantity
    int moves = 0;
};

void addExpected(Expected &x, const QSqlDatabase &copy)
{
    x.sales += Db::scalar(copy, QStringLiteral("SELECT COUNT(*) FROM SXPOS")).toInt();
    auto h = Db::exec(copy, QStringLiteral("SELECT BillMoney, BillQty FROM SXPOS"));
    while (h.next()) {
        x.money += Money::fromVariant(h.value(0));
        x.qty += Money::fromVariant(h.value(1));
    }
    auto l = Db::exec(copy, QStringLiteral("SELECT SpCode, SpColor, SpSize, SpQty FROM SXPOS_2"));
    while (l.next())
        x.sold[l.value(0).toString().trimmed() + QLatin1Char('/') + l.value(1).toString().trimmed() + QLatin1Char('/')
               + l.value(2).toString().trimmed()] += Money::fromVariant(l.value(3));
    auto p = Db::exec(copy, QStringLiteral("SELECT PayMoney, ChangeMoney FROM SXPOS_Pay"));
    while (p.next())
        x.payments += Money::fromVariant(p.value(0)) - Money::fromVariant(p.value(1));
    x.moves += Db::scalar(copy, QStringLiteral("SELECT COUNT(*) FROM PosShiftMove")).toInt();
}

QHash<QString, Money> stockOf(const QSqlDatabase &db, int ck)
{
    QHash<QString, Money> s;
    auto q = Db::exec(db, QStringLiteral("SELECT SpCode, SpColor, SpSize, SpCount FROM StockInfo WHERE StockID = ?"), {ck});
    while (q.next())
        s[q.value(0).toString().trimmed() + QLatin1Char('/') + q.value(1).toString().trimmed() + QLatin1Char('/')
          + q.value(2).toString().trimmed()] = Money::fromVariant(q.value(3));
    return s;
}

// The server holds every sale of the copies once, with its lines, payments and stock.
void checkLanded(const QSqlDatabase &server, const Expected &x, const QHash<QString, Money> &stockBefore, int ck)
{
    QCOMPARE(Db::scalar(server, QStringLiteral("SELECT COUNT(*) FROM SXPOS WHERE BillCode LIKE 'POS-%'")).toInt(), x.sales);
    QCOMPARE(Db::scalar(server, QStringLiteral("SELECT COUNT(DISTINCT BillCode) FROM SXPOS WHERE BillCode LIKE 'POS-%'")).toInt(), x.sales);
    Money money, qty, paid;
    auto h = Db::exec(server, QStringLiteral("SELECT BillMoney, BillQty FROM SXPOS WHERE BillCode LIKE 'POS-%'"));
    while (h.next()) {
        money += Money::fromVariant(h.value(0));
        qty += Money::fromVariant(h.value(1));
    }
    auto p = Db::exec(server, QStringLiteral("SELECT PayMoney, ChangeMoney FROM SXPOS_Pay WHERE BillCode LIKE 'POS-%'"));
    while (p.next())
        paid += Money::fromVariant(p.value(0)) - Money::fromVariant(p.value(1));
    QCOMPARE(money.toString(2), x.money.toString(2));
    QCOMPARE(qty.toString(2), x.qty.toString(2));
    QCOMPARE(paid.toString(2), x.payments.toString(2));
    QCOMPARE(Db::scalar(server, QStringLiteral("SELECT COUNT(*) FROM PosShiftMove")).toInt(), x.moves);
    const QHash<QString, Money> after = stockOf(server, ck);
    for (auto it = x.sold.cbegin(); it != x.sold.cend(); ++it)
        QCOMPARE((stockBefore.value(it.key()) - it.value()).toString(2), after.value(it.key()).toString(2));
}

// The upload as a till process does it; run as a child process of the test, which kills it.
int runChild(const QStringList &args)
{
    // engine, server database, copy file, till code, the beat to die at (0: never), and whether
    // to wait inside each entry's transaction until the test says "go" (it may cut the link then)
    const Engine engine = args.at(0) == QLatin1String("pg") ? Engine::PostgreSQL : Engine::SQLite;
    const int dieAt = args.at(4).toInt();
    const bool lockstep = args.value(5) == QLatin1String("1");
    int beats = 0;
    try {
        Db::OwnConnection server(QStringLiteral("server"), serverSpec(engine, args.at(1)));
        const QSqlDatabase copy = TillCopy::open(QStringLiteral("copy"), args.at(2));
        for (int lost = 0;; ++lost) {
            try {
                TillJournal::upload(
                    server.db(), copy, args.at(3),
                    [](const TillJournal::Entry &e) {
                        std::printf("landed %s\n", qPrintable(e.key));
                        std::fflush(stdout);
                    },
                    [&](TillJournal::Beat b) {
                        if (++beats == dieAt)
                            ::kill(::getpid(), SIGKILL);
                        if (lockstep && b == TillJournal::Beat::Sent) {
                            std::printf("sent\n");
                            std::fflush(stdout);
                            char go[16];
                            if (!std::fgets(go, sizeof go, stdin))
                                ::_exit(4);
                        }
                    });
                return 0;
            } catch (const DbError &e) {
                if (!Db::connectionLost(server.db(), e) || lost > 200) {
                    std::printf("error %s\n", qPrintable(e.text()));
                    return 2;
                }
            }
            // The server went away: try again until it is back.
            for (int tries = 0;; ++tries) {
                QThread::msleep(50);
                try {
                    Db::reconnect(server.db());
                    break;
                } catch (const DbError &) {
                    if (tries > 200)
                        return 3;
                }
            }
        }
    } catch (const DbError &e) {
        std::printf("error %s\n", qPrintable(e.text()));
        return 2;
    }
}

} // namespace

class TstTillJournal : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QProcess *child(Engine engine, const QString &server, const Till &till, int dieAt, bool lockstep = false)
    {
        auto *p = new QProcess(this);
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setArguments({QString::fromLatin1(ChildFlag), engine == Engine::PostgreSQL ? QStringLiteral("pg") : QStringLiteral("sqlite"),
                         server, till.copy.databaseName(), till.code, QString::number(dieAt),
                         lockstep ? QStringLiteral("1") : QStringLiteral("0")});
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start();
        return p;
    }

private slots:
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void initTestCase() { TestDb::useMinimumHashCost(); }

    void salesShiftsAndMovesLandOnce()
    {
        const Engine engine = currentEngine();
        TestDb::Scratch server(engine, QStringLiteral("server"), TestDb::Content::DemoShop);
        Till t1(QStringLiteral("t1"), m_dir.filePath(QStringLiteral("once-%1-t1.db").arg(int(engine))), server.db());
        // T1 had a shift open on the server when the link went; T2 opens one offline.
        const PosShifts::Shift serverShift = PosShifts::open(server.db(), t1.code, QStringLiteral("甲"), Money::fromInt(100));
        TillCopy::keepShift(t1.copy, serverShift);
        Till t2(QStringLiteral("t2"), m_dir.filePath(QStringLiteral("once-%1-t2.db").arg(int(engine))), server.db());
        const PosShifts::Shift offline = TillJournal::openShift(t2.copy, t2.code, QStringLiteral("乙"), Money::fromInt(50));
        QVERIFY(offline.id < 0);
        const QHash<QString, Money> before = stockOf(server.db(), t1.ck);

        QRandomGenerator rng(7);
        QStringList codes;
        for (int i = 0; i < 3; ++i)
            codes << t1.sell(rng, serverShift.id) << t2.sell(rng, offline.id);
        PosShifts::addMove(t1.copy, serverShift.id, Money::fromInt(-30), QStringLiteral("买水"), QStringLiteral("甲"));
        PosShifts::addMove(t2.copy, offline.id, Money::fromInt(20), QStringLiteral("补零钱"), QStringLiteral("乙"));
        QVERIFY(codes.first().startsWith(QLatin1String("POS-T1-")));
        QVERIFY(codes.at(1).startsWith(QLatin1String("POS-T2-")));
        QVERIFY(TillJournal::isOfflineCode(codes.first()));
        QCOMPARE(TillJournal::pending(t1.copy).size(), 4);
        QCOMPARE(TillJournal::pending(t2.copy).first().kind, TillJournal::EntryKind::Shift);

        Expected x;
        addExpected(x, t1.copy);
        addExpected(x, t2.copy);
        const TillJournal::Uploaded u1 = TillJournal::upload(server.db(), t1.copy, t1.code);
        const TillJournal::Uploaded u2 = TillJournal::upload(server.db(), t2.copy, t2.code);
        QCOMPARE(u1.sent, 4);
        QCOMPARE(u2.sent, 5);
        checkLanded(server.db(), x, before, t1.ck);
        QVERIFY(TillJournal::pending(t1.copy).isEmpty());

        // The offline shift is a shift of T2 on the server now, holding its float, sales and move.
        const std::optional<PosShifts::Shift> landed = PosShifts::openShift(server.db(), t2.code);
        QVERIFY(landed);
        QCOMPARE(landed->openFloat.toString(2), QStringLiteral("50.00"));
        const PosShifts::Summary s2 = PosShifts::summary(server.db(), landed->id);
        QCOMPARE(s2.tickets, 3);
        QCOMPARE(s2.cashIn().toString(2), QStringLiteral("20.00"));
        const PosShifts::Summary s1 = PosShifts::summary(server.db(), serverShift.id);
        QCOMPARE(s1.tickets, 3);
        QCOMPARE(s1.cashOut().toString(2), QStringLiteral("30.00"));
        // Everything the copy expected of T2's shift, the server's count says too.
        QCOMPARE(s2.expectedTotal().toString(2), PosShifts::summary(t2.copy, offline.id).expectedTotal().toString(2));

        // Sent again (a till that never heard the answers): nothing more is stored.
        Db::exec(t1.copy, QStringLiteral("DELETE FROM TillUpload"));
        const TillJournal::Uploaded again = TillJournal::upload(server.db(), t1.copy, t1.code);
        QCOMPARE(again.sent, 0);
        QCOMPARE(again.already, 4);
        checkLanded(server.db(), x, before, t1.ck);
    }

    // Offline sales may sell what the server's count says is not there: they land all the same,
    // and the upload names the goods now below zero.
    void negativeStockLandsAndIsNamed()
    {
        const Engine engine = currentEngine();
        TestDb::Scratch server(engine, QStringLiteral("server"), TestDb::Content::DemoShop);
        Till t(QStringLiteral("t1"), m_dir.filePath(QStringLiteral("negative-%1.db").arg(int(engine))), server.db());
        const PosGoods g = t.goods.first();
        const Money onHand = StockPosting::onHand(server.db(), t.ck, g.spCode, g.color, g.size);
        PosSale sale;
        const int row = sale.add(g);
        sale.setQty(row, onHand + Money::fromInt(2));
        const PosPayment pay = PosPayment::settle(sale.totalMoney(), sale.totalMoney());
        PosStore::Header h;
        h.date = QDate::currentDate();
        h.ckId = t.ck;
        TillJournal::storeSale(t.copy, t.code, h, sale.lines(), pay.taken, QStringLiteral("收银员"), pay.lines);
        const TillJournal::Uploaded u = TillJournal::upload(server.db(), t.copy, t.code);
        QCOMPARE(u.sent, 1);
        QCOMPARE(StockPosting::onHand(server.db(), t.ck, g.spCode, g.color, g.size).toString(2), QStringLiteral("-2.00"));
        QCOMPARE(u.negativeStock, QStringList{g.spCode + QLatin1Char(' ') + g.color + QLatin1Char(' ') + g.size + QStringLiteral("：-2")});
    }

    // Two tills' journals uploaded by till processes killed with SIGKILL at every point of the
    // upload (before an entry, mid-transaction, after the server's commit but before the copy
    // noted it, after), over 200 times; then, on PostgreSQL, both tills at once while every
    // connection to the database is cut twenty times.
    void killedUploadsLoseAndDoubleNothing()
    {
        const Engine engine = currentEngine();
        TestDb::Scratch server(engine, QStringLiteral("server"), TestDb::Content::DemoShop);
        Till t1(QStringLiteral("k1"), m_dir.filePath(QStringLiteral("kill-%1-k1.db").arg(int(engine))), server.db());
        Till t2(QStringLiteral("k2"), m_dir.filePath(QStringLiteral("kill-%1-k2.db").arg(int(engine))), server.db());
        const PosShifts::Shift s1 = PosShifts::open(server.db(), t1.code, QStringLiteral("甲"), Money::fromInt(100));
        TillCopy::keepShift(t1.copy, s1);
        const PosShifts::Shift s2 = TillJournal::openShift(t2.copy, t2.code, QStringLiteral("乙"), Money());
        const QHash<QString, Money> before = stockOf(server.db(), t1.ck);
        QRandomGenerator rng(20261214);
        for (int i = 0; i < 100; ++i) {
            t1.sell(rng, s1.id);
            t2.sell(rng, s2.id);
            if (i % 10 == 0) {
                PosShifts::addMove(t1.copy, s1.id, Money::fromInt(-5), QStringLiteral("取"), QStringLiteral("甲"));
                PosShifts::addMove(t2.copy, s2.id, Money::fromInt(5), QStringLiteral("存"), QStringLiteral("乙"));
            }
        }
        const QString name = server.databaseName();
        // The server connection is the child's alone while it runs (SQLite: one writer at a time).
        int kills = 0;
        for (int run = 0; kills < 200 && run < 600; ++run) {
            const Till &t = run % 2 ? t2 : t1;
            QProcess *p = child(engine, name, t, 1 + int(rng.bounded(6)));
            QVERIFY(p->waitForFinished(60000));
            if (p->exitStatus() == QProcess::CrashExit)
                ++kills;
            else
                QCOMPARE(p->exitCode(), 0);
            delete p;
        }
        QVERIFY2(kills >= 200, qPrintable(QStringLiteral("%1 killed uploads").arg(kills)));

        // More offline sales, then both tills upload at once.
        for (int i = 0; i < 40; ++i) {
            t1.sell(rng, s1.id);
            t2.sell(rng, s2.id);
        }
        // On PostgreSQL each till waits inside every entry's transaction until told to go on;
        // at every third, every connection to the database is ended first, as a server restart
        // ends it. The tills reconnect and go on.
        const bool pg = engine == Engine::PostgreSQL;
        QProcess *a = child(engine, name, t1, 0, pg);
        QProcess *b = child(engine, name, t2, 0, pg);
        if (pg) {
            const ConnectionSpec spec = serverSpec(engine, name);
            Db::OwnConnection killer(QStringLiteral("killer"), spec);
            int cuts = 0, sent = 0;
            while (a->state() != QProcess::NotRunning || b->state() != QProcess::NotRunning) {
                for (QProcess *p : {a, b}) {
                    p->waitForReadyRead(20);
                    while (p->canReadLine()) {
                        if (!p->readLine().startsWith("sent"))
                            continue;
                        if (++sent % 3 == 0 && cuts < 20) {
                            Db::exec(killer.db(), QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                                                 " WHERE datname = current_database() AND pid <> pg_backend_pid()"));
                            ++cuts;
                        }
                        p->write("go\n");
                    }
                }
            }
            QCOMPARE(cuts, 20);
        }
        for (QProcess *p : {a, b})
            QVERIFY(p->state() == QProcess::NotRunning || p->waitForFinished(120000));
        QCOMPARE(a->exitStatus(), QProcess::NormalExit);
        QCOMPARE(a->exitCode(), 0);
        QCOMPARE(b->exitCode(), 0);
        if (engine == Engine::PostgreSQL)
            Db::reconnect(server.db()); // ended with the rest
        QVERIFY(TillJournal::pending(t1.copy).isEmpty());
        QVERIFY(TillJournal::pending(t2.copy).isEmpty());
        Expected x;
        addExpected(x, t1.copy);
        addExpected(x, t2.copy);
        checkLanded(server.db(), x, before, t1.ck);
        QCOMPARE(Db::scalar(server.db(), QStringLiteral("SELECT COUNT(*) FROM TillUpload")).toInt(),
                 x.sales + x.moves + 1); // + T2's offline shift
        QCOMPARE(Db::scalar(server.db(), QStringLiteral("SELECT COUNT(*) FROM PosShift WHERE TillCode = ?"), {t2.code}).toInt(), 1);
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], ChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        return runChild(app.arguments().mid(2));
    }
    QCoreApplication app(argc, argv);
    TstTillJournal t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_tilljournal.moc"
