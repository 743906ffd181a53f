#pragma once

#include <QString>
#include <functional>

class Money;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// What the partner, employee and warehouse dialogs share: input limits taken from the schema,
// so an edit never takes more than its column holds. (The pickers behind their ">>" buttons
// come with the services.)
namespace MasterInput {

// The text size of a column of our schema (0 when unlimited).
int columnSize(const char *table, const char *column);
void limitLength(QLineEdit *edit, const char *table, const char *column);
// A memo takes no more than the column holds either: longer text is cut as it is typed.
void limitLength(QPlainTextEdit *memo, const char *table, const char *column);

// The class id of a class field ("5)连衣裙" -> 5); 0 when the field holds no class.
int classIdOf(const QString &classField);

// A rate as the operator types it: "0.85", "1" (no trailing zeros).
QString rateText(const Money &rate);

} // namespace MasterInput
