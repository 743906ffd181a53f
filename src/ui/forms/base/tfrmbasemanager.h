#pragma once

#include "ui/common/services.h"

#include "core/app/commands.h"
#include "ui/app/tfrmmodulewindow.h"

#include <functional>
#include <map>
#include <utility>

class CommandSet;
class DataGrid;
class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class QVBoxLayout;

// The base of every list window: a toolbar of captioned buttons made from its family's commands, a
// grid with its right-click menu, an optional panel on the left, spreadsheet export, the
// operator's rights and the saved column layout.
class TfrmBaseManager : public TfrmModuleWindow
{
    Q_OBJECT
public:
    // `moduleKey` selects the operator's control rights (for example "mmColor").
    TfrmBaseManager(Services &services, const QString &moduleKey, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QToolButton *button(CommandId id) const;
    // Shows or hides a toolbar button (a hidden button's menu item and shortcut rest too where
    // the family says so).
    void setButtonVisible(CommandId id, bool visible);
    bool buttonVisible(CommandId id) const;
    // The command's action: its menu item and shortcut.
    QAction *commandAction(CommandId id) const;
    QMenu *popupMenu() const { return m_popup; }
    const QString &moduleKey() const { return m_moduleKey; }

    // Runs the command of a toolbar button as a menu item or shortcut does: only while the
    // button is enabled (and, where the family says so, visible). True when it was given (run,
    // or refused for want of the right).
    bool runCommand(CommandId id);

    void ExportToExcel();
    virtual void ToExcel(DataGrid *grid, const QString &sheetName);

    // Chosen again from the menu: the list or report is read anew, as 刷新 would (a report
    // brought to the front showed the figures of when it was first opened).
    void chosenAgain() override { runCommand(CommandId::ListRefresh); }

protected:
    using Handlers = std::initializer_list<std::pair<CommandId, std::function<void()>>>;
    // Builds the toolbar, the popup menu and the shortcuts from the family's commands; `ops`
    // binds each command to what it does.
    void buildCommands(CommandScope family, Handlers ops, bool menuNeedsVisibleButton);
    // The window's own commands: a scope's rows as toolbar buttons after the family's.
    void addToolbarCommands(CommandScope scope, Handlers ops);
    // The window's own commands shown in a menu of its own (no button; the menu item's
    // enabled state is the window's to keep).
    void addMenuCommands(CommandScope scope, Handlers ops, QMenu *menu);
    // Where the families put their panels.
    QVBoxLayout *contentLayout() const { return m_content; }
    QSplitter *splitter() const { return m_splitter; }
    void setGrid(DataGrid *grid);

    // Runs once, when the window is first shown: rights, then the saved layout.
    virtual void FormShow();
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Whether the command's button lets it run now.
    bool buttonAllows(CommandId id) const;
    void addButtons(CommandScope scope);

    QString m_moduleKey;
    QToolBar *m_toolbar;
    QSplitter *m_splitter;
    QVBoxLayout *m_content;
    DataGrid *m_grid = nullptr;
    QMenu *m_popup;
    CommandSet *m_commands = nullptr;
    std::map<CommandId, QToolButton *> m_buttons;
    std::map<CommandId, QAction *> m_buttonActions; // the toolbar's places of the buttons
    bool m_menuNeedsVisible = false;
    bool m_shown = false;
};
