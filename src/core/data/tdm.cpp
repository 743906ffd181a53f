#include "tdm.h"

#include "core/app/apppaths.h"
#include "core/app/appstate.h"
#include "core/app/syssettings.h"
#include "core/data/accountsets.h"

#include <QFile>

namespace {

const QString ContactVendor = QStringLiteral("请与软件供应商联系。");

} // namespace

Tdm &dm()
{
    static Tdm instance;
    return instance;
}

QSqlDatabase Tdm::ADOCon() const
{
    return QSqlDatabase::database(ConnectionName, false);
}

bool Tdm::isOpen() const
{
    return QSqlDatabase::contains(ConnectionName) && ADOCon().isOpen();
}

Engine Tdm::engine() const
{
    return Db::engineOf(ADOCon());
}

void Tdm::close()
{
    Db::close(ConnectionName);
}

void Tdm::ConnToAccess()
{
    const AppState &s = appState();
    const ConnectionSpec spec = AccountSets::sqliteSpec(s.dataPath(), s.AccountSetName);
    if (!QFile::exists(spec.file))
        throw DbError(QStringLiteral("账套文件不存在，不能启动应用程序！") + ContactVendor);
    try {
        Db::open(ConnectionName, spec);
        if (!Db::tableExists(ADOCon(), QStringLiteral("ZlUserInfo")))
            throw DbError(QStringLiteral("文件不是本软件的账套：%1").arg(spec.file));
    } catch (const DbError &e) {
        close();
        throw DbError(QStringLiteral("连接系统数据库发生错误，不能启动应用程序，请您重新启动！\n")
                      + e.text());
    }
}

void Tdm::ConnToMSSQL2000()
{
    const AppState &s = appState();
    const SysSettings::ServerConfig cfg = SysSettings::readServerConfig(s.sysSetPath());
    try {
        Db::open(ConnectionName, AccountSets::serverSpec(cfg, s.AccountSetName));
        if (!Db::tableExists(ADOCon(), QStringLiteral("ZlUserInfo")))
            throw DbError(QStringLiteral("数据库不是本软件的账套：%1").arg(s.AccountSetName));
    } catch (const DbError &e) {
        close();
        throw DbError(QStringLiteral("连接到远程服务器失败，请正确配置服务器信息。\n") + e.text());
    }
}

void Tdm::InitVar()
{
    AppState &s = appState();
    QSqlQuery q = Db::exec(ADOCon(), QStringLiteral("SELECT CompanyName, CompanyAddr, CompanyPhone,"
                                                    " CompanyFax, CompanyMan, CompanyEmail"
                                                    " FROM ZlCompany"));
    if (q.next()) {
        s.CompanyName = q.value(0).toString().trimmed();
        s.CompanyAddr = q.value(1).toString().trimmed();
        s.CompanyPhone = q.value(2).toString().trimmed();
        s.CompanyFax = q.value(3).toString().trimmed();
        s.CompanyMan = q.value(4).toString().trimmed();
        s.CompanyEmail = q.value(5).toString().trimmed();
    }
    SysSettings::createDefaultFile(s.sysSetPath());
    SysSettings::loadState(s.sysSetPath(), s);
}

void Tdm::DataModuleCreate()
{
    AppState &s = appState();
    s.AppPath = AppPaths::appPath();
    s.HelpFile = s.AppPath + QStringLiteral("Help.html");
    if (s.DBType == Edition::Network)
        ConnToMSSQL2000();
    else
        ConnToAccess();
    InitVar();
}
