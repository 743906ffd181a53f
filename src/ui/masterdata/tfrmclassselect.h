#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

// "类别选择": picks a class from one class table for the goods, partner and employee dialogs.
// The result is the class key, ")" and the class name ("5)连衣裙"); empty when the dialog was
// closed without a choice. New classes can be made while picking.
class TfrmClassSelect : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmClassSelect(QWidget *parent = nullptr);

    // Loads the class table into the tree and shows the dialog modally.
    void ShowMe(const QString &ClassTableName);
    QString GetClass() const { return m_class; }

    QTreeWidget *TreeView1() const { return m_tree; }
    QPushButton *btnYes() const { return m_btnYes; }
    QPushButton *btnNo() const { return m_btnNo; }
    QPushButton *BitBtn1() const { return m_bitBtn1; }
    QPushButton *BitBtn2() const { return m_bitBtn2; }

    void btnYesClick();
    void btnNoClick();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload();

    QString m_table;
    QString m_class;
    QTreeWidget *m_tree;
    QPushButton *m_btnYes, *m_btnNo, *m_bitBtn1, *m_bitBtn2;
};
