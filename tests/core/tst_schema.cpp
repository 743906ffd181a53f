// The account-set schema on both engines: every table is made, the keys the program treats as
// unique are enforced by the database, text limits hold, and money stays exact.
#include "core/bills/billkinds.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/data/schema.h"
#include "core/util/money.h"
#include "testdb.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlRecord>
#include <QTest>

// The global data makes QTest run every slot once per engine row; slots that do not fetch the
// engine, such as billKindNamesInSchema, just repeat the same checks.
class TstSchema : public QObject
{
    Q_OBJECT

private slots:
    // Every test runs once per engine this run covers.
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void buildsEveryTable();
    void uniqueKeysEnforced_data();
    void uniqueKeysEnforced();
    void textLimitEnforced();
    void duplicateKeyToldByCode_data();
    void duplicateKeyToldByCode();
    void billKindNamesInSchema();
    void billKindNamesInAccountSet();
    void moneyRoundTripExact();
    void manyPostingsStayExact();
    void templateRows();
};

void TstSchema::buildsEveryTable()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("schema"));
    // The account set is made the way the program makes it, so a table the DDL lists but build
    // leaves out is caught.
    AccountTemplate::build(s.db());
    for (const Schema::Table &t : Schema::accountSetTables()) {
        const QString name = QString::fromLatin1(t.name);
        QVERIFY2(Db::tableExists(s.db(), name), qPrintable(name));
        // Every column can be read by its name, whatever case the engine folded it to.
        const QSqlRecord rec = s.db().record(Db::engineOf(s.db()) == Engine::PostgreSQL
                                                 ? name.toLower()
                                                 : name);
        for (const Schema::Column &c : t.columns)
            QVERIFY2(rec.indexOf(QString::fromLatin1(c.name)) >= 0,
                     qPrintable(name + QLatin1Char('.') + QLatin1String(c.name)));
    }
}

void TstSchema::uniqueKeysEnforced_data()
{
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QVariantList>("first");
    QTest::addColumn<QVariantList>("second");
    QTest::addColumn<bool>("secondAllowed");

    struct Case
    {
        const char *name;
        const char *sql;
        QVariantList first, second;
        bool allowed;
    };
    // Each case runs one insert twice; allowed tells whether the second row must be accepted, so
    // the cases show both that a key is enforced and that it is no wider than meant.
    const Case cases[] = {
        {"bill code", "INSERT INTO CKJH (BillCode) VALUES (?)", {"JH.20240305-00001"},
         {"JH.20240305-00001"}, false},
        {"bill line", "INSERT INTO SXCH_2 (BillCode, Sh) VALUES (?, ?)", {"SX.1", 1},
         {"SX.1", 1}, false},
        {"next bill line", "INSERT INTO SXCH_2 (BillCode, Sh) VALUES (?, ?)", {"SX.1", 1},
         {"SX.1", 2}, true},
        {"style number", "INSERT INTO ZlSpInfo (SpCode) VALUES (?)", {"A1"}, {"A1"}, false},
        {"variant", "INSERT INTO ZlSpInfo_2 (SpCode, SpColor, SpSize, SpSn) VALUES (?, ?, ?, ?)",
         QVariantList{"A1", "红", "M", "1"}, QVariantList{"A1", "红", "M", "2"}, false},
        {"barcode", "INSERT INTO ZlSpInfo_2 (SpCode, SpColor, SpSize, SpSn) VALUES (?, ?, ?, ?)",
         QVariantList{"A1", "红", "M", "690123"}, QVariantList{"A2", "白", "L", "690123"}, false},
        {"empty barcodes may repeat",
         "INSERT INTO ZlSpInfo_2 (SpCode, SpColor, SpSize, SpSn) VALUES (?, ?, ?, ?)",
         QVariantList{"A1", "红", "M", ""}, QVariantList{"A2", "白", "L", ""}, true},
        {"partner code", "INSERT INTO ZlCustom (CusCode) VALUES (?)", {"K1"}, {"K1"}, false},
        {"employee code", "INSERT INTO ZlEmployee (EmpCode) VALUES (?)", {"Y1"}, {"Y1"}, false},
        {"operator code", "INSERT INTO ZlUserInfo (UserCode) VALUES (?)", {"u1"}, {"u1"}, false},
        {"stock row",
         "INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize) VALUES (?, ?, ?, ?)",
         QVariantList{1, "A1", "红", "M"}, QVariantList{1, "A1", "红", "M"}, false},
        {"stock row other warehouse",
         "INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize) VALUES (?, ?, ?, ?)",
         QVariantList{1, "A1", "红", "M"}, QVariantList{2, "A1", "红", "M"}, true},
        {"opening balance", "INSERT INTO ZlInitMoney (BillCode) VALUES (?)", {"YS.1"}, {"YS.1"},
         false},
    };
    for (const Case &c : cases)
        QTest::addRow("%s", c.name) << QString::fromUtf8(c.sql) << c.first << c.second << c.allowed;
}

