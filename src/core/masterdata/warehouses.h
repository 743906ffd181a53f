#pragma once

#include "core/lists/listquery.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QList>
#include <QStringList>
#include <optional>
#include <utility>

// Warehouses (ZlCKInfo). Bills and stock name a warehouse by its id, so its name may change;
// a warehouse that a bill or a stock count names is not deleted.
namespace Warehouses {

struct Warehouse
{
    int id = 0;
    QString name;
    QString man;     // keeper
    QString linkMan; // contact
    QString phone, addr, note;
};

ListQuery listQuery();
// A warehouse as the drop-down lists and fields show it: "id)name".
QString entry(int id, const QString &name);
// Every warehouse that way, in the order of entry. Throws DbError.
QStringList entries(const QSqlDatabase &db);
// Every warehouse's ID and name, in the order of their IDs.
QList<std::pair<int, QString>> idsAndNames(const QSqlDatabase &db);

// Throw DbError.
// Whether another warehouse than `exceptId` has the name (compared trimmed).
bool nameExists(const QSqlDatabase &db, const QString &name, int exceptId = 0);
std::optional<Warehouse> load(const QSqlDatabase &db, int id);
// Every text is stored trimmed. Returns the new warehouse's id.
int insert(const QSqlDatabase &db, const Warehouse &w, const QString &operatorName,
           const QDateTime &now = QDateTime::currentDateTime());
// Writes everything but the id and the creation time. False when the warehouse is gone.
bool update(const QSqlDatabase &db, const Warehouse &w, const QString &operatorName,
            const QDateTime &now = QDateTime::currentDateTime());

// The first table, in the order checked, that names the warehouse; empty when none does.
// Stock counts name it while they are not zero.
QString usedIn(const QSqlDatabase &db, int id);
// Deletes the warehouse and its empty stock rows in one transaction, unless a bill or a stock
// count names it (checked again inside the transaction). Returns the table that names it, or
// empty when deleted (or already gone).
QString remove(const QSqlDatabase &db, int id);

} // namespace Warehouses
