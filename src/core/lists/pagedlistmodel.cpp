#include "pagedlistmodel.h"

#include "core/data/database.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

#include <QSqlRecord>

PagedListModel::PagedListModel(QObject *parent) : QAbstractTableModel(parent) {}

void PagedListModel::setColumns(const QList<ListColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    m_pages.clear();
    m_pageUse.clear();
    endResetModel();
}

int PagedListModel::columnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void PagedListModel::close()
{
    beginResetModel();
    m_open = false;
    m_rowCount = 0;
    m_totals.clear();
    ++m_totalsGeneration;
    m_totalsPending = false;
    m_pages.clear();
    m_pageUse.clear();
    endResetModel();
}

void PagedListModel::refresh()
{
    beginResetModel();
    m_open = false;
    m_rowCount = 0;
    m_totals.clear();
    m_pages.clear();
    m_pageUse.clear();
    m_lastError.clear();
    try {
        ++m_totalsGeneration;
        m_totalsPending = false;
        m_totalsError.clear();
        if (m_oneSnapshot)
            readAllPages(); // one statement: one snapshot on either engine
        else
            readCountAndTotals();
        m_open = true;
    } catch (const DbError &) {
        m_rowCount = 0;
        m_totals.clear();
        m_pages.clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

namespace {

struct Totals
{
    QList<qint64> units; // in the order of the summed fields
    QString error;
};

// The footer SUMs of every list, one at a time: a list asked again and again (typing a search
// key) queues its sums here rather than loading the database with all of them at once.
QThreadPool &totalsPool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return pool;
}

// On a connection of its own (connections belong to one thread). A result nobody waits for any
// more (`wanted` moved on) is not computed at all.
Totals sumOnOwnConnection(const ConnectionSpec &spec, const QString &sql, const QVariantList &values,
                          int columns, std::shared_ptr<std::atomic<int>> wanted, int generation)
{
    Totals t;
    if (wanted->load() != generation)
        return t;
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("list-totals-%1").arg(++serial);
    try {
        const QSqlDatabase db = Db::open(name, spec);
        auto q = Db::exec(db, sql, values);
        if (q.next())
            for (int i = 0; i < columns; ++i)
                t.units << q.value(i).toLongLong();
    } catch (const DbError &e) {
        t.error = e.text();
    }
    Db::close(name);
    return t;
}

} // namespace

void PagedListModel::readTotals(const QStringList &summed, const QVariantList &values)
{
    auto q = Db::exec(m_db, m_query.sumSql(summed, Db::engineOf(m_db)), values);
    if (q.next()) {
        for (int i = 0; i < summed.size(); ++i)
            m_totals.insert(summed[i].toLower(), Money::fromUnits(q.value(i).toLongLong()));
    }
}

void PagedListModel::startTotals(const QStringList &summed, const QVariantList &values)
{
    m_totalsPending = true;
    const int generation = m_totalsGeneration;
    if (!m_wantedTotals)
        m_wantedTotals = std::make_shared<std::atomic<int>>(0);
    m_wantedTotals->store(generation);
    auto *watcher = new QFutureWatcher<Totals>(this);
    connect(watcher, &QFutureWatcher<Totals>::finished, this, [this, watcher, summed, generation] {
        watcher->deleteLater();
        if (generation != m_totalsGeneration)
            return; // the list was asked again meanwhile
        const Totals t = watcher->result();
        m_totalsPending = false;
        m_totalsError = t.error;
        for (int i = 0; i < summed.size() && i < t.units.size(); ++i)
            m_totals.insert(summed[i].toLower(), Money::fromUnits(t.units[i]));
        emit totalsChanged();
    });
    watcher->setFuture(QtConcurrent::run(&totalsPool(), sumOnOwnConnection, Db::specOf(m_db),
                                         m_query.sumSql(summed, Db::engineOf(m_db)), values,
                                         int(summed.size()), m_wantedTotals, generation));
}

void PagedListModel::readCountAndTotals()
{
    const QVariantList &values = m_query.condition().values;
    m_rowCount = Db::scalar(m_db, m_query.countSql(), values).toInt();
    QStringList summed;
    for (const ListColumn &c : m_columns) {
        if (c.summed)
            summed << c.field;
    }
    if (summed.isEmpty())
        return;
    if (m_totalsInBackground)
        startTotals(summed, values);
    else
        readTotals(summed, values);
}

void PagedListModel::readAllPages()
{
    // Every page is kept: none is ever read again outside the snapshot.
    auto q = Db::exec(m_db, m_query.allRowsSql(), m_query.condition().values);
    const QSqlRecord rec = q.record();
    QHash<QString, int> fieldIndex;
    for (int i = 0; i < rec.count(); ++i)
        fieldIndex.insert(rec.fieldName(i).toLower(), i);
    int row = 0;
    while (q.next()) {
        Page &p = m_pages[row / PageSize];
        if (p.rows.isEmpty())
            p.fieldIndex = fieldIndex;
        QVariantList values;
        values.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            values << q.value(i);
        p.rows << values;
        ++row;
    }
    m_rowCount = row;
    // The footer from the same rows, added in whole ten-thousandths as the SUM would be.
    for (const ListColumn &c : m_columns) {
        if (!c.summed)
            continue;
        const int i = fieldIndex.value(c.field.toLower(), -1);
        Money total;
        for (auto it = m_pages.cbegin(); i >= 0 && it != m_pages.cend(); ++it)
            for (const QVariantList &r : it.value().rows)
                total = total + Money::fromVariant(r[i]);
        m_totals.insert(c.field.toLower(), total);
    }
}

const PagedListModel::Page &PagedListModel::page(int pageNo) const
{
    auto it = m_pages.find(pageNo);
    if (it != m_pages.end()) {
        m_pageUse.removeOne(pageNo);
        m_pageUse.append(pageNo);
        return it.value();
    }
    Page p;
    QVariantList values = m_query.condition().values;
    // Pages in the second half are read backwards from the end: the database then only has to
    // order the rows after them, which keeps the end of a long sorted list quick.
    const int first = pageNo * PageSize;
    const int count = std::min(PageSize, m_rowCount - first);
    const bool reversed = first > m_rowCount / 2;
    if (reversed)
        values << count << m_rowCount - first - count;
    else
        values << PageSize << first;
    auto q = Db::exec(m_db, m_query.pageSql(reversed), values);
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        p.fieldIndex.insert(rec.fieldName(i).toLower(), i);
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row << q.value(i);
        p.rows << row;
    }
    if (reversed)
        std::reverse(p.rows.begin(), p.rows.end());
    while (!m_oneSnapshot && m_pageUse.size() >= CachedPages)
        m_pages.remove(m_pageUse.takeFirst());
    m_pageUse.append(pageNo);
    return m_pages.insert(pageNo, std::move(p)).value();
}

