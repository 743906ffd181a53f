#pragma once

#include "core/data/database.h"
#include "core/data/dialect.h"
#include "core/pos/shifts.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

// The till's own copy of what it needs to sell while the server cannot be reached: a SQLite
// file with the account set's tables, holding the goods, their variants, barcodes and prices,
// the stock, the warehouses, customers, employees and payment methods as the server had them at
// the last refresh, and the till's open shift. Sales made offline are stored in it as the server
// stores them (TillJournal), so the scan lookup, the receipt and the shift's count read it with
// the same code they use on the server.
namespace TillCopy {

// The tables a refresh replaces, in the order copied.
QStringList copiedTables();

// Opens the copy at `file` under `connectionName`, creating it (owner-only) with the account
// set's tables when it does not exist, and brings an older copy's tables up to date. The copy's
// identity (a random key made when the file is created) names its journal entries. Throws DbError.
QSqlDatabase open(const QString &connectionName, const QString &file);
// The identity of the copy (TillJournal's entry keys start with it).
QString identity(const QSqlDatabase &copy);
// When the copy was last refreshed; null before the first refresh (nothing to sell from yet).
QDateTime refreshedAt(const QSqlDatabase &copy);

// Replaces the copied tables with the server's rows, in one transaction of the copy (a till
// reading meanwhile sees the old rows until it commits), and takes the till's open shift over.
// `progress(done, total)` after each table. Throws DbError; the copy keeps its old rows then.
void refresh(const QSqlDatabase &server, const QSqlDatabase &copy, const QString &tillCode,
             const std::function<void(int, int)> &progress = {});

// Takes the server's open shift of the till into the copy (when it is not there yet), so that
// sales made offline go into it.
void keepShift(const QSqlDatabase &copy, const PosShifts::Shift &shift);

// The till closed the shift on the server: the copy's row closes too.
void shiftClosed(const QSqlDatabase &copy, int shiftId);

// A value read from a column of type `type` on one engine, as bound on `to`'s engine.
QVariant carried(const QSqlDatabase &to, Dialect::ColType type, const QVariant &value);

// The rows of `table` that `where` selects (a condition with "?" for `values`; the program's own
// text), every column, each value as `to` binds it: rows to insert elsewhere with
// Db::insertRows. `columns` receives the column names in their order.
QList<QVariantList> rowsFor(const QSqlDatabase &from, const QSqlDatabase &to, const QString &table,
                            const QString &where, const QVariantList &values, QStringList *columns);

} // namespace TillCopy
