#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

// Rows into one PostgreSQL table through COPY ... FROM STDIN (text format): the fastest way
// rows reach the server, where bound statements cost a statement text, a parse and a round
// trip per batch. Rows gather in the program and go whenever a chunk has gathered, and at
// flush(), so the memory held stays flat however many rows come.
//
// Within the caller's transaction: a refused row (a key already there, a value the column does
// not take) throws DbError, and the caller's rollback takes every row sent before it back.
class PgCopy
{
public:
    enum class Mode
    {
        // Each chunk is a COPY of its own: writers of several tables may take turns on one
        // connection, and other statements may run between their rows.
        Chunks,
        // One COPY stays open from the first chunk to flush(), and the server stores the rows
        // sent while the program makes the next ones. The connection runs nothing else
        // meanwhile: one streamed table at a time.
        Stream,
    };

    PgCopy(const QSqlDatabase &db, const QString &table, const QStringList &columns,
           Mode mode = Mode::Chunks, qsizetype chunkBytes = 0);
    // A COPY still open (the caller gave up, or threw) is ended as refused, which leaves the
    // caller's transaction to its rollback.
    ~PgCopy();
    PgCopy(const PgCopy &) = delete;
    PgCopy &operator=(const PgCopy &) = delete;

    // The values in the order of the columns: NULL, booleans, dates and date-times as such,
    // anything else as its text. Throws DbError when the server refused rows.
    void add(const QVariantList &values);
    // Sends the rows gathered and ends the COPY. Throws DbError.
    void flush();

private:
    void send();
    void start();
    void end(const char *refusal);

    QSqlDatabase m_db;
    QString m_table;
    QByteArray m_command;
    Mode m_mode;
    qsizetype m_chunkBytes;
    bool m_open = false; // a COPY is in progress on the connection
    QByteArray m_rows;   // one line a row
};
