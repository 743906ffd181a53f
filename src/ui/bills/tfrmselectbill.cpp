/*
 * Dialog listing one partner's open bills of a given type. The constructor builds the grid's
 * columns from Pickers::openBillColumns, and the first show fills the grid through ShowBillInfo.
 * Choosing stores the current row's 单据编号 and accepts; closing clears it and rejects. done saves
 * the grid layout on every close.
 */
#include "tfrmselectbill.h"

#include "core/bills/pickers.h"
#include "core/data/database.h"
#include "ui/common/datagrid.h"
#include "ui/common/formhelpers.h"
#include "ui/common/prompter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TfrmSelectBill::TfrmSelectBill(Services &services, const QString &type, const QString &partnerCode, QWidget *parent)
    : QDialog(parent), WithServices(services), m_type(type.trimmed()), m_code(partnerCode.trimmed())
{
    setObjectName(QStringLiteral("frmSelectBill"));
    setWindowTitle(QStringLiteral("单据选择"));
    m_grid = new DataGrid(this, DataGrid::Tint::List);
    m_grid->setObjectName(QStringLiteral("gdGrid"));
    m_grid->model()->setDatabase(session().db());
    // Each column's caption is its field name. 单据编号, 往来单位 and 备注 get 150 pixels, 业务日期 is a date,
    // and any field ending in 金额 is money and summed; the rest stay 90-pixel text.
    const QStringList fields = Pickers::openBillColumns();
    QList<ListColumn> columns;
    for (const QString &f : fields) {
        ListColumn c{f, f, ColumnKind::Text, 90};
        if (f == QStringLiteral("单据编号"))
            c.width = 150;
        else if (f == QStringLiteral("往来单位") || f == QStringLiteral("备注"))
            c.width = 150;
        else if (f == QStringLiteral("业务日期"))
            c.kind = ColumnKind::Date;
        else if (f.endsWith(QStringLiteral("金额"))) {
            c.kind = ColumnKind::Money;
            c.summed = true;
        }
        columns << c;
    }
    m_grid->setColumns(columns);

    auto *hint = new QLabel(QStringLiteral("提示：双击表格可选入当前选中的单据"), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    m_btnSelect = new QPushButton(QStringLiteral("选择单据(&S)"), this);
    m_btnSelect->setObjectName(QStringLiteral("btnSelect"));
    m_btnClose = new QPushButton(QStringLiteral("关闭窗口(&C)"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(hint, 1);
    bottom->addWidget(m_btnSelect);
    bottom->addWidget(m_btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(900, 420);

    connect(m_btnSelect, &QPushButton::clicked, this, &TfrmSelectBill::btnSelectClick);
    connect(m_btnClose, &QPushButton::clicked, this, &TfrmSelectBill::btnCloseClick);
    connect(m_grid, &DataGrid::rowActivated, this, &TfrmSelectBill::btnSelectClick);
    // Enter presses a button only when that button has the focus.
    m_btnSelect->setAutoDefault(false);
    m_btnClose->setAutoDefault(false);
    FormHelpers::setupWindow(this);
}

QString TfrmSelectBill::pick(Services &services, QWidget *parent, const QString &type, const QString &partnerCode)
{
    // A blank type returns an empty code without opening the window.
    if (type.trimmed().isEmpty())
        return {};
    TfrmSelectBill picker(services, type, partnerCode, parent);
    picker.exec();
    return picker.GetBillCode();
}

void TfrmSelectBill::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The grid is filled and focused on the first show only.
    if (m_shown)
        return;
    m_shown = true;
    FormHelpers::centre(this);
    ShowBillInfo();
    m_grid->view()->setFocus();
}

void TfrmSelectBill::ShowBillInfo()
{
    const std::optional<Pickers::BillSide> side = Pickers::billSide(m_type);
    // An unknown type returns before any query, leaving the list empty.
    if (!side)
        return;
    m_grid->model()->query() = Pickers::openBillsQuery(*side, m_code);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The wait cursor is restored on both the success and the error path before anything else
        // runs.
        m_grid->refresh();
    } catch (const DbError &e) {
        QApplication::restoreOverrideCursor();
        ShowError(e.text());
        return;
    }
    QApplication::restoreOverrideCursor();
    // The saved layout is applied after the refresh, once the query's columns exist.
    m_grid->restoreLayout(objectName());
}

void TfrmSelectBill::btnSelectClick()
{
    // With an empty list or no current row, a tip is shown and the dialog stays open.
    if (m_grid->isEmpty() || m_grid->currentRow() < 0) {
        ShowTip(QStringLiteral("当前没有业务单据信息。"));
        return;
    }
    m_billCode = m_grid->currentValue(QStringLiteral("单据编号")).toString().trimmed();
    accept();
}

void TfrmSelectBill::btnCloseClick()
{
    m_billCode.clear();
    reject();
}

void TfrmSelectBill::done(int r)
{
    // Saves the layout however the dialog closes: select, close button, double click or Escape.
    m_grid->saveLayout(objectName());
    QDialog::done(r);
}
