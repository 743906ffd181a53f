// The paths that send many rows or statements at once. Db::insertRows sends many rows as one
// statement (a JSON array the server unpacks): what it stores must be what one bound INSERT per
// row stores, value for value and NULL for NULL, and it costs one request whatever the number of
// rows. Statements sent together (Db::runTogether, a pipeline on PostgreSQL) store what Db::exec
// stores, date-times included, and a failing one stops the rest and takes its transaction back.
// On both engines.
#include "core/data/database.h"
#include "core/data/together.h"
#include "core/data/dialect.h"
#include "core/util/money.h"
#include "testdb.h"

#include <QTest>

namespace {

// Every row list built below gives its values in this column order, and both the batch path and
// the one-by-one INSERT use it.
const QStringList Columns = {QStringLiteral("BillCode"), QStringLiteral("Sh"), QStringLiteral("SpCode"),
                             QStringLiteral("SpName"), QStringLiteral("SpColor"), QStringLiteral("SpQty"),
                             QStringLiteral("SpPrice"), QStringLiteral("SpMoney"), QStringLiteral("SpNote")};

// The stored rows of one bill, every column as read back, in line order.
QList<QVariantList> stored(const QSqlDatabase &db, const QString &code)
{
    QList<QVariantList> out;
    // The two IS NULL columns, at indexes 8 and 9, record SQL NULL apart from the value read back.
    // An empty string stored in place of NULL therefore shows up as a difference.
    auto q = Db::exec(db,
                      QStringLiteral("SELECT Sh, SpCode, SpName, SpColor, SpQty, SpPrice, SpMoney, SpNote,"
                                     " SpName IS NULL, SpNote IS NULL FROM CKJH_2 WHERE BillCode = ? ORDER BY Sh"),
                      {code});
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < 10; ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

} // namespace

class TstInsertRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }

    void sameAsOneByOne_data();
    void sameAsOneByOne();
    void oneRequestForAnyNumber();
    void togetherStoresAsExecDoes();
    void togetherStopsAtTheFirstFailure();
};

void TstInsertRows::sameAsOneByOne_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("qty");
    QTest::addColumn<QString>("money");
    QTest::newRow("plain") << QStringLiteral("女式风衣") << 2.0 << QStringLiteral("100.5");
    QTest::newRow("quotes and backslashes") << QStringLiteral("O'Neil \\ \"引号\" \\u0041 %_!")
                                          << -3.25 << QStringLiteral("-0.0001");
    QTest::newRow("line breaks, tabs, control") << QStringLiteral("第一行\n第二行\t\r\x01") << 0.1
                                                << QStringLiteral("99999999.9999");
    // Characters outside the basic plane are surrogate pairs inside QString, and they must survive
    // whole.
    QTest::newRow("outside the basic plane") << QStringLiteral("𠀀𝄞 and ☃") << 1e9 << QStringLiteral("0");
    // An empty string that is not null; it must be stored as empty, not as NULL.
    QTest::newRow("empty, not null") << QString(QLatin1String("")) << 0.0 << QStringLiteral("12.34");
    QTest::newRow("null") << QString() << 123456.789 << QStringLiteral("-7");
}

