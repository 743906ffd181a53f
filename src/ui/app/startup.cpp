/*
 * Prepares the QApplication, then runs the start sequence in a fixed order: folders and log,
 * edition from the settings file, the local demonstration account set, the choice of account set,
 * opening the data module, and login. Each step reads or writes the shared AppState through the
 * session, and later steps depend on fields set by earlier ones (AppPath first, then DBType and
 * MultiDB, which choose the branches). A failing step shows its own message and makes run return
 * false.
 */
#include "startup.h"

#include "core/app/apppaths.h"
#include "core/app/appstate.h"
#include "core/app/syssettings.h"
#include "core/data/accountsets.h"
#include "core/data/tdm.h"
#include "ui/common/services.h"
#include "core/util/applog.h"
#include "core/util/routines.h"
#include "ui/app/tfrmlogin.h"
#include "ui/app/tfrmnetconfig.h"
#include "ui/app/tfrmselectdb.h"
#include "ui/common/busywindow.h"
#include "ui/common/prompter.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Startup {

void prepareApplication(QApplication &app)
{
    app.setApplicationName(QStringLiteral("Mirelo"));
    app.setApplicationDisplayName(QStringLiteral("Mirelo服装进销存"));
    // The desktop entry and icon the package installs.
    app.setDesktopFileName(QStringLiteral("mirelo"));
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/mirelo.svg")));
    // One locale for the whole run, whatever the system says: dates are always shown and
    // parsed as yyyy-MM-dd by the program's own formatting.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    // Under a C locale Qt would pick Japanese glyph shapes for Chinese text.
    QFont font = app.font();
    // Qt tries these families in order for each character, so the first installed family that
    // covers Simplified Chinese draws the text.
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Microsoft YaHei"),
                      QStringLiteral("SimSun")});
    app.setFont(font);
    bool haveChinese = false;
    // Counts as found when any non-empty Simplified Chinese family is listed. A missing font only
    // logs a warning; start-up still goes on.
    for (const QString &family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
        if (!family.isEmpty()) {
            haveChinese = true;
            break;
        }
    }
    if (!haveChinese)
        qWarning("No Simplified Chinese font found: install fonts-noto-cjk.");

    // Parented to the application, which owns it. It is installed only if loading succeeds;
    // otherwise Qt's standard texts stay untranslated.
    auto *qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                 QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
}

bool run(Services &services)
{
    Session &session = services.session();
    AppState &s = session.state();
    // AppPath is filled before the folders are ensured and the log is installed, since both of
    // those take it.
    s.AppPath = AppPaths::appPath();
    AppPaths::ensureFolders(s.AppPath);
    // From here on database errors and the facts below are kept in the folder's mirelo.log.
    if (!AppLog::install(s.AppPath))
        qCWarning(lcApp).noquote() << "cannot write the log file" << AppLog::filePath(s.AppPath);
    qCInfo(lcApp).noquote() << "started: version" << programVersion() << "folder" << s.AppPath;
    AppPaths::installShippedFiles(s.AppPath);

    // A warning from reading the edition is logged and shown, but start-up goes on with the dbType
    // that was returned.
    const SysSettings::StartupEdition edition = SysSettings::readStartupEdition(s.sysSetPath());
    if (!edition.warning.isEmpty()) {
        qCWarning(lcApp).noquote() << edition.warning;
        ShowWarning(edition.warning);
    }
    s.DBType = edition.dbType;
    // MultiDB reuses the Edition values to mean whether an account set is chosen at start. It is
    // decided by choosesAccountSet, separately from the engine held in DBType.
    s.MultiDB = edition.choosesAccountSet() ? Edition::Network : Edition::Single;
    const QString engine = s.DBType == Edition::Network ? QStringLiteral("network (PostgreSQL)")
                                                         : QStringLiteral("single-user (SQLite)");
    const QString sets = s.MultiDB == Edition::Network
                             ? QStringLiteral("account set chosen at start")
                             : QStringLiteral("one account set");
    qCInfo(lcApp).noquote() << "edition:" << engine + QStringLiteral(", ") + sets;
    if (s.DBType == Edition::Network) {
        // Where the server is; its password stays out of the log.
        const SysSettings::ServerConfig server = SysSettings::readServerConfig(s.sysSetPath());
        qCInfo(lcApp).noquote() << "server:" << server.serverIP + QLatin1Char(':') + server.serverPort
                                << "user" << server.loginNetName;
    }

    // Only a non-network installation prepares local data files. If that fails, start-up ends
    // here.
    if (s.DBType != Edition::Network) {
        // A fresh installation gets its management file and the demonstration account set.
        QString error;
        if (!AccountSets::ensureInstalled(s.dataPath(),
                                          SysSettings::defaultAccountSetPassword(s.sysSetPath()),
                                          &error)) {
            ShowError(QStringLiteral("建立演示账套失败，不能启动应用程序！\n") + error);
            return false;
        }
    }

    // With a choice at start, the selection dialog must both connect to the management data and
    // end with a set it allows logging into; otherwise start-up stops. Without a choice, the fixed
    // default set is used.
    if (s.MultiDB == Edition::Network) {
        TfrmSelectDB select;
        if (!select.connectManagement())
            return false;
        select.exec();
        if (!select.CanLogin())
            return false;
    } else {
        s.AccountSetName = DefaultAccountSet;
    }
    qCInfo(lcApp).noquote() << "account set:" << s.AccountSetName;

    // The data module is opened the same way for both engines. The network path only adds a busy
    // window, which closes when its block ends.
    try {
        if (s.DBType == Edition::Network) {
            BusyWindow busy;
            session.data().DataModuleCreate();
        } else {
            session.data().DataModuleCreate();
        }
    } catch (const DbError &e) {
        qCWarning(lcApp).noquote() << "the account set could not be opened:" << e.text();
        ShowError(e.text());
        // After a network failure the connection settings dialog is opened, so the server details
        // can be corrected before the next start. The program still ends.
        if (s.DBType == Edition::Network) {
            TfrmNetConfig config;
            config.exec();
        }
        return false;
    }

    TfrmLogin login(services);
    login.exec();
    if (!login.CanLogin())
        qCInfo(lcApp) << "login window closed without a login";
    // The login window's answer becomes the return value, so closing it without logging in ends
    // the program.
    return login.CanLogin();
}

} // namespace Startup
