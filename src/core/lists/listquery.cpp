#include "listquery.h"

#include "core/data/dialect.h"

void ListQuery::setSort(const QString &column, bool descending)
{
    m_sortColumn = column;
    m_descending = descending;
}

QString ListQuery::filtered() const
{
    QString sql = QStringLiteral("SELECT * FROM (%1) q").arg(m_base);
    if (!m_condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + m_condition.sql;
    return sql;
}

QString ListQuery::orderBy(bool reversed) const
{
    const QString asc = reversed ? QStringLiteral(" DESC") : QString();
    const QString desc = reversed ? QString() : QStringLiteral(" DESC");
    QStringList parts;
    if (!m_sortColumn.isEmpty())
        parts << m_sortColumn + (m_descending ? desc : asc);
    for (const QString &k : m_key) {
        if (k.compare(m_sortColumn, Qt::CaseInsensitive) != 0)
            parts << k + asc;
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

QString ListQuery::allRowsSql() const
{
    return filtered() + orderBy();
}

QString ListQuery::pageSql(bool reversed) const
{
    return filtered() + orderBy(reversed) + QStringLiteral(" LIMIT ? OFFSET ?");
}

QString ListQuery::countSql() const
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM (%1) q").arg(m_base);
    if (!m_condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + m_condition.sql;
    return sql;
}

QString ListQuery::sumSql(const QStringList &columns, Engine engine) const
{
    QStringList sums;
    for (const QString &c : columns)
        sums << Dialect::sumInUnits(engine, c);
    QString sql = QStringLiteral("SELECT %1 FROM (%2) q").arg(sums.join(QStringLiteral(", ")), m_base);
    if (!m_condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + m_condition.sql;
    return sql;
}
