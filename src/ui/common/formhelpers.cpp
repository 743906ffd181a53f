/*
 * Helpers shared by the input windows: placing a window, making Enter step through the controls,
 * emptying the inputs and locking a window for viewing. setupWindow() gives one EnterMovesFocus
 * filter, owned by the window, to each line edit, combo box, spin box and push button found under
 * it at call time, so controls added later get no filter. ClearInputs() and SetViewOnly() also act
 * only on the children present when they are called, chosen by widget class.
 */
#include "formhelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextEdit>

namespace {

// Enter in an edit or list box moves to the next control instead of closing the dialog.
class EnterMovesFocus : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        // Only an unmodified Enter is taken; Shift+Enter and the like reach the widget as usual.
        if (!w || key->modifiers() != Qt::NoModifier)
            return false;
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            // Enter on a focused button presses it, as the space bar does.
            button->animateClick();
            return true;
        }
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
            || qobject_cast<QAbstractSpinBox *>(w)) {
            if (auto *edit = qobject_cast<QLineEdit *>(w); edit && edit->property("enterAction").isValid())
                return false; // the window handles Enter itself
            // A Tab press sent to the widget lets Qt's own Tab handling move focus on. That press
            // passes back through this filter, but it is not Return or Enter, so the filter does
            // not take it again.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &tab);
            return true;
        }
        return false;
    }
};

} // namespace

namespace FormHelpers {

void centre(QWidget *window)
{
    QRect area;
    if (QWidget *p = window->parentWidget())
        area = p->window()->geometry();
    else if (QScreen *s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    // With neither a parent nor a screen, the window stays where it is. Example: an area centred
    // at (960, 540) and a 400×300 window whose rect centre is (199, 149) give a move to (761,
    // 391).
    if (area.isValid())
        window->move(area.center() - window->rect().center());
}

void setupWindow(QWidget *window)
{
    auto *filter = new EnterMovesFocus(window);
    const auto children = window->findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
            || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QPushButton *>(w))
            w->installEventFilter(filter);
    }
}

} // namespace FormHelpers

void ClearInputs(QWidget *window)
{
    for (QLineEdit *e : window->findChildren<QLineEdit *>()) {
        // The edit inside an editable combo box belongs to the combo.
        if (!qobject_cast<QComboBox *>(e->parentWidget()))
            e->clear();
    }
    for (QPlainTextEdit *e : window->findChildren<QPlainTextEdit *>())
        e->clear();
    for (QTextEdit *e : window->findChildren<QTextEdit *>())
        e->clear();
    for (QDateTimeEdit *e : window->findChildren<QDateTimeEdit *>())
        e->setDateTime(QDateTime::currentDateTime());
    for (QTableWidget *g : window->findChildren<QTableWidget *>()) {
        for (int r = 0; r < g->rowCount(); ++r) {
            for (int c = 0; c < g->columnCount(); ++c) {
                if (QTableWidgetItem *item = g->item(r, c))
                    item->setText(QString());
            }
            // Column 0 gets the row number even where it had no item, so row 0 shows 1 and row 4
            // shows 5.
            auto *number = g->item(r, 0);
            if (!number) {
                number = new QTableWidgetItem;
                g->setItem(r, 0, number);
            }
            number->setText(QString::number(r + 1));
        }
    }
}

void SetViewOnly(QWidget *window, const QList<QWidget *> &keep)
{
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // A kept widget is enabled even if it was disabled before, and so is each of its ancestors
        // below the window.
        if (keep.contains(w)) {
            w->setEnabled(true);
            // A disabled container would disable the button too.
            for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
                p->setEnabled(true);
        } else if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
                   || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)
                   || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w)
                   || qobject_cast<QAbstractItemView *>(w)) {
            w->setEnabled(false);
        }
    }
}
