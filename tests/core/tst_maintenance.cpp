// Backup, restore, compaction and initialisation: a copy holds the last committed state, nothing
// is lost when any step fails, a bad file is refused before anything is touched, and emptying
// leaves no line, stock or balance without its bill.
#include "core/data/initialisation.h"
#include "core/data/maintenance.h"
#include "core/data/database.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

void addBill(const QSqlDatabase &db, const QString &code, const QString &style = QStringLiteral("S1"))
{
    Db::exec(db, QStringLiteral("INSERT INTO CKJH (BillCode, dDate, IsSH) VALUES (?, ?, ?)"),
             {code, Db::date(db, QDate(2026, 3, 1)), true});
    Db::exec(db, QStringLiteral("INSERT INTO CKJH_2 (BillCode, Sh, SpCode, SpColor, SpSize, SpQty)"
                                " VALUES (?, 1, ?, '红', 'M', 3)"),
             {code, style});
}

int count(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    return Db::scalar(db, sql, values).toInt();
}

// What an account set holds, for "nothing was lost" comparisons.
QString fingerprint(const QString &file)
{
    QString out;
    const QString name = QStringLiteral("fingerprint");
    {
        QSqlDatabase db = Db::open(name, ConnectionSpec::sqlite(file));
        auto q = Db::exec(db, QStringLiteral("SELECT BillCode FROM CKJH ORDER BY BillCode"));
        while (q.next())
            out += q.value(0).toString() + QLatin1Char(',');
        out += QString::number(count(db, QStringLiteral("SELECT COUNT(*) FROM ZlUserModule")));
    }
    Db::close(name);
    return out;
}

// A closed account-set file with two bills, in its own folder.
struct LiveFile
{
    QTemporaryDir dir;
    QString file;
    LiveFile()
    {
        TestDb::Scratch s(Engine::SQLite, QStringLiteral("livesrc"), TestDb::Content::AccountSet);
        addBill(s.db(), QStringLiteral("JH1"));
        addBill(s.db(), QStringLiteral("JH2"));
        file = dir.path() + QStringLiteral("/shop.db");
        QVERIFY(Maintenance::backupSqlite(s.db(), file).isEmpty());
    }
};

} // namespace

class TstMaintenance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDb::useMinimumHashCost(); }
    void cleanup() { Maintenance::failAtStepForTesting({}); }

    void backupHoldsLastCommittedBill_data();
    void backupHoldsLastCommittedBill();
    void backupNeverOverwrites();
    void compactionLosesNothing_data();
    void compactionLosesNothing();
    void restoreRefusesBadFiles_data();
    void restoreRefusesBadFiles();
    void restoreFailingStepKeepsSet_data();
    void restoreFailingStepKeepsSet();
    void initialisationLeavesNoOrphans_data();
    void initialisationLeavesNoOrphans();
    void initialisationRefusesAndRollsBack_data();
    void initialisationRefusesAndRollsBack();
};

void TstMaintenance::backupHoldsLastCommittedBill_data()
{
    TestDb::addEngineColumn();
    TestDb::addEngineRows();
}

void TstMaintenance::backupHoldsLastCommittedBill()
{
    QFETCH(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("bk"), TestDb::Content::AccountSet);
    addBill(s.db(), QStringLiteral("JH-COMMITTED"));
    // Another workstation is in the middle of saving a bill.
    {
        QSqlDatabase other = Db::open(QStringLiteral("bk-other"), s.spec());
        Transaction t(other);
        addBill(other, QStringLiteral("JH-HALF"));
        QTemporaryDir dir;
        const QString target = dir.path() + QStringLiteral("/copy.db");
        if (Engine(engine) == Engine::SQLite) {
            QCOMPARE(Maintenance::backupSqlite(s.db(), target), QString());
            const QString name = QStringLiteral("bk-copy");
            {
                QSqlDatabase copy = Db::open(name, ConnectionSpec::sqlite(target));
                QCOMPARE(count(copy, QStringLiteral("SELECT COUNT(*) FROM CKJH WHERE BillCode = 'JH-COMMITTED'")), 1);
                QCOMPARE(count(copy, QStringLiteral("SELECT COUNT(*) FROM CKJH WHERE BillCode = 'JH-HALF'")), 0);
                QCOMPARE(count(copy, QStringLiteral("SELECT COUNT(*) FROM CKJH_2")), 1);
            }
            Db::close(name);
        } else {
            if (!Maintenance::serverDumpAvailable())
                QSKIP("pg_dump is not installed");
            QCOMPARE(Maintenance::dumpServer(s.spec(), target), QString());
            QProcess p;
            p.start(QStandardPaths::findExecutable(QStringLiteral("pg_restore")),
                    {QStringLiteral("--data-only"), QStringLiteral("--file=-"), target});
            QVERIFY(p.waitForFinished(60000));
            const QString dump = QString::fromUtf8(p.readAllStandardOutput());
            QVERIFY(dump.contains(QLatin1String("JH-COMMITTED")));
            QVERIFY(!dump.contains(QLatin1String("JH-HALF")));
        }
    }
    Db::close(QStringLiteral("bk-other"));
}

