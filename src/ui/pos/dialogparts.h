#pragma once

#include <QString>

#include <functional>

class QDialog;
class QEvent;
class QLabel;
class QLineEdit;
class QObject;
class QValidator;
class QVBoxLayout;
class QWidget;

// The pieces the till's small dialogs are made of.
namespace PosDialogParts {

// A key press of Return or of the keypad's Enter.
bool isEnter(const QEvent *event);
// A field that shows a value and takes no focus.
QLineEdit *readOnly(const QString &text, QWidget *parent);
// Digits, the point and (for quantities and the money handed back) a leading minus.
QValidator *numberValidator(QObject *parent, bool negative);
// The red note under a field that refused what was typed.
QLabel *noteLabel(QWidget *parent);
// The confirm and cancel buttons ("btnYes", "btnNo") at the foot of `layout`.
void addButtons(QDialog *d, QVBoxLayout *layout, const QString &yes, const QString &no,
                const std::function<void()> &confirm);

} // namespace PosDialogParts
