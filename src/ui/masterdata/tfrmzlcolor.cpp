/*
 * Manages the colour list, one of the CodeNameList kinds, through the TfrmEditColor dialog, keyed
 * by the iID column. Unlike the warehouse and partner lists, it deletes directly. It asks a yes/no
 * question, then calls CodeNameList::remove on the dm() connection, and shows a database error
 * instead of throwing it.
 */
#include "tfrmzlcolor.h"

#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/masterdata/codenamelist.h"
#include "ui/common/datagrid.h"
#include "ui/common/prompter.h"
#include "ui/masterdata/tfrmeditcolor.h"

TfrmZlColor::TfrmZlColor(QWidget *parent) : TfrmBaseBaseInfoNotLeftManager(QStringLiteral("mmColor"), parent)
{
    setObjectName(QStringLiteral("frmZlColor"));
    setWindowTitle(QStringLiteral("颜色管理"));
    setList(CodeNameList::listQuery(CodeNameList::Colours),
            {
                {QStringLiteral("iID"), QString(), ColumnKind::Integer},
                {QStringLiteral("ColorCode"), QStringLiteral("颜色条码"), ColumnKind::Text, 120},
                {QStringLiteral("SpColor"), QStringLiteral("颜色名称"), ColumnKind::Text, 160},
                {QStringLiteral("ColorValue"), QString(), ColumnKind::Text},
            });
    RefreshRecord({});
}

int TfrmZlColor::currentId()
{
    // An empty or non-numeric iID cell converts to 0, which is treated as no record.
    const int id = grid()->currentValue(QStringLiteral("iID")).toInt();
    if (id <= 0)
        ShowWarning(QStringLiteral("当前没有颜色记录。"));
    return id;
}

void TfrmZlColor::AddRecord()
{
    {
        // The braces destroy the dialog before the list is re-read.
        TfrmEditColor dlg(this);
        dlg.AddRecord();
    }
    RefreshRecord(grid()->model()->query().condition());
}

void TfrmZlColor::EditRecord()
{
    const int id = currentId();
    if (id <= 0)
        return;
    {
        TfrmEditColor dlg(this);
        dlg.EditRecord(QString::number(id));
    }
    RefreshRecord(grid()->model()->query().condition());
}

void TfrmZlColor::ViewRecord()
{
    const int id = currentId();
    if (id <= 0)
        return;
    TfrmEditColor dlg(this);
    dlg.ViewRecord(QString::number(id));
}

void TfrmZlColor::DelRecord()
{
    const int id = currentId();
    if (id <= 0)
        return;
    if (!AskYesNo(QStringLiteral("是否真的要删除当前选中的颜色。")))
        return;
    try {
        CodeNameList::remove(dm().ADOCon(), CodeNameList::Colours, id);
        ShowTip(QStringLiteral("删除成功。"));
    } catch (const DbError &e) {
        ShowError(QStringLiteral("删除失败。错误信息：") + e.text());
    }
    // The list is re-read after a successful delete and after a caught error alike, but not when
    // the question is declined or there is no row.
    RefreshRecord(grid()->model()->query().condition());
}
