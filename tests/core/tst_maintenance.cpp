// Backup, restore, compaction and initialisation: a copy holds the last committed state, nothing
// is lost when any step fails, a bad file is refused before anything is touched, and emptying
// leaves no line, stock or balance without its bill.
#include "core/data/initialisation.h"
#include "core/data/maintenance.h"
#include "core/data/database.h"
#include "core/finance/accountreports.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Exercises Maintenance backup, compaction and restore, and Initialisation::run and refusal,
// against scratch databases from TestDb; where an engine column is added, each test runs once per
// engine row. addBill writes a bill header with one line, count reads a single number, fingerprint
// reduces a file to its bill codes plus its operator count, and LiveFile makes a closed SQLite
// file by backing up a scratch set. Failure cases arm Maintenance::failAtStepForTesting with a
// step name. Comparing fingerprints taken before and after each call shows whether the set
// changed.
void addBill(const QSqlDatabase &db, const QString &code, const QString &style = QStringLiteral("S1"))
{
    // The date goes through Db::date so each engine receives its own date form; the header is
    // stored with IsSH true.
    Db::exec(db, QStringLiteral("INSERT INTO CKJH (BillCode, dDate, IsSH) VALUES (?, ?, ?)"),
             {code, Db::date(db, QDate(2026, 3, 1)), true});
    // Each bill gets exactly one line of quantity 3, so counting CKJH_2 rows gives the number of
    // bills.
    Db::exec(db, QStringLiteral("INSERT INTO CKJH_2 (BillCode, Sh, SpCode, SpColor, SpSize, SpQty)"
                                " VALUES (?, 1, ?, '红', 'M', 3)"),
             {code, style});
}

// Also used to read single non-count values, such as an index's rootpage below.
int count(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    return Db::scalar(db, sql, values).toInt();
}

// What an account set holds, for "nothing was lost" comparisons.
QString fingerprint(const QString &file)
{
    QString out;
    // The inner block ends the QSqlDatabase handle's scope before Db::close is called with this
    // name, so no copy of the connection is still alive when it is closed.
    const QString name = QStringLiteral("fingerprint");
    {
        QSqlDatabase db = Db::open(name, ConnectionSpec::sqlite(file));
        // For a set with bills JH1 and JH2 and two operators the result is "JH1,JH2,2": codes in
        // BillCode order, each followed by a comma, then the operator count.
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
    // Declared before file and destroyed last, so the folder and the copied file inside it are
    // removed together when the LiveFile goes out of scope.
    QTemporaryDir dir;
    QString file;
    LiveFile()
    {
        // The scratch set lives only inside the constructor; once it ends, only the copy at file
        // remains, with no connection open on it.
        TestDb::Scratch s(Engine::SQLite, QStringLiteral("livesrc"), TestDb::Content::AccountSet);
        addBill(s.db(), QStringLiteral("JH1"));
        addBill(s.db(), QStringLiteral("JH2"));
        file = dir.path() + QStringLiteral("/shop.db");
        // An empty string from backupSqlite means success, as every call in these tests expects.
        QVERIFY(Maintenance::backupSqlite(s.db(), file).isEmpty());
    }
};

} // namespace

class TstMaintenance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDb::useMinimumHashCost(); }
    // Runs after every test function, so a step armed in one data row never makes a later row or
    // test fail; an empty name arms nothing.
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
    void restoreReadsSourceStillOpenElsewhere();
    void initialisationLeavesNoOrphans_data();
    void initialisationLeavesNoOrphans();
    void initialisationRefusesAndRollsBack_data();
    void initialisationRefusesAndRollsBack();
    void initialisationRefusalNamesWhatUsesIt_data();
    void initialisationRefusalNamesWhatUsesIt();
};

