/*
 * Reads and edits class trees kept as MainID, ParentID and ClassName rows in the three class
 * tables. The matching master tables are only read, to see whether a class is still in use before
 * it is deleted. Table names go into the SQL text through %1, so each entry point first passes the
 * caller's name through `checked`, which throws DbError for a name outside its list. Every other
 * value goes in as a bound parameter.
 */
#include "classtreestore.h"

#include "core/data/database.h"

#include <QStringList>

namespace ClassTreeStore {
namespace {

// Table names are put into SQL text, so only these are accepted.
const QStringList ClassTables = {QStringLiteral("ZlSpClass"), QStringLiteral("ZlCustomClass"),
                                 QStringLiteral("ZlEmployeeClass")};
const QStringList MasterTables = {QStringLiteral("ZlSpInfo"), QStringLiteral("ZlCustom"),
                                  QStringLiteral("ZlEmployee")};

// The match ignores case but returns the list's own spelling, so "zlspclass" reaches the SQL as
// "ZlSpClass".
QString checked(const QStringList &allowed, const QString &table)
{
    for (const QString &t : allowed) {
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return t;
    }
    throw DbError(QStringLiteral("不是分类数据表：%1").arg(table));
}

} // namespace

bool isClassTable(const QString &table)
{
    // Unlike `checked`, this only answers and never throws.
    return ClassTables.contains(table, Qt::CaseInsensitive);
}

bool isMasterTable(const QString &table)
{
    return MasterTables.contains(table, Qt::CaseInsensitive);
}

QList<ClassRow> load(const QSqlDatabase &db, const QString &table)
{
    const QString t = checked(ClassTables, table);
    QList<ClassRow> rows;
    auto q = Db::exec(
        db, QStringLiteral("SELECT MainID, ParentID, ClassName FROM %1 ORDER BY ParentID, MainID")
                .arg(t));
    while (q.next())
        rows.append(ClassRow{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()});
    return rows;
}

int add(const QSqlDatabase &db, const QString &table, int parentId, const QString &name)
{
    const QString t = checked(ClassTables, table);
    auto q = Db::exec(
        db, QStringLiteral("INSERT INTO %1 (ParentID, ClassName) VALUES (?, ?) RETURNING MainID")
                .arg(t),
        {parentId, name});
    // When RETURNING gives no row, the result is 0 rather than an error.
    const int id = q.next() ? q.value(0).toInt() : 0;
    return id;
}

void rename(const QSqlDatabase &db, const QString &table, int mainId, const QString &name)
{
    const QString t = checked(ClassTables, table);
    Db::exec(db, QStringLiteral("UPDATE %1 SET ClassName = ? WHERE MainID = ?").arg(t),
             {name, mainId});
}

DeleteResult remove(const QSqlDatabase &db, const QString &table, const QString &masterTable,
                    int mainId)
{
    const QString t = checked(ClassTables, table);
    const QString m = checked(MasterTables, masterTable);
    // Children are checked before references, so a class with both sub-classes and records returns
    // HasChildren. LIMIT 1 stops each check at the first match. The row is deleted only when both
    // checks find nothing.
    if (Db::exists(db, QStringLiteral("SELECT 1 FROM %1 WHERE ParentID = ? LIMIT 1").arg(t),
                   {mainId}))
        return DeleteResult::HasChildren;
    if (Db::exists(db, QStringLiteral("SELECT 1 FROM %1 WHERE ClassID = ? LIMIT 1").arg(m),
                   {mainId}))
        return DeleteResult::Referenced;
    Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE MainID = ?").arg(t), {mainId});
    return DeleteResult::Deleted;
}

} // namespace ClassTreeStore
