/*
 * Exercises SysSettings against a settings file in a fresh TestHome for each slot. It covers
 * creating the default file, reading the startup edition, loading AppState, writing single
 * [SysSet] keys, reading the default account-set password, and reading and writing the server
 * configuration with its separate password file. init creates the TestHome and cleanup destroys
 * it, so no file carries over from one slot to the next. The helpers write and read raw bytes,
 * reduce a file to its non-blank lines with CR removed, and read POSIX permission bits, so tests
 * can compare file contents regardless of line endings. Data-driven slots state their input as raw
 * bytes and their results as differences from the defaults.
 */
#include "core/app/syssettings.h"

#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTest>

#include <sys/stat.h>

#include <memory>

namespace {

// Replaces the whole file. A failed QVERIFY or QCOMPARE returns only from this helper, but the
// failure is still recorded against the running test.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Returns an empty array when the file cannot be opened, so a missing file and an empty file read
// the same here.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Splits on LF, drops one trailing CR from each line and skips lines that are blank after
// trimming. For example, "a\r\n\r\nb\r\n" gives {"a", "b"}. Comparisons therefore ignore line
// endings and blank lines, but not the leading spaces of kept lines.
QStringList fileLines(const QString &path)
{
    QStringList out;
    for (QString line : QString::fromUtf8(readBytes(path)).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            out << line;
    }
    return out;
}

// Permission bits of a file as the system reports them; -1 when it does not exist.
int modeOf(const QString &path)
{
    // stat is used instead of QFileInfo so the raw mode can be compared with an octal value such
    // as 0600.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // Masking with 07777 drops the file-type bits and keeps permission, setuid, setgid and sticky
    // bits: a regular file with mode 0100600 gives 0600.
    return int(st.st_mode & 07777);
}

// These are the non-blank lines createDefaultFile must write, in this order. Other tests copy and
// edit this list to state the file expected after a write. It has no ServerPort line, which
// serverConfigDefaults relies on.
const QStringList NewFileLines = {
    "[FloatSet]", "PriceSet=0.00", "CountSet=0.", "MoneySet=0.00",
    "[SysSet]", "UpdataCnt=0", "SelectPrice=1", "MultiDB=326", "OutIfTip=0", "IfZeroStock=0",
    "NoOutStock=0", "StartWarning=0", "IfLogin=0", "AutoBackup=0", "HelpTip=0", "DBType=326",
    "NoShow0=0", "LastLoginUser=admin",
    "[Servercfg]", "LinkFlag=1", "ServerIP=127.0.0.1", "LoginNetName=postgres", "PWD=",
};

// The settings loadState fills, by name, so that a row can state only what differs.
QMap<QString, QString> loadedFields(const AppState &s)
{
    // Numbers become decimal strings so that one QMap comparison names each differing field.
    // StockWarningPending is included because loadState derives it from StartWarning.
    return {
        {"PriceFormat", s.PriceFormat},
        {"CountFormat", s.CountFormat},
        {"MoneyFormat", s.MoneyFormat},
        {"MultiDB", QString::number(s.MultiDB)},
        {"DBType", QString::number(s.DBType)},
        {"OutIfTip", QString::number(s.OutIfTip)},
        {"IfZeroStock", QString::number(s.IfZeroStock)},
        {"NoOutStock", QString::number(s.NoOutStock)},
        {"StartWarning", QString::number(s.StartWarning)},
        {"IfLogin", QString::number(s.IfLogin)},
        {"AutoBackup", QString::number(s.AutoBackup)},
        {"HelpTip", QString::number(s.HelpTip)},
        {"NoShow0", QString::number(s.NoShow0)},
        {"StockWarningPending", QString::number(s.StockWarningPending)},
        {"LastLoginUser", s.LastLoginUser},
    };
}

} // namespace

