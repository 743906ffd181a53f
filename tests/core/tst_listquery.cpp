// List queries on both engines: search conditions find literally what was typed, date ranges
// take whole days, the paged model shows every row exactly once in any sort order with exact
// footer totals, and the year and month lists of bill lists give the right periods.
#include "core/data/database.h"
#include "core/data/dialect.h"
#include "core/lists/condition.h"
#include "core/lists/listquery.h"
#include "core/lists/pagedlistmodel.h"
#include "core/lists/period.h"
#include "core/util/money.h"
#include "testdb.h"

#include <QFutureWatcher>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlError>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>

namespace {

const char *engineName(Engine e)
{
    return e == Engine::PostgreSQL ? "postgresql" : "sqlite";
}

// ---- rows for the search conditions -------------------------------------------------------

// A 500-character value full of characters LIKE treats specially, and one that only a
// wildcard reading of it would match.
QString longValue()
{
    return QStringLiteral("a%b_c'd\\").repeated(63).left(500);
}

QString longWildcardTwin()
{
    QString s = longValue();
    s.replace(QLatin1Char('%'), QLatin1Char('x'));
    s.replace(QLatin1Char('_'), QLatin1Char('y'));
    return s;
}

QStringList goodsNames()
{
    return {
        QStringLiteral("O'Brien"),       QStringLiteral("OBrien"),
        QStringLiteral("50%折扣"),       QStringLiteral("50元折扣"),
        QStringLiteral("A_B"),           QStringLiteral("AxB"),
        QStringLiteral("C\\D"),          QStringLiteral("CD"),
        QStringLiteral("x;--y"),         QStringLiteral("x;y"),
        QStringLiteral("say \"hi\""),    QStringLiteral("say hi"),
        QStringLiteral("Summer Dress"),  QStringLiteral("SUMMER DRESS"),
        QStringLiteral("summer dress"),  QStringLiteral("100%"),
        QStringLiteral("100"),           QStringLiteral("%_\\"),
        QStringLiteral("\\%"),           longValue(),
        longWildcardTwin(),              QStringLiteral("红色连衣裙"),
    };
}

// ---- rows for the paged model ---------------------------------------------------------------

constexpr int BillCount = 4321; // 22 pages, more than the model keeps, the last one partial

struct Bill
{
    int id;
    QString code;
    int grp;
    int qty;
    Money amount;
    QDateTime at;
};

const QList<Bill> &bills()
{
    static const QList<Bill> list = [] {
        QList<Bill> l;
        const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
        for (int i = 1; i <= BillCount; ++i) {
            l.append({i, QStringLiteral("K%1").arg(i % 50, 3, 10, QLatin1Char('0')), i % 7,
                      (i * 37) % 101 - 20,
                      // 997 different amounts with four decimals, negative ones too: many ties.
                      Money::fromUnits(qint64((i * 7919) % 997) * 12345 - 3000000),
                      start.addSecs(qint64(i) * 7200 + i)});
        }
        return l;
    }();
    return list;
}

// A text column without a value on every third bill, with many ties: sorting by it splits the
// list into the rows without a value and those with one.
QVariant noteOf(int id)
{
    return id % 3 == 0 ? QVariant() : QVariant(QStringLiteral("N%1").arg(id % 13, 2, 10, QLatin1Char('0')));
}

QString stamp(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QList<ListColumn> billColumns()
{
    return {
        {QStringLiteral("ID"), QStringLiteral("序号"), ColumnKind::Integer},
        {QStringLiteral("Code"), QStringLiteral("货号"), ColumnKind::Text},
        {QStringLiteral("Grp"), QString(), ColumnKind::Integer},
        {QStringLiteral("Qty"), QStringLiteral("数量"), ColumnKind::Integer, 80, true},
        {QStringLiteral("Amount"), QStringLiteral("金额"), ColumnKind::Money, 100, true},
        {QStringLiteral("BillDate"), QStringLiteral("日期"), ColumnKind::DateTime},
    };
}

ListQuery billQuery()
{
    return ListQuery(QStringLiteral("SELECT ID, Code, Grp, Qty, Amount, BillDate FROM Bills"),
                     {QStringLiteral("ID")});
}

// The conditions the footer and export tests use, with the same rule in C++.
struct Filter
{
    Condition condition;
    std::function<bool(const Bill &)> keeps;
};

Filter billFilter(Engine engine, const QString &name)
{
    if (name == QLatin1String("one group"))
        return {Condition::equals(QStringLiteral("Grp"), 3), [](const Bill &b) { return b.grp == 3; }};
    if (name == QLatin1String("february"))
        return {Condition::dateRange(engine, QStringLiteral("BillDate"), QDate(2024, 2, 1),
                                     QDate(2024, 2, 29)),
                [](const Bill &b) {
                    return b.at.date() >= QDate(2024, 2, 1) && b.at.date() <= QDate(2024, 2, 29);
                }};
    if (name == QLatin1String("code contains"))
        return {Condition::contains(engine, QStringLiteral("Code"), QStringLiteral("k01")),
                [](const Bill &b) { return b.code.startsWith(QLatin1String("K01")); }};
    if (name == QLatin1String("combined"))
        return {Condition::in(QStringLiteral("Grp"), {1, 4})
                    && Condition::contains(engine, QStringLiteral("Code"), QStringLiteral("2")),
                [](const Bill &b) {
                    return (b.grp == 1 || b.grp == 4) && b.code.contains(QLatin1Char('2'));
                }};
    if (name == QLatin1String("nothing"))
        return {Condition::equals(QStringLiteral("Grp"), 99), [](const Bill &) { return false; }};
    return {Condition(), [](const Bill &) { return true; }};
}

} // namespace

class TstListQuery : public QObject
{
    Q_OBJECT

private slots:
    // Every test runs once per engine this run covers.
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void initTestCase();
    void cleanupTestCase();

    void search_data();
    void search();
    void dateRange_data();
    void dateRange();
    void combinedKeepsValueOrder();

    void valuesOnPages_data();
    void valuesOnPages();
    void sortedRowsComplete_data();
    void sortedRowsComplete();
    void footerTotals_data();
    void footerTotals();
    void forEachRowInOrder_data();
    void forEachRowInOrder();
    void refreshAfterChange();
    void footerExactAtAnySize();
    void totalsInBackground();
    void pagesInAnyOrder_data();
    void pagesInAnyOrder();
    void keyedPageKeepsPlaces();
    void sortKeepsFooter_data();
    void sortKeepsFooter();
    void jumpFindsItsPage_data();
    void jumpFindsItsPage();
    void workerStoppedOnServer_data();
    void workerStoppedOnServer();
    void brokenStatement_data();
    void brokenStatement();
    void brokenSortReportsOnFetch();

    void currentMonth_data();
    void currentMonth();
    void yearItem_data();
    void yearItem();
    void monthItem_data();
    void monthItem();
    void yearThenMonth_data();
    void yearThenMonth();
    void everyListedItemIsUnderstood();

private:
    QSqlDatabase db(Engine e);
    static void createTables(const QSqlDatabase &db, Engine e);
    void openBills(PagedListModel &m, Engine e);
    static QList<int> idsOf(const QSqlDatabase &db, const ListQuery &q);

