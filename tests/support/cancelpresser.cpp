/*
 * Polls the top-level widgets with a zero-interval timer, which fires on each pass of the event
 * loop, until the progress window is visible. It then stops polling, records the window's modality
 * and texts, and cancels the window in the chosen way. The constructor zeroes the window's show
 * delay and the destructor restores the saved value.
 */
#include "cancelpresser.h"

#include "ui/common/progresswindow.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

CancelPresser::CancelPresser(How how) : m_how(how), m_savedDelay(ProgressWindow::showDelayMs())
{
    ProgressWindow::showDelayMs() = 0;
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
    m_timer.start();
}

CancelPresser::~CancelPresser()
{
    ProgressWindow::showDelayMs() = m_savedDelay;
}

void CancelPresser::look()
{
    QDialog *window = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // If more than one visible window matches, the last one in the list is used.
        if (w->objectName() == QLatin1String("frmProgress") && w->isVisible())
            window = qobject_cast<QDialog *>(w);
    }
    if (!window)
        return;
    m_timer.stop();
    m_modal = window->windowModality() == Qt::ApplicationModal;
    for (QLabel *l : window->findChildren<QLabel *>())
        m_texts << l->text();
    QPushButton *cancel = window->findChild<QPushButton *>(QStringLiteral("btnCancel"));
    if (cancel)
        m_texts << cancel->text();
    switch (m_how) {
    case How::Button:
        if (cancel)
            QTest::mouseClick(cancel, Qt::LeftButton);
        break;
    case How::Escape:
        QTest::keyClick(window, Qt::Key_Escape);
        break;
    case How::Close:
        window->close();
        break;
    }
    // Cancelled means the window is hidden after the action. With Button and no btnCancel child,
    // nothing is clicked and this normally stays false.
    m_pressed = !window->isVisible();
}
