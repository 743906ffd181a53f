/*
 * Shows a bill's lines in a table view over a BillLineModel, with the document's column table
 * deciding widths and editors. A single combo box on the viewport is moved over whichever cell
 * chooses from colours or sizes. It is refilled on each click or current-cell change, and writes
 * the chosen text back through the model. Enter is taken in keyPressEvent and walks the columns
 * flagged enterStep. The window is reached only by the signals, so the view never calls it.
 */
#include "billlineview.h"

#include "core/bills/billkinds.h"
#include "core/bills/billlinemodel.h"
#include "core/data/database.h"
#include "core/data/schema.h"
#include "core/app/session.h"
#include "core/data/tdm.h"
#include "ui/common/prompter.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

namespace {

// The editor a number cell gets. The check is a regular expression, so partial input such as "12."
// or a lone "-" passes while typing, and no more than four digits may follow the point: "3.14159"
// stops at "3.1415".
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
        // The base class still picks the editor; only when it is a line edit does it get the
        // validator, which is parented to it and goes with it.
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setValidator(new QRegularExpressionValidator(
                QRegularExpression(m_negative ? QStringLiteral("-?[0-9]*\\.?[0-9]{0,4}")
                                              : QStringLiteral("[0-9]*\\.?[0-9]{0,4}")),
                e));
        return w;
    }

private:
    // Whether the pattern lets a minus sign lead.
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
        // The cap is the stored column's size from the schema; editors other than line edits are
        // left uncapped.
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setMaxLength(m_max);
        return w;
    }

private:
    int m_max;
};

} // namespace

// Only turns the view's index signals into row and column signals; built this way m_lines and
// m_session stay null, so Enter falls through to the base class.
BillLineView::BillLineView(QWidget *parent) : QTableView(parent)
{
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &i) { emit cellClicked(i.row(), i.column()); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { emit cellDoubleClicked(i.row(), i.column()); });
}

BillLineView::BillLineView(BillLineModel *lines, const Session &session, QWidget *parent)
    : BillLineView(parent)
{
    m_lines = lines;
    m_session = &session;
    const BillDocument &doc = lines->document();
    setObjectName(QStringLiteral("strGrid"));
    setModel(lines);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(25);
    setAlternatingRowColors(true);
    QPalette pal = palette();
    pal.setColor(QPalette::AlternateBase, QColor(249, 249, 249));
    setPalette(pal);
    for (int c = 0; c < doc.columnCount(); ++c) {
        const LineColumn &column = doc.column(c);
        setColumnWidth(c, column.width);
        // Number cells take digits and a point; a signed one a leading minus too. Text cells
        // take what their line column holds.
        if (column.editable && column.kind != CellKind::Text)
            setItemDelegateForColumn(
                c, numberDelegate(column.kind == CellKind::SignedQuantity || column.kind == CellKind::SignedMoney,
                                  this));
        else if (column.editable && column.stored)
            if (const int size = Schema::textSize(BillKinds::info(doc.kind()).lines, column.stored); size > 0)
                setItemDelegateForColumn(c, new TextDelegate(size, this));
    }
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);

    // A child of the viewport, so the rectangle from visualRect places it directly. One combo
    // serves every cell; the cell it is over rides in its "row" and "column" properties.
    m_cbbPick = new QComboBox(viewport());
    m_cbbPick->setObjectName(QStringLiteral("cbbPick"));
    m_cbbPick->hide();
    // The empty first item leaves the cell untouched, but cellPicked is still emitted for it.
    connect(m_cbbPick, &QComboBox::textActivated, this, [this](const QString &text) {
        const int row = m_cbbPick->property("row").toInt();
        const int column = m_cbbPick->property("column").toInt();
        m_cbbPick->hide();
        // Put in as typed: a figure the line is worked out from recomputes it.
        if (!text.trimmed().isEmpty()) {
            m_lines->setCell(row, column, text.trimmed());
            if (column >= 0 && column < m_lines->document().columnCount()
                && m_lines->document().column(column).recomputes)
                m_lines->recomputeLine(row);
        }
        emit cellPicked(row, column);
    });
    // Both a click and a move of the current cell reopen the drop-down for the new cell, or hide
    // it.
    connect(this, &BillLineView::cellClicked, this, &BillLineView::cellChosen);
    connect(this, &BillLineView::currentCellChanged, this, &BillLineView::cellChosen);
    connect(this, &BillLineView::cellDoubleClicked, this, [this](int, int column) {
        if (column == KeyColumn && !m_viewOnly)
            emit pickWanted();
    });
}