    std::unique_ptr<TestHome> m_home;
    std::map<int, std::unique_ptr<TestDb::Scratch>> m_dbs;
};

void TstListQuery::initTestCase()
{
    m_home = std::make_unique<TestHome>();
}

void TstListQuery::cleanupTestCase()
{
    m_dbs.clear();
    m_home.reset();
}

// One database per engine for the whole run; the tests that change rows undo their changes.
QSqlDatabase TstListQuery::db(Engine e)
{
    std::unique_ptr<TestDb::Scratch> &s = m_dbs[int(e)];
    if (!s) {
        s = std::make_unique<TestDb::Scratch>(e, QStringLiteral("listquery_%1").arg(engineName(e)));
        createTables(s->db(), e);
    }
    return s->db();
}

void TstListQuery::createTables(const QSqlDatabase &db, Engine e)
{
    using Dialect::ColType;
    Db::execScript(db, {
        QStringLiteral("CREATE TABLE Goods (ID INTEGER PRIMARY KEY, %1)")
            .arg(Dialect::columnDdl(e, QStringLiteral("Name"), ColType::Text, 0)),
        QStringLiteral("CREATE TABLE Moments (ID INTEGER PRIMARY KEY, %1)")
            .arg(Dialect::columnDdl(e, QStringLiteral("At"), ColType::DateTime, 0)),
        QStringLiteral("CREATE TABLE Bills (ID INTEGER PRIMARY KEY, %1, %2, %3, %4, %5, %6)")
            .arg(Dialect::columnDdl(e, QStringLiteral("Code"), ColType::Text, 20),
                 Dialect::columnDdl(e, QStringLiteral("Grp"), ColType::Integer, 0),
                 Dialect::columnDdl(e, QStringLiteral("Qty"), ColType::Integer, 0),
                 Dialect::columnDdl(e, QStringLiteral("Amount"), ColType::Money, 0),
                 Dialect::columnDdl(e, QStringLiteral("BillDate"), ColType::DateTime, 0),
                 Dialect::columnDdl(e, QStringLiteral("Note"), ColType::Text, 10)),
    });

    const QStringList names = goodsNames();
    for (int i = 0; i < names.size(); ++i)
        Db::exec(db, QStringLiteral("INSERT INTO Goods (ID, Name) VALUES (?, ?)"), {i + 1, names[i]});

    const QList<QDateTime> moments = {
        QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)), // 1: the day before
        QDateTime(QDate(2024, 2, 1), QTime(0, 0, 0)),     // 2: first moment of the first day
        QDateTime(QDate(2024, 2, 15), QTime(12, 0, 0)),   // 3
        QDateTime(QDate(2024, 2, 29), QTime(0, 0, 0)),    // 4: the last day
        QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)), // 5: its last second
        QDateTime(QDate(2024, 3, 1), QTime(0, 0, 0)),     // 6: the next day
        QDateTime(QDate(2024, 12, 31), QTime(18, 30, 0)), // 7
        QDateTime(QDate(2025, 1, 1), QTime(0, 0, 1)),     // 8
    };
    for (int i = 0; i < moments.size(); ++i)
        Db::exec(db, QStringLiteral("INSERT INTO Moments (ID, At) VALUES (?, ?)"),
                 {i + 1, Dialect::dateTime(e, moments[i])});
    Db::exec(db, QStringLiteral("INSERT INTO Moments (ID, At) VALUES (9, NULL)"));

    Transaction t(db);
    QSqlQuery ins(db);
    if (!ins.prepare(QStringLiteral("INSERT INTO Bills (ID, Code, Grp, Qty, Amount, BillDate)"
                                    " VALUES (?, ?, ?, ?, ?, ?)")))
        throw DbError(ins.lastError().text());
    for (const Bill &b : bills()) {
        ins.addBindValue(b.id);
        ins.addBindValue(b.code);
        ins.addBindValue(b.grp);
        ins.addBindValue(b.qty);
        ins.addBindValue(Dialect::money(e, b.amount));
        ins.addBindValue(Dialect::dateTime(e, b.at));
        if (!ins.exec())
            throw DbError(ins.lastError().text());
    }
    QSqlQuery note(db);
    if (!note.prepare(QStringLiteral("UPDATE Bills SET Note = ? WHERE ID = ?")))
        throw DbError(note.lastError().text());
    for (const Bill &b : bills()) {
        note.addBindValue(noteOf(b.id).isNull() ? QVariant(QMetaType::fromType<QString>()) : noteOf(b.id));
        note.addBindValue(b.id);
        if (!note.exec())
            throw DbError(note.lastError().text());
    }
    t.commit();
}

QList<int> TstListQuery::idsOf(const QSqlDatabase &db, const ListQuery &q)
{
    QList<int> ids;
    auto r = Db::exec(db, q.allRowsSql(), q.condition().values);
    while (r.next())
        ids << r.value(0).toInt();
    return ids;
}

void TstListQuery::openBills(PagedListModel &m, Engine e)
{
    m.setDatabase(db(e));
    m.setColumns(billColumns());
    m.query() = billQuery();
}

// ---- conditions -----------------------------------------------------------------------------

void TstListQuery::search_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("expected"); // names, in ID order

    const QString all = QStringLiteral("*");
    struct Case
    {
        const char *name;
        const char *how;
        const char *column;
        QVariantList values;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"contains quote", "contains", "Name", {"'"},
         {"O'Brien", longValue(), longWildcardTwin()}},
        {"contains name with quote", "contains", "Name", {"O'Brien"}, {"O'Brien"}},
        {"contains percent text", "contains", "Name", {"50%折"}, {"50%折扣"}},
        {"contains lone percent", "contains", "Name", {"%"},
         {"50%折扣", "100%", "%_\\", "\\%", longValue()}},
        {"contains underscore text", "contains", "Name", {"A_B"}, {"A_B"}},
        {"contains lone underscore", "contains", "Name", {"_"}, {"A_B", "%_\\", longValue()}},
        {"contains backslash text", "contains", "Name", {"C\\D"}, {"C\\D"}},
        {"contains lone backslash", "contains", "Name", {"\\"},
         {"C\\D", "%_\\", "\\%", longValue(), longWildcardTwin()}},
        {"contains backslash percent", "contains", "Name", {"\\%"}, {"\\%"}},
        {"contains comment dashes", "contains", "Name", {";--"}, {"x;--y"}},
        {"contains double quotes", "contains", "Name", {"\"hi\""}, {"say \"hi\""}},
        {"contains 500 characters", "contains", "Name", {longValue()}, {longValue()}},
        {"contains ignores case (lower)", "contains", "Name", {"summer"},
         {"Summer Dress", "SUMMER DRESS", "summer dress"}},
        {"contains ignores case (mixed)", "contains", "Name", {"DrEsS"},
         {"Summer Dress", "SUMMER DRESS", "summer dress"}},
        {"contains chinese", "contains", "Name", {"折扣"}, {"50%折扣", "50元折扣"}},
        {"contains nothing typed", "contains", "Name", {""}, {all}},
        {"contains no match", "contains", "Name", {"不存在"}, {}},
        {"equals exact text only", "equals", "Name", {"summer dress"}, {"summer dress"}},
        {"equals quote", "equals", "Name", {"O'Brien"}, {"O'Brien"}},
        {"equals percent is literal", "equals", "Name", {"100%"}, {"100%"}},
        {"equals number", "equals", "ID", {5}, {"A_B"}},
        {"equals no match", "equals", "Name", {"A%"}, {}},
        {"in numbers", "in", "ID", {3, 5, 999}, {"50%折扣", "A_B"}},
        {"in texts", "in", "Name", {"CD", "A_B", "'"}, {"A_B", "CD"}},
        {"in one", "in", "Name", {"x;--y"}, {"x;--y"}},
        {"in empty list", "in", "ID", {}, {}},
    };
    for (const Case &c : cases) {
        QTest::addRow("%s", c.name) << QString::fromLatin1(c.how) << QString::fromLatin1(c.column)
                                    << c.values << c.expected;
    }
}

