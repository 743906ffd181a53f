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
    qCWarning(lcDb).noquote() << QString::fromUtf8(command) << QStringLiteral("failed:") << text
                              << (code.isEmpty() ? QString() : QStringLiteral("[%1]").arg(code));
    return DbError(QStringLiteral("%1: %2").arg(table, text), code);
}

} // namespace

PgCopy::PgCopy(const QSqlDatabase &db, const QString &table, const QStringList &columns,
               qsizetype chunkBytes)
    : m_db(db), m_table(table),
      m_command(QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(QStringLiteral(", "))).toUtf8()),
      m_chunkBytes(chunkBytes)
{
    m_rows.reserve(qMin<qsizetype>(chunkBytes + 4096, 64 << 20));
}

void PgCopy::add(const QVariantList &values)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            m_rows += '\t';
        appendValue(m_rows, values[i]);
    }
    m_rows += '\n';
    if (m_rows.size() >= m_chunkBytes)
        flush();
}

void PgCopy::flush()
{
    if (m_rows.isEmpty())
        return;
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
    const bool sent = PQputCopyData(c, m_rows.constData(), int(m_rows.size())) == 1;
    PQputCopyEnd(c, sent ? nullptr : "not sent");
    m_rows.clear();
    std::optional<DbError> error;
    if (!sent)
        error = failed(c, nullptr, m_table, m_command);
    while ((r = PQgetResult(c))) {
        if (!error && PQresultStatus(r) != PGRES_COMMAND_OK)
            error = failed(c, r, m_table, m_command);
        PQclear(r);
    }
    if (error)
        throw *error;
}