void TstMaintenance::backupHoldsLastCommittedBill_data()
{
    // Adds an int column named engine with one row per engine; the test reads it with QFETCH(int,
    // engine).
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
        // A second connection to the same set opens a transaction and adds JH-HALF without
        // committing; the backup taken meanwhile must hold JH-COMMITTED only.
        QSqlDatabase other = Db::open(QStringLiteral("bk-other"), s.spec());
        Transaction t(other);
        addBill(other, QStringLiteral("JH-HALF"));
        // The folder sits inside the block, so the copy is deleted before the second connection is
        // closed.
        QTemporaryDir dir;
        const QString target = dir.path() + QStringLiteral("/copy.db");
        if (Engine(engine) == Engine::SQLite) {
            QCOMPARE(Maintenance::backupSqlite(s.db(), target), QString());
            const QString name = QStringLiteral("bk-copy");
            {
                QSqlDatabase copy = Db::open(name, ConnectionSpec::sqlite(target));
                QCOMPARE(count(copy, QStringLiteral("SELECT COUNT(*) FROM CKJH WHERE BillCode = 'JH-COMMITTED'")), 1);
                QCOMPARE(count(copy, QStringLiteral("SELECT COUNT(*) FROM CKJH WHERE BillCode = 'JH-HALF'")), 0);
                // One CKJH_2 row proves that the uncommitted bill's line is missing too, not only
                // its header.
                QCOMPARE(count(copy, QStringLiteral("SELECT COUNT(*) FROM CKJH_2")), 1);
            }
            Db::close(name);
        } else {
            // The server engine is backed up with pg_dump, so the row is skipped where that tool
            // cannot be found.
            if (!Maintenance::serverDumpAvailable())
                QSKIP("pg_dump is not installed");
            QCOMPARE(Maintenance::dumpServer(s.spec(), target), QString());
            // pg_restore with --file=- writes the dump's data as SQL text to standard output
            // without touching any database, so the bill codes can be searched for as plain text;
            // it waits up to 60000 ms.
            QProcess p;
            p.start(QStandardPaths::findExecutable(QStringLiteral("pg_restore")),
                    {QStringLiteral("--data-only"), QStringLiteral("--file=-"), target});
            QVERIFY(p.waitForFinished(60000));
            const QString dump = QString::fromUtf8(p.readAllStandardOutput());
            QVERIFY(dump.contains(QLatin1String("JH-COMMITTED")));
            QVERIFY(!dump.contains(QLatin1String("JH-HALF")));
        }
    }
    // Closed only after the block, when the handle and the Transaction on it are out of scope.
    Db::close(QStringLiteral("bk-other"));
}

