// Administration: saving an operator's rights over the whole module catalogue, emptying the
// bills of a generated shop (initialisation), and on SQLite the backup and the compaction of
// that shop. Beside each the floor: the same work hand-written (prepared once, set-based) on
// the same database in the same run.
// Run: bench_admin   (SQLite; PostgreSQL when MIRELO_TEST_PG is set)
#include "benchsupport.h"
#include "shopgenerator.h"

#include "core/app/credentials.h"
#include "core/app/operators.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/data/initialisation.h"
#include "core/data/maintenance.h"
#include "core/util/passwordhash.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

constexpr int Runs = 5;

template <typename Work>
double timed(Work &&work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

QHash<int, bool> everything(const QSqlDatabase &db)
{
    QHash<int, bool> all;
    auto q = Db::exec(db, QStringLiteral("SELECT MainKey FROM ZlFunModule"));
    while (q.next())
        all.insert(q.value(0).toInt(), true);
    return all;
}

ShopGenerator::Size shopSize()
{
    ShopGenerator::Size s;
    s.styles = 2000;
    s.variantsPerStyle = 12;
    s.lines = 60000;
    s.linesPerBill = 20;
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PasswordHash::setCost(PasswordHash::Cost::Minimum);
    QString engine;
    Bench::Table *table = nullptr;
    bool pg = false;

    // Rights: the whole catalogue granted, then refused, as "全选"/"全清" and "保存权限" send it.
    {
        Bench::Database base(QStringLiteral("benchadmin"));
        const QSqlDatabase db = base.db();
        pg = base.isPostgres();
        table = new Bench::Table(QStringLiteral("Administration (%1)").arg(QString::fromLatin1(base.engineName())));
        AccountTemplate::build(db);
        Operators::add(db, QStringLiteral("admin"), {QStringLiteral("clerk"), QStringLiteral("店员"), {}, true,
                                                     Credentials::questions().first(), QStringLiteral("a"), {}});
        const QHash<int, bool> all = everything(db);
        QHash<int, bool> none = all;
        for (auto it = none.begin(); it != none.end(); ++it)
            it.value() = false;
        QList<double> save, saveFloor;
        for (int i = 0; i < Runs; ++i) {
            save << timed([&] { Operators::saveRights(db, QStringLiteral("admin"), QStringLiteral("clerk"), i % 2 ? none : all); });
            saveFloor << timed([&] {
                Transaction t(db);
                Db::exec(db, QStringLiteral("UPDATE ZlUserModule SET CanPop = ? WHERE UserCode = ?"),
                         {i % 2 ? 0 : 1, QStringLiteral("clerk")});
                t.commit();
            });
        }
        table->add(QStringLiteral("保存权限（%1 个模块）").arg(all.size()), save, saveFloor, {0, 20});
    }

    // Initialisation of the bills group, each run on a freshly generated shop.
    const QStringList billTables = Initialisation::groups().first().tables;
    QList<double> init, initFloor;
    for (int i = 0; i < 3; ++i) {
        for (bool floor : {false, true}) {
            Bench::Database shop(QStringLiteral("benchinit"));
            const QSqlDatabase db = shop.db();
            AccountTemplate::build(db);
            ShopGenerator::generate(db, shopSize(), false);
            if (!floor) {
                init << timed([&] { Initialisation::run(db, {QStringLiteral("bills")}); });
                continue;
            }
            initFloor << timed([&] {
                Transaction t(db, Transaction::Lock::Immediate);
                for (const QString &name : billTables)
                    Db::exec(db, QStringLiteral("DELETE FROM ") + name);
                Db::exec(db, QStringLiteral("UPDATE ZlBank SET BankMoney = 0"));
                t.commit();
            });
        }
    }
    table->add(QStringLiteral("系统初始化：单据组（%1 行单据明细）").arg(shopSize().lines), init, initFloor, {1.5, 0});

    if (!pg) {
        Bench::Database shop(QStringLiteral("benchbackup"));
        const QSqlDatabase db = shop.db();
        AccountTemplate::build(db);
        ShopGenerator::generate(db, shopSize(), false);
        const QString dir = shop.folder() + QStringLiteral("/backups");
        QDir().mkpath(dir);
        QList<double> backup, backupFloor;
        for (int i = 0; i < Runs; ++i) {
            const QString a = dir + QStringLiteral("/a%1.db").arg(i), b = dir + QStringLiteral("/b%1.db").arg(i);
            // Alternating which goes first, so neither always finds the other's pages cached.
            auto ours = [&] { backup << timed([&] { Maintenance::backupSqlite(db, a); }); };
            auto floor = [&] { backupFloor << timed([&] { Db::exec(db, QStringLiteral("VACUUM INTO ?"), {b}); }); };
            if (i % 2) {
                floor();
                ours();
            } else {
                ours();
                floor();
            }
        }
        table->add(QStringLiteral("备份当前账套"), backup, backupFloor, {1.3, 0});

        // Compaction works on a closed file: two copies of the shop, compacted in turn.
        const QString file = dir + QStringLiteral("/a0.db");
        QList<double> compact, compactFloor;
        for (int i = 0; i < Runs; ++i) {
            compact << timed([&] { Maintenance::compactSqlite(file); });
            compactFloor << timed([&] {
                const QString name = QStringLiteral("floor");
                {
                    QSqlDatabase f = Db::open(name, ConnectionSpec::sqlite(dir + QStringLiteral("/a1.db")));
                    Db::exec(f, QStringLiteral("VACUUM"));
                }
                Db::close(name);
            });
        }
        // The floor compacts in place (one pass, no check); ours builds a copy, checks it
        // with PRAGMA integrity_check and renames it over the file.
        table->add(QStringLiteral("整理当前账套"), compact, compactFloor, {3, 0});
    }
    table->print();
    const bool met = table->allMet();
    delete table;
    return met ? 0 : 1;
}
