// The shared services of the data module on both engines: bill codes, existence checks, the
// master-table checks, the coded lookups, the colour and size lists and the stock-limit check.
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "testdb.h"

#include <QTest>

namespace {

// Shorthand that decodes a UTF-8 literal, used for data rows that contain Chinese text.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

void insertCodes(const QSqlDatabase &db, const QString &table, const QStringList &codes)
{
    // Table names come from the test's own rows.
    for (const QString &c : codes)
        Db::exec(db, QStringLiteral("INSERT INTO %1 (BillCode) VALUES (?)").arg(table), {c});
}

// Runs `f` and tells whether it threw DbError.
template <typename F> bool refused(F f)
{
    // Exceptions of other types are not caught and propagate out of the test.
    try {
        f();
    } catch (const DbError &) {
        return true;
    }
    return false;
}

// Adds one StockInfo row for a store, code, colour and size with the given count.
void addStock(const QSqlDatabase &db, int stockId, const QString &code, const QString &colour,
              const QString &size, int count)
{
    Db::exec(db,
             QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount)"
                            " VALUES (?, ?, ?, ?, ?)"),
             {stockId, code, colour, size, count});
}

// Adds a ZlSpInfo_2 variant with SH fixed at 1 and SpSn built as code + colour + size.
// stockWarning checks that this SpSn is carried into the warning rows.
void addVariant(const QSqlDatabase &db, const QString &code, const QString &colour,
                const QString &size, double low, double hi)
{
    Db::exec(db,
             QStringLiteral("INSERT INTO ZlSpInfo_2 (SpCode, SH, SpColor, SpSize, SpSn, SpLow,"
                            " SpHi) VALUES (?, 1, ?, ?, ?, ?, ?)"),
             {code, colour, size, code + colour + size, low, hi});
}

// "stock|code|colour|size|count" of each kept warning row, sorted (collations differ).
QStringList warningKeys()
{
    QStringList out;
    // Reads the rows kept by the last IfShowStockWarning call.
    for (const StockWarningRow &r : dm().showWarningRows())
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(r.stockId)
                   .arg(r.spCode, r.spColor, r.spSize)
                   .arg(r.spCount);
    out.sort();
    return out;
}

} // namespace

// initTestCase_data makes every slot run once per engine. Each slot opens a TestDb::Scratch under
// Tdm's connection name, so dm() queries that scratch database.
class TstTdmServices : public QObject
{
    Q_OBJECT

private slots:
    // Every test runs once per engine this run covers.
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }

    void billCode_data();
    void billCode();
    void billCodeAfter99999();
    void billCodeArguments();
    void haveValue_data();
    void haveValue();
    void namesNotInSchemaRefused_data();
    void namesNotInSchemaRefused();
    void masterChecks();
    void lookups();
    void stockWarning();
};

