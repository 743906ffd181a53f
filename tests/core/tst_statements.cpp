// Statements are prepared once per connection and kept: a repeated operation prepares nothing,
// a kept statement never leaks rows or a stale snapshot into the next use, and everything that
// can invalidate a kept statement (a schema change, a rollback, a reopened connection, a failed
// run) leaves the next run correct. On both engines.
#include "core/bills/billconfirm.h"
#include "core/bills/billstore.h"
#include "core/data/database.h"
#include "testdb.h"

#include <QSet>
#include <QSqlRecord>
#include <QTest>

namespace {

BillStore::Line line(const QString &code, int qty)
{
    BillStore::Line l;
    l.spCode = code;
    l.color = QStringLiteral("红");
    l.size = QStringLiteral("M");
    Money::parse(QString::number(qty), &l.qty);
    Money::parse(QStringLiteral("50"), &l.price);
    Money::parse(QStringLiteral("1"), &l.jk);
    l.jkPrice = l.price;
    l.money = l.qty.times(l.price);
    l.pdQty = l.qty;
    return l;
}

// A purchase receipt and a sale of a few lines saved, confirmed, cancelled and confirmed again:
// the statements a working day repeats most.
void workingRound(const QSqlDatabase &db, int round)
{
    for (BillKind kind : {BillKind::CKJH, BillKind::SXCH}) {
        BillStore::Header h;
        h.date = QDate(2024, 3, 5);
        h.man = QStringLiteral("林小姐");
        h.ckId = 1;
        QList<BillStore::Line> lines;
        for (int i = 0; i < 5; ++i) {
            lines.append(line(QStringLiteral("S%1").arg(i), round + i + 1));
            lines.last().sh = i + 1;
            h.billMoney += lines.last().money;
        }
        const QString code =
            BillStore::saveNew(db, kind, h, lines, QStringLiteral("admin"), QDate(2024, 3, 5));
        const QString who = QStringLiteral("林");
        QCOMPARE(int(BillConfirm::confirm(db, kind, code, who).status),
                 int(BillConfirm::Status::Ok));
        QCOMPARE(int(BillConfirm::cancel(db, kind, code, who).status),
                 int(BillConfirm::Status::Ok));
        QCOMPARE(int(BillConfirm::confirm(db, kind, code, who).status),
                 int(BillConfirm::Status::Ok));
    }
}

// The names of the statements the server holds prepared for this session.
QSet<QString> serverPrepared(const QSqlDatabase &db)
{
    QSet<QString> names;
    auto q = Db::exec(db, QStringLiteral("SELECT name FROM pg_prepared_statements"));
    while (q.next())
        names.insert(q.value(0).toString());
    return names;
}

int count(const QSqlDatabase &db, const char *table)
{
    return Db::scalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)))
        .toInt();
}

} // namespace

class TstStatements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void repeatedWorkPreparesNothing();
    void nestedRunsOfOneText();
    void unfinishedReadHoldsNoSnapshot();
    void keptStatementsSurvive();
};

void TstStatements::repeatedWorkPreparesNothing()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("kept"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    workingRound(db, 0);
    const QSet<QString> onServer =
        s.engine() == Engine::PostgreSQL ? serverPrepared(db) : QSet<QString>();
    const quint64 before = Db::preparedStatementCount();
    workingRound(db, 1);
    workingRound(db, 2);
    QCOMPARE(Db::preparedStatementCount() - before, quint64(0));
    // The server's own view: no statement was prepared (or dropped) for the second rounds.
    if (s.engine() == Engine::PostgreSQL)
        QCOMPARE(serverPrepared(db), onServer);
}

void TstStatements::nestedRunsOfOneText()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("kept"));
    const QSqlDatabase db = s.db();
    Db::exec(db, QStringLiteral("CREATE TABLE t (n INTEGER)"));
    for (int n = 1; n <= 3; ++n)
        Db::exec(db, QStringLiteral("INSERT INTO t (n) VALUES (?)"), {n});
    const QString rows = QStringLiteral("SELECT n FROM t WHERE n >= ? ORDER BY n");
    // The inner run of the same text must neither reset nor rebind the outer one.
    QStringList pairs;
    auto outer = Db::exec(db, rows, {1});
    while (outer.next()) {
        auto inner = Db::exec(db, rows, {outer.value(0).toInt()});
        while (inner.next())
            pairs << QStringLiteral("%1%2").arg(outer.value(0).toInt()).arg(inner.value(0).toInt());
    }
    QCOMPARE(pairs.join(QLatin1Char(' ')), QStringLiteral("11 12 13 22 23 33"));
    // A copy keeps the rows borrowed: a run of the text meanwhile takes another statement.
    auto first = Db::exec(db, rows, {2});
    auto copy = first;
    QVERIFY(copy.next());
    auto other = Db::exec(db, rows, {3});
    QVERIFY(first.next());
    QCOMPARE(first.value(0).toInt(), 3);
    QVERIFY(other.next());
    QCOMPARE(other.value(0).toInt(), 3);
}

void TstStatements::unfinishedReadHoldsNoSnapshot()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("kept"));
    const QSqlDatabase db = s.db();
    Db::exec(db, QStringLiteral("CREATE TABLE t (n INTEGER)"));
    Db::exec(db, QStringLiteral("INSERT INTO t (n) VALUES (?)"), {1});
    Db::exec(db, QStringLiteral("INSERT INTO t (n) VALUES (?)"), {2});
    {
        // Read one row of two and let the rows go: the kept statement must not stay open.
        auto q = Db::exec(db, QStringLiteral("SELECT n FROM t ORDER BY n"));
        QVERIFY(q.next());
    }
    {
        const QSqlDatabase other = Db::open(QStringLiteral("kept-other"), s.spec());
        Db::exec(other, QStringLiteral("INSERT INTO t (n) VALUES (?)"), {3});
    }
    Db::close(QStringLiteral("kept-other"));
    QCOMPARE(count(db, "t"), 3);
}

void TstStatements::keptStatementsSurvive()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("kept"));
    QSqlDatabase db = s.db();
    Db::exec(db, QStringLiteral("CREATE TABLE t (n INTEGER PRIMARY KEY)"));
    const QString insert = QStringLiteral("INSERT INTO t (n) VALUES (?)");
    const QString all = QStringLiteral("SELECT * FROM t ORDER BY n");

    // First prepared inside a unit of work that is rolled back.
    {
        Transaction t(db);
        Db::exec(db, insert, {1});
    }
    Db::exec(db, insert, {1});

    // A failed run leaves the statement usable.
    QVERIFY_THROWS_EXCEPTION(DbError, Db::exec(db, insert, {1}));
    Db::exec(db, insert, {2});
    QCOMPARE(count(db, "t"), 2);

    // A schema change: the kept SELECT * gives the new column.
    QCOMPARE(Db::exec(db, all).record().count(), 1);
    Db::exec(db, QStringLiteral("ALTER TABLE t ADD COLUMN note VARCHAR(10)"));
    QCOMPARE(Db::exec(db, all).record().count(), 2);

    // The connection closed and opened again under the same name.
    db = QSqlDatabase();
    Db::close(QStringLiteral("kept"));
    db = Db::open(QStringLiteral("kept"), s.spec());
    Db::exec(db, insert, {3});
    QCOMPARE(count(db, "t"), 3);
}

QTEST_GUILESS_MAIN(TstStatements)
#include "tst_statements.moc"
