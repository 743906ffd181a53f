#pragma once

#include <QSqlDatabase>
#include <QStringList>

// Fee items (ZlFeeClass): the names income and expense lines take. Names are unique (a key);
// bill lines keep a copy of the name, so renaming or deleting an item leaves them as they are.
namespace FeeItems {

QStringList names(const QSqlDatabase &db);
bool exists(const QSqlDatabase &db, const QString &name);

enum class Outcome
{
    Done,
    NameTaken,
    Gone
};
Outcome add(const QSqlDatabase &db, const QString &name, const QString &operatorName);
Outcome rename(const QSqlDatabase &db, int id, const QString &name, const QString &operatorName);
Outcome remove(const QSqlDatabase &db, int id);

} // namespace FeeItems
