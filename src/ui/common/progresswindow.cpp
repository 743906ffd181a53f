#include "progresswindow.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

int &ProgressWindow::showDelayMs()
{
    static int delay = 500;
    return delay;
}

ProgressWindow::ProgressWindow(const QString &text, QWidget *parent)
    : m_text(text), m_parent(parent)
{
    m_clock.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

ProgressWindow::~ProgressWindow()
{
    delete m_window;
    QApplication::restoreOverrideCursor();
}

ProgressFn ProgressWindow::callback()
{
    return [this](qint64 done, qint64 total) { return report(done, total); };
}

QDialog *ProgressWindow::window() const
{
    return m_window;
}

bool ProgressWindow::report(qint64 done, qint64 total)
{
    if (m_cancelled)
        return false;
    m_done = done;
    m_total = total;
    const qint64 now = m_clock.elapsed();
    if (!m_window) {
        if (now < showDelayMs())
            return true;
        show();
    } else if (now - m_lastPump < PumpIntervalMs) {
        return true;
    }
    update();
    // Paints the window and takes the press of 取消; the modal window keeps every other
    // window's input out.
    QApplication::processEvents(QEventLoop::AllEvents);
    m_lastPump = m_clock.elapsed();
    return !m_cancelled;
}

void ProgressWindow::setText(const QString &text)
{
    m_text = text;
    if (m_window && m_textLabel)
        m_textLabel->setText(text);
}

void ProgressWindow::show()
{
    m_window = new QDialog(m_parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowCloseButtonHint);
    m_window->setObjectName(QStringLiteral("frmProgress"));
    m_window->setWindowTitle(QStringLiteral("请稍候"));
    m_window->setWindowModality(Qt::ApplicationModal);
    auto *text = new QLabel(m_text, m_window);
    text->setObjectName(QStringLiteral("lblText"));
    m_textLabel = text;
    m_bar = new QProgressBar(m_window);
    m_bar->setObjectName(QStringLiteral("pbProgress"));
    m_count = new QLabel(m_window);
    m_count->setObjectName(QStringLiteral("lblCount"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), m_window);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Esc and the close box reject the dialog: both cancel like the button.
    QObject::connect(cancel, &QPushButton::clicked, m_window, &QDialog::reject);
    QObject::connect(m_window, &QDialog::rejected, m_window, [this] { m_cancelled = true; });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_count, 1);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(m_window);
    layout->addWidget(text);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    m_window->resize(380, m_window->sizeHint().height());
    m_window->show();
    // The work goes on; the pointer says so without hiding the 取消 button.
    QApplication::changeOverrideCursor(Qt::BusyCursor);
}

void ProgressWindow::update()
{
    if (m_total > 0) {
        // Per mille: the counts may be larger than a progress bar's int.
        m_bar->setRange(0, 1000);
        m_bar->setValue(int(std::min<qint64>(m_done, m_total) * 1000 / m_total));
        m_count->setText(QStringLiteral("%1 / %2").arg(QLocale::c().toString(m_done),
                                                       QLocale::c().toString(m_total)));
    } else {
        m_bar->setRange(0, 0); // moving bar: how much is left is not known
        m_count->setText(QLocale::c().toString(m_done));
    }
}
