/*
 * Builds the class-tree windows: a tree widget in the content area, driven by the ClassTree
 * command family, with a right-click menu that reuses the family's command actions.
 * TfrmClassTableManager binds those commands to ClassTree calls on one class table and rereads the
 * tree after each change. The goods, partner and employee windows differ only in the
 * ClassWindowKind row they pass. Each time the tree menu opens, its items are enabled according to
 * their buttons, which must be both enabled and visible.
 */
#include "tfrmbaseinfoclass.h"

#include "ui/common/classtree.h"
#include "ui/common/prompter.h"

#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The tree's right-click menu: the class commands' own actions (their menu texts), under the
// old program's item names N1 to N6 (tests find the items by them).
struct TreeMenuItem
{
    Command::Kind kind;
    CommandId command;
    const char *name;
};

// N5 is the separator row; its command is a default CommandId that is never looked up.
constexpr TreeMenuItem TreeMenu[] = {
    {Command::Kind::Command, CommandId::ListAdd, "N1"},
    {Command::Kind::Command, CommandId::ListAddSub, "N2"},
    {Command::Kind::Command, CommandId::ListEdit, "N3"},
    {Command::Kind::Command, CommandId::ListDelete, "N4"},
    {Command::Kind::Separator, CommandId{}, "N5"},
    {Command::Kind::Command, CommandId::ListRefresh, "N6"},
};

// The fields in order are the object name, caption, module key, class table and member table, as
// the manager's constructor reads them.
constexpr ClassWindowKind GoodsClasses{"frmZlSpInfoClass", "商品资料分类管理", "mmSpClass",
                                       "ZlSpClass", "ZlSpInfo"};
constexpr ClassWindowKind PartnerClasses{"frmZlCustomClass", "客户,供应商分类管理",
                                         "mmCustomClass", "ZlCustomClass", "ZlCustom"};
constexpr ClassWindowKind EmployeeClasses{"frmZlEmployeeClass", "职员分类管理", "mmEmpClass",
                                          "ZlEmployeeClass", "ZlEmployee"};

} // namespace

TfrmBaseInfoClass::TfrmBaseInfoClass(Services &services, const QString &moduleKey, QWidget *parent)
    : TfrmBaseManager(services, moduleKey, parent)
{
    m_tvClass = new QTreeWidget(this);
    m_tvClass->setObjectName(QStringLiteral("tvClass"));
    m_tvClass->setHeaderHidden(true);
    m_tvClass->setContextMenuPolicy(Qt::CustomContextMenu);
    contentLayout()->addWidget(m_tvClass, 1);

    // true: a tree command runs from a menu or shortcut only while its button is both enabled and
    // visible.
    buildCommands(CommandScope::ClassTree,
                  {
                      {CommandId::ListAdd, [this] { AddSameLevel(); }},
                      {CommandId::ListAddSub, [this] { AddSubLevel(); }},
                      {CommandId::ListEdit, [this] { ModifyLevel(); }},
                      {CommandId::ListDelete, [this] { btnDelClick(); }},
                      {CommandId::ListRefresh, [this] { RefreshLevel(); }},
                      {CommandId::ListClose, [this] { close(); }},
                  },
                  true);

    m_treeMenu = new QMenu(m_tvClass);
    m_treeMenu->setObjectName(QStringLiteral("PopupMenu1"));
    for (const TreeMenuItem &item : TreeMenu) {
        // A separator gets a new action from the menu; a command reuses the CommandSet's action,
        // so its item runs the same handler as its button.
        QAction *a = item.kind == Command::Kind::Separator ? m_treeMenu->addSeparator()
                                                           : commandAction(item.command);
        a->setObjectName(QString::fromLatin1(item.name));
        // addSeparator has already placed the separator; only command actions still need adding.
        if (!a->isSeparator()) {
            a->setParent(m_treeMenu);
            m_treeMenu->addAction(a);
        }
    }
    connect(m_treeMenu, &QMenu::aboutToShow, this, &TfrmBaseInfoClass::updateTreeMenu);
    connect(m_tvClass, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // Right-clicking an item selects it first, so the command acts on the clicked class; on
        // empty space the selection stays.
        if (QTreeWidgetItem *item = m_tvClass->itemAt(p))
            m_tvClass->setCurrentItem(item);
        m_treeMenu->exec(m_tvClass->viewport()->mapToGlobal(p));
    });
}

void TfrmBaseInfoClass::updateTreeMenu()
{
    for (const TreeMenuItem &item : TreeMenu) {
        if (item.kind == Command::Kind::Separator)
            continue;
        const QToolButton *b = button(item.command);
        // Example: if the ListAddSub button is hidden, item N2 stays greyed even when the button
        // is enabled.
        commandAction(item.command)->setEnabled(b && b->isEnabled() && buttonVisible(item.command));
    }
}

void TfrmBaseInfoClass::btnDelClick()
{
    // Only the confirmation is asked here; DeleteLevel does the deleting and rereads the tree.
    if (AskYesNo(QStringLiteral("是否真的要删除该类别？")))
        DeleteLevel();
}

TfrmClassTableManager::TfrmClassTableManager(Services &services, const ClassWindowKind &kind, QWidget *parent)
    : TfrmBaseInfoClass(services, QString::fromLatin1(kind.moduleKey), parent),
      m_table(QString::fromLatin1(kind.classTable)),
      m_memberTable(QString::fromLatin1(kind.memberTable))
{
    setObjectName(QString::fromLatin1(kind.objectName));
    setWindowTitle(QString::fromUtf8(kind.caption));
}

void TfrmClassTableManager::FormShow()
{
    TfrmBaseInfoClass::FormShow();
    // The grid is never set in this window, so the base FormShow only applies the rights; the tree
    // is then loaded from the class table.
    ClassTree::LoadClassTree(session(), m_table, tvClass());
}

void TfrmClassTableManager::AddSameLevel()
{
    ClassTree::AddSameLevelClass(session(), m_table, tvClass());
    // The tree is reread after each change, whatever the ClassTree call did.
    RefreshLevel();
}

void TfrmClassTableManager::AddSubLevel()
{
    ClassTree::AddSubClass(session(), m_table, tvClass());
    RefreshLevel();
}

void TfrmClassTableManager::ModifyLevel()
{
    ClassTree::ModifyClass(session(), m_table, tvClass());
    RefreshLevel();
}

void TfrmClassTableManager::DeleteLevel()
{
    // Deletion is the only call that is also given the member table.
    ClassTree::DeleteClass(session(), m_table, m_memberTable, tvClass());
    RefreshLevel();
}

void TfrmClassTableManager::RefreshLevel()
{
    ClassTree::LoadClassTree(session(), m_table, tvClass());
}

TfrmZlSpInfoClass::TfrmZlSpInfoClass(Services &services, QWidget *parent)
    : TfrmClassTableManager(services, GoodsClasses, parent)
{
}

TfrmZlCustomClass::TfrmZlCustomClass(Services &services, QWidget *parent)
    : TfrmClassTableManager(services, PartnerClasses, parent)
{
}

TfrmZlEmployeeClass::TfrmZlEmployeeClass(Services &services, QWidget *parent)
    : TfrmClassTableManager(services, EmployeeClasses, parent)
{
}