QStyledItemDelegate *BillLineView::numberDelegate(bool negative, QObject *parent)
{
    return new NumberDelegate(negative, parent);
}

int BillLineView::rowCount() const
{
    // With no model set, counts are 0 and cellIndex gives an invalid index.
    return model() ? model()->rowCount() : 0;
}

int BillLineView::columnCount() const
{
    return model() ? model()->columnCount() : 0;
}

QModelIndex BillLineView::cellIndex(int row, int column) const
{
    return model() ? model()->index(row, column) : QModelIndex();
}

void BillLineView::setCurrentCell(int row, int column)
{
    setCurrentIndex(cellIndex(row, column));
}

void BillLineView::editCell(int row, int column)
{
    const QModelIndex i = cellIndex(row, column);
    if (i.isValid() && (i.flags() & Qt::ItemIsEditable))
        edit(i);
}

void BillLineView::setViewOnly(bool viewOnly)
{
    m_viewOnly = viewOnly;
}

void BillLineView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Emitted only when the cell really changes, not on a repeat of the same index.
    if (current.row() != previous.row() || current.column() != previous.column())
        emit currentCellChanged(current.row(), current.column());
}

void BillLineView::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter is consumed only when there are lines and a current row; otherwise the base class gets
    // it.
    if (enter && m_lines && currentRow() >= 0) {
        moveOnFrom(currentRow(), currentColumn());
        return;
    }
    QTableView::keyPressEvent(event);
}

QStringList BillLineView::cellChoices(int column) const
{
    // Reading names through the session may throw DbError; cellChosen catches it.
    if (!m_session)
        return {};
    switch (m_lines->document().column(column).choices) {
    case CellChoices::Colors:
        return m_session->data().colorNames();
    case CellChoices::Sizes:
        return m_session->data().sizeNames();
    case CellChoices::None:
        break;
    }
    return {};
}

void BillLineView::cellChosen(int row, int column)
{
    // Hidden first, so moving to a cell without choices, a view-only bill or a failed read leaves
    // no drop-down showing.
    m_cbbPick->hide();
    if (m_viewOnly || row < 0)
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
    // A blank first entry, so the list opens on nothing and choosing it changes nothing.
    m_cbbPick->addItem(QString());
    m_cbbPick->addItems(names);
    m_cbbPick->setProperty("row", row);
    m_cbbPick->setProperty("column", column);
    // Grown by 3 pixels right and down so the combo covers the cell's borders.
    m_cbbPick->setGeometry(visualRect(cellIndex(row, column)).adjusted(0, 0, 3, 3));
    m_cbbPick->show();
}

void BillLineView::moveOnFrom(int row, int column)
{
    const BillDocument &doc = m_lines->document();
    // The walk is rebuilt on each Enter from the enterStep flags. Example: steps {1, 4, 6}; Enter
    // in 4 finds i = 1 and edits 6; Enter in 6 finds i = 2 = n - 1 and goes to the next row's key;
    // a column not in the walk leaves i = n and does the same.
    QList<int> order;
    for (int c = 0; c < doc.columnCount(); ++c) {
        if (doc.column(c).enterStep)
            order << c;
    }
    const int n = int(order.size());
    int i = 0;
    while (i < n && order[i] != column)
        ++i;
    if (i >= n - 1) {
        // The last step (or a column off the walk): the next row, or saving on the last one.
        if (row + 1 >= rowCount()) {
            emit walkedOffEnd();
            return;
        }
        setCurrentCell(row + 1, KeyColumn);
        return;
    }
    // The picker request goes out before the move, and the move to the next step happens whatever
    // the picker does.
    if (order[i] == KeyColumn && doc.cell(row, KeyColumn).isEmpty())
        emit pickWanted();
    setCurrentCell(row, order[i + 1]);
    editCell(row, order[i + 1]);
}

void BillLineView::copyLines() const
{
    const BillDocument &doc = m_lines->document();
    QStringList out;
    QString titles;
    // Column 0, the line number, is left out; every title and cell ends with a tab, the last one
    // too.
    for (int c = KeyColumn; c < doc.columnCount(); ++c)
        titles += m_lines->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().trimmed() + QLatin1Char('\t');
    out << titles;
    for (int r = 0; r < rowCount(); ++r) {
        // Rows the document marks as not in use are skipped, so blank trailing rows are not
        // copied.
        if (!doc.inUse(r))
            continue;
        QString line;
        for (int c = KeyColumn; c < doc.columnCount(); ++c)
            line += doc.cell(r, c) + QLatin1Char('\t');
        out << line;
    }
    QApplication::clipboard()->setText(out.join(QLatin1Char('\n')));
}
