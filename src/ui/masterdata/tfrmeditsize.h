#pragma once

#include "ui/forms/base/tfrmbaseinput.h"

class QLineEdit;

// The size dialog: "尺码条码" and "尺码名称". A saved size's name never changes (goods
// variants, bills and stock store it); its code may.
class TfrmEditSize : public TfrmBaseBaseInfoInput
{
    Q_OBJECT
public:
    explicit TfrmEditSize(QWidget *parent = nullptr);
    QLineEdit *edtName() const { return m_edtName; }

protected:
    bool CheckInput() override;
    bool SaveNew() override;
    bool SaveChange() override;
    bool LoadRecord(const QString &code) override;

public:
    void EditRecord(const QString &ACode) override;

private:
    QLineEdit *m_edtName;
    int m_id = 0;
};
