#pragma once

#include "core/printing/labelrows.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

// The label list of the label window. The variant's key (style number, barcode, colour,
// size) is read-only: a label must carry the barcode the goods have. Name, 规格 and
// prices may be changed for the print; 打印数量 takes whole numbers only. A refused entry
// leaves the cell as it was and says why through refused().
class LabelListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        ColSpCode,
        ColSpName,
        ColSpKg,
        ColSpSn,
        ColSpColor,
        ColSpSize,
        ColOutPrice,
        ColPosPrice,
        ColPrintQty,
        ColumnCount
    };
    // The longest text a text column takes (the goods column it comes from); 0 for numbers.
    static constexpr int LimitRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    const QList<LabelRow> &rows() const { return m_rows; }
    void append(const QList<LabelRow> &rows);
    void clear();

    static QString columnName(int column); // "SpCode" ...
    static QString columnTitle(int column); // "款号款式" ...

signals:
    void refused(const QString &reason);

private:
    QList<LabelRow> m_rows;
};

// Cell editors of the label list: text no longer than its column takes.
class LabelListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
};
