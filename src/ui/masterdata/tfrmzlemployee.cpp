/*
 * Lists the employees of the class chosen on the left and opens TfrmEditEmployee to add, edit or
 * view one by its trimmed EmpCode. currentCode gates every command: no current row or a blank code
 * shows NoRow and returns empty. Before deleteMasterRecord removes a record, deletion checks bills
 * by the employee's name first and by code second. The print button runs a spreadsheet import
 * instead of printing.
 */
#include "tfrmzlemployee.h"

#include "core/data/database.h"
#include "core/masterdata/employees.h"
#include "ui/common/datagrid.h"
#include "ui/common/prompter.h"
#include "ui/masterdata/masterdelete.h"
#include "ui/masterdata/tfrmeditemployee.h"
#include "ui/masterdata/tfrmexcelimport.h"

#include <QToolButton>

namespace {

const QString NoRow = QStringLiteral("当前没有职员记录。");

} // namespace

TfrmZlEmployee::TfrmZlEmployee(Services &services, QWidget *parent)
    : TfrmBaseBaseInfoLeftManager(services, QStringLiteral("mmEmp"), QStringLiteral("ZlEmployeeClass"),
                                  parent)
{
    setObjectName(QStringLiteral("frmZlEmployee"));
    setWindowTitle(QStringLiteral("公司职员信息管理"));
    setList(Employees::listQuery(),
            {
                {QStringLiteral("EmpCode"), QStringLiteral("工号"), ColumnKind::Text, 80},
                {QStringLiteral("EmpName"), QStringLiteral("姓名"), ColumnKind::Text, 90},
                {QStringLiteral("EmpSex"), QStringLiteral("性别"), ColumnKind::Text, 50},
                {QStringLiteral("EmpPhone"), QStringLiteral("联系电话"), ColumnKind::Text, 110},
                {QStringLiteral("EmpAddr"), QStringLiteral("联系地址"), ColumnKind::Text, 160},
                {QStringLiteral("EmpInDate"), QStringLiteral("入职日期"), ColumnKind::Date, 90},
                {QStringLiteral("EmpState"), QStringLiteral("职员状态"), ColumnKind::Text, 70},
                {QStringLiteral("EmpNote"), QStringLiteral("备注"), ColumnKind::Text, 160},
                {QStringLiteral("ClassID"), QString(), ColumnKind::Integer},
            });
    // Here the print button imports employees from a spreadsheet (TfrmExceltoEmp).
    QToolButton *import = button(CommandId::ListPrint);
    import->setText(QStringLiteral("导入"));
    import->setToolTip(QStringLiteral("从EXCEL文件导入"));
    // Shown because the relabelled print button is the import that PrintRecord handles.
    setButtonVisible(CommandId::ListPrint, true);
    RefreshRecord({});
}

QList<TFieldObj> TfrmZlEmployee::FillComboBoxField()
{
    return {{QStringLiteral("EmpCode"), QStringLiteral("工号")},
            {QStringLiteral("EmpName"), QStringLiteral("姓名")},
            {QStringLiteral("EmpSex"), QStringLiteral("性别")},
            {QStringLiteral("EmpPhone"), QStringLiteral("联系电话")},
            {QStringLiteral("EmpAddr"), QStringLiteral("联系地址")},
            {QStringLiteral("EmpInDate"), QStringLiteral("入职日期")},
            {QStringLiteral("EmpState"), QStringLiteral("职员状态")}};
}

QString TfrmZlEmployee::currentCode()
{
    // A row whose EmpCode is blank after trimming is treated like no row at all.
    const QString code = grid()->currentRow() < 0
                             ? QString()
                             : grid()->currentValue(QStringLiteral("EmpCode")).toString().trimmed();
    if (code.isEmpty())
        ShowWarning(NoRow);
    return code;
}

void TfrmZlEmployee::AddRecord()
{
    {
        TfrmEditEmployee d(services(), this);
        d.AddRecord();
    }
    RefreshRecord(grid()->model()->query().condition());
}

void TfrmZlEmployee::EditRecord()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    {
        TfrmEditEmployee d(services(), this);
        d.EditRecord(code);
    }
    // Taking the row index before the refresh and setting it after keeps the same position
    // selected.
    const int row = grid()->currentRow();
    RefreshRecord(grid()->model()->query().condition());
    grid()->setCurrentRow(row);
}

void TfrmZlEmployee::ViewRecord()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    TfrmEditEmployee d(services(), this);
    d.ViewRecord(code);
}

void TfrmZlEmployee::DelRecord()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    // Bills store the employee's name and code.
    const QString name = grid()->currentValue(QStringLiteral("EmpName")).toString();
    const MasterDeletion deletion{
        [&](const QSqlDatabase &db) {
            // The name check wins when it finds a use, and the code check runs only when it found
            // none. For example, a name used nowhere still blocks deletion if its code appears in
            // some bill.
            const QString byName = Employees::usedIn(db, name);
            return byName.isEmpty() ? Employees::codeUsedIn(db, code) : byName;
        },
        [&](const QSqlDatabase &db) { return Employees::remove(db, code); },
        QStringLiteral("是否真的要删除该人事资料。"),
        [](const QString &) {
            return QStringLiteral("该人事资料已经开始使用，不能删除，如不使用请修改为离职状态。");
        },
    };
    // The list is re-read only after a deletion that deleteMasterRecord reports as done.
    if (deleteMasterRecord(session(), deletion))
        RefreshRecord(grid()->model()->query().condition());
}

// The print button of this list imports from a spreadsheet; the list shows what came in.
void TfrmZlEmployee::PrintRecord()
{
    // A true result from TfrmExcelImport::run re-reads the list with an empty condition instead of
    // the current one.
    TfrmExceltoEmp d(services(), this);
    if (TfrmExcelImport::run(d))
        RefreshRecord({});
}
