/*
 * Runs the main window's maintenance commands on the current account set: backup, restore,
 * compaction and system initialisation, for either a local SQLite file or a server database.
 * Restore and initialisation first ask for the administrator's password again. Local restore and
 * compaction close the main window's pages and the data connection before the file is changed.
 * They run the work under a busy window and then open the connection again. backupBeforeChange
 * writes a dated backup without a dialog and returns its path, or an empty string when it failed.
 */
#include "maintenancecommands.h"

#include "core/app/appstate.h"
#include "core/app/credentials.h"
#include "core/app/operators.h"
#include "core/data/accountsets.h"
#include "core/data/maintenance.h"
#include "core/data/tdm.h"
#include "core/util/applog.h"
#include "ui/app/tfrminitsys.h"
#include "ui/app/tfrmmain.h"
#include "ui/common/busywindow.h"
#include "ui/common/prompter.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace MaintenanceCommands {
namespace {

const QString SqliteFilter = QStringLiteral("Mirelo软件账套文件 (*.db)");
const QString DumpFilter = QStringLiteral("网络版账套备份文件 (*.backup)");

QString backupDir()
{
    // The folder is created on each call, so the file dialogs and dated names below start in a
    // folder that exists.
    const QString dir = appState().AppPath + QStringLiteral("Backup/");
    QDir().mkpath(dir);
    return dir;
}

QString liveFile()
{
    const AppState &s = appState();
    // The live SQLite file of the current account set, which restore and compaction rewrite while
    // the connection is closed.
    return AccountSets::sqliteSpec(s.dataPath(), s.AccountSetName).file;
}

ConnectionSpec serverSpec()
{
    const AppState &s = appState();
    // The server settings are read afresh on each call and combined with the current account set's
    // name.
    return AccountSets::serverSpec(SysSettings::readServerConfig(s.sysSetPath()), s.AccountSetName);
}

QString withSuffix(const QString &name, const QString &suffix)
{
    // The check ignores case, so "a.DB" is kept as it is while "a" becomes "a.db".
    return name.endsWith(suffix, Qt::CaseInsensitive) ? name : name + suffix;
}

// Opens the program's connection again after a file swap; the operator is told to restart
// either way, since windows and the application state hold what was read before.
bool reopen(const Session &session)
{
    try {
        // On failure the error is shown here and false is returned, so callers skip their success
        // message.
        session.data().ConnToAccess();
    } catch (const DbError &e) {
        ShowError(e.text());
        return false;
    }
    return true;
}

// Restore and initialisation are the administrator's, who types his password again.
bool administratorConfirms(const Session &session, const QString &what)
{
    const QString code = appState().CurUserCode;
    // Non-administrators are turned away before any password is asked for.
    if (!Operators::actsAsAdmin(code)) {
        ShowWarning(QStringLiteral("只有系统管理员才能") + what + QStringLiteral("，请用系统管理员登陆再操作。"));
        return false;
    }
    const std::optional<QString> password = prompter().inputText(
        QStringLiteral("系统管理员确认"), QStringLiteral("请再次输入系统管理员的密码："), {}, true);
    // A cancelled prompt gives no value and ends quietly; an empty password is still checked.
    if (!password)
        return false;
    bool ok = false;
    try {
        // A database error while checking counts as a refusal.
        ok = Credentials::checkPassword(session.db(), code, *password);
    } catch (const DbError &e) {
        ShowError(e.text());
        return false;
    }
    if (!ok)
        ShowWarning(QStringLiteral("密码不正确。"));
    return ok;
}

} // namespace

void backup(TfrmMain &main)
{
    const Session &session = main.session();
    const AppState &s = appState();
    const bool network = s.isNetwork();
    // A network backup needs a server dump to be available; otherwise the operator is sent to the
    // server's own tools.
    if (network && !Maintenance::serverDumpAvailable()) {
        ShowWarning(QStringLiteral("提示：网络版请联系管理员在服务器端的帐套管理程序中备份帐套信息。"));
        return;
    }
    const QString suffix = network ? QStringLiteral(".backup") : QStringLiteral(".db");
    const QString proposed =
        Maintenance::datedBackupName(backupDir(), s.AccountSetName, QDate::currentDate(), suffix);
    // A backup never replaces a file: the dialog does not offer to, and a taken name is refused.
    QString target = prompter().newFileName(QStringLiteral("备份当前帐套"), proposed,
                                            network ? DumpFilter : SqliteFilter);
    // An empty name means the dialog was cancelled.
    if (target.isEmpty())
        return;
    // The suffix is added before the existence check, so typing "a" checks whether "a.db" exists.
    target = withSuffix(target, suffix);
    if (QFileInfo::exists(target)) {
        ShowWarning(QStringLiteral("文件“%1”已经存在，备份不会覆盖已有的文件，请换一个文件名再备份。")
                        .arg(QDir::toNativeSeparators(target)));
        return;
    }
    QString error;
    {
        // The busy window lives only inside this block, so it closes before any message box
        // appears.
        BusyWindow busy(QStringLiteral("正在备份当前账套，请稍后..."));
        error = network ? Maintenance::dumpServer(serverSpec(), target)
                        : Maintenance::backupSqlite(session.db(), target);
    }
    if (error.isEmpty())
        ShowInfo(QStringLiteral("已成功备份当前账套。"));
    else
        ShowError(error);
}

