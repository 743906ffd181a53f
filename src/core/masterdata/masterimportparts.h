#pragma once

// The pieces of the spreadsheet import that its run is made of: the cell readers, the texts
// and the bulk writers of records and variants. For masterimport*.cpp only.
#include "core/data/database.h"
#include "core/data/dialect.h"
#include "core/data/pgcopy.h"
#include "core/util/money.h"

#include <QDateTime>
#include <QSet>
#include <QSqlDriver>
#include <QStringList>
#include <QVarLengthArray>

#include <optional>

#include <sqlite3.h>

namespace MasterImport::ImportParts {

// An empty text is stored as '' like the record windows store it, never as NULL.
inline QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

inline QString q(const char *s)
{
    return QString::fromUtf8(s);
}

// The characters of a barcode that Code128 cannot carry or a scanner would not give back as
// typed, as shown to the operator; empty when there are none.
QString unprintable(const QString &text);
// A colour or size cell may list several: "红色,黑色", "S、M；L".
QStringList splitList(const QString &cell);
std::optional<QDateTime> parseDate(const QString &text);
bool parseNumber(const QString &text, Money *out);

// One INSERT prepared once on SQLite's own connection (the one under Qt's driver, inside the
// caller's transaction) and run for every row with its values bound: Qt's binding of each
// value was most of an import's time.
class SqliteInsert
{
public:
    SqliteInsert(const QSqlDatabase &db, const QString &sql)
    {
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_db = *static_cast<sqlite3 *const *>(handle.constData());
        const QByteArray text = sql.toUtf8();
        if (!m_db || sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
            fail();
    }
    ~SqliteInsert() { sqlite3_finalize(m_stmt); }
    SqliteInsert(const SqliteInsert &) = delete;
    SqliteInsert &operator=(const SqliteInsert &) = delete;

    // Texts are bound as they are (UTF-16, which SQLite turns into the file's UTF-8): the
    // text must live until run().
    void text(int i, const QString &v)
    {
        static const char16_t empty[] = u"";
        const void *chars = v.isNull() ? static_cast<const void *>(empty) : static_cast<const void *>(v.utf16());
        sqlite3_bind_text16(m_stmt, i, chars, int(v.size() * 2), SQLITE_STATIC);
    }
    void integer(int i, qint64 v) { sqlite3_bind_int64(m_stmt, i, v); }
    // A value as Qt's driver binds it: NULL, whole numbers, doubles, the rest as text.
    void value(int i, const QVariant &v)
    {
        if (v.isNull()) {
            sqlite3_bind_null(m_stmt, i);
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            integer(i, v.toLongLong());
            return;
        case QMetaType::Double:
            sqlite3_bind_double(m_stmt, i, v.toDouble());
            return;
        case QMetaType::QString:
            text(i, *static_cast<const QString *>(v.constData()));
            return;
        default: {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(m_stmt, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        }
    }
    // Throws DbError (the provider's extended code, as for Qt's driver) when the row is refused.
    void run()
    {
        const int rc = sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        if (rc != SQLITE_DONE)
            fail();
    }

private:
    [[noreturn]] void fail() const
    {
        throw DbError(m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("没有数据库连接。"),
                      m_db ? QString::number(sqlite3_extended_errcode(m_db)) : QString());
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// The records. SQLite takes them through one prepared INSERT a row; PostgreSQL through COPY:
// over the socket every statement is a text to send and parse.
class BulkInsert
{
public:
    BulkInsert(const QSqlDatabase &db, const QString &table, const QStringList &columns)
    {
        if (Db::engineOf(db) == Engine::PostgreSQL) {
            m_copy.emplace(db, table, columns, PgCopy::Mode::Stream);
            return;
        }
        m_insert.emplace(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(table, columns.join(QStringLiteral(", ")),
                                      QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    }
    void add(const QVariantList &row)
    {
        if (m_copy) {
            m_copy->add(row);
            return;
        }
        for (int i = 0; i < row.size(); ++i)
            m_insert->value(i + 1, row.at(i));
        m_insert->run();
    }
    void flush()
    {
        if (m_copy)
            m_copy->flush();
    }

private:
    std::optional<PgCopy> m_copy;
    std::optional<SqliteInsert> m_insert;
};

// The variants, the bulk of a goods import (twelve a row in a supplier's list): one prepared
// INSERT a variant on SQLite, COPY on PostgreSQL like the records.
class VariantInsert
{
public:
    explicit VariantInsert(const QSqlDatabase &db)
    {
        if (Db::engineOf(db) == Engine::PostgreSQL) {
            m_copy.emplace(db, QStringLiteral("ZlSpInfo_2"),
                           QStringList{QStringLiteral("SpCode"), QStringLiteral("SH"), QStringLiteral("SpColor"),
                                       QStringLiteral("SpSize"), QStringLiteral("MyCode"), QStringLiteral("SpSn"),
                                       QStringLiteral("SpHi"), QStringLiteral("SpLow")},
                           PgCopy::Mode::Stream);
            return;
        }
        m_insert.emplace(db, QStringLiteral("INSERT INTO ZlSpInfo_2 (SpCode, SH, SpColor, SpSize, MyCode, SpSn,"
                                            " SpHi, SpLow) VALUES (?, ?, ?, ?, ?, ?, 0, 0)"));
    }
    void add(const QString &code, int sh, const QString &colour, const QString &size,
             const QString &myCode, const QString &sn)
    {
        if (m_copy) {
            m_copy->add({code, sh, colour, size, myCode, sn, 0, 0});
            return;
        }
        m_insert->text(1, code);
        m_insert->integer(2, sh);
        m_insert->text(3, colour);
        m_insert->text(4, size);
        m_insert->text(5, myCode);
        m_insert->text(6, sn);
        m_insert->run();
    }
    void flush()
    {
        if (m_copy)
            m_copy->flush();
    }

private:
    std::optional<PgCopy> m_copy;
    std::optional<SqliteInsert> m_insert;
};

// Which of `keys` the column already holds: IN lists of one size, the last padded with NULL
// (which matches nothing). A key longer than the column cannot be stored: it was refused
// already and is not asked for.
inline QSet<QString> storedKeys(const QSqlDatabase &db, const QString &table, const QString &column,
                                const QStringList &keys, int columnSize)
{
    constexpr int Batch = 1000;
    QSet<QString> found;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 IN (%3)")
                            .arg(column, table, QStringList(Batch, QStringLiteral("?"))
                                                    .join(QStringLiteral(", ")));
    QVariantList values;
    values.reserve(Batch);
    auto ask = [&] {
        if (values.isEmpty())
            return;
        while (values.size() < Batch)
            values << QVariant(QMetaType::fromType<QString>());
        auto r = Db::exec(db, sql, values);
        while (r.next())
            found.insert(r.value(0).toString());
        values.clear();
    };
    for (const QString &key : keys) {
        if (columnSize > 0 && key.size() > columnSize)
            continue;
        values << key;
        if (values.size() == Batch)
            ask();
    }
    ask();
    return found;
}

} // namespace MasterImport::ImportParts