void TstListQuery::search()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, how);
    QFETCH(QString, column);
    QFETCH(QVariantList, values);
    QFETCH(QStringList, expected);

    const Engine e = Engine(engine);
    Condition c;
    if (how == QLatin1String("contains"))
        c = Condition::contains(e, column, values.value(0).toString());
    else if (how == QLatin1String("equals"))
        c = Condition::equals(column, values.value(0));
    else
        c = Condition::in(column, values);
    if (expected == QStringList{QStringLiteral("*")})
        expected = goodsNames();

    ListQuery q(QStringLiteral("SELECT Name, ID FROM Goods"), {QStringLiteral("ID")});
    q.setCondition(c);
    QStringList found;
    auto r = Db::exec(db(e), q.allRowsSql(), q.condition().values);
    while (r.next())
        found << r.value(0).toString();
    QCOMPARE(found, expected);
    // The count the model shows agrees with the rows.
    QCOMPARE(Db::scalar(db(e), q.countSql(), q.condition().values).toInt(), expected.size());
}

void TstListQuery::dateRange_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QList<int>>("expected");

    QTest::addRow("february, times on the last day count")
        << QDate(2024, 2, 1) << QDate(2024, 2, 29) << QList<int>{2, 3, 4, 5};
    QTest::addRow("one day") << QDate(2024, 2, 29) << QDate(2024, 2, 29) << QList<int>{4, 5};
    QTest::addRow("day before") << QDate(2024, 1, 31) << QDate(2024, 1, 31) << QList<int>{1};
    QTest::addRow("over the year end")
        << QDate(2024, 12, 31) << QDate(2025, 1, 1) << QList<int>{7, 8};
    QTest::addRow("day without rows") << QDate(2024, 2, 28) << QDate(2024, 2, 28) << QList<int>{};
    QTest::addRow("reversed range") << QDate(2024, 2, 29) << QDate(2024, 2, 1) << QList<int>{};
}

void TstListQuery::dateRange()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<int>, expected);

    const Engine e = Engine(engine);
    ListQuery q(QStringLiteral("SELECT ID, At FROM Moments"), {QStringLiteral("ID")});
    q.setCondition(Condition::dateRange(e, QStringLiteral("At"), from, to));
    QCOMPARE(idsOf(db(e), q), expected);
}

void TstListQuery::combinedKeepsValueOrder()
{
    QFETCH_GLOBAL(int, engine);
    const Engine e = Engine(engine);

    const Condition a = Condition::in(QStringLiteral("ID"), {1, 5, 6, 13, 14, 15});
    const Condition b = Condition::contains(e, QStringLiteral("Name"), QStringLiteral("b"));
    const Condition c = Condition::equals(QStringLiteral("ID"), 5);

    const Condition ab = a && b;
    QCOMPARE(ab.values, a.values + b.values);
    const Condition abc = ab && c;
    QCOMPARE(abc.values, a.values + b.values + c.values);
    QCOMPARE((a && (b && c)).values, abc.values);

    // An empty side leaves the other unchanged.
    const Condition none;
    QCOMPARE((none && b).sql, b.sql);
    QCOMPARE((none && b).values, b.values);
    QCOMPARE((b && none).sql, b.sql);
    QCOMPARE((b && none).values, b.values);
    QVERIFY((none && none).isEmpty());

    // The database sees each value in its place.
    ListQuery q(QStringLiteral("SELECT ID, Name FROM Goods"), {QStringLiteral("ID")});
    q.setCondition(ab);
    QCOMPARE(idsOf(db(e), q), QList<int>({1, 5, 6}));
    q.setCondition(abc);
    QCOMPARE(idsOf(db(e), q), QList<int>({5}));
    q.setCondition(b && a);
    QCOMPARE(idsOf(db(e), q), QList<int>({1, 5, 6}));
    q.setCondition(Condition::in(QStringLiteral("ID"), {}) && b);
    QCOMPARE(idsOf(db(e), q), QList<int>());
}

// ---- the paged model ------------------------------------------------------------------------

void TstListQuery::valuesOnPages_data()
{
    QTest::addColumn<int>("row");
    QTest::addRow("first row") << 0;
    QTest::addRow("end of first page") << PagedListModel::PageSize - 1;
    QTest::addRow("start of second page") << PagedListModel::PageSize;
    QTest::addRow("middle") << BillCount / 2;
    QTest::addRow("start of last page")
        << (BillCount / PagedListModel::PageSize) * PagedListModel::PageSize;
    QTest::addRow("last row") << BillCount - 1;
}

void TstListQuery::valuesOnPages()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(int, row);
    const Engine e = Engine(engine);

    PagedListModel m;
    openBills(m, e);
    QVERIFY(!m.isOpen());
    QCOMPARE(m.rowCount(), 0);
    m.refresh();
    QVERIFY(m.isOpen());
    QCOMPARE(m.rowCount(), BillCount);
    QCOMPARE(m.columnCount(), 6);

    // Key order: row r is the bill with ID r + 1.
    const Bill &b = bills().at(row);
    QCOMPARE(m.value(row, QStringLiteral("ID")).toInt(), b.id);
    QCOMPARE(m.value(row, QStringLiteral("code")).toString(), b.code); // any case of the name
    QCOMPARE(m.value(row, QStringLiteral("Grp")).toInt(), b.grp);
    QCOMPARE(m.value(row, QStringLiteral("Qty")).toInt(), b.qty);
    QCOMPARE(Money::fromVariant(m.value(row, QStringLiteral("Amount"))).units(), b.amount.units());
    QCOMPARE(stamp(Dialect::toDateTime(m.value(row, QStringLiteral("BillDate")))), stamp(b.at));

    // What the grid shows.
    QCOMPARE(m.data(m.index(row, 4)).toString(), b.amount.toString(2));
    QCOMPARE(m.data(m.index(row, 5)).toString(), stamp(b.at));
    QCOMPARE(m.data(m.index(row, 4), Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(m.headerData(4, Qt::Horizontal).toString(), QStringLiteral("金额"));

    // Outside the rows and unknown fields give nothing.
    QVERIFY(!m.value(BillCount, QStringLiteral("ID")).isValid());
    QVERIFY(!m.value(-1, QStringLiteral("ID")).isValid());
    QVERIFY(!m.value(row, QStringLiteral("NoSuchField")).isValid());
    QVERIFY(m.lastError().isEmpty());
}

void TstListQuery::sortedRowsComplete_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("descending");
    const char *fields[] = {"Grp", "Code", "Amount", "Qty", "BillDate", "ID"};
    for (const char *f : fields) {
        for (bool desc : {false, true}) {
            QTest::addRow("%s %s", f, desc ? "descending" : "ascending")
                << QString::fromLatin1(f) << desc;
        }
    }
}

