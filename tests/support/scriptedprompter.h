#pragma once

#include "ui/common/prompter.h"

#include <QList>
#include <QQueue>
#include <QStringList>

// The test double of the message seam: records every box and answers from a script.
// Installed on construction, removed on destruction.
class ScriptedPrompter : public Prompter
{
public:
    struct Shown
    {
        Kind kind;
        QString title;
        QString text;
    };

    ScriptedPrompter();
    ~ScriptedPrompter() override;

    void message(Kind kind, const QString &text, const QString &title) override;
    bool askYesNo(const QString &text, const QString &title) override;
    Answer askYesNoCancel(const QString &text, const QString &title) override;
    std::optional<QString> inputText(const QString &title, const QString &prompt,
                                     const QString &initial, bool masked) override;
    QString openFileName(const QString &, const QString &, const QString &) override;
    QString saveFileName(const QString &, const QString &, const QString &) override;
    QString newFileName(const QString &, const QString &, const QString &) override;

    QList<Shown> shown;          // messages and questions, in order
    QList<bool> answers;         // for AskYesNo; empty answers No
    QList<Answer> choices;       // for AskYesNoCancel; empty cancels
    QList<std::optional<QString>> inputs; // for input boxes; empty cancels
    QList<QString> files;        // for file dialogs; empty cancels
    int replacingDialogs = 0;    // save dialogs shown that would offer to replace a file

    QStringList texts() const;
    QString lastText() const;
    void clear() { shown.clear(); }
};
