#pragma once

#include "ui/bills/tfrmselectsp.h"

// "员工选择": one employee in service. Bills store the employee's name, so the result is the
// name (trimmed), or empty when the window was closed without a choice.
class TfrmSelectEmp : public TfrmSelectMaster
{
    Q_OBJECT
public:
    explicit TfrmSelectEmp(QWidget *parent = nullptr);

    // The chosen employee's name, or empty.
    static QString pick(QWidget *parent);

    // The chosen employee's name (what the bill and warehouse windows store), or empty: the
    // getter keeps the name the system gives it although it returns no code.
    QString GetEmpCode() const { return m_empName; }

protected:
    bool chooseCurrent() override;
    void clearResult() override;
    void addRecord() override;

private:
    QString m_empName;
};