void TstListQuery::sortedRowsComplete()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, field);
    QFETCH(bool, descending);
    const Engine e = Engine(engine);

    // The expected order: by the field, ties by the key ascending.
    auto less = [&](const Bill &a, const Bill &b) {
        std::partial_ordering o = std::partial_ordering::equivalent;
        if (field == QLatin1String("Grp"))
            o = a.grp <=> b.grp;
        else if (field == QLatin1String("Code"))
            o = a.code.compare(b.code) <=> 0;
        else if (field == QLatin1String("Amount"))
            o = a.amount <=> b.amount;
        else if (field == QLatin1String("Qty"))
            o = a.qty <=> b.qty;
        else if (field == QLatin1String("BillDate"))
            o = a.at < b.at ? std::partial_ordering::less
                : b.at < a.at ? std::partial_ordering::greater
                              : std::partial_ordering::equivalent;
        else
            o = a.id <=> b.id;
        if (o != 0)
            return descending ? o > 0 : o < 0;
        return a.id < b.id;
    };
    QList<Bill> sorted = bills();
    std::sort(sorted.begin(), sorted.end(), less);
    QList<int> expected;
    for (const Bill &b : sorted)
        expected << b.id;

    PagedListModel m;
    openBills(m, e);
    m.refresh();
    const int column = m.columnOf(field);
    QVERIFY(column >= 0);
    m.sortBy(column, descending); // an open model fetches again
    QCOMPARE(m.sortColumn(), column);
    QCOMPARE(m.sortDescending(), descending);
    QCOMPARE(m.rowCount(), BillCount);

    // Every row through the pages, which the model fetches and forgets as it goes.
    QList<int> shown;
    for (int r = 0; r < m.rowCount(); ++r)
        shown << m.value(r, QStringLiteral("ID")).toInt();
    QCOMPARE(shown, expected);
    // Going back to an early page after the cache moved on still gives the same rows.
    QCOMPARE(m.value(5, QStringLiteral("ID")).toInt(), expected.at(5));
    // The grid's own sort does the same.
    m.sort(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    QCOMPARE(m.value(BillCount - 1, QStringLiteral("ID")).toInt(), expected.constLast());
}

void TstListQuery::footerTotals_data()
{
    QTest::addColumn<QString>("filter");
    const char *filters[] = {"all", "one group", "february", "code contains", "combined", "nothing"};
    for (const char *f : filters)
        QTest::addRow("%s", f) << QString::fromLatin1(f);
}

void TstListQuery::footerTotals()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, filter);
    const Engine e = Engine(engine);

    const Filter f = billFilter(e, filter);
    int count = 0;
    Money qty;
    Money amount;
    for (const Bill &b : bills()) {
        if (f.keeps(b)) {
            ++count;
            qty += Money::fromInt(b.qty);
            amount += b.amount;
        }
    }

    PagedListModel m;
    openBills(m, e);
    m.query().setCondition(f.condition);
    m.refresh();
    QCOMPARE(m.rowCount(), count);
    QCOMPARE(m.total(QStringLiteral("Qty")).units(), qty.units());
    QCOMPARE(m.total(QStringLiteral("Amount")).units(), amount.units());
    QCOMPARE(m.total(QStringLiteral("amount")).units(), amount.units());
    // Columns that are not summed have no total.
    QCOMPARE(m.total(QStringLiteral("ID")).units(), 0);
    // Sorting does not change the totals.
    m.sortBy(m.columnOf(QStringLiteral("Amount")), true);
    QCOMPARE(m.total(QStringLiteral("Amount")).units(), amount.units());
    QCOMPARE(m.rowCount(), count);

    // A report's snapshot takes the count and the totals from the rows it keeps: the same.
    PagedListModel kept;
    openBills(kept, e);
    kept.query().setCondition(f.condition);
    kept.setOneSnapshot(true);
    kept.refresh();
    QCOMPARE(kept.rowCount(), count);
    QCOMPARE(kept.total(QStringLiteral("Qty")).units(), qty.units());
    QCOMPARE(kept.total(QStringLiteral("Amount")).units(), amount.units());
    QCOMPARE(kept.total(QStringLiteral("ID")).units(), 0);
    // Long lists walk the sort order and test the condition on each row: the same rows, in
    // the same order, as pages the condition picks.
    ListQuery q = billQuery();
    q.setCondition(f.condition);
    q.setSort(QStringLiteral("Amount"), true);
    auto ids = [&](bool walk) {
        q.setWalkOrder(walk);
        QList<int> out;
        auto r = Db::exec(db(e), q.pageSql(), q.condition().values + QVariantList{BillCount, 0});
        while (r.next())
            out << r.value(0).toInt();
        return out;
    };
    QCOMPARE(ids(true).size(), count);
    QCOMPARE(ids(true), ids(false));
}

void TstListQuery::forEachRowInOrder_data()
{
    QTest::addColumn<QString>("filter");
    for (const char *f : {"all", "combined", "nothing"})
        QTest::addRow("%s", f) << QString::fromLatin1(f);
}

void TstListQuery::forEachRowInOrder()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, filter);
    const Engine e = Engine(engine);

    const Filter f = billFilter(e, filter);
    QList<Bill> expected;
    for (const Bill &b : bills()) {
        if (f.keeps(b))
            expected << b;
    }
    // Sorted by quantity, highest first, ties by the key.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Bill &a, const Bill &b) { return a.qty > b.qty; });

    PagedListModel m;
    openBills(m, e);
    int calls = 0;
    m.forEachRow([&](const QVariantList &) { ++calls; });
    QCOMPARE(calls, 0); // a closed model has no rows

    m.query().setCondition(f.condition);
    m.sortBy(m.columnOf(QStringLiteral("Qty")), true);
    m.refresh();
    QList<QVariantList> rows;
    m.forEachRow([&](const QVariantList &r) { rows << r; });
    QCOMPARE(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantList &r = rows[i];
        const Bill &b = expected[i];
        // Values in column order, hidden columns included.
        QCOMPARE(r.size(), 6);
        const bool same = r[0].toInt() == b.id && r[1].toString() == b.code && r[2].toInt() == b.grp
                          && r[3].toInt() == b.qty
                          && Money::fromVariant(r[4]).units() == b.amount.units()
                          && stamp(Dialect::toDateTime(r[5])) == stamp(b.at);
        QVERIFY2(same, qPrintable(QStringLiteral("row %1 (expected ID %2, got %3)")
                                      .arg(i)
                                      .arg(b.id)
                                      .arg(r[0].toInt())));
    }
    // Stopped half-way (an export cancelled): the first rows in the same order, then no more.
    const qsizetype half = std::max<qsizetype>(1, rows.size() / 2);
    QList<QVariantList> seen;
    const bool whole = m.forEachRowWhile([&](const QVariantList &r) {
        seen << r;
        return seen.size() < half;
    });
    QCOMPARE(whole, rows.isEmpty());
    QCOMPARE(seen, rows.mid(0, half));
    QVERIFY(m.forEachRowWhile([](const QVariantList &) { return true; }));
}

// A footer total is exact however many rows it adds up. Summed as floating point (SQLite keeps
// money as REAL), a large amount followed by many small ones drifts: 1e11 + 100 x 0.0003 comes
// out as ...0.0305.
void TstListQuery::footerExactAtAnySize()
{
    QFETCH_GLOBAL(int, engine);
    const Engine e = Engine(engine);
    const QSqlDatabase d = db(e);
    Transaction t(d); // rolled back: the other tests see the original rows
    Db::exec(d, QStringLiteral("DELETE FROM Bills"));
    const QString insert = QStringLiteral("INSERT INTO Bills (ID, Code, Grp, Qty, Amount, BillDate)"
                                          " VALUES (?, ?, ?, ?, ?, ?)");
    const QVariant when = Dialect::dateTime(e, QDateTime(QDate(2025, 5, 5), QTime(5, 5, 5)));
    Money expected;
    for (int id = 1; id <= 101; ++id) {
        const Money amount = id == 1 ? Money::fromInt(100000000000) : Money::fromUnits(3);
        expected += amount;
        Db::exec(d, insert,
                 {id, QStringLiteral("X%1").arg(id), 0, 1, Dialect::money(e, amount), when});
    }
    PagedListModel m;
    openBills(m, e);
    m.refresh();
    QCOMPARE(m.rowCount(), 101);
    QCOMPARE(m.total(QStringLiteral("Amount")).toString(4), expected.toString(4));
    QCOMPARE(m.total(QStringLiteral("Qty")), Money::fromInt(101));
}

