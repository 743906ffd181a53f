// The goods list over 100,000 styles and 1,000,000 variants: filtering by a class, searching
// by name, loading a style's variants, and opening a style with 49 variants in the dialog.
// Run: bench_goods [styles]   (default 100,000; ten variants each, plus one style with 49)
#include "core/app/appstate.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/lists/condition.h"
#include "core/masterdata/goods.h"
#include "ui/common/datagrid.h"
#include "ui/masterdata/tfrmeditsp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

template <typename F>
qint64 median(F f, int runs = 7)
{
    QList<qint64> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer e;
        e.start();
        f();
        t << e.elapsed();
    }
    std::sort(t.begin(), t.end());
    return t[runs / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int styles = argc > 1 ? std::max(1000, atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    QSqlDatabase db = Db::createSqlite(Tdm::ConnectionName, dir.filePath(QStringLiteral("goods.db")));
    AccountTemplate::build(db);
    AccountTemplate::addDemoShop(db);
    TfrmBaseBaseInfoInput::runModal() = false;

    QElapsedTimer t;
    t.start();
    {
        Transaction tr(db);
        QSqlQuery s(db), v(db);
        s.prepare(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, ClassID, SpState, SpSnKj)"
                                 " VALUES (?, ?, ?, '启用', '款号款式+颜色+尺码')"));
        v.prepare(QStringLiteral("INSERT INTO ZlSpInfo_2 (SpCode, SH, SpColor, SpSize, MyCode, SpSn)"
                                 " VALUES (?, ?, ?, ?, ?, ?)"));
        QRandomGenerator rng(3);
        const QStringList words = {QStringLiteral("连衣裙"), QStringLiteral("T恤"), QStringLiteral("衬衫"),
                                   QStringLiteral("牛仔裤"), QStringLiteral("外套"), QStringLiteral("卫衣")};
        for (int i = 0; i < styles; ++i) {
            const QString code = QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'));
            s.addBindValue(code);
            s.addBindValue(words[i % words.size()] + QString::number(rng.bounded(10000)));
            s.addBindValue(int(1 + rng.bounded(8)));
            s.exec();
            const int n = i == 0 ? 49 : 10;
            for (int k = 0; k < n; ++k) {
                const QString c = QStringLiteral("%1").arg(k / 7, 2, 10, QLatin1Char('0'));
                const QString z = QStringLiteral("%1").arg(k % 7, 2, 10, QLatin1Char('0'));
                v.addBindValue(code);
                v.addBindValue(k + 1);
                v.addBindValue(QStringLiteral("色") + c);
                v.addBindValue(QStringLiteral("码") + z);
                v.addBindValue(c + z);
                v.addBindValue(code + c + z);
                v.exec();
            }
        }
        tr.commit();
    }
    std::printf("%d styles, %lld variants generated in %lld ms\n", styles,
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
    const qint64 all = median([&] { show({}); });
    const qint64 byClass = median([&] { show(Condition::in(QStringLiteral("ClassID"), {4, 5, 6})); });
    const qint64 byName = median([&] {
        show(Condition::contains(Engine::SQLite, QStringLiteral("SpName"), QStringLiteral("衬衫12")));
    });
    const qint64 byCode = median([&] { show(Condition::equals(QStringLiteral("SpCode"), QStringLiteral("P054321"))); });

    DataGrid variants;
    variants.model()->setDatabase(db);
    variants.model()->query() = Goods::variantsQuery();
    variants.setColumns({{QStringLiteral("SH"), QStringLiteral("序号"), ColumnKind::Integer},
                         {QStringLiteral("SpColor"), QStringLiteral("颜色")},
                         {QStringLiteral("SpSn"), QStringLiteral("商品条形码")}});
    const qint64 variantRows = median([&] {
        variants.model()->query().setCondition(Condition::equals(QStringLiteral("SpCode"), QStringLiteral("P077777")));
        variants.refresh();
    });
    const qint64 openStyle = median([&] {
        TfrmEditSp d;
        d.EditRecord(QStringLiteral("P000000"));
        d.repaint();
        QApplication::processEvents();
    });

    std::printf("whole list, first page        %5lld ms\n", static_cast<long long>(all));
    std::printf("filter by class (3 classes)   %5lld ms\n", static_cast<long long>(byClass));
    std::printf("search name contains          %5lld ms\n", static_cast<long long>(byName));
    std::printf("search exact style number     %5lld ms\n", static_cast<long long>(byCode));
    std::printf("variants of the current style %5lld ms\n", static_cast<long long>(variantRows));
    std::printf("open a 49-variant style       %5lld ms\n", static_cast<long long>(openStyle));
    return 0;
}
