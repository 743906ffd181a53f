/*
 * Checks that Db::pgConnectOptions turns a ConnectionSpec into options that libpq parses into just
 * the chosen sslmode, the CA path (only in the verifying rows here) and a fixed set of timing
 * keys, once the driver has turned each ';' into a space. CA paths that cannot survive that turn
 * make it throw a DbError. The tests also check that SslMode names round-trip and that a misspelt
 * mode from the settings falls back to verify-full. The server tests run only when both the test
 * server and its CA are configured, and each opens a named connection per data row.
 */
#include "core/app/syssettings.h"
#include "core/data/accountsets.h"
#include "core/data/database.h"
#include "testdb.h"

#include <QTemporaryDir>
#include <QTest>

#include <libpq-fe.h>

// Encrypted connections to the server: the SSL mode and CA file reach libpq as exactly the
// values chosen, whatever the CA path holds; they are kept in the settings; and against the
// test server (SSL on, its own CA) `require` encrypts without a CA, `verify-full` with the right
// CA connects, and a wrong or missing CA is refused with a message naming the file.
class TstSslConnect : public QObject
{
    Q_OBJECT

private slots:
    void optionsCarryOnlyTheirValues_data();
    void optionsCarryOnlyTheirValues();
    void pathTheDriverCannotCarryIsRefused_data();
    void pathTheDriverCannotCarryIsRefused();
    void modeNamesRoundTrip();
    void settingsKeepModeAndCaFile();
    void serverConnects_data();
    void serverConnects();
    void serverRefuses_data();
    void serverRefuses();
};

namespace {

// What libpq reads from the options, after the driver has turned its ';' into spaces.
QMap<QString, QString> asLibpqReadsThem(const QString &options)
{
    // The ';' to space step mirrors the driver. A ';' inside a value would become a separator
    // here, which is why such paths are refused further down.
    QString conninfo = options;
    conninfo.replace(QLatin1Char(';'), QLatin1Char(' '));
    char *error = nullptr;
    // PQconninfoParse only parses and never connects. On a syntax error it returns null and sets
    // error, which must be released with PQfreemem.
    PQconninfoOption *parsed = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    QMap<QString, QString> values;
    if (!parsed) {
        // The '!' prefix keeps this marker apart from every libpq keyword, so the caller can test
        // for it with contains().
        values.insert(QStringLiteral("!error"), QString::fromUtf8(error));
        PQfreemem(error);
        return values;
    }
    // The option array ends at an entry with a null keyword. Options that were not given have a
    // null val and stay out of the map, so the map holds only what the string set.
    for (PQconninfoOption *o = parsed; o->keyword; ++o)
        if (o->val)
            values.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(parsed);
    return values;
}

ConnectionSpec serverSpec(SslMode mode, const QString &ca)
{
    // This starts from the real server spec against the "postgres" database. The mode and CA are
    // overwritten afterwards, so whatever AccountSets::serverSpec chose for them does not matter.
    ConnectionSpec s = AccountSets::serverSpec(TestDb::pgServer(), QStringLiteral("postgres"));
    s.sslMode = mode;
    s.sslRootCert = ca;
    return s;
}

bool sslOnServer()
{
    // A reachable server without MIRELO_TEST_PG_CA is not enough, and the SSL server tests skip in
    // that case.
    return TestDb::pgAvailable() && !qEnvironmentVariable("MIRELO_TEST_PG_CA").isEmpty();
}

} // namespace

void TstSslConnect::optionsCarryOnlyTheirValues_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("ca");
    QTest::addColumn<QString>("expectedCa"); // empty: no sslrootcert at all
    const int full = int(SslMode::VerifyFull);
    QTest::newRow("disable") << int(SslMode::Disable) << QString() << QString();
    // require encrypts without verifying, so a given CA path is dropped rather than passed
    // through.
    QTest::newRow("require ignores a CA") << int(SslMode::Require) << QStringLiteral("/x/ca.crt")
                                          << QString();
    QTest::newRow("verify-ca") << int(SslMode::VerifyCa) << QStringLiteral("/etc/mirelo/ca.crt")
                               << QStringLiteral("/etc/mirelo/ca.crt");
    QTest::newRow("spaces") << full << QStringLiteral("/home/店长/总部 证书/ca.crt")
                            << QStringLiteral("/home/店长/总部 证书/ca.crt");
    QTest::newRow("windows path") << full << QStringLiteral("C:\\证书\\ca.crt")
                                  << QStringLiteral("C:\\证书\\ca.crt");
    // These values hold quotes, spaces, '=' and keyword-like text. Each expects the whole string
    // back as one sslrootcert, with sslmode still verify-full as checked below.
    QTest::newRow("quote turns mode off") << full << QStringLiteral("x' sslmode='disable")
                                          << QStringLiteral("x' sslmode='disable");
    QTest::newRow("equals and a key") << full << QStringLiteral("a sslmode=disable host=evil")
                                      << QStringLiteral("a sslmode=disable host=evil");
    // A trailing backslash must not escape the closing quote of the value.
    QTest::newRow("trailing backslash") << full << QStringLiteral("ca\\")
                                        << QStringLiteral("ca\\");
}

