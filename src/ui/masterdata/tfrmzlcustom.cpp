/*
 * Lists the customers and suppliers of the class chosen on the left and opens TfrmEditCustom to
 * add, edit or view one by its trimmed CusCode. It supplies field/caption pairs through
 * FillComboBoxField. Every command starts from currentCode, which warns with NoRow and returns
 * empty when there is no current row or the code cell is blank. Changes re-read the list with the
 * grid's current condition. Deletion is refused through deleteMasterRecord when the code is still
 * in use, and the print button is turned into a spreadsheet import.
 */
#include "tfrmzlcustom.h"

#include "core/bills/billkinds.h"
#include "core/data/database.h"
#include "core/masterdata/partners.h"
#include "ui/common/datagrid.h"
#include "ui/common/prompter.h"
#include "ui/masterdata/masterdelete.h"
#include "ui/masterdata/tfrmeditcustom.h"
#include "ui/masterdata/tfrmexcelimport.h"

#include <QToolButton>

namespace {

// Shared by currentCode for every command, so they all report the same text.
const QString NoRow = QStringLiteral("当前没有客户,供应商记录。");

} // namespace

TfrmZlCustom::TfrmZlCustom(Services &services, QWidget *parent)
    : TfrmBaseBaseInfoLeftManager(services, QStringLiteral("mmCustom"), QStringLiteral("ZlCustomClass"),
                                  parent)
{
    setObjectName(QStringLiteral("frmZlCustom"));
    setWindowTitle(QStringLiteral("客户,供应商资料管理"));
    setList(
        Partners::listQuery(),
        {
            {QStringLiteral("CusCode"), QStringLiteral("编码"), ColumnKind::Text, 80},
            {QStringLiteral("CusName"), QStringLiteral("客户,供应商名称"), ColumnKind::Text, 180},
            {QStringLiteral("CusMan"), QStringLiteral("负责人"), ColumnKind::Text, 70},
            {QStringLiteral("CusPhone"), QStringLiteral("联系电话"), ColumnKind::Text, 100},
            {QStringLiteral("CusFax"), QStringLiteral("传真号码"), ColumnKind::Text, 100},
            {QStringLiteral("CusAddr"), QStringLiteral("联系地址"), ColumnKind::Text, 160},
            {QStringLiteral("CusEmail"), QStringLiteral("电子邮箱"), ColumnKind::Text, 120},
            {QStringLiteral("CusUrl"), QStringLiteral("单位网址"), ColumnKind::Text, 120},
            {QStringLiteral("CusBank"), QStringLiteral("开户行"), ColumnKind::Text, 120},
            {QStringLiteral("CusAccNo"), QStringLiteral("帐号"), ColumnKind::Text, 140},
            {QStringLiteral("CusTaxNo"), QStringLiteral("税号"), ColumnKind::Text, 140},
            {QStringLiteral("CusPrice"), QStringLiteral("参考折扣"), ColumnKind::Price, 70},
            {QStringLiteral("YsMoney"), QStringLiteral("应收余额"), ColumnKind::Money, 90},
            {QStringLiteral("YfMoney"), QStringLiteral("应付余额"), ColumnKind::Money, 90},
            {QStringLiteral("CusState"), QStringLiteral("状态"), ColumnKind::Text, 50},
            {QStringLiteral("CusNote"), QStringLiteral("备注"), ColumnKind::Text, 120},
            {QStringLiteral("CusType"), QString()},
            {QStringLiteral("ClassID"), QString(), ColumnKind::Integer},
        });
    // Here the print button imports partners from a spreadsheet (TfrmExcelToCustom).
    QToolButton *import = button(CommandId::ListPrint);
    import->setText(QStringLiteral("导入"));
    import->setToolTip(QStringLiteral("从EXCEL文件导入"));
    // Made visible because the relabelled print button now carries the import that PrintRecord
    // runs.
    setButtonVisible(CommandId::ListPrint, true);
    RefreshRecord({});
}

QList<TFieldObj> TfrmZlCustom::FillComboBoxField()
{
    return {{QStringLiteral("CusCode"), QStringLiteral("编码")},
            {QStringLiteral("CusName"), QStringLiteral("客户,供应商名称")},
            {QStringLiteral("CusMan"), QStringLiteral("负责人")},
            {QStringLiteral("CusAddr"), QStringLiteral("联系地址")},
            {QStringLiteral("CusPhone"), QStringLiteral("联系电话")},
            {QStringLiteral("CusEmail"), QStringLiteral("电子邮箱")},
            {QStringLiteral("CusUrl"), QStringLiteral("单位网址")},
            {QStringLiteral("CusFax"), QStringLiteral("传真号码")},
            {QStringLiteral("CusBank"), QStringLiteral("开户行")},
            {QStringLiteral("CusAccNo"), QStringLiteral("帐号")},
            {QStringLiteral("CusTaxNo"), QStringLiteral("税号")},
            {QStringLiteral("CusState"), QStringLiteral("状态")}};
}

QString TfrmZlCustom::currentCode()
{
    // Trimming means a code of only spaces counts as no row; for example, "  " gives an empty code
    // and the warning.
    const QString code = grid()->currentRow() < 0
                             ? QString()
                             : grid()->currentValue(QStringLiteral("CusCode")).toString().trimmed();
    if (code.isEmpty())
        ShowWarning(NoRow);
    return code;
}

void TfrmZlCustom::AddRecord()
{
    {
        TfrmEditCustom d(services(), this);
        d.AddRecord();
    }
    RefreshRecord(grid()->model()->query().condition());
}

void TfrmZlCustom::EditRecord()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    {
        TfrmEditCustom d(services(), this);
        d.EditRecord(code);
    }
    // The current row index is kept across the refresh and set back, so the same position stays
    // selected.
    const int row = grid()->currentRow();
    RefreshRecord(grid()->model()->query().condition());
    grid()->setCurrentRow(row);
}

void TfrmZlCustom::ViewRecord()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    TfrmEditCustom d(services(), this);
    d.ViewRecord(code);
}

void TfrmZlCustom::DelRecord()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    // The lambdas capture code by reference; they run inside deleteMasterRecord while code is
    // still in scope.
    const MasterDeletion deletion{
        [&](const QSqlDatabase &db) { return Partners::usedIn(db, code); },
        [&](const QSqlDatabase &db) { return Partners::remove(db, code); },
        QStringLiteral("是否真的要删除当前选中的客户,供应商信息。"),
        [](const QString &table) {
            // The refusal text depends on the table the in-use check reported. The header of the
            // SXTH bill kind gets one wording, and any other table gets the other.
            return table == QLatin1String(BillKinds::info(BillKind::SXTH).header)
                       ? QStringLiteral("该客户,供应商使用，不能删除，如不使用请修改为停用状态。")
                       : QStringLiteral(
                             "该客户,供应商已经开始使用，不能删除，如不使用请修改为停用状态。");
        },
    };
    // The list is re-read only when deleteMasterRecord reports success.
    if (deleteMasterRecord(session(), deletion))
        RefreshRecord(grid()->model()->query().condition());
}

// The print button of this list imports from a spreadsheet; the list shows what came in.
void TfrmZlCustom::PrintRecord()
{
    // The import dialog runs through TfrmExcelImport::run. Only when that returns true is the list
    // re-read, with an empty condition instead of the current one.
    TfrmExcelToCustom d(services(), this);
    if (TfrmExcelImport::run(d))
        RefreshRecord({});
}
