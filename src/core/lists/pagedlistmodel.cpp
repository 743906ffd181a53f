#include "pagedlistmodel.h"

#include "core/data/database.h"

#include <QFutureWatcher>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <utility>

#include <QSqlRecord>

PagedListModel::PagedListModel(QObject *parent) : QAbstractTableModel(parent) {}

PagedListModel::~PagedListModel()
{
    stopWorkers();
    stopTotals();
}

void PagedListModel::stopWorkers()
{
    closeJumps();
    m_wanted->store(++m_generation);
    for (const StatementCancelPtr &w : std::as_const(m_workers))
        w->cancel();
    m_workers.clear();
    m_findingPage = -1;
    m_pageToFind = -1;
}

void PagedListModel::stopTotals()
{
    m_totalsWanted->store(++m_totalsGeneration);
    if (m_totalsWorker)
        m_totalsWorker->cancel();
    m_totalsWorker.reset();
}

StatementCancelPtr PagedListModel::newWorker()
{
    auto w = std::make_shared<StatementCancel>();
    m_workers << w;
    return w;
}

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
    stopWorkers();
    stopTotals();
    m_totalsPending = false;
    m_pagesPending = false;
    m_pages.clear();
    m_pageUse.clear();
    m_firstRows.clear();
    m_keys = {};
    endResetModel();
}

void PagedListModel::refresh()
{
    reread(true);
}