void TstSslConnect::optionsCarryOnlyTheirValues()
{
    QFETCH(int, mode);
    QFETCH(QString, ca);
    QFETCH(QString, expectedCa);
    ConnectionSpec spec = serverSpec(SslMode(mode), ca);
    const QMap<QString, QString> read = asLibpqReadsThem(Db::pgConnectOptions(spec));
    // On a parse failure, the failure message is libpq's own error text.
    QVERIFY2(!read.contains(QStringLiteral("!error")), qPrintable(read.value(QStringLiteral("!error"))));
    // The mode is compared against Db::sslModeName, so the option name and the stored name can
    // never disagree.
    QCOMPARE(read.value(QStringLiteral("sslmode")), Db::sslModeName(SslMode(mode)));
    QCOMPARE(read.value(QStringLiteral("sslrootcert")), expectedCa);
    // A link that drops silently is noticed: keepalives and the kernel's limit on unanswered data.
    const QMap<QString, QString> timing{{QStringLiteral("connect_timeout"), QStringLiteral("5")},
                                        {QStringLiteral("keepalives"), QStringLiteral("1")},
                                        {QStringLiteral("keepalives_idle"), QStringLiteral("10")},
                                        {QStringLiteral("keepalives_interval"), QStringLiteral("5")},
                                        {QStringLiteral("keepalives_count"), QStringLiteral("3")},
                                        {QStringLiteral("tcp_user_timeout"), QStringLiteral("15000")}};
    for (auto it = timing.cbegin(); it != timing.cend(); ++it)
        QCOMPARE(read.value(it.key()), it.value());
    // Nothing else: host, user, database and password go to the driver apart.
    QStringList keys = read.keys();
    keys.removeAll(QStringLiteral("sslmode"));
    keys.removeAll(QStringLiteral("sslrootcert"));
    for (auto it = timing.cbegin(); it != timing.cend(); ++it)
        keys.removeAll(it.key());
    QCOMPARE(keys, QStringList());
}

void TstSslConnect::pathTheDriverCannotCarryIsRefused_data()
{
    QTest::addColumn<QString>("ca");
    // After the driver's ';' to space step, this path would split into a separate sslmode=disable
    // option.
    QTest::newRow("semicolon") << QStringLiteral("/x/a;sslmode=disable");
    QTest::newRow("line break") << QStringLiteral("/x/a\nb.crt");
}

void TstSslConnect::pathTheDriverCannotCarryIsRefused()
{
    QFETCH(QString, ca);
    try {
        // The throw must come from building the options, before any connection is tried.
        Db::pgConnectOptions(serverSpec(SslMode::VerifyFull, ca));
        QFAIL("the path was taken");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("CA 证书文件")), qPrintable(e.text()));
    }
}

void TstSslConnect::modeNamesRoundTrip()
{
    for (SslMode m : {SslMode::Disable, SslMode::Prefer, SslMode::Require, SslMode::VerifyCa, SslMode::VerifyFull})
        QCOMPARE(Db::sslModeFromName(Db::sslModeName(m)), std::optional<SslMode>(m));
    // "allow" is a libpq mode that has no SslMode value, so it reads as nullopt.
    QCOMPARE(Db::sslModeFromName(QStringLiteral("allow")), std::nullopt);
    // A mode nobody can read from the settings verifies everything.
    SysSettings::ServerConfig cfg;
    // The misspelt name cannot be read and so falls back to the strictest mode.
    cfg.sslMode = QStringLiteral("verify-fll");
    QCOMPARE(AccountSets::serverSpec(cfg, QStringLiteral("x")).sslMode, SslMode::VerifyFull);
}

