// The goods search index on both engines: the patterns it matches with, that it follows every
// kind of write to goods and barcodes, that an account set made before it gets it filled on
// upgrade, that compacting the file keeps it right, and that its statements are answered from
// indexes, not by reading every style (a name piece under three characters reads the names:
// the one search that does).
#include "core/data/database.h"
#include "core/data/schemaupgrade.h"
#include "core/masterdata/goodssearch.h"
#include "core/pos/poslookup.h"
#include "testdb.h"

#include <QTest>

namespace {

const QString Conn = QStringLiteral("goodssearch");

void addStyle(const QSqlDatabase &db, const QString &code, const QString &name, const QStringList &barcodes)
{
    Db::exec(db, QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpDw) VALUES (?, ?, '件')"), {code, name});
    int sh = 0;
    for (const QString &sn : barcodes) {
        ++sh;
        Db::exec(db, QStringLiteral("INSERT INTO ZlSpInfo_2 (SpCode, SH, SpColor, SpSize, SpSn) VALUES (?, ?, '黑', ?, ?)"),
                 {code, sh, QString::number(sh), sn});
    }
}

// The styles the till's search finds for the text, sorted.
QStringList found(const QSqlDatabase &db, const QString &text)
{
    QStringList out;
    for (const PosGoods &g : PosLookup::find(db, text).goods)
        if (!out.contains(g.spCode))
            out << g.spCode;
    out.sort();
    return out;
}

QString plan(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    const bool pg = Db::engineOf(db) == Engine::PostgreSQL;
    // The server cannot prepare an EXPLAIN: the test's own values go in as literals.
    QString text = sql;
    QVariantList bound = values;
    if (pg) {
        for (const QVariant &v : values) {
            QString literal = v.toString();
            literal.replace(QLatin1Char('\''), QStringLiteral("''"));
            text.replace(text.indexOf(QLatin1Char('?')), 1, QLatin1Char('\'') + literal + QLatin1Char('\''));
        }
        bound.clear();
    }
    auto q = Db::exec(db, (pg ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + text, bound);
    QStringList lines;
    while (q.next())
        lines << q.value(pg ? 0 : 3).toString();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TstGoodsSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngineColumn(); TestDb::addEngineRows(); }
    void patterns_data();
    void patterns();
    void followsEveryWrite();
    void upgradeFillsIt();
    void compactingKeepsIt();
    void neverReadsEveryStyle_data();
    void neverReadsEveryStyle();
};

void TstGoodsSearch::patterns_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    using namespace GoodsSearch;
    QTest::newRow("anywhere") << int(Code) << "abc" << "%abc%";
    QTest::newRow("trimmed") << int(Name) << "  连衣裙 " << "%连衣裙%";
    QTest::newRow("short number: from the start") << int(Code) << "ab" << "ab%";
    QTest::newRow("short barcode: from the start") << int(Barcode) << "69" << "69%";
    QTest::newRow("short name: anywhere") << int(Name) << "T恤" << "%T恤%";
    QTest::newRow("wildcards are plain") << int(Code) << "a%b_c\\d'" << "%a\\%b\\_c\\\\d'%";
}

void TstGoodsSearch::patterns()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    const auto f = GoodsSearch::Field(field);
    QCOMPARE(GoodsSearch::matches(Engine::SQLite, f, QStringLiteral("SpName"), text).values, QVariantList{pattern});
    QCOMPARE(GoodsSearch::matches(Engine::PostgreSQL, f, QStringLiteral("SpName"), text).sql,
             QStringLiteral("SpName ILIKE ? ESCAPE '\\'"));
}

