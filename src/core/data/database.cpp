#include "database.h"

#include "core/util/applog.h"
#include "core/util/money.h"
#include "core/util/ownerfiles.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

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
    qCWarning(lcDb).noquote() << doing << QStringLiteral("failed:") << text
                              << (code.isEmpty() ? QString() : QStringLiteral("[%1]").arg(code));
    return DbError(text, code);
}

DbError errorOf(const QSqlError &e, const QString &doing)
{
    return raised(doing, errorText(e), e.nativeErrorCode());
}

// A statement as the log shows it: one line, and not the whole of a long script.
QString statementText(const QString &sql)
{
    const QString line = sql.simplified();
    return line.size() > 300 ? line.left(300) + QStringLiteral("...") : line;
}

QString sqliteFile(const QString &file)
{
    return QStringLiteral("opening SQLite file %1").arg(file);
}

QString pgPlace(const ConnectionSpec &spec)
{
    return QStringLiteral("connecting to PostgreSQL %1:%2, database %3, user %4")
        .arg(spec.host)
        .arg(spec.port)
        .arg(spec.database, spec.user);
}

// Whether `file` starts with the SQLite header. Checked before opening: SQLite takes an empty
// or short file for a new database and would turn it into one.
bool looksLikeSqlite(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray header("SQLite format 3", 16); // with its NUL
    return f.read(header.size()) == header;
}

void configureSqlite(QSqlDatabase &db)
{
    // WAL lets a second program read while one writes; busy_timeout makes the writer wait for
    // the other instead of failing at once. NORMAL is durable across program crashes with WAL.
    exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
    // A file that is not a SQLite database fails here, before anything else touches it.
    exec(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
}

} // namespace

QSqlDatabase open(const QString &name, const ConnectionSpec &spec)
{
    close(name);
    if (spec.engine == Engine::SQLite) {
        if (!QFile::exists(spec.file))
            throw raised(sqliteFile(spec.file), QStringLiteral("文件不存在：%1").arg(spec.file));
        if (!looksLikeSqlite(spec.file))
            throw raised(sqliteFile(spec.file),
                         QStringLiteral("文件不是有效的数据库：%1").arg(spec.file));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(spec.file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            const QString t = errorText(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw raised(sqliteFile(spec.file), t);
        }
        try {
            configureSqlite(db);
        } catch (const DbError &) {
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
    // An unreachable server must not hang the program.
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        const QString t = errorText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw raised(pgPlace(spec), t);
    }
    exec(db, QStringLiteral("SET client_min_messages TO WARNING"));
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
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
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
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

Engine engineOf(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL") ? Engine::PostgreSQL : Engine::SQLite;
}

QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (values.isEmpty()) {
        // Run as it is: PostgreSQL cannot prepare DDL and other utility statements.
        if (!q.exec(sql))
            throw errorOf(q.lastError(), statementText(sql));
        return q;
    }
    if (!q.prepare(sql))
        throw errorOf(q.lastError(), statementText(sql));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw errorOf(q.lastError(), statementText(sql));
    return q;
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = exec(db, sql, values);
    return q.next() ? q.value(0) : QVariant();
}

bool exists(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = exec(db, sql, values);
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

namespace {

// Connections with an open unit of work (connection names are per thread in Qt SQL, so a
// thread only ever looks at its own).
thread_local QSet<QString> openTransactions;

} // namespace

Transaction::Transaction(QSqlDatabase db, Lock lock) : m_db(std::move(db))
{
    if (lock == Lock::Immediate && Db::engineOf(m_db) == Engine::SQLite) {
        // The driver's commit and rollback are plain COMMIT and ROLLBACK, so they end this too.
        Db::exec(m_db, QStringLiteral("BEGIN IMMEDIATE"));
    } else if (!m_db.transaction()) {
        throw Db::errorOf(m_db.lastError(), QStringLiteral("BEGIN"));
    }
    openTransactions.insert(m_db.connectionName());
}

Transaction::~Transaction()
{
    if (!m_done) {
        m_db.rollback();
        openTransactions.remove(m_db.connectionName());
    }
}

void Transaction::commit()
{
    if (!m_db.commit())
        throw Db::errorOf(m_db.lastError(), QStringLiteral("COMMIT"));
    m_done = true;
    openTransactions.remove(m_db.connectionName());
}

bool Transaction::isOpen(const QSqlDatabase &db)
{
    return openTransactions.contains(db.connectionName());
}