// Each slot gets its own TestHome from init. ini() appends the file name directly to that home's
// path, so both SysSettings and the helpers see the same file.
class TestSysSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newFileHasEveryKeyInOrder();
    void newFileLeavesExistingFileAlone();
    void startupEdition_data();
    void startupEdition();
    void loadState_data();
    void loadState();
    void loadStateFromNewFile();
    void writeSysSetKeepsOtherSections();
    void tooLargeFileGivesDefaultsAndStays();
    void defaultAccountSetPassword_data();
    void defaultAccountSetPassword();
    void serverConfigDefaults();
    void serverPasswordStaysOutOfIni();
    void handTypedPasswordMovesOut();

private:
    QString ini() const { return m_home->path() + QStringLiteral("SysSet.ini"); }
    // Held by pointer so cleanup can destroy it before the next slot's init creates a new one.
    std::unique_ptr<TestHome> m_home;
};

void TestSysSettings::init()
{
    m_home = std::make_unique<TestHome>();
}

void TestSysSettings::cleanup()
{
    // Destroying the home here keeps one slot's settings or password file from reaching the next
    // slot.
    m_home.reset();
}

void TestSysSettings::newFileHasEveryKeyInOrder()
{
    QString error;
    // The error text becomes the failure message, so a failed create explains itself.
    QVERIFY2(SysSettings::createDefaultFile(ini(), &error), qPrintable(error));
    // The lines are compared as a list, so a reordered key or section fails even when every key is
    // present.
    QCOMPARE(fileLines(ini()), NewFileLines);
}

void TestSysSettings::newFileLeavesExistingFileAlone()
{
    // The content has CRLF endings and a comment line, and the check is byte for byte.
    // createDefaultFile must therefore report success without rewriting or normalising an existing
    // file.
    const QByteArray mine("[SysSet]\r\nMultiDB=929\r\n; mine\r\n");
    writeBytes(ini(), mine);
    QVERIFY(SysSettings::createDefaultFile(ini()));
    QCOMPARE(readBytes(ini()), mine);

    // Even an empty file is the user's file.
    writeBytes(ini(), QByteArray());
    // Existence, not content, decides: a zero-length file also counts as present and is left
    // empty.
    QVERIFY(SysSettings::createDefaultFile(ini()));
    QCOMPARE(readBytes(ini()), QByteArray());
}

void TestSysSettings::startupEdition_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("multiDB");
    QTest::addColumn<int>("dbType");
    QTest::addColumn<bool>("chooses"); // whether the account-set window is shown

    // A missing file and an empty file both give 326 for both values, and no account-set window is
    // shown.
    QTest::newRow("no file") << false << QByteArray() << 326 << 326 << false;
    QTest::newRow("empty file") << true << QByteArray() << 326 << 326 << false;
    // Only keys under [SysSet] count, so MultiDB and DBType placed under other sections are
    // ignored.
    QTest::newRow("other sections only")
        << true << QByteArray("[FloatSet]\r\nPriceSet=0.00\r\n[Servercfg]\r\nMultiDB=929\r\nDBType=929\r\n")
        << 326 << 326 << false;
    // Section and key names match in any letter case. The absent DBType keeps its default.
    QTest::newRow("lower-case names")
        << true << QByteArray("[sysset]\r\nmultidb=929\r\n") << 929 << 326 << true;
    // DBType 929 with MultiDB 326 is read as written, and still chooses an account set.
    QTest::newRow("network type, single set")
        << true << QByteArray("[SysSet]\r\nDBType=929\r\nMultiDB=326\r\n") << 326 << 929 << true;
    QTest::newRow("both network")
        << true << QByteArray("[SysSet]\r\nMultiDB=929\r\nDBType=929\r\n") << 929 << 929 << true;
    // Values that are not integers, whether text or empty, fall back to the defaults. Across these
    // rows, chooses is true exactly when either value is 929.
    QTest::newRow("garbage values")
        << true << QByteArray("[SysSet]\r\nMultiDB=lots\r\nDBType=\r\n") << 326 << 326 << false;
}

