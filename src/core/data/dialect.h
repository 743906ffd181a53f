#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

class Money;

// The few places where SQLite and PostgreSQL differ. Everything else is one SQL text.
enum class Engine { SQLite, PostgreSQL };

namespace Dialect {

// Column types of the schema description.
enum class ColType { Text, Money, Float, Integer, AutoNumber, Boolean, DateTime };

// The column definition for `type` (and text length, 0 = unlimited) on `engine`.
QString columnDdl(Engine engine, const QString &name, ColType type, int size);

// Values bound into statements. Money goes in as exact decimal text on PostgreSQL and as a
// double rounded to four decimals on SQLite; dates and times as ISO text on SQLite.
QVariant money(Engine engine, const Money &m);
QVariant date(Engine engine, const QDate &d);
QVariant dateTime(Engine engine, const QDateTime &dt);

// Reading back: a date column arrives as text from SQLite and as QDate(Time) from PostgreSQL.
QDate toDate(const QVariant &v);
QDateTime toDateTime(const QVariant &v);

// A date or date-time expression as text "yyyy-MM-dd" cut to its first `length` characters (10
// a day, 7 a month, 4 a year), whatever the server's DateStyle: report rows group by it.
QString dateKey(Engine engine, const QString &expr, int length);

// `expr` rounded to four decimals for storing (SQLite keeps REAL money exact that way;
// NUMERIC(19,4) needs nothing).
QString roundMoney(Engine engine, const QString &expr);
// A money expression as text with two decimals ("100.00", "-60.00").
QString moneyText(Engine engine, const QString &expr);
// The aggregate joining the texts of `expr` with `separator` (a constant of ours), in the order
// the rows come (an ordered subquery gives them in its order).
QString joinTexts(Engine engine, const QString &expr, const QString &separator);
// SUM(expr) of a money or quantity column as a whole number of ten-thousandths (read it with
// Money::fromUnits). Exact at any number of rows: SQLite adds REAL values as doubles, which
// drift once the total is large and the rows many; their integer units add exactly.
QString sumInUnits(Engine engine, const QString &expr);

} // namespace Dialect
