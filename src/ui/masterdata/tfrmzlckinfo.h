#pragma once

#include "ui/common/services.h"

#include "ui/forms/base/tfrmbasebaseinfomanager.h"

// "仓库位置管理": the warehouses.
class TfrmZlCKInfo : public TfrmBaseBaseInfoNotLeftManager
{
    Q_OBJECT
public:
    explicit TfrmZlCKInfo(Services &services, QWidget *parent = nullptr);

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;

private:
    // The id of the current row, or 0 (with the no-row message) when there is none.
    int currentId();
};
