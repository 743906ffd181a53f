#include "tfrmmodulewindow.h"

#include <QCloseEvent>

TfrmModuleWindow::TfrmModuleWindow(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void TfrmModuleWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed(this);
}
