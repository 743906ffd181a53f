#pragma once

#include <QSqlDatabase>
#include <QString>

// What the settings dialog reads and writes, page by page. Each page is saved whole or not at
// all: the company row in one unit of work, each settings-file page in one replacement of the
// file. Display decimals are only formats: changing them never touches a stored amount.
namespace SettingsPages {

struct Company
{
    QString name, addr, man, phone, fax, email, zip, url, note;
};

// The company row (empty when the account set has none). Throws DbError.
Company readCompany(const QSqlDatabase &db);
// Writes the one company row: changes it, or adds it when there is none, and removes any extra
// rows an older program left. Throws DbError (nothing written).
void saveCompany(const QSqlDatabase &db, const Company &company);

struct Decimals
{
    int price = 2;
    int count = 0;
    int money = 2;
};
Decimals readDecimals(const QString &iniPath);
bool saveDecimals(const QString &iniPath, const Decimals &d, QString *error = nullptr);

// The [SysSet] switches of the parameters page, 0 or 1 each.
struct Switches
{
    int outIfTip = 0;
    int ifZeroStock = 0;
    int noOutStock = 0;
    int startWarning = 0;
    int ifLogin = 0;
    int autoBackup = 0;
    int noShow0 = 0;
};
Switches readSwitches(const QString &iniPath);
bool saveSwitches(const QString &iniPath, const Switches &s, QString *error = nullptr);

} // namespace SettingsPages
