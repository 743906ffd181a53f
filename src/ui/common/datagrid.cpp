/*
 * Provides DataGrid, a read-only QTableView over a PagedListModel with a FooterRow painted beneath
 * it, and DBGridEhSum, which chooses the summed columns. The model loads pages and totals in the
 * background. The grid repaints the footer whenever the model resets, the totals change, or
 * columns are resized, moved or scrolled, so each total stays under its column. Navigation, find
 * and sorting move the current row through setCurrentRow. A double click, or Enter caught by an
 * event filter, activates a row. Layout saving and restoring go through SaveDBGridCol and
 * GetDBGridCol, keyed by a name.
 */
#include "datagrid.h"

#include "core/data/database.h"
#include "core/util/applog.h"
#include "ui/common/gridlayout.h"
#include "ui/common/prompter.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

// One row under the grid that paints the totals right under their columns.
class FooterRow : public QWidget
{
public:
    FooterRow(QTableView *view, PagedListModel *model, QWidget *parent)
        : QWidget(parent), m_view(view), m_model(model)
    {
        setObjectName(QStringLiteral("footer"));
        // The height is one text line plus 8 pixels of room.
        setFixedHeight(fontMetrics().height() + 8);
        setAutoFillBackground(true);
    }

    // The text under each column (for tests and printing).
    QString textAt(int column) const
    {
        const QHeaderView *h = m_view->horizontalHeader();
        // The first column in visual order shows the total label instead of a figure, even when
        // that column is summed.
        const int firstVisible = h->logicalIndex(firstVisibleVisual());
        if (column == firstVisible)
            return QStringLiteral("合计");
        const QList<ListColumn> &cols = m_model->columns();
        // Unsummed and out-of-range columns, and a closed model, give empty text, which paintEvent
        // skips.
        if (column < 0 || column >= cols.size() || !cols[column].summed || !m_model->isOpen())
            return {};
        // A pending total shows an ellipsis, an error shows "?", and only after both are ruled out
        // is the figure read.
        if (m_model->totalsPending())
            return QStringLiteral("…"); // the rows are there; their total follows
        if (!m_model->totalsError().isEmpty())
            return QStringLiteral("?");
        const Money total = m_model->total(cols[column].field);
        // Integer columns show whole numbers; other kinds are formatted with four decimals and
        // then passed through displayText for their kind.
        if (cols[column].kind == ColumnKind::Integer)
            return total.toString(0);
        return displayText(cols[column].kind, total.toString(4));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        p.setPen(palette().mid().color());
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().buttonText().color());
        const QHeaderView *h = m_view->horizontalHeader();
        // The constructor hides the vertical header, so this offset is normally 0.
        const int offset = m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0;
        for (int logical = 0; logical < m_model->columnCount(); ++logical) {
            if (h->isSectionHidden(logical))
                continue;
            const QString text = textAt(logical);
            if (text.isEmpty())
                continue;
            // sectionViewportPosition already reflects scrolling and moved sections, so each text
            // lands under its column as shown. 4 pixels of padding sit on each side.
            const int x = offset + m_view->frameWidth() + h->sectionViewportPosition(logical);
            const QRect cell(x + 4, 0, h->sectionSize(logical) - 8, height());
            // Figures are right-aligned like numeric cells, and the label is left-aligned.
            const bool numeric = m_model->columns()[logical].numeric() && text != QStringLiteral("合计");
            // A figure wider than its column is cut visibly ("50,003,75…"), never clipped into
            // another number.
            const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, cell.width());
            p.drawText(cell, Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft), shown);
        }
    }

private:
    // Returns a visual index, not a logical one, and 0 when every column is hidden.
    int firstVisibleVisual() const
    {
        const QHeaderView *h = m_view->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            if (!h->isSectionHidden(h->logicalIndex(v)))
                return v;
        }
        return 0;
    }

    QTableView *m_view;
    PagedListModel *m_model;
};

