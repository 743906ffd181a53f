#pragma once

#include "ui/common/services.h"

#include "core/lists/listcolumn.h"
#include "core/lists/listquery.h"
#include "ui/forms/base/tfrmbasemanager.h"

class QDateEdit;
class QPushButton;

// Reports: view, refresh, export and print of a read-only list.
class TfrmBaseQueryManager : public TfrmBaseManager
{
    Q_OBJECT
public:
    TfrmBaseQueryManager(Services &services, const QString &moduleKey, QWidget *parent = nullptr);

    // The base bodies refuse an empty report with the messages of the family.
    virtual void ViewRecord();
    virtual void RefreshRecord();
    virtual void PrintRecord();

protected:
    void setList(const ListQuery &query, const QList<ListColumn> &columns);
    // Shows "没有数据可…" and returns false when the report has no rows.
    bool haveRows(const QString &what);
};

class TfrmBaseQueryNotLeftManager : public TfrmBaseQueryManager
{
    Q_OBJECT
public:
    using TfrmBaseQueryManager::TfrmBaseQueryManager;
};

// A report with a left page "查询信息": a date range and "生成报表".
class TfrmBaseQueryLeftManager : public TfrmBaseQueryManager
{
    Q_OBJECT
public:
    TfrmBaseQueryLeftManager(Services &services, const QString &moduleKey, QWidget *parent = nullptr);

    QDate beginDate() const;
    QDate endDate() const;
    void setPeriod(const QDate &begin, const QDate &end);
    // "生成报表": descendants refresh here.
    virtual void btnCountClick() { RefreshRecord(); }

private:
    QDateEdit *m_dDate1;
    QDateEdit *m_dDate2;
    QPushButton *m_btnCount;
};
