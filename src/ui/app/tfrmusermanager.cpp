/*
 * Manages operators: a splitter holds the rights tree and the operator grid, and a toolbar is
 * built from the operator command scope. Changing the current grid row reloads the tree for that
 * operator; saving collects the check state of each tree node by its main key and passes it to
 * Operators::saveRights. Actions first test whether the logged-in operator acts as admin,
 * repeating checks the store makes again, and the store reports its own refusals as text. Data is
 * loaded on the first show, not in the constructor.
 */
#include "tfrmusermanager.h"

#include "core/app/appstate.h"
#include "core/app/operators.h"
#include "core/data/database.h"
#include "ui/app/tfrmedituser.h"
#include "ui/common/busywindow.h"
#include "ui/common/commandset.h"
#include "ui/common/prompter.h"
#include "ui/common/rights.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Module name given to the CommandSet and to ModuleIfTrue.
const QString Module = QStringLiteral("mmOperMan");
const QString NotAdminOthers = QStringLiteral("您不是系统管理员，不能更改其它操作员信息，请联系管理员来操作。");
const QString NotAdminRights = QStringLiteral("您不是系统管理员，不能更改操作员权限，请联系管理员来操作。");

// Tests the logged-in operator, not the selected row.
bool currentIsAdmin()
{
    return Operators::actsAsAdmin(appState().CurUserCode);
}

} // namespace

TfrmUserManager::TfrmUserManager(Services &services, QWidget *parent) : TfrmModuleWindow(services, parent)
{
    setObjectName(QStringLiteral("frmUserManager"));
    setWindowTitle(QStringLiteral("操作员权限管理"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);
    m_commands = new CommandSet(session(), this, {CommandScope::Operators}, [] { return Module; });
    m_commands->bind(CommandId::OperatorAdd, [this] { btnAddClick(); });
    m_commands->bind(CommandId::OperatorEdit, [this] { btnModClick(); });
    m_commands->bind(CommandId::OperatorDelete, [this] { btnDelClick(); });
    m_commands->bind(CommandId::OperatorSaveRights, [this] { btnSaveClick(); });
    m_commands->bind(CommandId::OperatorSelectAll, [this] { btnSelectAllClick(); });
    m_commands->bind(CommandId::OperatorClearAll, [this] { btnCleanClick(); });
    m_commands->bind(CommandId::OperatorClose, [this] { close(); });
    // Toolbar actions follow the scope's row order, with its separators kept.
    for (const Command &c : Commands::rows(CommandScope::Operators)) {
        if (c.isSeparator())
            bar->addSeparator();
        else
            bar->addAction(m_commands->action(c.id));
    }

    auto *split = new QSplitter(this);
    layout->addWidget(split, 1);
    m_tree = new QTreeWidget(split);
    m_tree->setObjectName(QStringLiteral("TVQX"));
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid = new QTableWidget(0, 4, split);
    m_grid->setObjectName(QStringLiteral("DBGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("操作员编码"), QStringLiteral("操作员名称"),
                                       QStringLiteral("使用状态"), QStringLiteral("操作员描述")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);

    // Moving between columns of the same row does not reload the tree.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int old, int) {
        if (row != old)
            loadTree();
    });
    // Runs the same command as the toolbar's edit action.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
            [this] { m_commands->run(CommandId::OperatorEdit); });
    // The two right-click menus show the toolbar's commands.
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.addAction(m_commands->action(CommandId::OperatorSelectAll));
        menu.addAction(m_commands->action(CommandId::OperatorClearAll));
        menu.addSeparator();
        menu.addAction(m_commands->action(CommandId::OperatorSaveRights));
        menu.exec(m_tree->viewport()->mapToGlobal(pos));
    });
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        for (CommandId id : {CommandId::OperatorAdd, CommandId::OperatorEdit, CommandId::OperatorDelete})
            menu.addAction(m_commands->action(id));
        menu.exec(m_grid->viewport()->mapToGlobal(pos));
    });
}

void TfrmUserManager::showEvent(QShowEvent *event)
{
    TfrmModuleWindow::showEvent(event);
    // The guard keeps later shows from loading the grid again.
    if (m_loaded)
        return;
    m_loaded = true;
    ModuleIfTrue(session(), Module, this);
    refreshUsers();
}

