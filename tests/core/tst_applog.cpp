// The log file: what reaches it (database errors with their statement, start-up and login
// facts), what never does (passwords typed, bound values, stored hashes, a connection's
// password), its rotation and its owner-only mode.
#include "core/app/credentials.h"
#include "core/app/loginservice.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/util/applog.h"
#include "core/util/ownerfiles.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Each test runs in a fresh home: init installs the log there and cleanup removes it again, so
// log() reads only what the current test wrote.
class TstAppLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // AppLog::uninstall comes before m_home.reset(), so the log stops writing before the home
    // folder it points into is destroyed.
    void cleanup();
    void categoriesReachTheFile();
    void rotatesAtTheLimit();
    // The comma operator runs both calls in order: the engine column first, then one row per
    // engine.
    void databaseErrorsAreLogged_data() { TestDb::addEngineColumn(), TestDb::addEngineRows(); }
    void databaseErrorsAreLogged();
    void connectionErrorsLogNoPassword_data();
    void connectionErrorsLogNoPassword();
    void loginsLogNoPassword_data() { TestDb::addEngineColumn(), TestDb::addEngineRows(); }
    void loginsLogNoPassword();
    void scrubbed_data();
    void scrubbed();

private:
    // Returns the whole current log file, or an empty string if it cannot be opened.
    QString log() const;
    std::unique_ptr<TestHome> m_home;
};

