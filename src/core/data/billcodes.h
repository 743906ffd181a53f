#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace BillCodes {

// The next bill code of `day`: header + yyyyMMdd + "-" + a sequence of at least five digits,
// 00001 for the first bill of the day per header. Empty when an argument is blank.
// Throws DbError for a table or field the schema does not know, and on database errors.
QString next(const QSqlDatabase &db, const QString &table, const QString &field,
             const QString &header, const QDate &day);

} // namespace BillCodes