void PagedListModel::reread(bool withTotals)
{
    beginResetModel();
    m_open = false;
    const int countBefore = m_rowCount;
    // Sums that failed are asked again.
    withTotals = withTotals || m_oneSnapshot || !m_totalsError.isEmpty();
    const auto forgetRows = [this, &withTotals] {
        m_rowCount = 0;
        if (withTotals)
            m_totals.clear();
        m_pages.clear();
        m_pageUse.clear();
        m_firstRows.clear();
        m_keys = {};
    };
    forgetRows();
    m_lastError.clear();
    try {
        stopWorkers();
        if (withTotals) {
            stopTotals();
            m_totalsPending = false;
            m_totalsError.clear();
        }
        m_pagesPending = false;
        const auto read = [this, &withTotals, countBefore] {
            if (m_oneSnapshot) {
                readAllPages(); // one statement: one snapshot on either engine
            } else {
                readCountAndTotals(withTotals, countBefore);
                if (m_pagesInBackground && m_rowCount > 2 * m_farRows)
                    startPages();
            }
        };
        try {
            read();
        } catch (const LinkLost &) {
            // The connection went away: the next statement makes it again, and the list is
            // read once more (a second loss, or a server still gone, goes to the caller).
            forgetRows();
            read();
        }
        m_open = true;
    } catch (const DbError &) {
        m_rowCount = 0;
        stopTotals();
        m_totalsPending = false;
        m_totals.clear();
        m_pages.clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

namespace {

// What a worker needs to know whether its work is still wanted, and to stop its statement.
struct Worker
{
    std::shared_ptr<std::atomic<int>> latest; // the generation the model wants now
    int generation;
    StatementCancelPtr cancel;
    // The page finder waits while this many pages on screen are being found (none: never).
    std::shared_ptr<std::atomic<int>> jumps = {};
    bool wanted() const { return latest->load() == generation; }
    // Between rows: lets a page the operator is looking at be found first.
    void giveWay() const
    {
        while (jumps && jumps->load() > 0 && wanted())
            QThread::msleep(2);
    }
};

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

// Runs `work(db, result)` on a connection of its own (connections belong to one thread),
// closed afterwards; a database error becomes the result's `error`. Work for a list that nobody
// waits for any more (`wanted` moved on from `generation`) is not done at all, and `cancel` stops
// its statement on the server once the list is asked again.
template <typename Result, typename Work>
Result onOwnConnection(const ConnectionSpec &spec, const char *purpose, const Worker &worker, Work &&work)
{
    Result r;
    if (!worker.wanted())
        return r;
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("list-%1-%2").arg(QLatin1String(purpose)).arg(++serial);
    try {
        const Db::OwnConnection connection(name, spec);
        const QSqlDatabase db = connection.db();
        worker.cancel->arm(db);
        // Asked again before the cancel could reach this connection's statement.
        if (worker.wanted())
            work(db, r);
        worker.cancel->disarm();
    } catch (const DbError &e) {
        worker.cancel->disarm();
        r.error = e.text();
    }
    return r;
}

Totals sumOnOwnConnection(const ConnectionSpec &spec, const QString &sql, const QVariantList &values,
                          int columns, Worker worker)
{
    return onOwnConnection<Totals>(spec, "totals", worker, [&](const QSqlDatabase &db, Totals &t) {
        auto q = Db::exec(db, sql, values);
        if (q.next())
            for (int i = 0; i < columns; ++i)
                t.units << q.value(i).toLongLong();
    });
}

// The list's pages are found one list at a time, beside the footer sums.
QThreadPool &pagesPool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return pool;
}

struct FirstRows
{
    QList<QVariantList> rows; // of every page in order
    PagedListModel::KeyList keys; // or the key of every row in order
    QString error;
};

// SQLite steps through the order columns of every row and keeps every n-th (its window
// functions would first copy the rows into a temporary table); PostgreSQL numbers the rows on
// the server and sends only every n-th.
void readFirstRows(const QSqlDatabase &db, const QString &sql, const QVariantList &values, int every,
                   const Worker &worker, FirstRows &f)
{
    auto q = Db::exec(db, sql, values);
    const int columns = q.record().count();
    for (int row = 0; q.next(); ++row) {
        if (row % every != 0)
            continue;
        worker.giveWay();
        if (!worker.wanted()) {
            worker.cancel->cancel(); // the list was asked again: stop, here and on the server
            break;
        }
        QVariantList first;
        first.reserve(columns);
        for (int i = 0; i < columns; ++i)
            first << q.value(i);
        f.rows << first;
    }
}

FirstRows firstRowsOnOwnConnection(const ConnectionSpec &spec, const QString &sql,
                                   const QVariantList &values, int every, Worker worker)
{
    return onOwnConnection<FirstRows>(spec, "pages", worker, [&](const QSqlDatabase &db, FirstRows &f) {
        readFirstRows(db, sql, values, every, worker, f);
    });
}

// The pages around a far page the grid shows, found beside the page finder rather than after it.
// Its one thread stays: the connection parked there belongs to it.
QThreadPool &jumpsPool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    pool.setExpiryTimeout(-1);
    return pool;
}

// The jumps' connection of the list whose page finder runs now (`list`: PagedListModel's
// m_jumpList), opened on the jump thread as the page finder starts, so that a jump finds it
// open: on a server a new connection costs tens of milliseconds. Touched by jobs on the jump
// thread alone; never destroyed (a list closes its own).
struct ParkedConnection
{
    int list = -1;
    std::unique_ptr<Db::OwnConnection> connection;
};

ParkedConnection &parked()
{
    static auto *p = new ParkedConnection;
    return *p;
}

void park(const ConnectionSpec &spec, int list, const Worker &worker)
{
    ParkedConnection &p = parked();
    if (p.list == list && p.connection)
        return;
    p.connection.reset();
    p.list = list;
    if (!worker.wanted())
        return;
    static std::atomic<int> serial{0};
    try {
        p.connection = std::make_unique<Db::OwnConnection>(QStringLiteral("list-jumps-%1").arg(++serial), spec);
        // Its statements pass over their pages once: a small page cache does (the usual one
        // would stay in the thread's memory for nothing).
        if (spec.engine == Engine::SQLite)
            Db::exec(p.connection->db(), QStringLiteral("PRAGMA cache_size=-2048"));
    } catch (const DbError &) {
        p.connection.reset(); // a jump opens its own
    }
}

void unpark(int list)
{
    ParkedConnection &p = parked();
    if (p.list == list) {
        p.connection.reset();
        p.list = -1;
    }
}

// The first rows of the pages around a jump, on the list's parked connection.
FirstRows jumpRows(const ConnectionSpec &spec, int list, const QString &sql, const QVariantList &values,
                   const Worker &worker)
{
    FirstRows f;
    if (!worker.wanted())
        return f;
    if (list < 0) // the page finder is through: this list has no parked connection
        return firstRowsOnOwnConnection(spec, sql, values, PagedListModel::PageSize, worker);
    park(spec, list, worker);
    ParkedConnection &p = parked();
    if (!p.connection)
        return firstRowsOnOwnConnection(spec, sql, values, PagedListModel::PageSize, worker);
    const QSqlDatabase db = p.connection->db();
    try {
        worker.cancel->arm(db);
        if (worker.wanted())
            readFirstRows(db, sql, values, PagedListModel::PageSize, worker, f);
        worker.cancel->disarm();
    } catch (const DbError &e) {
        worker.cancel->disarm();
        f.error = e.text();
        unpark(list); // the next jump connects anew
    }
    return f;
}

// The key of every row in list order. A key that is neither text nor a whole number makes no
// list: the pages are then found the other way.
FirstRows keysOnOwnConnection(const ConnectionSpec &spec, const QString &sql, const QVariantList &values,
                              Worker worker)
{
    return onOwnConnection<FirstRows>(spec, "keys", worker, [&](const QSqlDatabase &db, FirstRows &f) {
        auto q = Db::exec(db, sql, values);
        for (int row = 0; q.next(); ++row) {
            if (row % PagedListModel::PageSize == 0) {
                worker.giveWay();
                if (!worker.wanted()) {
                    worker.cancel->cancel();
                    return;
                }
            }
            const QVariant key = q.value(0);
            if (row == 0)
                f.keys.numeric = key.typeId() == QMetaType::Int || key.typeId() == QMetaType::LongLong;
            if (key.isNull() || (!f.keys.numeric && key.typeId() != QMetaType::QString)) {
                f.keys = {};
                f.error = QStringLiteral("no key list");
                return;
            }
            f.keys.append(key);
        }
    });
}

// Workers start when the event loop next turns, once the grid has painted its first rows: at
// once, they would compete with the first page for the database and the processor. A worker
// for a list asked again meanwhile finds its generation gone and does nothing.
template <typename Start>
void afterPaint(QObject *context, Start &&start)
{
    QTimer::singleShot(0, context, std::forward<Start>(start));
}

} // namespace

