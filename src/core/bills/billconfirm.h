#pragma once

#include "core/bills/billkinds.h"
#include "core/data/database.h"

#include <optional>

#include <QSqlDatabase>
#include <QString>

// Confirming a bill posts it (a goods bill to stock, a money bill to its account and the bills
// it settles); cancelling the confirmation takes that off
// again. Each is one transaction, and the change of state is guarded in the database, so two
// workstations can never post one bill twice.
namespace BillConfirm {

enum class Status
{
    Ok,
    NotFound,
    AlreadyConfirmed,
    AlreadyUnconfirmed,
    Settled, // a payment or receipt line refers to the bill
    Busy,    // the connection is inside another unit of work
    Failed,
};

struct Result
{
    Status status = Status::Ok;
    QString error; // the database's text for Failed
    // Failed because the connection to the server went away (the flip did not land, or could
    // not be asked whether it did: Db::LinkLost). A confirmation that did land is Ok.
    std::optional<LinkLost::Landed> linkLost;
};

Result confirm(const QSqlDatabase &db, BillKind kind, const QString &billCode,
               const QString &operatorName);
Result cancel(const QSqlDatabase &db, BillKind kind, const QString &billCode,
              const QString &operatorName);

// Whether a payment or receipt line settles the bill (whether that payment is confirmed or not).
bool isSettled(const QSqlDatabase &db, BillKind kind, const QString &billCode);

} // namespace BillConfirm
