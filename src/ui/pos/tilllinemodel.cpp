/*
 * Presents a PosSale as a read-only Qt table whose columns come from LineKinds for LineKind::Till.
 * Each mutator wraps its PosSale change in the matching Qt notification (insert, remove, reset or
 * dataChanged) and then emits totalsChanged. rowChanged compares a line's return state before and
 * after a change, so the vertical header ("退" or the line number) is refreshed only when that
 * state flipped. The decimals fixed at construction format the cells and seed each new PosSale.
 */
#include "tilllinemodel.h"

#include <QColor>

namespace {

std::span<const LineColumn> tillColumns()
{
    return LineKinds::columns(LineKind::Till);
}

} // namespace

TillLineModel::TillLineModel(int countDecimals, int priceDecimals, int moneyDecimals, QObject *parent)
    : QAbstractTableModel(parent), m_countDecimals(countDecimals), m_priceDecimals(priceDecimals),
      m_moneyDecimals(moneyDecimals), m_sale(priceDecimals, moneyDecimals)
{
}

void TillLineModel::newSale()
{
    beginResetModel();
    // Replacing the PosSale also drops the customer rate, which clear() keeps.
    m_sale = PosSale(m_priceDecimals, m_moneyDecimals);
    endResetModel();
    emit totalsChanged();
}

void TillLineModel::rowChanged(int row, bool wasReturn)
{
    // The whole row is repainted, since a quantity or price change also moves the amount cell.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    if (m_sale.lines().at(row).isReturn() != wasReturn)
        emit headerDataChanged(Qt::Vertical, row, row);
    emit totalsChanged();
}

int TillLineModel::add(const PosGoods &g)
{
    // A row with the same code, colour and size takes the unit in place, and no row is inserted.
    // Its return state is read first because the added unit may change it.
    const int existing = m_sale.rowOf(g.spCode, g.color, g.size);
    if (existing >= 0) {
        const bool wasReturn = m_sale.lines().at(existing).isReturn();
        m_sale.add(g);
        rowChanged(existing, wasReturn);
        return existing;
    }
    const int row = rowCount();
    // The insert notification must bracket m_sale.add so the view sees the row count change.
    beginInsertRows({}, row, row);
    m_sale.add(g);
    endInsertRows();
    emit totalsChanged();
    return row;
}

void TillLineModel::setQty(int row, const Money &qty)
{
    // An out-of-range row is ignored without a word, as in setPrice and removeAt.
    if (row < 0 || row >= rowCount())
        return;
    const bool wasReturn = m_sale.lines().at(row).isReturn();
    m_sale.setQty(row, qty);
    rowChanged(row, wasReturn);
}

void TillLineModel::setPrice(int row, const Money &price, const Money &jk, const Money &jkPrice)
{
    if (row < 0 || row >= rowCount())
        return;
    const bool wasReturn = m_sale.lines().at(row).isReturn();
    m_sale.setPrice(row, price, jk, jkPrice);
    rowChanged(row, wasReturn);
}

void TillLineModel::removeAt(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    m_sale.removeAt(row);
    endRemoveRows();
    // The line numbers below it move up.
    if (row < rowCount())
        emit headerDataChanged(Qt::Vertical, row, rowCount() - 1);
    emit totalsChanged();
}

void TillLineModel::clear()
{
    // An empty sale returns early, since beginRemoveRows(0, -1) would be an invalid range; no
    // totalsChanged is emitted.
    if (m_sale.isEmpty())
        return;
    beginRemoveRows({}, 0, rowCount() - 1);
    m_sale.clear();
    endRemoveRows();
    emit totalsChanged();
}

void TillLineModel::setLines(const QList<PosLine> &lines)
{
    // A reset is used because the whole list is replaced.
    beginResetModel();
    m_sale.setLines(lines);
    endResetModel();
    emit totalsChanged();
}

int TillLineModel::rowCount(const QModelIndex &parent) const
{
    // The model is a flat table: a child index has no rows or columns.
    return parent.isValid() ? 0 : int(m_sale.lines().size());
}

int TillLineModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(tillColumns().size());
}

QString TillLineModel::text(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    const PosLine &l = m_sale.lines().at(row);
    // Cells follow the field of the till's column table, so reordering that table moves the cells
    // without changes here. Fields the till does not show fall to the default and stay empty.
    switch (tillColumns()[size_t(column)].field) {
    case LineField::Key:
        return l.spCode;
    case LineField::Name:
        return l.spName;
    case LineField::Spec:
        return l.kg;
    case LineField::Color:
        return l.color;
    case LineField::Size:
        return l.size;
    case LineField::Barcode:
        return l.sn;
    case LineField::Unit:
        return l.dw;
    case LineField::Quantity:
        return l.qty.toString(m_countDecimals);
    case LineField::Price:
        return l.price.toString(m_priceDecimals);
    case LineField::Discount:
        // The discount uses shortString, not one of the configured decimals.
        return l.jk.shortString();
    case LineField::DiscountPrice:
        return l.jkPrice.toString(m_priceDecimals);
    case LineField::Amount:
        return l.money.toString(m_moneyDecimals);
    default:
        return {};
    }
}

QVariant TillLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // Columns of any non-text kind are right-aligned.
        if (tillColumns()[size_t(index.column())].kind != CellKind::Text)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    case Qt::ForegroundRole:
        // Return lines are drawn dark red, all others black.
        return m_sale.lines().at(index.row()).isReturn() ? QColor(0xc0, 0, 0) : QColor(Qt::black);
    default:
        return {};
    }
}

QVariant TillLineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical) {
        if (section < 0 || section >= rowCount())
            return {};
        // A returned item of an exchange is marked "退" where the line number stands.
        return m_sale.lines().at(section).isReturn() ? QStringLiteral("退") : QString::number(section + 1);
    }
    if (section < 0 || section >= columnCount())
        return {};
    // Column titles are stored as UTF-8 bytes.
    return QString::fromUtf8(tillColumns()[size_t(section)].title);
}
