#pragma once

#include "ui/common/services.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

// "类别选择": picks a class from one class table for the goods, partner and employee dialogs.
// The result is the class key, ")" and the class name ("5)连衣裙"); empty when the dialog was
// closed without a choice. New classes can be made while picking.
class TfrmClassSelect : public QDialog, public WithServices
{
    Q_OBJECT
public:
    explicit TfrmClassSelect(Services &services, QWidget *parent = nullptr);

    // Loads the class table into the tree and shows the dialog modally (the old program's
    // name for "show yourself"; callers and tests use it).
    void ShowMe(const QString &classTable);
    QString GetClass() const { return m_class; }

    QTreeWidget *TreeView1() const { return m_tree; }
    QPushButton *btnYes() const { return m_btnYes; }
    QPushButton *btnNo() const { return m_btnNo; }
    // The old object names stay (tests and layout files find the buttons by them).
    QPushButton *BitBtn1() const { return m_bitBtn1; } // "新增顶级分类"
    QPushButton *BitBtn2() const { return m_bitBtn2; } // "新增下级分类"

    void btnYesClick();  // "选入分类": takes the current class
    void btnNoClick();   // "关闭": closes without a choice
    void BitBtn1Click(); // adds a class beside the current one
    void BitBtn2Click(); // adds a class under the current one

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload();

    QString m_table;
    QString m_class;
    QTreeWidget *m_tree;
    QPushButton *m_btnYes, *m_btnNo, *m_bitBtn1, *m_bitBtn2;
};
