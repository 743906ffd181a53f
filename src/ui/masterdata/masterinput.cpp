/*
 * Holds small helpers for the master-data dialogs: edit limits taken from the Schema, parsing of a
 * class field and formatting of a rate.
 */
#include "masterinput.h"

#include "core/data/schema.h"
#include "core/util/money.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace MasterInput {

int columnSize(const char *table, const char *column)
{
    return Schema::textSize(table, column);
}

void limitLength(QLineEdit *edit, const char *table, const char *column)
{
    // A size of 0 or less leaves the edit's own default limit.
    if (const int size = columnSize(table, column); size > 0)
        edit->setMaxLength(size);
}

void limitLength(QPlainTextEdit *memo, const char *table, const char *column)
{
    const int size = columnSize(table, column);
    if (size <= 0)
        return;
    // The memo is the context object, so the connection ends with it. setPlainText fires
    // textChanged again, but the cut text passes the size test, which ends the recursion.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, size] {
        const QString text = memo->toPlainText();
        if (text.size() <= size)
            return;
        memo->setPlainText(text.left(size));
        memo->moveCursor(QTextCursor::End);
    });
}

int classIdOf(const QString &classField)
{
    const qsizetype end = classField.indexOf(QLatin1Char(')'));
    // end <= 0 covers both a missing ')' (-1) and a ')' in first place (0).
    if (end <= 0)
        return 0;
    bool ok = false;
    const int id = classField.left(end).trimmed().toInt(&ok);
    // Example: "x)abc" fails toInt and "-3)abc" is not positive; both give 0.
    return ok && id > 0 ? id : 0;
}

QString rateText(const Money &rate)
{
    QString text = rate.toString(4);
    // Example: "0.8500" becomes "0.85" and "1.0000" becomes "1"; text without a point keeps its
    // zeros, so "100" stays as it is.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

} // namespace MasterInput
