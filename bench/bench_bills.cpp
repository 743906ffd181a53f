// Goods bills on a generated shop (50,000 styles x 12 variants, 2,000,000 bill lines by
// default): confirming a 200-line purchase receipt, a barcode scan in the bill window, and the
// purchase-receipt list for a month and for a whole year; beside each, the same work done by
// hand-written SQL (the floor).
// Run: bench_bills [styles lines]   (SQLite; PostgreSQL when MIRELO_TEST_PG is set)
#include "core/app/appstate.h"
#include "core/bills/billconfirm.h"
#include "core/bills/billlines.h"
#include "core/bills/billstore.h"
#include "core/data/accountsets.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/lists/period.h"
#include "shopgenerator.h"
#include "ui/bills/tfrmbilllist.h"
#include "ui/bills/tfrmtradebill.h"
#include "ui/common/datagrid.h"
#include "ui/common/prompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>

namespace {

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

SysSettings::ServerConfig pgServer()
{
    SysSettings::ServerConfig c;
    for (const QString &p : qEnvironmentVariable("MIRELO_TEST_PG").split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString k = p.section(QLatin1Char('='), 0, 0), v = p.section(QLatin1Char('='), 1);
        if (k == QLatin1String("host")) c.serverIP = v;
        else if (k == QLatin1String("port")) c.serverPort = v;
        else if (k == QLatin1String("user")) c.loginNetName = v;
        else if (k == QLatin1String("password")) c.password = v;
    }
    return c;
}

BillStore::Header receiptHeader()
{
    BillStore::Header h;
    h.date = QDate::currentDate();
    h.man = QStringLiteral("林小姐");
    h.ckId = 1;
    h.unitCode = QStringLiteral("P0001");
    h.unitName = QStringLiteral("往来单位1");
    return h;
}

QList<BillStore::Line> receiptLines(int n, int seed)
{
    QList<BillStore::Line> lines;
    for (int i = 0; i < n; ++i) {
        BillStore::Line l;
        l.sh = i + 1;
        l.spCode = QStringLiteral("G%1").arg((seed * 977 + i * 13) % 50000, 6, 10, QLatin1Char('0'));
        l.color = QStringLiteral("黑色");
        l.size = QStringLiteral("M");
        l.qty = Money::fromInt(5);
        l.price = Money::fromInt(40);
        l.jk = Money::fromInt(1);
        l.jkPrice = l.price;
        l.money = Money::fromInt(200);
        lines << l;
    }
    return lines;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ShopGenerator::Size size;
    if (argc > 2) {
        size.styles = std::max(1000, atoi(argv[1]));
        size.lines = std::max(1000, atoi(argv[2]));
    }
    const bool pg = qEnvironmentVariableIsSet("MIRELO_TEST_PG");
    QTemporaryDir dir;
    const QString pgName = QStringLiteral("mirelo_bills_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QSqlDatabase db;
    if (pg) {
        {
            QSqlDatabase admin = Db::open(QStringLiteral("admin"), AccountSets::serverSpec(pgServer(), QStringLiteral("postgres")));
            Db::exec(admin, QStringLiteral("CREATE DATABASE %1").arg(pgName));
        }
        Db::close(QStringLiteral("admin"));
        db = Db::open(Tdm::ConnectionName, AccountSets::serverSpec(pgServer(), pgName));
    } else {
        db = Db::createSqlite(Tdm::ConnectionName, dir.filePath(QStringLiteral("shop.db")));
    }
    AccountTemplate::build(db);
    AccountTemplate::addDemoShop(db);
    QElapsedTimer t;
    t.start();
    ShopGenerator::generate(db, size);
    std::printf("%s shop: %d styles x %d variants, %d bill lines, generated in %.1f s\n",
                pg ? "PostgreSQL" : "SQLite", size.styles, size.variantsPerStyle, size.lines,
                t.elapsed() / 1000.0);
    Db::exec(db, QStringLiteral("ANALYZE"));
    appState().CurUserName = QStringLiteral("admin");
    appState().AppPath = dir.path() + QLatin1Char('/'); // layouts the lists save go there
    SilentPrompter silent;

    // 1. Confirming a 200-line purchase receipt, and the floor: the same upserts by hand.
    QList<double> confirmMs, floorMs;
    for (int run = 0; run < 9; ++run) {
        const QString code = BillStore::saveNew(db, BillKind::CKJH, receiptHeader(), receiptLines(200, run),
                                                QStringLiteral("admin"));
        t.restart();
        BillConfirm::confirm(db, BillKind::CKJH, code, QStringLiteral("admin"));
        confirmMs << t.nsecsElapsed() / 1e6;
        const QList<BillStore::Line> lines = receiptLines(200, run + 100);
        t.restart();
        {
            Transaction tr(db);
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount, SpCosQty, SpMoney)"
                                     " VALUES (1, ?, ?, ?, ?, ?, ?) ON CONFLICT (StockID, SpCode, SpColor, SpSize)"
                                     " DO UPDATE SET SpCount = StockInfo.SpCount + excluded.SpCount,"
                                     " SpCosQty = StockInfo.SpCosQty + excluded.SpCosQty, SpMoney = StockInfo.SpMoney + excluded.SpMoney"));
            for (const BillStore::Line &l : lines) {
                q.addBindValue(l.spCode);
                q.addBindValue(l.color);
                q.addBindValue(l.size);
                q.addBindValue(Db::money(db, l.qty));
                q.addBindValue(Db::money(db, l.qty));
                q.addBindValue(Db::money(db, l.money));
                q.exec();
            }
            tr.commit();
        }
        floorMs << t.nsecsElapsed() / 1e6;
    }

    // 2. A barcode scan in the bill window, and the floor: the lookup query alone.
    TfrmTradeBill::runModal() = false;
    QList<double> scanMs, lookupMs;
    {
        TfrmCKJHBill w;
        w.AddRecord();
        for (int i = 0; i < 21; ++i) {
            const QString sn = QStringLiteral("G%1%2").arg((i * 4099) % size.styles, 6, 10, QLatin1Char('0')).arg(QStringLiteral("0102"));
            t.restart();
            w.FillSpToGrid_SN(sn);
            w.strGrid()->repaint();
            scanMs << t.nsecsElapsed() / 1e6;
            t.restart();
            BillLines::byBarcode(db, sn);
            lookupMs << t.nsecsElapsed() / 1e6;
        }
    }

    // 3. The purchase-receipt list: this month, and the whole year.
    QList<double> monthMs, yearMs, monthFloor;
    for (int run = 0; run < 5; ++run) {
        TfrmCKJH list;
        list.resize(1100, 650);
        t.restart();
        list.show();
        list.repaint();
        QApplication::processEvents();
        monthMs << t.nsecsElapsed() / 1e6;
        t.restart();
        list.chooseYear(QStringLiteral("今年"));
        list.chooseMonth(QStringLiteral("全年"));
        list.repaint();
        QApplication::processEvents();
        yearMs << t.nsecsElapsed() / 1e6;
        const Period m = Periods::currentMonth(QDate::currentDate());
        t.restart();
        Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CKJH WHERE dDate >= ? AND dDate < ?"),
                   {Db::date(db, m.begin), Db::date(db, m.end.addDays(1))});
        Db::exec(db, QStringLiteral("SELECT * FROM CKJH WHERE dDate >= ? AND dDate < ? ORDER BY BillCode LIMIT 200"),
                 {Db::date(db, m.begin), Db::date(db, m.end.addDays(1))});
        monthFloor << t.nsecsElapsed() / 1e6;
        list.close();
    }
    std::printf("%-44s %8s %10s\n", "", "program", "plain SQL");
    std::printf("%-44s %8.1f %10.1f ms\n", "confirm a 200-line purchase receipt", median(confirmMs), median(floorMs));
    std::printf("%-44s %8.2f %10.2f ms\n", "barcode scan to the line on screen", median(scanMs), median(lookupMs));
    std::printf("%-44s %8.1f %10.1f ms\n", "purchase-receipt list, this month", median(monthMs), median(monthFloor));
    std::printf("%-44s %8.1f %10s ms\n", "purchase-receipt list, whole year", median(yearMs), "-");
    db = QSqlDatabase();
    Db::close(Tdm::ConnectionName);
    if (pg) {
        {
            QSqlDatabase admin = Db::open(QStringLiteral("admin"), AccountSets::serverSpec(pgServer(), QStringLiteral("postgres")));
            Db::exec(admin, QStringLiteral("DROP DATABASE %1").arg(pgName));
        }
        Db::close(QStringLiteral("admin"));
    }
    return 0;
}
