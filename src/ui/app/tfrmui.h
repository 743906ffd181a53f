#pragma once

#include "ui/common/services.h"

#include "core/app/commands.h"
#include "ui/app/tfrmmodulewindow.h"

class TfrmMain;
class QFrame;

// "软件首页": the home page with a banner and sixteen shortcut buttons to menu commands.
class TfrmUI : public TfrmModuleWindow
{
    Q_OBJECT
public:
    explicit TfrmUI(TfrmMain *main);

    // A button's caption and the menu command it gives (the button is named "btn_" and the
    // command's menu item name).
    struct Shortcut
    {
        const char *caption;
        CommandId command;
    };
    static const Shortcut Shortcuts[16];

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void centrePanel();

    TfrmMain *m_main;
    QFrame *m_panel;
};
