/*
 * Builds the SQL text for a paged list from the base SELECT, wrapped as sub-query q, plus an
 * optional condition and a sort column that the key columns follow as tie-breakers. source() and
 * orderBy() are the shared pieces that the page, count, sum, seek, boundary and key statements
 * combine. Each statement puts the condition's placeholders first, then its own (seek values,
 * LIMIT, OFFSET, n). m_walkOrder only changes how the condition is written.
 */
#include "listquery.h"

#include "core/data/dialect.h"

void ListQuery::setSort(const QString &column, bool descending)
{
    // Only stored: every statement reads these when it is built.
    m_sortColumn = column;
    m_descending = descending;
}

// "IS TRUE" hides the condition from the choice of index (a wrapped expression has none) and
// changes no result: a condition that is NULL keeps no row either way.
QString ListQuery::source(bool walkOrder) const
{
    // Conditions and ORDER BY name the base's output columns through q.
    QString sql = QStringLiteral(" FROM (%1) q").arg(m_base);
    if (!m_condition.isEmpty())
        sql += QStringLiteral(" WHERE (") + m_condition.sql
               + (walkOrder ? QStringLiteral(") IS TRUE") : QStringLiteral(")"));
    return sql;
}

QString ListQuery::orderBy(bool reversed) const
{
    // Reversed swaps both directions, so a descending sort on price with key id gives "price DESC,
    // id" normally and "price, id DESC" reversed.
    const QString asc = reversed ? QStringLiteral(" DESC") : QString();
    const QString desc = reversed ? QString() : QStringLiteral(" DESC");
    QStringList parts;
    if (!m_sortColumn.isEmpty())
        parts << m_sortColumn + (m_descending ? desc : asc);
    for (const QString &k : m_key) {
        // A key column that is the sort column (case-insensitively) is not repeated.
        if (k.compare(m_sortColumn, Qt::CaseInsensitive) != 0)
            parts << k + asc;
    }
    // With no sort column and an empty key, no ORDER BY is written.
    return parts.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

QString ListQuery::allRowsSql() const
{
    return QStringLiteral("SELECT *") + source(false) + orderBy();
}

QString ListQuery::pageSql(bool reversed) const
{
    return QStringLiteral("SELECT *") + source(m_walkOrder) + orderBy(reversed) + QStringLiteral(" LIMIT ? OFFSET ?");
}

QString ListQuery::countSql() const
{
    // A count needs no order, and the filter-only form is never used for it.
    return QStringLiteral("SELECT COUNT(*)") + source(false);
}

QString ListQuery::sumSql(const QStringList &columns, Engine engine) const
{
    QStringList sums;
    for (const QString &c : columns)
        sums << Dialect::sumInUnits(engine, c);
    return QStringLiteral("SELECT ") + sums.join(QStringLiteral(", "))
           + source(m_walkOrder && engine == Engine::SQLite);
}

QStringList ListQuery::orderColumns() const
{
    QStringList columns;
    if (!m_sortColumn.isEmpty())
        columns << m_sortColumn;
    for (const QString &k : m_key) {
        if (k.compare(m_sortColumn, Qt::CaseInsensitive) != 0)
            columns << k;
    }
    return columns;
}

bool ListQuery::sortMayBeNull() const
{
    // Without a sort column the order is the key's alone, and the key has no NULL region.
    if (m_sortColumn.isEmpty())
        return false;
    for (const QString &k : m_key) {
        if (k.compare(m_sortColumn, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

bool ListQuery::nullsFirst(Engine engine) const
{
    // SQLite ascending gives true; descending gives false. PostgreSQL ascending gives false;
    // descending gives true.
    return (engine == Engine::SQLite) != m_descending;
}

namespace {

QString tuple(const QStringList &columns)
{
    // A single column stays bare; two or more become a row value such as "(a, b)" for comparison.
    return columns.size() == 1 ? columns.first()
                               : QLatin1Char('(') + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString placeholders(qsizetype n)
{
    QStringList marks(n, QStringLiteral("?"));
    // The placeholders take the same shape as tuple(), so "(a, b) >= (?, ?)" compares whole rows.
    return n == 1 ? marks.first() : QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

QString ListQuery::seekSql(SeekFrom from) const
{
    // The key columns after the sort column always run ascending (see orderBy).
    const QStringList columns = orderColumns();
    // When there is no sort column, every key column is in rest.
    const QStringList rest = columns.mid(m_sortColumn.isEmpty() ? 0 : 1);
    const QString restFrom = rest.isEmpty() ? QString()
                                            : tuple(rest) + QStringLiteral(" >= ") + placeholders(rest.size());
    QString seek;
    switch (from) {
    case SeekFrom::Row:
        if (m_sortColumn.isEmpty()) {
            seek = restFrom;
        } else {
            const QString s = m_sortColumn;
            const QString ge = m_descending ? QStringLiteral(" <= ?") : QStringLiteral(" >= ?");
            const QString gt = m_descending ? QStringLiteral(" < ?") : QStringLiteral(" > ?");
            // With price ascending and key id this gives "price >= ? AND (price > ? OR id >= ?)".
            // The first term is a range the index can use; the second drops rows of equal price
            // that come before id.
            seek = rest.isEmpty() ? s + ge
                                   : QStringLiteral("%1%2 AND (%1%3 OR %4)").arg(s, ge, gt, restFrom);
        }
        break;
    case SeekFrom::NullRow:
        // Inside the NULL region only the key columns order the rows.
        seek = m_sortColumn + QStringLiteral(" IS NULL");
        if (!rest.isEmpty())
            seek += QStringLiteral(" AND ") + restFrom;
        break;
    case SeekFrom::ValuesStart:
        seek = m_sortColumn + QStringLiteral(" IS NOT NULL");
        break;
    case SeekFrom::NullsStart:
        seek = m_sortColumn + QStringLiteral(" IS NULL");
        break;
    }
    // If the condition is not empty, source() has already written WHERE, so the seek is joined
    // with AND.
    return QStringLiteral("SELECT *") + source(m_walkOrder)
           + (m_condition.isEmpty() ? QStringLiteral(" WHERE (") : QStringLiteral(" AND ("))
           + seek + QLatin1Char(')') + orderBy() + QStringLiteral(" LIMIT ?");
}

QVariantList ListQuery::seekValues(SeekFrom from, const QVariantList &orderValues) const
{
    switch (from) {
    case SeekFrom::Row:
        // For example, {9.5, 42} becomes {9.5, 9.5, 42}, matching the two sort placeholders and
        // then the key. A lone value is bound once.
        if (!m_sortColumn.isEmpty() && orderValues.size() > 1)
            return QVariantList{orderValues.first()} + orderValues;
        return orderValues;
    case SeekFrom::NullRow:
        // The NULL sort value itself is dropped; only the key values are bound.
        return orderValues.mid(1);
    case SeekFrom::ValuesStart:
    case SeekFrom::NullsStart:
        break;
    }
    return {};
}

QString ListQuery::boundariesSql() const
{
    const QString columns = orderColumns().join(QStringLiteral(", "));
    // (rn - 1) % n = 0 keeps rows 1, n+1, 2n+1 and so on. mid(1) strips the leading space of "
    // ORDER BY" so it fits inside OVER.
    return QStringLiteral("SELECT %1 FROM (SELECT %1, ROW_NUMBER() OVER (%2) AS mirelo_rn FROM (%3) b)"
                          " n WHERE (mirelo_rn - 1) % ? = 0 ORDER BY mirelo_rn")
        .arg(columns, orderBy().mid(1), QStringLiteral("SELECT *") + source(m_walkOrder));
}

QString ListQuery::orderColumnsSql() const
{
    return QStringLiteral("SELECT %1 FROM (SELECT *%2) b%3")
        .arg(orderColumns().join(QStringLiteral(", ")), source(m_walkOrder), orderBy());
}

QString ListQuery::orderColumnsAtSql(bool reversed, Engine engine) const
{
    return QStringLiteral("SELECT %1 FROM (SELECT *%2) b%3 LIMIT ? OFFSET ?")
        .arg(orderColumns().join(QStringLiteral(", ")), source(m_walkOrder && engine == Engine::SQLite),
             orderBy(reversed));
}

QString ListQuery::keysSql() const
{
    // Only the first key column is read, so this is meant for lists where hasSingleKey() holds.
    return QStringLiteral("SELECT b.%1 FROM (SELECT *%2) b%3").arg(m_key.value(0), source(m_walkOrder), orderBy());
}

QString ListQuery::byKeysSql() const
{
    // There are always KeysPerRead placeholders, so callers pad the list. The condition is not
    // applied here; the rows are chosen by key alone.
    const QStringList marks(KeysPerRead, QStringLiteral("?"));
    return QStringLiteral("SELECT * FROM (%1) q WHERE q.%2 IN (%3)")
        .arg(m_base, m_key.value(0), marks.join(QStringLiteral(", ")));
}
