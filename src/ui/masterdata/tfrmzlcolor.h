#pragma once

#include "ui/forms/base/tfrmbasebaseinfomanager.h"

// "颜色管理": the colour list.
class TfrmZlColor : public TfrmBaseBaseInfoNotLeftManager
{
    Q_OBJECT
public:
    explicit TfrmZlColor(QWidget *parent = nullptr);

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;

private:
    // The key of the current row, or 0 (with the no-row message) when there is none.
    int currentId();
};
