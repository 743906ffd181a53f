/*
 * A table model over a list of label rows. The Columns table gives each column its name, title,
 * source goods column (for its length limit) and whether it is editable. data and setData map
 * columns to LabelRow fields, through textOf for text. setData checks each entry and reports a
 * refused one through refused, and the delegate caps line-edit length by LimitRole.
 */
#include "labellistmodel.h"

#include "core/data/schema.h"
#include "ui/common/fieldlimits.h"

#include <QLineEdit>

namespace {

struct ColumnInfo
{
    const char *name;
    const char *title;
    const char *table;  // where the goods keep it, for its length; nullptr for numbers
    const char *column;
    bool editable;
};

// The text columns are as long as the goods columns they come from.
constexpr ColumnInfo Columns[LabelListModel::ColumnCount] = {
    {"SpCode", "款号款式", "ZlSpInfo", "SpCode", false},
    {"SpName", "商品名称", "ZlSpInfo", "SpName", true},
    {"SpKg", "商品规格", "ZlSpInfo", "SpKg", true},
    {"SpSn", "商品条码", "ZlSpInfo_2", "SpSn", false},
    {"SpColor", "颜色", "ZlSpInfo_2", "SpColor", false},
    {"SpSize", "尺码", "ZlSpInfo_2", "SpSize", false},
    {"SpOutPrice", "批发价", nullptr, nullptr, true},
    {"SpPosPrice", "零售价", nullptr, nullptr, true},
    {"SpPrintQty", "打印数量", nullptr, nullptr, true},
};

int limitOf(int column)
{
    const ColumnInfo &c = Columns[column];
    // Number columns have no table, so 0 here means no limit.
    return c.table ? Schema::textSize(c.table, c.column) : 0;
}

// The text field of a column, for reading (const row) and for writing.
template <typename Row>
auto textOf(Row &r, int column) -> decltype(&r.spCode)
{
    // With a const row this yields a pointer to a const string, and with a non-const row a
    // writable one. Columns from ColOutPrice on give nullptr, so callers pass only text columns.
    switch (column) {
    case LabelListModel::ColSpCode: return &r.spCode;
    case LabelListModel::ColSpName: return &r.spName;
    case LabelListModel::ColSpKg: return &r.spKg;
    case LabelListModel::ColSpSn: return &r.spSn;
    case LabelListModel::ColSpColor: return &r.spColor;
    case LabelListModel::ColSpSize: return &r.spSize;
    default: return nullptr;
    }
}

} // namespace

QString LabelListModel::columnName(int column)
{
    // column must lie in 0..ColumnCount-1.
    return QString::fromLatin1(Columns[column].name);
}

QString LabelListModel::columnTitle(int column)
{
    return QString::fromUtf8(Columns[column].title);
}

int LabelListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LabelListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LabelListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const int column = index.column();
    if (role == LimitRole)
        return limitOf(column);
    // Prices and print quantity, the columns from ColOutPrice on, are numbers and are
    // right-aligned.
    const bool number = column >= ColOutPrice;
    if (role == Qt::TextAlignmentRole)
        return number ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const LabelRow &r = m_rows[index.row()];
    switch (column) {
    // Prices are shown with two decimals.
    case ColOutPrice: return r.outPrice.toString(2);
    case ColPosPrice: return r.posPrice.toString(2);
    case ColPrintQty: return LabelRows::copiesText(r.copies);
    // Only columns 0 to 5 reach this branch, so textOf does not return null here.
    default: return *textOf(r, column);
    }
}

QVariant LabelListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < ColumnCount)
        return columnTitle(section);
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

Qt::ItemFlags LabelListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && Columns[index.column()].editable)
        f |= Qt::ItemIsEditable;
    return f;
}

bool LabelListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Checking flags again means read-only columns refuse edits even when a view asks for them.
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    LabelRow &r = m_rows[index.row()];
    const int column = index.column();
    const QString text = value.toString().trimmed();
    if (column == ColPrintQty) {
        qint64 copies = 0;
        QString error;
        // The row is not yet written, so a failed parse leaves the cell as it was.
        if (!LabelRows::parseCopies(text, &copies, &error)) {
            emit refused(error);
            return false;
        }
        r.copies = double(copies);
    } else if (column == ColOutPrice || column == ColPosPrice) {
        Money price;
        // Negative prices are refused; zero is accepted.
        if (!Money::parseStrict(text, &price) || price < Money()) {
            emit refused(QStringLiteral("“%1”不是有效的价格，请重新输入。").arg(columnTitle(column)));
            return false;
        }
        (column == ColOutPrice ? r.outPrice : r.posPrice) = price;
    } else {
        const int limit = limitOf(column);
        // With a limit of 20, a 25-character entry is refused with both numbers in the message;
        // length counts QString characters.
        if (limit > 0 && text.size() > limit) {
            emit refused(FieldLimits::tooLongText(columnTitle(column), limit, int(text.size())));
            return false;
        }
        *textOf(r, column) = text;
    }
    emit dataChanged(index, index);
    return true;
}

void LabelListModel::append(const QList<LabelRow> &rows)
{
    if (rows.isEmpty())
        return;
    // Example: with 3 rows, appending 2 inserts rows 3 to 4.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
    m_rows += rows;
    endInsertRows();
}

void LabelListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QWidget *LabelListDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    const int limit = index.data(LabelListModel::LimitRole).toInt();
    // Number columns report a limit of 0, so their editors stay uncapped.
    if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && limit > 0)
        edit->setMaxLength(limit);
    return editor;
}
