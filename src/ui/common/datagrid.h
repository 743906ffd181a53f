#pragma once

#include "core/lists/pagedlistmodel.h"

#include <QTableView>
#include <QWidget>

class FooterRow;

// The read-only grid of the list windows: whole-row selection, a footer row with totals,
// sorting by a click on a column title (ascending, then descending, alternating), tinted
// alternate rows, movable and resizable columns, and a find dialog (Ctrl+F). Rows come from a
// PagedListModel, so the grid stays quick on very long lists.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    enum class Tint { List, Bill }; // rgb(246,246,246) for lists and reports, 245 for bills

    explicit DataGrid(QWidget *parent = nullptr, Tint tint = Tint::List);

    PagedListModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }

    // The columns, their widths and which are hidden or summed.
    void setColumns(const QList<ListColumn> &columns);
    // Runs the query; throws DbError (the grid is then empty).
    void refresh();

    int currentRow() const;
    void setCurrentRow(int row);
    bool isEmpty() const { return m_model->rowCount() == 0; }
    // Navigation; each does nothing when it cannot move.
    void first();
    void prior();
    void next();
    void last();
    bool atFirst() const;
    bool atLast() const;
    // The raw value of a field in the current row.
    QVariant currentValue(const QString &field) const;

    // Asks for a text and moves to the next row that shows it in any visible column.
    void find();

    // Column layout in GridDB/<name>.db (order and widths).
    void saveLayout(const QString &name) const;
    void restoreLayout(const QString &name);

signals:
    void rowActivated(int row);  // double click or Enter on a row
    void currentRowChanged(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void headerClicked(int logical);
    void updateFooter();

    QTableView *m_view;
    PagedListModel *m_model;
    FooterRow *m_footer;
};

// Footer totals: the columns whose titles are in the comma-separated list show their totals
// (titles compared without regard to case); the first column shows "合计".
void DBGridEhSum(DataGrid *grid, const QString &captionList);