void TstGoodsSearch::followsEveryWrite()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), Conn, TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    QVERIFY(GoodsSearch::isInstalled(db));
    addStyle(db, QStringLiteral("K100"), QStringLiteral("夏季连衣裙"), {QStringLiteral("6911110000017"), QStringLiteral("6911110000024")});
    addStyle(db, QStringLiteral("K200"), QStringLiteral("牛仔长裤"), {QStringLiteral("6922220000011")});
    QCOMPARE(found(db, QStringLiteral("连衣裙")), QStringList{"K100"});
    QCOMPARE(found(db, QStringLiteral("2222")), QStringList{"K200"});
    QCOMPARE(found(db, QStringLiteral("k10")), QStringList{"K100"}); // any case

    // A new name is found and the old one no longer.
    Db::exec(db, QStringLiteral("UPDATE ZlSpInfo SET SpName = '冬季大衣' WHERE SpCode = 'K100'"));
    QCOMPARE(found(db, QStringLiteral("连衣裙")), QStringList{});
    QCOMPARE(found(db, QStringLiteral("季大衣")), QStringList{"K100"});
    // A barcode changed, a variant taken away, a variant added to another style.
    Db::exec(db, QStringLiteral("UPDATE ZlSpInfo_2 SET SpSn = '6933330000019' WHERE SpSn = '6922220000011'"));
    QCOMPARE(found(db, QStringLiteral("2222")), QStringList{});
    QCOMPARE(found(db, QStringLiteral("3333")), QStringList{"K200"});
    Db::exec(db, QStringLiteral("DELETE FROM ZlSpInfo_2 WHERE SpSn = '6911110000024'"));
    QCOMPARE(found(db, QStringLiteral("110000024")), QStringList{});
    QCOMPARE(found(db, QStringLiteral("110000017")), QStringList{"K100"});
    Db::exec(db, QStringLiteral("INSERT INTO ZlSpInfo_2 (SpCode, SH, SpColor, SpSize, SpSn) VALUES ('K200', 9, '蓝', 'L', '6944440000013')"));
    QCOMPARE(found(db, QStringLiteral("4444")), QStringList{"K200"});
    // A style number changed with its variants, then a style taken away.
    Db::exec(db, QStringLiteral("UPDATE ZlSpInfo SET SpCode = 'Q900' WHERE SpCode = 'K200'"));
    Db::exec(db, QStringLiteral("UPDATE ZlSpInfo_2 SET SpCode = 'Q900' WHERE SpCode = 'K200'"));
    QCOMPARE(found(db, QStringLiteral("牛仔长")), QStringList{"Q900"});
    QCOMPARE(found(db, QStringLiteral("k20")), QStringList{});
    Db::exec(db, QStringLiteral("DELETE FROM ZlSpInfo_2 WHERE SpCode = 'K100'"));
    Db::exec(db, QStringLiteral("DELETE FROM ZlSpInfo WHERE SpCode = 'K100'"));
    QCOMPARE(found(db, QStringLiteral("季大衣")), QStringList{});
    if (Engine(engine) == Engine::SQLite) {
        // One row per style that exists, and nothing left to work off.
        GoodsSearch::catchUp(db);
        QCOMPARE(Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM GoodsText")).toInt(), 1);
        QCOMPARE(Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM GoodsSearchKey")).toInt(), 1);
        QCOMPARE(Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM GoodsSearchDirty")).toInt(), 0);
    }
}

void TstGoodsSearch::upgradeFillsIt()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), Conn, TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    // An account set made before the index: goods, and no index.
    if (Engine(engine) == Engine::SQLite) {
        auto triggers = Db::exec(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'tr_zlspinfo%search%'"));
        QStringList drops;
        while (triggers.next())
            drops << QStringLiteral("DROP TRIGGER ") + triggers.value(0).toString();
        QCOMPARE(drops.size(), 6);
        Db::execScript(db, drops + QStringList{"DROP TABLE GoodsText", "DROP TABLE GoodsSearchKey", "DROP TABLE GoodsSearchDirty"});
    } else {
        for (const char *drop : {"DROP INDEX ix_zlspinfo_code_trgm", "DROP INDEX ix_zlspinfo_name_trgm",
                                 "DROP INDEX ix_zlspinfo2_sn_trgm"})
            Db::exec(db, QString::fromLatin1(drop));
    }
    QVERIFY(!GoodsSearch::isInstalled(db));
    addStyle(db, QStringLiteral("M300"), QStringLiteral("羊毛开衫"), {QStringLiteral("6955550000017")});
    const SchemaUpgrade::Result r = SchemaUpgrade::bringUpToDate(db);
    QVERIFY(r.added.contains(QStringLiteral("GoodsSearch")));
    QVERIFY(GoodsSearch::isInstalled(db));
    QCOMPARE(found(db, QStringLiteral("毛开衫")), QStringList{"M300"});
    QCOMPARE(found(db, QStringLiteral("5555")), QStringList{"M300"});
    if (Engine(engine) == Engine::SQLite)
        QCOMPARE(Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM GoodsText")).toInt(), 1);
    // A second upgrade finds nothing to do.
    QVERIFY(!SchemaUpgrade::bringUpToDate(db).added.contains(QStringLiteral("GoodsSearch")));
}

void TstGoodsSearch::compactingKeepsIt()
{
    QFETCH_GLOBAL(int, engine);
    if (Engine(engine) != Engine::SQLite)
        QSKIP("compacting renumbers rows on SQLite only");
    TestDb::Scratch s(Engine(engine), Conn, TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    for (int i = 0; i < 60; ++i)
        addStyle(db, QStringLiteral("V%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("款式%1号").arg(i * 37),
                 {QStringLiteral("69000%1").arg(i, 8, 10, QLatin1Char('0'))});
    // Every other style taken away leaves gaps that VACUUM closes by renumbering the rows.
    Db::exec(db, QStringLiteral("DELETE FROM ZlSpInfo WHERE CAST(substr(SpCode, 2) AS INTEGER) % 2 = 0"));
    QCOMPARE(found(db, QStringLiteral("V05")), QStringList({"V051", "V053", "V055", "V057", "V059"}));
    Db::exec(db, QStringLiteral("VACUUM"));
    QCOMPARE(found(db, QStringLiteral("款式%1号").arg(59 * 37)), QStringList{"V059"});
    QCOMPARE(found(db, QStringLiteral("V05")), QStringList({"V051", "V053", "V055", "V057", "V059"}));
}

void TstGoodsSearch::neverReadsEveryStyle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fields");
    using namespace GoodsSearch;
    QTest::newRow("name") << "连衣裙" << int(Name);
    QTest::newRow("number and barcode, long") << "6912345" << int(Code | Barcode);
    QTest::newRow("number and barcode, short") << "A2" << int(Code | Barcode);
    QTest::newRow("all, long") << "A2连衣" << int(Code | Name | Barcode);
}

void TstGoodsSearch::neverReadsEveryStyle()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, text);
    QFETCH(int, fields);
    TestDb::Scratch s(Engine(engine), Conn, TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const Engine e = Engine(engine);
    for (int i = 0; i < 50; ++i)
        addStyle(db, QStringLiteral("A%1").arg(i), QStringLiteral("连衣裙%1").arg(i), {QStringLiteral("69123%1").arg(i)});
    if (e == Engine::PostgreSQL) // a few rows read faster whole; ask whether an index can answer
        Db::exec(db, QStringLiteral("SET enable_seqscan = off"));
    const Condition c = GoodsSearch::candidates(db, fields, text, QStringLiteral("a.SpCode")) &&
                        GoodsSearch::matches(e, GoodsSearch::Code, QStringLiteral("a.SpCode"), text);
    const QString p = plan(db, QStringLiteral("SELECT a.SpCode FROM ZlSpInfo a WHERE ") + c.sql, c.values);
    if (e == Engine::PostgreSQL)
        Db::exec(db, QStringLiteral("RESET enable_seqscan"));
    QVERIFY2(!p.contains(QLatin1String("Seq Scan")), qPrintable(p));
    // SQLite: the outer style is found by its key, the candidates by an index or the FTS table.
    const QStringList lines = p.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        QVERIFY2(!line.startsWith(QLatin1String("SCAN ")) || line.contains(QLatin1String("VIRTUAL TABLE")),
                 qPrintable(p));
}

QTEST_GUILESS_MAIN(TstGoodsSearch)
#include "tst_goodssearch.moc"
