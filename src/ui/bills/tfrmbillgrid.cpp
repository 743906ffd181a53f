#include "tfrmbillbase.h"

// The line grid of the bill windows: building it from the column table, its cells, the lines
// it holds, the popup menu's line commands and the Enter walk.
#include "core/app/appstate.h"
#include "core/bills/billlines.h"
#include "core/data/database.h"
#include "core/data/schema.h"
#include "core/data/tdm.h"
#include "ui/common/prompter.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

namespace {

class NumberDelegate : public QStyledItemDelegate
{
public:
    NumberDelegate(bool negative, QObject *parent)
        : QStyledItemDelegate(parent), m_negative(negative)
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setValidator(new QRegularExpressionValidator(
                QRegularExpression(m_negative ? QStringLiteral("-?[0-9]*\\.?[0-9]{0,4}")
                                              : QStringLiteral("[0-9]*\\.?[0-9]{0,4}")),
                e));
        return w;
    }

private:
    bool m_negative;
};

// A text cell takes no more than its line column holds.
class TextDelegate : public QStyledItemDelegate
{
public:
    TextDelegate(int maxLength, QObject *parent) : QStyledItemDelegate(parent), m_max(maxLength) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setMaxLength(m_max);
        return w;
    }

private:
    int m_max;
};

} // namespace
QStyledItemDelegate *TfrmBillBase::numberDelegate(bool negative, QObject *parent)
{
    return new NumberDelegate(negative, parent);
}

LineFormats TfrmBillBase::lineFormats()
{
    const AppState &s = appState();
    return {std::min(formatDecimals(s.PriceFormat), 4), std::min(formatDecimals(s.MoneyFormat), 4),
            std::min(formatDecimals(s.CountFormat), 4)};
}

void TfrmBillBase::makeGrid()
{
    m_grid = new BillLineView(this);
    m_grid->setObjectName(QStringLiteral("strGrid"));
    m_grid->setModel(m_lines);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(25);
    m_grid->setAlternatingRowColors(true);
    QPalette pal = m_grid->palette();
    pal.setColor(QPalette::AlternateBase, QColor(249, 249, 249));
    m_grid->setPalette(pal);
    for (int c = 0; c < columnCount(); ++c) {
        const LineColumn &column = gridColumn(c);
        m_grid->setColumnWidth(c, column.width);
        // Number cells take digits and a point; a signed one a leading minus too. Text cells
        // take what their line column holds.
        if (column.editable && column.kind != CellKind::Text)
            m_grid->setItemDelegateForColumn(
                c, numberDelegate(column.kind == CellKind::SignedQuantity || column.kind == CellKind::SignedMoney,
                                   m_grid));
        else if (column.editable && column.stored)
            if (const int size = Schema::textSize(info().lines, column.stored); size > 0)
                m_grid->setItemDelegateForColumn(c, new TextDelegate(size, m_grid));
    }
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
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

bool TfrmBillBase::lineComplete(int row) const
{
    return lines().complete(row);
}

QStringList TfrmBillBase::cellChoices(int column) const
{
    switch (gridColumn(column).choices) {
    case CellChoices::Colors:
        return session().data().colorNames();
    case CellChoices::Sizes:
        return session().data().sizeNames();
    case CellChoices::None:
        break;
    }
    return {};
}

void TfrmBillBase::numberRowsFrom(int row, int lastNo)
{
    m_lines->numberFrom(row, lastNo);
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
    QStringList out;
    QString titles;
    for (int c = KeyColumn; c < columnCount(); ++c)
        titles += m_lines->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().trimmed() + QLatin1Char('\t');
    out << titles;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (!lineInUse(r))
            continue;
        QString line;
        for (int c = KeyColumn; c < columnCount(); ++c)
            line += cell(r, c) + QLatin1Char('\t');
        out << line;
    }
    QApplication::clipboard()->setText(out.join(QLatin1Char('\n')));
}

void TfrmBillBase::cellChosen(int row, int column)
{
    m_cbbPick->hide();
    if (m_opt == TOpType::otView || row < 0)
        return;
    QStringList names;
    try {
        names = cellChoices(column);
    } catch (const DbError &e) {
        ShowError(e.text());
        return;
    }
    if (names.isEmpty())
        return;
    m_cbbPick->clear();
    m_cbbPick->addItem(QString());
    m_cbbPick->addItems(names);
    m_cbbPick->setProperty("row", row);
    m_cbbPick->setProperty("column", column);
    m_cbbPick->setGeometry(m_grid->visualRect(m_grid->cellIndex(row, column)).adjusted(0, 0, 3, 3));
    m_cbbPick->show();
}

void TfrmBillBase::moveOnFrom(int row, int column)
{
    QList<int> order;
    for (int c = 0; c < columnCount(); ++c) {
        if (gridColumn(c).enterStep)
            order << c;
    }
    const int n = int(order.size());
    int i = 0;
    while (i < n && order[i] != column)
        ++i;
    if (i >= n - 1) {
        // The last step (or a column off the walk): the next row, or saving on the last one.
        if (row + 1 >= m_grid->rowCount()) {
            runCommand(CommandId::BillSave);
            return;
        }
        m_grid->setCurrentCell(row + 1, KeyColumn);
        return;
    }
    if (order[i] == KeyColumn && cell(row, KeyColumn).isEmpty())
        pickLine();
    m_grid->setCurrentCell(row, order[i + 1]);
    m_grid->editCell(row, order[i + 1]);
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
