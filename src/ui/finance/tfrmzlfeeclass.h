#pragma once

#include "ui/common/services.h"

#include "ui/forms/base/tfrmbasebaseinfomanager.h"
#include "ui/forms/base/tfrmbaseinput.h"

#include <QDialog>

class QListWidget;
class QPushButton;

// "费用项目(名称)管理": the fee items income and expense lines name.
class TfrmZlFeeClass : public TfrmBaseBaseInfoNotLeftManager
{
    Q_OBJECT
public:
    explicit TfrmZlFeeClass(Services &services, QWidget *parent = nullptr);

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;

private:
    int currentId(const char *noRow);
};

// "费用项目": one fee item's name, unique among them.
class TfrmEditFeeClass : public TfrmBaseBaseInfoInput
{
    Q_OBJECT
public:
    explicit TfrmEditFeeClass(Services &services, QWidget *parent = nullptr);

protected:
    bool CheckInput() override;
    bool SaveNew() override;
    bool SaveChange() override;
    bool LoadRecord(const QString &code) override;

private:
    int m_id = 0;
};

// "费用项目选择": picks a fee item for an income or expense line.
class TfrmSelectFee : public QDialog, public WithServices
{
    Q_OBJECT
public:
    explicit TfrmSelectFee(Services &services, QWidget *parent = nullptr);

    // Shows the picker modally: the chosen name, or empty when it was closed without one.
    static QString pick(Services &services, QWidget *parent);

    QString FstrFeeName() const { return m_name; }
    QListWidget *DBGrid() const { return m_list; }
    void btnSelectClick();
    void btnCloseClick();

private:
    QListWidget *m_list;
    QString m_name;
};
