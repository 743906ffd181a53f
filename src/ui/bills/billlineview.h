#pragma once

#include <QStringList>
#include <QTableView>

class BillLineModel;
class QComboBox;
class QStyledItemDelegate;

// The grid a bill's lines are shown in, addressed by row and column as the bill windows and
// their tests address cells. Built from the column table of the lines' kind: widths, editors
// that take digits only in number cells or no more than the stored column in text cells, the
// colour and size drop-down ("cbbPick") over the cells that choose from a list, and the Enter
// walk through the cells of a line. What the walk needs from the window it asks by signal.
class Session;

class BillLineView : public QTableView
{
    Q_OBJECT
public:
    // Column 0 of every bill's grid holds the line number, column 1 the line's key.
    static constexpr int KeyColumn = 1;

    explicit BillLineView(QWidget *parent = nullptr);
    // The grid over `lines`, its columns from the kind's column table; the colour and size
    // drop-downs read their names through `session`.
    BillLineView(BillLineModel *lines, const Session &session, QWidget *parent);

    int rowCount() const;
    int columnCount() const;
    int currentRow() const { return currentIndex().row(); }
    int currentColumn() const { return currentIndex().column(); }
    void setCurrentCell(int row, int column);
    QModelIndex cellIndex(int row, int column) const;
    // Opens the cell's editor when it takes typing.
    void editCell(int row, int column);

    // A stored bill shown, not changed: no drop-down opens and a double click picks nothing.
    void setViewOnly(bool viewOnly);
    // Enter in `column` of `row`: on to the line's next Enter step; from its last, the next
    // line's key, or the save on the last line. Leaving an empty key cell asks for the picker.
    void moveOnFrom(int row, int column);
    // The lines in use with the column titles (from the key column on), tab-separated, to the
    // clipboard.
    void copyLines() const;

    // Quantities and prices take digits and a point only; `negative` lets a minus sign lead.
    static QStyledItemDelegate *numberDelegate(bool negative, QObject *parent);

signals:
    void cellClicked(int row, int column);
    void cellDoubleClicked(int row, int column);
    void currentCellChanged(int row, int column);
    // A colour or size was chosen from the cell's drop-down (and put into the cell).
    void cellPicked(int row, int column);
    // The line's key is wanted from the line picker (Enter on an empty key cell, a double
    // click on a key cell).
    void pickWanted();
    // Enter on the last step of the last line.
    void walkedOffEnd();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void cellChosen(int row, int column);
    // The names a cell of this column is chosen from (colours, sizes); empty: typed.
    QStringList cellChoices(int column) const;

    BillLineModel *m_lines = nullptr;
    const Session *m_session = nullptr;
    QComboBox *m_cbbPick = nullptr;
    bool m_viewOnly = false;
};
