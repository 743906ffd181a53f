// The settings dialog's pages: the company row is one row whatever was there, decimals are
// formats only, and a page that cannot be saved leaves the file as it was.
#include "core/app/inifile.h"
#include "core/app/settingspages.h"
#include "core/data/database.h"
#include "testdb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Test object run by QTEST_GUILESS_MAIN below; only the company test uses an engine column, filled
// in its own data function, while the decimals and switch tests work on an INI file in a temporary
// folder and the stored-amount check uses SQLite alone.
class TstSettingsPages : public QObject
{
    Q_OBJECT

private slots:
    void companyIsOneRow_data();
    void companyIsOneRow();
    void decimalsFormats_data();
    void decimalsFormats();
    void decimalsChangeNoAmount();
    void failedSaveLeavesFile();
    void switchesRoundTrip();
};

// Each row pairs an engine with a count of company rows already present (0, 1 or 3); PostgreSQL
// rows are added only when pgAvailable reports a server.
void TstSettingsPages::companyIsOneRow_data()
{
    TestDb::addEngineColumn();
    QTest::addColumn<int>("rowsBefore");
    for (int rows : {0, 1, 3}) {
        QTest::newRow(qPrintable(QStringLiteral("sqlite, %1 rows").arg(rows))) << int(Engine::SQLite) << rows;
        if (TestDb::pgAvailable())
            QTest::newRow(qPrintable(QStringLiteral("pg, %1 rows").arg(rows))) << int(Engine::PostgreSQL) << rows;
    }
}

void TstSettingsPages::companyIsOneRow()
{
    QFETCH(int, engine);
    QFETCH(int, rowsBefore);
    TestDb::Scratch s(Engine(engine), QStringLiteral("company"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    // Emptying the table first makes rowsBefore the exact count, so the save is tried against no
    // row, one row and several rows.
    Db::exec(db, QStringLiteral("DELETE FROM ZlCompany"));
    for (int i = 0; i < rowsBefore; ++i)
        Db::exec(db, QStringLiteral("INSERT INTO ZlCompany (CompanyName) VALUES (?)"),
                 {QStringLiteral("旧公司%1").arg(i)});
    // The name carries leading and trailing spaces, and the read-back below expects them trimmed;
    // the empty braces are fields this test does not check.
    SettingsPages::Company c{QStringLiteral(" 米蕾服饰 "), QStringLiteral("长安路1号"),
                             QStringLiteral("王经理"), QStringLiteral("010-1"), {}, {},
                             QStringLiteral("100000"), {}, QStringLiteral("备注")};
    SettingsPages::saveCompany(db, c);
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ZlCompany")).toInt(), 1);
    const SettingsPages::Company read = SettingsPages::readCompany(db);
    QCOMPARE(read.name, QStringLiteral("米蕾服饰"));
    QCOMPARE(read.zip, QStringLiteral("100000"));
    QCOMPARE(read.note, QStringLiteral("备注"));

    // A failing save keeps the row it had.
    SettingsPages::Company tooLong = c;
    // A 300-character address is expected to make saveCompany throw DbError, after which the count
    // and the earlier address show the stored row was kept.
    tooLong.addr = QString(300, QLatin1Char('x'));
    QVERIFY_THROWS_EXCEPTION(DbError, SettingsPages::saveCompany(db, tooLong));
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ZlCompany")).toInt(), 1);
    QCOMPARE(SettingsPages::readCompany(db).addr, QStringLiteral("长安路1号"));
}

void TstSettingsPages::decimalsFormats_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("format");
    // Zero decimals gives "0." with the point kept, not "0".
    QTest::newRow("0") << 0 << "0.";
    QTest::newRow("2") << 2 << "0.00";
    QTest::newRow("8") << 8 << "0.00000000";
}

void TstSettingsPages::decimalsFormats()
{
    QFETCH(int, decimals);
    QFETCH(QString, format);
    QTemporaryDir dir;
    const QString ini = dir.path() + QStringLiteral("/SysSet.ini");
    QVERIFY(SettingsPages::saveDecimals(ini, {decimals, decimals, decimals}));
    const IniFile f(ini);
    QCOMPARE(f.value(QStringLiteral("FloatSet"), QStringLiteral("CountSet")), format);
    QCOMPARE(f.value(QStringLiteral("FloatSet"), QStringLiteral("PriceSet")), format);
    const SettingsPages::Decimals back = SettingsPages::readDecimals(ini);
    QCOMPARE(back.count, decimals);
    QCOMPARE(back.money, decimals);
}

void TstSettingsPages::decimalsChangeNoAmount()
{
    // Fewer decimals shown never rounds what is stored.
    TestDb::Scratch s(Engine::SQLite, QStringLiteral("dec"), TestDb::Content::AccountSet);
    // The price is stored with four decimals so that any rounding to the zero decimals saved below
    // would show in the comparison.
    Db::exec(s.db(), QStringLiteral("INSERT INTO CKJH_2 (BillCode, Sh, SpCode, SpPrice) VALUES ('B', 1, 'S', 12.3456)"));
    QTemporaryDir dir;
    QVERIFY(SettingsPages::saveDecimals(dir.path() + QStringLiteral("/SysSet.ini"), {0, 0, 0}));
    QCOMPARE(Db::scalar(s.db(), QStringLiteral("SELECT SpPrice FROM CKJH_2")).toDouble(), 12.3456);
}

void TstSettingsPages::failedSaveLeavesFile()
{
    QTemporaryDir dir;
    const QString ini = dir.path() + QStringLiteral("/SysSet.ini");
    // A valid file is written first, so the failed saves below have existing content to leave
    // alone.
    QVERIFY(SettingsPages::saveDecimals(ini, {2, 0, 2}));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // A file that has grown too large to read is never replaced: the save reports it.
    QVERIFY(f.open(QIODevice::Append));
    // Appending IniFile::MaxFileBytes semicolons pushes the file past that limit; `large` is read
    // back afterwards so the later comparison checks the file byte for byte.
    f.write(QByteArray(IniFile::MaxFileBytes, ';'));
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray large = f.readAll();
    f.close();
    QString error;
    // Both savers must refuse the oversized file and report why through the error string.
    QVERIFY(!SettingsPages::saveSwitches(ini, {1, 1, 1, 1, 1, 1, 1}, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!SettingsPages::saveDecimals(ini, {4, 4, 4}, &error));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), large);
    Q_UNUSED(before);
    // A folder that does not exist: reported, nothing written.
    QVERIFY(!SettingsPages::saveDecimals(dir.path() + QStringLiteral("/none/SysSet.ini"), {1, 1, 1}, &error));
    QVERIFY(!error.isEmpty());
}

void TstSettingsPages::switchesRoundTrip()
{
    QTemporaryDir dir;
    const QString ini = dir.path() + QStringLiteral("/SysSet.ini");
    // Alternating ones and zeros make a swapped field show up in the read-back; AutoBackup is read
    // from the raw INI to check that it is stored as the text "0".
    QVERIFY(SettingsPages::saveSwitches(ini, {1, 0, 1, 0, 1, 0, 1}));
    const SettingsPages::Switches s = SettingsPages::readSwitches(ini);
    QCOMPARE(s.outIfTip, 1);
    QCOMPARE(s.ifZeroStock, 0);
    QCOMPARE(s.noShow0, 1);
    QCOMPARE(IniFile(ini).value(QStringLiteral("SysSet"), QStringLiteral("AutoBackup")), QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(TstSettingsPages)
#include "tst_settingspages.moc"