void TstMaintenance::backupNeverOverwrites()
{
    TestDb::Scratch s(Engine::SQLite, QStringLiteral("bkover"), TestDb::Content::AccountSet);
    QTemporaryDir dir;
    // A fixed day keeps the proposed names predictable.
    const QDate day(2026, 12, 13);
    const QString first = Maintenance::datedBackupName(dir.path(), QStringLiteral("默认账套"), day);
    QCOMPARE(first, dir.path() + QStringLiteral("/默认账套 2026-12-13.db"));
    QCOMPARE(Maintenance::backupSqlite(s.db(), first), QString());
    // The first backup's bytes are kept so the refused second call can be shown to leave the file
    // byte for byte as it was.
    const QByteArray before = [&] { QFile f(first); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // The next proposal on the same day is a new name; the taken one is refused.
    const QString second = Maintenance::datedBackupName(dir.path(), QStringLiteral("默认账套"), day);
    // The taken name gets " (2)" before the extension: "默认账套 2026-12-13.db" exists, so the next
    // proposal is "默认账套 2026-12-13 (2).db".
    QCOMPARE(second, dir.path() + QStringLiteral("/默认账套 2026-12-13 (2).db"));
    // A new bill means an overwrite would change the file's bytes, so the byte comparison below
    // can detect one.
    addBill(s.db(), QStringLiteral("JH-LATER"));
    // Writing to a name that already exists returns this message rather than an empty string.
    QCOMPARE(Maintenance::backupSqlite(s.db(), first),
             QStringLiteral("数据备份失败，可能指定目录下已存在相同文件名的数据文件。"));
    QFile f(first);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TstMaintenance::compactionLosesNothing_data()
{
    // An empty name is the row where nothing is made to fail; the others name the step at which
    // compaction is forced to fail.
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
    // The call reports an error exactly when a step was forced to fail.
    QCOMPARE(result.isEmpty(), failingStep.isEmpty());
    // The same fingerprint is expected in every row: a successful compaction keeps the content,
    // and a failed one loses none of it.
    QCOMPARE(fingerprint(live.file), before);
    // No work file is left beside the account set.
    QCOMPARE(QDir(live.dir.path()).entryList({QStringLiteral("*.compact*")}, QDir::Files),
             QStringList());
}

void TstMaintenance::restoreRefusesBadFiles_data()
{
    // Each row names how the file offered for restore is spoiled; "missing" means the file is
    // never created.
    QTest::addColumn<QString>("damage");
    QTest::newRow("text file") << "text";
    QTest::newRow("foreign database") << "foreign";
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("damaged pages") << "damaged";
    // Readable, but SQLite's check reports a hundred lines.
    QTest::newRow("inconsistent indexes") << "indexes";
    QTest::newRow("missing") << "missing";
}

void TstMaintenance::restoreRefusesBadFiles()
{
    QFETCH(QString, damage);
    // live is the set that must survive untouched; other supplies a good backup to spoil, and bad
    // is written into other's folder so live's folder holds only live's own files.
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
            // A valid SQLite file whose only table is unrelated to an account set.
            QSqlDatabase db = Db::createSqlite(name, bad);
            Db::exec(db, QStringLiteral("CREATE TABLE Notes (x INTEGER)"));
        }
        Db::close(name);
    } else if (damage == QLatin1String("indexes")) {
        // Two indexes trade their pages: every row is then missing from its index.
        QVERIFY(QFile::copy(other.file, bad));
        const QString name = QStringLiteral("spoil");
        {
            QSqlDatabase db = Db::open(name, ConnectionSpec::sqlite(bad));
            for (const char *sql :
                 {"CREATE TABLE Spoil1 (x INTEGER)", "CREATE INDEX ix_spoil1 ON Spoil1 (x)",
                  "CREATE TABLE Spoil2 (y INTEGER)", "CREATE INDEX ix_spoil2 ON Spoil2 (y)"})
                Db::exec(db, QString::fromLatin1(sql));
            // The recursive query fills Spoil1 with 1 to 300, and Spoil2 then receives 1001 to
            // 1300, so no value can be found in the other table's index once the two are swapped.
            Db::exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                                        " WHERE i < 300) INSERT INTO Spoil1 SELECT i FROM n"));
            Db::exec(db, QStringLiteral("INSERT INTO Spoil2 SELECT x + 1000 FROM Spoil1"));
            const int r1 = count(db, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'ix_spoil1'"));
            const int r2 = count(db, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'ix_spoil2'"));
            // writable_schema allows sqlite_master to be updated directly; swapping the two
            // rootpage numbers points each index at the other's b-tree without changing any row.
            Db::exec(db, QStringLiteral("PRAGMA writable_schema=ON"));
            Db::exec(db, QStringLiteral("UPDATE sqlite_master SET rootpage = ? WHERE name = 'ix_spoil1'"), {r2});
            Db::exec(db, QStringLiteral("UPDATE sqlite_master SET rootpage = ? WHERE name = 'ix_spoil2'"), {r1});
        }
        Db::close(name);
    } else if (damage != QLatin1String("missing")) {
        QFile src(other.file);
        QVERIFY(src.open(QIODevice::ReadOnly));
        QByteArray bytes = src.readAll();
        // Truncation keeps only the first half of the bytes.
        if (damage == QLatin1String("truncated"))
            bytes.truncate(bytes.size() / 2);
        else
            for (qsizetype i = 4096 * 3; i < bytes.size(); i += 4096)
                std::fill(bytes.begin() + i, bytes.begin() + qMin(i + 200, bytes.size()), '\xA5');
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The messages name the chosen file (never a work copy) in a line or two, whatever SQLite
    // reported.
    for (const QString &why : {Maintenance::checkRestoreFile(bad),
                               Maintenance::restoreSqlite(live.file, bad)}) {
        // Both the early check and the restore itself must refuse the file.
        QVERIFY(!why.isEmpty());
        // A missing file is left out of the path check.
        if (damage != QLatin1String("missing"))
            QVERIFY2(why.contains(QDir::toNativeSeparators(bad)), qPrintable(why));
        // No work-copy names may appear, only the chosen file.
        QVERIFY2(!why.contains(QLatin1String("restore-check")) && !why.contains(QLatin1String(".restoring")),
                 qPrintable(why));
        // At most one newline, so the message is one or two lines.
        QVERIFY2(why.count(QLatin1Char('\n')) <= 1, qPrintable(why));
        // Fails on any run of three or more Latin letters unless a closing ” follows it before any
        // opening “, so English text is allowed only inside quotes, such as a quoted file path.
        QVERIFY2(!why.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}(?![^“]*”)"))),
                 qPrintable(why));
    }
    // Whatever the damage, the live set keeps its content and no work files are left beside it.
    QCOMPARE(fingerprint(live.file), before);
    QCOMPARE(QDir(live.dir.path()).entryList({QStringLiteral("*.restoring*"),
                                              QStringLiteral("*.before-restore")}, QDir::Files),
             QStringList());
}

