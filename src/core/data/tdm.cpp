/*
 * Owns the program's one named connection to the open account set and the start-up sequence around
 * it. DataModuleCreate fills paths in the shared app state and connects to a local SQLite file or
 * to a server, depending on the edition. It then calls InitVar, which needs the connection open to
 * read the company details and settings. Both connect paths look for ZlUserInfo to tell an account
 * set of this program from other data, upgrade its schema, and close the connection on any
 * database error. The remaining methods are lookups and checks on that same connection.
 */
#include "tdm.h"

#include "core/app/apppaths.h"
#include "core/app/appstate.h"
#include "core/app/syssettings.h"
#include "core/data/accountsets.h"
#include "core/data/billcodes.h"
#include "core/data/maintenance.h"
#include "core/data/schema.h"
#include "core/data/accounttemplate.h"
#include "core/data/schemaupgrade.h"
#include "core/masterdata/warehouses.h"
#include "core/util/applog.h"
#include "core/util/money.h"

#include <QFile>

namespace {

// Appended to the message shown when the account-set file is missing.
const QString ContactVendor = QStringLiteral("请与软件供应商联系。");

// Names must match exactly, case included, so this works with the schema's own spelling as
// knownTable returns it.
bool hasColumn(const Schema::Table &table, const char *name)
{
    for (const Schema::Column &c : table.columns) {
        if (qstrcmp(c.name, name) == 0)
            return true;
    }
    return false;
}

} // namespace

Tdm &dm()
{
    // Made on the first call and kept for the life of the process; every caller shares this one
    // instance.
    static Tdm *instance = new Tdm;
    return *instance;
}

Tdm::~Tdm()
{
    // Closing is attempted only when the named connection was ever added.
    if (QSqlDatabase::contains(ConnectionName))
        close();
}

QSqlDatabase Tdm::ADOCon() const
{
    // Passing false returns the connection as it stands without trying to open it, so a closed
    // connection is not reopened here.
    return QSqlDatabase::database(ConnectionName, false);
}