void TstSchema::uniqueKeysEnforced()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, insert);
    QFETCH(QVariantList, first);
    QFETCH(QVariantList, second);
    QFETCH(bool, secondAllowed);
    // Each row gets its own scratch database with only the DDL run, so its tables start empty and
    // the first insert cannot meet a catalogue row.
    TestDb::Scratch s(Engine(engine), QStringLiteral("keys"));
    Db::execScript(s.db(), Schema::accountSetDdl(s.engine()));
    Db::exec(s.db(), insert, first);
    // Any DbError on the second insert counts as a refusal; duplicateKeyToldByCode tells key
    // violations apart from other refusals.
    bool inserted = true;
    try {
        Db::exec(s.db(), insert, second);
    } catch (const DbError &) {
        inserted = false;
    }
    QCOMPARE(inserted, secondAllowed);
}

void TstSchema::textLimitEnforced()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("limits"));
    Db::execScript(s.db(), Schema::accountSetDdl(s.engine()));
    // Fifty Chinese characters fit a text(50) column; fifty-one do not, on either engine.
    const QString fifty(50, QChar(0x6C49));
    Db::exec(s.db(), QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName) VALUES (?, ?)"),
             {QStringLiteral("A1"), fifty});
    QVERIFY_THROWS_EXCEPTION(DbError,
                             Db::exec(s.db(),
                                      QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName)"
                                                     " VALUES (?, ?)"),
                                      {QStringLiteral("A2"), fifty + QChar(0x6C49)}));
    // Quotes and SQL text are stored as they were typed.
    const QString hostile = QStringLiteral("O'Brien\"; DROP TABLE ZlSpInfo;--");
    // The text is bound as a parameter, so the quote, the semicolon and the comment marker reach
    // the column as data, and the table is still there to be read back.
    Db::exec(s.db(), QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName) VALUES (?, ?)"),
             {QStringLiteral("A3"), hostile});
    QCOMPARE(Db::scalar(s.db(), QStringLiteral("SELECT SpName FROM ZlSpInfo WHERE SpCode = ?"),
                        {QStringLiteral("A3")})
                 .toString(),
             hostile);
}

void TstSchema::duplicateKeyToldByCode_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("duplicate");
    struct Case
    {
        const char *name, *first, *second;
        bool duplicate;
    };
    // Fifty-one characters, one over the text(50) limit, so that row fails on length and not on a
    // key.
    const QString tooLong(51, QChar(0x6C49));
    const Case cases[] = {
        // A unique index (SQLite 2067, PostgreSQL 23505).
        {"bill code", "INSERT INTO CKJH (BillCode) VALUES ('JH.1')", "INSERT INTO CKJH (BillCode) VALUES ('JH.1')", true},
        // The stock row's key: SQLite's primary key (1555), PostgreSQL's unique index.
        {"stock row", "INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize) VALUES (1, 'A1', '红', 'M')",
         "INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize) VALUES (1, 'A1', '红', 'M')", true},
        {"fee name", "INSERT INTO ZlFeeClass (FeeName) VALUES ('房租')", "INSERT INTO ZlFeeClass (FeeName) VALUES ('房租')",
         true},
        // Refusals that are not a duplicate key, whatever their message says.
        {"text too long", "INSERT INTO ZlSpInfo (SpCode) VALUES ('A1')",
         "INSERT INTO ZlSpInfo (SpCode, SpName) VALUES ('A2', '%1')", false},
        {"no such column", "INSERT INTO ZlSpInfo (SpCode) VALUES ('A1')",
         "INSERT INTO ZlSpInfo (SpCode, NoSuchUniqueColumn) VALUES ('A2', 1)", false},
    };
    for (const Case &c : cases) {
        // Only the text-too-long statement holds %1; the other statements pass through unchanged.
        const QString second = QString::fromUtf8(c.second).replace(QStringLiteral("%1"), tooLong);
        QTest::addRow("%s", c.name) << QString::fromUtf8(c.first) << second << c.duplicate;
    }
}

void TstSchema::duplicateKeyToldByCode()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, duplicate);
    TestDb::Scratch s(Engine(engine), QStringLiteral("keys"));
    Db::execScript(s.db(), Schema::accountSetDdl(s.engine()));
    // The first statement is expected to succeed; a DbError here leaves the slot before the check
    // below and fails the row.
    Db::exec(s.db(), first);
    try {
        Db::exec(s.db(), second);
        // Every row must be refused in some way; the rows differ only in whether the refusal is a
        // duplicate key.
        QFAIL("the second statement was not refused");
    } catch (const DbError &e) {
        // The failure message gives the engine's code and text, so a wrong verdict shows which
        // error the engine raised.
        QVERIFY2(Db::isDuplicateKey(e) == duplicate, qPrintable(e.code() + QLatin1Char(' ') + e.text()));
    }
    // The message alone never makes a duplicate key: errors of our own carry no code.
    QVERIFY(!Db::isDuplicateKey(DbError(QStringLiteral("UNIQUE constraint failed: duplicate key"))));
    QVERIFY(!Db::isDuplicateKey(RuleRefused(QStringLiteral("duplicate key value violates unique constraint"))));
}