namespace {

// The value is distinctive, so finding it in the log cannot happen by chance.
const QString Secret = QStringLiteral("Pw-sekret-4711");

QString read(const QString &file)
{
    QFile f(file);
    // A missing or unreadable file reads as empty text, so the checks for absent text still pass
    // on it.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Read and write for the owner, nothing for group and others (Qt adds the "user" bits of the
// user running the test, who is the owner: leave those out).
bool ownerOnly(const QString &file)
{
    const auto user = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    // Masks out the running user's bits, then requires exactly OwnerFiles::OwnerOnly, so any group
    // or other bit fails the check.
    return (QFile::permissions(file) & ~user) == OwnerFiles::OwnerOnly;
}

} // namespace

void TstAppLog::init()
{
    m_home = std::make_unique<TestHome>();
    QVERIFY(AppLog::install(m_home->path()));
}

void TstAppLog::cleanup()
{
    AppLog::uninstall();
    m_home.reset();
}

QString TstAppLog::log() const
{
    return read(AppLog::filePath(m_home->path()));
}

void TstAppLog::categoriesReachTheFile()
{
    qCWarning(lcDb) << "db fact";
    qCInfo(lcApp) << "app fact";
    const QString text = log();
    // Each entry is "level category: message" and ends with a newline. Here lcDb appears as
    // mirelo.db and lcApp as mirelo.app.
    QVERIFY2(text.contains(QStringLiteral("warning mirelo.db: db fact\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("info mirelo.app: app fact\n")), qPrintable(text));
    QVERIFY(ownerOnly(AppLog::filePath(m_home->path())));
}

void TstAppLog::rotatesAtTheLimit()
{
    const qint64 limit = 1000;
    // Installs again with a 1000-byte limit, so 100 short lines force several rotations.
    QVERIFY(AppLog::install(m_home->path(), limit));
    for (int i = 1; i <= 100; ++i)
        qCInfo(lcApp).noquote() << QStringLiteral("line %1").arg(i, 3, 10, QLatin1Char('0'));
    const QString base = AppLog::filePath(m_home->path());
    // Two older files are kept. A missing .3 shows that anything older is dropped rather than kept
    // as a third copy.
    const QStringList files{base, base + QStringLiteral(".1"), base + QStringLiteral(".2")};
    for (const QString &f : files) {
        QVERIFY2(QFile::exists(f), qPrintable(f));
        QVERIFY(QFileInfo(f).size() <= limit);
        QVERIFY(ownerOnly(f));
    }
    QVERIFY(!QFile::exists(base + QStringLiteral(".3")));
    // Newest in the file itself, the one before in .1, the first lines dropped.
    QVERIFY(read(base).contains(QStringLiteral("line 100\n")));
    QVERIFY(!read(base).contains(QStringLiteral("line 001\n")));
    const QString older = read(base + QStringLiteral(".1"));
    // The .1 file must hold lines, but not the newest one, which only the current file has.
    QVERIFY(!older.isEmpty() && !older.contains(QStringLiteral("line 100\n")));
    QVERIFY(!read(base + QStringLiteral(".2")).contains(QStringLiteral("line 001\n")));
}

void TstAppLog::databaseErrorsAreLogged()
{
    QFETCH(int, engine);
    TestDb::Scratch scratch(Engine(engine), QStringLiteral("applog"));
    QString text;
    try {
        // The value is bound, not written into the SQL, so the test can check that bound values
        // never reach the log.
        Db::exec(scratch.db(), QStringLiteral("SELECT Nope FROM NoSuchTable WHERE X = ?"),
                 {QStringLiteral("bound-value-9931")});
        QFAIL("no error");
    } catch (const DbError &e) {
        text = e.text();
    }
    const QString l = log();
    // The log line is the statement with its placeholder, then " failed: ", then the same error
    // text the exception carries.
    QVERIFY2(
        l.contains(QStringLiteral("mirelo.db: SELECT Nope FROM NoSuchTable WHERE X = ? failed: ") +
                   text),
        qPrintable(l));
    QVERIFY(!l.contains(QStringLiteral("bound-value-9931")));
}

// A connection that fails, with a password given: the log says where and why, never the
// password.
void TstAppLog::connectionErrorsLogNoPassword_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("database"); // the SQLite file's content, or the server database
    QTest::addColumn<int>("port");         // 0: the test server's
    QTest::newRow("missing file") << QStringLiteral("opening SQLite file") << false << QString()
                                  << 0;
    QTest::newRow("not a database")
        << QStringLiteral("opening SQLite file") << false << QStringLiteral("plain text") << 0;
    // The server rows are only added when a PostgreSQL test server is configured.
    if (!TestDb::pgAvailable())
        return;
    QTest::newRow("no such server database") << QStringLiteral("connecting to PostgreSQL") << true
                                             << QStringLiteral("mirelo_t_none") << 0;
    // Nothing listens on port 1 of this machine.
    QTest::newRow("no server") << QStringLiteral("connecting to PostgreSQL") << true
                               << QStringLiteral("postgres") << 1;
}

void TstAppLog::connectionErrorsLogNoPassword()
{
    QFETCH(QString, place);
    QFETCH(bool, server);
    QFETCH(QString, database);
    QFETCH(int, port);
    ConnectionSpec spec;
    if (server) {
        const SysSettings::ServerConfig cfg = TestDb::pgServer();
        spec.engine = Engine::PostgreSQL;
        spec.host = cfg.serverIP;
        // A port of 0 in the row means the test server's own port is used.
        spec.port = port ? port : cfg.serverPort.toInt();
        spec.user = cfg.loginNetName;
        spec.database = database;
    } else {
        spec.file = m_home->path() + QStringLiteral("x.db");
        // The file is only written when the row gives content. In the "missing file" row it is
        // never created.
        if (!database.isEmpty()) {
            QFile f(spec.file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(database.toUtf8());
        }
    }
    // The password is set for SQLite too, so the check also covers connections that never use it.
    spec.password = Secret;
    QString text;
    try {
        Db::open(QStringLiteral("applog"), spec);
        QFAIL("connected");
    } catch (const DbError &e) {
        text = e.text();
    }
    const QString l = log();
    QVERIFY2(l.contains(place) && l.contains(QStringLiteral("failed: ") + text), qPrintable(l));
    QVERIFY2(!l.contains(Secret), qPrintable(l));
}

void TstAppLog::loginsLogNoPassword()
{
    QFETCH(int, engine);
    TestDb::Scratch scratch(Engine(engine), QStringLiteral("applog"));
    const QSqlDatabase db = scratch.db();
    AccountTemplate::build(db);
    QVERIFY(Credentials::setPassword(db, QStringLiteral("admin"), Secret));
    // The stored hash is read out so the test can check that it never appears in the log either.
    const QString hash = Db::scalar(db, QStringLiteral("SELECT UserPassWord FROM ZlUserInfo"
                                                       " WHERE UserCode = 'admin'"))
                             .toString();
    QVERIFY(!hash.isEmpty());
    const QString wrong = QStringLiteral("Wrong-pw-0815");
    QCOMPARE(LoginService::check(db, QStringLiteral("admin"), QStringLiteral("系统管理员"), wrong),
             LoginService::Result::WrongPassword);
    QCOMPARE(LoginService::check(db, QStringLiteral("admin"), QStringLiteral("系统管理员"), Secret),
             LoginService::Result::Ok);
    // A database error in the middle of a login.
    Db::exec(db, QStringLiteral("DROP TABLE ZlUserInfo"));
    QVERIFY_THROWS_EXCEPTION(
        DbError, LoginService::check(db, QStringLiteral("admin"), QStringLiteral("x"), Secret));
    const QString l = log();
    QVERIFY2(l.contains(QStringLiteral("login refused for operator admin (wrong password)")),
             qPrintable(l));
    QVERIFY2(l.contains(QStringLiteral("operator admin logged in")), qPrintable(l));
    QVERIFY2(l.contains(QStringLiteral("FROM ZlUserInfo WHERE UserCode = ? LIMIT 1 failed")),
             qPrintable(l));
    // The typed passwords (right and wrong) and the stored hash must all be absent.
    for (const QString &never : {Secret, wrong, hash})
        QVERIFY2(!l.contains(never), qPrintable(never));
}

void TstAppLog::scrubbed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logged");
    // Only the value after "password=" is replaced; the keys around it are kept.
    QTest::newRow("connection string") << QStringLiteral("host=h port=5 password=abc user=u")
                                       << QStringLiteral("host=h port=5 password=*** user=u");
    // The key is matched in any case. A quoted value, including its quotes and inner spaces,
    // becomes ***.
    QTest::newRow("quoted, any case") << QStringLiteral("PassWord = 'a b c' dbname=x")
                                      << QStringLiteral("PassWord = *** dbname=x");
    // Without "=" after it, the word "password" is left as it is.
    QTest::newRow("nothing to hide") << QStringLiteral("密码错误 password authentication failed")
                                     << QStringLiteral("密码错误 password authentication failed");
}

void TstAppLog::scrubbed()
{
    QFETCH(QString, text);
    QFETCH(QString, logged);
    QCOMPARE(AppLog::scrubbed(text), logged);
    // Besides the function itself, the test checks that a message sent through the log handler
    // comes out scrubbed in the file.
    qCWarning(lcDb).noquote() << text;
    QVERIFY(log().contains(logged));
}

QTEST_MAIN(TstAppLog)
#include "tst_applog.moc"