// List windows paint the rows first and take the totals from a worker: the totals that arrive
// are those of the last condition asked, never of one the operator has moved on from.
void TstListQuery::totalsInBackground()
{
    QFETCH_GLOBAL(int, engine);
    const Engine e = Engine(engine);
    const Filter february = billFilter(e, QStringLiteral("february"));
    Money amount;
    for (const Bill &b : bills())
        if (february.keeps(b))
            amount += b.amount;
    PagedListModel m;
    openBills(m, e);
    m.setTotalsInBackground(true);
    QSignalSpy ready(&m, &PagedListModel::totalsChanged);
    m.refresh(); // every bill
    QVERIFY(m.totalsPending());
    m.query().setCondition(february.condition);
    m.refresh(); // asked again before the first answer came
    QVERIFY(m.rowCount() > 0);
    QTRY_VERIFY(!m.totalsPending());
    QCOMPARE(m.total(QStringLiteral("Amount")).units(), amount.units());
    QTest::qWait(100); // room for the first answer, had it been kept, to arrive
    QCOMPARE(ready.count(), 1);
    QCOMPARE(m.total(QStringLiteral("Amount")).units(), amount.units());
    QCOMPARE(m.totalsError(), QString());
}

void TstListQuery::refreshAfterChange()
{
    QFETCH_GLOBAL(int, engine);
    const Engine e = Engine(engine);
    const QSqlDatabase d = db(e);

    PagedListModel m;
    openBills(m, e);
    m.refresh();
    const Money before = m.total(QStringLiteral("Amount"));
    QCOMPARE(m.value(0, QStringLiteral("ID")).toInt(), 1);

    // The changes are rolled back at the end, so the other tests see the original rows.
    Transaction t(d);
    Db::exec(d, QStringLiteral("DELETE FROM Bills WHERE ID = 1"));
    Db::exec(d, QStringLiteral("INSERT INTO Bills (ID, Code, Grp, Qty, Amount, BillDate)"
                               " VALUES (?, ?, ?, ?, ?, ?)"),
             {BillCount + 1, QStringLiteral("NEW"), 0, 5,
              Dialect::money(e, Money::fromUnits(123456789)),
              Dialect::dateTime(e, QDateTime(QDate(2025, 5, 5), QTime(5, 5, 5)))});
    Db::exec(d, QStringLiteral("UPDATE Bills SET Amount = ? WHERE ID = 2"),
             {Dialect::money(e, Money::fromUnits(1))});

    // Pages already fetched are kept until the list is refreshed.
    QCOMPARE(m.value(0, QStringLiteral("ID")).toInt(), 1);
    QCOMPARE(m.total(QStringLiteral("Amount")).units(), before.units());

    m.refresh();
    QCOMPARE(m.rowCount(), BillCount);
    QCOMPARE(m.value(0, QStringLiteral("ID")).toInt(), 2);
    QCOMPARE(Money::fromVariant(m.value(0, QStringLiteral("Amount"))).units(), 1);
    QCOMPARE(m.value(BillCount - 1, QStringLiteral("Code")).toString(), QStringLiteral("NEW"));
    const Money expected = before - bills().at(0).amount - bills().at(1).amount
                           + Money::fromUnits(1) + Money::fromUnits(123456789);
    QCOMPARE(m.total(QStringLiteral("Amount")).units(), expected.units());
}

void TstListQuery::brokenStatement_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("conditionColumn"); // empty = no condition

    const QString good = billQuery().base();
    QTest::addRow("unknown column")
        << QStringLiteral("SELECT ID, NoSuchColumn FROM Bills") << QString();
    QTest::addRow("unknown table") << QStringLiteral("SELECT ID FROM NoSuchTable") << QString();
    QTest::addRow("syntax error") << QStringLiteral("SELEC ID FROM Bills") << QString();
    QTest::addRow("condition on unknown column") << good << QStringLiteral("NoSuchColumn");
    // The count works, the footer's SUM does not.
    QTest::addRow("summed column missing")
        << QStringLiteral("SELECT ID, Code, Grp, BillDate FROM Bills") << QString();
}

void TstListQuery::brokenStatement()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, base);
    QFETCH(QString, conditionColumn);
    const Engine e = Engine(engine);

    PagedListModel m;
    openBills(m, e);
    m.refresh();
    QCOMPARE(m.rowCount(), BillCount);
    QVERIFY(m.value(0, QStringLiteral("ID")).isValid());

    m.query() = ListQuery(base, {QStringLiteral("ID")});
    if (!conditionColumn.isEmpty())
        m.query().setCondition(Condition::equals(conditionColumn, 1));
    QString text;
    try {
        m.refresh();
        QFAIL("refresh() did not throw");
    } catch (const DbError &err) {
        text = err.text();
    }
    QVERIFY(!text.trimmed().isEmpty());
    QVERIFY(!m.isOpen());
    QCOMPARE(m.rowCount(), 0);
    QVERIFY(!m.value(0, QStringLiteral("ID")).isValid());
    QCOMPARE(m.total(QStringLiteral("Amount")).units(), 0);
    QCOMPARE(m.total(QStringLiteral("Qty")).units(), 0);
    int calls = 0;
    m.forEachRow([&](const QVariantList &) { ++calls; });
    QCOMPARE(calls, 0);

    // A good statement works again on the same connection.
    m.query() = billQuery();
    m.refresh();
    QVERIFY(m.isOpen());
    QCOMPARE(m.rowCount(), BillCount);
    QCOMPARE(m.value(BillCount - 1, QStringLiteral("ID")).toInt(), BillCount);
}

void TstListQuery::brokenSortReportsOnFetch()
{
    QFETCH_GLOBAL(int, engine);
    const Engine e = Engine(engine);

    // A column the statement does not produce, chosen as the sort column.
    QList<ListColumn> columns = billColumns();
    columns << ListColumn{QStringLiteral("Missing"), QStringLiteral("缺少"), ColumnKind::Text};
    PagedListModel m;
    openBills(m, e);
    m.setColumns(columns);
    m.sortBy(m.columnOf(QStringLiteral("Missing")), false);
    bool refreshed = true;
    try {
        m.refresh();
    } catch (const DbError &) {
        refreshed = false;
    }
    if (!refreshed) {
        QVERIFY(!m.isOpen());
        QCOMPARE(m.rowCount(), 0);
        return;
    }
    // Fetching the rows reports the error instead of showing an empty list.
    QVERIFY(m.rowCount() > 0);
    QVERIFY_THROWS_EXCEPTION(DbError, m.value(0, QStringLiteral("ID")));
    QVERIFY_THROWS_EXCEPTION(DbError, m.forEachRow([](const QVariantList &) {}));
    QVERIFY(!m.data(m.index(0, 0)).isValid());
    QVERIFY(!m.lastError().isEmpty());
}

// Pages asked in any order (a scroll bar dragged about) give the rows of a full read: pages
// near a known one are sought from its first row, others read by OFFSET, and with pages in
// the background the first row of every page is found by a worker while far rows show as
// loading. A nullable sort column sorts its empty rows where the engine puts NULL.
void TstListQuery::pagesInAnyOrder_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<bool>("background");
    QTest::addColumn<QString>("key");
    // In the background, a list with a one-column key notes every row's key and reads pages by
    // their keys: a whole-number key and a text one.
    for (const char *f : {"Note", "Grp", "Amount", "ID"})
        for (bool desc : {false, true})
            for (const char *key : {"", "ID", "BillNo"})
                QTest::addRow("%s %s%s%s", f, desc ? "descending" : "ascending", *key ? ", background, key " : "", key)
                    << QString::fromLatin1(f) << desc << bool(*key) << QString::fromLatin1(*key ? key : "ID");
}

