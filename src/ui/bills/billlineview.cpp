#include "billlineview.h"

BillLineView::BillLineView(QWidget *parent) : QTableView(parent)
{
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &i) { emit cellClicked(i.row(), i.column()); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { emit cellDoubleClicked(i.row(), i.column()); });
}

int BillLineView::rowCount() const
{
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

void BillLineView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.row() != previous.row() || current.column() != previous.column())
        emit currentCellChanged(current.row(), current.column());
}