DataGrid::DataGrid(QWidget *parent, Tint tint) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_model = new PagedListModel(this);
    // The rows paint first; a long period's totals follow without holding the window.
    m_model->setTotalsInBackground(true);
    m_model->setPagesInBackground(true);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("view"));
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setAlternatingRowColors(true);
    // Bills get a slightly darker alternate-row shade than lists.
    const int shade = tint == Tint::Bill ? 245 : 246;
    QPalette pal = m_view->palette();
    pal.setColor(QPalette::AlternateBase, QColor(shade, shade, shade));
    m_view->setPalette(pal);
    // Rows have a fixed height of one text line plus 8 pixels and cannot be resized.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->hide();
    QHeaderView *h = m_view->horizontalHeader();
    h->setSectionsMovable(true);
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(true);
    // A section of -1 means no column shows a sort arrow until the first header click.
    h->setSortIndicator(-1, Qt::AscendingOrder);
    h->setHighlightSections(false);
    h->setDefaultSectionSize(100);
    connect(h, &QHeaderView::sectionClicked, this, &DataGrid::headerClicked);
    m_footer = new FooterRow(m_view, m_model, this);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);

    // Each of these signals can change what the footer shows or where it shows it.
    auto repaintFooter = [this] { m_footer->update(); };
    connect(h, &QHeaderView::sectionResized, this, repaintFooter);
    connect(h, &QHeaderView::sectionMoved, this, repaintFooter);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintFooter);
    connect(m_model, &QAbstractItemModel::modelReset, this, repaintFooter);
    connect(m_model, &PagedListModel::totalsChanged, this, repaintFooter);
    connect(m_view, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { emit rowActivated(i.row()); });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) { emit currentRowChanged(cur.isValid() ? cur.row() : -1); });
    // The Find key works while focus is anywhere inside the grid. The shortcut is owned by the
    // grid, so the pointer is not needed.
    auto *findKey = new QShortcut(QKeySequence::Find, this, this, &DataGrid::find,
                                  Qt::WidgetWithChildrenShortcut);
    Q_UNUSED(findKey);
    // The filter lets Enter on the view activate the current row.
    m_view->installEventFilter(this);
}

void DataGrid::setColumns(const QList<ListColumn> &columns)
{
    m_model->setColumns(columns);
    // Column i of the list is column i of the model and the view.
    for (int i = 0; i < columns.size(); ++i) {
        m_view->setColumnHidden(i, !columns[i].visible());
        m_view->setColumnWidth(i, columns[i].width);
    }
}

void DataGrid::refresh()
{
    // The current row is kept across the refresh and clamped to the new count. For example, row 12
    // with 10 rows afterwards becomes row 9.
    const int keep = currentRow();
    try {
        m_model->refresh();
    } catch (const DbError &) {
        m_footer->update();
        // On failure the footer is redrawn to match the emptied model, and the error is passed on
        // without restoring a row.
        throw;
    }
    if (m_model->rowCount() > 0)
        setCurrentRow(std::clamp(keep, 0, m_model->rowCount() - 1));
    m_footer->update();
}

int DataGrid::currentRow() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void DataGrid::setCurrentRow(int row)
{
    // Rows outside the model are ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    int column = 0;
    // Moves to the first column that is not hidden, so the current cell is visible. The search
    // stops at the last column even if that one is hidden too.
    while (column < m_model->columnCount() - 1 && m_view->isColumnHidden(column))
        ++column;
    const QModelIndex i = m_model->index(row, column);
    m_view->setCurrentIndex(i);
    m_view->scrollTo(i);
}

bool DataGrid::atFirst() const
{
    // With no current row (-1) this is true, so prior() does nothing. atLast() is then false
    // unless the list has at most one row, so next() from no row goes to row 0.
    return currentRow() <= 0;
}

bool DataGrid::atLast() const
{
    return currentRow() >= m_model->rowCount() - 1;
}

void DataGrid::first()
{
    if (!isEmpty() && !atFirst())
        setCurrentRow(0);
}

void DataGrid::prior()
{
    if (!isEmpty() && !atFirst())
        setCurrentRow(currentRow() - 1);
}

void DataGrid::next()
{
    if (!isEmpty() && !atLast())
        setCurrentRow(currentRow() + 1);
}