void TstTdmServices::billCode_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    const QString ckjh = QStringLiteral("CKJH");
    const QString init = QStringLiteral("ZlInitMoney");
    // addRow takes a printf-style format, so the row name is passed as an argument and is never
    // read as format directives.
    const auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s", name); };
    // A code is the header, the day as yyyyMMdd, "-" and a five-digit sequence; the first code of
    // a day is 00001.
    row("first bill of the table")
        << ckjh << QStringLiteral("JH.") << QStringList() << QStringLiteral("JH.20240305-00001");
    // Only codes of the requested day, 2024-03-05, count toward the sequence.
    row("earlier days do not count")
        << ckjh << QStringLiteral("JH.") << QStringList{"JH.20240304-00007", "JH.20240229-00031"}
        << QStringLiteral("JH.20240305-00001");
    row("later day does not count")
        << ckjh << QStringLiteral("JH.") << QStringList{"JH.20240306-00004"}
        << QStringLiteral("JH.20240305-00001");
    // Sequences are compared as numbers: of 00009, 00010 and 00002 the highest is 10, which gives
    // 00011.
    row("highest of the day, compared as numbers")
        << ckjh << QStringLiteral("JH.")
        << QStringList{"JH.20240305-00009", "JH.20240305-00010", "JH.20240305-00002"}
        << QStringLiteral("JH.20240305-00011");
    // Spaces around the header are trimmed before it is used, so " JH. " continues JH.'s 00003
    // with 00004.
    row("header trimmed") << ckjh << QStringLiteral(" JH. ") << QStringList{"JH.20240305-00003"}
                          << QStringLiteral("JH.20240305-00004");
    // Opening receivables and payables share the table, not the sequence.
    row("YS. beside YF.") << init << QStringLiteral("YS.")
                          << QStringList{"YS.20240305-00003", "YF.20240305-00008"}
                          << QStringLiteral("YS.20240305-00004");
    // Each header continues only its own codes: YS. goes from 00003 to 00004, and YF. goes from
    // 00008 to 00009.
    row("YF. beside YS.") << init << QStringLiteral("YF.")
                          << QStringList{"YS.20240305-00003", "YF.20240305-00008"}
                          << QStringLiteral("YF.20240305-00009");
    // "_" and "%" in a header are plain characters, never wildcards.
    row("underscore in header") << ckjh << QStringLiteral("J_.") << QStringList{"JH.20240305-00005"}
                                << QStringLiteral("J_.20240305-00001");
    // J_. and %H. both start at 00001 although JH.20240305-00005 exists, because neither character
    // matches as a wildcard.
    row("percent in header") << ckjh << QStringLiteral("%H.") << QStringList{"JH.20240305-00005"}
                             << QStringLiteral("%H.20240305-00001");
    // Matching is case-sensitive: jh. starts at 00001 despite the JH. code on that day.
    row("letter case counts") << ckjh << QStringLiteral("jh.") << QStringList{"JH.20240305-00005"}
                              << QStringLiteral("jh.20240305-00001");
    // Only POS codes count, so 00041 leads to 00042; the PO. code with 00050 is ignored.
    row("header of another length")
        << ckjh << QStringLiteral("POS") << QStringList{"POS20240305-00041", "PO.20240305-00050"}
        << QStringLiteral("POS20240305-00042");
}

void TstTdmServices::billCode()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, table);
    QFETCH(QString, header);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    // The scratch database is registered under the data module's connection name, so dm() uses it
    // without opening an account set.
    TestDb::Scratch s(Engine(engine), Tdm::ConnectionName, TestDb::Content::AccountSet);
    insertCodes(s.db(), table, existing);
    // The day is passed explicitly so that the expected codes do not depend on today's date.
    QCOMPARE(dm().GetBillCode(table, QStringLiteral("BillCode"), header, QDate(2024, 3, 5)),
             expected);
}

void TstTdmServices::billCodeAfter99999()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), Tdm::ConnectionName, TestDb::Content::AccountSet);
    const QString table = QStringLiteral("SXCH");
    const QDate day(2024, 12, 31);
    insertCodes(s.db(), table, {"SX.20241231-99998", "SX.20241231-99999"});
    // Each new code is saved before the next is drawn, as the bill windows do.
    const QStringList expected{"SX.20241231-100000", "SX.20241231-100001", "SX.20241231-100002"};
    // Past 99999 the sequence grows to six digits instead of wrapping: 99999 + 1 gives 100000, and
    // numeric comparison keeps 100000 above 99999 on the next draw.
    for (const QString &want : expected) {
        const QString code =
            dm().GetBillCode(table, QStringLiteral("BillCode"), QStringLiteral("SX."), day);
        QCOMPARE(code, want);
        // The drawn code is not yet in the table, so drawing never reuses an existing code.
        QVERIFY(!dm().HaveValue(table, QStringLiteral("BillCode"), code));
        insertCodes(s.db(), table, {code});
    }
    // The next day starts again at 00001.
    QCOMPARE(
        dm().GetBillCode(table, QStringLiteral("BillCode"), QStringLiteral("SX."), day.addDays(1)),
        QStringLiteral("SX.20250101-00001"));
}