void TstMaintenance::restoreFailingStepKeepsSet_data()
{
    QTest::addColumn<QString>("failingStep");
    QTest::newRow("succeeds") << QString();
    // Each name is a restore step forced to fail; the empty row lets the restore succeed.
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
            // The backup now has three bills, JH1, JH2 and JH3, so its fingerprint differs from
            // live's.
            addBill(db, QStringLiteral("JH3"));
        }
        Db::close(name);
    }
    const QString before = fingerprint(live.file);
    const QString restored = fingerprint(backup.file);
    QVERIFY(before != restored);
    // The backup passes the check before any failure is armed, so a refusal from the later call
    // comes only from the forced step.
    QCOMPARE(Maintenance::checkRestoreFile(backup.file), QString());
    Maintenance::failAtStepForTesting(failingStep);
    const QString result = Maintenance::restoreSqlite(live.file, backup.file);
    QCOMPARE(result.isEmpty(), failingStep.isEmpty());
    // Success leaves live holding the backup's content; a failure at any step leaves live's own
    // content.
    QCOMPARE(fingerprint(live.file), failingStep.isEmpty() ? restored : before);
    QCOMPARE(QDir(live.dir.path()).entryList({QStringLiteral("*.restoring*"),
                                              QStringLiteral("*.before-restore")}, QDir::Files),
             QStringList());
}

