/*
 * Reads and edits the one-column name lists that a Kind describes. Each statement is built from
 * the Kind's table and column names, and the names themselves are passed only as bound parameters.
 * Lists come back ordered by iID, and every name is trimmed before it is stored.
 */
#include "namelist.h"

#include "core/data/database.h"

namespace NameList {
namespace {

// Table and column names only ever come from the constants in the header.
QString t(const Kind &k) { return QString::fromLatin1(k.table); }
QString c(const Kind &k) { return QString::fromLatin1(k.column); }

} // namespace

ListQuery listQuery(const Kind &kind)
{
    return ListQuery(QStringLiteral("SELECT iID, %2 FROM %1").arg(t(kind), c(kind)),
                     {QStringLiteral("iID")});
}

QStringList names(const QSqlDatabase &db, const Kind &kind)
{
    QStringList out;
    // Ordering by iID gives the order of entry, so a drop-down list keeps a stable order however
    // the names are spelled.
    auto q = Db::exec(db, QStringLiteral("SELECT %2 FROM %1 ORDER BY iID").arg(t(kind), c(kind)));
    while (q.next())
        out << q.value(0).toString().trimmed();
    return out;
}

int insert(const QSqlDatabase &db, const Kind &kind, const QString &name)
{
    auto q = Db::exec(
        db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?) RETURNING iID").arg(t(kind), c(kind)),
        {name.trimmed()});
    // RETURNING hands back the key the database assigned; 0 stands for a statement that returned
    // no row.
    return q.next() ? q.value(0).toInt() : 0;
}

void rename(const QSqlDatabase &db, const Kind &kind, int id, const QString &name)
{
    Db::exec(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE iID = ?").arg(t(kind), c(kind)),
             {name.trimmed(), id});
}

void remove(const QSqlDatabase &db, const Kind &kind, int id)
{
    Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE iID = ?").arg(t(kind)), {id});
}

} // namespace NameList
