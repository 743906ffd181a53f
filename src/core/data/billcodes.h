#pragma once

#include "core/data/together.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// Bill codes: header + yyyyMMdd + "-" + a sequence of at least five digits, 00001 for the first
// bill of the day per header.
namespace BillCodes {

// The code after the highest one of `day` stored in `table`.`field`. Empty when an argument
// is blank. Throws DbError for a table or field the schema does not know, and on database errors.
QString next(const QSqlDatabase &db, const QString &table, const QString &field,
             const QString &header, const QDate &day);

// The drawer every bill kind takes its codes from: one row per header and day in BillCodeSeq,
// whose number only grows. `draw` runs inside the caller's transaction and hands out the next
// number; the row stays locked until the transaction ends, so two workstations get two codes,
// and a rolled-back save gives its number back. A deleted bill's code is never handed out again.
// A day whose bills predate the row (an account set from before the drawer) continues after
// the highest code of that day stored in `table`.BillCode.
QString draw(const QSqlDatabase &db, const QString &table, const QString &header, const QDate &day);
// draw as a statement to send with others (Db::runTogether), and the code made of its answer.
Db::Step drawStep(const QSqlDatabase &db, const QString &table, const QString &header, const QDate &day);
QString drawnCode(const QString &header, const QDate &day, const Db::StepResult &drawn);
// The code `draw` would hand out now, without taking it: what a bill window shows before its
// first save. The save draws for real, so a code another workstation took meanwhile just gives
// the next one.
QString peek(const QSqlDatabase &db, const QString &table, const QString &header, const QDate &day);

} // namespace BillCodes
