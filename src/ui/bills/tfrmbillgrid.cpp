#include "tfrmbillbase.h"

// The lines of the bill windows: the grid over them (BillLineView), their cells, the total
// shown and the popup menu's line commands.
#include "core/app/appstate.h"
#include "core/bills/billlines.h"
#include "ui/common/prompter.h"

#include <QLineEdit>

LineFormats TfrmBillBase::lineFormats()
{
    const AppState &s = appState();
    return {std::min(formatDecimals(s.PriceFormat), 4), std::min(formatDecimals(s.MoneyFormat), 4),
            std::min(formatDecimals(s.CountFormat), 4)};
}

void TfrmBillBase::makeGrid()
{
    // The grid's columns, editors, drop-downs and Enter walk come from the lines' kind.
    m_grid = new BillLineView(m_lines, session(), this);
    connect(m_lines, &BillLineModel::totalChanged, this, &TfrmBillBase::showTotal);
    clearLines();
    setBody(m_grid);
}

void TfrmBillBase::clearLines()
{
    m_lines->setFormats(lineFormats());
    m_lines->reset();
    // A new bill starts at its first line with nothing added up.
    m_grid->setCurrentCell(0, KeyColumn);
    showTotal();
}

QString TfrmBillBase::cell(int row, int column) const
{
    return lines().cell(row, column);
}

void TfrmBillBase::setCell(int row, int column, const QString &text)
{
    m_lines->setCell(row, column, text);
    if (column >= 0 && column < columnCount() && gridColumn(column).recomputes)
        recomputeRow(row);
}

bool TfrmBillBase::lineInUse(int row) const
{
    return lines().inUse(row);
}

void TfrmBillBase::goToFirstLine()
{
    m_grid->setFocus();
    m_grid->setCurrentCell(0, KeyColumn);
}

void TfrmBillBase::mmAddRowClick()
{
    m_lines->appendRow();
}

void TfrmBillBase::mmCleanClick()
{
    if (!AskYesNo(QStringLiteral("确定要清除表格中的数据吗？")))
        return;
    clearLines();
    recompute();
}

void TfrmBillBase::mmDelClick()
{
    if (m_opt == TOpType::otView)
        return;
    if (!AskYesNo(QStringLiteral("是否真的要删除选中的信息行？删除后不能恢复。")))
        return;
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    // The line leaves the grid now and the stored bill with its next save, so closing the
    // window without saving loses nothing the operator did not mean to lose.
    m_lines->removeLine(row);
    recompute();
}

void TfrmBillBase::N2Click()
{
    m_grid->copyLines();
}

void TfrmBillBase::recompute()
{
    m_lines->recompute();
    showTotal();
}

void TfrmBillBase::recomputeRow(int row)
{
    m_lines->recomputeLine(row);
    showTotal();
}

void TfrmBillBase::showTotal()
{
    if (m_edtMoney)
        m_edtMoney->setText(lines().total().toString(lines().formats().money));
}
