#pragma once

#include "appstate.h"

#include <QString>

// SysSet.ini: the keys, defaults and the order in which a new file is written.
namespace SysSettings {

struct StartupEdition
{
    int multiDB = Edition::Single;
    int dbType = Edition::Single;
    // Not empty when the file could not be used (too large): the start-up shows it once. The
    // file is then left as it is; nothing the program saves replaces it.
    QString warning;
    // The network edition always chooses an account set.
    bool choosesAccountSet() const
    {
        return multiDB == Edition::Network || dbType == Edition::Network;
    }
};

// Step 4 of the start: both 326 unless the file exists and has a [SysSet] section.
StartupEdition readStartupEdition(const QString &iniPath);

// Writes a new settings file with every key in its defined order. Existing files are left alone.
bool createDefaultFile(const QString &iniPath, QString *error = nullptr);

// State load: the display formats and switches into `state`.
void loadState(const QString &iniPath, AppState &state);

// Writes one key of [SysSet] (LastLoginUser, HelpTip, DBType ...), keeping every other line.
bool writeSysSet(const QString &iniPath, const QString &key, const QString &value,
                 QString *error = nullptr);

// The password a new account set gets when none is typed. It is a setting ([Security]
// DefaultAccountSetPassword) whose default is the traditional "qz-v.pwd".
QString defaultAccountSetPassword(const QString &iniPath);

// The database server settings of [Servercfg]. The password is not kept in SysSet.ini:
// it lives in a separate file beside it that only the user can read.
struct ServerConfig
{
    int linkFlag = 1;
    QString serverIP = QStringLiteral("127.0.0.1");
    QString serverPort = QStringLiteral("5432");
    QString loginNetName = QStringLiteral("postgres");
    QString password;
    // The SSL mode by libpq's name (disable, require, verify-ca, verify-full) and the CA file
    // that verify-ca and verify-full check the server's certificate against.
    // libpq's default: a SysSet.ini from before the choice keeps encrypting when the server offers it.
    QString sslMode = QStringLiteral("prefer");
    QString sslRootCert;
};

ServerConfig readServerConfig(const QString &iniPath);
bool writeServerConfig(const QString &iniPath, const ServerConfig &cfg, QString *error = nullptr);
QString serverPasswordPath(const QString &iniPath);

} // namespace SysSettings
