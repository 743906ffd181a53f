// Random days at the bill windows on each engine, from fixed seeds: the ledger and the
// invariants after every step. A failing seed is shrunk to the fewest actions that still fail
// the same way and printed as a day to keep in days/.
//
// MIRELO_DAY_SEEDS ("7", "1,5,9" or "10-20") and MIRELO_DAY_STEPS (user steps a day) replace
// the fixed seeds and length; scripts/random-days.sh runs seeds for as long as asked.
#include "dayfixture.h"
#include "randomday.h"
#include "testdb.h"

#include <QDir>
#include <QTest>

namespace {

QList<quint32> seeds()
{
    const QString text = qEnvironmentVariable("MIRELO_DAY_SEEDS");
    if (text.isEmpty())
        return {1, 2, 3};
    QList<quint32> out;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList range = part.trimmed().split(QLatin1Char('-'));
        const quint32 from = range.value(0).toUInt();
        const quint32 to = range.size() > 1 ? range.value(1).toUInt() : from;
        for (quint32 s = from; s <= to; ++s)
            out << s;
    }
    return out;
}

int stepsADay()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("MIRELO_DAY_STEPS", &ok);
    return ok && n > 0 ? n : 150;
}

} // namespace

class TstRandomDays : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void initTestCase() { RandomDay::addVerbs(); }
    void sameSeedSameDay();
    void writtenCase_data();
    void writtenCase();
    void randomDay_data();
    void randomDay();
};

void TstRandomDays::sameSeedSameDay()
{
    // The day is the seed's alone: no clock, no machine state.
    const QString a = DayScript::format(RandomDay::flatten(RandomDay::generate(42, 120)));
    QCOMPARE(DayScript::format(RandomDay::flatten(RandomDay::generate(42, 120))), a);
    QVERIFY(a != DayScript::format(RandomDay::flatten(RandomDay::generate(43, 120))));
    // Every step is a verb of the driver or a fact.
    const QStringList verbs = DayDriver::verbs();
    for (const DayStep &s : RandomDay::flatten(RandomDay::generate(42, 120)))
        QVERIFY2(s.isFact() || verbs.contains(s.verb), qPrintable(s.text()));
}

void TstRandomDays::writtenCase_data()
{
    // The shrunk days of faults the random days found, kept as written cases.
    QTest::addColumn<QString>("file");
    const QDir days(QStringLiteral(MIRELO_DAYS_DIR));
    for (const QString &f : days.entryList({QStringLiteral("*.day")}, QDir::Files, QDir::Name)) {
        if (f != QLatin1String("written.day") && f != QLatin1String("explore.day"))
            QTest::newRow(qPrintable(f)) << days.filePath(f);
    }
}

void TstRandomDays::writtenCase()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, file);
    ShopDay day{Engine(engine)};
    QVERIFY(day.ok());
    const QString script = DayScript::read(file);
    QVERIFY(!script.isEmpty());
    if (!day.runScript(script))
        QFAIL(qPrintable(day.failure()));
}

void TstRandomDays::randomDay_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 s : seeds())
        QTest::addRow("seed %u", s) << s;
}

void TstRandomDays::randomDay()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(quint32, seed);
    // A second workstation where workstations share a server.
    const QList<RandomDay::Action> day =
        RandomDay::generate(seed, stepsADay(), Engine(engine) == Engine::PostgreSQL);
    const RandomDay::Runner run = [engine](const QList<DayStep> &steps, QString *failure, int *at) {
        ShopDay shop{Engine(engine)};
        if (!shop.ok()) {
            *failure = QStringLiteral("the shop did not open");
            *at = -1;
            return false;
        }
        const bool ok = shop.run(steps + RandomDay::closingSteps());
        *failure = shop.failure();
        *at = shop.failedAt();
        return ok;
    };
    QString failure;
    int at = -1;
    if (run(RandomDay::flatten(day), &failure, &at))
        return;
    const QString shape = RandomDay::failureShape(failure, RandomDay::flatten(day), at);
    const RandomDay::Shrunk shrunk = RandomDay::shrink(day, shape, run);
    const QString shrunkDay = DayScript::format(RandomDay::flatten(shrunk.actions));
    QFAIL(qPrintable(QStringLiteral("seed %1: %2\n  shrunk in %3 runs to %4 actions, failing with: %5\n"
                                    "# seed %1, shrunk\n%6")
                         .arg(seed)
                         .arg(failure)
                         .arg(shrunk.runs)
                         .arg(shrunk.actions.size())
                         .arg(shrunk.failure.isEmpty() ? failure : shrunk.failure, shrunkDay)));
}

QTEST_MAIN(TstRandomDays)
#include "tst_randomdays.moc"
