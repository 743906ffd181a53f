#pragma once

#include "ui/common/services.h"

#include "ui/app/tfrmmodulewindow.h"

class CommandSet;
class QTableWidget;
class QTreeWidget;

// "操作员权限管理": the operators on the right, the selected one's rights as a check tree on the
// left. Only the administrator adds, deletes and grants; the others may change their own entry.
// Checks stay on screen until "保存权限"; choosing another operator discards them.
class TfrmUserManager : public TfrmModuleWindow
{
    Q_OBJECT
public:
    explicit TfrmUserManager(Services &services, QWidget *parent = nullptr);

    void btnAddClick();
    void btnModClick();
    void btnDelClick();
    void btnSaveClick();
    void btnSelectAllClick();
    void btnCleanClick();

    // Reloads the list, keeping the operator `code` selected when given.
    void refreshUsers(const QString &code = {});
    QString selectedCode() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString selectedName() const;
    void loadTree();
    void checkAll(Qt::CheckState state);
    // The refusal for a non-administrator touching another operator (empty when allowed).
    bool mayTouchSelected(const QString &refusal);

    QTreeWidget *m_tree;
    QTableWidget *m_grid;
    bool m_loaded = false;
    CommandSet *m_commands;
};
