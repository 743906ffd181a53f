#pragma once

#include <QString>

#include <optional>

class QWidget;

// Every message box, input box and file dialog of the program goes through the current
// Prompter. The program uses the Qt one; tests install a scripted one that records what would
// have been shown and answers from a script.
class Prompter
{
public:
    enum class Kind { Info, Warning, Tip, Error, LoginWarning };
    enum class Answer { Yes, No, Cancel };

    virtual ~Prompter() = default;
    virtual void message(Kind kind, const QString &text, const QString &title) = 0;
    virtual bool askYesNo(const QString &text, const QString &title) = 0;
    // 是 / 否 / 取消; closing the box cancels.
    virtual Answer askYesNoCancel(const QString &text, const QString &title) = 0;
    // The text typed, or nothing when the box was cancelled.
    virtual std::optional<QString> inputText(const QString &title, const QString &prompt,
                                             const QString &initial, bool masked) = 0;
    virtual QString openFileName(const QString &title, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString saveFileName(const QString &title, const QString &dir,
                                 const QString &filter) = 0;
    // A name for a file that must not exist yet: the dialog does not offer to replace an
    // existing file (the caller refuses one, naming it).
    virtual QString newFileName(const QString &title, const QString &dir, const QString &filter)
    {
        return saveFileName(title, dir, filter);
    }
};

Prompter &prompter();
// Installs `p` (not owned); nullptr restores the Qt dialogs.
void setPrompter(Prompter *p);

// The message boxes with the titles the program uses by convention.
void ShowInfo(const QString &text, const QString &title = QStringLiteral("友情提示"));
void ShowTip(const QString &text, const QString &title = QStringLiteral("友情提示"));
void ShowWarning(const QString &text, const QString &title = QStringLiteral("系统警告"));
void ShowError(const QString &text, const QString &title = QStringLiteral("错误提示"));
bool AskYesNo(const QString &text, const QString &title = QStringLiteral("系统询问"));
Prompter::Answer AskYesNoCancel(const QString &text,
                                const QString &title = QStringLiteral("系统询问"));
// An input box; cancelling yields an empty text, as the callers expect.
QString InputBox(const QString &title, const QString &prompt, const QString &initial = {},
                 bool masked = false);

// Writes text to a file or device (a printer port for the cash drawer); a failure shows
// "出错：" and the reason. Returns whether it worked.
bool WriteToPort(const QString &device, const QString &text);

// Shows nothing and answers every question with yes: for the tools and benchmarks that drive
// windows without a person. Installed while it lives.
class SilentPrompter : public Prompter
{
public:
    SilentPrompter() { setPrompter(this); }
    ~SilentPrompter() override { setPrompter(nullptr); }
    void message(Kind, const QString &, const QString &) override {}
    bool askYesNo(const QString &, const QString &) override { return true; }
    Answer askYesNoCancel(const QString &, const QString &) override { return Answer::Yes; }
    std::optional<QString> inputText(const QString &, const QString &, const QString &, bool) override
    {
        return std::nullopt;
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
};
