#pragma once

#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

// Text fields limited by the column they are stored in (sizes from the schema, one place). A
// bound field takes no more than its column holds as it is typed; check() catches what came in
// another way (a value built by a rule, set by a picker) before anything is written.
namespace FieldLimits {

void bind(QLineEdit *edit, const char *table, const char *column, const QString &caption);
// An editable combo: its line edit.
void bind(QComboBox *combo, const char *table, const char *column, const QString &caption);

// The refusal for a text too long for its column.
QString tooLongText(const QString &caption, int limit, int length);

// The first bound field under `window` whose text is longer than its column: shows the refusal
// (title "系统警告"), focuses the field and gives false.
bool check(QWidget *window);

} // namespace FieldLimits