void TstSslConnect::settingsKeepModeAndCaFile()
{
    // The directory and the files written into it are removed when the test ends.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("SysSet.ini"));
    QVERIFY(SysSettings::createDefaultFile(ini));
    // A file without the choice keeps libpq's default: encrypted when the server offers it.
    QCOMPARE(SysSettings::readServerConfig(ini).sslMode, QStringLiteral("prefer"));
    SysSettings::ServerConfig cfg;
    cfg.serverIP = QStringLiteral("hq.example.cn");
    cfg.password = QStringLiteral("s3cret-密码");
    cfg.sslMode = QStringLiteral("verify-full");
    cfg.sslRootCert = QStringLiteral("/home/店长/ca.crt");
    QVERIFY(SysSettings::writeServerConfig(ini, cfg));
    const SysSettings::ServerConfig back = SysSettings::readServerConfig(ini);
    QCOMPARE(back.sslMode, cfg.sslMode);
    QCOMPARE(back.sslRootCert, cfg.sslRootCert);
    QCOMPARE(back.password, cfg.password);
    // The password is not in the settings file, and its own file is the user's alone.
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Only the ASCII part of the password is searched for, in the raw bytes of the ini file.
    QVERIFY(!f.readAll().contains("s3cret"));
    const QFile::Permissions p = QFile::permissions(SysSettings::serverPasswordPath(ini));
    // Masking out the group and other read and write bits must leave no permission at all.
    QCOMPARE(p & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
}

void TstSslConnect::serverConnects_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("withCa");
    QTest::addColumn<bool>("encrypted");
    QTest::newRow("disable") << int(SslMode::Disable) << false << false;
    QTest::newRow("require without a CA") << int(SslMode::Require) << false << true;
    QTest::newRow("verify-ca") << int(SslMode::VerifyCa) << true << true;
    QTest::newRow("verify-full") << int(SslMode::VerifyFull) << true << true;
}

void TstSslConnect::serverConnects()
{
    if (!sslOnServer())
        QSKIP("needs the throwaway server with SSL (MIRELO_TEST_PG, MIRELO_TEST_PG_CA)");
    QFETCH(int, mode);
    QFETCH(bool, withCa);
    QFETCH(bool, encrypted);
    // Rows without a CA pass an empty path.
    const QString ca = withCa ? qEnvironmentVariable("MIRELO_TEST_PG_CA") : QString();
    const Db::OwnConnection c(QStringLiteral("ssl-ok"), serverSpec(SslMode(mode), ca));
    // pg_stat_ssl has one row per backend. pg_backend_pid() picks this connection's own row.
    QCOMPARE(Db::scalar(c.db(), QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()"))
                 .toBool(),
             encrypted);
    // A worker's connection opened from this one is encrypted the same way.
    const ConnectionSpec again = Db::specOf(c.db());
    QCOMPARE(int(again.sslMode), mode);
    if (withCa)
        QCOMPARE(again.sslRootCert, ca);
}

void TstSslConnect::serverRefuses_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("ca");
    QTest::addColumn<QString>("message");
    // The wrong CA path comes from the environment, so its text is only known at run time.
    const QString other = qEnvironmentVariable("MIRELO_TEST_PG_OTHER_CA");
    const QString missing = QStringLiteral("/nonexistent/总部/ca.crt");
    // Both expected messages fix the server host as 127.0.0.1.
    QTest::newRow("verify-full, another CA")
        << int(SslMode::VerifyFull) << other
        << QStringLiteral("服务器 127.0.0.1 的证书未通过验证：它不是由 CA 证书文件“%1”签发的").arg(other);
    QTest::newRow("verify-ca, another CA")
        << int(SslMode::VerifyCa) << other
        << QStringLiteral("服务器 127.0.0.1 的证书未通过验证：它不是由 CA 证书文件“%1”签发的").arg(other);
    QTest::newRow("verify-full, no such file")
        << int(SslMode::VerifyFull) << missing
        << QStringLiteral("找不到 CA 证书文件“%1”").arg(missing);
}

void TstSslConnect::serverRefuses()
{
    if (!sslOnServer())
        QSKIP("needs the throwaway server with SSL (MIRELO_TEST_PG, MIRELO_TEST_PG_CA)");
    QFETCH(int, mode);
    QFETCH(QString, ca);
    QFETCH(QString, message);
    try {
        const Db::OwnConnection c(QStringLiteral("ssl-refused"), serverSpec(SslMode(mode), ca));
        QFAIL("the connection was made");
    } catch (const DbError &e) {
        // startsWith lets further detail follow the expected message.
        QVERIFY2(e.text().startsWith(message), qPrintable(e.text()));
    }
    // A refused connection must leave no connection registered under its name.
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("ssl-refused")));
}

QTEST_GUILESS_MAIN(TstSslConnect)
#include "tst_sslconnect.moc"
