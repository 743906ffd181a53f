/*
 * Records each message, question and input prompt in `shown`, and answers questions, inputs and
 * file dialogs from its queues, taking from the front. Construction installs it as the prompter
 * and destruction uninstalls it.
 */
#include "scriptedprompter.h"

ScriptedPrompter::ScriptedPrompter()
{
    setPrompter(this);
}

ScriptedPrompter::~ScriptedPrompter()
{
    setPrompter(nullptr);
}

void ScriptedPrompter::message(Kind kind, const QString &text, const QString &title)
{
    shown.append({kind, title, text});
}

bool ScriptedPrompter::askYesNo(const QString &text, const QString &title)
{
    // Questions are recorded with kind Info, since no kind is passed in.
    shown.append({Kind::Info, title, text});
    // An empty queue answers No, so a test that scripts nothing declines.
    return answers.isEmpty() ? false : answers.takeFirst();
}

Prompter::Answer ScriptedPrompter::askYesNoCancel(const QString &text, const QString &title)
{
    shown.append({Kind::Info, title, text});
    return choices.isEmpty() ? Answer::Cancel : choices.takeFirst();
}

std::optional<QString> ScriptedPrompter::inputText(const QString &title, const QString &prompt,
                                                   const QString &, bool)
{
    shown.append({Kind::Info, title, prompt});
    // The prompt text is recorded. The initial text and the masking flag are ignored.
    return inputs.isEmpty() ? std::nullopt : inputs.takeFirst();
}

QString ScriptedPrompter::openFileName(const QString &, const QString &, const QString &)
{
    // File dialogs add nothing to `shown`. An empty queue gives an empty name.
    return files.isEmpty() ? QString() : files.takeFirst();
}

QString ScriptedPrompter::saveFileName(const QString &, const QString &, const QString &)
{
    // Every save dialog asked is counted, whether or not a name is queued.
    ++replacingDialogs;
    return files.isEmpty() ? QString() : files.takeFirst();
}

QString ScriptedPrompter::newFileName(const QString &, const QString &, const QString &)
{
    return files.isEmpty() ? QString() : files.takeFirst();
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const Shown &s : shown)
        out << s.text;
    return out;
}

QString ScriptedPrompter::lastText() const
{
    return shown.isEmpty() ? QString() : shown.last().text;
}
