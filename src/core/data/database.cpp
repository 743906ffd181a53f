#include "database.h"
#include "together.h"

#include "core/util/applog.h"
#include "core/util/money.h"
#include "core/util/ownerfiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

#include <libpq-fe.h>

#include <optional>
#include <utility>
#include <vector>

namespace Db {
namespace {

QString errorText(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}

// Every error this module raises is made here and written to the log with what was being
// done: a statement's text (never its bound values, which may be passwords, hashes or answers)
// or the place of a connection (never its password).
DbError raised(const QString &doing, const QString &text, const QString &code = {})
{
    // A statement stopped on purpose (a list asked again while its worker ran) is no failure.
    if (code == QLatin1String("57014")) {
        qCInfo(lcDb).noquote() << doing << QStringLiteral("cancelled");
        return DbError(text, code);
    }
    qCWarning(lcDb).noquote() << doing << QStringLiteral("failed:") << text
                              << (code.isEmpty() ? QString() : QStringLiteral("[%1]").arg(code));
    return DbError(text, code);
}

DbError errorOf(const QSqlError &e, const QString &doing)
{
    return raised(doing, errorText(e), e.nativeErrorCode());
}

// A failed statement as the caller sees it (a LinkLost when the connection went away).
[[noreturn]] void failStatement(const QSqlDatabase &db, const DbError &e, const QString &sql);

// A statement as the log shows it: one line, and not the whole of a long script.
QString statementText(const QString &sql)
{
    const QString line = sql.simplified();
    return line.size() > 300 ? line.left(300) + QStringLiteral("...") : line;
}

// How long a SQLite connection waits for another program's write lock (every connection).
const QString BusyTimeoutOption = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");

QString sqliteFile(const QString &file)
{
    return QStringLiteral("opening SQLite file %1").arg(file);
}

QString pgPlace(const ConnectionSpec &spec)
{
    return QStringLiteral("connecting to PostgreSQL %1:%2, database %3, user %4, sslmode %5")
        .arg(spec.host)
        .arg(spec.port)
        .arg(spec.database, spec.user, sslModeName(spec.sslMode));
}

// A value in libpq's connection string: in single quotes, its backslashes and quotes escaped,
// so that spaces, '=' and quotes in it stay part of the value.
QString conninfoValue(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// What a refused connection means for the user, in words of the settings window, before the
// server's own text; empty when it is nothing about encryption.
QString encryptionProblem(const ConnectionSpec &spec, const QString &text)
{
    const QString ca = spec.sslRootCert.trimmed();
    if (text.contains(QLatin1String("does not support SSL")))
        return QStringLiteral("服务器 %1 不接受加密连接（SSL 未开启）。请在服务器上开启 SSL，"
                              "或在“服务器配置”中把加密方式改为“不加密”。")
            .arg(spec.host);
    if (text.contains(QLatin1String("root certificate file")))
        return QStringLiteral("找不到 CA 证书文件“%1”，不能验证服务器 %2 的证书。"
                              "请在“服务器配置”中选择总部提供的 CA 证书文件。")
            .arg(ca.isEmpty() ? QStringLiteral("~/.postgresql/root.crt") : ca, spec.host);
    if (text.contains(QLatin1String("does not match host name")))
        return QStringLiteral("服务器证书上的名称与主机名“%1”不符。请填写证书上写的服务器名，"
                              "或把加密方式改为“加密并验证服务器证书”。")
            .arg(spec.host);
    if (text.contains(QLatin1String("certificate verify failed"))
        || text.contains(QLatin1String("could not load root certificate"))
        || (text.contains(QLatin1String("certificate")) && spec.sslMode >= SslMode::VerifyCa))
        return QStringLiteral("服务器 %1 的证书未通过验证：它不是由 CA 证书文件“%2”签发的。"
                              "请确认选择的是总部服务器的 CA 证书文件。")
            .arg(spec.host, ca);
    if (text.contains(QLatin1String("no pg_hba.conf entry")) && spec.sslMode == SslMode::Disable)
        return QStringLiteral("服务器 %1 拒绝了不加密的连接。请在“服务器配置”中选择一种加密方式。")
            .arg(spec.host);
    return {};
}

// Whether the file a connection was just opened on is a SQLite database, asked of SQLite and
// before anything is written: a file that is not one fails the first read ("file is not a
// database"), and an empty file, which SQLite would take for a new database and write into, has
// no page. The file is never read through a handle of our own: closing any handle on a file
// drops every POSIX lock this process holds on it, the WAL locks of the connections already open
// to it included; another program that then closes the account set takes itself for its last
// user, and checkpoints and deletes the WAL this program is still writing into.
bool holdsDatabase(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA page_count")) && q.next() && q.value(0).toLongLong() > 0;
}

void configureSqlite(QSqlDatabase &db, bool switchToWal = true)
{
    // WAL lets a second program read while one writes; busy_timeout makes the writer wait for
    // the other instead of failing at once. NORMAL is durable across program crashes with WAL.
    // A file that is not the program's own (a restore's source) keeps its journal mode.
    if (switchToWal) {
        exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    // Reports over a year read lines and stock rows at random: with SQLite's default 2 MB of
    // page cache most of their time is pages read again. 64 MB at most, per connection.
    exec(db, QStringLiteral("PRAGMA cache_size=-65536"));
    // A file that is not a SQLite database fails here, before anything else touches it.
    exec(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
}

// Whether rows are read as they come rather than all at once. On SQLite they are. On PostgreSQL
// the driver's row-by-row mode allows one open result per connection: a statement run while
// another's rows are being read throws the unread rows away, so a loop that looks something
// up for each row would stop after the first. There every result arrives whole.
bool streamsRows(const QSqlDatabase &db)
{
    return engineOf(db) == Engine::SQLite;
}

// Statements a connection runs again and again (queries and row changes) are prepared once and
// kept; everything else (DDL, PRAGMA, VACUUM, LOCK, BEGIN) runs as it comes.
enum class StatementKind
{
    Repeatable,
    SchemaChange,
    Other,
};

StatementKind kindOf(const QString &sql)
{
    qsizetype i = 0;
    while (i < sql.size() && (sql.at(i).isSpace() || sql.at(i) == QLatin1Char('(')))
        ++i;
    qsizetype end = i;
    while (end < sql.size() && sql.at(end).isLetter())
        ++end;
    const QStringView word = QStringView(sql).mid(i, end - i);
    for (const char *w : {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH"})
        if (word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return StatementKind::Repeatable;
    for (const char *w : {"CREATE", "ALTER", "DROP"})
        if (word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return StatementKind::SchemaChange;
    return StatementKind::Other;
}

struct PreparedStatement
{
    QSqlQuery query;
    bool borrowed = false;
};

// A prepared statement lent to one Query (and its copies). When the last copy goes, the
// statement is reset (an unfinished SELECT would otherwise hold its snapshot) and is free again.
struct Lease
{
    explicit Lease(std::shared_ptr<PreparedStatement> s) : statement(std::move(s))
    {
        statement->borrowed = true;
    }
    ~Lease()
    {
        statement->query.finish();
        statement->borrowed = false;
    }
    Lease(const Lease &) = delete;
    Lease &operator=(const Lease &) = delete;
    std::shared_ptr<PreparedStatement> statement;
};

// The prepared statements of this thread's connections (a Qt connection lives in one thread),
// by connection name and statement text.
class Statements
{
public:
    static std::shared_ptr<Lease> borrow(const QSqlDatabase &db, const QString &sql)
    {
        Connection &c = connection(db);
        std::vector<std::shared_ptr<PreparedStatement>> &copies = c.bySql[sql];
        for (const std::shared_ptr<PreparedStatement> &s : copies)
            if (!s->borrowed)
                return std::make_shared<Lease>(s);
        auto s = std::make_shared<PreparedStatement>();
        s->query = QSqlQuery(db);
        s->query.setForwardOnly(streamsRows(db));
        ++preparedCount;
        ++requests;
        if (!s->query.prepare(sql))
            failStatement(db, errorOf(s->query.lastError(), statementText(sql)), sql);
        if (c.count >= MaxPerConnection)
            dropIdle(c); // may drop `copies` too: not used below
        c.bySql[sql].push_back(s);
        ++c.count;
        return std::make_shared<Lease>(s);
    }

    static void forget(const QString &connectionName) { cache.remove(connectionName); }

    static inline thread_local quint64 preparedCount = 0;
    static inline thread_local quint64 requests = 0;

private:
    // Texts built with varying parts (list filters) would otherwise pile up.
    static constexpr int MaxPerConnection = 256;

    struct Connection
    {
        const QSqlDriver *driver = nullptr;
        QHash<QString, std::vector<std::shared_ptr<PreparedStatement>>> bySql;
        int count = 0;
    };

    static Connection &connection(const QSqlDatabase &db)
    {
        Connection &c = cache[db.connectionName()];
        // The name was closed and opened again elsewhere: the old statements belong to a
        // driver that is gone.
        if (c.driver != db.driver()) {
            c = Connection();
            c.driver = db.driver();
        }
        return c;
    }

    static void dropIdle(Connection &c)
    {
        c.count = 0;
        for (auto it = c.bySql.begin(); it != c.bySql.end();) {
            auto &copies = it.value();
            std::erase_if(copies, [](const auto &s) { return !s->borrowed; });
            c.count += int(copies.size());
            it = copies.empty() ? c.bySql.erase(it) : std::next(it);
        }
    }

    static inline thread_local QHash<QString, Connection> cache;
};

// Connections of this thread whose TogetherTransaction has not sent its BEGIN yet.
thread_local QSet<QString> pendingBegins;
// Connections with an open unit of work (connection names are per thread in Qt SQL, so a
// thread only ever looks at its own).
thread_local QSet<QString> openTransactions;

// The server's id of the unit of work open on each connection of this thread (PostgreSQL; read
// with its BEGIN): what is asked after a COMMIT went unanswered.
thread_local QHash<QString, qint64> transactionIds;
// Lost connections made again whose COMMIT in flight had landed (Db::takeRecoveredCommits).
thread_local int recoveredCommits = 0;

bool insideUnit(const QSqlDatabase &db)
{
    const QString name = db.connectionName();
    return openTransactions.contains(name) || pendingBegins.contains(name);
}

QString lostText(LinkLost::Landed landed)
{
    switch (landed) {
    case LinkLost::Landed::No:
        return QStringLiteral("与数据库服务器的连接中断了，刚才的操作没有完成，什么也没有保存。请再做一次。");
    case LinkLost::Landed::Yes:
        return QStringLiteral("与数据库服务器的连接中断了，已重新连接。刚才的操作已经完成。");
    case LinkLost::Landed::Unknown:
        break;
    }
    return QStringLiteral("与数据库服务器的连接中断了，不能确定刚才的操作是否已经完成。"
                          "请在连接恢复后打开列表核对。");
}

// `e` as the caller sees it: a LinkLost when the connection went away.
[[noreturn]] void fail(const QSqlDatabase &db, const DbError &e,
                       LinkLost::Landed landed = LinkLost::Landed::No)
{
    if (!dynamic_cast<const LinkLost *>(&e) && connectionLost(db, e))
        throw LinkLost(lostText(landed) + QLatin1Char('\n') + e.text(), e.code(), landed);
    throw e;
}

// A statement through Qt's driver failed: outside a unit of work, a statement that changes
// something may have been done by the server before the link dropped.
[[noreturn]] void failStatement(const QSqlDatabase &db, const DbError &e, const QString &sql)
{
    const bool read = sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
    fail(db, e, insideUnit(db) || read ? LinkLost::Landed::No : LinkLost::Landed::Unknown);
}

// A connection whose link dropped is made again before the next unit of work or statement
// outside one (never inside one: that unit's BEGIN was on the old connection).
void ensureLinked(const QSqlDatabase &db)
{
    if (!linkDown(db) || insideUnit(db))
        return;
    try {
        reconnect(db);
    } catch (const DbError &e) {
        throw LinkLost(QStringLiteral("与数据库服务器的连接中断了，现在仍然连不上服务器，刚才的操作没有完成。"
                                      "请检查网络，稍后再试。\n")
                           + e.text(),
                       e.code(), LinkLost::Landed::No);
    }
}

// BEGIN on a server connection, with the unit of work's id in the same round trip when its
// outcome is tracked (a unit that only reads is not given an id: that would make its end a write).
void beginOnServer(const QSqlDatabase &db, bool writes = true)
{
    PGconn *c = pgConnection(db);
    if (!c)
        fail(db, raised(QStringLiteral("BEGIN"), QStringLiteral("没有数据库连接。")));
    PGresult *r = PQexec(c, writes ? "BEGIN; SELECT txid_current()" : "BEGIN");
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != (writes ? PGRES_TUPLES_OK : PGRES_COMMAND_OK)) {
        const QString text = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(c)).trimmed();
        const QString code = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
        if (r)
            PQclear(r);
        // A failed BEGIN leaves no transaction behind; one that began and then failed is taken back.
        if (PQtransactionStatus(c) == PQTRANS_INERROR || PQtransactionStatus(c) == PQTRANS_INTRANS)
            PQclear(PQexec(c, "ROLLBACK"));
        fail(db, raised(QStringLiteral("BEGIN"), text, code));
    }
    if (writes)
        transactionIds.insert(db.connectionName(), QByteArray(PQgetvalue(r, 0, 0)).toLongLong());
    PQclear(r);
}

// A statement about to run through Qt's driver on a connection whose BEGIN waits: begun first.
void beginIfPending(const QSqlDatabase &db)
{
    if (pendingBegins.isEmpty() || !pendingBegins.remove(db.connectionName()))
        return;
    ++Statements::requests;
    beginOnServer(db);
}

// A COMMIT that went unanswered because the connection went away: the connection is made
// again and the server asked whether the unit of work committed. Returns when it did; throws
// LinkLost otherwise.
void recoverCommit(const QSqlDatabase &db, const DbError &e)
{
    const qint64 id = transactionIds.take(db.connectionName());
    LinkLost::Landed l = LinkLost::Landed::Unknown;
    QString why = e.text();
    try {
        reconnect(db);
        if (id != 0)
            l = landed(db, id);
    } catch (const DbError &again) {
        why = again.text();
    }
    if (l == LinkLost::Landed::Yes) {
        qCInfo(lcDb).noquote() << QStringLiteral("connection %1 made again: its unit of work had committed")
                                      .arg(db.connectionName());
        ++recoveredCommits;
        return;
    }
    QString text = lostText(l);
    if (l == LinkLost::Landed::Unknown && linkDown(db))
        text = QStringLiteral("与数据库服务器的连接中断了，现在仍然连不上服务器，不能确定刚才的操作是否已经完成。"
                              "请检查网络，连接恢复后再核对。");
    throw LinkLost(text + QLatin1Char('\n') + why, e.code(), l, l == LinkLost::Landed::Unknown ? id : 0);
}

// A statement that is not kept: prepared (when it has values) or run as it is.
Query runOnce(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
              StatementKind kind)
{
    if (kind == StatementKind::SchemaChange)
        Statements::forget(db.connectionName());
    ensureLinked(db);
    beginIfPending(db);
    QSqlQuery q(db);
    q.setForwardOnly(streamsRows(db));
    ++Statements::requests;
    if (values.isEmpty()) {
        // PostgreSQL cannot prepare DDL and other utility statements.
        if (!q.exec(sql))
            failStatement(db, errorOf(q.lastError(), statementText(sql)), sql);
        return Query(std::move(q));
    }
    ++Statements::preparedCount;
    ++Statements::requests;
    if (!q.prepare(sql))
        failStatement(db, errorOf(q.lastError(), statementText(sql)), sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        failStatement(db, errorOf(q.lastError(), statementText(sql)), sql);
    return Query(std::move(q));
}

} // namespace

namespace {

void configurePg(const QSqlDatabase &db)
{
    exec(db, QStringLiteral("SET client_min_messages TO WARNING"));
    // The server compiles a statement it costs high (a year's report) to machine code first:
    // on the profit of a year that took longer than the statement itself (some 1.5 s of 3).
    // A desktop's statements are short or read once, so they run as they are (servers before
    // version 11 have no such setting).
    exec(db, QStringLiteral("SELECT set_config('jit', 'off', false) WHERE current_setting('server_version_num')::int >= 110000"));
}

} // namespace

QSqlDatabase open(const QString &name, const ConnectionSpec &spec)
{
    close(name);
    if (spec.engine == Engine::SQLite) {
        if (!QFile::exists(spec.file))
            throw raised(sqliteFile(spec.file), QStringLiteral("文件不存在：%1").arg(spec.file));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(spec.file);
        db.setConnectOptions(BusyTimeoutOption);
        if (!db.open()) {
            const QString t = errorText(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw raised(sqliteFile(spec.file), t);
        }
        try {
            if (!holdsDatabase(db))
                throw DbError(QString());
            configureSqlite(db, !spec.keepJournalMode);
        } catch (const DbError &) {
            Statements::forget(name);
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw raised(sqliteFile(spec.file),
                         QStringLiteral("文件不是有效的数据库：%1").arg(spec.file));
        }
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(spec.host);
    db.setPort(spec.port);
    db.setUserName(spec.user);
    db.setPassword(spec.password);
    db.setDatabaseName(spec.database);
    try {
        db.setConnectOptions(pgConnectOptions(spec));
    } catch (const DbError &) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw;
    }
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        QString t = errorText(db.lastError());
        const QString problem = encryptionProblem(spec, t);
        if (!problem.isEmpty())
            t = problem + QLatin1Char('\n') + t;
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw raised(pgPlace(spec), t);
    }
    configurePg(db);
    return db;
}

QSqlDatabase createSqlite(const QString &name, const QString &file)
{
    const QString doing = QStringLiteral("creating SQLite file %1").arg(file);
    if (QFile::exists(file))
        throw raised(doing, QStringLiteral("文件已存在：%1").arg(file));
    // Made owner-only before SQLite writes a byte; its -wal and -shm files take the same mode.
    QString error;
    if (!OwnerFiles::createEmpty(file, &error))
        throw raised(doing, error);
    close(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    db.setConnectOptions(BusyTimeoutOption);
    if (!db.open()) {
        const QString t = errorText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        QFile::remove(file);
        throw raised(doing, t);
    }
    configureSqlite(db);
    return db;
}

void close(const QString &name)
{
    if (!QSqlDatabase::contains(name))
        return;
    Statements::forget(name);
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool connectionLost(const QSqlDatabase &db, const DbError &e)
{
    if (engineOf(db) != Engine::PostgreSQL)
        return false;
    if (dynamic_cast<const LinkLost *>(&e))
        return true;
    // connection_exception (08xxx); the server shutting down or starting up (57P01..57P03).
    const QString &c = e.code();
    if (c.startsWith(QLatin1String("08")) || c == QLatin1String("57P01") || c == QLatin1String("57P02")
        || c == QLatin1String("57P03"))
        return true;
    // A broken socket comes back without any SQLSTATE: libpq knows the connection is gone.
    ::pg_conn *conn = pgConnection(db);
    return conn && PQstatus(conn) == CONNECTION_BAD;
}

void reconnect(const QSqlDatabase &db)
{
    const QString name = db.connectionName();
    Statements::forget(name);
    pendingBegins.remove(name);
    openTransactions.remove(name);
    transactionIds.remove(name);
    QSqlDatabase d = QSqlDatabase::database(name, false);
    d.close();
    if (!d.open()) {
        const QString t = errorText(d.lastError());
        throw raised(QStringLiteral("reconnecting %1").arg(name), QStringLiteral("无法重新连接数据库服务器：%1").arg(t));
    }
    if (engineOf(d) == Engine::PostgreSQL)
        configurePg(d);
    else
        configureSqlite(d, false);
}

bool linkDown(const QSqlDatabase &db)
{
    if (engineOf(db) != Engine::PostgreSQL)
        return false;
    ::pg_conn *conn = pgConnection(db);
    return !db.isOpen() || !conn || PQstatus(conn) == CONNECTION_BAD;
}

LinkLost::Landed landed(const QSqlDatabase &db, qint64 transactionId)
{
    if (engineOf(db) != Engine::PostgreSQL || transactionId == 0)
        return LinkLost::Landed::Unknown;
    try {
        if (linkDown(db))
            reconnect(db);
        const QString statusSql = QStringLiteral("SELECT txid_status(?)");
        QString status = scalar(db, statusSql, {transactionId}).toString();
        if (status == QLatin1String("in progress")) {
            // The server has not noticed yet that the old connection is gone, and holds its
            // unit of work open: it is ended, so that a COMMIT still on its way cannot land
            // after the answer given here. Only the session holding that very unit is ended.
            exec(db,
                 QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                " WHERE pid <> pg_backend_pid() AND backend_xid IS NOT NULL"
                                " AND backend_xid::text::bigint = ?"),
                 {transactionId % (qint64(1) << 32)});
            for (int i = 0; i < 100 && status == QLatin1String("in progress"); ++i) {
                QThread::msleep(20);
                status = scalar(db, statusSql, {transactionId}).toString();
            }
        }
        if (status == QLatin1String("committed"))
            return LinkLost::Landed::Yes;
        if (status == QLatin1String("aborted"))
            return LinkLost::Landed::No;
    } catch (const DbError &) {
        // The server cannot be asked now.
    }
    return LinkLost::Landed::Unknown;
}

bool isLinkLostText(const QString &text)
{
    return text.startsWith(QStringLiteral("与数据库服务器的连接中断了"));
}

int takeRecoveredCommits()
{
    return std::exchange(recoveredCommits, 0);
}

OwnConnection::OwnConnection(QString connectionName, const ConnectionSpec &spec)
    : m_name(std::move(connectionName))
{
    try {
        open(m_name, spec);
    } catch (...) {
        close(m_name);
        throw;
    }
}

OwnConnection::~OwnConnection()
{
    close(m_name);
}

QSqlDatabase OwnConnection::db() const
{
    return QSqlDatabase::database(m_name, false);
}

ConnectionSpec specOf(const QSqlDatabase &db)
{
    ConnectionSpec s;
    s.engine = engineOf(db);
    if (s.engine == Engine::SQLite) {
        s.file = db.databaseName();
        return s;
    }
    s.host = db.hostName();
    s.port = db.port();
    s.user = db.userName();
    s.password = db.password();
    s.database = db.databaseName();
    // The encryption as the connection was made, from libpq itself.
    if (PQconninfoOption *options = PQconninfo(pgConnection(db))) {
        for (PQconninfoOption *o = options; o->keyword; ++o) {
            if (!o->val)
                continue;
            if (qstrcmp(o->keyword, "sslmode") == 0)
                s.sslMode = sslModeFromName(QString::fromUtf8(o->val)).value_or(SslMode::Prefer);
            else if (qstrcmp(o->keyword, "sslrootcert") == 0)
                s.sslRootCert = QString::fromUtf8(o->val);
        }
        PQconninfoFree(options);
    }
    return s;
}

QString sslModeName(SslMode mode)
{
    switch (mode) {
    case SslMode::Prefer:
        return QStringLiteral("prefer");
    case SslMode::Require:
        return QStringLiteral("require");
    case SslMode::VerifyCa:
        return QStringLiteral("verify-ca");
    case SslMode::VerifyFull:
        return QStringLiteral("verify-full");
    case SslMode::Disable:
        break;
    }
    return QStringLiteral("disable");
}

std::optional<SslMode> sslModeFromName(const QString &name)
{
    for (SslMode m : {SslMode::Disable, SslMode::Prefer, SslMode::Require, SslMode::VerifyCa, SslMode::VerifyFull})
        if (name.trimmed().compare(sslModeName(m), Qt::CaseInsensitive) == 0)
            return m;
    return std::nullopt;
}

QString sslModeLabel(SslMode mode)
{
    switch (mode) {
    case SslMode::Prefer:
        return QStringLiteral("自动（服务器支持时加密）");
    case SslMode::Require:
        return QStringLiteral("加密（不验证服务器）");
    case SslMode::VerifyCa:
        return QStringLiteral("加密并验证服务器证书");
    case SslMode::VerifyFull:
        return QStringLiteral("加密并验证服务器证书和主机名");
    case SslMode::Disable:
        break;
    }
    return QStringLiteral("不加密");
}

QString pgConnectOptions(const ConnectionSpec &spec)
{
    // An unreachable server must not hang the program: not when connecting, and not when a
    // link that drops silently (no reset ever arrives) leaves a statement unanswered or a
    // connection idle. The kernel then gives up on data unacknowledged for 15 s, and on an idle
    // connection after 10 s and three unanswered probes 5 s apart; the statement fails as a
    // lost connection and a till goes on offline. A long statement on a busy server is not
    // affected: its request was acknowledged.
    QStringList options{QStringLiteral("connect_timeout=5"),
                        QStringLiteral("sslmode=") + sslModeName(spec.sslMode),
                        QStringLiteral("keepalives=1"),
                        QStringLiteral("keepalives_idle=10"),
                        QStringLiteral("keepalives_interval=5"),
                        QStringLiteral("keepalives_count=3"),
                        QStringLiteral("tcp_user_timeout=15000")};
    const QString ca = spec.sslRootCert.trimmed();
    if (!ca.isEmpty() && spec.sslMode >= SslMode::VerifyCa) {
        // The driver splits its options at ';' before libpq reads them, quotes or not.
        for (QChar c : ca)
            if (c == QLatin1Char(';') || c.category() == QChar::Other_Control)
                throw raised(pgPlace(spec),
                             QStringLiteral("CA 证书文件的路径“%1”含有分号或控制字符，"
                                            "请把文件放到名称中没有这些字符的位置。")
                                 .arg(ca));
        options << QStringLiteral("sslrootcert=") + conninfoValue(ca);
    }
    return options.join(QLatin1Char(';'));
}

Engine engineOf(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL") ? Engine::PostgreSQL : Engine::SQLite;
}

::pg_conn *pgConnection(const QSqlDatabase &db)
{
    // Qt's PostgreSQL driver hands out its PGconn, named by the struct's tag.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<::pg_conn *const *>(handle.constData());
}

Query exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    const StatementKind kind = kindOf(sql);
    if (kind != StatementKind::Repeatable)
        return runOnce(db, sql, values, kind);
    ensureLinked(db);
    beginIfPending(db);
    const std::shared_ptr<Lease> lease = Statements::borrow(db, sql);
    QSqlQuery &q = lease->statement->query;
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    ++Statements::requests;
    if (!q.exec())
        failStatement(db, errorOf(q.lastError(), statementText(sql)), sql);
    return Query(lease, &q);
}

quint64 preparedStatementCount()
{
    return Statements::preparedCount;
}

quint64 requestCount()
{
    return Statements::requests;
}

void countRequest()
{
    ++Statements::requests;
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    Query q = exec(db, sql, values);
    return q.next() ? q.value(0) : QVariant();
}

bool exists(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    Query q = exec(db, sql, values);
    return q.next();
}

bool tableExists(const QSqlDatabase &db, const QString &table)
{
    if (engineOf(db) == Engine::PostgreSQL)
        return exists(db, QStringLiteral("SELECT 1 FROM information_schema.tables "
                                         "WHERE table_schema = current_schema() "
                                         "AND table_name = ?"),
                      {table.toLower()});
    return exists(db,
                  QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' "
                                 "AND lower(name) = ?"),
                  {table.toLower()});
}

bool isDuplicateKey(const DbError &e)
{
    const QString &c = e.code();
    return c == QLatin1String("23505") || c == QLatin1String("2067") || c == QLatin1String("1555");
}

namespace {

// A bound value as JSON, as the drivers would have bound it: NULL for an invalid value and a
// null string or date, numbers as numbers, the rest as its text (money on PostgreSQL is text
// already, dates ISO).
QJsonValue jsonValue(const QVariant &v)
{
    if (!v.isValid())
        return QJsonValue::Null;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QDate:
        return v.toDate().isValid() ? QJsonValue(v.toDate().toString(Qt::ISODate)) : QJsonValue::Null;
    case QMetaType::QDateTime:
        return v.toDateTime().isValid() ? QJsonValue(v.toDateTime().toString(Qt::ISODateWithMs))
                                        : QJsonValue::Null;
    default:
        break;
    }
    const QString text = v.toString();
    return text.isNull() ? QJsonValue::Null : QJsonValue(text);
}

} // namespace

void insertRows(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                const QList<QVariantList> &rows)
{
    if (rows.isEmpty())
        return;
    const Step step = insertRowsStep(db, table, columns, rows);
    exec(db, step.sql, step.values);
}

Step insertRowsStep(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                    const QList<QVariantList> &rows)
{
    const bool pg = engineOf(db) == Engine::PostgreSQL;
    QJsonArray array;
    for (const QVariantList &row : rows) {
        if (row.size() != columns.size())
            throw raised(QStringLiteral("inserting into %1").arg(table),
                         QStringLiteral("一行有%1个值，应为%2个。").arg(row.size()).arg(columns.size()));
        if (pg) {
            // Keys are the column names as the server folds them.
            QJsonObject o;
            for (qsizetype i = 0; i < columns.size(); ++i)
                o.insert(columns.at(i).toLower(), jsonValue(row.at(i)));
            array.append(o);
        } else {
            QJsonArray a;
            for (const QVariant &v : row)
                a.append(jsonValue(v));
            array.append(a);
        }
    }
    const QString list = columns.join(QStringLiteral(", "));
    QString sql;
    if (pg) {
        sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM json_populate_recordset(NULL::%1, ?::json)"
                             " WITH ORDINALITY AS r ORDER BY r.ordinality")
                  .arg(table, list);
    } else {
        QStringList picks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            picks << QStringLiteral("json_extract(value, '$[%1]')").arg(i);
        sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM json_each(?) ORDER BY key")
                  .arg(table, list, picks.join(QStringLiteral(", ")));
    }
    return {sql, {QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact))}};
}

void execScript(const QSqlDatabase &db, const QStringList &statements)
{
    Transaction t(db);
    for (const QString &s : statements)
        exec(db, s);
    t.commit();
}

QVariant money(const QSqlDatabase &db, const Money &m)
{
    return Dialect::money(engineOf(db), m);
}

QVariant dateTime(const QSqlDatabase &db, const QDateTime &dt)
{
    return Dialect::dateTime(engineOf(db), dt);
}

QVariant date(const QSqlDatabase &db, const QDate &d)
{
    return Dialect::date(engineOf(db), d);
}

void pauseBeforeRetry(int attempt)
{
    // Two workstations that just deadlocked should not meet again at the same instant.
    const int ms = 5 * attempt + int(QRandomGenerator::global()->bounded(10 * attempt));
    QThread::msleep(ms);
}

} // namespace Db

bool DbError::isRetryable() const
{
    // PostgreSQL: deadlock_detected, serialization_failure.
    return m_code == QLatin1String("40P01") || m_code == QLatin1String("40001");
}


Transaction::Transaction(QSqlDatabase db, Lock lock, Track track) : m_db(std::move(db))
{
    if (lock == Lock::Immediate && Db::engineOf(m_db) == Engine::SQLite) {
        // The write lock is taken here, where the busy timeout waits for another program's
        // transaction to end. Taken at the first write instead (BEGIN DEFERRED), after the
        // unit of work has read, it fails at once with "database is locked" when another
        // program wrote since: SQLite cannot wait there, the snapshot read would be stale.
        // The driver's commit and rollback are plain COMMIT and ROLLBACK, so they end this too.
        Db::exec(m_db, QStringLiteral("BEGIN IMMEDIATE"));
    } else if (Db::engineOf(m_db) == Engine::PostgreSQL) {
        Db::ensureLinked(m_db);
        Db::countRequest();
        Db::beginOnServer(m_db, track == Track::Outcome);
    } else if (Db::countRequest(), !m_db.transaction()) {
        throw Db::errorOf(m_db.lastError(), QStringLiteral("BEGIN"));
    }
    Db::openTransactions.insert(m_db.connectionName());
}

Transaction::~Transaction()
{
    if (!m_done) {
        // A connection that went away took its unit of work with it: nothing to take back.
        if (!Db::linkDown(m_db)) {
            Db::countRequest();
            m_db.rollback();
        }
        Db::openTransactions.remove(m_db.connectionName());
        Db::transactionIds.remove(m_db.connectionName());
    }
}

void Transaction::commit()
{
    Db::countRequest();
    if (!m_db.commit()) {
        const DbError e = Db::errorOf(m_db.lastError(), QStringLiteral("COMMIT"));
        if (!Db::connectionLost(m_db, e))
            throw e;
        m_done = true;
        Db::openTransactions.remove(m_db.connectionName());
        Db::recoverCommit(m_db, e); // returns when it had committed
        return;
    }
    m_done = true;
    Db::openTransactions.remove(m_db.connectionName());
    Db::transactionIds.remove(m_db.connectionName());
}

bool Transaction::isOpen(const QSqlDatabase &db)
{
    return Db::openTransactions.contains(db.connectionName());
}

namespace Db {
namespace {

// "?" marks as libpq's $1, $2, ...; a "?" inside quotes is text, not a mark.
QByteArray numbered(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int n = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

constexpr Oid TimestampTzOid = 1184;

// A value as libpq's text parameter, as Qt's driver would have written it into the statement:
// no text for NULL (a null string or date included), 't'/'f', numbers in their shortest exact
// form, dates ISO, date-times as an instant in UTC (typed, so the server converts it to the
// column as it converts the driver's literal).
std::optional<QByteArray> parameter(const QVariant &v, Oid *type)
{
    *type = 0;
    if (!v.isValid())
        return std::nullopt;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return QByteArray(v.toBool() ? "t" : "f");
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        if (!v.toDate().isValid())
            return std::nullopt;
        return v.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return std::nullopt;
        *type = TimestampTzOid;
        return dt.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toUtf8() + "Z";
    }
    default:
        break;
    }
    const QString text = v.toString();
    if (text.isNull())
        return std::nullopt;
    return text.toUtf8();
}

// The steps in one pipeline, BEGIN ahead of them and COMMIT after them when asked.
QList<StepResult> pipeline(const QSqlDatabase &db, const QList<Step> &steps, bool begin, bool commit,
                           LinkLost::Landed onLoss = LinkLost::Landed::No)
{
    const QString doing = steps.isEmpty() ? QStringLiteral("COMMIT")
                                          : statementText(steps.first().sql)
                                                + (steps.size() > 1 ? QStringLiteral(" (and %1 more)").arg(steps.size() - 1)
                                                                    : QString());
    PGconn *c = pgConnection(db);
    if (!c)
        fail(db, raised(doing, QStringLiteral("没有数据库连接。")));
    if (PQenterPipelineMode(c) != 1)
        fail(db, raised(doing, QString::fromUtf8(PQerrorMessage(c)).trimmed()));
    int sent = 0;
    bool sendFailed = false;
    auto send = [&](const QString &sql, const QVariantList &values) {
        if (sendFailed)
            return;
        const QByteArray text = numbered(sql);
        std::vector<QByteArray> texts(size_t(values.size()));
        std::vector<const char *> pointers(size_t(values.size()), nullptr);
        std::vector<Oid> types(size_t(values.size()), 0);
        for (qsizetype i = 0; i < values.size(); ++i) {
            const std::optional<QByteArray> p = parameter(values.at(i), &types[size_t(i)]);
            if (p) {
                texts[size_t(i)] = *p;
                pointers[size_t(i)] = texts[size_t(i)].constData();
            }
        }
        if (PQsendQueryParams(c, text.constData(), int(values.size()), types.data(), pointers.data(),
                              nullptr, nullptr, 0)
            != 1)
            sendFailed = true;
        else
            ++sent;
    };
    if (begin) {
        send(QStringLiteral("BEGIN"), {});
        send(QStringLiteral("SELECT txid_current()"), {}); // the unit of work's id
    }
    for (const Step &st : steps)
        send(st.sql, st.values);
    if (commit)
        send(QStringLiteral("COMMIT"), {});
    QString error, code;
    if (sendFailed)
        error = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    if (PQpipelineSync(c) != 1 && error.isEmpty())
        error = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    QList<StepResult> out;
    for (int i = 0; i < sent; ++i) {
        PGresult *r = PQgetResult(c);
        if (!r) {
            if (error.isEmpty())
                error = QString::fromUtf8(PQerrorMessage(c)).trimmed();
            break;
        }
        const ExecStatusType status = PQresultStatus(r);
        const int firstOwn = begin ? 2 : 0;
        const bool ownStep = i >= firstOwn && out.size() < steps.size();
        if (begin && i == 1 && status == PGRES_TUPLES_OK && PQntuples(r) == 1)
            transactionIds.insert(db.connectionName(), QByteArray(PQgetvalue(r, 0, 0)).toLongLong());
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            if (ownStep) {
                StepResult res;
                const int rows = PQntuples(r), columns = PQnfields(r);
                for (int row = 0; row < rows; ++row) {
                    QVariantList values;
                    for (int col = 0; col < columns; ++col)
                        values << (PQgetisnull(r, row, col) ? QVariant()
                                                            : QVariant(QString::fromUtf8(PQgetvalue(r, row, col))));
                    res.rows << values;
                }
                res.rowsAffected = QByteArray(PQcmdTuples(r)).toInt();
                out << res;
            }
        } else if (status != PGRES_PIPELINE_ABORTED && error.isEmpty()) {
            error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            code = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        }
        PQclear(r);
        // Each command's results end with a null.
        while (PGresult *rest = PQgetResult(c))
            PQclear(rest);
    }
    // The sync's own result, then back to the driver's ordinary mode.
    while (PGresult *r = PQgetResult(c)) {
        const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync)
            break;
    }
    PQexitPipelineMode(c);
    if (!error.isEmpty())
        fail(db, raised(doing, error, code), onLoss);
    return out;
}

} // namespace

