#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

// Runs `step` on the next modal dialog once it is shown (a dialog runs its own loop, so the
// step waits in the event loop until the dialog is the active modal widget). The window tests
// and the latency bench drive the same dialogs with it.
inline void onNextDialog(std::function<void(QDialog *)> step)
{
    QTimer::singleShot(0, [step] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d) {
            onNextDialog(step);
            return;
        }
        step(d);
    });
}