// Every table and column a bill kind's row names is one the schema makes.
void TstSchema::billKindNamesInSchema()
{
    const std::vector<BillKinds::NamedColumn> named = BillKinds::namedColumns();
    // More named columns than twice the number of kinds shows the list is filled, so the loop
    // cannot pass over an empty list.
    QVERIFY(named.size() > 2 * BillKinds::all().size());
    for (const BillKinds::NamedColumn &n : named) {
        // A null column means the row names only a table, and the location then ends in a bare
        // dot.
        const QString where = QString::fromLatin1(n.table) + QLatin1Char('.') + QLatin1String(n.column ? n.column : "");
        try {
            // knownTable and knownColumn report an unknown name by throwing DbError, which becomes
            // a failure naming the table and column.
            const Schema::Table &t = Schema::knownTable(QLatin1String(n.table));
            if (n.column)
                Schema::knownColumn(t, QLatin1String(n.column));
        } catch (const DbError &e) {
            QFAIL(qPrintable(where + QStringLiteral(": ") + e.text()));
        }
    }
}

// ... and an account set built by the program has them, on either engine.
void TstSchema::billKindNamesInAccountSet()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("kinds"), TestDb::Content::AccountSet);
    for (const BillKinds::NamedColumn &n : BillKinds::namedColumns()) {
        // WHERE 1 = 0 returns no rows, yet the engine still has to resolve the table and the
        // column, so a missing name raises an error; a row without a column selects *.
        const QString sql = QStringLiteral("SELECT %2 FROM %1 WHERE 1 = 0")
                                .arg(QLatin1String(n.table), QLatin1String(n.column ? n.column : "*"));
        try {
            Db::exec(s.db(), sql);
        } catch (const DbError &e) {
            QFAIL(qPrintable(sql + QStringLiteral(": ") + e.text()));
        }
    }
}

void TstSchema::moneyRoundTripExact()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("money"));
    Db::execScript(s.db(), Schema::accountSetDdl(s.engine()));
    // One unit is a ten-thousandth of a yuan, so 123456789012345 units is 12345678901.2345; the
    // list also holds one unit of either sign and the zero of a default Money.
    const Money values[] = {Money::fromUnits(1), Money::fromUnits(-1),
                            Money::fromUnits(123456789012345), Money::fromUnits(-99999999999999),
                            Money::fromUnits(3333), Money()};
    // BillCode must be unique, so each insert takes the next number and the select finds only that
    // row.
    int id = 0;
    for (const Money &m : values) {
        Db::exec(s.db(), QStringLiteral("INSERT INTO ZlInitMoney (BillCode, BillMoney) VALUES (?, ?)"),
                 {QString::number(++id), Db::money(s.db(), m)});
        const Money back = Money::fromVariant(
            Db::scalar(s.db(), QStringLiteral("SELECT BillMoney FROM ZlInitMoney WHERE BillCode = ?"),
                       {QString::number(id)}));
        // Units are compared, not doubles, so a change in the last decimal place fails the test.
        QCOMPARE(back.units(), m.units());
    }
}

