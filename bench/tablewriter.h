#pragma once

#include "core/data/pgcopy.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <optional>

// Rows for one table of a generated shop. SQLite, in the process, inserts each row as it comes
// through one prepared statement. PostgreSQL sends them with COPY ... FROM STDIN: statements
// row by row over the socket took longer for 2,000,000 lines than every bench that reads them.
class TableWriter
{
public:
    TableWriter(const QSqlDatabase &db, const QString &table, const QStringList &columns);

    // The values in the order of the columns. Throws DbError.
    void add(const QVariantList &values);
    // Sends the rows gathered (PostgreSQL; SQLite has written them already). Throws DbError.
    void flush();

private:
    QString m_table;
    std::optional<PgCopy> m_copy;
    QSqlQuery m_insert;
};