void TstInsertRows::sameAsOneByOne()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, text);
    QFETCH(double, qty);
    QFETCH(QString, money);
    TestDb::Scratch s(Engine(engine), QStringLiteral("rows"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    Money m;
    QVERIFY(Money::parse(money, &m));
    // Three rows per bill: row 2 has a null SpColor and row 3 a null SpNote, so NULLs mix with
    // text in the same batch. SpMoney is the price times Sh.
    auto rowsOf = [&](const QString &code) {
        QList<QVariantList> rows;
        for (int sh = 1; sh <= 3; ++sh)
            rows << QVariantList{code, sh, QStringLiteral("A%1").arg(sh), text, sh == 2 ? QString() : text,
                                 qty * sh, Db::money(db, m), Db::money(db, m.times(Money::fromInt(sh))),
                                 sh == 3 ? QVariant() : QVariant(text)};
        return rows;
    };
    QStringList marks;
    for (qsizetype i = 0; i < Columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO CKJH_2 (%1) VALUES (%2)")
                               .arg(Columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // The reference: one bound INSERT per row, for bill ONE.
    for (const QVariantList &row : rowsOf(QStringLiteral("ONE")))
        Db::exec(db, insert, row);
    Db::insertRows(db, QStringLiteral("CKJH_2"), Columns, rowsOf(QStringLiteral("BATCH")));
    const QList<QVariantList> one = stored(db, QStringLiteral("ONE"));
    const QList<QVariantList> batch = stored(db, QStringLiteral("BATCH"));
    QCOMPARE(batch.size(), 3);
    // Rows are compared whole, the IS NULL flags included, so each value and each NULL must match.
    QCOMPARE(batch, one);
    // The text came through unchanged (not only the same on both paths).
    QCOMPARE(batch.first().at(2).toString(), text);
    // Index 8 is SpName IS NULL: true only for the null row, so empty text stays empty.
    QCOMPARE(batch.first().at(8).toBool(), text.isNull());
    // Row Sh 2's SpMoney must equal exactly twice the price; for example "100.5" gives 201.
    QCOMPARE(Money::fromVariant(batch.at(1).at(6)), m.times(Money::fromInt(2)));
}

void TstInsertRows::oneRequestForAnyNumber()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("rows"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    QList<quint64> costs;
    for (int n : {1, 20, 500}) {
        QList<QVariantList> rows;
        for (int sh = 1; sh <= n; ++sh)
            rows << QVariantList{QStringLiteral("N%1").arg(n), sh, QStringLiteral("A"), QStringLiteral("名"),
                                 QStringLiteral("红"), 1.0, Db::money(db, Money::fromInt(1)),
                                 Db::money(db, Money::fromInt(1)), QVariant()};
        Db::insertRows(db, QStringLiteral("CKJH_2"), Columns, rows); // prepared here, once
        // The count is taken after the preparing call, so the measured call pays no preparation.
        const quint64 before = Db::requestCount();
        // A new bill code keeps the measured rows countable apart from the warm-up ones.
        for (QVariantList &r : rows)
            r[0] = QStringLiteral("M%1").arg(n);
        Db::insertRows(db, QStringLiteral("CKJH_2"), Columns, rows);
        costs << Db::requestCount() - before;
        QCOMPARE(Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CKJH_2 WHERE BillCode = ?"),
                            {QStringLiteral("M%1").arg(n)})
                     .toInt(),
                 n);
    }
    // 1, 20 and 500 rows each cost one request.
    QCOMPARE(costs, (QList<quint64>{1, 1, 1}));
    // No rows, no request.
    const quint64 before = Db::requestCount();
    Db::insertRows(db, QStringLiteral("CKJH_2"), Columns, {});
    QCOMPARE(Db::requestCount(), before);
}

void TstInsertRows::togetherStoresAsExecDoes()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("rows"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const QString insert = QStringLiteral("INSERT INTO CKJH (BillCode, dDate, InputDate, JhMan, IsSH, BillMoney)"
                                          " VALUES (?, ?, ?, ?, ?, ?)");
    // 23:59:58 sits two seconds before midnight. A value cut to minutes, or moved across the day
    // boundary, would fail the compare below.
    const QDateTime at(QDate(2026, 12, 14), QTime(23, 59, 58));
    auto values = [&](const QString &code) {
        // The quote and question mark in JhMan would not round-trip if the text reached SQL as a
        // literal or were read as a placeholder.
        return QVariantList{code, Db::date(db, at.date()), Db::dateTime(db, at), QStringLiteral("林'小姐?"), true,
                            Db::money(db, Money::fromUnits(1234567))};
    };
    Db::exec(db, insert, values(QStringLiteral("EXEC")));
    {
        Db::TogetherTransaction t(db);
        // The SELECT in the same commitWith returns a count of 2. That shows the insert before it,
        // and the earlier Db::exec row, are both visible to the later step.
        const QList<Db::StepResult> r = t.commitWith(
            {{insert, values(QStringLiteral("TOGETHER"))},
             {QStringLiteral("SELECT COUNT(*) FROM CKJH WHERE JhMan = ?"), {QStringLiteral("林'小姐?")}}});
        QCOMPARE(r.size(), 2);
        QCOMPARE(r.at(0).rowsAffected, 1);
        QCOMPARE(r.at(1).rows.first().first().toInt(), 2);
    }
    auto q = Db::exec(db, QStringLiteral("SELECT BillCode, dDate, InputDate, JhMan, IsSH, BillMoney FROM CKJH"
                                         " WHERE BillCode IN ('EXEC', 'TOGETHER') ORDER BY BillCode"));
    QList<QVariantList> rows;
    while (q.next())
        rows << QVariantList{q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)};
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1), rows.at(0));
    // Index 1 is InputDate as read back, which must convert to the exact moment written.
    QCOMPARE(Dialect::toDateTime(rows.at(0).at(1)), at);
}

void TstInsertRows::togetherStopsAtTheFirstFailure()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("rows"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const QString insert = QStringLiteral("INSERT INTO CKJH (BillCode, IsSH) VALUES (?, FALSE)");
    // TAKEN already exists, so the second step of the commitWith below breaks the key.
    Db::exec(db, insert, {QStringLiteral("TAKEN")});
    bool duplicate = false;
    try {
        Db::TogetherTransaction t(db);
        // FIRST is sent earlier through run, inside the same transaction, and must be taken back
        // too.
        t.run({{insert, {QStringLiteral("FIRST")}}});
        t.commitWith({{insert, {QStringLiteral("SECOND")}},
                      {insert, {QStringLiteral("TAKEN")}},
                      {insert, {QStringLiteral("THIRD")}}});
    } catch (const DbError &e) {
        duplicate = Db::isDuplicateKey(e);
    }
    QVERIFY(duplicate);
    // Only TAKEN remains: FIRST and SECOND were rolled back and THIRD was never stored.
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CKJH")).toInt(), 1);
    // The failure leaves no transaction open on the connection.
    QVERIFY(!Transaction::isOpen(db));
    // The connection goes on as before.
    Db::TogetherTransaction t(db);
    // A new transaction on the same connection commits normally after the failure.
    t.commitWith({{insert, {QStringLiteral("AFTER")}}});
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CKJH")).toInt(), 2);
}

QTEST_GUILESS_MAIN(TstInsertRows)
#include "tst_insertrows.moc"
