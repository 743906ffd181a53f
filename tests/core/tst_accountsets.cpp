// Account sets: create, list, password, delete, their refusals, and the first start of a
// fresh installation; the same on a PostgreSQL server when one is configured.
#include "core/app/appstate.h"
#include "core/data/accountsets.h"
#include "core/data/backup.h"
#include "core/data/database.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

const QString DefaultPwd = QStringLiteral("qz-v.pwd");

// An AccountSets on a private data folder (SQLite) or on the test server (PostgreSQL, with a
// management database of its own that is dropped at the end).
struct Fixture
{
    explicit Fixture(Engine engine)
    {
        if (engine == Engine::SQLite) {
            const QString data = home.path() + QStringLiteral("data/");
            QString error;
            if (!TestDb::installDemo(data, DefaultPwd, &error))
                qFatal("install failed: %s", qPrintable(error));
            sets = std::make_unique<AccountSets>(Edition::Single, data);
            sets->open();
        } else {
            sets = std::make_unique<AccountSets>(Edition::Network, QString(), TestDb::pgServer());
        }
    }
    ~Fixture()
    {
        sets.reset();
        for (const QString &db : serverDatabases)
            TestDb::dropServerDatabase(db);
    }
    TestHome home;
    std::unique_ptr<AccountSets> sets;
    QStringList serverDatabases;
};

QStringList names(const AccountSets &sets)
{
    QStringList out;
    for (const AccountSets::Row &r : sets.list())
        out << r.name;
    return out;
}

} // namespace

class TstAccountSets : public QObject
{
    Q_OBJECT

private slots:
    void freshInstallation();
    void installLeavesExistingDataAlone();
    void createRefusals_data();
    void createRefusals();
    void createPasswordAndDelete();
    void emptyStoredPasswordDeletesWithEmptyAnswer();
    void notSqliteFileIsNotOpened_data();
    void notSqliteFileIsNotOpened();
    void filesAreOwnerOnly();
    void serverCreateListDelete();
};

void TstAccountSets::freshInstallation()
{
    TestHome home;
    const QString data = home.path() + QStringLiteral("data/");
    QVERIFY(!QDir(data).exists());
    QString error;
    QVERIFY2(AccountSets::ensureInstalled(data, DefaultPwd, &error), qPrintable(error));
    QVERIFY(QFile::exists(data + QStringLiteral("MultiDB.db")));
    QVERIFY(QFile::exists(data + DefaultAccountSet + QStringLiteral(".db")));
    // No half-made files are left behind.
    QCOMPARE(QDir(data).entryList({QStringLiteral("*.creating*")}, QDir::Files).size(), 0);
    AccountSets sets(Edition::Single, data);
    sets.open();
    QCOMPARE(names(sets), QStringList{DefaultAccountSet});
    QVERIFY(sets.checkPassword(DefaultAccountSet, DefaultPwd));
    QVERIFY(!sets.checkPassword(DefaultAccountSet, QStringLiteral("wrong")));
}

