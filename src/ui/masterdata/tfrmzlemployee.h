#pragma once

#include "ui/common/services.h"

#include "ui/forms/base/tfrmbasebaseinfomanager.h"

// "公司职员信息管理": the employees of the chosen class.
class TfrmZlEmployee : public TfrmBaseBaseInfoLeftManager
{
    Q_OBJECT
public:
    explicit TfrmZlEmployee(Services &services, QWidget *parent = nullptr);

    QList<TFieldObj> FillComboBoxField() override;
    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
    void PrintRecord() override;

private:
    // The number of the current row, or empty (with the no-row message) when there is none.
    QString currentCode();
};
