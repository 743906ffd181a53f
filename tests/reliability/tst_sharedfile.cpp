// Several programs on one SQLite account set, each a process of its own (the crash driver):
// a program that opens list windows keeps its hold on the set, so another program that ends
// never deletes the journal the first still writes into (a bill saved afterwards survives the
// first being killed); and programs saving at the same moment wait for each other instead of
// failing with "database is locked".
#include "core/bills/billkinds.h"
#include "testdb.h"
#include "workload.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>
#include <vector>

class TstSharedFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDb::useMinimumHashCost(); }
    void endingSecondProgramKeepsFirstProgramsBills();
    void programsSavingAtOnceWait_data();
    void programsSavingAtOnceWait();
};

namespace {

QString driver() { return QStringLiteral(MIRELO_CRASHDRIVER); }

// The next line the program answers, without its line end.
QString answer(QProcess &p)
{
    while (!p.canReadLine())
        if (!p.waitForReadyRead(60000))
            return QStringLiteral("(no answer: %1)").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readLine()).trimmed();
}

QString command(QProcess &p, const char *line)
{
    p.write(line);
    p.write("\n");
    return answer(p);
}

// A new account set with the workload's shop, the test's own connection closed again: the
// programs under test are the only ones holding the file.
struct SharedSet
{
    TestDb::Scratch scratch{Engine::SQLite, QStringLiteral("shared"), TestDb::Content::AccountSet};
    ConnectionSpec spec;
    QString target;
    SharedSet()
    {
        Reliability::seedShop(scratch.db());
        spec = scratch.spec();
        target = Reliability::targetOf(spec);
        Db::close(QStringLiteral("shared"));
    }
};

} // namespace

void TstSharedFile::endingSecondProgramKeepsFirstProgramsBills()
{
    SharedSet set;
    QProcess first, second;
    first.start(driver(), {QStringLiteral("serve"), set.target});
    QCOMPARE(answer(first), QStringLiteral("ready"));
    second.start(driver(), {QStringLiteral("serve"), set.target});
    QCOMPARE(answer(second), QStringLiteral("ready"));
    // The first program opens two list windows (each a connection of its own).
    QCOMPARE(command(first, "list"), QStringLiteral("listed"));
    QCOMPARE(command(first, "list"), QStringLiteral("listed"));
    // The second program ends. It is not the last user of the set: the journal stays.
    second.closeWriteChannel();
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(QFile::exists(set.spec.file + QStringLiteral("-wal")));
    // A bill saved in the first program, which then dies.
    const QString code = command(first, "save");
    const int kind = Reliability::Workload::kindOfCode(code);
    QVERIFY2(kind >= 0, qPrintable(code));
    first.kill();
    QVERIFY(first.waitForFinished(60000));
    QCOMPARE(first.exitStatus(), QProcess::CrashExit);

    const QString name = QStringLiteral("afterwards");
    {
        const QSqlDatabase db = Db::open(name, set.spec);
        QVERIFY2(Db::exists(db,
                            QStringLiteral("SELECT 1 FROM %1 WHERE BillCode = ?")
                                .arg(QLatin1String(BillKinds::info(BillKind(kind)).header)),
                            {code}),
                 qPrintable(code + QStringLiteral(" was lost")));
        const QStringList broken = Reliability::brokenInvariants(db);
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
    }
    Db::close(name);
}

void TstSharedFile::programsSavingAtOnceWait_data()
{
    QTest::addColumn<int>("programs");
    QTest::newRow("two programs") << 2;
    QTest::newRow("three programs") << 3;
}

void TstSharedFile::programsSavingAtOnceWait()
{
    QFETCH(int, programs);
    constexpr int Steps = 150;
    SharedSet set;
    std::vector<std::unique_ptr<QProcess>> running;
    for (int i = 0; i < programs; ++i) {
        running.push_back(std::make_unique<QProcess>());
        // Fixed seeds: the same bills every run; only their interleaving varies.
        running.back()->start(driver(), {QStringLiteral("work"), set.target,
                                         QString::number(1000 + i), QString::number(Steps)});
    }
    for (int i = 0; i < programs; ++i) {
        QProcess &p = *running[size_t(i)];
        QVERIFY(p.waitForFinished(300000));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                 qPrintable(QStringLiteral("program %1 (exit %2): %3")
                                .arg(i)
                                .arg(p.exitCode())
                                .arg(QString::fromUtf8(p.readAllStandardError()))));
    }
    const QString name = QStringLiteral("afterwards");
    {
        const QSqlDatabase db = Db::open(name, set.spec);
        const QStringList broken = Reliability::brokenInvariants(db);
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
    }
    Db::close(name);
}

QTEST_GUILESS_MAIN(TstSharedFile)
#include "tst_sharedfile.moc"