void DataGrid::last()
{
    if (!isEmpty() && !atLast())
        setCurrentRow(m_model->rowCount() - 1);
}

QVariant DataGrid::currentValue(const QString &field) const
{
    const int row = currentRow();
    if (row < 0)
        return {};
    try {
        // Reading a row can throw DbError because pages are fetched from the database.
        return m_model->value(row, field);
    } catch (const DbError &e) {
        // Asked for by commands that then say "no current row"; the log keeps the cause.
        qCWarning(lcApp).noquote() << "reading the current row failed:" << e.text();
        return {};
    }
}

void DataGrid::headerClicked(int logical)
{
    // The first click on a column sorts ascending, the next one descending, and so on.
    const bool descending = m_model->sortColumn() == logical && !m_model->sortDescending();
    // The cursor is restored on both paths, before the error box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_model->sortBy(logical, descending);
    } catch (const DbError &e) {
        QApplication::restoreOverrideCursor();
        ShowError(QStringLiteral("排序失败：") + e.text());
        return;
    }
    QApplication::restoreOverrideCursor();
    m_view->horizontalHeader()->setSortIndicator(logical, descending ? Qt::DescendingOrder
                                                                     : Qt::AscendingOrder);
    if (!isEmpty())
        setCurrentRow(0);
}

void DataGrid::find()
{
    const QString text = InputBox(QStringLiteral("查找"), QStringLiteral("查找内容：")).trimmed();
    if (text.isEmpty() || isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int rows = m_model->rowCount();
    // The search starts after the current row and wraps, so the current row is checked last. For
    // example, with 5 rows and current row 3 the order is 4, 0, 1, 2, 3; with no current row it
    // starts at 0.
    const int start = currentRow() + 1;
    int found = -1;
    for (int n = 0; n < rows && found < 0; ++n) {
        const int row = (start + n) % rows;
        for (int c = 0; c < m_model->columnCount(); ++c) {
            if (m_view->isColumnHidden(c))
                continue;
            // Matches the displayed text of visible columns as a case-insensitive substring.
            if (m_model->index(row, c).data().toString().contains(text, Qt::CaseInsensitive)) {
                found = row;
                break;
            }
        }
    }
    QApplication::restoreOverrideCursor();
    if (found < 0)
        ShowTip(QStringLiteral("没有找到“%1”。").arg(text));
    else
        setCurrentRow(found);
}

void DataGrid::saveLayout(const QString &name) const
{
    // A grid that was never opened does not overwrite a saved layout.
    if (m_model->isOpen())
        SaveDBGridCol(name, m_view);
}

void DataGrid::restoreLayout(const QString &name)
{
    // Without a saved layout the widths the list gives its columns stay: they suit the
    // contents better than one width for all.
    if (!QFile::exists(GridLayout::filePath(name)))
        return;
    // A layout is applied once the model is open or has columns, so there are columns to arrange.
    if (m_model->isOpen() || m_model->columnCount() > 0)
        GetDBGridCol(name, m_view);
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter or Return on a current row is consumed, so the view does not handle it too;
        // without a current row the key passes through.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && currentRow() >= 0) {
            emit rowActivated(currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DBGridEhSum(DataGrid *grid, const QString &captionList)
{
    // Empty entries are dropped and each title is trimmed. For example, "Qty, amount" sums the
    // columns titled "Qty" and "Amount".
    const QStringList captions = captionList.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QList<ListColumn> columns = grid->model()->columns();
    for (ListColumn &c : columns) {
        // Every column not listed loses its total.
        c.summed = false;
        for (const QString &cap : captions) {
            if (c.title.compare(cap.trimmed(), Qt::CaseInsensitive) == 0)
                c.summed = true;
        }
    }
    grid->setColumns(columns);
    // An open grid is queried again so the new totals are read; a closed grid shows them once it
    // is next refreshed.
    if (grid->model()->isOpen()) {
        try {
            grid->refresh();
        } catch (const DbError &e) {
            // Totals are a convenience: a failure leaves the footer empty.
            qCWarning(lcApp).noquote() << "reading the list again for its totals failed:"
                                       << e.text();
        }
    }
}