// Reselects the row whose code equals code; otherwise the first row; with no operators, no row.
void TfrmUserManager::refreshUsers(const QString &code)
{
    QList<Operators::Operator> ops;
    try {
        ops = Operators::list(session().db());
    } catch (const DbError &e) {
        ShowError(QStringLiteral("读取操作员失败：") + e.text());
        return;
    }
    // Signals are blocked so that setRowCount and setCurrentCell do not call loadTree; it runs
    // once, explicitly, at the end.
    const QSignalBlocker block(m_grid);
    m_grid->setRowCount(int(ops.size()));
    // For example, code "003" found on row 2 keeps 2; a code that is not found keeps 0; an empty
    // list keeps -1 and leaves an empty tree.
    int keep = ops.isEmpty() ? -1 : 0;
    for (int r = 0; r < ops.size(); ++r) {
        const Operators::Operator &o = ops.at(r);
        const QStringList cells{o.code, o.name, o.inUse ? QStringLiteral("使用") : QStringLiteral("停用"),
                                o.note};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        if (!code.isEmpty() && o.code == code)
            keep = r;
    }
    m_grid->setCurrentCell(keep, 0);
    loadTree();
}

QString TfrmUserManager::selectedCode() const
{
    const int r = m_grid->currentRow();
    return r < 0 || !m_grid->item(r, 0) ? QString() : m_grid->item(r, 0)->text();
}

QString TfrmUserManager::selectedName() const
{
    const int r = m_grid->currentRow();
    return r < 0 || !m_grid->item(r, 1) ? QString() : m_grid->item(r, 1)->text();
}

void TfrmUserManager::loadTree()
{
    // Cleared first, so no selection or a read error leaves an empty tree.
    m_tree->clear();
    const QString code = selectedCode();
    if (code.isEmpty())
        return;
    QList<Operators::RightNode> nodes;
    {
        BusyWindow busy;
        try {
            nodes = Operators::rights(session().db(), code);
        } catch (const DbError &e) {
            ShowError(QStringLiteral("读取操作员权限失败：") + e.text());
            return;
        }
    }
    // Two passes let a child appear before its parent in nodes: the first pass builds every item,
    // the second attaches it. An upKey of 0 or an unknown parent makes the item top-level.
    QHash<int, QTreeWidgetItem *> byKey;
    for (const Operators::RightNode &n : nodes) {
        auto *item = new QTreeWidgetItem({n.name});
        // The main key is read back from UserRole by btnSaveClick.
        item->setData(0, Qt::UserRole, n.mainKey);
        item->setData(0, Qt::UserRole + 1, n.component);
        // Checks do not cascade: a parent and its children are separate rights.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
        item->setCheckState(0, n.allowed ? Qt::Checked : Qt::Unchecked);
        byKey.insert(n.mainKey, item);
    }
    for (const Operators::RightNode &n : nodes) {
        QTreeWidgetItem *item = byKey.value(n.mainKey);
        if (QTreeWidgetItem *parent = n.upKey != 0 ? byKey.value(n.upKey) : nullptr)
            parent->addChild(item);
        else
            m_tree->addTopLevelItem(item);
    }
    m_tree->expandToDepth(0);
}

// Admins pass. Others get the rights message when the selected row is themselves, and refusal
// otherwise.
bool TfrmUserManager::mayTouchSelected(const QString &refusal)
{
    if (currentIsAdmin())
        return true;
    ShowWarning(selectedCode() == appState().CurUserCode ? NotAdminRights : refusal);
    return false;
}

void TfrmUserManager::checkAll(Qt::CheckState state)
{
    QTreeWidgetItemIterator it(m_tree);
    // Visits every item, collapsed ones included.
    for (; *it; ++it)
        (*it)->setCheckState(0, state);
}

void TfrmUserManager::btnAddClick()
{
    if (!currentIsAdmin()) {
        ShowWarning(Operators::notAdminAddText());
        return;
    }
    TfrmEditUser d(services(), this);
    d.AddUser();
    if (d.exec() == QDialog::Accepted)
        refreshUsers(d.findChild<QLineEdit *>(QStringLiteral("edtCode"))->text().trimmed());
}