QString PagedListModel::loadingText()
{
    return QStringLiteral("…");
}

void PagedListModel::closeJumps()
{
    if (m_jumpList < 0)
        return;
    jumpsPool().start([list = m_jumpList] { unpark(list); });
    m_jumpList = -1;
}

void PagedListModel::startPages()
{
    m_pagesPending = true;
    const int generation = m_generation;
    auto *watcher = new QFutureWatcher<FirstRows>(this);
    connect(watcher, &QFutureWatcher<FirstRows>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_generation)
            return;
        const FirstRows f = watcher->result();
        m_pagesPending = false;
        closeJumps();
        // On an error the far pages are read when asked, the slow way.
        for (int i = 0; i < f.rows.size(); ++i)
            m_firstRows.insert(i, f.rows[i]);
        if (f.error.isEmpty())
            m_keys = f.keys;
        if (m_rowCount > 0 && !m_columns.isEmpty())
            emit dataChanged(index(0, 0), index(m_rowCount - 1, int(m_columns.size()) - 1));
    });
    const StatementCancelPtr cancel = newWorker();
    static int lists = 0;
    m_jumpList = ++lists;
    afterPaint(watcher, [spec = Db::specOf(m_db), list = m_jumpList, worker = Worker{m_wanted, generation, newWorker()}] {
        jumpsPool().start([spec, list, worker] { park(spec, list, worker); });
    });
    if (m_query.hasSingleKey() && m_rowCount <= KeyListRows) {
        afterPaint(watcher, [=, spec = Db::specOf(m_db), wanted = m_wanted, jumps = m_jumps, keys = m_query.keysSql(),
                             condition = m_query.condition().values] {
            watcher->setFuture(QtConcurrent::run(&pagesPool(), keysOnOwnConnection, spec, keys, condition,
                                                 Worker{wanted, generation, cancel, jumps}));
        });
        return;
    }
    const bool onServer = Db::engineOf(m_db) == Engine::PostgreSQL;
    const QVariantList values = onServer ? m_query.condition().values + QVariantList{PageSize}
                                         : m_query.condition().values;
    const QString sql = onServer ? m_query.boundariesSql() : m_query.orderColumnsSql();
    const int every = onServer ? 1 : int(PageSize);
    afterPaint(watcher, [=, spec = Db::specOf(m_db), wanted = m_wanted, jumps = m_jumps] {
        watcher->setFuture(QtConcurrent::run(&pagesPool(), firstRowsOnOwnConnection, spec, sql, values,
                                             every, Worker{wanted, generation, cancel, jumps}));
    });
}

