// The goods list over 100,000 styles and 1,000,000 variants: filtering by a class, searching
// by name as the pickers do, loading a style's variants, and opening a style with 49 variants
// in the dialog; beside each, the same rows read by statements written by hand and prepared
// once (the floor). Last, what the goods search index costs a write: styles written with it
// beside the same writes without it.
// Run: bench_goods [styles]   (default 100,000; ten variants each, plus one style with 49;
// SQLite, or PostgreSQL when MIRELO_TEST_PG is set)
#include "benchservices.h"
#include "benchsupport.h"
#include "tablewriter.h"
#include "core/app/appstate.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/lists/condition.h"
#include "core/masterdata/goodssearch.h"
#include "core/masterdata/goods.h"
#include "ui/common/datagrid.h"
#include "ui/masterdata/tfrmeditsp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>

namespace {

template <typename F>
QList<double> timed(F f, int runs = 7)
{
    QList<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer e;
        e.start();
        f();
        t << e.nsecsElapsed() / 1e6;
    }
    return t;
}

// Runs a prepared statement with these values and reads every row.
void readAll(QSqlQuery &q, const QVariantList &values)
{
    for (const QVariant &v : values)
        q.addBindValue(v);
    q.exec();
    while (q.next()) {
    }
}

QSqlQuery prepared(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.prepare(sql);
    return q;
}

// Styles P<from>..P<from + count - 1> with ten variants each (the first one 49), in one unit of
// work, the search index brought up to date at its end as the import does.
void writeStyles(const QSqlDatabase &db, int from, int count)
{
    Transaction tr(db);
    TableWriter s(db, QStringLiteral("ZlSpInfo"),
                  {QStringLiteral("SpCode"), QStringLiteral("SpName"), QStringLiteral("ClassID"),
                   QStringLiteral("SpState"), QStringLiteral("SpSnKj")});
    TableWriter v(db, QStringLiteral("ZlSpInfo_2"),
                  {QStringLiteral("SpCode"), QStringLiteral("SH"), QStringLiteral("SpColor"),
                   QStringLiteral("SpSize"), QStringLiteral("MyCode"), QStringLiteral("SpSn")});
    QRandomGenerator rng(3 + quint32(from));
    const QStringList words = {QStringLiteral("连衣裙"), QStringLiteral("T恤"), QStringLiteral("衬衫"),
                               QStringLiteral("牛仔裤"), QStringLiteral("外套"), QStringLiteral("卫衣")};
    for (int i = from; i < from + count; ++i) {
        const QString code = QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'));
        const QString name = words[i % words.size()] + QString::number(rng.bounded(10000));
        s.add({code, name, int(1 + rng.bounded(8)), QStringLiteral("启用"), QStringLiteral("款号款式+颜色+尺码")});
        const int n = i == 0 ? 49 : 10;
        for (int k = 0; k < n; ++k) {
            const QString c = QStringLiteral("%1").arg(k / 7, 2, 10, QLatin1Char('0'));
            const QString z = QStringLiteral("%1").arg(k % 7, 2, 10, QLatin1Char('0'));
            v.add({code, k + 1, QStringLiteral("色") + c, QStringLiteral("码") + z, c + z, code + c + z});
        }
    }
    s.flush();
    v.flush();
    GoodsSearch::catchUp(db);
    tr.commit();
}

