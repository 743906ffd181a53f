/*
 * Reads and writes the program's settings file, SysSet.ini. It covers the start-up edition check,
 * first-run creation of the file, loading display formats and switches into AppState, single-key
 * writes to [SysSet] and the [Servercfg] connection settings. The server password is kept out of
 * the settings file. It lives in a separate file in the same directory, written through QSaveFile
 * and restricted to its owner. Reading the server settings also moves a password typed into the
 * settings file over into that separate file.
 */
#include "syssettings.h"

#include "inifile.h"

#include "core/util/ownerfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace SysSettings {

namespace {

const QString FloatSet = QStringLiteral("FloatSet");
const QString SysSet = QStringLiteral("SysSet");
const QString Servercfg = QStringLiteral("Servercfg");
const QString Security = QStringLiteral("Security");

// One key of a new file, kept as Latin-1 literals so the table can be constexpr. Each part is
// converted to QString when written.
struct DefaultKey
{
    const char *section;
    const char *key;
    const char *value;
};

// The order in which a new file is written.
constexpr DefaultKey NewFileKeys[] = {
    {"FloatSet", "PriceSet", "0.00"},
    {"FloatSet", "CountSet", "0."},
    {"FloatSet", "MoneySet", "0.00"},
    {"SysSet", "UpdataCnt", "0"},
    {"SysSet", "SelectPrice", "1"},
    {"SysSet", "MultiDB", "326"},
    {"SysSet", "OutIfTip", "0"},
    {"SysSet", "IfZeroStock", "0"},
    {"SysSet", "NoOutStock", "0"},
    {"SysSet", "StartWarning", "0"},
    {"SysSet", "IfLogin", "0"},
    {"SysSet", "AutoBackup", "0"},
    {"SysSet", "HelpTip", "0"},
    {"SysSet", "DBType", "326"},
    {"SysSet", "NoShow0", "0"},
    {"SysSet", "LastLoginUser", "admin"},
    {"Servercfg", "LinkFlag", "1"},
    {"Servercfg", "ServerIP", "127.0.0.1"},
    {"Servercfg", "LoginNetName", "postgres"},
    {"Servercfg", "PWD", ""},
};

// A missing or unreadable file gives an empty password. Surrounding whitespace, such as a trailing
// newline from hand editing, is trimmed.
QString readSecret(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

bool writeSecret(const QString &path, const QString &secret, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failure
    // before commit leaves any previous password file in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // Owner-only permissions are requested before any content is written. OwnerFiles::restrict is
    // called again on the final path once the commit has put it there.
    f.setPermissions(OwnerFiles::OwnerOnly);
    f.write(secret.toUtf8());
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    OwnerFiles::restrict(path);
    return true;
}

} // namespace

StartupEdition readStartupEdition(const QString &iniPath)
{
    StartupEdition e;
    // No file means both values keep StartupEdition's defaults and no warning is given.
    if (!QFile::exists(iniPath))
        return e;
    IniFile ini(iniPath);
    // A file that is too large is not read at all. The warning is set and both values stay at
    // their defaults.
    if (ini.tooLarge()) {
        e.warning = ini.tooLargeMessage();
        return e;
    }
    // A file without a [SysSet] section also keeps both defaults.
    if (!ini.hasSection(SysSet))
        return e;
    e.multiDB = ini.intValue(SysSet, QStringLiteral("MultiDB"), Edition::Single);
    e.dbType = ini.intValue(SysSet, QStringLiteral("DBType"), Edition::Single);
    return e;
}

bool createDefaultFile(const QString &iniPath, QString *error)
{
    // An existing file counts as success and is not touched, so this can be called on every start.
    if (QFile::exists(iniPath))
        return true;
    IniFile ini(iniPath);
    // Keys are set in the array's order before the single save.
    for (const DefaultKey &k : NewFileKeys)
        ini.setValue(QString::fromLatin1(k.section), QString::fromLatin1(k.key),
                     QString::fromLatin1(k.value));
    return ini.save(error);
}

void loadState(const QString &iniPath, AppState &s)
{
    // Each key falls back to the default given here when it is missing. Nothing is written to the
    // file.
    const IniFile ini(iniPath);
    const QString two = QStringLiteral("0.00");
    s.PriceFormat = ini.value(FloatSet, QStringLiteral("PriceSet"), two);
    s.MoneyFormat = ini.value(FloatSet, QStringLiteral("MoneySet"), two);
    s.CountFormat = ini.value(FloatSet, QStringLiteral("CountSet"), two);
    s.MultiDB = ini.intValue(SysSet, QStringLiteral("MultiDB"), Edition::Single);
    s.OutIfTip = ini.intValue(SysSet, QStringLiteral("OutIfTip"), 0);
    s.IfZeroStock = ini.intValue(SysSet, QStringLiteral("IfZeroStock"), 0);
    s.NoOutStock = ini.intValue(SysSet, QStringLiteral("NoOutStock"), 0);
    s.StartWarning = ini.intValue(SysSet, QStringLiteral("StartWarning"), 0);
    s.IfLogin = ini.intValue(SysSet, QStringLiteral("IfLogin"), 0);
    s.AutoBackup = ini.intValue(SysSet, QStringLiteral("AutoBackup"), 0);
    s.LastLoginUser = ini.value(SysSet, QStringLiteral("LastLoginUser"), QStringLiteral("admin"));
    s.HelpTip = ini.intValue(SysSet, QStringLiteral("HelpTip"), 0);
    // Set from StartWarning on every state load.
    s.StockWarningPending = s.StartWarning;
    s.DBType = ini.intValue(SysSet, QStringLiteral("DBType"), Edition::Single);
    s.NoShow0 = ini.intValue(SysSet, QStringLiteral("NoShow0"), 0);
}

bool writeSysSet(const QString &iniPath, const QString &key, const QString &value, QString *error)
{
    // Changes just this key in the file on disk, unlike the save functions that rewrite a loaded
    // file.
    return IniFile::writeOne(iniPath, SysSet, key, value, error);
}

QString defaultAccountSetPassword(const QString &iniPath)
{
    const IniFile ini(iniPath);
    return ini.value(Security, QStringLiteral("DefaultAccountSetPassword"),
                     QStringLiteral("qz-v.pwd"));
}

QString serverPasswordPath(const QString &iniPath)
{
    // For example, "/data/SysSet.ini" gives "/data/Servercfg.pwd", the directory of the settings
    // file plus a fixed file name.
    return QFileInfo(iniPath).absolutePath() + QStringLiteral("/Servercfg.pwd");
}

ServerConfig readServerConfig(const QString &iniPath)
{
    ServerConfig c;
    const IniFile ini(iniPath);
    // Each fallback is the member's current value from ServerConfig, so a missing key keeps the
    // struct's default.
    c.linkFlag = ini.intValue(Servercfg, QStringLiteral("LinkFlag"), 1);
    c.serverIP = ini.value(Servercfg, QStringLiteral("ServerIP"), c.serverIP).trimmed();
    c.serverPort = ini.value(Servercfg, QStringLiteral("ServerPort"), c.serverPort).trimmed();
    c.loginNetName = ini.value(Servercfg, QStringLiteral("LoginNetName"), c.loginNetName).trimmed();
    c.sslMode = ini.value(Servercfg, QStringLiteral("SSLMode"), c.sslMode).trimmed();
    c.sslRootCert = ini.value(Servercfg, QStringLiteral("SSLRootCert")).trimmed();
    const QString inIni = ini.value(Servercfg, QStringLiteral("PWD")).trimmed();
    // The PWD key is cleared only after the secret file was written. If that write fails, the
    // password stays in the settings file and is used from there again on the next read.
    if (!inIni.isEmpty()) {
        // A password typed into the settings file by hand: move it out of the clear-text file.
        c.password = inIni;
        if (writeSecret(serverPasswordPath(iniPath), inIni, nullptr))
            IniFile::writeOne(iniPath, Servercfg, QStringLiteral("PWD"), QString());
    } else {
        // With no password in the settings file, it comes from the separate file. A missing file
        // gives an empty password.
        c.password = readSecret(serverPasswordPath(iniPath));
    }
    return c;
}

bool writeServerConfig(const QString &iniPath, const ServerConfig &c, QString *error)
{
    IniFile ini(iniPath);
    ini.setValue(Servercfg, QStringLiteral("LinkFlag"), c.linkFlag);
    ini.setValue(Servercfg, QStringLiteral("ServerIP"), c.serverIP.trimmed());
    ini.setValue(Servercfg, QStringLiteral("ServerPort"), c.serverPort.trimmed());
    ini.setValue(Servercfg, QStringLiteral("LoginNetName"), c.loginNetName.trimmed());
    ini.setValue(Servercfg, QStringLiteral("SSLMode"), c.sslMode.trimmed());
    ini.setValue(Servercfg, QStringLiteral("SSLRootCert"), c.sslRootCert.trimmed());
    // Every save blanks PWD, so the settings file never keeps a clear-text password.
    ini.setValue(Servercfg, QStringLiteral("PWD"), QString());
    // The settings file is saved first. If that fails, the password file is not touched. If the
    // password write then fails, false is returned with the settings file already saved.
    if (!ini.save(error))
        return false;
    return writeSecret(serverPasswordPath(iniPath), c.password.trimmed(), error);
}

} // namespace SysSettings
