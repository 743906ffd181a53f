/*
 * Keeps a QTreeWidget in step with a class table. LoadClassTree rebuilds the tree from
 * ClassTreeStore rows under one added root node. The add, rename and delete routines read the
 * current node, ask ClassTreeStore to change the table, report the outcome, and then reload the
 * whole tree so it shows what is stored. classIdOf maps a node back to its key; the root maps to
 * 0, which is also the parent key of top-level rows. Database errors are caught here and shown in
 * message boxes.
 */
#include "classtree.h"

#include "core/app/session.h"
#include "core/data/database.h"
#include "core/masterdata/classtreestore.h"
#include "ui/common/prompter.h"

#include <QHash>
#include <QTreeWidget>

namespace ClassTree {

QString rootText()
{
    return QStringLiteral("所有类别");
}

int classIdOf(const QTreeWidgetItem *item)
{
    if (!item)
        return -1;
    // After LoadClassTree the only top-level item is the root, which carries no MainIdRole value.
    if (!item->parent())
        return 0;
    return item->data(0, MainIdRole).toInt();
}

bool LoadClassTree(const Session &session, const QString &table, QTreeWidget *tree)
{
    // Repainting is off while the tree is rebuilt and is switched back on at the end on every
    // path, including errors.
    tree->setUpdatesEnabled(false);
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, {rootText()});
    bool ok = true;
    try {
        QHash<int, QTreeWidgetItem *> nodes;
        // A parent must come before its children in the loaded rows, because a parent is only
        // looked up among nodes already built. Rows (5, parent 0) then (7, parent 5) load; if 7
        // comes first, value(5) gives nullptr and loading stops with an error.
        for (const ClassTreeStore::ClassRow &row : ClassTreeStore::load(session.db(), table)) {
            QTreeWidgetItem *parent = row.parentId == 0 ? root : nodes.value(row.parentId);
            if (!parent) {
                ShowError(QStringLiteral("分类“%1”的上级分类（编号 %2）不存在，分类树不完整。")
                              .arg(row.name)
                              .arg(row.parentId));
                ok = false;
                // The remaining rows are skipped, and the nodes built so far stay in the tree.
                break;
            }
            auto *node = new QTreeWidgetItem(parent, {row.name});
            node->setData(0, MainIdRole, row.mainId);
            nodes.insert(row.mainId, node);
        }
    } catch (const DbError &e) {
        ShowError(QStringLiteral("读取分类失败：") + e.text());
        ok = false;
    }
    // This also runs after an error, so a partial tree is shown with the root current.
    tree->expandAll();
    tree->setCurrentItem(root);
    tree->setUpdatesEnabled(true);
    return ok;
}

namespace {

// Input that is empty or only whitespace cancels without touching the table. The tree is reloaded
// after both success and failure.
void addClass(const Session &session, const QString &table, QTreeWidget *tree, int parentId)
{
    const QString name = InputBox(QStringLiteral("增加分类"),
                                  QStringLiteral("请输入该级别下不同名称的分类："))
                             .trimmed();
    if (name.isEmpty())
        return;
    try {
        ClassTreeStore::add(session.db(), table, parentId, name);
        ShowTip(QStringLiteral("保存成功。"));
    } catch (const DbError &e) {
        ShowError(QStringLiteral("保存失败：") + e.text());
    }
    LoadClassTree(session, table, tree);
}

} // namespace

void AddSameLevelClass(const Session &session, const QString &table, QTreeWidget *tree)
{
    QTreeWidgetItem *item = tree->currentItem();
    // The new class goes beside the selected node, so its parent is the selected node's parent;
    // under the root that key is 0, which makes a top-level class.
    if (!item || item->text(0).isEmpty()) {
        ShowTip(QStringLiteral("请选中一个同级的分类。"));
        return;
    }
    if (!item->parent()) {
        ShowTip(QStringLiteral("当前选中的已是项级分类。。。请新增下级分类"));
        return;
    }
    addClass(session, table, tree, classIdOf(item->parent()));
}

void AddSubClass(const Session &session, const QString &table, QTreeWidget *tree)
{
    QTreeWidgetItem *item = tree->currentItem();
    if (!item) {
        ShowTip(QStringLiteral("请选中一个分类。"));
        return;
    }
    // Selecting the root gives parent key 0, so a new top-level class is added.
    addClass(session, table, tree, classIdOf(item));
}

void ModifyClass(const Session &session, const QString &table, QTreeWidget *tree)
{
    QTreeWidgetItem *item = tree->currentItem();
    if (!item) {
        ShowTip(QStringLiteral("请选择一个要修改的分类"));
        return;
    }
    if (!item->parent()) {
        ShowTip(QStringLiteral("顶级分类，不能修改。。。"));
        return;
    }
    const QString current = item->text(0).trimmed();
    const QString name =
        InputBox(QStringLiteral("分类修改"), QStringLiteral("请输入分类名称："), current).trimmed();
    // An empty or unchanged name writes nothing and skips the reload.
    if (name.isEmpty() || name == current)
        return;
    try {
        ClassTreeStore::rename(session.db(), table, classIdOf(item), name);
        ShowTip(QStringLiteral("修改成功"));
    } catch (const DbError &e) {
        ShowError(QStringLiteral("保存失败：") + e.text());
    }
    LoadClassTree(session, table, tree);
}

void DeleteClass(const Session &session, const QString &table, const QString &masterTable, QTreeWidget *tree)
{
    QTreeWidgetItem *item = tree->currentItem();
    if (!item) {
        ShowTip(QStringLiteral("请选中一个待删除的分类。"));
        return;
    }
    if (!item->parent()) {
        ShowTip(QStringLiteral("顶级分类不能删除。"));
        return;
    }
    try {
        // HasChildren and Referenced return before the reload, so the tree stays as it was.
        switch (ClassTreeStore::remove(session.db(), table, masterTable, classIdOf(item))) {
        case ClassTreeStore::DeleteResult::HasChildren:
            ShowTip(QStringLiteral("该类别下有子类，请删除子类再删除该类别。"));
            return;
        case ClassTreeStore::DeleteResult::Referenced:
            ShowTip(QStringLiteral("该类别已经被相关的资料表引用，请删除相关的资料。"));
            return;
        case ClassTreeStore::DeleteResult::Deleted:
            ShowTip(QStringLiteral("删除成功。"));
            break;
        }
    } catch (const DbError &e) {
        ShowError(QStringLiteral("删除失败：") + e.text());
        // A failed delete also skips the reload, unlike a failed add or rename.
        return;
    }
    LoadClassTree(session, table, tree);
}

} // namespace ClassTree
