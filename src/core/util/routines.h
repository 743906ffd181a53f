#pragma once

#include <QDate>
#include <QString>

// Stateless text, date and amount routines used across the program.

// Coded entries: a code, ")" and a name ("3)总仓"); three-part entries add ")" and a third part.
QString TextBefore(const QString &text, const QString &separator);
QString TextAfter(const QString &text, const QString &separator);
// The code of a coded entry as an integer; -1 without ")". Throws std::invalid_argument for a
// code that is not a number.
int CodeToInt(const QString &entry);
QString SecondPart(const QString &entry);
QString ThirdPart(const QString &entry);

// The upper-cased text before the first WHERE, or the text unchanged when it has none.
QString StripWhere(const QString &sql);

// Whether the trimmed text is a date "yyyy-MM-dd".
bool IsDateText(const QString &text);
QDate MonthLastDay(const QDate &date);

// An amount in Chinese capital numerals, digit by digit with every unit kept
// (100.5 -> 壹佰零拾零元伍角零分).
QString SmallToBig(double amount);
QString SmallToBig(const class Money &amount);

// Version of the program: major.minor, and the full version text. Files other than this
// program's own executable carry no version we can read: the result is empty for them.
QString GetVersionMajorMinor(const QString &fileName);
QString GetFileVersion(const QString &fileName);
QString programVersion(); // major.minor of this program

// Writes text to a file or device (a printer port); false with the reason on failure.
bool WriteToPort(const QString &device, const QByteArray &data, QString *error);
