#pragma once

#include <QApplication>
#include <QDialog>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

// Runs `steps` on the next modal window of type T once its loop has started, and closes it
// even when a check inside fails.
template <typename T, typename Steps> void whileModal(Steps steps)
{
    QTimer::singleShot(0, qApp, [steps] {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        const auto closeAnyway = qScopeGuard([] {
            if (auto *m = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                m->reject();
        });
        QVERIFY(w);
        steps(*w);
    });
}
