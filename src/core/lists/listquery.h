#pragma once

#include "core/data/dialect.h"
#include "core/lists/condition.h"

#include <QString>
#include <QStringList>

// A list's statement as parts: the base SELECT, a condition and a sort column. The base is
// used as a sub-query, so conditions and sorting name its output columns and work the same for
// plain tables, joins and grouped reports. `key` names output columns that make every row
// unique; they end every ORDER BY so that pages never overlap or skip rows.
class ListQuery
{
public:
    ListQuery() = default;
    ListQuery(QString base, QStringList key) : m_base(std::move(base)), m_key(std::move(key)) {}

    const QString &base() const { return m_base; }
    const QStringList &key() const { return m_key; }

    void setCondition(const Condition &c) { m_condition = c; }
    const Condition &condition() const { return m_condition; }
    // Sort by an output column (empty = the key order).
    void setSort(const QString &column, bool descending);
    const QString &sortColumn() const { return m_sortColumn; }
    bool sortDescending() const { return m_descending; }

    // The condition keeps most rows: pages then walk the sort order (its index) and test the
    // condition on each row, instead of taking every row the condition's index finds and
    // sorting them all for one page. Set by the list from its row count.
    void setWalkOrder(bool on) { m_walkOrder = on; }
    bool walkOrder() const { return m_walkOrder; }

    // Statements with the condition's values to bind.
    // Binds the condition's values, then LIMIT and OFFSET. `reversed` runs the order backwards:
    // pages near the end are found from the end, which sorts far fewer rows.
    QString pageSql(bool reversed = false) const;
    QString countSql() const;
    // The totals of `columns` in ten-thousandths (Dialect::sumInUnits). When the condition keeps
    // most rows (walkOrder), SQLite gets it as a filter only: it then adds up in one pass over
    // the table or an index holding every column named, rather than looking up each row the
    // condition's index finds (a random read per row). PostgreSQL's planner knows the
    // condition's share of the rows and chooses by itself.
    QString sumSql(const QStringList &columns, Engine engine) const;
    QString allRowsSql() const;

    // Seeking. A page is found from a row whose place is known: the values of its
    // `orderColumns()` (the sort column, then the key columns not sorted by already). Every
    // statement binds the condition's values first.
    QStringList orderColumns() const;
    // The sort column is outside the key, so it may hold NULL: the list is then two regions,
    // the rows without a value and those with one, in the order of `nullsFirst`.
    bool sortMayBeNull() const;
    // The rows without a sort value come first in the list on this engine (SQLite sorts NULL
    // lowest, PostgreSQL highest).
    bool nullsFirst(Engine engine) const;
    enum class SeekFrom
    {
        Row,          // binds the row's sort value twice, then the rest of its order columns
        NullRow,      // a row without a sort value: binds its key columns
        ValuesStart,  // the first row with a sort value: binds nothing more
        NullsStart,   // the first row without one: binds nothing more
    };
    // The rows from that row on (it included) within its region, in list order; then binds
    // LIMIT ?. Index friendly: a range on the sort column, then the key.
    QString seekSql(SeekFrom from) const;
    // What seekSql(from) binds after the condition, from a row's order column values.
    QVariantList seekValues(SeekFrom from, const QVariantList &orderValues) const;
    // The order columns of every n-th row, in list order; binds n after the condition.
    QString boundariesSql() const;
    // The order columns of every row, in list order (to step through and keep every n-th).
    QString orderColumnsSql() const;
    // The order columns of the rows from a place on, in list order or (`reversed`) backwards
    // from the end; binds LIMIT and OFFSET after the condition. Only the order columns: an
    // index holding them (and the condition's columns) skips the rows without reading them.
    // PostgreSQL gets the condition as it is, walkOrder or not: its planner then walks that
    // index testing the condition inside it (cheaper than a filter on each row), or, for a
    // condition that keeps few rows, sorts what the condition's index finds.
    QString orderColumnsAtSql(bool reversed, Engine engine) const;

    // Reading by key. A list with a one-column key can note the key of every row in list order
    // once; a page is then read by its keys, a few index lookups whatever the sort column.
    bool hasSingleKey() const { return m_key.size() == 1; }
    // The key of every row, in list order; binds the condition's values.
    QString keysSql() const;
    // The rows whose keys are among `KeysPerRead` bound values (pad with NULL), in no order.
    static constexpr int KeysPerRead = 200;
    QString byKeysSql() const;

private:
    // " FROM (base) q WHERE (condition)"; `walkOrder` writes the condition as a filter only.
    QString source(bool walkOrder) const;
    QString orderBy(bool reversed = false) const;

    QString m_base;
    QStringList m_key;
    Condition m_condition;
    QString m_sortColumn;
    bool m_descending = false;
    bool m_walkOrder = false;
};
