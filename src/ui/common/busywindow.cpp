/*
 * Shows a small always-on-top dialog with a wrapped message and a wait cursor for as long as the
 * object lives; construction shows and paints it, and destruction restores the cursor while the
 * unique_ptr removes the window.
 */
#include "busywindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

BusyWindow::BusyWindow(const QString &text)
{
    m_window = std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    m_window->setWindowTitle(QStringLiteral("下载数据"));
    m_window->setObjectName(QStringLiteral("frmBusy"));
    auto *layout = new QVBoxLayout(m_window.get());
    auto *label = new QLabel(text, m_window.get());
    label->setWordWrap(true);
    layout->addWidget(label);
    m_window->resize(360, 90);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        m_window->move(screen->availableGeometry().center() - m_window->rect().center());
    m_window->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Paints the window now, before the caller blocks; user input is left queued rather than
    // handled.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BusyWindow::~BusyWindow()
{
    QApplication::restoreOverrideCursor();
}
