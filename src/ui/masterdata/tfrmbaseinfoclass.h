#pragma once

#include "ui/common/services.h"

#include "ui/forms/base/tfrmbasemanager.h"

class QMenu;
class QTreeWidget;

// The base of the class-tree windows: the tree tvClass, a toolbar "新建同级", "新建下级",
// "修改", "删除", "刷新", "退出" and the same actions in the tree's right-click menu. A menu
// item acts only while its button is enabled and visible, so the operator's rights reach it.
// The five operations are empty here; each window fills them for its class table.
class TfrmBaseInfoClass : public TfrmBaseManager
{
    Q_OBJECT
public:
    explicit TfrmBaseInfoClass(Services &services, const QString &moduleKey, QWidget *parent = nullptr);

    QTreeWidget *tvClass() const { return m_tvClass; }
    QMenu *treeMenu() const { return m_treeMenu; }

    virtual void AddSameLevel() {}
    virtual void AddSubLevel() {}
    virtual void ModifyLevel() {}
    virtual void DeleteLevel() {}
    virtual void RefreshLevel() {}

    // "删除": asks first, deletes only on yes.
    void btnDelClick();

private:
    // Each menu item follows its button before the menu shows.
    void updateTreeMenu();

    QTreeWidget *m_tvClass;
    QMenu *m_treeMenu;
};

// Which class table a class window keeps, and the table whose rows are filed under it.
struct ClassWindowKind
{
    const char *objectName;
    const char *caption;
    const char *moduleKey;
    const char *classTable;
    const char *memberTable;
};

// A class window over one class table: every operation runs the shared class-tree routine on
// the table and then reloads the tree.
class TfrmClassTableManager : public TfrmBaseInfoClass
{
    Q_OBJECT
public:
    TfrmClassTableManager(Services &services, const ClassWindowKind &kind, QWidget *parent = nullptr);

    const QString &classTable() const { return m_table; }

    void AddSameLevel() override;
    void AddSubLevel() override;
    void ModifyLevel() override;
    void DeleteLevel() override;
    void RefreshLevel() override;

protected:
    void FormShow() override;

private:
    QString m_table;
    QString m_memberTable;
};

// "商品资料分类管理": the goods classes (ZlSpClass, goods in ZlSpInfo).
class TfrmZlSpInfoClass : public TfrmClassTableManager
{
    Q_OBJECT
public:
    explicit TfrmZlSpInfoClass(Services &services, QWidget *parent = nullptr);
};

// "客户,供应商分类管理": the partner classes (ZlCustomClass, partners in ZlCustom).
class TfrmZlCustomClass : public TfrmClassTableManager
{
    Q_OBJECT
public:
    explicit TfrmZlCustomClass(Services &services, QWidget *parent = nullptr);
};

// "职员分类管理": the employee classes (ZlEmployeeClass, employees in ZlEmployee).
class TfrmZlEmployeeClass : public TfrmClassTableManager
{
    Q_OBJECT
public:
    explicit TfrmZlEmployeeClass(Services &services, QWidget *parent = nullptr);
};