void PagedListModel::findPage(int pageNo) const
{
    m_pageToFind = pageNo;
    if (m_findingPage < 0)
        startFinding();
}

// Skips to the first of the pages around `m_pageToFind` from the nearer end of the list and
// steps through the order columns to the last, keeping every page's first row; the page is
// then sought from its own first row, and its neighbours are near it.
void PagedListModel::startFinding() const
{
    const int pageNo = std::exchange(m_pageToFind, -1);
    if (pageNo < 0 || m_pages.contains(pageNo) || !isFar(pageNo))
        return;
    auto *self = const_cast<PagedListModel *>(this);
    m_findingPage = pageNo;
    const int lastPage = (m_rowCount - 1) / PageSize;
    const int low = std::max(0, pageNo - PagesAroundJump);
    const int high = std::min(lastPage, pageNo + PagesAroundJump);
    const bool reversed = pageNo * PageSize > m_rowCount / 2;
    const int skipped = reversed ? m_rowCount - 1 - high * PageSize : low * PageSize;
    const QVariantList values = m_query.condition().values
                                + QVariantList{(high - low) * PageSize + 1, skipped};
    const int generation = m_generation;
    auto *watcher = new QFutureWatcher<FirstRows>(self);
    connect(watcher, &QFutureWatcher<FirstRows>::finished, self,
            [self, watcher, generation, low, high, reversed] {
                watcher->deleteLater();
                if (generation != self->m_generation)
                    return;
                self->m_findingPage = -1;
                const FirstRows f = watcher->result();
                // On an error the rows stay loading until the page finder is through.
                for (int i = 0; f.error.isEmpty() && i < f.rows.size(); ++i) {
                    const int page = reversed ? high - i : low + i;
                    if (!self->m_firstRows.contains(page))
                        self->m_firstRows.insert(page, f.rows[i]);
                }
                if (!self->m_columns.isEmpty())
                    emit self->dataChanged(
                        self->index(low * PageSize, 0),
                        self->index(std::min((high + 1) * PageSize, self->m_rowCount) - 1,
                                    int(self->m_columns.size()) - 1));
                self->startFinding();
            });
    const StatementCancelPtr cancel = self->newWorker();
    // The page finder gives way until the statement is done.
    m_jumps->fetch_add(1);
    watcher->setFuture(QtConcurrent::run(
        &jumpsPool(), [spec = Db::specOf(m_db), sql = m_query.orderColumnsAtSql(reversed, Db::engineOf(m_db)), values,
                       worker = Worker{m_wanted, generation, cancel}, jumps = m_jumps, list = m_jumpList] {
            FirstRows f = jumpRows(spec, list, sql, values, worker);
            jumps->fetch_sub(1);
            return f;
        }));
}

void PagedListModel::readTotals(const QStringList &summed, const QVariantList &values)
{
    ++m_totalsReads;
    auto q = Db::exec(m_db, m_query.sumSql(summed, Db::engineOf(m_db)), values);
    if (q.next()) {
        for (int i = 0; i < summed.size(); ++i)
            m_totals.insert(summed[i].toLower(), Money::fromUnits(q.value(i).toLongLong()));
    }
}

void PagedListModel::startTotals(const QStringList &summed, const QVariantList &values)
{
    ++m_totalsReads;
    m_totalsPending = true;
    const int generation = m_totalsGeneration;
    auto *watcher = new QFutureWatcher<Totals>(this);
    connect(watcher, &QFutureWatcher<Totals>::finished, this, [this, watcher, summed, generation] {
        watcher->deleteLater();
        if (generation != m_totalsGeneration)
            return; // the list was asked again meanwhile
        m_totalsWorker.reset();
        const Totals t = watcher->result();
        m_totalsPending = false;
        m_totalsError = t.error;
        for (int i = 0; i < summed.size() && i < t.units.size(); ++i)
            m_totals.insert(summed[i].toLower(), Money::fromUnits(t.units[i]));
        emit totalsChanged();
    });
    const QString sql = m_query.sumSql(summed, Db::engineOf(m_db));
    m_totalsWorker = std::make_shared<StatementCancel>();
    const StatementCancelPtr cancel = m_totalsWorker;
    afterPaint(watcher, [=, spec = Db::specOf(m_db), wanted = m_totalsWanted] {
        watcher->setFuture(QtConcurrent::run(&totalsPool(), sumOnOwnConnection, spec, sql, values,
                                             int(summed.size()), Worker{wanted, generation, cancel}));
    });
}

