/*
 * Ties line edits to the text size the schema gives for a table column, and later refuses texts
 * longer than that size. bind() stores the size as the edit's max length and as a dynamic property
 * next to the caption. check() walks a window's line edits, reads those properties back and stops
 * at the first field over its limit.
 */
#include "fieldlimits.h"

#include "core/data/schema.h"
#include "ui/common/prompter.h"

#include <QComboBox>
#include <QLineEdit>

namespace FieldLimits {
namespace {

constexpr char LimitProperty[] = "columnLimit";
constexpr char CaptionProperty[] = "columnCaption";

} // namespace

void bind(QLineEdit *edit, const char *table, const char *column, const QString &caption)
{
    const int size = Schema::textSize(table, column);
    // A column with no positive size binds nothing, so check() later skips the field as well,
    // because its limit property reads back as 0.
    if (size <= 0)
        return;
    edit->setMaxLength(size);
    edit->setProperty(LimitProperty, size);
    edit->setProperty(CaptionProperty, caption);
}

void bind(QComboBox *combo, const char *table, const char *column, const QString &caption)
{
    if (QLineEdit *e = combo->lineEdit())
        bind(e, table, column, caption);
}

QString tooLongText(const QString &caption, int limit, int length)
{
    return QStringLiteral("“%1”最多只能有%2个字符，现在有%3个，请修改。").arg(caption).arg(limit).arg(length);
}

bool check(QWidget *window)
{
    for (QLineEdit *e : window->findChildren<QLineEdit *>()) {
        const int limit = e->property(LimitProperty).toInt();
        // Stored text is trimmed, so trailing blanks do not count.
        const int length = int(e->text().trimmed().size());
        if (limit <= 0 || length <= limit)
            continue;
        ShowWarning(tooLongText(e->property(CaptionProperty).toString(), limit, length));
        e->setFocus();
        return false;
    }
    return true;
}

} // namespace FieldLimits
