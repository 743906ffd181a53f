#pragma once

#include "ui/forms/base/tfrmbasebaseinfomanager.h"

// "商品尺码管理": the size list.
class TfrmSize : public TfrmBaseBaseInfoNotLeftManager
{
    Q_OBJECT
public:
    explicit TfrmSize(QWidget *parent = nullptr);

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;

private:
    // The key of the current row, or 0 (with the no-row message) when there is none.
    int currentId();
};