void PagedListModel::readCountAndTotals(bool &withTotals, int countBefore)
{
    const QVariantList &values = m_query.condition().values;
    m_rowCount = Db::scalar(m_db, m_query.countSql(), values).toInt();
    m_query.setWalkOrder(m_rowCount > WalkOrderRows);
    if (!withTotals && m_rowCount == countBefore)
        return; // the same rows in another order: the footer stands
    if (!withTotals) {
        // Rows came or went since the sums were taken: they are taken again.
        withTotals = true;
        stopTotals();
        m_totalsPending = false;
        m_totalsError.clear();
        m_totals.clear();
    }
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
    const int known = nearKnownPage(pageNo);
    if (pageNo * PageSize < m_keys.size())
        readByKeys(pageNo);
    else if (known >= 0)
        readFrom(known, pageNo);
    else
        readByOffset(pageNo);
    return m_pages.find(pageNo).value();
}

int PagedListModel::nearKnownPage(int pageNo) const
{
    auto it = m_firstRows.upperBound(pageNo);
    if (it == m_firstRows.begin())
        return -1;
    --it;
    return pageNo - it.key() <= NearPages ? it.key() : -1;
}

bool PagedListModel::isFar(int pageNo) const
{
    const int first = pageNo * PageSize;
    return std::min(first, m_rowCount - first) > m_farRows && nearKnownPage(pageNo) < 0;
}

void PagedListModel::noteFirstRow(int pageNo, const QHash<QString, int> &fieldIndex,
                                  const QVariantList &row) const
{
    if (m_firstRows.contains(pageNo) || row.isEmpty())
        return;
    QVariantList first;
    for (const QString &c : m_query.orderColumns()) {
        const int i = fieldIndex.value(c.toLower(), -1);
        if (i < 0)
            return; // not an output column: this list is read by OFFSET
        first << row[i];
    }
    m_firstRows.insert(pageNo, first);
}

void PagedListModel::keep(int pageNo, Page &&p) const
{
    if (!p.rows.isEmpty())
        noteFirstRow(pageNo, p.fieldIndex, p.rows.first());
    m_pages.remove(pageNo);
    m_pageUse.removeOne(pageNo);
    while (!m_oneSnapshot && m_pageUse.size() >= CachedPages)
        m_pages.remove(m_pageUse.takeFirst());
    m_pageUse.append(pageNo);
    m_pages.insert(pageNo, std::move(p));
}

namespace {

QHash<QString, int> fieldIndexOf(const QSqlRecord &rec)
{
    QHash<QString, int> index;
    for (int i = 0; i < rec.count(); ++i)
        index.insert(rec.fieldName(i).toLower(), i);
    return index;
}

void appendRows(Db::Query &q, QList<QVariantList> &rows)
{
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << q.value(i);
        rows << row;
    }
}

} // namespace

// Pages knownPage..pageNo in one go: the rows from the known first row on, up to the end of
// the page asked for, and one more, which is the first row of the next page (scrolling on
// then seeks from exactly there). A nullable sort column splits the list in two regions, read
// in turn.
void PagedListModel::readFrom(int knownPage, int pageNo) const
{
    using From = ListQuery::SeekFrom;
    const QVariantList first = m_firstRows.value(knownPage);
    const int wanted = std::min((pageNo - knownPage + 1) * PageSize + 1, m_rowCount - knownPage * PageSize);
    QList<QVariantList> rows;
    QHash<QString, int> fieldIndex;
    auto read = [&](From from, const QVariantList &orderValues) {
        if (rows.size() >= wanted)
            return;
        QVariantList values = m_query.condition().values + m_query.seekValues(from, orderValues);
        values << int(wanted - rows.size());
        auto q = Db::exec(m_db, m_query.seekSql(from), values);
        if (fieldIndex.isEmpty())
            fieldIndex = fieldIndexOf(q.record());
        appendRows(q, rows);
    };
    if (!m_query.sortMayBeNull()) {
        read(From::Row, first);
    } else {
        const bool nullsFirst = m_query.nullsFirst(Db::engineOf(m_db));
        if (first.first().isNull()) {
            read(From::NullRow, first);
            if (nullsFirst)
                read(From::ValuesStart, {});
        } else {
            read(From::Row, first);
            if (!nullsFirst)
                read(From::NullsStart, {});
        }
    }
    const int next = (pageNo - knownPage + 1) * PageSize;
    if (rows.size() > next)
        noteFirstRow(pageNo + 1, fieldIndex, rows[next]);
    for (int p = knownPage; p <= pageNo; ++p) {
        Page page;
        page.fieldIndex = fieldIndex;
        page.rows = rows.mid((p - knownPage) * PageSize, PageSize);
        keep(p, std::move(page));
    }
}

