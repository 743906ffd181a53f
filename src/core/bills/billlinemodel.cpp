/*
 * Presents a BillDocument to Qt views as a flat table. Every read and write goes to the document,
 * and each change is wrapped in the notifications a view needs. Single cells and lines emit
 * dataChanged, a single added or removed row uses Qt's insert or remove bracketing, and bulk loads
 * or full recomputes reset the model. totalChanged tells listeners the bill total may have moved,
 * while cellEdited fires only for real edits made through setData.
 */
#include "billlinemodel.h"

// `ownTitle` is the header shown for any column whose title is null.
BillLineModel::BillLineModel(BillKind kind, const QString &ownTitle, LineFormats formats, QObject *parent)
    : QAbstractTableModel(parent), m_doc(kind, formats), m_ownTitle(ownTitle)
{
}

// Signals the whole row because recomputing a line can rewrite its derived cells, not just the
// edited one.
void BillLineModel::lineChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void BillLineModel::setCell(int row, int column, const QString &text)
{
    // cell() returns trimmed text, so typing "5 " over "5" counts as no change and emits nothing.
    if (m_doc.cell(row, column) == text.trimmed() && row < rowCount())
        return;
    m_doc.setCell(row, column, text);
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
}

// The total is compared before and after so totalChanged fires only on a real change. For example,
// a line going from 10.00 to 12.00 raises the total by 2.00 and emits it.
void BillLineModel::recomputeLine(int row)
{
    const Money before = m_doc.total();
    m_doc.recomputeLine(row);
    lineChanged(row);
    if (m_doc.total() != before)
        emit totalChanged();
}

void BillLineModel::recompute()
{
    // A reset rather than per-row signals, since every line's derived cells may change.
    beginResetModel();
    m_doc.recompute();
    endResetModel();
    emit totalChanged();
}

void BillLineModel::reset(int rows)
{
    beginResetModel();
    m_doc.reset(rows);
    endResetModel();
    emit totalChanged();
}

void BillLineModel::appendRow()
{
    // The row count is read before appending, so with 50 lines beginInsertRows announces the new
    // row at index 50.
    const int row = m_doc.rowCount();
    beginInsertRows({}, row, row);
    m_doc.appendRow();
    endInsertRows();
}

void BillLineModel::removeLine(int row)
{
    // Out-of-range rows are ignored before beginRemoveRows, because Qt requires a valid range
    // there.
    if (row < 0 || row >= m_doc.rowCount())
        return;
    beginRemoveRows({}, row, row);
    m_doc.removeRow(row);
    endRemoveRows();
    emit totalChanged();
}

void BillLineModel::numberFrom(int row, int lastNo)
{
    m_doc.numberFrom(row, lastNo);
    // Only column 0 is signalled, from `row` (clamped to 0) down to the last line. Nothing is
    // emitted when `row` lies past the end.
    if (row < rowCount())
        emit dataChanged(index(std::max(0, row), 0), index(rowCount() - 1, 0));
}

void BillLineModel::setGoodsLines(const QList<BillStore::Line> &lines)
{
    // Loading stored lines replaces everything, so the views are reset.
    beginResetModel();
    m_doc.setGoodsLines(lines);
    endResetModel();
    emit totalChanged();
}

void BillLineModel::setMoneyLines(const QList<MoneyStore::Line> &lines)
{
    beginResetModel();
    m_doc.setMoneyLines(lines);
    endResetModel();
    emit totalChanged();
}

int BillLineModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : m_doc.rowCount();
}

int BillLineModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_doc.columnCount();
}

QVariant BillLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_doc.cell(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // Non-text columns are right-aligned; text columns use the view's default alignment.
        if (m_doc.column(index.column()).kind != CellKind::Text)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    default:
        return {};
    }
}

bool BillLineModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Rejects roles other than edit and cells that flags() marks read-only. This also covers the
    // whole model when it is read-only.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row(), column = index.column();
    const QString text = value.toString();
    // Returns true without any signal when the text is unchanged, so cellEdited reports only real
    // edits.
    if (m_doc.cell(row, column) == text.trimmed())
        return true;
    m_doc.setCell(row, column, text);
    const Money before = m_doc.total();
    // Only columns flagged `recomputes` rerun the line rule; other edits leave the total as it
    // was.
    if (m_doc.column(column).recomputes)
        m_doc.recomputeLine(row);
    lineChanged(row);
    if (m_doc.total() != before)
        emit totalChanged();
    emit cellEdited(row, column);
    return true;
}

Qt::ItemFlags BillLineModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // m_readOnly overrides each column's own editable flag.
    if (!m_readOnly && m_doc.column(index.column()).editable)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant BillLineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_doc.columnCount())
        return {};
    const char *title = m_doc.column(section).title;
    // A column with no title of its own takes the title the model was built with.
    return title ? QString::fromUtf8(title) : m_ownTitle;
}
