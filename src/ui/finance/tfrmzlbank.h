#pragma once

#include "ui/common/services.h"

#include "ui/forms/base/tfrmbasebaseinfomanager.h"
#include "ui/forms/base/tfrmbaseinput.h"

class QCheckBox;
class QLineEdit;

// "银行帐户资料管理": the money accounts. An account a bill names is not deleted but stopped.
class TfrmZlBank : public TfrmBaseBaseInfoNotLeftManager
{
    Q_OBJECT
public:
    explicit TfrmZlBank(Services &services, QWidget *parent = nullptr);

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;

private:
    int currentId(); // 0 after the no-row message
};

// "银行帐户余额查询": each account's movement, opening balance and balance; read only.
class TfrmViewBankMoney : public TfrmBaseBaseInfoNotLeftManager
{
    Q_OBJECT
public:
    explicit TfrmViewBankMoney(Services &services, QWidget *parent = nullptr);
};

// "银行帐户信息": one account. Its movement (BankMoney) is never written here, and its
// opening balance is fixed once a bill names it.
class TfrmEditBank : public TfrmBaseBaseInfoInput
{
    Q_OBJECT
public:
    explicit TfrmEditBank(Services &services, QWidget *parent = nullptr);

    // `ACode` is the account's iID. Its number may be changed.
    void EditRecord(const QString &ACode) override;

    QLineEdit *edtName() const { return m_edtName; }
    QLineEdit *edtInitMoney() const { return m_edtInitMoney; }
    QCheckBox *chkStopped() const { return m_chkStopped; }

protected:
    bool CheckInput() override;
    bool SaveNew() override;
    bool SaveChange() override;
    bool LoadRecord(const QString &code) override;

private:
    QLineEdit *m_edtName, *m_edtMan, *m_edtAddr, *m_edtInitMoney, *m_edtNote;
    QCheckBox *m_chkStopped;
    int m_id = 0;
};