QList<StepResult> runTogether(const QSqlDatabase &db, const QList<Step> &steps)
{
    if (engineOf(db) == Engine::PostgreSQL) {
        ensureLinked(db);
        // Outside a unit of work each step commits on its own: lost, some may have landed.
        const LinkLost::Landed onLoss = insideUnit(db) ? LinkLost::Landed::No : LinkLost::Landed::Unknown;
        const bool begin = pendingBegins.remove(db.connectionName());
        ++Statements::requests;
        return pipeline(db, steps, begin, false, onLoss);
    }
    QList<StepResult> out;
    for (const Step &st : steps) {
        Query q = exec(db, st.sql, st.values);
        StepResult r;
        const int columns = q.record().count();
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < columns; ++i)
                row << q.value(i);
            r.rows << row;
        }
        r.rowsAffected = q.numRowsAffected();
        out << r;
    }
    return out;
}

TogetherTransaction::TogetherTransaction(QSqlDatabase db) : m_db(std::move(db))
{
    if (engineOf(m_db) == Engine::PostgreSQL) {
        ensureLinked(m_db);
        pendingBegins.insert(m_db.connectionName());
    } else
        exec(m_db, QStringLiteral("BEGIN IMMEDIATE")); // the write lock, as Transaction takes it
    openTransactions.insert(m_db.connectionName());
}

