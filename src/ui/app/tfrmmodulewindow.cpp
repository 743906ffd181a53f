/*
 * Module pages delete themselves on close and send closed only when the close was accepted.
 */
#include "tfrmmodulewindow.h"

#include <QCloseEvent>

TfrmModuleWindow::TfrmModuleWindow(Services &services, QWidget *parent) : QWidget(parent), WithServices(services)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void TfrmModuleWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed(this);
}
