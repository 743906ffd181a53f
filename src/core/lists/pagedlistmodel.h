#pragma once

#include "core/data/statementcancel.h"
#include "core/lists/listcolumn.h"
#include "core/lists/listquery.h"
#include "core/util/money.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>

// The rows of a list query for a grid, fetched a page at a time as they are shown: a list of
// a million rows costs one COUNT, the pages on screen and one SUM for the footer. Sorting
// re-queries with ORDER BY. With totals in the background, the SUM runs on a connection of its
// own in a worker thread after the rows are there, and `totalsChanged` says when it is done.
//
// A page is read by seeking from the first row of a page whose place is known (WHERE the order
// columns come after that row, LIMIT), never by skipping rows with OFFSET, except near either
// end of the list before anything else is known. With pages in the background, a worker goes
// through a long list once after refresh: it notes every row's key (one-column keys; any page is
// then read by its keys, whatever the sort) or else the first row of every page. Until it is
// done, the grid shows rows far from every known page as loading rather than freezing on an
// OFFSET over half the list, and a second worker finds the first rows of the pages around the
// one shown (skipping rows over the order columns alone, which an index holding them does
// without reading the table); that page is then sought from there. The footer sums belong to
// the condition: sorting keeps them.
class PagedListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int PageSize = 200;
    static constexpr int CachedPages = 16;
    // Lists up to this long keep the key of every row once the page finder has been through
    // them (about 20 bytes a row), and read any page by its keys.
    static constexpr int KeyListRows = 2000000;
    // The key of every row in list order, as found by the page finder (one-column keys only).
    struct KeyList
    {
        QByteArray text;        // every key's UTF-8, one after another
        QList<qsizetype> ends;  // where each key ends in `text`
        bool numeric = false;   // whole numbers, bound as such
        qsizetype size() const { return ends.size(); }
        QVariant at(qsizetype i) const;
        void append(const QVariant &key);
    };
    // Pages read in one statement from a known first row to the page asked for.
    static constexpr int NearPages = 4;
    // A page far from every known one, shown before the page finder is through: the first rows
    // of this many pages either side of it are found with it.
    static constexpr int PagesAroundJump = 2;
    // Above this many rows, pages walk the sort order rather than sort what the condition finds
    // (ListQuery::setWalkOrder): sorting that many rows for one page costs more than skipping
    // the rows the condition leaves out.
    static constexpr int WalkOrderRows = 20000;

    explicit PagedListModel(QObject *parent = nullptr);
    ~PagedListModel() override;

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
    // How many times the footer sums have been asked of the database (a sort asks none).
    int totalsReads() const { return m_totalsReads; }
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
    // Long lists find the first row of every page off the window's thread after refresh, and
    // the grid shows far rows as loading meanwhile (list windows); off by default: pages are
    // then read when asked, however far.
    void setPagesInBackground(bool on) { m_pagesInBackground = on; }
    // The worker finding the pages of the current rows has not come back yet.
    bool pagesPending() const { return m_pagesPending; }
    // What the grid shows in a row whose page is still being found.
    static QString loadingText();
    // Rows an OFFSET may skip at either end of the list before a page counts as far; lists
    // shorter than twice that are never searched in the background.
    void setFarRows(int rows) { m_farRows = rows; }

    // Every row of the query in order, without keeping them (export, printing).
    // The callback gets the values in column order. Throws DbError.
    void forEachRow(const std::function<void(const QVariantList &)> &callback) const;
    // The same, stopping (and closing the statement) as soon as the callback returns false.
    // Returns whether every row was seen.
    bool forEachRowWhile(const std::function<bool(const QVariantList &)> &callback) const;

    // Sorted by this column: ascending, or descending. An open list reads its rows again in the
    // new order; the footer totals stay (the same rows in another order), unless the count shows
    // the rows changed meanwhile or the last sums failed. Throws DbError.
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
    void startPages();
    // Moves the wanted generation on and stops the statements of workers still running for an
    // older one.
    void stopWorkers();
    // The same for the footer's worker.
    void stopTotals();
    // Closes the connection the jumps of the current rows use.
    void closeJumps();
    StatementCancelPtr newWorker();
    // refresh(), keeping the footer totals when `withTotals` is false.
    void reread(bool withTotals);
    // Finds the first rows of the pages around a far page on a worker (the latest one asked for
    // while one is being found follows).
    void findPage(int pageNo) const;
    void startFinding() const;

    struct Page
    {
        QList<QVariantList> rows; // values in the order of the query's output
        QHash<QString, int> fieldIndex;
    };
    const Page &page(int pageNo) const;
    // The nearest page at or before `pageNo` whose first row is known, when it is near.
    int nearKnownPage(int pageNo) const;
    bool isFar(int pageNo) const;
    void readFrom(int knownPage, int pageNo) const;
    void readByOffset(int pageNo) const;
    void readByKeys(int pageNo) const;
    void keep(int pageNo, Page &&p) const;
    void noteFirstRow(int pageNo, const QHash<QString, int> &fieldIndex, const QVariantList &row) const;
    // Reads the count, and the footer totals when `withTotals` or when the count is no longer
    // `countBefore` (then sets `withTotals`).
    void readCountAndTotals(bool &withTotals, int countBefore);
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
    bool m_pagesInBackground = false;
    bool m_pagesPending = false;
    int m_farRows = 4000;
    int m_generation = 0; // results of an older refresh or sort are dropped
    int m_totalsGeneration = 0; // and sums of an older condition
    std::shared_ptr<std::atomic<int>> m_totalsWanted = std::make_shared<std::atomic<int>>(0);
    StatementCancelPtr m_totalsWorker;
    int m_totalsReads = 0;
    mutable int m_findingPage = -1; // the far page whose neighbourhood a worker is finding
    mutable int m_pageToFind = -1;  // the far page asked for meanwhile
    // Pages on screen being found now: the page finder waits meanwhile.
    std::shared_ptr<std::atomic<int>> m_jumps = std::make_shared<std::atomic<int>>(0);
    // Names the jumps' connection while the page finder runs (-1: none).
    int m_jumpList = -1;
    // The generation the workers should compute; they skip or stop work for an older one.
    std::shared_ptr<std::atomic<int>> m_wanted = std::make_shared<std::atomic<int>>(0);
    QList<StatementCancelPtr> m_workers; // of the current generation
    mutable QMap<int, QVariantList> m_firstRows; // page -> order column values of its first row
    KeyList m_keys;
    mutable QHash<int, Page> m_pages;
    mutable QList<int> m_pageUse; // most recently used last
    mutable QString m_lastError;
};
