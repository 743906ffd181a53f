#pragma once

#include "ui/common/services.h"

#include <QDialog>

class QTreeWidget;

// "系统初始化\清除所有系统数据": the groups that can be emptied together, each with a check box.
// "开始清除(&Y)" backs the account set up first, then empties the checked groups in one unit of
// work; the status column says "已清除" for each, or "已失败" for all when anything failed.
class TfrmInitSys : public QDialog, public WithServices
{
    Q_OBJECT
public:
    explicit TfrmInitSys(Services &services, QWidget *parent = nullptr);

    void btnYesClick();
    QTreeWidget *list() const { return m_lstView; }

private:
    QStringList checkedKeys() const;
    void setStatus(const QString &text, bool checkedOnly);

    QTreeWidget *m_lstView;
};
