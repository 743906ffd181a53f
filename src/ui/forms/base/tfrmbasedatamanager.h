#pragma once

#include "ui/common/services.h"

#include "core/lists/condition.h"
#include "core/lists/listcolumn.h"
#include "core/lists/listquery.h"
#include "core/lists/period.h"
#include "ui/forms/base/tfrmbasemanager.h"
#include "ui/forms/base/tfrmbasebaseinfomanager.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// The state filter of a bill list.
enum class TBillState { bsComfir, bsCancel, bsAll, bsOver, bsNotOver };

// The current search of a bill list.
struct TSearchObj
{
    QDate FBeginDate;
    QDate FEndDate;
    QString FFieldName;
    QString FFieldValue;
    bool FLike = false;
    TBillState FBs = TBillState::bsAll;
};

// Bill lists: add, change, delete, view, refresh, export, print, confirm and cancel.
class TfrmBaseDataManager : public TfrmBaseManager
{
    Q_OBJECT
public:
    TfrmBaseDataManager(Services &services, const QString &moduleKey, QWidget *parent = nullptr);

    virtual void AddRecord() {}
    virtual void EditRecord() {}
    virtual void DelRecord() {}
    virtual void ViewRecord() {}
    virtual void RefreshRecord();
    virtual void PrintRecord() {}
    virtual void ConfirRecord() {}
    virtual void CancelRecord() {}

protected:
    void setList(const ListQuery &query, const QList<ListColumn> &columns);
    // Runs the list with a condition; a failure is reported.
    void reload(const Condition &condition);
};

// A bill list with the left page "查询信息": period lists, field search and state buttons.
class TfrmBaseDataLeftManager : public TfrmBaseDataManager
{
    Q_OBJECT
public:
    TfrmBaseDataLeftManager(Services &services, const QString &moduleKey, QWidget *parent = nullptr);

    const TSearchObj &FSearchObj() const { return m_search; }
    virtual QList<TFieldObj> FillComboBoxField() = 0;
    // The condition of a search: the period on dDate, the field filter and the state.
    virtual void SearchRecord(const QDate &ABeginDate, const QDate &AEndDate, TBillState ABs,
                              bool ALike, const QString &AFieldValue, const QString &AFieldName);
    void RefreshRecord() override;

    // What the operator does in the left page.
    void chooseYear(const QString &item);
    void chooseMonth(const QString &item);
    void chooseState(TBillState state);
    void btnSearchClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search();
    void fillFields();

    TSearchObj m_search;
    QList<TFieldObj> m_fields;
    QListWidget *m_lsbYear;
    QListWidget *m_lsbMonth;
    QComboBox *m_cbbField;
    QLineEdit *m_edtKey;
    QCheckBox *m_cbxLike;
    QPushButton *m_btnSearch;
    QRadioButton *m_btnShed, *m_btnNotSh, *m_btnAll;
    bool m_started = false;
};
