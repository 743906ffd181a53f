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
#include <QTableWidget>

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

void TfrmBillBase::makeGrid()
{
    m_grid = new QTableWidget(DefaultRows, columnCount(), this);
    m_grid->setObjectName(QStringLiteral("strGrid"));
    QStringList titles;
    for (const GridColumn &c : m_columns)
        titles << u(c.title ? c.title : texts().priceTitle);
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(25);
    m_grid->setAlternatingRowColors(true);
    QPalette pal = m_grid->palette();
    pal.setColor(QPalette::AlternateBase, QColor(249, 249, 249));
    m_grid->setPalette(pal);
    for (int c = 0; c < columnCount(); ++c) {
        const GridColumn &column = gridColumn(c);
        m_grid->setColumnWidth(c, column.width);
        // Number cells take digits and a point; a signed one a leading minus too. Text cells
        // take what their line column holds.
        if (column.editable && column.kind != CellKind::Text)
            m_grid->setItemDelegateForColumn(
                c, numberDelegate(column.kind == CellKind::SignedQuantity || column.kind == CellKind::SignedMoney,
                                   m_grid));
        else if (column.editable && column.field)
            if (const int size = Schema::textSize(info().lines, column.field); size > 0)
                m_grid->setItemDelegateForColumn(c, new TextDelegate(size, m_grid));
    }
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    clearLines();
    setBody(m_grid);
}

void TfrmBillBase::makeRow(int row, bool aligned)
{
    for (int c = 0; c < columnCount(); ++c) {
        auto *item = new QTableWidgetItem;
        if (!gridColumn(c).editable)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        if (aligned && gridColumn(c).kind != CellKind::Text)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(row, c, item);
    }
}

void TfrmBillBase::clearLines()
{
    gridEdited(-1);
    const QSignalBlocker block(m_grid);
    m_grid->setRowCount(DefaultRows);
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        makeRow(r);
        m_grid->item(r, LineNoColumn)->setText(QString::number(r + 1));
    }
    // A new bill starts at its first line with nothing added up.
    m_grid->setCurrentCell(0, KeyColumn);
    m_total = Money();
    showTotal();
}

QString TfrmBillBase::cell(int row, int column) const
{
    const QTableWidgetItem *i = m_grid->item(row, column);
    return i ? i->text().trimmed() : QString();
}

void TfrmBillBase::setCell(int row, int column, const QString &text)
{
    if (QTableWidgetItem *i = m_grid->item(row, column))
        i->setText(text);
}

bool TfrmBillBase::lineInUse(int row) const
{
    return !cell(row, KeyColumn).isEmpty();
}

bool TfrmBillBase::lineComplete(int row) const
{
    for (int c = 0; c < columnCount(); ++c) {
        if (gridColumn(c).required && cell(row, c).isEmpty())
            return false;
    }
    return true;
}

QStringList TfrmBillBase::cellChoices(int) const
{
    return {};
}

void TfrmBillBase::numberRowsFrom(int row, int lastNo)
{
    for (int i = row; i < m_grid->rowCount(); ++i)
        setCell(i, LineNoColumn, QString::number(lastNo + i - row + 1));
}

void TfrmBillBase::goToFirstLine()
{
    m_grid->setFocus();
    m_grid->setCurrentCell(0, KeyColumn);
}

void TfrmBillBase::mmAddRowClick()
{
    const int rows = m_grid->rowCount();
    const int lastNo = rows > 0 ? cell(rows - 1, LineNoColumn).toInt() : 0;
    const QSignalBlocker block(m_grid);
    m_grid->insertRow(rows);
    makeRow(rows);
    setCell(rows, LineNoColumn, QString::number(lastNo + 1));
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
    m_grid->removeRow(row);
    recompute();
}

void TfrmBillBase::N2Click()
{
    QStringList lines;
    QString titles;
    for (int c = KeyColumn; c < columnCount(); ++c)
        titles += m_grid->horizontalHeaderItem(c)->text().trimmed() + QLatin1Char('\t');
    lines << titles;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (!lineInUse(r))
            continue;
        QString line;
        for (int c = KeyColumn; c < columnCount(); ++c)
            line += cell(r, c) + QLatin1Char('\t');
        lines << line;
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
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
    m_cbbPick->setGeometry(m_grid->visualItemRect(m_grid->item(row, column)).adjusted(0, 0, 3, 3));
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
    QTableWidgetItem *next = m_grid->item(row, order[i + 1]);
    if (next && (next->flags() & Qt::ItemIsEditable))
        m_grid->editItem(next);
}

void TfrmBillBase::recompute()
{
    gridEdited(-1);
    const QSignalBlocker block(m_grid);
    m_total = Money();
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        const Money part = lineInUse(r) ? recomputeLine(r) : Money();
        if (QTableWidgetItem *i = m_grid->item(r, LineNoColumn))
            i->setData(Qt::UserRole, qint64(part.units()));
        m_total += part;
    }
    showTotal();
}

void TfrmBillBase::recomputeRow(int row)
{
    QTableWidgetItem *no = m_grid->item(row, LineNoColumn);
    if (!no)
        return;
    const QSignalBlocker block(m_grid);
    const Money part = lineInUse(row) ? recomputeLine(row) : Money();
    m_total += part - Money::fromUnits(no->data(Qt::UserRole).toLongLong());
    no->setData(Qt::UserRole, qint64(part.units()));
    showTotal();
}

QString TfrmBillBase::totalText(const Money &total) const
{
    return total.toString(std::min(formatDecimals(appState().MoneyFormat), 4));
}

void TfrmBillBase::showTotal()
{
    if (m_edtMoney)
        m_edtMoney->setText(totalText(m_total));
}
