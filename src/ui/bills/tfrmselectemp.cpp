/*
 * Employee picker on TfrmSelectMaster's employee list: chooseCurrent stores the current row's
 * trimmed code and name, clearResult resets both, and addRecord opens the employee editor.
 */
#include "tfrmselectemp.h"

#include "ui/common/datagrid.h"
#include "ui/masterdata/tfrmeditemployee.h"

// The last two columns carry no caption; EmpInDate shows as a date and ClassID is read as an
// integer.
TfrmSelectEmp::TfrmSelectEmp(Services &services, QWidget *parent)
    : TfrmSelectMaster(services, 
          Pickers::PickList::Employees,
          Setup{QStringLiteral("frmSelectEmp"), QStringLiteral("员工选择"),
                QStringLiteral("edtCustom"), QStringLiteral("双击可选中经手人信息"),
                QStringLiteral("选中(&S)"), QStringLiteral("btnAddUnit"),
                QStringLiteral("增加员工"), QStringLiteral("返回(&C)"),
                QStringLiteral("没有经手人信息。"), QStringLiteral("mmEmp")},
          {
              {QStringLiteral("EmpCode"), QStringLiteral("工号"), ColumnKind::Text, 70},
              {QStringLiteral("EmpName"), QStringLiteral("姓名"), ColumnKind::Text, 90},
              {QStringLiteral("EmpSex"), QStringLiteral("性别"), ColumnKind::Text, 50},
              {QStringLiteral("EmpPhone"), QStringLiteral("电话"), ColumnKind::Text, 110},
              {QStringLiteral("EmpAddr"), QStringLiteral("地址"), ColumnKind::Text, 160},
              {QStringLiteral("EmpInDate"), QStringLiteral("入职日期"), ColumnKind::Date, 90},
              {QStringLiteral("EmpNote"), QStringLiteral("备注"), ColumnKind::Text, 160},
              {QStringLiteral("EmpState"), QString()},
              {QStringLiteral("ClassID"), QString(), ColumnKind::Integer},
          },
          parent)
{
}

Employees::Handler TfrmSelectEmp::pick(Services &services, QWidget *parent)
{
    TfrmSelectEmp picker(services, parent);
    picker.exec();
    // Closing through the out button clears m_emp first, so both fields come back empty.
    return picker.m_emp;
}

bool TfrmSelectEmp::chooseCurrent()
{
    // Code and name come from the same current row, each trimmed.
    m_emp = {gdGrid()->currentValue(QStringLiteral("EmpCode")).toString().trimmed(),
             gdGrid()->currentValue(QStringLiteral("EmpName")).toString().trimmed()};
    return true;
}

void TfrmSelectEmp::clearResult()
{
    m_emp = {};
}

void TfrmSelectEmp::addRecord()
{
    TfrmEditEmployee d(services(), this);
    d.AddRecord();
}
