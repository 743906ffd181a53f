// The front desk on a generated shop (50,000 styles x 12 variants = 600,000 variants): a
// barcode scan from Enter to the line on screen, a typed style number, the contains-search
// fallback, and a checkout with its receipt laid out. Each beside its floor, measured in the
// same run: the plain indexed statement prepared once and run alone.
// Run: bench_pos [styles]   (SQLite; PostgreSQL when MIRELO_TEST_PG is set)
#include "core/app/apppaths.h"
#include "core/app/appstate.h"
#include "core/data/accountsets.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/pos/poslookup.h"
#include "core/pos/possettings.h"
#include "core/pos/posstore.h"
#include "shopgenerator.h"
#include "ui/common/prompter.h"
#include "ui/pos/tfrmpos.h"
#include "ui/printing/tfrmreport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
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

QString barcode(int style, int styles)
{
    return QStringLiteral("G%1%2").arg((style * 4099) % styles, 6, 10, QLatin1Char('0')).arg(QStringLiteral("0102"));
}

void row(const char *operation, double ms, double floor, const char *goal, double goalMs)
{
    const bool met = goalMs <= 0 || ms <= goalMs;
    std::printf("%-40s %9.2f %9.2f %7.1f %9s %5s\n", operation, ms, floor, floor > 0 ? ms / floor : 0.0,
                goal, goalMs <= 0 ? "-" : met ? "yes" : "NO");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ShopGenerator::Size size;
    size.lines = 20000; // the bills do not matter here; the goods do
    if (argc > 1)
        size.styles = std::max(1000, atoi(argv[1]));
    const bool pg = qEnvironmentVariableIsSet("MIRELO_TEST_PG");
    QTemporaryDir dir;
    const QString pgName = QStringLiteral("mirelo_pos_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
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
    ShopGenerator::generate(db, size, false);
    std::printf("%s shop: %d styles x %d variants = %d variants, generated in %.1f s\n",
                pg ? "PostgreSQL" : "SQLite", size.styles, size.variantsPerStyle,
                size.styles * size.variantsPerStyle, t.elapsed() / 1000.0);
    Db::exec(db, QStringLiteral("ANALYZE"));
    appState().CurUserName = QStringLiteral("admin");
    appState().AppPath = dir.path() + QLatin1Char('/');
    AppPaths::installShippedFiles(appState().AppPath);
    PosSettings settings;
    settings.stock = QStringLiteral("1)门店");
    settings.print = true;
    settings.printDirect = true;
    settings.save(appState().AppPath);
    SilentPrompter silent;
    // The printer: the receipt is laid out and handed over; no device is needed.
    TfrmReport::outputHook() = [](const PreparedReport &, TfrmReport::Output, QString *) { return true; };

    // The floor: the barcode's row by its unique index, prepared once.
    QSqlQuery plain(db);
    plain.prepare(QStringLiteral("SELECT a.SpCode, a.SpName, a.SpKg, a.SpDw, a.SpPosPrice, a.SpPinPai,"
                                 " a.SpState, b.SpColor, b.SpSize, b.SpSn FROM ZlSpInfo a JOIN ZlSpInfo_2 b"
                                 " ON a.SpCode = b.SpCode WHERE b.SpSn = ? AND b.SpSn <> ''"));
    QSqlQuery plainStyle(db);
    plainStyle.prepare(QStringLiteral("SELECT a.SpCode, b.SpColor, b.SpSize FROM ZlSpInfo a JOIN ZlSpInfo_2 b"
                                      " ON a.SpCode = b.SpCode WHERE b.SpCode = ?"));

    QList<double> scanMs, floorMs, lookupMs, unknownMs, styleMs, styleFloorMs, containsMs, checkoutMs, saveMs;
    {
        TfrmPos w;
        w.resize(1280, 800);
        w.show();
        QApplication::processEvents();
        for (int i = 0; i < 41; ++i) {
            const QString sn = barcode(i, size.styles);
            w.edtSN->setText(sn);
            t.restart();
            w.scan();
            w.DBGRID->repaint();
            scanMs << t.nsecsElapsed() / 1e6;
            t.restart();
            PosLookup::find(db, sn);
            lookupMs << t.nsecsElapsed() / 1e6;
            t.restart();
            plain.addBindValue(sn);
            plain.exec();
            plain.next();
            floorMs << t.nsecsElapsed() / 1e6;
            if (i % 10 == 9)
                w.clearLines(); // a ticket of ten lines
        }
        for (int i = 0; i < 21; ++i) {
            const QString style = QStringLiteral("G%1").arg((i * 7919) % size.styles, 6, 10, QLatin1Char('0'));
            t.restart();
            PosLookup::find(db, style);
            styleMs << t.nsecsElapsed() / 1e6;
            t.restart();
            plainStyle.addBindValue(style);
            plainStyle.exec();
            while (plainStyle.next()) {
            }
            styleFloorMs << t.nsecsElapsed() / 1e6;
            t.restart();
            PosLookup::find(db, QStringLiteral("款式%1").arg((i * 7919) % size.styles));
            containsMs << t.nsecsElapsed() / 1e6;
            t.restart();
            PosLookup::find(db, QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')));
            unknownMs << t.nsecsElapsed() / 1e6;
        }
    }
    // Checkout of a five-line sale: stored paid, stock posted, the receipt laid out for the printer.
    for (int run = 0; run < 9; ++run) {
        PosSale sale;
        for (int k = 0; k < 5; ++k)
            sale.add(PosLookup::find(db, barcode(run * 5 + k, size.styles)).goods.first());
        PosStore::Header h;
        h.date = QDate::currentDate();
        h.man = QStringLiteral("admin");
        h.ckId = 1;
        h.ckName = QStringLiteral("门店");
        t.restart();
        const QString code = PosStore::saveNew(db, h, sale.lines(), sale.totalMoney(), true, QStringLiteral("admin"));
        saveMs << t.nsecsElapsed() / 1e6;
        TfrmReport::PrintPosBill(nullptr, code, false, false);
        checkoutMs << t.nsecsElapsed() / 1e6;
    }
    std::printf("%-40s %9s %9s %7s %9s %5s\n", "operation", "median", "floor", "ratio", "goal", "met");
    row("scan: Enter to the line on screen", median(scanMs), median(floorMs), "10 ms", 10);
    row("barcode lookup alone", median(lookupMs), median(floorMs), "-", 0);
    row("typed style number (all its variants)", median(styleMs), median(styleFloorMs), "10 ms", 10);
    row("contains-search by name (fallback)", median(containsMs), 0, "-", 0);
    row("unknown barcode (every step misses)", median(unknownMs), 0, "-", 0);
    row("checkout: sale stored and posted", median(saveMs), 0, "-", 0);
    row("checkout to receipt laid out", median(checkoutMs), 0, "300 ms", 300);
    TfrmReport::outputHook() = nullptr;
    plain = QSqlQuery();
    plainStyle = QSqlQuery();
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
