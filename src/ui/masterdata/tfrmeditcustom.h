#pragma once

#include "ui/common/services.h"

#include "core/masterdata/partners.h"
#include "ui/forms/base/tfrmbaseinput.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The partner dialog: one customer or supplier with its class, state, contact and bank data and
// its reference discount. The code is the key bills store: it cannot change once saved.
class TfrmEditCustom : public TfrmBaseBaseInfoInput
{
    Q_OBJECT
public:
    explicit TfrmEditCustom(Services &services, QWidget *parent = nullptr);

    void EditRecord(const QString &ACode) override;
    void ViewRecord(const QString &ACode) override;
    // ">>" (object name BitBtn1, kept for tests and layout files): the class picker on the
    // partner classes.
    void BitBtn1Click();

    QLineEdit *edtName() const { return m_edtName; }
    QLineEdit *edtClass() const { return m_edtClass; }
    QComboBox *cbbState() const { return m_cbbState; }
    QLineEdit *edtJK() const { return m_edtJK; }
    QPushButton *BitBtn1() const { return m_bitBtn1; }

protected:
    bool CheckInput() override;
    bool SaveNew() override;
    bool SaveChange() override;
    bool LoadRecord(const QString &code) override;
    void clearForNew() override;

private:
    Partners::Partner fromInputs() const;

    QLineEdit *m_edtName, *m_edtClass, *m_edtMan, *m_edtPhone, *m_edtFax, *m_edtAddr;
    QLineEdit *m_edtEmail, *m_edtUrl, *m_edtBank, *m_edtAcc, *m_edtTax, *m_edtRemark, *m_edtJK;
    QComboBox *m_cbbState;
    QPushButton *m_bitBtn1;
};
