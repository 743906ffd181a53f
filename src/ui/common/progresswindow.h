#pragma once

#include "core/util/progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QDialog;
class QLabel;
class QProgressBar;
class QWidget;

// The window of long work (an export, a report's layout): the text, a bar and 取消. Work that
// ends within ShowDelayMs shows nothing. Once shown the window is application-modal, so while
// it keeps events flowing (at most every PumpIntervalMs, not per row) the operator can only
// repaint, move the window and press 取消 (or Esc, or close it), never start other work.
// Lives on the stack around the work; the window goes with it.
class ProgressWindow
{
public:
    static constexpr int PumpIntervalMs = 50;

    explicit ProgressWindow(const QString &text, QWidget *parent = nullptr);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;

    // The text over the bar (work made of a few named steps shows the running one).
    void setText(const QString &text);
    // What core and report code call after each unit of work; false once cancelled.
    ProgressFn callback();
    bool report(qint64 done, qint64 total);
    bool wasCancelled() const { return m_cancelled; }
    // The window, once shown; nullptr before.
    QDialog *window() const;

    // How long work runs before the window shows (tests set 0).
    static int &showDelayMs();

private:
    void show();
    void update();

    QString m_text;
    QPointer<QWidget> m_parent;
    QPointer<QDialog> m_window; // owned; a QPointer since its parent may delete it first
    QLabel *m_textLabel = nullptr;
    QLabel *m_count = nullptr;
    QProgressBar *m_bar = nullptr;
    QElapsedTimer m_clock;
    qint64 m_lastPump = 0;
    qint64 m_done = 0;
    qint64 m_total = 0;
    bool m_cancelled = false;
};
