// Eight workstations on one PostgreSQL account set: each its own connection, 500 mixed
// operations over the same goods, partners and accounts (goods bills of every kind, confirm
// and cancel, front-desk checkouts, receipts, payments, income and expense), and every few
// operations all eight confirm the same bill at once. Afterwards: no error but the business
// refusals reached a workstation (no deadlock, no serialization failure), each raced bill was
// posted once, and stock, accounts and settled amounts equal what the confirmed bills give.
// Skipped without MIRELO_TEST_PG.
#include "testdb.h"
#include "workload.h"

#include <QDateTime>
#include <QMutex>
#include <QTest>

#include <array>
#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

class TstWorkstations : public QObject
{
    Q_OBJECT

private slots:
    void eightWorkstations();
};

void TstWorkstations::eightWorkstations()
{
    if (!TestDb::pgAvailable())
        QSKIP("MIRELO_TEST_PG is not set");
    constexpr int Stations = 8, Operations = 500, RaceEvery = 12, Races = 40;
    TestDb::Scratch s(Engine::PostgreSQL, QStringLiteral("eightws"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    Reliability::seedShop(db);
    const quint64 seed = quint64(QDateTime::currentMSecsSinceEpoch());
    qInfo("seed %llu", seed);

    // The bills all eight confirm at the same moment, dated yesterday so that no workstation's
    // other work confirms, cancels or deletes them.
    QStringList raced;
    {
        Reliability::Workload setup(db, seed, QStringLiteral("admin"));
        for (int i = 0; i < Races; ++i)
            raced << setup.saveDraft(QDate::currentDate().addDays(-1));
    }
    std::array<std::atomic<int>, Races> posted{};
    std::barrier together(Stations);
    QMutex faultsLock;
    QStringList faults;
    const ConnectionSpec spec = s.spec();
    std::vector<std::thread> stations;
    for (int i = 0; i < Stations; ++i) {
        stations.emplace_back([&, i] {
            const QString name = QStringLiteral("ws%1").arg(i);
            {
                QSqlDatabase mine;
                try {
                    mine = Db::open(name, spec);
                } catch (const DbError &e) {
                    QMutexLocker l(&faultsLock);
                    faults << name + QStringLiteral(" could not connect: ") + e.text();
                }
                Reliability::Workload work(mine, seed + quint64(i) + 1, name);
                work.fault = [&](const QString &what) {
                    QMutexLocker l(&faultsLock);
                    faults << name + QStringLiteral(": ") + what;
                };
                for (int op = 0; op < Operations; ++op) {
                    const int race = op / RaceEvery;
                    if (op % RaceEvery == 0 && race < Races) {
                        together.arrive_and_wait();
                        if (mine.isOpen()
                            && work.confirmOnce(Reliability::Workload::kindOfCode(raced.at(race)), raced.at(race)))
                            ++posted[size_t(race)];
                    } else if (mine.isOpen()) {
                        work.step();
                    }
                }
            }
            Db::close(name);
        });
    }
    for (std::thread &t : stations)
        t.join();

    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    for (int i = 0; i < Races; ++i)
        QVERIFY2(posted[size_t(i)].load() == 1,
                 qPrintable(QStringLiteral("%1 was posted %2 times").arg(raced.at(i)).arg(posted[size_t(i)].load())));
    const QStringList broken = Reliability::brokenInvariants(db);
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TstWorkstations)
#include "tst_workstations.moc"
