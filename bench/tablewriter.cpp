/*
 * Writes rows into one table in the given column order. On PostgreSQL each row goes to a copy
 * object held in m_copy; on other engines one INSERT is prepared once and run for each row.
 * Callers flush before the rows are read back or the transaction commits; on the insert path each
 * add has already run, so flush does nothing there.
 */
#include "tablewriter.h"

#include "core/data/database.h"

#include <QSqlError>

TableWriter::TableWriter(const QSqlDatabase &db, const QString &table, const QStringList &columns)
    : m_table(table)
{
    if (Db::engineOf(db) == Engine::PostgreSQL) {
        m_copy.emplace(db, table, columns);
        return;
    }
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    m_insert = QSqlQuery(db);
    // A statement that fails to prepare throws here, before any row is added.
    if (!m_insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))))
        throw DbError(m_insert.lastError().text());
}

void TableWriter::add(const QVariantList &values)
{
    if (m_copy) {
        m_copy->add(values);
        return;
    }
    // Values are bound by position, so they must come in the order of the constructor's columns.
    for (qsizetype i = 0; i < values.size(); ++i)
        m_insert.bindValue(int(i), values[i]);
    if (!m_insert.exec())
        throw DbError(QStringLiteral("%1: %2").arg(m_table, m_insert.lastError().text()));
}

void TableWriter::flush()
{
    if (m_copy)
        m_copy->flush();
}
