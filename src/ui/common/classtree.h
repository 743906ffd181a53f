#pragma once

#include <QString>

class QTreeWidget;
class Session;
class QTreeWidgetItem;

// The class-tree routines shared by the goods, partner and employee class windows and the
// pickers. Each node carries its class key (MainID) in Qt::UserRole; the root "所有类别"
// carries none. Messages are shown through the program's message boxes.
namespace ClassTree {

constexpr int MainIdRole = 0x0100; // Qt::UserRole
QString rootText();

// Fills the tree from the class table. Returns false when a row's parent was missing (the
// tree then keeps the nodes added so far) or the table could not be read.
bool LoadClassTree(const Session &session, const QString &table, QTreeWidget *tree);
void AddSameLevelClass(const Session &session, const QString &table, QTreeWidget *tree);
void AddSubClass(const Session &session, const QString &table, QTreeWidget *tree);
void ModifyClass(const Session &session, const QString &table, QTreeWidget *tree);
void DeleteClass(const Session &session, const QString &table, const QString &masterTable, QTreeWidget *tree);

// The class key of a node, 0 for the root and -1 without a node.
int classIdOf(const QTreeWidgetItem *item);

} // namespace ClassTree
