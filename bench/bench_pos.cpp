// The front desk on a generated shop (50,000 styles x 12 variants = 600,000 variants): a
// barcode scan from Enter to the line on screen, a typed style number, the contains-search
// fallback, and a checkout with its receipt laid out. Each beside its floor, measured in the
// same run: the plain indexed statement prepared once and run alone.
// Run: bench_pos [styles]   (SQLite; PostgreSQL when MIRELO_TEST_PG is set)
#include "benchservices.h"
#include "core/app/apppaths.h"
#include "benchsupport.h"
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

#include <algorithm>
#include <cstdio>

namespace {

QString barcode(int style, int styles)
{
    return QStringLiteral("G%1%2").arg((style * 4099) % styles, 6, 10, QLatin1Char('0')).arg(QStringLiteral("0102"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ShopGenerator::Size size;
    size.lines = 20000; // the bills do not matter here; the goods do
    if (argc > 1)
        size.styles = std::max(1000, atoi(argv[1]));
    Bench::Database bench(QStringLiteral("mirelo_pos_"));
    QSqlDatabase db = bench.db();
    AccountTemplate::build(db);
    AccountTemplate::addDemoShop(db);
    QElapsedTimer t;
    t.start();
    ShopGenerator::generate(db, size, false);
    std::printf("%s shop: %d styles x %d variants = %d variants, generated in %.1f s\n",
                bench.engineName(), size.styles, size.variantsPerStyle,
                size.styles * size.variantsPerStyle, t.elapsed() / 1000.0);
    Db::exec(db, QStringLiteral("ANALYZE"));
    appState().CurUserName = QStringLiteral("admin");
    appState().AppPath = bench.folder() + QLatin1Char('/');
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
        TfrmPos w(benchServices());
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
        TfrmReport::PrintPosBill(benchServices(), nullptr, code, false, false);
        checkoutMs << t.nsecsElapsed() / 1e6;
    }
    Bench::Table table(QStringLiteral("Front desk (%1)").arg(QLatin1String(bench.engineName())));
    table.add(QStringLiteral("scan: Enter to the line on screen"), scanMs, floorMs, {0, 10});
    table.add(QStringLiteral("barcode lookup alone"), lookupMs, floorMs, {});
    table.add(QStringLiteral("typed style number (all its variants)"), styleMs, styleFloorMs, {0, 10});
    table.add(QStringLiteral("contains-search by name (fallback)"), containsMs, {}, {});
    table.add(QStringLiteral("unknown barcode (every step misses)"), unknownMs, {}, {});
    table.add(QStringLiteral("checkout: sale stored and posted"), saveMs, {}, {});
    table.add(QStringLiteral("checkout to receipt laid out"), checkoutMs, {}, {0, 300});
    table.print();
    TfrmReport::outputHook() = nullptr;
    plain = QSqlQuery();
    plainStyle = QSqlQuery();
    db = QSqlDatabase();
    return 0;
}
