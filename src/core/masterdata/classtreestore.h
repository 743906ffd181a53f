#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The three class tables (goods, partner and employee classes) share one shape:
// MainID, ParentID (0 = directly under the root), ClassName.
namespace ClassTreeStore {

struct ClassRow
{
    int mainId = 0;
    int parentId = 0;
    QString name;
};

// Whether `table` is one of the class tables, and `master` the table whose ClassID refers to it.
bool isClassTable(const QString &table);
bool isMasterTable(const QString &table);

// Every class, parents before their children (ordered by ParentID, then MainID).
QList<ClassRow> load(const QSqlDatabase &db, const QString &table);
// Returns the new class's MainID.
int add(const QSqlDatabase &db, const QString &table, int parentId, const QString &name);
void rename(const QSqlDatabase &db, const QString &table, int mainId, const QString &name);

enum class DeleteResult { Deleted, HasChildren, Referenced };
DeleteResult remove(const QSqlDatabase &db, const QString &table, const QString &masterTable,
                    int mainId);

} // namespace ClassTreeStore
