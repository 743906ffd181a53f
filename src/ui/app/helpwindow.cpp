#include "helpwindow.h"

#include "core/app/appstate.h"
#include "ui/common/prompter.h"

#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

void ShowHelp(QWidget *parent)
{
    const QString file = appState().HelpFile;
    if (!QFileInfo(file).isFile()) {
        ShowWarning(QStringLiteral("帮助文件不存在：") + file);
        return;
    }
    static QPointer<QDialog> window;
    if (!window) {
        // Owned by the main window, not by a passing dialog (the usage tips close right after
        // opening the help and would take the help window with them).
        QWidget *owner = parent ? parent->window() : nullptr;
        while (qobject_cast<QDialog *>(owner) && owner->parentWidget())
            owner = owner->parentWidget()->window();
        window = new QDialog(owner);
        window->setObjectName(QStringLiteral("frmHelp"));
        window->setWindowTitle(QStringLiteral("系统帮助手册"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *browser = new QTextBrowser(window);
        browser->setObjectName(QStringLiteral("tbHelp"));
        // Links out of the help (a web page) go to the system; pages of the help stay here.
        browser->setOpenExternalLinks(true);
        layout->addWidget(browser);
        window->resize(820, 620);
    }
    auto *browser = window->findChild<QTextBrowser *>(QStringLiteral("tbHelp"));
    browser->setSource(QUrl::fromLocalFile(file));
    window->show();
    window->raise();
    window->activateWindow();
}