void TfrmUserManager::btnModClick()
{
    const QString code = selectedCode();
    if (code.isEmpty()) {
        ShowWarning(QStringLiteral("请选中列表中的用户。"));
        return;
    }
    // Non-admins may edit only their own entry.
    if (!currentIsAdmin() && code != appState().CurUserCode) {
        ShowWarning(QStringLiteral("您不是系统管理员，不能修改其它操作员信息。"));
        return;
    }
    TfrmEditUser d(services(), this);
    // If EditUser returns false, the dialog is not shown.
    if (d.EditUser(code) && d.exec() == QDialog::Accepted)
        refreshUsers(code);
}

void TfrmUserManager::btnDelClick()
{
    const QString code = selectedCode();
    if (code.isEmpty()) {
        ShowWarning(QStringLiteral("请选择一个操作员。"));
        return;
    }
    // The checks the store makes again, so the question is not asked in vain.
    if (!currentIsAdmin()) {
        ShowWarning(Operators::notAdminDeleteText());
        return;
    }
    if (Operators::isAdmin(code)) {
        ShowWarning(QStringLiteral("系统内置的管理员帐号不能删除。"));
        return;
    }
    if (code == appState().CurUserCode) {
        ShowWarning(QStringLiteral("该操作员目前正在使用中。不能删除。"));
        return;
    }
    if (!AskYesNo(QStringLiteral("确定要从系统中删除操作员：") + selectedName() + QStringLiteral(" 吗？")))
        return;
    // Refused while a transaction is open on this database.
    if (Transaction::isOpen(session().db())) {
        ShowWarning(QStringLiteral("系统正忙。。。请稍后再试。"));
        return;
    }
    try {
        // An empty string means the operator was deleted; otherwise it is the store's refusal.
        const QString refusal = Operators::remove(session().db(), appState().CurUserCode, code);
        if (!refusal.isEmpty()) {
            ShowWarning(refusal);
            return;
        }
    } catch (const DbError &e) {
        ShowError(QStringLiteral("删除失败，请重试。\n") + e.text());
        return;
    }
    ShowInfo(QStringLiteral("已成功删除该操作员。"));
    // Called without a code, so the first row becomes current.
    refreshUsers();
}

void TfrmUserManager::btnSelectAllClick()
{
    // With nothing selected, it returns without a message.
    if (selectedCode().isEmpty() || !mayTouchSelected(NotAdminOthers))
        return;
    if (Operators::isAdmin(selectedCode())) {
        ShowWarning(QStringLiteral("当前选中的为系统操作员，已捅有全权，不需再执行此操作。"));
        return;
    }
    // Only the tree changes; nothing is stored until the save command runs.
    checkAll(Qt::Checked);
}

void TfrmUserManager::btnCleanClick()
{
    if (selectedCode().isEmpty() || !mayTouchSelected(NotAdminOthers))
        return;
    if (Operators::isAdmin(selectedCode())) {
        ShowWarning(QStringLiteral("系经内置的管理员帐号，不能修改权限。"));
        return;
    }
    checkAll(Qt::Unchecked);
}

void TfrmUserManager::btnSaveClick()
{
    const QString code = selectedCode();
    if (code.isEmpty())
        return;
    if (!currentIsAdmin()) {
        ShowWarning(code == appState().CurUserCode
                        ? Operators::notAdminSaveText()
                        : QStringLiteral("您不是系统管理员，不能保存其它操作员信息，请联系管理员来操作。"));
        return;
    }
    if (Operators::isAdmin(code)) {
        ShowWarning(Operators::adminRightsText());
        return;
    }
    if (!AskYesNo(QStringLiteral("确定要更改用户：") + selectedName() + QStringLiteral(" 的权限吗？")))
        return;
    // Maps each node's main key to its checked state, for every node in the tree.
    QHash<int, bool> allowed;
    QTreeWidgetItemIterator it(m_tree);
    for (; *it; ++it)
        allowed.insert((*it)->data(0, Qt::UserRole).toInt(), (*it)->checkState(0) == Qt::Checked);
    try {
        const QString refusal =
            Operators::saveRights(session().db(), appState().CurUserCode, code, allowed);
        if (!refusal.isEmpty()) {
            ShowWarning(refusal);
            return;
        }
    } catch (const DbError &e) {
        ShowError(QStringLiteral("保存操作员权限失败，请重试。\n") + e.text());
        return;
    }
    // The message says the new rights take effect at that operator's next login.
    ShowInfo(QStringLiteral("操作员权限已分配成功，该操作员下次登录系统时新的权限设置才会生效。"));
}
