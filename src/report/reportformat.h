#pragma once

#include <QString>
#include <QVariant>

// How report values become text: plain values, number formats in the style of the usual
// "0.00" and "#,##0.00" patterns, and date formats ("yyyy-MM-dd").
namespace ReportFormat {

// A value printed without a format: numbers without needless zeros, dates as yyyy-MM-dd,
// date-times as yyyy-MM-dd HH:mm:ss, flags as 是/否, null as nothing.
QString plainText(const QVariant &value);
QString plainNumber(double value);

// A number format: '0' a digit always shown, '#' a digit shown when needed, '.' the decimal
// point, ',' thousands grouping, '%' a percentage; other characters are printed as they are.
// Up to three sections "positive;negative;zero". Rounds half away from zero.
QString formatNumber(double value, const QString &format);
// A format with digit placeholders and no date letters.
bool isNumberFormat(const QString &format);
// A date format with the letters of QDateTime::toString (yyyy MM dd HH mm ss).
QString formatDate(const QDateTime &value, const QString &format);

// Numbers and numeric text as a number.
bool toNumber(const QVariant &value, double *number);
// Dates, date-times and ISO text ("2024-03-01", "2024-03-01 08:30:00") as a date-time.
bool toDateTime(const QVariant &value, QDateTime *dateTime);

// The value in the format, when the format suits the value; plain text otherwise.
QString applyFormat(const QVariant &value, const QString &format);

} // namespace ReportFormat