void TstSchema::manyPostingsStayExact()
{
    // Stock postings add to one row many times; the stored total must equal the exact sum,
    // and a rebuild (SUM over the postings) must agree to the last digit.
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("postings"));
    Db::execScript(s.db(), Schema::accountSetDdl(s.engine()));
    Db::exec(s.db(), QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize)"
                                    " VALUES (1, 'A1', 'r', 'm')"));
    // NUMERIC is exact by construction; the drift to rule out is SQLite's REAL, so the full
    // hundred thousand runs there and a tenth of it on PostgreSQL (each is a round trip).
    const int n = s.engine() == Engine::SQLite ? 100000 : 10000;
    // roundMoney wraps each running total in the engine's rounding, and the rebuild applies the
    // same wrapper to SUM, so both are rounded alike.
    const QString add = QStringLiteral("UPDATE StockInfo SET SpMoney = %1 WHERE StockID = 1")
                            .arg(Dialect::roundMoney(s.engine(), QStringLiteral("SpMoney + ?")));
    const QString ledger = QStringLiteral("INSERT INTO CKJH_2 (BillCode, Sh, SpMoney) VALUES ('L', ?, ?)");
    QSqlQuery upd(s.db());
    QSqlQuery ins(s.db());
    QVERIFY(upd.prepare(add));
    QVERIFY(ins.prepare(ledger));
    // A fixed seed makes every run post the same amounts, so a failing total can be repeated.
    QRandomGenerator rng(42);
    Money expected;
    // One transaction spans all the postings and is committed once after the loop, rather than one
    // commit per statement.
    Transaction t(s.db());
    for (int i = 0; i < n; ++i) {
        // Amounts with four decimals, positive and negative, as bills post and reverse.
        const Money m = Money::fromUnits(qint64(rng.bounded(2000000)) - 700000);
        expected += m;
        upd.addBindValue(Db::money(s.db(), m));
        QVERIFY2(upd.exec(), qPrintable(upd.lastError().text()));
        // Sh takes i + 1 because BillCode and Sh together must be unique, as the bill-line case
        // above shows.
        ins.addBindValue(i + 1);
        ins.addBindValue(Db::money(s.db(), m));
        QVERIFY2(ins.exec(), qPrintable(ins.lastError().text()));
    }
    t.commit();
    const Money stored = Money::fromVariant(
        Db::scalar(s.db(), QStringLiteral("SELECT SpMoney FROM StockInfo WHERE StockID = 1")));
    const Money rebuilt = Money::fromVariant(Db::scalar(
        s.db(), QStringLiteral("SELECT %1 FROM CKJH_2")
                    .arg(Dialect::roundMoney(s.engine(), QStringLiteral("SUM(SpMoney)")))));
    // The running total kept in the row and the SUM rebuilt from the ledger must both equal the
    // sum kept in Money, unit for unit.
    QCOMPARE(stored.units(), expected.units());
    QCOMPARE(rebuilt.units(), expected.units());
}

void TstSchema::templateRows()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("template"));
    AccountTemplate::build(s.db());
    // admin exists, is in use, and holds every right of the catalogue.
    QCOMPARE(Db::scalar(s.db(), QStringLiteral("SELECT UseState FROM ZlUserInfo WHERE UserCode = 'admin'"))
                 .toInt(),
             1);
    const int modules = Db::scalar(s.db(), QStringLiteral("SELECT COUNT(*) FROM ZlFunModule")).toInt();
    QVERIFY(modules > 100);
    // With admin's granted rows counted, this count equals the number of catalogue rows.
    QCOMPARE(Db::scalar(s.db(), QStringLiteral("SELECT COUNT(*) FROM ZlUserModule"
                                               " WHERE UserCode = 'admin' AND CanPop = 1"))
                 .toInt(),
             modules);
    // Every menu command is a module row; the bill lists carry their guarded buttons.
    for (const char *menu : {"mmCKJH", "mmSpInfo", "mmOperMan", "mmOut", "N65", "mmViewStock"})
        QVERIFY2(Db::exists(s.db(), QStringLiteral("SELECT 1 FROM ZlFunModule WHERE ModuleEnName = ?"
                                                   " AND IfForm = 1"),
                            {QString::fromLatin1(menu)}),
                 menu);
    QStringList controls;
    // A control is a catalogue row whose UpKey is the menu row's MainKey; ordering by MainKey
    // gives the order the list below expects.
    auto q = Db::exec(s.db(), QStringLiteral("SELECT c.ModuleEnName FROM ZlFunModule c"
                                                  " JOIN ZlFunModule m ON c.UpKey = m.MainKey"
                                                  " WHERE m.ModuleEnName = 'mmCKJH'"
                                                  " ORDER BY c.MainKey"));
    while (q.next())
        controls << q.value(0).toString();
    QCOMPARE(controls, QStringList({"btnAdd", "btnMod", "btnDel", "btnView", "btnExcel",
                                    "btnPrint", "btnSh", "btnNoSh", "btnSave"}));
    // A new account set has no company row and no goods.
    QVERIFY(!Db::exists(s.db(), QStringLiteral("SELECT 1 FROM ZlCompany")));
    QVERIFY(!Db::exists(s.db(), QStringLiteral("SELECT 1 FROM ZlSpInfo")));

    // The demo shop is a separate step after build, so the checks above that the account set is
    // empty hold for a plain build.
    AccountTemplate::addDemoShop(s.db());
    // Twelve styles, with more than fifty colour and size variants among them.
    QCOMPARE(Db::scalar(s.db(), QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo")).toInt(), 12);
    QVERIFY(Db::scalar(s.db(), QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo_2")).toInt() > 50);
    // Demo barcodes follow the style's rule: style number + colour code + size code.
    QCOMPARE(Db::scalar(s.db(), QStringLiteral("SELECT SpSn FROM ZlSpInfo_2 WHERE SpCode = 'A2302'"
                                               " AND SpColor = '白色' AND SpSize = 'M'"))
                 .toString(),
             QStringLiteral("A23020202"));
}

QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
