#pragma once

#include <QString>

// The two-valued setting of MultiDB and DBType.
namespace Edition {
constexpr int Single = 326;  // single account set / single-user edition (SQLite)
constexpr int Network = 929; // several account sets / network edition (PostgreSQL)
} // namespace Edition

inline const QString DefaultAccountSet = QStringLiteral("默认账套");

// The process-wide values every part of the program reads. One instance, alive from start-up to
// exit; only start-up, the account-set window, login and state load write it.
struct AppState
{
    QString AppPath; // always ends in '/'
    QString HelpFile;
    QString AccountSetName = DefaultAccountSet;

    QString CurUserCode;
    QString CurUserName;
    // No copy of the operator's password is kept: every check compares with the stored hash.

    QString CompanyName;
    QString CompanyAddr;
    QString CompanyPhone;
    QString CompanyFax;
    QString CompanyMan;
    QString CompanyEmail;

    QString PriceFormat = QStringLiteral("0.00");
    QString CountFormat = QStringLiteral("0.00");
    QString MoneyFormat = QStringLiteral("0.00");

    int MultiDB = Edition::Single;
    int DBType = Edition::Single;

    int OutIfTip = 0;
    int IfZeroStock = 0;
    int NoOutStock = 0;
    int StartWarning = 0;
    int IfLogin = 0;
    int AutoBackup = 0;
    int HelpTip = 0;
    int NoShow0 = 0;
    int StockWarningPending = 0;
    QString LastLoginUser = QStringLiteral("admin");

    bool isNetwork() const { return DBType == Edition::Network; }
    QString dataPath() const { return AppPath + QStringLiteral("data/"); }
    QString sysSetPath() const { return AppPath + QStringLiteral("SysSet.ini"); }
};

// The one application state of the process.
AppState &appState();

// Number of decimals a display format "0.000" stands for: its length minus the position of ".".
int formatDecimals(const QString &format);
// The format for N decimals: "0." followed by N zeros.
QString formatForDecimals(int decimals);
