// An account set made by an earlier version gets the tables, columns and indexes it lacks when
// it is opened, keeps its rows, and opens even when its data refuses a new unique key. A set
// that is up to date is left alone. On both engines.
#include "core/bills/stockposting.h"
#include "core/data/database.h"
#include "core/data/schemaupgrade.h"
#include "core/util/money.h"
#include "testdb.h"

#include <QTest>

class TstSchemaUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void newSetNeedsNothing();
    void olderSetBroughtUpToDate();
    void olderStockKeptByKey();
};

void TstSchemaUpgrade::newSetNeedsNothing()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("upgrade"), TestDb::Content::AccountSet);
    const SchemaUpgrade::Result r = SchemaUpgrade::bringUpToDate(s.db());
    QCOMPARE(r.added, QStringList());
    QCOMPARE(r.skipped, QStringList());
}

void TstSchemaUpgrade::olderSetBroughtUpToDate()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("upgrade"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    // What a set of an earlier version looks like: a table, a column and indexes missing, and
    // two fee items of one name, which the new unique key on names refuses.
    Db::exec(db, QStringLiteral("DROP TABLE BillCodeSeq"));
    Db::exec(db, QStringLiteral("ALTER TABLE ZlBank DROP COLUMN BankState"));
    Db::exec(db, QStringLiteral("DROP INDEX ix_ckjh_date"));
    Db::exec(db, QStringLiteral("DROP INDEX ux_zlfeeclass_feename"));
    Db::exec(db, QStringLiteral("INSERT INTO ZlBank (BankName, BankCode) VALUES (?, ?)"),
             {QStringLiteral("老帐户"), QStringLiteral("X1")});
    for (int i = 0; i < 2; ++i)
        Db::exec(db, QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES (?)"),
                 {QStringLiteral("房租")});

    const SchemaUpgrade::Result r = SchemaUpgrade::bringUpToDate(db);
    QCOMPARE(r.added, (QStringList{QStringLiteral("ZlBank.BankState"), QStringLiteral("BillCodeSeq"),
                                   QStringLiteral("ux_billcodeseq_key"),
                                   QStringLiteral("ix_ckjh_date")}));
    QCOMPARE(r.skipped.size(), 1);
    QVERIFY(r.skipped.first().startsWith(QStringLiteral("ux_zlfeeclass_feename: ")));
    // The old row has the new column at its default; the new table takes rows.
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ZlBank WHERE BankName = ?"
                                           " AND BankState = ?"),
                        {QStringLiteral("老帐户"), QStringLiteral("")})
                 .toInt(),
             1);
    Db::exec(db, QStringLiteral("INSERT INTO BillCodeSeq (Prefix, CodeDay, LastNo) VALUES (?, ?, ?)"),
             {QStringLiteral("POS"), QStringLiteral("20261213"), 1});
    // Run again: nothing more to add, the refused key still reported.
    const SchemaUpgrade::Result again = SchemaUpgrade::bringUpToDate(db);
    QCOMPARE(again.added, QStringList());
    QCOMPARE(again.skipped.size(), 1);
}

// A SQLite set from before stock rows were kept in the order of their key: the table is written
// again in that form, rows that share a key (an empty colour once stored as NULL) merged with
// their amounts added, and stock posts to it as before.
void TstSchemaUpgrade::olderStockKeptByKey()
{
    QFETCH_GLOBAL(int, engine);
    if (Engine(engine) != Engine::SQLite)
        QSKIP("PostgreSQL keeps the stock table as it always did");
    TestDb::Scratch s(Engine(engine), QStringLiteral("upgrade"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    Db::execScript(db, {QStringLiteral("DROP TABLE StockInfo"),
                        QStringLiteral("CREATE TABLE StockInfo (StockID INTEGER NOT NULL DEFAULT 0, SpCode TEXT DEFAULT '',"
                                       " SpColor TEXT DEFAULT '', SpSize TEXT DEFAULT '', SpCount REAL NOT NULL DEFAULT 0,"
                                       " SpCosQty REAL NOT NULL DEFAULT 0, SpMoney REAL NOT NULL DEFAULT 0)")});
    const QString insert = QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount, SpCosQty, SpMoney)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?)");
    Db::exec(db, insert, {1, QStringLiteral("A1"), QStringLiteral("红"), QStringLiteral("M"), 2, 2, 100});
    Db::exec(db, insert, {1, QStringLiteral("A1"), QVariant(), QStringLiteral(""), 1, 1, 50});
    Db::exec(db, insert, {1, QStringLiteral("A1"), QStringLiteral(""), QStringLiteral(""), 3, 3, 150});
    Db::exec(db, insert, {2, QStringLiteral("A1"), QStringLiteral(""), QStringLiteral(""), 5, 5, 250});

    const SchemaUpgrade::Result r = SchemaUpgrade::bringUpToDate(db);
    QCOMPARE(r.added, (QStringList{QStringLiteral("StockInfo (StockID,SpCode,SpColor,SpSize)"),
                                   QStringLiteral("ix_stockinfo_spcode")}));
    QVERIFY(Db::scalar(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'StockInfo'"))
                .toString()
                .contains(QStringLiteral("WITHOUT ROWID")));
    QStringList rows;
    auto q = Db::exec(db, QStringLiteral("SELECT StockID, SpCode, SpColor, SpSize, SpCount, SpMoney FROM StockInfo"
                                         " ORDER BY StockID, SpColor"));
    while (q.next())
        rows << QStringLiteral("%1 %2 [%3] [%4] %5 %6")
                    .arg(q.value(0).toInt())
                    .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString())
                    .arg(q.value(4).toDouble())
                    .arg(q.value(5).toDouble());
    QCOMPARE(rows, (QStringList{QStringLiteral("1 A1 [] [] 4 200"), QStringLiteral("1 A1 [红] [M] 2 100"),
                                QStringLiteral("2 A1 [] [] 5 250")}));
    StockPosting::post(db, 1, QStringLiteral("A1"), QString(), QString(), Money::fromUnits(10000),
                       Money::fromUnits(10000), Money::fromUnits(500000));
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT SpCount FROM StockInfo WHERE StockID = 1 AND SpColor = ''"))
                 .toDouble(),
             5.0);
    QCOMPARE(SchemaUpgrade::bringUpToDate(db).added, QStringList());
}

QTEST_GUILESS_MAIN(TstSchemaUpgrade)
#include "tst_schemaupgrade.moc"
