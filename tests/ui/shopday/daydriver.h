#pragma once

// Runs a shop's day over the real windows as a user works them: every step is a key, a text
// typed, a scan, a click or an answer to a box, sent to whatever has the focus or is on top.
// Steps run from a timer, so a step that opens a modal window (a bill, a picker, a question)
// is still "running" while the next steps work inside that window; the driver waits while a
// button is being pressed by its shortcut or the program is busy.
//
// The verbs are a table (daydriver.cpp): a new kind of step is a row there. After each user
// step and the facts written under it, the checks run (the ledger against the stored rows,
// and the invariants); the first difference stops the day with the step that caused it.
#include "dayscript.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class QEventLoop;
class QWidget;
class TfrmMain;

class DayDriver : public QObject
{
    Q_OBJECT
public:
    explicit DayDriver(TfrmMain *main);
    ~DayDriver() override;

    // The checks after each user step: the problems found, empty when all holds.
    std::function<QStringList()> check;
    // A fact line ("= ..."): applied to the ledger; the reason when it cannot be.
    std::function<QString(const QString &fact, DayDriver &driver)> fact;

    // "$NAME" in a step's argument is replaced by its value (folders of the test, ...).
    void setVariable(const QString &name, const QString &value) { m_vars.insert(name, value); }

    // Runs the steps to the end or to the first failure; true when all ran and held.
    bool run(const QList<DayStep> &steps);
    QString failure() const { return m_failure; }
    // The index of the step that failed, or -1.
    int failedAt() const { return m_failedAt; }
    // Every message and question box shown, "title: text", in order.
    const QStringList &boxesShown() const { return m_boxes; }

    // What steps and facts read: the window on top (a modal window, else the active one).
    static QWidget *topWindow();
    TfrmMain *mainWindow() const { return m_main; }
    // The program was started again: steps go to its new main window.
    void setMainWindow(TfrmMain *main) { m_main = main; }
    // Fails the running step with `why` (the step verbs call it).
    void fail(const QString &why);

    // The table of step verbs, for the generator and the documentation of the language.
    static QStringList verbs();
    // A verb a test adds for itself (another workstation's work, ...): one row more.
    using ExtraVerb = std::function<void(DayDriver &, const QString &arg)>;
    static void addVerb(const QString &name, const ExtraVerb &run);

private:
    static QHash<QString, ExtraVerb> &extraVerbs();
    void pump();
    bool readyForNext(QString *waitingFor) const;
    void execute(const DayStep &step);
    void runChecks();
    void activateAsWindowManager();
    void unwind();
    bool eventFilter(QObject *watched, QEvent *event) override;
    QString expand(const QString &arg) const;

    TfrmMain *m_main;
    QTimer m_timer;
    QList<DayStep> m_steps;
    qsizetype m_next = 0;
    QList<QWidget *> m_modalAtStart; // per running step, the modal window when it began
    bool m_checkDue = false;
    QString m_failure;
    int m_failedAt = -1;
    QEventLoop *m_loop = nullptr;
    QHash<QString, QString> m_vars;
    QStringList m_boxes;
    int m_waits = 0;
    bool m_trace = false; // MIRELO_DAY_TRACE: each step, the window on top and the focus
    QElapsedTimer m_clock;
};
