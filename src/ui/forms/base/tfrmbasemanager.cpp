/*
 * Builds the frame shared by list windows. It puts a toolbar above a horizontal splitter whose
 * right pane holds the content layout, and adds a popup menu for the grid. A family calls
 * buildCommands once to create the CommandSet, bind handlers and turn its scope's command rows
 * into toolbar buttons and popup items. After that it may add more scopes, either as buttons or in
 * a menu of its own. The set's guard and the grid popup both ask buttonAllows, so a command runs
 * from a menu or shortcut only while its button allows it. The grid's column layout is restored at
 * the first show and saved on close.
 */
#include "tfrmbasemanager.h"

#include "ui/common/commandset.h"
#include "ui/common/datagrid.h"
#include "ui/common/formhelpers.h"
#include "ui/common/gridexport.h"
#include "ui/common/rights.h"

#include <QCloseEvent>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The splitter's only widget so far is the right-hand content pane, so a family can insert a left
// panel before it at index 0.
TfrmBaseManager::TfrmBaseManager(Services &services, const QString &moduleKey, QWidget *parent)
    : TfrmModuleWindow(services, parent), m_moduleKey(moduleKey)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("ttBar"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(m_toolbar);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    auto *right = new QWidget(m_splitter);
    m_content = new QVBoxLayout(right);
    m_content->setContentsMargins(2, 2, 2, 2);
    m_splitter->addWidget(right);
    layout->addWidget(m_splitter, 1);
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu"));
}

void TfrmBaseManager::setGrid(DataGrid *grid)
{
    m_grid = grid;
    m_content->addWidget(grid, 1);
    grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid->view(), &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &p) {
        // Menu items follow their buttons (and so the operator's rights).
        for (const auto &[id, b] : m_buttons)
            m_commands->action(id)->setEnabled(buttonAllows(id));
        // exec blocks until the menu closes, and the chosen action has already fired by then, so
        // the loop below only restores the shortcuts.
        m_popup->exec(grid->view()->viewport()->mapToGlobal(p));
        // The shortcuts ask the buttons themselves when pressed.
        for (const auto &[id, b] : m_buttons)
            m_commands->action(id)->setEnabled(true);
    });
}

void TfrmBaseManager::buildCommands(CommandScope family, Handlers ops,
                                    bool menuNeedsVisibleButton)
{
    m_menuNeedsVisible = menuNeedsVisibleButton;
    // The CommandSet is created here, so buildCommands must run before addToolbarCommands,
    // addMenuCommands, commandAction, runCommand or any grid right-click, because all of them use
    // m_commands.
    m_commands = new CommandSet(session(), this, {family}, [this] { return m_moduleKey; });
    // The menu items keep the old program's names: "mi" and the button's.
    m_commands->setActionNamePrefix(QStringLiteral("mi"));
    // Each command run through the set is first put to buttonAllows, so a disabled button stops
    // its menu item and shortcut as well.
    m_commands->setGuard([this](CommandId id) { return buttonAllows(id); });
    for (const auto &[id, op] : ops)
        m_commands->bind(id, op);
    addButtons(family);
}

void TfrmBaseManager::addToolbarCommands(CommandScope scope, Handlers ops)
{
    m_commands->addScope(scope);
    for (const auto &[id, op] : ops)
        m_commands->bind(id, op);
    addButtons(scope);
}

void TfrmBaseManager::addMenuCommands(CommandScope scope, Handlers ops, QMenu *menu)
{
    m_commands->addScope(scope);
    for (const auto &[id, op] : ops)
        m_commands->bind(id, op);
    for (const Command &c : Commands::rows(scope)) {
        if (c.isSeparator())
            menu->addSeparator();
        else
            m_commands->addTo(menu, c.id);
    }
}

void TfrmBaseManager::addButtons(CommandScope scope)
{
    for (const Command &c : Commands::rows(scope)) {
        if (c.isSeparator()) {
            m_toolbar->addSeparator();
            continue;
        }
        QToolButton *b = m_commands->makeToolButton(c.id, m_toolbar);
        b->setMinimumWidth(56);
        b->setAutoRaise(true);
        // The toolbar's own action for the widget is kept because a widget on a toolbar is hidden
        // or shown through that action, not through the button.
        m_buttonActions.emplace(c.id, m_toolbar->addWidget(b));
        m_buttons.emplace(c.id, b);
        // Only rows with a non-empty menu text get a popup item; the others stay toolbar buttons
        // only.
        if (*c.menuText)
            m_commands->addTo(m_popup, c.id);
    }
}

QToolButton *TfrmBaseManager::button(CommandId id) const
{
    const auto it = m_buttons.find(id);
    // Null for any command that has no toolbar button, such as one added through addMenuCommands.
    return it == m_buttons.end() ? nullptr : it->second;
}

QAction *TfrmBaseManager::commandAction(CommandId id) const
{
    return m_commands->isBound(id) ? m_commands->action(id) : nullptr;
}

bool TfrmBaseManager::buttonAllows(CommandId id) const
{
    const QToolButton *b = button(id);
    if (!b)
        return true; // a menu's own command: its item's state decides
    // Example: with m_menuNeedsVisible set, an enabled but hidden button gives false; without it,
    // only the enabled state counts.
    return b->isEnabled() && (!m_menuNeedsVisible || buttonVisible(id));
}

bool TfrmBaseManager::runCommand(CommandId id)
{
    // An unbound id also returns false, so callers such as chosenAgain may name a command the
    // family never bound.
    if (!buttonAllows(id) || !m_commands->isBound(id))
        return false;
    // The greyed button is a hint; the right is checked again where the command runs.
    m_commands->run(id);
    // True means the command was passed on, even if the run itself then refuses it.
    return true;
}

void TfrmBaseManager::setButtonVisible(CommandId id, bool visible)
{
    if (const auto it = m_buttonActions.find(id); it != m_buttonActions.end())
        it->second->setVisible(visible);
}

bool TfrmBaseManager::buttonVisible(CommandId id) const
{
    const auto it = m_buttonActions.find(id);
    // The action's visible flag reflects setButtonVisible, not whether the window is on screen.
    return it != m_buttonActions.end() && it->second->isVisible();
}

void TfrmBaseManager::ExportToExcel()
{
    ToExcel(m_grid, windowTitle());
}

void TfrmBaseManager::ToExcel(DataGrid *grid, const QString &sheetName)
{
    ::ToExcel(grid, sheetName);
}

void TfrmBaseManager::FormShow()
{
    ModuleIfTrue(session(), m_moduleKey, this);
    // The layout is keyed by objectName, so a family must set its object name in its constructor,
    // before the first show.
    if (m_grid)
        m_grid->restoreLayout(objectName());
}

void TfrmBaseManager::showEvent(QShowEvent *event)
{
    TfrmModuleWindow::showEvent(event);
    // m_shown makes the setup and FormShow run once per window; later shows after a hide skip
    // them.
    if (!m_shown) {
        m_shown = true;
        FormHelpers::setupWindow(this);
        FormShow();
    }
}

void TfrmBaseManager::closeEvent(QCloseEvent *event)
{
    // The layout is saved before the base close handling, while the grid still holds its current
    // columns.
    if (m_grid)
        m_grid->saveLayout(objectName());
    TfrmModuleWindow::closeEvent(event);
}