void TestSysSettings::startupEdition()
{
    QFETCH(bool, create);
    QFETCH(QByteArray, content);
    QFETCH(int, multiDB);
    QFETCH(int, dbType);
    QFETCH(bool, chooses);
    // Rows with create false leave the home without a settings file, which tests the missing-file
    // path.
    if (create)
        writeBytes(ini(), content);

    const SysSettings::StartupEdition e = SysSettings::readStartupEdition(ini());
    QCOMPARE(e.multiDB, multiDB);
    QCOMPARE(e.dbType, dbType);
    QCOMPARE(e.choosesAccountSet(), chooses);
}

void TestSysSettings::loadState_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("differences"); // "Field=value" against the defaults

    QTest::newRow("no file") << false << QByteArray() << QStringList();
    // Keys in any letter case load, and the user name checks UTF-8 decoding. StartWarning=1 also
    // sets StockWarningPending.
    QTest::newRow("every key, any case")
        << true
        << QByteArray("[floatset]\r\npriceset=0.000\r\nCOUNTSET=0.\r\nMoneySet=0.0\r\n"
                      "[SYSSET]\r\nmultidb=929\r\ndbtype=929\r\nOutIfTip=1\r\nIfZeroStock=1\r\n"
                      "NoOutStock=1\r\nStartWarning=1\r\nIfLogin=1\r\nAutoBackup=1\r\nHelpTip=1\r\n"
                      "NoShow0=1\r\nLastLoginUser=张三\r\n")
        << QStringList({"PriceFormat=0.000", "CountFormat=0.", "MoneyFormat=0.0", "MultiDB=929",
                        "DBType=929", "OutIfTip=1", "IfZeroStock=1", "NoOutStock=1",
                        "StartWarning=1", "IfLogin=1", "AutoBackup=1", "HelpTip=1", "NoShow0=1",
                        "StockWarningPending=1", QStringLiteral("LastLoginUser=张三")});
    // A key missing from a present section yields the default, not an empty string and not the
    // value set before loading.
    QTest::newRow("count format missing")
        << true << QByteArray("[FloatSet]\r\nPriceSet=0.000\r\nMoneySet=0.0\r\n")
        << QStringList({"PriceFormat=0.000", "MoneyFormat=0.0"});
    QTest::newRow("start warning sets the pending check")
        << true << QByteArray("[SysSet]\r\nStartWarning=1\r\n")
        << QStringList({"StartWarning=1", "StockWarningPending=1"});
    // Parsing is strict: "abc", "9x", "yes", an empty value, "1.5", "on" and "--1" are all
    // rejected, and each field takes its default.
    QTest::newRow("garbage values")
        << true
        << QByteArray("[SysSet]\r\nMultiDB=abc\r\nDBType=9x\r\nStartWarning=yes\r\nHelpTip=\r\n"
                      "NoShow0=1.5\r\nIfLogin=on\r\nOutIfTip=--1\r\n")
        << QStringList();
    // Bytes that are not settings text at all load as pure defaults without an error.
    QTest::newRow("random bytes")
        << true << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452fffe5b") << QStringList();
}

void TestSysSettings::loadState()
{
    QFETCH(bool, create);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, differences);
    if (create)
        writeBytes(ini(), content);

    // Start from values that are not the defaults: a missing or bad key must not keep them.
    AppState state;
    state.PriceFormat = state.CountFormat = state.MoneyFormat = QStringLiteral("x");
    state.MultiDB = state.DBType = 1;
    state.OutIfTip = state.IfZeroStock = state.NoOutStock = state.StartWarning = 7;
    state.IfLogin = state.AutoBackup = state.HelpTip = state.NoShow0 = 7;
    state.StockWarningPending = 7;
    state.LastLoginUser = QStringLiteral("someone");
    SysSettings::loadState(ini(), state);

    // The expected map starts from a default-constructed AppState, and each "Field=value" row
    // overrides one entry. section(..., 1) keeps everything after the first "=", so a value that
    // contains "=" stays whole.
    QMap<QString, QString> expected = loadedFields(AppState{});
    for (const QString &d : differences) {
        const QString field = d.section(QLatin1Char('='), 0, 0);
        // Reports a misspelled field name in a data row by its name, instead of as an unexplained
        // map mismatch.
        QVERIFY2(expected.contains(field), qPrintable(field));
        expected[field] = d.section(QLatin1Char('='), 1);
    }
    QCOMPARE(loadedFields(state), expected);
}

