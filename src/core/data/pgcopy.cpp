#include "pgcopy.h"

#include "core/data/database.h"
#include "core/util/applog.h"

#include <QDateTime>

#include <libpq-fe.h>

#include <optional>

namespace {

// A value in COPY's text format: \N for NULL, t/f for booleans, and backslash, tab and line
// ends escaped in texts.
void appendValue(QByteArray &out, const QVariant &v)
{
    if (v.isNull()) {
        out += "\\N";
        return;
    }
    QByteArray text;
    switch (v.typeId()) {
    case QMetaType::Bool:
        text = v.toBool() ? "t" : "f";
        break;
    case QMetaType::QDate:
        text = v.toDate().toString(Qt::ISODate).toLatin1();
        break;
    case QMetaType::QDateTime:
        text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
        break;
    default:
        text = v.toString().toUtf8();
    }
    for (char c : std::as_const(text)) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

// The error of a COPY that failed, in the log with its command (never the rows, whose values
// the server's detail and context lines would repeat): the server's primary message and its
// SQLSTATE when it answered, the connection's message when it did not.
DbError failed(PGconn *c, const PGresult *r, const QString &table, const QByteArray &command)
{
    QString text = r ? QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)).trimmed() : QString();
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(c)).trimmed().section(QLatin1Char('\n'), 0, 0);
    const QString code = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
    if (code == QLatin1String("57014")) // given up on purpose (query_canceled)
        qCInfo(lcDb).noquote() << QString::fromUtf8(command) << QStringLiteral("given up:") << text;
    else
        qCWarning(lcDb).noquote() << QString::fromUtf8(command) << QStringLiteral("failed:") << text
                                  << (code.isEmpty() ? QString() : QStringLiteral("[%1]").arg(code));
    return DbError(QStringLiteral("%1: %2").arg(table, text), code);
}

} // namespace

PgCopy::PgCopy(const QSqlDatabase &db, const QString &table, const QStringList &columns, Mode mode,
               qsizetype chunkBytes)
    : m_db(db), m_table(table),
      m_command(QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(QStringLiteral(", "))).toUtf8()),
      m_mode(mode),
      // Streamed rows go in small chunks, so the server starts on them early; a COPY of its
      // own per chunk pays a round trip, so those chunks are larger.
      m_chunkBytes(chunkBytes > 0 ? chunkBytes : mode == Mode::Stream ? 256 << 10 : 4 << 20)
{
    m_rows.reserve(m_chunkBytes + 4096);
}

PgCopy::~PgCopy()
{
    if (m_open) {
        try {
            end("the rows were given up");
        } catch (const DbError &) {
            // Expected: the server refuses the COPY it was told to give up.
        }
    }
}

void PgCopy::add(const QVariantList &values)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            m_rows += '\t';
        appendValue(m_rows, values[i]);
    }
    m_rows += '\n';
    if (m_rows.size() >= m_chunkBytes) {
        send();
        if (m_mode == Mode::Chunks)
            end(nullptr);
    }
}

void PgCopy::flush()
{
    if (!m_rows.isEmpty())
        send();
    if (m_open)
        end(nullptr);
}

void PgCopy::start()
{
    PGconn *c = Db::pgConnection(m_db);
    if (!c)
        throw DbError(QStringLiteral("no PostgreSQL connection to copy into"));
    PGresult *r = PQexec(c, m_command.constData());
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        const DbError e = failed(c, r, m_table, m_command);
        PQclear(r);
        throw e;
    }
    PQclear(r);
    m_open = true;
}

void PgCopy::send()
{
    if (!m_open)
        start();
    const bool sent = PQputCopyData(Db::pgConnection(m_db), m_rows.constData(), int(m_rows.size())) == 1;
    m_rows.clear();
    // The server has refused rows already (it stops taking data once it has): its error
    // is the result of ending the COPY.
    if (!sent)
        end("not sent");
}

// Ends the COPY, as done or (with a reason) as refused, and throws the server's error if any.
void PgCopy::end(const char *refusal)
{
    PGconn *c = Db::pgConnection(m_db);
    m_open = false;
    const bool ended = PQputCopyEnd(c, refusal) == 1;
    std::optional<DbError> error;
    while (PGresult *r = PQgetResult(c)) {
        if (!error && PQresultStatus(r) != PGRES_COMMAND_OK)
            error = failed(c, r, m_table, m_command);
        PQclear(r);
    }
    if (!error && !ended)
        error = failed(c, nullptr, m_table, m_command);
    if (error)
        throw *error;
}