// Before anything near is known: skip rows with OFFSET from the nearer end of the list. Pages
// in the second half are read backwards from the end, so the database only orders the rows
// after them.
void PagedListModel::readByOffset(int pageNo) const
{
    QVariantList values = m_query.condition().values;
    const int first = pageNo * PageSize;
    const int count = std::min(PageSize, m_rowCount - first);
    const bool reversed = first > m_rowCount / 2;
    if (reversed)
        values << count << m_rowCount - first - count;
    else
        values << PageSize + 1 << first; // and the next page's first row
    auto q = Db::exec(m_db, m_query.pageSql(reversed), values);
    Page p;
    p.fieldIndex = fieldIndexOf(q.record());
    appendRows(q, p.rows);
    if (reversed)
        std::reverse(p.rows.begin(), p.rows.end());
    if (p.rows.size() > PageSize) {
        noteFirstRow(pageNo + 1, p.fieldIndex, p.rows.constLast());
        p.rows.removeLast();
    }
    keep(pageNo, std::move(p));
}

QVariant PagedListModel::KeyList::at(qsizetype i) const
{
    const qsizetype from = i == 0 ? 0 : ends[i - 1];
    const QByteArray k = text.mid(from, ends[i] - from);
    return numeric ? QVariant(k.toLongLong()) : QVariant(QString::fromUtf8(k));
}

void PagedListModel::KeyList::append(const QVariant &key)
{
    text += numeric ? QByteArray::number(key.toLongLong()) : key.toString().toUtf8();
    ends << text.size();
}

// A page from its rows' keys: a few index lookups, whatever the list is sorted by. A row gone
// since the keys were noted leaves its place blank until the list is asked again.
void PagedListModel::readByKeys(int pageNo) const
{
    static_assert(ListQuery::KeysPerRead == PageSize);
    const int first = pageNo * PageSize;
    const int count = int(std::min<qsizetype>(PageSize, m_keys.size() - first));
    QVariantList values;
    QHash<QString, int> place;
    for (int i = 0; i < count; ++i) {
        const QVariant key = m_keys.at(first + i);
        place.insert(key.toString(), i);
        values << key;
    }
    const QVariant none = m_keys.numeric ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(QMetaType::fromType<QString>());
    while (values.size() < PageSize)
        values << none;
    auto q = Db::exec(m_db, m_query.byKeysSql(), values);
    Page p;
    p.fieldIndex = fieldIndexOf(q.record());
    const int keyColumn = p.fieldIndex.value(m_query.key().value(0).toLower(), -1);
    QList<QVariantList> rows;
    appendRows(q, rows);
    QList<QVariantList> placed(count);
    for (QVariantList &r : rows) {
        const int at = keyColumn < 0 ? -1 : place.value(r[keyColumn].toString(), -1);
        if (at >= 0)
            placed[at] = std::move(r);
    }
    p.rows = std::move(placed);
    keep(pageNo, std::move(p));
}

QVariant PagedListModel::value(int row, const QString &field) const
{
    if (!m_open || row < 0 || row >= m_rowCount)
        return {};
    const Page &p = page(row / PageSize);
    const int r = row % PageSize;
    const int i = p.fieldIndex.value(field.toLower(), -1);
    if (r >= p.rows.size() || i < 0 || i >= p.rows[r].size())
        return {}; // past the end, or a row gone since its page's keys were noted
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
        reread(false);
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
    const int pageNo = index.row() / PageSize;
    if (m_pagesPending && !m_pages.contains(pageNo) && isFar(pageNo)) {
        findPage(pageNo);
        return role == Qt::DisplayRole ? QVariant(loadingText()) : QVariant();
    }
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
