#pragma once

#include "ui/app/tfrmmodulewindow.h"
#include "ui/forms/base/listcommands.h"

#include <QHash>

#include <functional>

class DataGrid;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class QVBoxLayout;

// The base of every list window: a toolbar of captioned buttons built from a command table, a
// grid with its right-click menu, an optional panel on the left, spreadsheet export, the
// operator's rights and the saved column layout.
class TfrmBaseManager : public TfrmModuleWindow
{
    Q_OBJECT
public:
    // `moduleKey` selects the operator's control rights (for example "mmColor").
    TfrmBaseManager(const QString &moduleKey, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QToolButton *button(const QString &name) const { return m_buttons.value(name); }
    // Shows or hides a toolbar button (a hidden button's menu item and shortcut rest too where
    // the family says so).
    void setButtonVisible(const QString &name, bool visible);
    bool buttonVisible(const QString &name) const;
    QMenu *popupMenu() const { return m_popup; }
    const QString &moduleKey() const { return m_moduleKey; }

    // Runs the command of a toolbar button as a menu item or shortcut does: only while the
    // button is enabled (and, where the family says so, visible).
    bool runCommand(const QString &button);

    void ExportToExcel();
    virtual void ToExcel(DataGrid *grid, const QString &sheetName);

    // Chosen again from the menu: the list or report is read anew, as 刷新 would (a report
    // brought to the front showed the figures of when it was first opened).
    void chosenAgain() override { runCommand(QStringLiteral("btnRefresh")); }

protected:
    // Builds the toolbar, the popup menu and the shortcuts; `ops` gives each button's action.
    void buildCommands(std::span<const ListCommand> commands,
                       const QHash<QString, std::function<void()>> &ops,
                       bool menuNeedsVisibleButton);
    // Where the families put their panels.
    QVBoxLayout *contentLayout() const { return m_content; }
    QSplitter *splitter() const { return m_splitter; }
    void setGrid(DataGrid *grid);

    // Runs once, when the window is first shown: rights, then the saved layout.
    virtual void FormShow();
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Runs a command's operation after checking the operator's right to it.
    bool dispatch(const QString &name);

    QString m_moduleKey;
    QToolBar *m_toolbar;
    QSplitter *m_splitter;
    QVBoxLayout *m_content;
    DataGrid *m_grid = nullptr;
    QMenu *m_popup;
    QHash<QString, QToolButton *> m_buttons;
    QHash<QString, QAction *> m_buttonActions;
    QHash<QString, std::function<void()>> m_ops;
    bool m_menuNeedsVisible = false;
    bool m_shown = false;
};