bool Tdm::isOpen() const
{
    // contains is checked first, so no connection is requested under a name that was never added.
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

void Tdm::upgrade()
{
    try {
        // The schema upgrade runs before the module catalogue is completed. A DbError from either
        // is rethrown with a prefix in front of its text and its original code kept.
        SchemaUpgrade::bringUpToDate(ADOCon());
        AccountTemplate::completeModuleCatalogue(ADOCon());
    } catch (const DbError &e) {
        throw DbError(QStringLiteral("账套结构升级失败：") + e.text(), e.code());
    }
}

void Tdm::ConnToAccess()
{
    const AppState &s = appState();
    const ConnectionSpec spec = AccountSets::sqliteSpec(s.dataPath(), s.AccountSetName);
    // The file's presence is checked before anything is opened. This error is thrown outside the
    // try below, so there is no connection to close.
    if (!QFile::exists(spec.file))
        throw DbError(QStringLiteral("账套文件不存在，不能启动应用程序！") + ContactVendor);
    Maintenance::removeLeftovers(spec.file);
    try {
        Db::open(ConnectionName, spec);
        if (!Db::tableExists(ADOCon(), QStringLiteral("ZlUserInfo")))
            throw DbError(QStringLiteral("文件不是本软件的账套：%1").arg(spec.file));
        upgrade();
    } catch (const DbError &e) {
        // Any failure while opening, checking or upgrading leaves no half-open connection behind.
        // The error is rethrown with the start-up message in front of its text.
        close();
        throw DbError(QStringLiteral("连接系统数据库发生错误，不能启动应用程序，请您重新启动！\n")
                      + e.text());
    }
}

void Tdm::ConnToMSSQL2000()
{
    const AppState &s = appState();
    // Server settings are read from the file at sysSetPath before connecting.
    const SysSettings::ServerConfig cfg = SysSettings::readServerConfig(s.sysSetPath());
    try {
        Db::open(ConnectionName, AccountSets::serverSpec(cfg, s.AccountSetName));
        if (!Db::tableExists(ADOCon(), QStringLiteral("ZlUserInfo")))
            throw DbError(QStringLiteral("数据库不是本软件的账套：%1").arg(s.AccountSetName));
        upgrade();
    } catch (const DbError &e) {
        close();
        throw DbError(QStringLiteral("连接到远程服务器失败，请正确配置服务器信息。\n") + e.text());
    }
}

void Tdm::InitVar()
{
    AppState &s = appState();
    auto q = Db::exec(ADOCon(), QStringLiteral("SELECT CompanyName, CompanyAddr, CompanyPhone,"
                                                    " CompanyFax, CompanyMan, CompanyEmail"
                                                    " FROM ZlCompany"));
    // Only the first ZlCompany row is read; with no row, the company fields keep their earlier
    // values.
    if (q.next()) {
        s.CompanyName = q.value(0).toString().trimmed();
        s.CompanyAddr = q.value(1).toString().trimmed();
        s.CompanyPhone = q.value(2).toString().trimmed();
        s.CompanyFax = q.value(3).toString().trimmed();
        s.CompanyMan = q.value(4).toString().trimmed();
        s.CompanyEmail = q.value(5).toString().trimmed();
    }
    // The default settings file is made first, so loadState has a file to read.
    SysSettings::createDefaultFile(s.sysSetPath());
    SysSettings::loadState(s.sysSetPath(), s);
}

void Tdm::DataModuleCreate()
{
    AppState &s = appState();
    s.AppPath = AppPaths::appPath();
    s.HelpFile = s.AppPath + AppPaths::GuideFolder + AppPaths::GuidePage;
    // Only the Network edition uses the server; every other edition opens the local file.
    if (s.DBType == Edition::Network)
        ConnToMSSQL2000();
    else
        ConnToAccess();
    // InitVar is reached only after a connect method returns, since both throw on failure.
    InitVar();
}

QString Tdm::GetBillCode(const QString &table, const QString &field, const QString &header) const
{
    // Without a day, codes are made for today's date.
    return GetBillCode(table, field, header, QDate::currentDate());
}

QString Tdm::GetBillCode(const QString &table, const QString &field, const QString &header,
                         const QDate &day) const
{
    return BillCodes::next(ADOCon(), table, field, header, day);
}

bool Tdm::HaveValue(const QString &table, const QString &field, const QString &value) const
{
    // Table and column pass through the schema's known names, so only the schema's spelling
    // reaches the SQL text. An unknown name throws DbError to the caller. The value is trimmed and
    // bound as a parameter.
    const Schema::Table &t = Schema::knownTable(table.trimmed());
    const QString column = Schema::knownColumn(t, field.trimmed());
    return Db::exists(
        ADOCon(),
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(QLatin1String(t.name), column),
        {value.trimmed()});
}

bool Tdm::CheckEmp() const
{
    // Each Check method is true when its table holds at least one row.
    return Db::exists(ADOCon(), QStringLiteral("SELECT EmpCode FROM ZlEmployee LIMIT 1"));
}

bool Tdm::CheckCus() const
{
    return Db::exists(ADOCon(), QStringLiteral("SELECT CusCode FROM ZlCustom LIMIT 1"));
}

bool Tdm::CheckSp() const
{
    return Db::exists(ADOCon(), QStringLiteral("SELECT SpCode FROM ZlSpInfo LIMIT 1"));
}

bool Tdm::CheckColor() const
{
    return Db::exists(ADOCon(), QStringLiteral("SELECT iID FROM ZlSpColor LIMIT 1"));
}

bool Tdm::CheckSize() const
{
    return Db::exists(ADOCon(), QStringLiteral("SELECT iID FROM ZlSize LIMIT 1"));
}

QString Tdm::GetCKInfo(int ckId) const
{
    try {
        auto q = Db::exec(
            ADOCon(), QStringLiteral("SELECT ID, CKName FROM ZlCKInfo WHERE ID = ?"), {ckId});
        // No matching warehouse, or a failing query, gives an empty string.
        if (q.next())
            return Warehouses::entry(q.value(0).toInt(), q.value(1).toString());
    } catch (const DbError &e) {
        // A lookup only decorates a field: a failure shows nothing, the log keeps it.
        qCWarning(lcApp).noquote() << "looking up warehouse" << ckId << "failed:" << e.text();
    }
    return {};
}

QString Tdm::GetZlClassCodeAndName(const QString &classTable, int id) const
{
    try {
        const Schema::Table &t = Schema::knownTable(classTable.trimmed());
        // A table lacking either column gives an empty result instead of failing SQL. An unknown
        // table name throws inside the try and also ends up empty.
        if (!hasColumn(t, "MainID") || !hasColumn(t, "ClassName"))
            return {};
        const QVariant name = Db::scalar(
            ADOCon(),
            QStringLiteral("SELECT ClassName FROM %1 WHERE MainID = ?").arg(QLatin1String(t.name)),
            {id});
        // For id 12 and a ClassName of " Shirts ", the result is "12)Shirts"; an invalid scalar
        // gives an empty string.
        if (name.isValid())
            return QString::number(id) + QLatin1Char(')') + name.toString().trimmed();
    } catch (const DbError &e) {
        // As above: empty on failure.
        qCWarning(lcApp).noquote() << "looking up class" << id << "of" << classTable
                                   << "failed:" << e.text();
    }
    return {};
}

bool Tdm::IfShowStockWarning()
{
    // Cleared first, so if the query throws, the list is left empty rather than holding the last
    // run's rows.
    m_warningRows.clear();
    // Each stock row is compared with the limits of its own variant only; matching on the style
    // alone would apply one colour's limits to the stock of every other colour. The variants
    // with a limit come from their own partial index, so a shop that sets none (most) pays
    // nothing at start-up however large its stock.
    auto q = Db::exec(
        ADOCon(),
        QStringLiteral("SELECT a.SpCode, a.SpColor, a.SpSize, a.SpSn, a.SpLow, a.SpHi,"
                       " b.StockID, b.SpCount"
                       " FROM ZlSpInfo_2 a INNER JOIN StockInfo b"
                       " ON b.SpCode = a.SpCode AND b.SpColor = a.SpColor AND b.SpSize = a.SpSize"
                       " WHERE (a.SpLow <> 0 OR a.SpHi <> 0)"
                       " AND ((b.SpCount < a.SpLow AND a.SpLow <> 0)"
                       " OR (b.SpCount > a.SpHi AND a.SpHi <> 0))"
                       " ORDER BY b.StockID, b.SpCode, b.SpColor, b.SpSize"));
    // A zero limit means no limit on that side: with SpLow 5 and SpHi 0, a count of 3 is listed
    // and a count of 70 is not.
    QList<StockWarningRow> rows;
    while (q.next()) {
        StockWarningRow r;
        r.spCode = q.value(0).toString();
        r.spColor = q.value(1).toString();
        r.spSize = q.value(2).toString();
        r.spSn = q.value(3).toString();
        r.spLow = q.value(4).toDouble();
        r.spHi = q.value(5).toDouble();
        r.stockId = q.value(6).toInt();
        // The count goes through Money::fromVariant before becoming a double, while the limits are
        // read directly as doubles.
        r.spCount = Money::fromVariant(q.value(7)).toDouble();
        rows.append(r);
    }
    // The rows are assigned in one step, in the query's order: by store, then style, colour and
    // size.
    m_warningRows = rows;
    return !m_warningRows.isEmpty();
}

namespace {

// Reads the first column of every row as text, in the order the SQL returns them.
QStringList firstColumn(const QSqlDatabase &db, const QString &sql)
{
    QStringList out;
    auto q = Db::exec(db, sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

// Both name lists follow iID order.
QStringList Tdm::colorNames() const
{
    return firstColumn(ADOCon(), QStringLiteral("SELECT SpColor FROM ZlSpColor ORDER BY iID"));
}

QStringList Tdm::sizeNames() const
{
    return firstColumn(ADOCon(), QStringLiteral("SELECT SizeName FROM ZlSize ORDER BY iID"));
}
