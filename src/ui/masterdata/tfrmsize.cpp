/*
 * The sizes list window on the shared base-info manager: it sets the sizes query and columns and
 * handles adding, editing, viewing and deleting through TfrmEditSize and CodeNameList. Every
 * change reloads the list with the grid's current condition, so a filter the operator set stays in
 * force.
 */
#include "tfrmsize.h"

#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/masterdata/codenamelist.h"
#include "ui/common/datagrid.h"
#include "ui/common/prompter.h"
#include "ui/masterdata/tfrmeditsize.h"

TfrmSize::TfrmSize(QWidget *parent)
    : TfrmBaseBaseInfoNotLeftManager(QStringLiteral("mmSize"), parent)
{
    setObjectName(QStringLiteral("frmSize"));
    setWindowTitle(QStringLiteral("商品尺码管理"));
    setList(CodeNameList::listQuery(CodeNameList::Sizes),
            {
                {QStringLiteral("iID"), QString(), ColumnKind::Integer},
                {QStringLiteral("SizeCode"), QStringLiteral("尺码条码"), ColumnKind::Text, 120},
                {QStringLiteral("SizeName"), QStringLiteral("尺码名称"), ColumnKind::Text, 160},
            });
    RefreshRecord({});
}

// Warns once when no row is current; callers stop on any value of 0 or less.
int TfrmSize::currentId()
{
    const int id = grid()->currentValue(QStringLiteral("iID")).toInt();
    if (id <= 0)
        ShowWarning(QStringLiteral("当前没有尺码记录。"));
    return id;
}

void TfrmSize::AddRecord()
{
    {
        // The inner scope ends the edit dialog before the list is reloaded.
        TfrmEditSize dlg(this);
        dlg.AddRecord();
    }
    RefreshRecord(grid()->model()->query().condition());
}

void TfrmSize::EditRecord()
{
    const int id = currentId();
    if (id <= 0)
        return;
    {
        TfrmEditSize dlg(this);
        dlg.EditRecord(QString::number(id));
    }
    RefreshRecord(grid()->model()->query().condition());
}

// Viewing changes nothing, so the list is not reloaded.
void TfrmSize::ViewRecord()
{
    const int id = currentId();
    if (id <= 0)
        return;
    TfrmEditSize dlg(this);
    dlg.ViewRecord(QString::number(id));
}

void TfrmSize::DelRecord()
{
    const int id = currentId();
    if (id <= 0)
        return;
    // Variants, bills and stock keep the name they stored, so no reference check is made.
    if (!AskYesNo(QStringLiteral("是否真的要删除当前选中的尺码。")))
        return;
    try {
        CodeNameList::remove(dm().ADOCon(), CodeNameList::Sizes, id);
        ShowTip(QStringLiteral("删除成功。"));
    } catch (const DbError &e) {
        ShowError(QStringLiteral("删除失败。错误信息：") + e.text());
    }
    // The list is reloaded whether the delete succeeded or failed.
    RefreshRecord(grid()->model()->query().condition());
}
