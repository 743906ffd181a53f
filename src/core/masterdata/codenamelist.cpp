/*
 * Reads and writes the colour and size lists through one set of functions. The table and column
 * names come from a Kind and are spliced into each statement, while codes, names and ids go in as
 * bound parameters. Every code and name is trimmed before it is compared or stored.
 */
#include "codenamelist.h"

#include "core/data/database.h"

namespace CodeNameList {
namespace {

// The Kind holds Latin-1 C strings, so each name is widened with fromLatin1 before arg() places it
// in the SQL.
QString t(const Kind &k) { return QString::fromLatin1(k.table); }
QString c(const Kind &k) { return QString::fromLatin1(k.codeColumn); }
QString n(const Kind &k) { return QString::fromLatin1(k.nameColumn); }

} // namespace

ListQuery listQuery(const Kind &kind)
{
    return ListQuery(QStringLiteral("SELECT * FROM %1").arg(t(kind)), {QStringLiteral("iID")});
}

bool codeExists(const QSqlDatabase &db, const Kind &kind, const QString &code)
{
    // The code is trimmed first, so " R1" finds a stored "R1"; LIMIT 1 stops at the first match.
    return Db::exists(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(t(kind), c(kind)),
                      {code.trimmed()});
}

bool nameExists(const QSqlDatabase &db, const Kind &kind, const QString &name)
{
    return Db::exists(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(t(kind), n(kind)),
                      {name.trimmed()});
}

Entry load(const QSqlDatabase &db, const Kind &kind, int id)
{
    auto q = Db::exec(
        db, QStringLiteral("SELECT iID, %2, %3 FROM %1 WHERE iID = ?").arg(t(kind), c(kind), n(kind)),
        {id});
    if (!q.next())
        return {};
    return {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
}

int insert(const QSqlDatabase &db, const Kind &kind, const QString &code, const QString &name)
{
    // RETURNING hands back the iID the database gave the new row.
    auto q = Db::exec(
        db,
        QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?) RETURNING iID").arg(t(kind), c(kind), n(kind)),
        {code.trimmed(), name.trimmed()});
    // When the statement yields no row, 0 is returned, an id no loaded Entry carries.
    return q.next() ? q.value(0).toInt() : 0;
}

void updateCode(const QSqlDatabase &db, const Kind &kind, int id, const QString &code)
{
    Db::exec(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE iID = ?").arg(t(kind), c(kind)),
             {code.trimmed(), id});
}

void remove(const QSqlDatabase &db, const Kind &kind, int id)
{
    // Only this table's row is removed; nothing here looks for records that still store the
    // entry's name.
    Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE iID = ?").arg(t(kind)), {id});
}

} // namespace CodeNameList