QVariant PagedListModel::value(int row, const QString &field) const
{
    if (!m_open || row < 0 || row >= m_rowCount)
        return {};
    const Page &p = page(row / PageSize);
    const int r = row % PageSize;
    const int i = p.fieldIndex.value(field.toLower(), -1);
    if (r >= p.rows.size() || i < 0)
        return {};
    return p.rows[r][i];
}

void PagedListModel::forEachRow(const std::function<void(const QVariantList &)> &callback) const
{
    forEachRowWhile([&callback](const QVariantList &row) {
        callback(row);
        return true;
    });
}

bool PagedListModel::forEachRowWhile(
    const std::function<bool(const QVariantList &)> &callback) const
{
    if (!m_open)
        return true;
    if (m_oneSnapshot) {
        QVariantList row;
        for (int r = 0; r < m_rowCount; ++r) {
            const Page &p = m_pages[r / PageSize];
            row.clear();
            for (const ListColumn &c : m_columns) {
                const int i = p.fieldIndex.value(c.field.toLower(), -1);
                row << (i < 0 ? QVariant() : p.rows[r % PageSize][i]);
            }
            if (!callback(row))
                return false;
        }
        return true;
    }
    auto q = Db::exec(m_db, m_query.allRowsSql(), m_query.condition().values);
    const QSqlRecord rec = q.record();
    QList<int> indexes;
    for (const ListColumn &c : m_columns)
        indexes << rec.indexOf(c.field);
    QVariantList row;
    while (q.next()) {
        row.clear();
        for (int i : indexes)
            row << (i < 0 ? QVariant() : q.value(i));
        if (!callback(row))
            return false;
    }
    return true;
}

void PagedListModel::sortBy(int column, bool descending)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_sortColumn = column;
    m_query.setSort(m_columns[column].field, descending);
    if (m_open)
        refresh();
}

void PagedListModel::sort(int column, Qt::SortOrder order)
{
    sortBy(column, order == Qt::DescendingOrder);
}

int PagedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int PagedListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant PagedListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return {};
    const ListColumn &c = m_columns[index.column()];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(c.numeric() ? Qt::AlignRight | Qt::AlignVCenter
                                               : Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    QVariant v;
    try {
        v = value(index.row(), c.field);
    } catch (const DbError &e) {
        m_lastError = e.text();
        return {};
    }
    return role == Qt::EditRole ? v : QVariant(displayText(c.kind, v));
}

QVariant PagedListModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns[section].title;
    return QAbstractTableModel::headerData(section, o, role);
}