void TestSysSettings::loadStateFromNewFile()
{
    QVERIFY(SysSettings::createDefaultFile(ini()));
    AppState state;
    SysSettings::loadState(ini(), state);

    QMap<QString, QString> expected = loadedFields(AppState{});
    // Only CountFormat is overridden, to the file's "0.". Every other value written by
    // createDefaultFile must load equal to a default-constructed AppState.
    expected[QStringLiteral("CountFormat")] = QStringLiteral("0.");
    QCOMPARE(loadedFields(state), expected);
}

void TestSysSettings::writeSysSetKeepsOtherSections()
{
    QVERIFY(SysSettings::createDefaultFile(ini()));
    QString error;
    QVERIFY2(SysSettings::writeSysSet(ini(), QStringLiteral("LastLoginUser"), QStringLiteral("张三"), &error),
             qPrintable(error));
    // Keys match in any letter case: "helptip" updates the existing HelpTip line in place, and the
    // expected lines keep the spelling HelpTip.
    QVERIFY(SysSettings::writeSysSet(ini(), QStringLiteral("helptip"), QStringLiteral("1")));
    QVERIFY(SysSettings::writeSysSet(ini(), QStringLiteral("DBType"), QStringLiteral("929")));
    // A key not yet in the file is added at the end of [SysSet], just before the next section
    // header.
    QVERIFY(SysSettings::writeSysSet(ini(), QStringLiteral("Extra"), QStringLiteral("x")));

    // The expected file is the default one with three values replaced in place. This shows that
    // keys keep their positions and the other sections stay unchanged.
    QStringList expected = NewFileLines;
    expected[expected.indexOf("HelpTip=0")] = QStringLiteral("HelpTip=1");
    expected[expected.indexOf("DBType=326")] = QStringLiteral("DBType=929");
    expected[expected.indexOf("LastLoginUser=admin")] = QStringLiteral("LastLoginUser=张三");
    expected.insert(expected.indexOf("[Servercfg]"), QStringLiteral("Extra=x"));
    QCOMPARE(fileLines(ini()), expected);

    // Reading back through loadState checks that the written UTF-8 name and the numbers parse.
    AppState state;
    SysSettings::loadState(ini(), state);
    QCOMPARE(state.LastLoginUser, QStringLiteral("张三"));
    QCOMPARE(state.DBType, 929);
    QCOMPARE(state.HelpTip, 1);
}

void TestSysSettings::tooLargeFileGivesDefaultsAndStays()
{
    QByteArray big("[SysSet]\r\nMultiDB=929\r\nDBType=929\r\nHelpTip=1\r\nX=");
    big += QByteArray(200 * 1024 * 1024 / 100, 'x'); // 2 MB: the shape of the 200 MB file
    writeBytes(ini(), big);

    // Over the size limit the file is not parsed: its MultiDB=929 and DBType=929 are ignored, and
    // a warning text is returned instead.
    const SysSettings::StartupEdition e = SysSettings::readStartupEdition(ini());
    QCOMPARE(e.multiDB, Edition::Single);
    QCOMPARE(e.dbType, Edition::Single);
    QCOMPARE(e.warning, QStringLiteral("配置文件 SysSet.ini 过大（超过 1 MB），已使用默认设置。"));
    AppState state;
    // createDefaultFile still succeeds because the file exists. loadState gives pure defaults, so
    // HelpTip=1 in the file is ignored as well.
    QVERIFY(SysSettings::createDefaultFile(ini()));
    SysSettings::loadState(ini(), state);
    QCOMPARE(loadedFields(state), loadedFields(AppState{}));
    // The login's save of LastLoginUser leaves the file alone.
    QString error;
    // writeSysSet refuses the oversized file and reports the same warning text as its error. The
    // byte comparison after it shows nothing was written.
    QVERIFY(!SysSettings::writeSysSet(ini(), QStringLiteral("LastLoginUser"), QStringLiteral("张三"), &error));
    QCOMPARE(error, e.warning);
    QCOMPARE(readBytes(ini()), big);
    // A sound file gives no warning.
    writeBytes(ini(), "[SysSet]\r\nDBType=929\r\n");
    // A file under the limit gives an empty warning.
    QVERIFY(SysSettings::readStartupEdition(ini()).warning.isEmpty());
}

