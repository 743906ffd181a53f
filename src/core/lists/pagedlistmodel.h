#pragma once

#include "core/lists/listcolumn.h"
#include "core/lists/listquery.h"
#include "core/util/money.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>

// The rows of a list query for a grid, fetched a page at a time as they are shown: a list of
// a million rows costs one COUNT, the pages on screen and one SUM for the footer. Sorting
// re-queries with ORDER BY. With totals in the background, the SUM runs on a connection of its
// own in a worker thread after the rows are there, and `totalsChanged` says when it is done.
class PagedListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int PageSize = 200;
    static constexpr int CachedPages = 16;

    explicit PagedListModel(QObject *parent = nullptr);

    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    void setColumns(const QList<ListColumn> &columns);
    const QList<ListColumn> &columns() const { return m_columns; }
    int columnOf(const QString &field) const; // -1 when not a column
    ListQuery &query() { return m_query; }
    const ListQuery &query() const { return m_query; }

    // Reports: refresh reads every row with one statement and keeps them; the count and the
    // footer totals come from those rows, so what the grid, its footer, printing and export
    // show is one moment of the database. Meant for results that fit in memory.
    void setOneSnapshot(bool on) { m_oneSnapshot = on; }
    bool oneSnapshot() const { return m_oneSnapshot; }

    // Runs the query again (count, footer totals) and forgets every fetched page.
    // Throws DbError; the model is then empty.
    void refresh();
    bool isOpen() const { return m_open; }
    void close();

    // The raw value of a field in a row (fetching its page when needed). Throws DbError.
    QVariant value(int row, const QString &field) const;
    // Footer totals of the summed columns, by field.
    Money total(const QString &field) const { return m_totals.value(field.toLower()); }
    // Footer totals computed after refresh() returns, off the window's thread (list windows);
    // off by default: refresh() then has them when it returns.
    void setTotalsInBackground(bool on) { m_totalsInBackground = on; }
    // A background SUM for the current rows has not come back yet.
    bool totalsPending() const { return m_totalsPending; }
    // Why the last background SUM failed (empty when it did not).
    QString totalsError() const { return m_totalsError; }

    // Every row of the query in order, without keeping them (export, printing).
    // The callback gets the values in column order. Throws DbError.
    void forEachRow(const std::function<void(const QVariantList &)> &callback) const;
    // The same, stopping (and closing the statement) as soon as the callback returns false.
    // Returns whether every row was seen.
    bool forEachRowWhile(const std::function<bool(const QVariantList &)> &callback) const;

    // Sorted by this column: ascending, or descending.
    void sortBy(int column, bool descending);
    int sortColumn() const { return m_sortColumn; }
    bool sortDescending() const { return m_query.sortDescending(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order) override;

    // The last error met while fetching a page for display (data() cannot throw).
    QString lastError() const { return m_lastError; }

signals:
    void totalsChanged();

private:
    void readTotals(const QStringList &summed, const QVariantList &values);
    void startTotals(const QStringList &summed, const QVariantList &values);

    struct Page
    {
        QList<QVariantList> rows; // values in the order of the query's output
        QHash<QString, int> fieldIndex;
    };
    const Page &page(int pageNo) const;
    void readCountAndTotals();
    void readAllPages();

    QSqlDatabase m_db;
    QList<ListColumn> m_columns;
    ListQuery m_query;
    bool m_open = false;
    bool m_oneSnapshot = false;
    int m_rowCount = 0;
    int m_sortColumn = -1;
    QHash<QString, Money> m_totals;
    bool m_totalsInBackground = false;
    bool m_totalsPending = false;
    QString m_totalsError;
    int m_totalsGeneration = 0; // results of an older refresh are dropped
    std::shared_ptr<std::atomic<int>> m_wantedTotals; // the generation the worker should compute
    mutable QHash<int, Page> m_pages;
    mutable QList<int> m_pageUse; // most recently used last
    mutable QString m_lastError;
};
