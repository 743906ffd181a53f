#include "helpwindow.h"

#include "core/app/appstate.h"
#include "ui/common/prompter.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

void ShowHelp(QWidget *parent, const QString &page)
{
    const QString help = appState().HelpFile;
    const QString file = page.isEmpty() ? help : QFileInfo(help).dir().filePath(page);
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
        // The guide has several pages: the way back, forward and to its contents.
        auto *buttons = new QHBoxLayout;
        buttons->setContentsMargins(6, 6, 6, 0);
        auto addButton = [&](const char *name, const char *text) {
            auto *b = new QPushButton(QString::fromUtf8(text), window);
            b->setObjectName(QString::fromLatin1(name));
            b->setAutoDefault(false);
            buttons->addWidget(b);
            return b;
        };
        QPushButton *back = addButton("btnBack", "后退");
        QPushButton *forward = addButton("btnForward", "前进");
        QPushButton *contents = addButton("btnContents", "目录");
        buttons->addStretch();
        back->setEnabled(false);
        forward->setEnabled(false);
        QObject::connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
        QObject::connect(forward, &QPushButton::clicked, browser, &QTextBrowser::forward);
        QObject::connect(browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
        QObject::connect(browser, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
        QObject::connect(contents, &QPushButton::clicked, browser, [browser] {
            browser->setSource(QUrl::fromLocalFile(appState().HelpFile));
        });
        layout->addLayout(buttons);
        layout->addWidget(browser);
        window->resize(1000, 720);
    }
    auto *browser = window->findChild<QTextBrowser *>(QStringLiteral("tbHelp"));
    if (!window->isVisible())
        browser->clearHistory(); // "后退" stays within what was read since it was opened
    browser->setSource(QUrl::fromLocalFile(file));
    window->show();
    window->raise();
    window->activateWindow();
}