void TstTdmServices::billCodeArguments()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), Tdm::ConnectionName, TestDb::Content::AccountSet);
    const QString table = QStringLiteral("CKTH");
    const QString field = QStringLiteral("BillCode");
    const QString header = QStringLiteral("TH.");
    // A blank argument gives no code and queries nothing, so even unknown names pass.
    QCOMPARE(dm().GetBillCode(QStringLiteral("  "), field, header), QString());
    QCOMPARE(dm().GetBillCode(table, QString(), header), QString());
    // A header of only spaces is also blank after trimming, so an unknown table name still gives
    // an empty result.
    QCOMPARE(dm().GetBillCode(QStringLiteral("NoSuchTable"), field, QStringLiteral(" ")),
             QString());
    // Without a date the code is today's.
    const QDate before = QDate::currentDate();
    const QString code = dm().GetBillCode(table, field, header);
    const QDate after = QDate::currentDate();
    const auto first = [&](const QDate &d) {
        return header + d.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("-00001");
    };
    QVERIFY2(code == first(before) || code == first(after), qPrintable(code));
    // Database errors reach the caller.
    Db::exec(s.db(), QStringLiteral("DROP TABLE CKTH"));
    QVERIFY(refused([&] { dm().GetBillCode(table, field, header); }));
}

void TstTdmServices::haveValue_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("found");
    const auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s", name); };
    row("plain") << u("ZlCustom") << u("CusCode") << u("K001") << true;
    row("absent") << u("ZlCustom") << u("CusCode") << u("K999") << false;
    // Table, field and value are all trimmed, and table and field names match in any letter case.
    row("arguments trimmed") << u(" zlcustom ") << u(" cuscode ") << u("  K001 ") << true;
    // A single quote in the value is plain text and matches the inserted customer name.
    row("single quote in value") << u("ZlCustom") << u("CusName") << u("O'Neil 服饰") << true;
    // The whole value must match, so the prefix O' finds nothing.
    row("quote does not end the text") << u("ZlCustom") << u("CusName") << u("O'") << false;
    // "%" is compared literally, so K00% finds nothing even though K001 exists.
    row("wildcards are plain") << u("ZlCustom") << u("CusCode") << u("K00%") << false;
    // Only the named column is searched: K001 is a code, not a name.
    row("other column") << u("ZlCustom") << u("CusName") << u("K001") << false;
    row("bill code") << u("CKJH") << u("BillCode") << u("JH.20240305-00001") << true;
}

void TstTdmServices::haveValue()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, found);
    // The demo shop supplies K001, and the extra K100 row adds a name that contains a quote.
    TestDb::Scratch s(Engine(engine), Tdm::ConnectionName, TestDb::Content::DemoShop);
    Db::exec(s.db(), QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName) VALUES (?, ?)"),
             {QStringLiteral("K100"), QStringLiteral("O'Neil 服饰")});
    insertCodes(s.db(), QStringLiteral("CKJH"), {QStringLiteral("JH.20240305-00001")});
    QCOMPARE(dm().HaveValue(table, field, value), found);
}

void TstTdmServices::namesNotInSchemaRefused_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    const auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s", name); };
    row("unknown table") << u("NoSuchTable") << u("BillCode");
    row("unknown field") << u("CKJH") << u("NoSuchField");
    row("field of another table") << u("CKJH") << u("CusCode");
    // A statement or an expression in place of a name is refused as an unknown name, like any
    // other name not in the schema.
    row("statement as table") << u("CKJH; DROP TABLE CKJH") << u("BillCode");
    row("expression as field") << u("CKJH") << u("BillCode OR 1=1 OR BillCode");
    // MultiDBTable is refused because it is not part of the account set's schema.
    row("table of the management database") << u("MultiDBTable") << u("DBName");
}