// Another program still has the backup open: what it committed is in the -wal beside the file
// and must be restored too. The source stays as it was for that program.
void TstMaintenance::restoreReadsSourceStillOpenElsewhere()
{
    LiveFile live;
    LiveFile backup;
    const QString other = QStringLiteral("other-program");
    {
        // This connection stays open through the restore; the bill it commits is still in the -wal
        // file, as the size check shows, so the restore has to read the committed state from
        // there.
        QSqlDatabase db = Db::open(other, ConnectionSpec::sqlite(backup.file));
        addBill(db, QStringLiteral("JH-IN-WAL"));
        QVERIFY(QFileInfo(backup.file + QStringLiteral("-wal")).size() > 0);
        QCOMPARE(Maintenance::checkRestoreFile(backup.file), QString());
        QCOMPARE(Maintenance::restoreSqlite(live.file, backup.file), QString());
        // The other program goes on with its file.
        addBill(db, QStringLiteral("JH-LATER"));
        // Four bills are JH1, JH2, JH-IN-WAL and JH-LATER, so the other program's file still works
        // and still accepts commits after the restore.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CKJH")), 4);
    }
    Db::close(other);
    // BillCode order puts "JH-IN-WAL" before "JH1" because '-' sorts before '1'. The first three
    // fields would be "JH-IN-WAL,JH-LATER,JH1" if the later bill had reached the restored set, so
    // this also shows it did not.
    QCOMPARE(fingerprint(live.file).section(QLatin1Char(','), 0, 2),
             QStringLiteral("JH-IN-WAL,JH1,JH2"));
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
    // DemoShop content already holds goods, accounts and operators, unlike the bare account set
    // used above.
    TestDb::Scratch s(Engine(engine), QStringLiteral("init"), TestDb::Content::DemoShop);
    const QSqlDatabase db = s.db();
    addBill(db, QStringLiteral("JH1"));
    Db::exec(db, QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount)"
                                " VALUES (1, 'S1', '红', 'M', 3)"));
    // Every account opens with 500 and has moved 100 (a hand-made movement, not a bill's).
    Db::exec(db, QStringLiteral("UPDATE ZlBank SET BankInitMoney = 500, BankMoney = 100"));
    // Taken before emptying, to show later that the operators were kept.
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
    // With the bills gone nothing has moved: each account holds its opening amount, and the
    // program's own check of the accounts against the bills finds nothing.
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM ZlBank")) > 0);
    // Together with the next check this pins every account at BankMoney 0 and BankInitMoney 500.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM ZlBank WHERE BankMoney <> 0")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM ZlBank WHERE BankMoney + BankInitMoney <> 500")), 0);
    QCOMPARE(AccountReports::mismatchText(AccountReports::bankMismatches(db)), QString());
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
    // An empty selection is refused with a message rather than being treated as nothing to do.
    QCOMPARE(Initialisation::run(db, {}), QStringLiteral("至少要选中列表中的一个项目。"));
    // A failure after the lines are gone (the header table cannot be emptied) takes nothing.
    Db::exec(db, QStringLiteral("ALTER TABLE ZlBank RENAME COLUMN BankMoney TO Gone"));
    // The DbError escapes from run instead of coming back as text; the counts after it show the
    // lines were restored along with the headers.
    QVERIFY_THROWS_EXCEPTION(DbError, Initialisation::run(db, {QStringLiteral("bills")}));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CKJH")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CKJH_2")), 1);
}

void TstMaintenance::initialisationRefusalNamesWhatUsesIt_data()
{
    TestDb::addEngineColumn();
    TestDb::addEngineRows();
}

// The refusal says, in the operator's words, what still uses the chosen list and which item to
// choose with it; no table name.
void TstMaintenance::initialisationRefusalNamesWhatUsesIt()
{
    QFETCH(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("initwhy"), TestDb::Content::DemoShop);
    const QSqlDatabase db = s.db();
    addBill(db, QStringLiteral("JH1"));
    // Each case pairs one key chosen alone with the exact refusal text expected for it.
    const struct
    {
        const char *key;
        const char *expected;
    } cases[] = {
        {"ZlSpInfo", "“清空商品资料表（含颜色尺码条码）”不能单独清空：单据中还有记录用到它，"
                     "请同时选中“清空所有单据（含明细）、库存、期初账款，银行帐户余额回到期初”。"},
        {"ZlSpColor", "“清空商品颜色表”不能单独清空：商品的颜色尺码条码中还有记录用到它，"
                      "请同时选中“清空商品资料表（含颜色尺码条码）”。"},
        {"ZlCustomClass", "“清空往来单位分类表”不能单独清空：往来单位中还有记录用到它，"
                          "请同时选中“清空往来单位表”。"},
    };
    for (const auto &c : cases) {
        // refusal is asked directly, with only the one key chosen.
        const QString why = Initialisation::refusal(db, {QString::fromLatin1(c.key)});
        QCOMPARE(why, QString::fromUtf8(c.expected));
        // No Latin letter at all may appear, so no table name reaches the operator.
        QVERIFY(!why.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))));
    }
}

// Creates a main function with a QCoreApplication and no GUI; the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstMaintenance)
#include "tst_maintenance.moc"
