#pragma once

#include "ui/common/services.h"

#include "core/masterdata/employees.h"
#include "ui/forms/base/tfrmbaseinput.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The employee dialog: number, name, sex, contact data, date of joining, state, remark and
// class. The number cannot change once saved; the name can (bills keep the name they stored).
class TfrmEditEmployee : public TfrmBaseBaseInfoInput
{
    Q_OBJECT
public:
    explicit TfrmEditEmployee(Services &services, QWidget *parent = nullptr);

    // ">>" (object name BitBtn1, kept for tests and layout files): the class picker on the
    // employee classes.
    void BitBtn1Click();

    QLineEdit *edtName() const { return m_edtName; }
    QLineEdit *edtClass() const { return m_edtClass; }
    QComboBox *cbbSex() const { return m_cbbSex; }
    QComboBox *cbbState() const { return m_cbbState; }
    QDateEdit *dDate() const { return m_dDate; }
    QPlainTextEdit *mmNote() const { return m_mmNote; }
    QPushButton *BitBtn1() const { return m_bitBtn1; }

protected:
    bool CheckInput() override;
    bool SaveNew() override;
    bool SaveChange() override;
    bool LoadRecord(const QString &code) override;
    void clearForNew() override;

private:
    Employees::Employee fromInputs() const;

    QLineEdit *m_edtName, *m_edtPhone, *m_edtAddr, *m_edtClass;
    QComboBox *m_cbbSex, *m_cbbState;
    QDateEdit *m_dDate;
    QPlainTextEdit *m_mmNote;
    QPushButton *m_bitBtn1;
};