void TstListQuery::pagesInAnyOrder()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, field);
    QFETCH(bool, descending);
    QFETCH(bool, background);
    QFETCH(QString, key);
    const Engine e = Engine(engine);

    // SQLite sorts NULL lowest, PostgreSQL highest; ties by the key ascending.
    const bool nullLowest = e == Engine::SQLite;
    auto valueOf = [&](const Bill &b) -> QVariant {
        if (field == QLatin1String("Note"))
            return noteOf(b.id);
        if (field == QLatin1String("Grp"))
            return b.grp;
        if (field == QLatin1String("Amount"))
            return qlonglong(b.amount.units());
        return b.id;
    };
    auto compare = [&](const QVariant &a, const QVariant &b) {
        if (a.isNull() || b.isNull()) {
            if (a.isNull() && b.isNull())
                return 0;
            return (a.isNull() == nullLowest) ? -1 : 1;
        }
        if (a.typeId() == QMetaType::QString)
            return a.toString().compare(b.toString());
        return a.toLongLong() < b.toLongLong() ? -1 : a.toLongLong() > b.toLongLong() ? 1 : 0;
    };
    QList<Bill> sorted = bills();
    std::sort(sorted.begin(), sorted.end(), [&](const Bill &a, const Bill &b) {
        const int c = compare(valueOf(a), valueOf(b));
        if (c != 0)
            return descending ? c > 0 : c < 0;
        return a.id < b.id;
    });

    PagedListModel m;
    m.setDatabase(db(e));
    m.setColumns({{QStringLiteral("ID"), QStringLiteral("序号"), ColumnKind::Integer},
                  {QStringLiteral("Note"), QStringLiteral("备注")},
                  {QStringLiteral("Grp"), QString(), ColumnKind::Integer},
                  {QStringLiteral("Amount"), QStringLiteral("金额"), ColumnKind::Money}});
    // BillNo: a text key in the same order as ID (six digits each).
    m.query() = ListQuery(QStringLiteral("SELECT ID, CAST(ID + 100000 AS TEXT) AS BillNo, Note, Grp, Amount FROM Bills"),
                          {key});
    m.setPagesInBackground(background);
    m.setFarRows(3 * PagedListModel::PageSize);
    m.query().setSort(field, descending);
    m.refresh();
    QCOMPARE(m.rowCount(), BillCount);
    if (background) {
        const int far = BillCount / 2;
        QVERIFY(m.pagesPending());
        QCOMPARE(m.data(m.index(far, 0)).toString(), PagedListModel::loadingText());
        QCOMPARE(m.data(m.index(5, 0)).toInt(), sorted.at(5).id); // near the start: read at once
        QTRY_VERIFY(!m.pagesPending());
        QCOMPARE(m.data(m.index(far, 0)).toInt(), sorted.at(far).id);
    }

    const int pages = (BillCount + PagedListModel::PageSize - 1) / PagedListModel::PageSize;
    QList<int> order = {0, pages - 1, 10, 11, 9, 3, 15, pages - 2, 1, 13, 12, 4, 16, 2, 10};
    for (int p = 0; p < pages; ++p)
        if (!order.contains(p))
            order << p;
    for (int p : order) {
        const int first = p * PagedListModel::PageSize;
        const int last = std::min(first + PagedListModel::PageSize, BillCount) - 1;
        for (int r : {first, first + 1, (first + last) / 2, last - 1, last})
            QCOMPARE(m.value(r, QStringLiteral("ID")).toInt(), sorted.at(r).id);
    }
    QVERIFY(m.lastError().isEmpty());
}

// A row deleted after its page's keys were noted leaves a blank place until the list is asked
// again; every other row stays where the count put it.
void TstListQuery::keyedPageKeepsPlaces()
{
    QFETCH_GLOBAL(int, engine);
    const Engine e = Engine(engine);
    const QSqlDatabase d = db(e);
    PagedListModel m;
    m.setDatabase(d);
    m.setColumns({{QStringLiteral("ID"), QStringLiteral("序号"), ColumnKind::Integer}});
    m.query() = ListQuery(QStringLiteral("SELECT ID, Grp FROM Bills"), {QStringLiteral("ID")});
    m.query().setSort(QStringLiteral("Grp"), false);
    m.setPagesInBackground(true);
    m.setFarRows(3 * PagedListModel::PageSize);
    m.refresh();
    QTRY_VERIFY(!m.pagesPending());
    const int far = BillCount / 2;
    const int before = m.data(m.index(far - 1, 0)).toInt(), gone = m.data(m.index(far, 0)).toInt(),
              after = m.data(m.index(far + 1, 0)).toInt();
    m.refresh(); // forgets the pages, not yet the keys: they are found again
    QTRY_VERIFY(!m.pagesPending());

    Transaction t(d); // rolled back: the other tests see the original rows
    Db::exec(d, QStringLiteral("DELETE FROM Bills WHERE ID = ?"), {gone});
    QCOMPARE(m.data(m.index(far - 1, 0)).toInt(), before);
    QVERIFY(!m.value(far, QStringLiteral("ID")).isValid());
    QCOMPARE(m.data(m.index(far + 1, 0)).toInt(), after);
    QVERIFY(m.lastError().isEmpty());
}

// The footer sums belong to the condition: a sort reads none (counted by the model), whether the
// sums are taken at once or in the background and even while they are still on their way; a
// new condition, or rows added since, reads them again.
void TstListQuery::sortKeepsFooter_data()
{
    QTest::addColumn<bool>("background");
    QTest::newRow("at once") << false;
    QTest::newRow("in the background") << true;
}

void TstListQuery::sortKeepsFooter()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(bool, background);
    const Engine e = Engine(engine);
    const QSqlDatabase d = db(e);
    const auto sums = [&](const Filter &f) {
        Money amount;
        for (const Bill &b : bills())
            if (f.keeps(b))
                amount += b.amount;
        return amount.units();
    };
    const Filter all = billFilter(e, QString());
    const Filter group = billFilter(e, QStringLiteral("one group"));

    PagedListModel m;
    openBills(m, e);
    m.setTotalsInBackground(background);
    m.refresh();
    QCOMPARE(m.totalsReads(), 1);
    // Sorted while the background sums are still on their way, then twice more.
    m.sortBy(m.columnOf(QStringLiteral("Amount")), true);
    QTRY_VERIFY(!m.totalsPending());
    m.sortBy(m.columnOf(QStringLiteral("Code")), false);
    m.sort(m.columnOf(QStringLiteral("Qty")), Qt::DescendingOrder);
    QCOMPARE(m.totalsReads(), 1);
    QVERIFY(!m.totalsPending());
    QCOMPARE(m.total(QStringLiteral("Amount")).units(), sums(all));
    QCOMPARE(m.rowCount(), BillCount);
    QCOMPARE(m.totalsError(), QString());

    // Another condition: the sums again, for its rows.
    m.query().setCondition(group.condition);
    m.refresh();
    QCOMPARE(m.totalsReads(), 2);
    QTRY_VERIFY(!m.totalsPending());
    QCOMPARE(m.total(QStringLiteral("Amount")).units(), sums(group));
    m.sortBy(m.columnOf(QStringLiteral("Amount")), false);
    QCOMPARE(m.totalsReads(), 2);
    QCOMPARE(m.total(QStringLiteral("Amount")).units(), sums(group));

    // A bill added since (by another workstation: committed, for the background sums' own
    // connection to see; deleted at the end): the sort's count differs, and the sums are read
    // again.
    const auto removeAdded = qScopeGuard(
        [&] { Db::exec(d, QStringLiteral("DELETE FROM Bills WHERE ID = ?"), {BillCount + 1}); });
    Db::exec(d, QStringLiteral("INSERT INTO Bills (ID, Code, Grp, Qty, Amount, BillDate) VALUES (?, ?, ?, ?, ?, ?)"),
             {BillCount + 1, QStringLiteral("K999"), 3, 1, Dialect::money(e, Money::fromUnits(70000)),
              Dialect::dateTime(e, QDateTime(QDate(2024, 3, 3), QTime(10, 0)))});
    m.sortBy(m.columnOf(QStringLiteral("Code")), true);
    QCOMPARE(m.totalsReads(), 3);
    QTRY_VERIFY(!m.totalsPending());
    QCOMPARE(m.rowCount(), int(std::count_if(bills().begin(), bills().end(), group.keeps)) + 1);
    QCOMPARE(m.total(QStringLiteral("Amount")).units(), sums(group) + 70000);
}

