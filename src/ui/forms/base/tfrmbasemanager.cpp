#include "tfrmbasemanager.h"

#include "ui/common/datagrid.h"
#include "ui/common/formhelpers.h"
#include "ui/common/gridexport.h"
#include "ui/common/rights.h"

#include <QCloseEvent>
#include <QMenu>
#include <QShortcut>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmBaseManager::TfrmBaseManager(const QString &moduleKey, QWidget *parent)
    : TfrmModuleWindow(parent), m_moduleKey(moduleKey)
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
        for (QAction *a : m_popup->actions()) {
            if (const QToolButton *b = m_buttons.value(a->objectName().mid(2)))
                a->setEnabled(b->isEnabled()
                              && (!m_menuNeedsVisible || buttonVisible(a->objectName().mid(2))));
        }
        m_popup->exec(grid->view()->viewport()->mapToGlobal(p));
    });
}

void TfrmBaseManager::buildCommands(std::span<const ListCommand> commands,
                                    const QHash<QString, std::function<void()>> &ops,
                                    bool menuNeedsVisibleButton)
{
    m_ops = ops;
    m_menuNeedsVisible = menuNeedsVisibleButton;
    for (const ListCommand &c : commands) {
        const QString name = QString::fromLatin1(c.button);
        if (name == QLatin1String("-")) {
            m_toolbar->addSeparator();
            continue;
        }
        auto *b = new QToolButton(m_toolbar);
        b->setObjectName(name);
        b->setText(QString::fromUtf8(c.caption));
        b->setToolTip(QString::fromUtf8(c.hint));
        b->setMinimumWidth(56);
        b->setAutoRaise(true);
        m_buttonActions.insert(name, m_toolbar->addWidget(b));
        m_buttons.insert(name, b);
        connect(b, &QToolButton::clicked, this, [this, name] { dispatch(name); });
        if (*c.menuText) {
            QAction *a = m_popup->addAction(QString::fromUtf8(c.menuText));
            a->setObjectName(QStringLiteral("mi") + name);
            connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
        }
        if (*c.shortcut) {
            auto *s = new QShortcut(QKeySequence(QString::fromLatin1(c.shortcut)), this);
            s->setContext(Qt::WidgetWithChildrenShortcut);
            connect(s, &QShortcut::activated, this, [this, name] { runCommand(name); });
        }
    }
}

bool TfrmBaseManager::runCommand(const QString &name)
{
    const QToolButton *b = m_buttons.value(name);
    if (!b || !b->isEnabled() || (m_menuNeedsVisible && !buttonVisible(name)))
        return false;
    return dispatch(name);
}

bool TfrmBaseManager::dispatch(const QString &name)
{
    auto op = m_ops.value(name);
    if (!op)
        return false;
    // The greyed button is a hint; the right is checked again here, where the command runs.
    if (RequireRight(m_moduleKey, name))
        op();
    return true;
}

void TfrmBaseManager::setButtonVisible(const QString &name, bool visible)
{
    if (QAction *a = m_buttonActions.value(name))
        a->setVisible(visible);
}

bool TfrmBaseManager::buttonVisible(const QString &name) const
{
    const QAction *a = m_buttonActions.value(name);
    return a && a->isVisible();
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
    ModuleIfTrue(m_moduleKey, this);
    if (m_grid)
        m_grid->restoreLayout(objectName());
}

void TfrmBaseManager::showEvent(QShowEvent *event)
{
    TfrmModuleWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormHelpers::setupWindow(this);
        FormShow();
    }
}

void TfrmBaseManager::closeEvent(QCloseEvent *event)
{
    if (m_grid)
        m_grid->saveLayout(objectName());
    TfrmModuleWindow::closeEvent(event);
}
