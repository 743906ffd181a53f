/*
 * Moves the grid's selected row by Up, Down, Home or End, clamped to the first and last rows.
 */
#include "tilllinewalk.h"

#include <QTableView>

#include <algorithm>

bool walkTillLines(QTableView *grid, int key, bool textKeys)
{
    const int rows = grid->model()->rowCount();
    const int row = grid->currentIndex().row();
    int target = 0;
    switch (key) {
    case Qt::Key_Down:
        target = std::min(rows - 1, row + 1);
        break;
    case Qt::Key_Up:
        target = std::max(0, row - 1);
        break;
    case Qt::Key_Home:
        if (textKeys)
            return false;
        target = 0;
        break;
    case Qt::Key_End:
        if (textKeys)
            return false;
        target = rows - 1;
        break;
    default:
        return false;
    }
    // With no current row, `row` is -1: Down selects row 0 and Up stays at 0.
    if (rows > 0)
        grid->selectRow(std::max(0, target));
    return true;
}