// A page far from every known one, shown before the page finder is through, is found on its
// own: its rows and its neighbours' are those of a plain ORDER BY ... LIMIT ... OFFSET, with
// ties in the sort column (ordered by the key) and empty values where the engine sorts NULL.
// The page finder is held up here (its start waits for the event loop, which does not turn
// until the jump's answer is in), so the rows come from the jump alone.
void TstListQuery::jumpFindsItsPage_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<int>("row");
    const int middle = BillCount / 2 + 17;
    const int late = BillCount - 3 * PagedListModel::PageSize - 5; // found from the end
    const int early = 4 * PagedListModel::PageSize + 150;
    for (const char *f : {"Grp", "Note", "Amount"})
        for (bool desc : {false, true})
            for (int row : {middle, late, early})
                QTest::addRow("%s %s, row %d", f, desc ? "descending" : "ascending", row)
                    << QString::fromLatin1(f) << desc << row;
}

void TstListQuery::jumpFindsItsPage()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, field);
    QFETCH(bool, descending);
    QFETCH(int, row);
    const Engine e = Engine(engine);
    const QSqlDatabase d = db(e);

    PagedListModel m;
    m.setDatabase(d);
    m.setColumns({{QStringLiteral("ID"), QStringLiteral("序号"), ColumnKind::Integer},
                  {QStringLiteral("Note"), QStringLiteral("备注")},
                  {QStringLiteral("Grp"), QString(), ColumnKind::Integer},
                  {QStringLiteral("Amount"), QStringLiteral("金额"), ColumnKind::Money}});
    m.query() = ListQuery(QStringLiteral("SELECT ID, Note, Grp, Amount FROM Bills"), {QStringLiteral("ID")});
    m.setPagesInBackground(true);
    m.setFarRows(2 * PagedListModel::PageSize);
    m.query().setSort(field, descending);
    m.refresh();
    QVERIFY(m.pagesPending());
    QCOMPARE(m.data(m.index(row, 0)).toString(), PagedListModel::loadingText());

    // The jump's worker is the model's last watcher; its answer is delivered alone.
    const QList<QFutureWatcherBase *> watchers = m.findChildren<QFutureWatcherBase *>();
    QVERIFY(!watchers.isEmpty());
    QFutureWatcherBase *jump = watchers.last();
    QSignalSpy found(jump, &QFutureWatcherBase::finished);
    jump->waitForFinished();
    QCoreApplication::sendPostedEvents(jump);
    QCOMPARE(found.count(), 1);
    QVERIFY(m.pagesPending()); // the page finder has not even started

    const int page = row / PagedListModel::PageSize;
    const int first = std::max(0, page - PagedListModel::PagesAroundJump) * PagedListModel::PageSize;
    const int last = std::min(BillCount, (page + PagedListModel::PagesAroundJump + 1) * PagedListModel::PageSize) - 1;
    QList<int> expected;
    auto plain = Db::exec(d, QStringLiteral("SELECT ID FROM Bills ORDER BY %1%2, ID LIMIT ? OFFSET ?")
                                 .arg(field, descending ? QStringLiteral(" DESC") : QString()),
                          {last - first + 1, first});
    while (plain.next())
        expected << plain.value(0).toInt();
    QCOMPARE(expected.size(), last - first + 1);
    for (int r = first; r <= last; ++r) {
        const QVariant shown = m.data(m.index(r, 0));
        QVERIFY2(shown.toString() != PagedListModel::loadingText(), qPrintable(QString::number(r)));
        QCOMPARE(shown.toInt(), expected.at(r - first));
    }
    QVERIFY(m.lastError().isEmpty());
}

// A list closed or thrown away while its worker still runs stops the worker's statement on the
// server instead of leaving it to run to the end: here the worker waits for a lock this
// connection holds, and waits no more once the list is gone.
void TstListQuery::workerStoppedOnServer_data()
{
    QTest::addColumn<bool>("destroyed");
    QTest::newRow("list closed") << false;
    QTest::newRow("window gone") << true;
}

void TstListQuery::workerStoppedOnServer()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(bool, destroyed);
    const Engine e = Engine(engine);
    if (e != Engine::PostgreSQL)
        QSKIP("a SQLite worker steps row by row and stops at its next row");
    const QSqlDatabase d = db(e);
    const auto waiting = [&] {
        Db::exec(d, QStringLiteral("SELECT pg_stat_clear_snapshot()")); // else kept for the transaction
        return Db::scalar(d, QStringLiteral("SELECT count(*) FROM pg_stat_activity"
                                            " WHERE datname = current_database() AND wait_event_type = 'Lock'"))
            .toInt();
    };
    Transaction t(d); // rolled back: the lock ends with it
    Db::exec(d, QStringLiteral("LOCK TABLE Bills IN ACCESS EXCLUSIVE MODE"));
    auto m = std::make_unique<PagedListModel>();
    m->setDatabase(d);
    m->setColumns({{QStringLiteral("ID"), QStringLiteral("序号"), ColumnKind::Integer}});
    m->query() = ListQuery(QStringLiteral("SELECT ID, Grp FROM Bills"), {QStringLiteral("ID")});
    m->setPagesInBackground(true);
    m->setFarRows(3 * PagedListModel::PageSize);
    m->refresh();
    QTRY_COMPARE(waiting(), 1);
    if (destroyed)
        m.reset();
    else
        m->close();
    QTRY_COMPARE(waiting(), 0);
}

// ---- periods --------------------------------------------------------------------------------

void TstListQuery::currentMonth_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");

    QTest::newRow("leap february") << QDate(2024, 2, 15) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("plain february") << QDate(2023, 2, 28) << QDate(2023, 2, 1) << QDate(2023, 2, 28);
    QTest::newRow("first day") << QDate(2024, 1, 1) << QDate(2024, 1, 1) << QDate(2024, 1, 31);
    QTest::newRow("last day of the year")
        << QDate(2024, 12, 31) << QDate(2024, 12, 1) << QDate(2024, 12, 31);
    QTest::newRow("thirty days") << QDate(2024, 4, 30) << QDate(2024, 4, 1) << QDate(2024, 4, 30);
}

