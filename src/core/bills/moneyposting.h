#pragma once

#include "core/bills/billkinds.h"

#include <QSqlDatabase>
#include <QString>

// What confirming a money bill posts, inside the confirmation's transaction: the account
// moves by the sum of the stored lines, and each settlement line moves the settled bill's
// GetedMoney (and a goods bill's NotGetMoney). Every change is `x = x + ?` in the database, so
// concurrent confirmations all count. Confirming re-reads each settled bill in the same
// statement that changes it and refuses (DbError naming the bill) a bill of another partner,
// one that is no longer confirmed or gone, an amount of the wrong sign, and more than is open.
namespace MoneyPosting {

// direction +1 confirms, -1 cancels the confirmation.
void postBill(const QSqlDatabase &db, const BillKindInfo &kind, const QString &billCode,
              int direction);

} // namespace MoneyPosting