void TstTdmServices::namesNotInSchemaRefused()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, table);
    QFETCH(QString, field);
    TestDb::Scratch s(Engine(engine), Tdm::ConnectionName, TestDb::Content::AccountSet);
    insertCodes(s.db(), QStringLiteral("CKJH"), {QStringLiteral("JH.20240305-00001")});
    // HaveValue and GetBillCode both throw DbError for every one of these names.
    QVERIFY(refused([&] { dm().HaveValue(table, field, QStringLiteral("x")); }));
    QVERIFY(
        refused([&] { dm().GetBillCode(table, field, QStringLiteral("JH."), QDate(2024, 3, 5)); }));
    // Nothing was run: the table is still there with its row.
    QVERIFY(dm().HaveValue(QStringLiteral("CKJH"), QStringLiteral("BillCode"),
                           QStringLiteral("JH.20240305-00001")));
}

void TstTdmServices::masterChecks()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), Tdm::ConnectionName, TestDb::Content::AccountSet);
    // The five checks are collected in one list so the empty and filled states are each compared
    // in one step.
    const auto all = [] {
        return QList<bool>{dm().CheckEmp(), dm().CheckCus(), dm().CheckSp(), dm().CheckColor(),
                           dm().CheckSize()};
    };
    // A newly built account set has no master rows, so every check is false and both name lists
    // are empty.
    QCOMPARE(all(), QList<bool>({false, false, false, false, false}));
    QCOMPARE(dm().colorNames(), QStringList());
    QCOMPARE(dm().sizeNames(), QStringList());

    AccountTemplate::addDemoShop(s.db());
    QCOMPARE(all(), QList<bool>({true, true, true, true, true}));
    // The lists are compared in their exact order, so a change in ordering breaks these checks.
    QCOMPARE(dm().colorNames(), QStringList({"黑色", "白色", "红色", "藏青", "卡其", "粉色"}));
    QCOMPARE(dm().sizeNames(), QStringList({"S", "M", "L", "XL", "XXL", "110", "120", "130"}));

    // Database errors reach the caller.
    Db::exec(s.db(), QStringLiteral("DROP TABLE ZlSize"));
    QVERIFY(refused([] { dm().CheckSize(); }));
    QVERIFY(refused([] { dm().sizeNames(); }));
    // Dropping ZlSize affects only the size queries; the colour check still answers true.
    QVERIFY(dm().CheckColor());
}

void TstTdmServices::lookups()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), Tdm::ConnectionName, TestDb::Content::DemoShop);
    // RETURNING ID is used on both engines. The stored name has surrounding spaces that GetCKInfo
    // trims in its result.
    const int backStore =
        Db::scalar(s.db(), QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES (?) RETURNING ID"),
                   {QStringLiteral(" 后仓  ")})
            .toInt();
    // GetCKInfo formats "id)name" with the name trimmed, and returns an empty string for an id
    // with no row.
    QCOMPARE(dm().GetCKInfo(1), QStringLiteral("1)总仓"));
    QCOMPARE(dm().GetCKInfo(backStore), QStringLiteral("%1)后仓").arg(backStore));
    QCOMPARE(dm().GetCKInfo(999), QString());

    const int dresses =
        Db::scalar(s.db(), QStringLiteral("SELECT MainID FROM ZlSpClass WHERE ClassName = ?"),
                   {QStringLiteral("连衣裙")})
            .toInt();
    QVERIFY(dresses > 0);
    QCOMPARE(dm().GetZlClassCodeAndName(QStringLiteral("ZlSpClass"), dresses),
             QStringLiteral("%1)连衣裙").arg(dresses));
    QCOMPARE(dm().GetZlClassCodeAndName(QStringLiteral("ZlSpClass"), 9999), QString());
    // Only class tables are looked up; other names give nothing rather than an error.
    QCOMPARE(dm().GetZlClassCodeAndName(QStringLiteral("ZlInOutType"), 1), QString());
    // An unknown table name also gives an empty string rather than a DbError.
    QCOMPARE(dm().GetZlClassCodeAndName(QStringLiteral("NoSuchTable"), 1), QString());
    // A class table name with SQL appended to it is not accepted as a class table and gives an
    // empty string.
    QCOMPARE(dm().GetZlClassCodeAndName(QStringLiteral("ZlSpClass WHERE 1=1 --"), 1), QString());

    // A failing query is swallowed.
    Db::exec(s.db(), QStringLiteral("DROP TABLE ZlCKInfo"));
    Db::exec(s.db(), QStringLiteral("DROP TABLE ZlSpClass"));
    QCOMPARE(dm().GetCKInfo(1), QString());
    QCOMPARE(dm().GetZlClassCodeAndName(QStringLiteral("ZlSpClass"), dresses), QString());
}

