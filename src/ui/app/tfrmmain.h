#pragma once

#include "ui/common/services.h"

#include "core/app/commands.h"
#include "core/app/rights.h"

#include <QHash>
#include <QMainWindow>

#include <functional>

class CommandSet;
class QStackedWidget;
class QTabBar;
class TfrmModuleWindow;

// The main window: the menu bar from the menu table, one tab per open module window, the
// status bar, the home page, the usage tips and stock warning after login, and the exit
// question with the automatic backup.
class TfrmMain : public QMainWindow, public WithServices
{
    Q_OBJECT
public:
    using PageFactory = std::function<TfrmModuleWindow *()>;

    explicit TfrmMain(Services &services, QWidget *parent = nullptr);

    // Opens the page of `key` (a menu item name) or brings it forward when it is open.
    TfrmModuleWindow *ShowMPIForm(const QString &key, const PageFactory &factory);
    // Removes the tab of a window that closed.
    void CloseMPISheet(TfrmModuleWindow *window);
    // Asks every page to close, from the last tab to the first.
    void closeAllPages();
    void showHomePage();

    // Runs a menu command as its menu item would; refused with the no-right message when the
    // operator's rights forbid it.
    void runCommand(CommandId id);
    // The item of the menu bar of a command.
    QAction *menuAction(CommandId id) const;
    // The item of the menu bar with this object name (the catalogue's component name), or
    // nullptr: for tests and scripts that name items as the rights catalogue does.
    QAction *menuAction(const QString &component) const;
    QTabBar *mainPage() const { return m_mainPage; }
    TfrmModuleWindow *page(const QString &key) const { return m_pages.value(key); }
    TfrmModuleWindow *currentPage() const;

    // The steps of the first paint: usage tips once, else the stock warning once.
    void firstPaint();
    // The automatic backup of the single-user edition; false (and a message) on failure.
    bool automaticBackup();

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildMenu();
    void buildStatusBar();
    void MenuPop();
    void activateTab(int index);

    QTabBar *m_mainPage;
    QStackedWidget *m_stack;
    QHash<QString, TfrmModuleWindow *> m_pages;
    Rights::RightRows m_menuRights;
    CommandSet *m_commands;
    bool m_FIsShow = true;
    bool m_exiting = false; // the program is ending: closed pages are not replaced
};
