#pragma once

#include "ui/common/services.h"

#include "core/lists/condition.h"
#include "core/lists/listcolumn.h"
#include "core/lists/listquery.h"
#include "ui/forms/base/tfrmbasemanager.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Master-data lists: add, change, delete, view, refresh, export, navigation.
class TfrmBaseBaseInfoManager : public TfrmBaseManager
{
    Q_OBJECT
public:
    TfrmBaseBaseInfoManager(Services &services, const QString &moduleKey, QWidget *parent = nullptr);

    virtual void AddRecord() {}
    virtual void EditRecord() {}
    virtual void DelRecord() {}
    virtual void ViewRecord() {}
    // Reloads the list with the condition (empty: the whole list).
    virtual void RefreshRecord(const Condition &AWhere);
    virtual void PrintRecord() {}

protected:
    // The list's statement and columns; called by the descendant's constructor.
    void setList(const ListQuery &query, const QList<ListColumn> &columns);
};

// A master-data list without a left panel.
class TfrmBaseBaseInfoNotLeftManager : public TfrmBaseBaseInfoManager
{
    Q_OBJECT
public:
    using TfrmBaseBaseInfoManager::TfrmBaseBaseInfoManager;
};

// An entry of the search-field list: a column and its caption.
struct TFieldObj
{
    QString FEnName;
    QString FChName;
};

// A master-data list with a class tree on the left and a search panel above the grid.
class TfrmBaseBaseInfoLeftManager : public TfrmBaseBaseInfoManager
{
    Q_OBJECT
public:
    // `classTable` is the class tree shown on the left (ZlSpClass, ZlCustomClass, ...).
    TfrmBaseBaseInfoLeftManager(Services &services, const QString &moduleKey, const QString &classTable,
                                QWidget *parent = nullptr);

    QTreeWidget *classTree() const { return m_tvClass; }
    // The searchable columns, in the order of the list.
    virtual QList<TFieldObj> FillComboBoxField() = 0;
    // Searches the column for the value: exact or partial; a column whose caption has "日期"
    // takes a date. Shows the refusal and returns false when the value is not a date.
    bool SearchByField(const QString &column, const QString &value, bool exact);
    void btnSearchClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void classChosen(QTreeWidgetItem *item);
    void fillFields();

    QString m_classTable;
    QTreeWidget *m_tvClass;
    QComboBox *m_cbbField;
    QLineEdit *m_edtKey;
    QCheckBox *m_cbxLike;
    QPushButton *m_btnSearch;
    QList<TFieldObj> m_fields;
};
