/*
 * Builds the small widgets and button rows that the till's dialogs share. Each is created with the
 * given parent, so that parent owns it and deletes it.
 */
#include "dialogparts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace PosDialogParts {

bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QLineEdit *readOnly(const QString &text, QWidget *parent)
{
    auto *e = new QLineEdit(text, parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QValidator *numberValidator(QObject *parent, bool negative)
{
    // Every part of the pattern is optional, so "12.5", "." and the empty string pass. "1.2.3" is
    // refused, and "-3" passes only when negative is true.
    return new QRegularExpressionValidator(
        QRegularExpression(negative ? QStringLiteral(R"(-?\d*\.?\d*)") : QStringLiteral(R"(\d*\.?\d*)")),
        parent);
}

QLabel *noteLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QStringLiteral("lblNote"));
    l->setStyleSheet(QStringLiteral("color: #c00000;"));
    return l;
}

void addButtons(QDialog *d, QVBoxLayout *layout, const QString &yes, const QString &no,
                const std::function<void()> &confirm)
{
    auto *box = new QDialogButtonBox(d);
    QPushButton *ok = box->addButton(yes, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnYes"));
    // Auto-default is off on both buttons, so a Return pressed in a field is not taken by either
    // button.
    ok->setAutoDefault(false);
    QPushButton *cancel = box->addButton(no, QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnNo"));
    cancel->setAutoDefault(false);
    // Confirm runs the caller's function and does not close the dialog by itself, leaving
    // acceptance to that function; cancel rejects the dialog.
    QObject::connect(ok, &QPushButton::clicked, d, confirm);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    layout->addWidget(box);
}

} // namespace PosDialogParts
