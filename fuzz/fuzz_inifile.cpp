// The INI reader: any bytes a SysSet.ini or an account set's ini may hold. Whatever it reads,
// writing it back and reading that again gives the same sections, keys and values, and one
// value set in it is read back unchanged.
#include "fuzzsupport.h"

#include "core/app/inifile.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::start(argc, argv);
    return 0;
}

namespace {

void expectSame(const IniFile &a, const IniFile &b)
{
    if (a.sections() != b.sections())
        Fuzz::fail("sections differ after a save", a.sections().join(QLatin1Char('|')));
    for (const QString &section : a.sections()) {
        if (a.keys(section) != b.keys(section))
            Fuzz::fail("keys differ after a save", section);
        for (const QString &key : a.keys(section))
            if (a.value(section, key) != b.value(section, key))
                Fuzz::fail("value differs after a save", section + QLatin1Char('/') + key);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    IniFile ini;
    if (!ini.loadData(Fuzz::bytes(data, size)))
        return 0;
    for (const QString &section : ini.sections())
        for (const QString &key : ini.keys(section))
            ini.intValue(section, key, 0);

    IniFile again;
    again.loadData(ini.toBytes());
    expectSame(ini, again);

    // The way the program writes a setting while it runs.
    const QString section = QStringLiteral("SysSet");
    const QString key = QStringLiteral("LastLoginUser");
    const QString value = QStringLiteral("管理员 admin");
    ini.setValue(section, key, value);
    IniFile written;
    written.loadData(ini.toBytes());
    if (written.value(section, key) != value)
        Fuzz::fail("a value set is not read back", written.value(section, key));
    expectSame(ini, written);
    return 0;
}
