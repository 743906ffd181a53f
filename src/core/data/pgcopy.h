#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

// Rows into one PostgreSQL table through COPY ... FROM STDIN (text format). Rows gather in the
// program and go in one COPY whenever about `chunkBytes` have gathered, and at flush(), so the
// memory held stays flat however many rows come. Within the caller's transaction: a refused
// row (a key already there, a value the column does not take) fails the COPY and throws, and
// the caller's rollback takes every chunk back. The fastest way rows reach the server: bound
// statements cost a statement text, a parse and a round trip per batch.
class PgCopy
{
public:
    static constexpr qsizetype DefaultChunkBytes = 4 << 20;

    PgCopy(const QSqlDatabase &db, const QString &table, const QStringList &columns,
           qsizetype chunkBytes = DefaultChunkBytes);

    // The values in the order of the columns: NULL, booleans, dates and date-times as such,
    // anything else as its text. Throws DbError when a full chunk is refused.
    void add(const QVariantList &values);
    // Sends the rows gathered. Throws DbError.
    void flush();

private:
    QSqlDatabase m_db;
    QString m_table;
    QByteArray m_command;
    qsizetype m_chunkBytes;
    QByteArray m_rows; // one line a row
};