void TstAccountSets::installLeavesExistingDataAlone()
{
    TestHome home;
    const QString data = home.path() + QStringLiteral("data/");
    QDir().mkpath(data);
    // A damaged installation (an account set but no management file) is not "fresh": it is
    // left as it is so that start-up reports the missing management file.
    QFile f(data + QStringLiteral("公司A.db"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QString error;
    QVERIFY(AccountSets::ensureInstalled(data, DefaultPwd, &error));
    QVERIFY(!QFile::exists(data + QStringLiteral("MultiDB.db")));
}

void TstAccountSets::createRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");
    using S = AccountSets::CreateStatus;
    QTest::newRow("empty") << QStringLiteral("   ") << int(S::EmptyName);
    QTest::newRow("demo name") << QStringLiteral("mrsale.mdb") << int(S::DemoName);
    QTest::newRow("demo stem") << QStringLiteral("MrSale") << int(S::DemoName);
    QTest::newRow("existing") << DefaultAccountSet << int(S::Exists);
    QTest::newRow("management file") << QStringLiteral("multidb") << int(S::Exists);
    QTest::newRow("slash") << QStringLiteral("a/b") << int(S::InvalidName);
    QTest::newRow("backslash") << QStringLiteral("a\\b") << int(S::InvalidName);
    QTest::newRow("parent") << QStringLiteral("..") << int(S::InvalidName);
    QTest::newRow("dotdot path") << QStringLiteral("../x") << int(S::InvalidName);
    QTest::newRow("double quote") << QStringLiteral("a\"b") << int(S::InvalidName);
    QTest::newRow("200 characters") << QString(200, QLatin1Char('x')) << int(S::InvalidName);
    QTest::newRow("single quote is fine") << QStringLiteral("O'Brien服饰") << int(S::Ok);
    QTest::newRow("sql text is fine") << QStringLiteral("x'; DROP TABLE MultiDBTable;--")
                                      << int(S::Ok);
}

void TstAccountSets::createRefusals()
{
    QFETCH(QString, name);
    QFETCH(int, status);
    Fixture fx(Engine::SQLite);
    const AccountSets::CreateResult r = fx.sets->create(name, {}, {}, DefaultPwd);
    QCOMPARE(int(r.status), status);
    if (r.status == AccountSets::CreateStatus::InvalidName)
        QVERIFY(!r.detail.isEmpty());
    const QStringList files =
        QDir(fx.home.path() + QStringLiteral("data")).entryList(QDir::Files | QDir::Hidden);
    if (r.status == AccountSets::CreateStatus::Ok) {
        QVERIFY(files.contains(name.trimmed() + QStringLiteral(".db")));
        QCOMPARE(names(*fx.sets).size(), 2);
    } else {
        // Nothing was written anywhere, not even outside data/.
        QCOMPARE(names(*fx.sets), QStringList{DefaultAccountSet});
        QCOMPARE(QDir(fx.home.path()).entryList(QDir::Files).size(), 0);
    }
}

void TstAccountSets::createPasswordAndDelete()
{
    Fixture fx(Engine::SQLite);
    const QString name = QStringLiteral("杭州二店");
    QCOMPARE(int(fx.sets->create(QStringLiteral("  杭州二店 "), QStringLiteral(" secret "),
                                 QStringLiteral("  分店  "), DefaultPwd)
                     .status),
             int(AccountSets::CreateStatus::Ok));
    const QList<AccountSets::Row> rows = fx.sets->list();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const AccountSets::Row &r) { return r.name == name; });
    QVERIFY(row != rows.end());
    QCOMPARE(row->note, QStringLiteral("分店"));
    QVERIFY(QDateTime::fromString(row->created, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
    // The password is kept as a hash, compared after trimming.
    QVERIFY(fx.sets->checkPassword(name, QStringLiteral("secret  ")));
    QVERIFY(!fx.sets->checkPassword(name, DefaultPwd));
    fx.sets->setPassword(name, QStringLiteral("new"));
    QVERIFY(fx.sets->checkPassword(name, QStringLiteral("new")));
    QVERIFY(!fx.sets->checkPassword(name, QStringLiteral("secret")));

    QString error;
    QVERIFY(fx.sets->remove(name, &error));
    QVERIFY(!fx.sets->databaseExists(name));
    QCOMPARE(names(*fx.sets), QStringList{DefaultAccountSet});
    // Same name again is possible once it is gone.
    QCOMPARE(int(fx.sets->create(name, {}, {}, DefaultPwd).status),
             int(AccountSets::CreateStatus::Ok));
    QVERIFY(fx.sets->checkPassword(name, DefaultPwd));
}

void TstAccountSets::emptyStoredPasswordDeletesWithEmptyAnswer()
{
    Fixture fx(Engine::SQLite);
    {
        QSqlDatabase mgmt = Db::open(
            QStringLiteral("raw"),
            ConnectionSpec::sqlite(fx.home.path() + QStringLiteral("data/MultiDB.db")));
        Db::exec(mgmt, QStringLiteral("UPDATE MultiDBTable SET DBPwd = ''"));
    }
    Db::close(QStringLiteral("raw"));
    QVERIFY(fx.sets->checkPassword(DefaultAccountSet, QString()));
    QVERIFY(!fx.sets->checkPassword(DefaultAccountSet, DefaultPwd));
}

void TstAccountSets::notSqliteFileIsNotOpened_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text") << QByteArray(4096, 'x');
    // SQLite takes an empty or short file for a new database and would write into it.
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("half a header") << QByteArray("SQLite for");
    QTest::newRow("header without the rest") << QByteArray("SQLite format 3\0", 16);
}

