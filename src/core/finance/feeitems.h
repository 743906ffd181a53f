#pragma once

#include "core/lists/listquery.h"

#include <QSqlDatabase>
#include <QStringList>

#include <optional>

// Fee items (ZlFeeClass): the names income and expense lines take. Names are unique (a key);
// bill lines keep a copy of the name, so renaming or deleting an item leaves them as they are.
namespace FeeItems {

// The fee items' list window: every item.
ListQuery listQuery();
QStringList names(const QSqlDatabase &db);
bool exists(const QSqlDatabase &db, const QString &name);
// The ID of the item called `name` (trimmed); 0 when there is none.
int idNamed(const QSqlDatabase &db, const QString &name);
// The name of item `id`; nothing when it is gone.
std::optional<QString> nameOf(const QSqlDatabase &db, int id);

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
