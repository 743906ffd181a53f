#pragma once

#include "ui/common/services.h"

#include <QWidget>

// A window that lives as a page of the main window: one tab each, freed when it closes.
class TfrmModuleWindow : public QWidget, public WithServices
{
    Q_OBJECT
public:
    explicit TfrmModuleWindow(Services &services, QWidget *parent = nullptr);

    // The window's menu command was chosen again while its page was open: the page comes to
    // the front, and a window that shows figures reads them anew.
    virtual void chosenAgain() {}

signals:
    // Sent once the window has agreed to close; the main window then removes its tab.
    void closed(TfrmModuleWindow *self);

protected:
    void closeEvent(QCloseEvent *event) override;
};