void TstTdmServices::stockWarning()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), Tdm::ConnectionName, TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const QString red = QStringLiteral("红色"), blue = QStringLiteral("蓝色");
    const QString m = QStringLiteral("M"), l = QStringLiteral("L");
    // Limits on red M only (low and high), on red L only a high limit, none on blue M.
    addVariant(db, "T1", red, m, 5, 20);
    addVariant(db, "T1", red, l, 0, 10);
    addVariant(db, "T1", blue, m, 0, 0);
    // Trace for red M, with low 5 and high 20: 3 and 25 warn, while 10, 5 and 20 do not, so both
    // limits are inclusive.
    addStock(db, 1, "T1", red, m, 3);  // below the low limit
    addStock(db, 2, "T1", red, m, 25); // above the high limit
    addStock(db, 3, "T1", red, m, 10); // within
    addStock(db, 4, "T1", red, m, 5);  // at the low limit
    addStock(db, 5, "T1", red, m, 20); // at the high limit
    addStock(db, 1, "T1", red, l, 11); // above its own high limit
    addStock(db, 2, "T1", red, l, -5); // a low limit of 0 never triggers
    // Blue has no limits: red's limits no longer apply to it.
    addStock(db, 1, "T1", blue, m, 1);
    addStock(db, 2, "T1", blue, m, 100);
    // T2 has no variant row, so it has no limits and never warns, even at 1000.
    addStock(db, 1, "T2", red, m, 1000); // a stock row without a variant

    // Returns true when at least one row is outside its limits, and keeps those rows for
    // showWarningRows.
    QVERIFY(dm().IfShowStockWarning());
    QCOMPARE(warningKeys(), QStringList({"1|T1|红色|L|11", "1|T1|红色|M|3", "2|T1|红色|M|25"}));
    // Each kept row carries its variant's SpSn and limits, not values from another colour or size.
    for (const StockWarningRow &r : dm().showWarningRows()) {
        QCOMPARE(r.spSn, r.spCode + r.spColor + r.spSize);
        QCOMPARE(r.spLow, r.spSize == m ? 5.0 : 0.0);
        QCOMPARE(r.spHi, r.spSize == m ? 20.0 : 10.0);
    }

    // Limits of 0 never trigger; the rows of the previous check are gone.
    Db::exec(db, QStringLiteral("UPDATE ZlSpInfo_2 SET SpLow = 0, SpHi = 0"));
    // The result is false and the rows from the previous check are replaced, not added to.
    QVERIFY(!dm().IfShowStockWarning());
    QVERIFY(dm().showWarningRows().isEmpty());

    // Errors reach the caller and leave no rows behind.
    Db::exec(db, QStringLiteral("UPDATE ZlSpInfo_2 SET SpLow = 50"));
    QVERIFY(dm().IfShowStockWarning());
    Db::exec(db, QStringLiteral("DROP TABLE ZlSpInfo_2"));
    QVERIFY(refused([] { dm().IfShowStockWarning(); }));
    QVERIFY(dm().showWarningRows().isEmpty());
}

QTEST_GUILESS_MAIN(TstTdmServices)
#include "tst_tdmservices.moc"
