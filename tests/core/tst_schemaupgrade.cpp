// An account set made by an earlier version gets the tables, columns and indexes it lacks when
// it is opened, keeps its rows, and opens even when its data refuses a new unique key. A set
// that is up to date is left alone. On both engines.
#include "core/data/database.h"
#include "core/data/schemaupgrade.h"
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

QTEST_GUILESS_MAIN(TstSchemaUpgrade)
#include "tst_schemaupgrade.moc"
