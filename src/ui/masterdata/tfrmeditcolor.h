#pragma once

#include "ui/forms/base/tfrmbaseinput.h"

class QLineEdit;

// The colour dialog: "颜色条码" and "颜色名称". A saved colour's name never changes (goods
// variants, bills and stock store it); its code may.
class TfrmEditColor : public TfrmBaseBaseInfoInput
{
    Q_OBJECT
public:
    explicit TfrmEditColor(QWidget *parent = nullptr);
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
