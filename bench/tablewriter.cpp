#include "tablewriter.h"

#include "core/data/database.h"

#include <QDateTime>
#include <QSqlError>

#include <libpq-fe.h>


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

QString pgError(PGconn *c)
{
    return QString::fromUtf8(PQerrorMessage(c)).trimmed();
}

} // namespace

TableWriter::TableWriter(const QSqlDatabase &db, const QString &table, const QStringList &columns)
    : m_db(db), m_table(table), m_columns(columns), m_copy(Db::engineOf(db) == Engine::PostgreSQL)
{
    if (m_copy)
        return;
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    m_insert = QSqlQuery(db);
    if (!m_insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))))
        throw DbError(m_insert.lastError().text());
}

void TableWriter::add(const QVariantList &values)
{
    if (!m_copy) {
        for (qsizetype i = 0; i < values.size(); ++i)
            m_insert.bindValue(int(i), values[i]);
        if (!m_insert.exec())
            throw DbError(QStringLiteral("%1: %2").arg(m_table, m_insert.lastError().text()));
        return;
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            m_rows += '\t';
        appendValue(m_rows, values[i]);
    }
    m_rows += '\n';
}

void TableWriter::flush()
{
    if (!m_copy || m_rows.isEmpty())
        return;
    PGconn *c = Db::pgConnection(m_db);
    if (!c)
        throw DbError(QStringLiteral("no PostgreSQL connection to copy into"));
    const QByteArray copy = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(m_table, m_columns.join(QStringLiteral(", "))).toUtf8();
    PGresult *r = PQexec(c, copy.constData());
    const bool started = PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    if (!started)
        throw DbError(QStringLiteral("%1: %2").arg(m_table, pgError(c)));
    const bool sent = PQputCopyData(c, m_rows.constData(), int(m_rows.size())) == 1;
    PQputCopyEnd(c, sent ? nullptr : "not sent");
    m_rows.clear();
    bool ok = sent;
    while ((r = PQgetResult(c))) {
        ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    if (!ok)
        throw DbError(QStringLiteral("%1: %2").arg(m_table, pgError(c)));
}