TogetherTransaction::~TogetherTransaction()
{
    if (!m_done) {
        // Nothing went to the server while the BEGIN still waits: nothing to take back; nor
        // when the connection went away, taking its unit of work with it.
        if (!pendingBegins.remove(m_db.connectionName()) && !linkDown(m_db)) {
            countRequest();
            m_db.rollback();
        }
        openTransactions.remove(m_db.connectionName());
        transactionIds.remove(m_db.connectionName());
    }
}

QList<StepResult> TogetherTransaction::run(const QList<Step> &steps)
{
    return runTogether(m_db, steps);
}

QList<StepResult> TogetherTransaction::commitWith(const QList<Step> &steps)
{
    QList<StepResult> out;
    if (engineOf(m_db) == Engine::PostgreSQL) {
        const bool begin = pendingBegins.remove(m_db.connectionName());
        ++Statements::requests;
        try {
            out = pipeline(m_db, steps, begin, true);
        } catch (const LinkLost &e) {
            m_done = true;
            openTransactions.remove(m_db.connectionName());
            recoverCommit(m_db, e); // returns when it had committed: its answers are lost
            return {};
        }
        transactionIds.remove(m_db.connectionName());
    } else {
        out = runTogether(m_db, steps);
        countRequest();
        if (!m_db.commit())
            throw errorOf(m_db.lastError(), QStringLiteral("COMMIT"));
    }
    m_done = true;
    openTransactions.remove(m_db.connectionName());
    return out;
}

} // namespace Db