void TestSysSettings::defaultAccountSetPassword_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("password");

    // Without the key under [Security], the fixed default password is returned.
    QTest::newRow("no file") << false << QByteArray() << "qz-v.pwd";
    // The key counts only under [Security]; the same key under [SysSet] is ignored.
    QTest::newRow("no security section")
        << true << QByteArray("[SysSet]\r\nDefaultAccountSetPassword=wrong place\r\n") << "qz-v.pwd";
    QTest::newRow("set") << true
                         << QByteArray("[SysSet]\r\nHelpTip=0\r\n[Security]\r\nDefaultAccountSetPassword=Shop#2024\r\n")
                         << "Shop#2024";
    // Section and key names match in any letter case here too.
    QTest::newRow("set, lower case") << true
                                     << QByteArray("[security]\r\ndefaultaccountsetpassword=abc\r\n")
                                     << "abc";
}

void TestSysSettings::defaultAccountSetPassword()
{
    QFETCH(bool, create);
    QFETCH(QByteArray, content);
    QFETCH(QString, password);
    if (create)
        writeBytes(ini(), content);
    QCOMPARE(SysSettings::defaultAccountSetPassword(ini()), password);
}

void TestSysSettings::serverConfigDefaults()
{
    // With no settings file at all, readServerConfig returns these defaults, including port 5432
    // and an empty password.
    SysSettings::ServerConfig c = SysSettings::readServerConfig(ini());
    QCOMPARE(c.linkFlag, 1);
    QCOMPARE(c.serverIP, QStringLiteral("127.0.0.1"));
    QCOMPARE(c.serverPort, QStringLiteral("5432"));
    QCOMPARE(c.loginNetName, QStringLiteral("postgres"));
    QCOMPARE(c.password, QString());

    // A new settings file has no port line: the port is still the default one.
    QVERIFY(SysSettings::createDefaultFile(ini()));
    c = SysSettings::readServerConfig(ini());
    QCOMPARE(c.serverIP, QStringLiteral("127.0.0.1"));
    QCOMPARE(c.serverPort, QStringLiteral("5432"));
    QCOMPARE(c.loginNetName, QStringLiteral("postgres"));
    QCOMPARE(c.password, QString());
    // Reading the server settings adds no port line and changes nothing else in the new file.
    QCOMPARE(fileLines(ini()), NewFileLines);
}

