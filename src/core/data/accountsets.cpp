/*
 * Manages the list of account sets and their databases for both editions: SQLite files in a data
 * folder, or one PostgreSQL database per set on a server. A management database holds one
 * MultiDBTable row per set, with its creation time, password hash and note; open() must succeed
 * before list, create, checkPassword, remove or setPassword, which all reach it through mgmt().
 * create() checks the name, builds the database through buildDatabase() and then writes the row,
 * undoing the build if the row fails. CREATE and DROP DATABASE go through serverAdminExec() on a
 * short-lived connection to the server's maintenance database.
 */
#include "accountsets.h"

#include "core/app/appstate.h"
#include "core/data/accounttemplate.h"
#include "core/data/schema.h"
#include "core/util/applog.h"
#include "core/util/passwordhash.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace {

// Every connection gets its own name from a fresh UUID, so the management connection, admin
// connections and build connections never replace one another in Qt's connection registry.
QString uniqueConnectionName(const char *what)
{
    return QStringLiteral("%1-%2").arg(QLatin1String(what),
                                       QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// Account-set names become PostgreSQL database names inside double quotes; nameProblem()
// has refused every name with a double quote, so this quoting is complete.
QString quotedIdent(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

// The data path is stored with a trailing slash so that later code can append file names to it
// directly.
AccountSets::AccountSets(int dbType, QString dataPath, SysSettings::ServerConfig server)
    : m_network(dbType == Edition::Network), m_dataPath(std::move(dataPath)),
      m_server(std::move(server)), m_connName(uniqueConnectionName("multidb"))
{
    if (!m_dataPath.isEmpty() && !m_dataPath.endsWith(QLatin1Char('/')))
        m_dataPath += QLatin1Char('/');
}

AccountSets::~AccountSets()
{
    // Closing by connection name is done here as well, so a set that is destroyed without close()
    // does not leave its management connection registered.
    close();
}

ConnectionSpec AccountSets::sqliteSpec(const QString &dataPath, const QString &name)
{
    ConnectionSpec s;
    s.engine = Engine::SQLite;
    QString dir = dataPath;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // The name is trimmed, so " Shop " and "Shop" map to the same Shop.db file.
    s.file = dir + name.trimmed() + QStringLiteral(".db");
    return s;
}

ConnectionSpec AccountSets::serverSpec(const SysSettings::ServerConfig &cfg,
                                       const QString &database)
{
    ConnectionSpec s;
    s.engine = Engine::PostgreSQL;
    s.host = cfg.serverIP.trimmed();
    s.port = cfg.serverPort.trimmed().toInt();
    // Catches both an empty field and text that is not a number, since toInt() gives 0 for both;
    // either one falls back to PostgreSQL's standard port.
    if (s.port <= 0)
        s.port = 5432;
    s.user = cfg.loginNetName.trimmed();
    s.password = cfg.password.trimmed();
    s.database = database.trimmed();
    // A mode the program does not know (the file edited by hand) verifies everything rather
    // than nothing.
    s.sslMode = Db::sslModeFromName(cfg.sslMode).value_or(SslMode::VerifyFull);
    s.sslRootCert = cfg.sslRootCert.trimmed();
    return s;
}

QString AccountSets::filePath(const QString &name) const
{
    return sqliteSpec(m_dataPath, name).file;
}

bool AccountSets::managementExists() const
{
    // Single-user edition: the management database is just the MultiDB.db file in the data folder.
    if (!m_network)
        return QFile::exists(m_dataPath + ManagementFile);
    // The management database may not exist yet, so the check connects to the server's maintenance
    // database and looks it up in pg_database.
    const Db::OwnConnection connection(uniqueConnectionName("pgadmin"),
                                       serverSpec(m_server, QStringLiteral("postgres")));
    return Db::exists(connection.db(), QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"),
                      {ManagementDatabase});
}

void AccountSets::open()
{
    if (m_network)
        Db::open(m_connName, serverSpec(m_server, ManagementDatabase));
    else
        Db::open(m_connName, ConnectionSpec::sqlite(m_dataPath + ManagementFile));
    // A database that opens without the table is not a management database; the connection is
    // closed before throwing so that a failed open() leaves nothing registered.
    if (!Db::tableExists(mgmt(), Schema::multiDbTable().name)) {
        close();
        throw DbError(QStringLiteral("缺少数据表 MultiDBTable"));
    }
}

void AccountSets::close()
{
    Db::close(m_connName);
}

QSqlDatabase AccountSets::mgmt() const
{
    // The false argument looks the connection up without opening it, so a closed management
    // connection is reported here rather than reopened silently.
    QSqlDatabase db = QSqlDatabase::database(m_connName, false);
    if (!db.isOpen())
        throw DbError(QStringLiteral("账套管理数据库没有打开"));
    return db;
}

QList<AccountSets::Row> AccountSets::list() const
{
    QList<Row> rows;
    // The creation time is stored as "yyyy-MM-dd HH:mm:ss" text, which sorts in time order, so
    // sets come out oldest first and, within one second, by name.
    auto q = Db::exec(mgmt(), QStringLiteral("SELECT DBName, DBData, DBNote FROM MultiDBTable"
                                                  " ORDER BY DBData, DBName"));
    while (q.next())
        rows.append(Row{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return rows;
}

bool AccountSets::databaseExists(const QString &name) const
{
    if (!m_network)
        return QFile::exists(filePath(name));
    return Db::exists(mgmt(), QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"),
                      {name.trimmed()});
}

QString AccountSets::nameProblem(const QString &name)
{
    const QString n = name.trimmed();
    // The length limit applies to the trimmed name, since that is what becomes the file stem or
    // database name.
    if (n.size() > 50)
        return QStringLiteral("账套名称不能超过50个字符。");
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar c : n) {
        // Control characters and DEL are refused along with the characters that Windows forbids in
        // file names.
        if (forbidden.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("账套名称不能包含以下字符：\\ / : * ? \" < > |");
    }
    if (n.startsWith(QLatin1Char('.')) || n.endsWith(QLatin1Char('.')))
        return QStringLiteral("账套名称不能以“.”开头或结尾。");
    // PostgreSQL truncates identifiers to 63 bytes. For example, 22 Chinese characters pass the
    // 50-character check but take 66 bytes in UTF-8, so they are refused here.
    if (n.toUtf8().size() > 63)
        return QStringLiteral("账套名称太长，请减少汉字的个数。");
    return {};
}

bool AccountSets::nameTaken(const QString &name) const
{
    // On the server, a name counts as taken if an existing database or a listed row matches it in
    // any letter case.
    if (m_network)
        return Db::exists(mgmt(),
                          QStringLiteral("SELECT 1 FROM pg_database WHERE lower(datname) = ?"),
                          {name.toLower()})
               || Db::exists(mgmt(),
                             QStringLiteral("SELECT 1 FROM MultiDBTable WHERE lower(DBName) = ?"),
                             {name.toLower()});
    // Compared without regard to case so that a copy on a case-insensitive file system, or a
    // later move to one, can never make two account sets share a file.
    const QStringList files = QDir(m_dataPath).entryList(QDir::Files | QDir::Hidden);
    for (const QString &f : files) {
        // A ".db.creating" file means another build of the same name is in progress or was left
        // behind, so that name counts as taken too.
        if (f.compare(name + QStringLiteral(".db"), Qt::CaseInsensitive) == 0
            || f.compare(name + QStringLiteral(".db.creating"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void AccountSets::buildDatabase(const QString &name, bool withDemoShop)
{
    const QString conn = uniqueConnectionName("newset");
    if (m_network) {
        // TEMPLATE template0 is needed because PostgreSQL only accepts an encoding that differs
        // from template1's when copying template0.
        serverAdminExec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
                            .arg(quotedIdent(name)));
        try {
            QSqlDatabase db = Db::open(conn, serverSpec(m_server, name));
            AccountTemplate::build(db);
            if (withDemoShop)
                AccountTemplate::addDemoShop(db);
        } catch (const DbError &) {
            // The build connection has to be closed before the drop, because PostgreSQL will not
            // drop a database that still has open connections.
            Db::close(conn);
            try {
                serverAdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedIdent(name)));
            } catch (const DbError &e) {
                // The first error is the one reported; this one only leaves a database behind.
                qCWarning(lcApp).noquote() << "removing the half-made database" << name
                                           << "failed:" << e.text();
            }
            // The original DbError is rethrown so that create() reports the build failure, not the
            // cleanup.
            throw;
        }
        Db::close(conn);
        return;
    }
    // Built under a temporary name and renamed at the end, so a failure never leaves a
    // half-made account set behind.
    const QString target = filePath(name);
    const QString temp = target + QStringLiteral(".creating");
    // Removes a leftover temporary file from an earlier failed build so that the new build starts
    // from an empty file.
    QFile::remove(temp);
    try {
        QSqlDatabase db = Db::createSqlite(conn, temp);
        AccountTemplate::build(db);
        if (withDemoShop)
            AccountTemplate::addDemoShop(db);
        // The checkpoint moves everything from the write-ahead log into the main file and empties
        // the log, so the -wal and -shm files can be deleted and the rename carries the whole
        // database.
        Db::exec(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const DbError &) {
        Db::close(conn);
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-wal"));
        QFile::remove(temp + QStringLiteral("-shm"));
        throw;
    }
    Db::close(conn);
    QFile::remove(temp + QStringLiteral("-wal"));
    QFile::remove(temp + QStringLiteral("-shm"));
    // The rename only happens after a complete build, so target either does not exist or holds a
    // finished account set.
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        throw DbError(QStringLiteral("不能建立文件：%1").arg(target));
    }
}

void AccountSets::serverAdminExec(const QString &sql) const
{
    // CREATE/DROP DATABASE cannot run inside a database that is being created or dropped, nor
    // inside a transaction: use a short connection to the server's maintenance database.
    const Db::OwnConnection connection(uniqueConnectionName("pgadmin"),
                                       serverSpec(m_server, QStringLiteral("postgres")));
    // OwnConnection closes its connection when it goes out of scope, including when exec throws.
    Db::exec(connection.db(), sql);
}

AccountSets::CreateResult AccountSets::create(const QString &rawName, const QString &password,
                                              const QString &note,
                                              const QString &defaultPassword, bool withDemoShop)
{
    const QString name = rawName.trimmed();
    if (name.isEmpty())
        return {CreateStatus::EmptyName, {}};
    const QString upper = name.toUpper();
    // These three reserved spellings are compared in upper case, so any letter case of them is
    // refused as DemoName before the general name rules run.
    if (upper == QLatin1String("MRSALE.MDB") || upper == QLatin1String("MRSALE")
        || upper == QLatin1String("MRSALE.DB"))
        return {CreateStatus::DemoName, {}};
    if (const QString why = nameProblem(name); !why.isEmpty())
        return {CreateStatus::InvalidName, why};
    QString pwd = password.trimmed();
    if (pwd.isEmpty())
        pwd = defaultPassword;
    try {
        // The name is checked and built inside one try block, so a DbError from either step
        // becomes a Failed result instead of an exception.
        if (nameTaken(name))
            return {CreateStatus::Exists, {}};
        buildDatabase(name, withDemoShop);
    } catch (const DbError &e) {
        return {CreateStatus::Failed, e.text()};
    }
    try {
        // The row is written only after the database exists, so list() never shows a set without a
        // database. The password is stored hashed, never as entered.
        Db::exec(mgmt(),
                 QStringLiteral("INSERT INTO MultiDBTable (DBName, DBData, DBPwd, DBNote)"
                                " VALUES (?, ?, ?, ?)"),
                 {name,
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                  PasswordHash::hash(pwd), note.trimmed()});
    } catch (const DbError &e) {
        // Keep the new database out of the way of a second attempt with the same name.
        if (!m_network) {
            QFile::remove(filePath(name));
        } else {
            try {
                serverAdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedIdent(name)));
            } catch (const DbError &e) {
                // The first error is the one reported; this one only leaves a database behind.
                qCWarning(lcApp).noquote() << "removing the half-made database" << name
                                           << "failed:" << e.text();
            }
        }
        return {CreateStatus::Failed, e.text()};
    }
    // A default CreateResult has status Ok and an empty detail.
    return {};
}

bool AccountSets::checkPassword(const QString &name, const QString &password) const
{
    auto q = Db::exec(mgmt(), QStringLiteral("SELECT DBPwd FROM MultiDBTable WHERE DBName = ?"),
                           {name.trimmed()});
    // Every row with this name is tried, and a match on any one of them is enough.
    while (q.next()) {
        if (PasswordHash::verify(q.value(0).toString(), password))
            return true;
    }
    return false;
}

bool AccountSets::remove(const QString &rawName, QString *error)
{
    const QString name = rawName.trimmed();
    if (m_network) {
        try {
            // DROP without IF EXISTS: when the database is missing this fails, returns false and
            // keeps the row.
            serverAdminExec(QStringLiteral("DROP DATABASE %1").arg(quotedIdent(name)));
        } catch (const DbError &e) {
            if (error)
                *error = e.text();
            return false;
        }
    } else {
        const QString file = filePath(name);
        if (!QFile::remove(file)) {
            if (error)
                *error = QFile(file).errorString();
            return false;
        }
        // The side files are removed after the main file; whether they existed or were removed is
        // not checked.
        QFile::remove(file + QStringLiteral("-wal"));
        QFile::remove(file + QStringLiteral("-shm"));
    }
    // The row is deleted only after the database has gone, so a failed removal leaves the set
    // listed.
    Db::exec(mgmt(), QStringLiteral("DELETE FROM MultiDBTable WHERE DBName = ?"), {name});
    return true;
}

void AccountSets::setPassword(const QString &name, const QString &password)
{
    Db::exec(mgmt(), QStringLiteral("UPDATE MultiDBTable SET DBPwd = ? WHERE DBName = ?"),
             {PasswordHash::hash(password), name.trimmed()});
}

bool AccountSets::ensureInstalled(const QString &dataPath, const QString &defaultPassword,
                                  QString *error)
{
    QDir dir(dataPath);
    // Any .db file in the folder counts as an existing installation, and nothing is touched.
    if (dir.exists() && !dir.entryList({QStringLiteral("*.db")}, QDir::Files).isEmpty())
        return true;
    if (!dir.mkpath(QStringLiteral("."))) {
        if (error)
            *error = QStringLiteral("不能建立数据文件夹：%1").arg(dataPath);
        return false;
    }
    const QString mgmtFile = QDir(dataPath).filePath(ManagementFile);
    const QString conn = uniqueConnectionName("install");
    try {
        // A failure while making or filling the management file removes it, so the next call sees
        // a fresh folder again.
        QSqlDatabase db = Db::createSqlite(conn, mgmtFile);
        Db::execScript(db, Schema::multiDbDdl(Engine::SQLite));
    } catch (const DbError &e) {
        Db::close(conn);
        QFile::remove(mgmtFile);
        if (error)
            *error = e.text();
        return false;
    }
    Db::close(conn);
    // A temporary single-user instance opens the new file the same way the program does, then
    // makes the default set with its demo shop, using the default password.
    AccountSets sets(Edition::Single, dataPath);
    try {
        sets.open();
    } catch (const DbError &e) {
        if (error)
            *error = e.text();
        return false;
    }
    const CreateResult r = sets.create(DefaultAccountSet, QString(),
                                       QStringLiteral("系统自带的演示账套"), defaultPassword, true);
    if (r.status != CreateStatus::Ok) {
        if (error)
            *error = r.detail;
        return false;
    }
    return true;
}

bool AccountSets::installServer(const QString &defaultPassword, QString *error)
{
    try {
        serverAdminExec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
                            .arg(quotedIdent(ManagementDatabase)));
        const QString conn = uniqueConnectionName("install");
        try {
            QSqlDatabase db = Db::open(conn, serverSpec(m_server, ManagementDatabase));
            // The connection is closed before the error goes on to the outer handler, so no build
            // connection stays registered.
            Db::execScript(db, Schema::multiDbDdl(Engine::PostgreSQL));
        } catch (const DbError &) {
            Db::close(conn);
            throw;
        }
        Db::close(conn);
        // Opens the management database just created on this same instance, which the following
        // create() call needs.
        open();
    } catch (const DbError &e) {
        if (error)
            *error = e.text();
        return false;
    }
    const CreateResult r = create(DefaultAccountSet, QString(),
                                  QStringLiteral("系统自带的演示账套"), defaultPassword, true);
    if (r.status != CreateStatus::Ok) {
        if (error)
            *error = r.detail;
        return false;
    }
    return true;
}
