// Crash safety: the crash driver works on an account set and is killed with SIGKILL at a
// random moment, again and again; after every kill a fresh process checks the account set
// (SQLite's integrity check, stock against its rebuild, balances against the confirmed bills,
// no half-stored bill). On both engines.
//
// MIRELO_CRASH_KILLS: how many kills per engine (20 by default). MIRELO_CRASH_SEED: the seed
// of the run, to replay one (printed at the start).
#include "testdb.h"
#include "workload.h"

#include <QDateTime>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

class TstCrashSafety : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void killedAtRandom();
};

namespace {

QString driver() { return QStringLiteral(MIRELO_CRASHDRIVER); }

int kills()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("MIRELO_CRASH_KILLS", &ok);
    return ok && n > 0 ? n : 20;
}

quint64 runSeed()
{
    bool ok = false;
    const quint64 seed = qEnvironmentVariable("MIRELO_CRASH_SEED").toULongLong(&ok);
    return ok ? seed : quint64(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

void TstCrashSafety::killedAtRandom()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("crash"), TestDb::Content::AccountSet);
    Reliability::seedShop(s.db());
    const QString target = Reliability::targetOf(s.spec());
    const quint64 seed = runSeed();
    const int n = kills();
    qInfo("seed %llu, %d kills", seed, n);
    QRandomGenerator rng(seed);
    int killedWorking = 0;
    for (int i = 0; i < n; ++i) {
        QProcess run;
        run.start(driver(), {QStringLiteral("run"), target, QString::number(seed + quint64(i))});
        QVERIFY2(run.waitForReadyRead(30000),
                 qPrintable(QStringLiteral("the driver did not start: ") + QString::fromUtf8(run.readAllStandardError())));
        // Somewhere in the middle of its work: a bill half written, a posting half done.
        if (run.waitForFinished(20 + int(rng.bounded(300)))) {
            QFAIL(qPrintable(QStringLiteral("run %1: the driver stopped by itself (%2): %3")
                                 .arg(i).arg(run.exitCode())
                                 .arg(QString::fromUtf8(run.readAllStandardError()))));
        }
        run.kill(); // SIGKILL: no destructor, no rollback, no close
        QVERIFY(run.waitForFinished(30000));
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);
        ++killedWorking;
        if (killedWorking % 100 == 0)
            qInfo("%d kills", killedWorking);

        QProcess check;
        check.start(driver(), {QStringLiteral("check"), target});
        QVERIFY(check.waitForFinished(120000));
        if (check.exitStatus() != QProcess::NormalExit || check.exitCode() != 0)
            QFAIL(qPrintable(QStringLiteral("after kill %1 of %2 (seed %3) an invariant is broken:\n%4%5")
                                 .arg(i + 1).arg(n).arg(seed)
                                 .arg(QString::fromUtf8(check.readAllStandardOutput()),
                                      QString::fromUtf8(check.readAllStandardError()))));
    }
    QCOMPARE(killedWorking, n);
}

int main(int argc, char **argv)
{
    // The long run outlasts Qt Test's five-minute limit per test function.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "86400000");
    QCoreApplication app(argc, argv);
    TstCrashSafety test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_crashsafety.moc"