void TestSysSettings::serverPasswordStaysOutOfIni()
{
    QVERIFY(SysSettings::createDefaultFile(ini()));
    // The password file sits beside the settings file under a different name.
    const QString pwdFile = SysSettings::serverPasswordPath(ini());
    QVERIFY(pwdFile != ini());
    QCOMPARE(QFileInfo(pwdFile).absolutePath(), QFileInfo(ini()).absolutePath());
    // A password file left readable by others from earlier is tightened on the next write.
    writeBytes(pwdFile, "old");
    // Group and other read bits are set so that the 0600 check after the write shows the mode is
    // forced, not inherited.
    QVERIFY(QFile::setPermissions(pwdFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    SysSettings::ServerConfig cfg;
    cfg.linkFlag = 0;
    cfg.serverIP = QStringLiteral("192.168.1.20");
    cfg.serverPort = QStringLiteral("5433");
    cfg.loginNetName = QStringLiteral("mirelo");
    // "=", ";" and "#" can act as separators or comment starts in INI text. The password file must
    // keep them exactly.
    cfg.password = QStringLiteral("S3cr=t;pw#");
    QString error;
    QVERIFY2(SysSettings::writeServerConfig(ini(), cfg, &error), qPrintable(error));

    const QByteArray iniBytes = readBytes(ini());
    // The settings file keeps an empty PWD= line, and the password itself exists only in the
    // separate file. That file is compared trimmed, so a trailing newline does not matter.
    QVERIFY(!iniBytes.contains("S3cr"));
    QVERIFY(fileLines(ini()).contains(QStringLiteral("PWD=")));
    QCOMPARE(readBytes(pwdFile).trimmed(), QByteArray("S3cr=t;pw#"));
    QCOMPARE(modeOf(pwdFile), 0600);

    // Nothing else of the file changed.
    const QStringList lines = fileLines(ini());
    // Every line up to and including [Servercfg] must equal the default file, so writeServerConfig
    // touches only the lines after that header.
    QCOMPARE(lines.mid(0, NewFileLines.indexOf("[Servercfg]") + 1),
             NewFileLines.mid(0, NewFileLines.indexOf("[Servercfg]") + 1));

    // A round trip: readServerConfig combines the settings file's values with the password file.
    const SysSettings::ServerConfig back = SysSettings::readServerConfig(ini());
    QCOMPARE(back.linkFlag, 0);
    QCOMPARE(back.serverIP, cfg.serverIP);
    QCOMPARE(back.serverPort, cfg.serverPort);
    QCOMPARE(back.loginNetName, cfg.loginNetName);
    QCOMPARE(back.password, cfg.password);

    // A second write replaces the password and keeps the file private.
    cfg.password = QStringLiteral("another");
    QVERIFY(SysSettings::writeServerConfig(ini(), cfg));
    QCOMPARE(SysSettings::readServerConfig(ini()).password, QStringLiteral("another"));
    QCOMPARE(modeOf(pwdFile), 0600);
    QVERIFY(!readBytes(ini()).contains("another"));

    // Hidden and system entries are listed too, so a temporary file left behind by either write
    // would show up as a third entry.
    const QStringList entries =
        QDir(m_home->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    QCOMPARE(entries.size(), 2); // the settings and the password, no leftovers
}

void TestSysSettings::handTypedPasswordMovesOut()
{
    const QString pwdFile = SysSettings::serverPasswordPath(ini());
    // An older password file already exists, but a non-empty PWD in the settings file takes
    // precedence over it.
    writeBytes(pwdFile, "older");
    writeBytes(ini(), "[SysSet]\r\nHelpTip=1\r\n[Servercfg]\r\nServerIP=10.1.1.1\r\nPWD=typed by hand\r\n"
                      "LoginNetName=shop\r\n[Other]\r\nk=v\r\n");

    // Reading moves the hand-typed password into the password file and blanks PWD. The line keeps
    // its position, and the other keys and sections stay as they were.
    SysSettings::ServerConfig c = SysSettings::readServerConfig(ini());
    QCOMPARE(c.password, QStringLiteral("typed by hand"));
    QCOMPARE(c.serverIP, QStringLiteral("10.1.1.1"));
    QCOMPARE(c.loginNetName, QStringLiteral("shop"));

    QCOMPARE(fileLines(ini()),
             QStringList({"[SysSet]", "HelpTip=1", "[Servercfg]", "ServerIP=10.1.1.1", "PWD=",
                          "LoginNetName=shop", "[Other]", "k=v"}));
    QCOMPARE(readBytes(pwdFile).trimmed(), QByteArray("typed by hand"));
    // The password file written by this move is also set to 0600.
    QCOMPARE(modeOf(pwdFile), 0600);

    // From now on it comes from the separate file.
    c = SysSettings::readServerConfig(ini());
    QCOMPARE(c.password, QStringLiteral("typed by hand"));
}

// Runs the slots without creating a GUI application object.
QTEST_GUILESS_MAIN(TestSysSettings)
#include "tst_syssettings.moc"