void TstMaintenance::backupNeverOverwrites()
{
    TestDb::Scratch s(Engine::SQLite, QStringLiteral("bkover"), TestDb::Content::AccountSet);
    QTemporaryDir dir;
    const QDate day(2026, 12, 13);
    const QString first = Maintenance::datedBackupName(dir.path(), QStringLiteral("默认账套"), day);
    QCOMPARE(first, dir.path() + QStringLiteral("/默认账套 2026-12-13.db"));
    QCOMPARE(Maintenance::backupSqlite(s.db(), first), QString());
    const QByteArray before = [&] { QFile f(first); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // The next proposal on the same day is a new name; the taken one is refused.
    const QString second = Maintenance::datedBackupName(dir.path(), QStringLiteral("默认账套"), day);
    QCOMPARE(second, dir.path() + QStringLiteral("/默认账套 2026-12-13 (2).db"));
    addBill(s.db(), QStringLiteral("JH-LATER"));
    QCOMPARE(Maintenance::backupSqlite(s.db(), first),
             QStringLiteral("数据备份失败，可能指定目录下已存在相同文件名的数据文件。"));
    QFile f(first);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TstMaintenance::compactionLosesNothing_data()
{
    QTest::addColumn<QString>("failingStep");
    QTest::newRow("succeeds") << QString();
    for (const char *step : {"copy", "check", "swap"})
        QTest::newRow(step) << QString::fromLatin1(step);
}

void TstMaintenance::compactionLosesNothing()
{
    QFETCH(QString, failingStep);
    LiveFile live;
    const QString before = fingerprint(live.file);
    Maintenance::failAtStepForTesting(failingStep);
    const QString result = Maintenance::compactSqlite(live.file);
    QCOMPARE(result.isEmpty(), failingStep.isEmpty());
    QCOMPARE(fingerprint(live.file), before);
    // No work file is left beside the account set.
    QCOMPARE(QDir(live.dir.path()).entryList({QStringLiteral("*.compact*")}, QDir::Files),
             QStringList());
}

void TstMaintenance::restoreRefusesBadFiles_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("text file") << "text";
    QTest::newRow("foreign database") << "foreign";
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("damaged pages") << "damaged";
    QTest::newRow("missing") << "missing";
}

void TstMaintenance::restoreRefusesBadFiles()
{
    QFETCH(QString, damage);
    LiveFile live;
    LiveFile other; // a good backup to spoil
    const QString before = fingerprint(live.file);
    const QString bad = other.dir.path() + QStringLiteral("/bad.db");
    if (damage == QLatin1String("text")) {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database at all\n");
    } else if (damage == QLatin1String("foreign")) {
        const QString name = QStringLiteral("foreign");
        {
            QSqlDatabase db = Db::createSqlite(name, bad);
            Db::exec(db, QStringLiteral("CREATE TABLE Notes (x INTEGER)"));
        }
        Db::close(name);
    } else if (damage != QLatin1String("missing")) {
        QFile src(other.file);
        QVERIFY(src.open(QIODevice::ReadOnly));
        QByteArray bytes = src.readAll();
        if (damage == QLatin1String("truncated"))
            bytes.truncate(bytes.size() / 2);
        else
            for (qsizetype i = 4096 * 3; i < bytes.size(); i += 4096)
                std::fill(bytes.begin() + i, bytes.begin() + qMin(i + 200, bytes.size()), '\xA5');
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QVERIFY(!Maintenance::checkRestoreFile(bad).isEmpty());
    QVERIFY(!Maintenance::restoreSqlite(live.file, bad).isEmpty());
    QCOMPARE(fingerprint(live.file), before);
    QCOMPARE(QDir(live.dir.path()).entryList({QStringLiteral("*.restoring*"),
                                              QStringLiteral("*.before-restore")}, QDir::Files),
             QStringList());
}

void TstMaintenance::restoreFailingStepKeepsSet_data()
{
    QTest::addColumn<QString>("failingStep");
    QTest::newRow("succeeds") << QString();
    for (const char *step : {"stage", "check", "keep", "swap"})
        QTest::newRow(step) << QString::fromLatin1(step);
}

void TstMaintenance::restoreFailingStepKeepsSet()
{
    QFETCH(QString, failingStep);
    LiveFile live;
    LiveFile backup;
    {
        // The backup differs: one more bill.
        const QString name = QStringLiteral("extra");
        {
            QSqlDatabase db = Db::open(name, ConnectionSpec::sqlite(backup.file));
            addBill(db, QStringLiteral("JH3"));
        }
        Db::close(name);
    }
    const QString before = fingerprint(live.file);
    const QString restored = fingerprint(backup.file);
    QVERIFY(before != restored);
    QCOMPARE(Maintenance::checkRestoreFile(backup.file), QString());
    Maintenance::failAtStepForTesting(failingStep);
    const QString result = Maintenance::restoreSqlite(live.file, backup.file);
    QCOMPARE(result.isEmpty(), failingStep.isEmpty());
    QCOMPARE(fingerprint(live.file), failingStep.isEmpty() ? restored : before);
    QCOMPARE(QDir(live.dir.path()).entryList({QStringLiteral("*.restoring*"),
                                              QStringLiteral("*.before-restore")}, QDir::Files),
             QStringList());
}

void TstMaintenance::initialisationLeavesNoOrphans_data()
{
    TestDb::addEngineColumn();
    TestDb::addEngineRows();
}

void TstMaintenance::initialisationLeavesNoOrphans()
{
    QFETCH(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("init"), TestDb::Content::DemoShop);
    const QSqlDatabase db = s.db();
    addBill(db, QStringLiteral("JH1"));
    Db::exec(db, QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount)"
                                " VALUES (1, 'S1', '红', 'M', 3)"));
    Db::exec(db, QStringLiteral("UPDATE ZlBank SET BankMoney = BankInitMoney + 100"));
    const int operators = count(db, QStringLiteral("SELECT COUNT(*) FROM ZlUserModule"));
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo")) > 0);

    // Goods cannot go while bills name them; with the bills they can.
    QVERIFY(!Initialisation::run(db, {QStringLiteral("ZlSpInfo")}).isEmpty());
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo")) > 0);
    QCOMPARE(Initialisation::run(db, {QStringLiteral("bills"), QStringLiteral("ZlSpInfo")}), QString());

    for (const QString &table : {QStringLiteral("CKJH"), QStringLiteral("CKJH_2"),
                                 QStringLiteral("StockInfo"), QStringLiteral("ZlSpInfo"),
                                 QStringLiteral("ZlSpInfo_2")})
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM ") + table), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM ZlBank WHERE BankMoney <> BankInitMoney")), 0);
    // Operators, rights and the catalogue are never part of it.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM ZlUserModule")), operators);
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM ZlFunModule")) > 0);
    // Classes, now that no goods use them.
    QCOMPARE(Initialisation::run(db, {QStringLiteral("ZlSpClass")}), QString());
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM ZlSpClass")), 0);
}

void TstMaintenance::initialisationRefusesAndRollsBack_data()
{
    TestDb::addEngineColumn();
    TestDb::addEngineRows();
}

void TstMaintenance::initialisationRefusesAndRollsBack()
{
    QFETCH(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("initfail"), TestDb::Content::DemoShop);
    const QSqlDatabase db = s.db();
    addBill(db, QStringLiteral("JH1"));
    QCOMPARE(Initialisation::run(db, {}), QStringLiteral("至少要选中列表中的一个项目。"));
    // A failure after the lines are gone (the header table cannot be emptied) takes nothing.
    Db::exec(db, QStringLiteral("ALTER TABLE ZlBank RENAME COLUMN BankInitMoney TO Gone"));
    QVERIFY_THROWS_EXCEPTION(DbError, Initialisation::run(db, {QStringLiteral("bills")}));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CKJH")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CKJH_2")), 1);
}

QTEST_GUILESS_MAIN(TstMaintenance)
#include "tst_maintenance.moc"