void TstAccountSets::notSqliteFileIsNotOpened()
{
    QFETCH(QByteArray, content);
    TestHome home;
    const QString file = home.path() + QStringLiteral("junk.db");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QVERIFY_THROWS_EXCEPTION(DbError,
                             Db::open(QStringLiteral("junk"), ConnectionSpec::sqlite(file)));
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("junk")));
    // The file is untouched and nothing was made beside it.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
    QCOMPARE(QDir(home.path()).entryList(QDir::Files), QStringList{QStringLiteral("junk.db")});
}

void TstAccountSets::filesAreOwnerOnly()
{
#ifndef Q_OS_UNIX
    QSKIP("file modes are a POSIX matter");
#else
    // Account sets, the management file, their -wal/-shm files and backups are readable by
    // the owner only, whatever the umask says.
    // The "User" bits repeat the owner's for the running user; the mode is the rest.
    auto mode = [](const QString &path) {
        return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    TestHome home;
    const QString data = home.path() + QStringLiteral("data/");
    QString error;
    QVERIFY2(AccountSets::ensureInstalled(data, DefaultPwd, &error), qPrintable(error));
    QCOMPARE(mode(data + AccountSets::ManagementFile), owner);
    const QString set = data + DefaultAccountSet + QStringLiteral(".db");
    QCOMPARE(mode(set), owner);
    AccountSets sets(Edition::Single, data);
    sets.open();
    QCOMPARE(int(sets.create(QStringLiteral("公司B"), {}, {}, DefaultPwd).status),
             int(AccountSets::CreateStatus::Ok));
    QCOMPARE(mode(data + QStringLiteral("公司B.db")), owner);
    {
        // While in use: the write-ahead log and the shared-memory file.
        QSqlDatabase db = Db::open(QStringLiteral("modes"), ConnectionSpec::sqlite(set));
        Db::exec(db, QStringLiteral("UPDATE ZlCompany SET CompanyName = 'x'"));
        QVERIFY(QFile::exists(set + QStringLiteral("-wal")));
        QCOMPARE(mode(set + QStringLiteral("-wal")), owner);
        QCOMPARE(mode(set + QStringLiteral("-shm")), owner);
        const QString backup = home.path() + QStringLiteral("Backup/b.db");
        Backup::onlineCopy(db, backup);
        QCOMPARE(mode(backup), owner);
        QVERIFY(QFileInfo(backup).size() > 0);
    }
    Db::close(QStringLiteral("modes"));
#endif
}

void TstAccountSets::serverCreateListDelete()
{
    if (!TestDb::pgAvailable())
        QSKIP("MIRELO_TEST_PG is not set");
    // The server of this test run is shared by the test programs: give the management
    // database a private name by working on a fixture that installs into it only once.
    Fixture fx(Engine::PostgreSQL);
    bool haveMgmt = fx.sets->managementExists();
    if (!haveMgmt) {
        QString error;
        QVERIFY2(fx.sets->installServer(DefaultPwd, &error), qPrintable(error));
    } else {
        fx.sets->open();
    }
    QVERIFY(names(*fx.sets).contains(DefaultAccountSet));
    QVERIFY(fx.sets->databaseExists(DefaultAccountSet));

    const QString name = TestDb::uniqueName(QStringLiteral("测试账套"));
    fx.serverDatabases << name;
    QCOMPARE(int(fx.sets->create(name, QStringLiteral("pw"), {}, DefaultPwd).status),
             int(AccountSets::CreateStatus::Ok));
    QVERIFY(fx.sets->databaseExists(name));
    // A name that differs only in case is taken.
    QCOMPARE(int(fx.sets->create(name.toUpper(), {}, {}, DefaultPwd).status),
             int(AccountSets::CreateStatus::Exists));
    // Server-side names that exist already (the management database itself) are refused.
    QCOMPARE(int(fx.sets->create(QStringLiteral("mutildb"), {}, {}, DefaultPwd).status),
             int(AccountSets::CreateStatus::Exists));
    QVERIFY(fx.sets->checkPassword(name, QStringLiteral("pw")));
    QString error;
    QVERIFY2(fx.sets->remove(name, &error), qPrintable(error));
    QVERIFY(!fx.sets->databaseExists(name));
    QVERIFY(!names(*fx.sets).contains(name));
}

QTEST_GUILESS_MAIN(TstAccountSets)
#include "tst_accountsets.moc"