void TstListQuery::currentMonth()
{
    QFETCH(QDate, today);
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    const Period p = Periods::currentMonth(today);
    QCOMPARE(p.begin, begin);
    QCOMPARE(p.end, end);
}

void TstListQuery::yearItem_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QDate>("shownBegin");
    QTest::addColumn<QDate>("shownEnd");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");

    // The shown period lies in another year than today, so the two readings differ.
    const QDate sb(2019, 3, 1);
    const QDate se(2019, 3, 31);
    const QDate today(2025, 6, 10);
    auto year = [](int y) { return std::pair{QDate(y, 1, 1), QDate(y, 12, 31)}; };
    auto row = [&](const char *name, const char *item, const QDate &t, std::pair<QDate, QDate> r) {
        QTest::newRow(name) << QString::fromUtf8(item) << sb << se << t << r.first << r.second;
    };
    row("今年", "今年", today, year(2025));
    row("去年", "去年", today, year(2024));
    row("前年", "前年", today, year(2023));
    row("去年 on new year's day", "去年", QDate(2024, 1, 1), year(2023));
    row("今年 today", "今年", QDate::currentDate(), year(QDate::currentDate().year()));
    row("前年 today", "前年", QDate::currentDate(), year(QDate::currentDate().year() - 2));
    row("上一年 from the year shown", "上一年", today, year(2018));
    row("下一年 from the year shown", "下一年", today, year(2020));
    row("unknown keeps the period", "明年", today, {sb, se});
    row("empty keeps the period", "", today, {sb, se});
    row("month item is no year item", "2月份", today, {sb, se});
}

void TstListQuery::yearItem()
{
    QFETCH(QString, item);
    QFETCH(QDate, shownBegin);
    QFETCH(QDate, shownEnd);
    QFETCH(QDate, today);
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    const Period p = Periods::fromYearItem(item, {shownBegin, shownEnd}, today);
    QCOMPARE(p.begin, begin);
    QCOMPARE(p.end, end);
}

void TstListQuery::monthItem_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QDate>("shownBegin");
    QTest::addColumn<QDate>("shownEnd");
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");

    const QDate sb(2023, 5, 10);
    const QDate se(2023, 5, 20);
    auto row = [&](const char *name, const char *item, const QDate &b, const QDate &e) {
        QTest::newRow(name) << QString::fromUtf8(item) << sb << se << b << e;
    };
    row("上半年", "上半年", QDate(2023, 1, 1), QDate(2023, 6, 30));
    row("下半年", "下半年", QDate(2023, 7, 1), QDate(2023, 12, 31));
    row("全年", "全年", QDate(2023, 1, 1), QDate(2023, 12, 31));
    row("12月份", "12月份", QDate(2023, 12, 1), QDate(2023, 12, 31));
    row("1月份", "1月份", QDate(2023, 1, 1), QDate(2023, 1, 31));
    row("2月份 of a plain year", "2月份", QDate(2023, 2, 1), QDate(2023, 2, 28));
    row("4月份", "4月份", QDate(2023, 4, 1), QDate(2023, 4, 30));
    row("unknown: 13月份", "13月份", sb, se);
    row("unknown: 0月份", "0月份", sb, se);
    row("unknown: 月份", "月份", sb, se);
    row("unknown: 十二月份", "十二月份", sb, se);
    row("unknown: year item", "下一年", sb, se);
    row("unknown: empty", "", sb, se);
    // The year shown is the year of the period's first day.
    QTest::newRow("2月份 of a leap year shown as a whole year")
        << QStringLiteral("2月份") << QDate(2024, 1, 1) << QDate(2024, 12, 31) << QDate(2024, 2, 1)
        << QDate(2024, 2, 29);
}

void TstListQuery::monthItem()
{
    QFETCH(QString, item);
    QFETCH(QDate, shownBegin);
    QFETCH(QDate, shownEnd);
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    const Period p = Periods::fromMonthItem(item, {shownBegin, shownEnd});
    QCOMPARE(p.begin, begin);
    QCOMPARE(p.end, end);
}

void TstListQuery::yearThenMonth_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("steps"); // "年:<year item>" or "月:<month item>"
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");

    // The list opens on the current month of `today`.
    const QDate t(2023, 5, 5);
    QTest::newRow("下一年 twice")
        << t << QStringList{"年:下一年", "年:下一年"} << QDate(2025, 1, 1) << QDate(2025, 12, 31);
    QTest::newRow("下一年 then 2月份")
        << t << QStringList{"年:下一年", "月:2月份"} << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("下一年 twice then 下半年")
        << t << QStringList{"年:下一年", "年:下一年", "月:下半年"} << QDate(2025, 7, 1)
        << QDate(2025, 12, 31);
    QTest::newRow("上一年 then 2月份")
        << t << QStringList{"年:上一年", "月:2月份"} << QDate(2022, 2, 1) << QDate(2022, 2, 28);
    QTest::newRow("month then 下一年 gives the whole year")
        << t << QStringList{"月:8月份", "年:下一年"} << QDate(2024, 1, 1) << QDate(2024, 12, 31);
    QTest::newRow("今年 comes back from other years")
        << t << QStringList{"年:下一年", "年:下一年", "年:今年", "月:上半年"} << QDate(2023, 1, 1)
        << QDate(2023, 6, 30);
    QTest::newRow("去年 then 下一年 is this year")
        << t << QStringList{"年:去年", "年:下一年", "月:12月份"} << QDate(2023, 12, 1)
        << QDate(2023, 12, 31);
    QTest::newRow("unknown items keep the period")
        << t << QStringList{"月:5月份", "年:明年", "月:13月份"} << QDate(2023, 5, 1)
        << QDate(2023, 5, 31);
}

void TstListQuery::yearThenMonth()
{
    QFETCH(QDate, today);
    QFETCH(QStringList, steps);
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    Period p = Periods::currentMonth(today);
    for (const QString &step : steps) {
        const QString item = step.mid(2);
        if (step.startsWith(QStringLiteral("年:")))
            p = Periods::fromYearItem(item, p, today);
        else
            p = Periods::fromMonthItem(item, p);
    }
    QCOMPARE(p.begin, begin);
    QCOMPARE(p.end, end);
}

void TstListQuery::everyListedItemIsUnderstood()
{
    // What the lists offer is exactly what the functions understand.
    const Period shown{QDate(2023, 3, 10), QDate(2023, 3, 20)};
    const QDate today(2025, 6, 10);
    const QStringList years = Periods::yearItems();
    QCOMPARE(years.size(), 5);
    for (const QString &item : years) {
        const Period p = Periods::fromYearItem(item, shown, today);
        QVERIFY2(p != shown, qPrintable(item));
        QCOMPARE(p.begin, QDate(p.begin.year(), 1, 1));
        QCOMPARE(p.end, QDate(p.begin.year(), 12, 31));
    }
    const QStringList months = Periods::monthItems();
    QCOMPARE(months.size(), 15);
    QDate next(2023, 1, 1);
    for (const QString &item : months) {
        const Period p = Periods::fromMonthItem(item, shown);
        QVERIFY2(p != shown, qPrintable(item));
        QVERIFY2(p.begin.year() == 2023 && p.end.year() == 2023 && p.begin <= p.end,
                 qPrintable(item));
        // The twelve months follow each other without gaps.
        if (item.endsWith(QStringLiteral("月份"))) {
            QCOMPARE(p.begin, next);
            next = p.end.addDays(1);
        }
    }
    QCOMPARE(next, QDate(2024, 1, 1));
}

QTEST_GUILESS_MAIN(TstListQuery)
#include "tst_listquery.moc"
