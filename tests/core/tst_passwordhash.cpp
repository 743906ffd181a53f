// The cost of password hashes: the program hashes at libsodium's interactive cost unless told
// otherwise, test fixtures lower it, and a stored hash verifies whatever the cost is now.
#include "core/util/passwordhash.h"

#include <QTest>

using PasswordHash::Cost;

Q_DECLARE_METATYPE(PasswordHash::Cost)

class TstPasswordHash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void productionHash();
    void minimumHash();
    void verifiesAtAnyCost_data();
    void verifiesAtAnyCost();
};

void TstPasswordHash::initTestCase()
{
    // Nothing in this program lowers the cost: the untouched setting is the production one.
    QCOMPARE(PasswordHash::cost(), Cost::Interactive);
}

void TstPasswordHash::cleanup()
{
    PasswordHash::setCost(Cost::Interactive);
}

void TstPasswordHash::productionHash()
{
    const QString h = PasswordHash::hash(QStringLiteral("pw1"));
    // 64 MiB and two passes, the limits libsodium calls interactive.
    QVERIFY2(h.startsWith(QLatin1String("$argon2id$v=19$m=65536,t=2,p=1$")), qPrintable(h));
    QVERIFY(PasswordHash::verify(h, QStringLiteral(" pw1 ")));
    QVERIFY(!PasswordHash::verify(h, QStringLiteral("pw2")));
}

void TstPasswordHash::minimumHash()
{
    PasswordHash::setCost(Cost::Minimum);
    const QString h = PasswordHash::hash(QStringLiteral("pw1"));
    QVERIFY2(h.startsWith(QLatin1String("$argon2id$v=19$m=8,t=1,p=1$")), qPrintable(h));
    QVERIFY(PasswordHash::verify(h, QStringLiteral("pw1")));
    QVERIFY(!PasswordHash::verify(h, QStringLiteral("pw2")));
}

void TstPasswordHash::verifiesAtAnyCost_data()
{
    QTest::addColumn<Cost>("madeAt");
    QTest::addColumn<Cost>("checkedAt");
    QTest::newRow("minimum, then the cost goes up") << Cost::Minimum << Cost::Interactive;
    QTest::newRow("interactive, then the cost goes down") << Cost::Interactive << Cost::Minimum;
}

void TstPasswordHash::verifiesAtAnyCost()
{
    QFETCH(Cost, madeAt);
    QFETCH(Cost, checkedAt);
    PasswordHash::setCost(madeAt);
    const QString password = PasswordHash::hash(QStringLiteral("pw1"));
    const QString answer = PasswordHash::hash(QStringLiteral("北京"));
    PasswordHash::setCost(checkedAt);
    QVERIFY(PasswordHash::verify(password, QStringLiteral("pw1")));
    QVERIFY(PasswordHash::verify(answer, QStringLiteral("北京")));
    QVERIFY(!PasswordHash::verify(password, QStringLiteral("pw2")));
    QVERIFY(!PasswordHash::verify(answer, QStringLiteral("上海")));
}

QTEST_GUILESS_MAIN(TstPasswordHash)
#include "tst_passwordhash.moc"