// Uses the same dated name as backup, but with no dialog and no overwrite check. The message names
// initialisation, which is cancelled on failure.
QString backupBeforeChange(const Session &session)
{
    const AppState &s = appState();
    const bool network = s.isNetwork();
    const QString target = Maintenance::datedBackupName(
        backupDir(), s.AccountSetName, QDate::currentDate(),
        network ? QStringLiteral(".backup") : QStringLiteral(".db"));
    QString error;
    {
        BusyWindow busy(QStringLiteral("正在备份当前账套，请稍后..."));
        error = network ? Maintenance::dumpServer(serverSpec(), target)
                        : Maintenance::backupSqlite(session.db(), target);
    }
    if (!error.isEmpty()) {
        ShowError(QStringLiteral("初始化前的备份没有完成，系统初始化已取消。\n") + error);
        // An empty result tells the caller that the backup failed.
        return {};
    }
    return target;
}

void restore(TfrmMain &main)
{
    const Session &session = main.session();
    if (appState().isNetwork()) {
        ShowWarning(QStringLiteral("提示：网络版请联系管理员在服务器端的帐套管理程序中做帐套恢复。"));
        return;
    }
    // The password is confirmed before a file is chosen.
    if (!administratorConfirms(session, QStringLiteral("恢复账套数据")))
        return;
    const QString source = prompter().openFileName(QStringLiteral("恢复当前帐套文件"), backupDir(),
                                                   SqliteFilter);
    if (source.isEmpty())
        return;
    if (!QFile::exists(source)) {
        ShowError(QStringLiteral("源文件不存在。"));
        return;
    }
    // Checked before anything is closed or touched.
    const QString refusal = Maintenance::checkRestoreFile(source);
    if (!refusal.isEmpty()) {
        ShowError(refusal);
        return;
    }
    if (!AskYesNo(QStringLiteral("恢复后当前账套的数据将被所选文件中的数据替换，继续吗？")))
        return;
    // Pages are closed, then the connection, so the live file is not in use when restoreSqlite
    // replaces it.
    main.closeAllPages();
    QString error;
    {
        BusyWindow busy(QStringLiteral("正在恢复账套数据，请稍后..."));
        session.data().close();
        error = Maintenance::restoreSqlite(liveFile(), source);
    }
    // Reopened even when the restore failed, so the program gets back a connection to whatever
    // file is left.
    const bool open = reopen(session);
    if (!error.isEmpty()) {
        ShowError(error);
        return;
    }
    qCInfo(lcApp).noquote() << "account set restored from" << source;
    // When reopening failed, its error has already been shown.
    if (open)
        ShowInfo(QStringLiteral("数据恢复成功，请重新启动本软件。"));
}

void compact(TfrmMain &main)
{
    const Session &session = main.session();
    // On a server, compaction runs over the open session; no pages or connection are closed.
    if (appState().isNetwork()) {
        QString error;
        {
            BusyWindow busy(QStringLiteral("正在整理服务器上的账套，请稍后..."));
            error = Maintenance::vacuumServer(session.db());
        }
        if (error.isEmpty())
            ShowInfo(QStringLiteral("系统维护成功。"));
        else
            ShowError(error + QStringLiteral("\n提示：网络版请联系管理员在服务器端的帐套管理程序中做帐套优化。"));
        return;
    }
    // "No" makes a backup and stops; the operator has to start the maintenance again afterwards.
    if (!AskYesNo(QStringLiteral("警告！在执行账套数据维护前，为了保证您的数据安全，推荐先备份一次数据后再执行此操作，"
                                 "点击【否】按钮执行数据备份，\n"
                                 "点击【是】按钮放弃备份数据立即执行账套数据维护。"))) {
        backup(main);
        return;
    }
    main.closeAllPages();
    QString error;
    {
        BusyWindow busy(QStringLiteral("正在整理当前账套，请稍后..."));
        session.data().close();
        error = Maintenance::compactSqlite(liveFile());
    }
    const bool open = reopen(session);
    if (!error.isEmpty()) {
        ShowError(error);
        return;
    }
    if (open)
        ShowInfo(QStringLiteral("系统维护成功，请重新启动本软件。"));
}

void initialise(TfrmMain &main)
{
    const Session &session = main.session();
    if (!administratorConfirms(session, QStringLiteral("执行系统初始化")))
        return;
    // Pages are closed before the modal initialisation dialog, which does the work itself.
    main.closeAllPages();
    TfrmInitSys d(main.services(), &main);
    d.exec();
}

} // namespace MaintenanceCommands
