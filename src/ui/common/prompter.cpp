/*
 * Routes every dialog through one Prompter. prompter() returns the installed one, or else a static
 * QtPrompter made on first use; the free functions such as ShowInfo, AskYesNo and InputBox only
 * add their default titles and call it. QtPrompter builds each box on the stack, relabels its
 * buttons in Chinese and runs it modally over dialogParent(). setPrompter() can swap the target at
 * any time, and since the pointer is not owned, an installed Prompter must be removed before it is
 * destroyed.
 */
#include "prompter.h"

#include "core/util/routines.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QWidget *dialogParent()
{
    // A modal dialog comes first, so a box raised while one is open (a progress window, say) sits
    // over it; with no active window at all, the box has no parent.
    QWidget *w = QApplication::activeModalWidget();
    if (!w)
        w = QApplication::activeWindow();
    return w;
}

class QtPrompter : public Prompter
{
public:
    void message(Kind kind, const QString &text, const QString &title) override
    {
        QMessageBox box(dialogParent());
        box.setWindowTitle(title);
        box.setText(text);
        // Only Error and LoginWarning get an icon; Info, Tip and Warning boxes show none.
        if (kind == Kind::Error)
            box.setIcon(QMessageBox::Critical);
        else if (kind == Kind::LoginWarning)
            box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.exec();
    }

    bool askYesNo(const QString &text, const QString &title) override
    {
        QMessageBox box(dialogParent());
        box.setWindowTitle(title);
        box.setText(text);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        // Yes is the default button, so Enter answers yes.
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    }

    Answer askYesNoCancel(const QString &text, const QString &title) override
    {
        QMessageBox box(dialogParent());
        box.setWindowTitle(title);
        box.setText(text);
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        box.setDefaultButton(QMessageBox::Yes);
        // Esc and the close box give Cancel, and any other result of exec() also falls through to
        // Cancel.
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return Answer::Cancel;
        }
    }

    std::optional<QString> inputText(const QString &title, const QString &prompt,
                                     const QString &initial, bool masked) override
    {
        QInputDialog d(dialogParent());
        d.setWindowTitle(title);
        d.setLabelText(prompt);
        d.setTextValue(initial);
        d.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
        d.setOkButtonText(QStringLiteral("确定"));
        d.setCancelButtonText(QStringLiteral("取消"));
        // Cancel and closing both reject the dialog, which gives nullopt rather than the initial
        // text.
        if (d.exec() != QDialog::Accepted)
            return std::nullopt;
        return d.textValue();
    }

    QString openFileName(const QString &title, const QString &dir, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(dialogParent(), title, dir, filter);
    }

    QString saveFileName(const QString &title, const QString &dir, const QString &filter) override
    {
        return QFileDialog::getSaveFileName(dialogParent(), title, dir, filter);
    }

    QString newFileName(const QString &title, const QString &dir, const QString &filter) override
    {
        return QFileDialog::getSaveFileName(dialogParent(), title, dir, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }
};

// Read on every prompter() call, so a change takes effect with the next dialog.
Prompter *g_current = nullptr;

} // namespace

Prompter &prompter()
{
    static QtPrompter qt;
    return g_current ? *g_current : qt;
}

void setPrompter(Prompter *p)
{
    g_current = p;
}

void ShowInfo(const QString &text, const QString &title)
{
    prompter().message(Prompter::Kind::Info, text, title);
}

void ShowTip(const QString &text, const QString &title)
{
    prompter().message(Prompter::Kind::Tip, text, title);
}

void ShowWarning(const QString &text, const QString &title)
{
    prompter().message(Prompter::Kind::Warning, text, title);
}

void ShowError(const QString &text, const QString &title)
{
    prompter().message(Prompter::Kind::Error, text, title);
}

bool AskYesNo(const QString &text, const QString &title)
{
    return prompter().askYesNo(text, title);
}

Prompter::Answer AskYesNoCancel(const QString &text, const QString &title)
{
    return prompter().askYesNoCancel(text, title);
}

QString InputBox(const QString &title, const QString &prompt, const QString &initial, bool masked)
{
    // A cancel and an empty answer both come back as an empty text, so callers cannot tell them
    // apart.
    return prompter().inputText(title, prompt, initial, masked).value_or(QString());
}

bool WriteToPort(const QString &device, const QString &text)
{
    QString error;
    // The qualified call reaches the routines overload that takes bytes and an error
    // out-parameter; the text is sent in the local 8-bit encoding.
    if (::WriteToPort(device, text.toLocal8Bit(), &error))
        return true;
    ShowWarning(QStringLiteral("出错：") + error);
    return false;
}
