#pragma once

#include <QTableView>

// The grid a bill's lines are shown in, addressed by row and column as the bill windows and
// their tests address cells.
class BillLineView : public QTableView
{
    Q_OBJECT
public:
    explicit BillLineView(QWidget *parent = nullptr);

    int rowCount() const;
    int columnCount() const;
    int currentRow() const { return currentIndex().row(); }
    int currentColumn() const { return currentIndex().column(); }
    void setCurrentCell(int row, int column);
    QModelIndex cellIndex(int row, int column) const;
    // Opens the cell's editor when it takes typing.
    void editCell(int row, int column);

signals:
    void cellClicked(int row, int column);
    void cellDoubleClicked(int row, int column);
    void currentCellChanged(int row, int column);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
};