// The goods search index taken away (for the floor of its write cost).
void dropSearchIndex(const QSqlDatabase &db)
{
    if (Db::engineOf(db) == Engine::PostgreSQL) {
        Db::execScript(db, {QStringLiteral("DROP INDEX ix_zlspinfo_code_trgm"), QStringLiteral("DROP INDEX ix_zlspinfo_name_trgm"),
                            QStringLiteral("DROP INDEX ix_zlspinfo2_sn_trgm")});
        return;
    }
    QStringList drops;
    auto q = Db::exec(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'tr_zlspinfo%search%'"));
    while (q.next())
        drops << QStringLiteral("DROP TRIGGER ") + q.value(0).toString();
    Db::execScript(db, drops + QStringList{QStringLiteral("DROP TABLE GoodsText"), QStringLiteral("DROP TABLE GoodsSearchKey"),
                                           QStringLiteral("DROP TABLE GoodsSearchDirty")});
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int styles = argc > 1 ? std::max(1000, atoi(argv[1])) : 100000;
    Bench::Database bench(QStringLiteral("mirelo_goods_"));
    const QSqlDatabase db = bench.db();
    const Engine engine = Db::engineOf(db);
    AccountTemplate::build(db);
    AccountTemplate::addDemoShop(db);
    TfrmBaseBaseInfoInput::runModal() = false;

    QElapsedTimer t;
    t.start();
    writeStyles(db, 0, styles);
    Db::exec(db, QStringLiteral("ANALYZE"));
    std::printf("%s: %d styles, %lld variants generated in %lld ms\n", bench.engineName(), styles,
                Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo_2")).toLongLong(),
                static_cast<long long>(t.elapsed()));

    DataGrid list;
    list.model()->setDatabase(db);
    list.model()->query() = Goods::listQuery();
    list.setColumns({{QStringLiteral("SpCode"), QStringLiteral("款号款式")},
                     {QStringLiteral("SpName"), QStringLiteral("商品名称")},
                     {QStringLiteral("ClassID"), QString(), ColumnKind::Integer},
                     {QStringLiteral("SpPrice"), QStringLiteral("预设进价"), ColumnKind::Price}});
    list.resize(900, 600);
    list.show();
    auto show = [&](const Condition &c) {
        list.model()->query().setCondition(c);
        list.refresh();
        list.repaint();
        QApplication::processEvents();
    };
    const QList<double> all = timed([&] { show({}); });
    const QList<double> byClass = timed([&] { show(Condition::in(QStringLiteral("ClassID"), {4, 5, 6})); });
    // The pickers' search by name: the search index's styles, checked by the same LIKE.
    const QString part = QStringLiteral("衬衫12");
    const QList<double> byName = timed([&] {
        show(GoodsSearch::candidates(db, GoodsSearch::Name, part, QStringLiteral("SpCode")) &&
             GoodsSearch::matches(engine, GoodsSearch::Name, QStringLiteral("SpName"), part));
    });
    const QList<double> byCode = timed([&] { show(Condition::equals(QStringLiteral("SpCode"), QStringLiteral("P054321"))); });

    DataGrid variants;
    variants.model()->setDatabase(db);
    variants.model()->query() = Goods::variantsQuery();
    variants.setColumns({{QStringLiteral("SH"), QStringLiteral("序号"), ColumnKind::Integer},
                         {QStringLiteral("SpColor"), QStringLiteral("颜色")},
                         {QStringLiteral("SpSn"), QStringLiteral("商品条形码")}});
    variants.resize(500, 300);
    variants.show();
    const QList<double> variantRows = timed([&] {
        variants.model()->query().setCondition(Condition::equals(QStringLiteral("SpCode"), QStringLiteral("P077777")));
        variants.refresh();
        variants.repaint();
        QApplication::processEvents();
    });
    const QList<double> openStyle = timed([&] {
        TfrmEditSp d(benchServices());
        d.EditRecord(QStringLiteral("P000000"));
        d.repaint();
        QApplication::processEvents();
    });

    // The floor: each list's count and first page, the style's rows, by hand.
    // By name the best way: PostgreSQL's trigram index answers the ILIKE itself; on SQLite the
    // FTS5 table's styles, checked by the LIKE.
    const QString like = engine == Engine::PostgreSQL
                             ? QStringLiteral("SpName ILIKE ?")
                             : QStringLiteral("SpCode IN (SELECT k.SpCode FROM GoodsText f JOIN GoodsSearchKey k ON k.Id = f.rowid"
                                              " WHERE GoodsText MATCH '{Name} : \"衬衫12\"') AND SpName LIKE ?");
    QSqlQuery countAll = prepared(db, QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo"));
    QSqlQuery pageAll = prepared(db, QStringLiteral("SELECT * FROM ZlSpInfo ORDER BY SpCode LIMIT 200"));
    QSqlQuery countClass = prepared(db, QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo WHERE ClassID IN (?, ?, ?)"));
    QSqlQuery pageClass = prepared(db, QStringLiteral("SELECT * FROM ZlSpInfo WHERE ClassID IN (?, ?, ?) ORDER BY SpCode LIMIT 200"));
    QSqlQuery countName = prepared(db, QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo WHERE ") + like);
    QSqlQuery pageName = prepared(db, QStringLiteral("SELECT * FROM ZlSpInfo WHERE ") + like + QStringLiteral(" ORDER BY SpCode LIMIT 200"));
    QSqlQuery style = prepared(db, QStringLiteral("SELECT * FROM ZlSpInfo WHERE SpCode = ?"));
    QSqlQuery styleVariants = prepared(db, QStringLiteral("SELECT * FROM ZlSpInfo_2 WHERE SpCode = ? ORDER BY SH"));
    const QString name = QStringLiteral("%衬衫12%");
    const QList<double> allFloor = timed([&] { readAll(countAll, {}); readAll(pageAll, {}); });
    const QList<double> classFloor = timed([&] { readAll(countClass, {4, 5, 6}); readAll(pageClass, {4, 5, 6}); });
    const QList<double> nameFloor = timed([&] { readAll(countName, {name}); readAll(pageName, {name}); });
    const QList<double> codeFloor = timed([&] { readAll(style, {QStringLiteral("P054321")}); });
    const QList<double> variantsFloor = timed([&] { readAll(styleVariants, {QStringLiteral("P077777")}); });
    const QList<double> openFloor = timed([&] {
        readAll(style, {QStringLiteral("P000000")}); readAll(styleVariants, {QStringLiteral("P000000")});
    });

    // What the search index costs a write: 20,000 more styles (200,000 variants) in one unit of
    // work with it, then 20,000 more after it is taken away (the floor).
    const int more = 20000;
    QList<double> withIndex, withoutIndex;
    t.restart();
    writeStyles(db, styles, more);
    withIndex << t.nsecsElapsed() / 1e6;
    dropSearchIndex(db);
    t.restart();
    writeStyles(db, styles + more, more);
    withoutIndex << t.nsecsElapsed() / 1e6;

    Bench::Table table(QStringLiteral("Goods list, %1 styles (%2)").arg(styles).arg(QLatin1String(bench.engineName())));
    table.add(QStringLiteral("whole list, first page"), all, allFloor, {0, 200});
    table.add(QStringLiteral("filter by class (3 classes)"), byClass, classFloor, {0, 200});
    table.add(QStringLiteral("search name contains (the pickers' search)"), byName, nameFloor, {0, 200});
    table.add(QStringLiteral("search exact style number"), byCode, codeFloor, {0, 200});
    table.add(QStringLiteral("variants of the current style"), variantRows, variantsFloor, {});
    table.add(QStringLiteral("open a 49-variant style"), openStyle, openFloor, {});
    table.add(QStringLiteral("write 20,000 styles x 10 (floor: without the search index)"), withIndex, withoutIndex, {});
    table.print();
    return 0;
}
