#pragma once

#include "ui/common/services.h"

#include "ui/forms/base/tfrmbasebaseinfomanager.h"

// "客户,供应商资料管理": the partners of the chosen class.
class TfrmZlCustom : public TfrmBaseBaseInfoLeftManager
{
    Q_OBJECT
public:
    explicit TfrmZlCustom(Services &services, QWidget *parent = nullptr);

    QList<TFieldObj> FillComboBoxField() override;
    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
    void PrintRecord() override;

private:
    // The code of the current row, or empty (with the no-row message) when there is none.
    QString currentCode();
};
