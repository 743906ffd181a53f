#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

// Rows for one table of a generated shop. SQLite, in the process, inserts each row as it comes
// through one prepared statement. PostgreSQL gathers them and sends them with COPY ... FROM
// STDIN when flushed: statements row by row over the socket took longer for 2,000,000 lines
// than every bench that reads them.
class TableWriter
{
public:
    TableWriter(const QSqlDatabase &db, const QString &table, const QStringList &columns);

    // The values in the order of the columns. Throws DbError (SQLite).
    void add(const QVariantList &values);
    // Sends the rows gathered (PostgreSQL; SQLite has written them already). Throws DbError.
    void flush();

private:
    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    bool m_copy = false;
    QSqlQuery m_insert;
    QByteArray m_rows; // COPY's text format, one line a row
};
