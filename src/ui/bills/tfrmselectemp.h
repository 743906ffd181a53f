#pragma once

#include "ui/common/services.h"

#include "core/masterdata/employees.h"
#include "ui/bills/tfrmselectsp.h"

// "员工选择": one employee in service. Bills store the employee's code and name, so the result
// is both (trimmed), or empty when the window was closed without a choice.
class TfrmSelectEmp : public TfrmSelectMaster
{
    Q_OBJECT
public:
    explicit TfrmSelectEmp(Services &services, QWidget *parent = nullptr);

    // The chosen employee's code and name, or both empty.
    static Employees::Handler pick(Services &services, QWidget *parent);
    // The chosen employee's name only (a warehouse's keeper), or empty.
    static QString pickName(Services &services, QWidget *parent) { return pick(services, parent).name; }

    QString GetEmpCode() const { return m_emp.code; }
    QString GetEmpName() const { return m_emp.name; }

protected:
    bool chooseCurrent() override;
    void clearResult() override;
    void addRecord() override;

private:
    Employees::Handler m_emp;
};
