/*
 * Lists warehouses in a grid and opens the TfrmEditCKInfo dialog to add, edit or view one, keyed
 * by the integer ID column. Each command first resolves the current row through currentId, which
 * warns and yields 0 when there is nothing to act on. After any change, the list is re-read with
 * the grid's current query condition. Deletion goes through deleteMasterRecord, which is given an
 * in-use check, a removal, a question and a refusal message.
 */
#include "tfrmzlckinfo.h"

#include "core/data/database.h"
#include "core/masterdata/warehouses.h"
#include "ui/common/datagrid.h"
#include "ui/common/prompter.h"
#include "ui/masterdata/masterdelete.h"
#include "ui/masterdata/tfrmeditckinfo.h"

TfrmZlCKInfo::TfrmZlCKInfo(Services &services, QWidget *parent)
    : TfrmBaseBaseInfoNotLeftManager(services, QStringLiteral("mmCKInfo"), parent)
{
    setObjectName(QStringLiteral("frmZlCKInfo"));
    setWindowTitle(QStringLiteral("仓库位置管理"));
    setList(Warehouses::listQuery(),
            {
                {QStringLiteral("ID"), QStringLiteral("仓库存ID"), ColumnKind::Integer, 70},
                {QStringLiteral("CKName"), QStringLiteral("仓库名称"), ColumnKind::Text, 140},
                {QStringLiteral("CKMan"), QStringLiteral("仓库管理员"), ColumnKind::Text, 90},
                {QStringLiteral("CKLinkMan"), QStringLiteral("联系人"), ColumnKind::Text, 90},
                {QStringLiteral("CKPhone"), QStringLiteral("联系电话"), ColumnKind::Text, 110},
                {QStringLiteral("CKAddr"), QStringLiteral("所在位置"), ColumnKind::Text, 160},
                {QStringLiteral("CKNote"), QStringLiteral("备注"), ColumnKind::Text, 160},
            });
    setButtonVisible(CommandId::ListRefresh, true);
    RefreshRecord({});
}

int TfrmZlCKInfo::currentId()
{
    // A grid with no current row gives 0 without reading the cell. An ID cell that is empty or not
    // a number also gives 0, because toInt returns 0 on failure. Both cases warn here, so callers
    // only need to test id <= 0.
    const int id =
        grid()->currentRow() < 0 ? 0 : grid()->currentValue(QStringLiteral("ID")).toInt();
    if (id <= 0)
        ShowWarning(QStringLiteral("当前没有仓库位置管理记录。"));
    return id;
}

void TfrmZlCKInfo::AddRecord()
{
    {
        // The braces destroy the dialog before the list is re-read.
        TfrmEditCKInfo d(services(), this);
        d.AddRecord();
    }
    RefreshRecord(grid()->model()->query().condition());
}

void TfrmZlCKInfo::EditRecord()
{
    const int id = currentId();
    if (id <= 0)
        return;
    {
        TfrmEditCKInfo d(services(), this);
        d.EditRecord(QString::number(id));
    }
    // The row index is taken before the refresh and set back after it, so the same position stays
    // selected.
    const int row = grid()->currentRow();
    RefreshRecord(grid()->model()->query().condition());
    grid()->setCurrentRow(row);
}

void TfrmZlCKInfo::ViewRecord()
{
    const int id = currentId();
    if (id <= 0)
        return;
    TfrmEditCKInfo d(services(), this);
    d.ViewRecord(QString::number(id));
}

void TfrmZlCKInfo::DelRecord()
{
    const int id = currentId();
    if (id <= 0)
        return;
    const MasterDeletion deletion{
        [&](const QSqlDatabase &db) { return Warehouses::usedIn(db, id); },
        [&](const QSqlDatabase &db) { return Warehouses::remove(db, id); },
        QStringLiteral("是否真的要删除当前选中的仓库位置管理记录。"),
        [](const QString &) {
            return QStringLiteral("该仓库已经开始在使用，不能删除，如不使用请修改为停用状态。");
        },
    };
    if (deleteMasterRecord(session(), deletion))
        RefreshRecord(grid()->model()->query().condition());
}
