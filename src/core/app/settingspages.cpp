/*
 * Reads and writes the settings dialog's pages. The company page is one row of ZlCompany, read and
 * replaced through SQL. The decimals and switch pages are keys in the settings file, read through
 * IniFile. Each save first loads the whole file, changes only its own page's keys and saves the
 * file back. The switch table drives both the read loop and the save loop, so both see the same
 * keys in the same order.
 */
#include "settingspages.h"

#include "core/app/appstate.h"
#include "core/app/inifile.h"
#include "core/data/database.h"

namespace SettingsPages {
namespace {

const QString FloatSet = QStringLiteral("FloatSet");
const QString SysSet = QStringLiteral("SysSet");

// The switches and their keys, in the order the page shows them.
struct SwitchKey
{
    const char *key;
    // A pointer to member lets each loop reach the right Switches field through the table. Adding
    // a switch means one new table row.
    int Switches::*field;
};
constexpr SwitchKey SwitchKeys[] = {
    {"OutIfTip", &Switches::outIfTip},       {"IfZeroStock", &Switches::ifZeroStock},
    {"NoOutStock", &Switches::noOutStock},   {"StartWarning", &Switches::startWarning},
    {"IfLogin", &Switches::ifLogin},         {"AutoBackup", &Switches::autoBackup},
    {"NoShow0", &Switches::noShow0},
};

// Loads the file for a page's save; a file that cannot be read is not replaced.
bool loadForSave(IniFile &ini, QString *error)
{
    // A failed load returns before any setValue, so the caller never reaches save and the
    // unreadable file stays as it was.
    if (ini.load())
        return true;
    if (error)
        *error = ini.tooLarge() ? ini.tooLargeMessage()
                                : QStringLiteral("不能读取配置文件：") + ini.path();
    return false;
}

} // namespace

Company readCompany(const QSqlDatabase &db)
{
    auto q = Db::exec(db, QStringLiteral("SELECT CompanyName, CompanyAddr, CompanyMan, CompanyPhone,"
                                         " CompanyFax, CompanyEmail, CompanyYB, CompanyUrl,"
                                         " CompanyNote FROM ZlCompany"));
    Company c;
    // Only the first row is read. With no row, every field of the returned Company stays empty.
    if (q.next()) {
        auto v = [&q](int i) { return q.value(i).toString().trimmed(); };
        // The order matches both the SELECT list and Company's member order. For example, zip is
        // filled from CompanyYB.
        c = {v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8)};
    }
    return c;
}

void saveCompany(const QSqlDatabase &db, const Company &c)
{
    // Both statements run inside this transaction. The commit is only reached when both succeeded.
    Transaction t(db, Transaction::Lock::Immediate);
    // Two workstations saving at once must not both add a row.
    if (Db::engineOf(db) == Engine::PostgreSQL)
        Db::exec(db, QStringLiteral("LOCK TABLE ZlCompany IN EXCLUSIVE MODE"));
    // Deleting every row and then inserting one leaves exactly one row, however many there were
    // before.
    Db::exec(db, QStringLiteral("DELETE FROM ZlCompany"));
    Db::exec(db, QStringLiteral("INSERT INTO ZlCompany (CompanyName, CompanyAddr, CompanyMan,"
                                " CompanyPhone, CompanyFax, CompanyEmail, CompanyYB, CompanyUrl,"
                                " CompanyNote) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {c.name.trimmed(), c.addr.trimmed(), c.man.trimmed(), c.phone.trimmed(),
              c.fax.trimmed(), c.email.trimmed(), c.zip.trimmed(), c.url.trimmed(),
              c.note.trimmed()});
    t.commit();
}

Decimals readDecimals(const QString &iniPath)
{
    const IniFile ini(iniPath);
    // The third argument is the text used when the key is absent. formatDecimals turns that format
    // text into a count of places.
    return {formatDecimals(ini.value(FloatSet, QStringLiteral("PriceSet"), QStringLiteral("0.00"))),
            formatDecimals(ini.value(FloatSet, QStringLiteral("CountSet"), QStringLiteral("0."))),
            formatDecimals(ini.value(FloatSet, QStringLiteral("MoneySet"), QStringLiteral("0.00")))};
}

bool saveDecimals(const QString &iniPath, const Decimals &d, QString *error)
{
    IniFile ini(iniPath);
    if (!loadForSave(ini, error))
        return false;
    // formatForDecimals goes the other way from readDecimals, turning a count of places back into
    // format text.
    ini.setValue(FloatSet, QStringLiteral("PriceSet"), formatForDecimals(d.price));
    ini.setValue(FloatSet, QStringLiteral("CountSet"), formatForDecimals(d.count));
    ini.setValue(FloatSet, QStringLiteral("MoneySet"), formatForDecimals(d.money));
    return ini.save(error);
}

Switches readSwitches(const QString &iniPath)
{
    const IniFile ini(iniPath);
    Switches s;
    for (const SwitchKey &k : SwitchKeys)
        s.*k.field = ini.intValue(SysSet, QString::fromLatin1(k.key), 0) != 0 ? 1 : 0;
    return s;
}

bool saveSwitches(const QString &iniPath, const Switches &s, QString *error)
{
    IniFile ini(iniPath);
    if (!loadForSave(ini, error))
        return false;
    for (const SwitchKey &k : SwitchKeys)
        ini.setValue(SysSet, QString::fromLatin1(k.key), s.*k.field != 0 ? 1 : 0);
    return ini.save(error);
}

} // namespace SettingsPages
