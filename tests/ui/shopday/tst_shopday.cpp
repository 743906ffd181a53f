// A shop's day worked through the real windows on each engine, checked after every step
// against a ledger worked out from the day's own quantities and prices.
#include "dayfixture.h"
#include "testdb.h"

#include <QTest>

class TstShopDay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void writtenDay();
    void explore();
};

void TstShopDay::writtenDay()
{
    QFETCH_GLOBAL(int, engine);
    ShopDay day{Engine(engine)};
    QVERIFY(day.ok());
    const QString script = DayScript::read(QStringLiteral(MIRELO_DAYS_DIR "/written.day"));
    QVERIFY(!script.isEmpty());
    if (!day.runScript(script))
        QFAIL(qPrintable(day.failure()));
}

void TstShopDay::explore()
{
    const QByteArray file = qgetenv("MIRELO_DAY");
    if (file.isEmpty())
        QSKIP("MIRELO_DAY names a script to try");
    QFETCH_GLOBAL(int, engine);
    ShopDay day{Engine(engine)};
    QVERIFY(day.ok());
    // MIRELO_DAY_FREE: the day runs without the checks, to learn what the windows do.
    if (qEnvironmentVariableIsSet("MIRELO_DAY_FREE"))
        day.driver().check = nullptr;
    const bool ok = day.runScript(DayScript::read(QString::fromLocal8Bit(file)));
    for (const QString &b : day.driver().boxesShown())
        qInfo("box: %s", qPrintable(b));
    if (!ok)
        QFAIL(qPrintable(day.failure()));
}

QTEST_MAIN(TstShopDay)
#include "tst_shopday.moc"
