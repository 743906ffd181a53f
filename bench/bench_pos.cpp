// The front desk on a generated shop (50,000 styles x 12 variants = 600,000 variants): a
// barcode scan from Enter to the line on screen, a typed style number, the contains-search
// fallback, a checkout with its receipt laid out, and a checkout to the last byte of its ESC/POS
// receipt at a network printer on this machine. Each beside its floor, measured in the same
// run: the plain indexed statement prepared once and run alone (for the scan, its row also put
// into a plain table widget and painted; for the contains-search and the unknown barcode, the
// trigram index's statement written by hand); for the receipt, its bytes written to a socket by
// hand. The shop is the benches' shared one (see ShopGenerator::Size::fromEnvironment).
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
#include "core/pos/shifts.h"
#include "core/pos/posstore.h"
#include "shopgenerator.h"
#include "ui/common/prompter.h"
#include "ui/pos/receiptprinter.h"
#include "ui/pos/tfrmpos.h"
#include "ui/pos/tilllink.h"
#include "ui/printing/tfrmreport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString barcode(int style, int styles)
{
    return QStringLiteral("G%1%2").arg((style * 4099) % styles, 6, 10, QLatin1Char('0')).arg(QStringLiteral("0102"));
}

using Clock = std::chrono::steady_clock;

// A receipt printer on a local port: a thread takes each connection, reads it to its end and
// notes when its last byte came.
class CapturePrinter
{
public:
    CapturePrinter()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_fd, 8);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~CapturePrinter()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    int port() const { return m_port; }
    int received() const { return m_done.load(); }
    // Waits for the n-th receipt and gives the time of its last byte.
    Clock::time_point waitFor(int n) const
    {
        while (m_done.load() < n)
            std::this_thread::yield();
        return Clock::time_point(Clock::duration(m_last.load()));
    }

private:
    void run()
    {
        for (;;) {
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0)
                return;
            char buf[8192];
            Clock::time_point last = Clock::now();
            while (::read(c, buf, sizeof buf) > 0)
                last = Clock::now();
            ::close(c);
            m_last.store(last.time_since_epoch().count());
            m_done.fetch_add(1);
        }
    }
    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<int> m_done{0};
    std::atomic<Clock::rep> m_last{0};
};

double msSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ShopGenerator::Size size = ShopGenerator::Size::fromEnvironment();
    if (argc > 1) {
        size.styles = std::max(1000, atoi(argv[1]));
        size.lines = 20000; // a shop of its own: the bills do not matter here; the goods do
    }
    Bench::Database bench(QStringLiteral("mirelo_pos_"));
    const double made = bench.fillWithShop(size);
    QSqlDatabase db = bench.db();
    std::printf("%s shop: %d styles x %d variants = %d variants, ready in %.1f s\n",
                bench.engineName(), size.styles, size.variantsPerStyle,
                size.styles * size.variantsPerStyle, made);
    QElapsedTimer t;
    appState().CurUserName = QStringLiteral("admin");
    appState().AppPath = bench.folder() + QLatin1Char('/');
    AppPaths::installShippedFiles(appState().AppPath);
    PosSettings settings;
    settings.stock = QStringLiteral("1)门店");
    settings.print = true;
    settings.printDirect = true;
    settings.save(appState().AppPath);
    // The till sells into an open shift, as after the morning's 开班.
    PosShifts::open(db, settings.tillCode, QStringLiteral("admin"), Money());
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

    // The contains-search the best way: the trigram index's styles joined to their variants,
    // checked by the same LIKE, one statement prepared once.
    const bool pg = bench.isPostgres();
    const QString like = pg ? QStringLiteral(" ILIKE ? ESCAPE '\\'") : QStringLiteral(" LIKE ? ESCAPE '\\'");
    QSqlQuery plainContains(db);
    plainContains.prepare(
        QStringLiteral("SELECT a.SpCode, a.SpName, a.SpKg, a.SpDw, a.SpPosPrice, a.SpPinPai, a.SpState, b.SpColor,"
                       " b.SpSize, b.SpSn FROM ZlSpInfo a JOIN ZlSpInfo_2 b ON a.SpCode = b.SpCode WHERE a.SpCode IN (")
        + (pg ? QStringLiteral("SELECT SpCode FROM ZlSpInfo WHERE SpCode%1 OR SpName%1 UNION SELECT SpCode FROM ZlSpInfo_2 WHERE SpSn%1").arg(like)
              : QStringLiteral("SELECT k.SpCode FROM GoodsText f JOIN GoodsSearchKey k ON k.Id = f.rowid WHERE GoodsText MATCH ?"))
        + QStringLiteral(") AND (b.SpSn%1 OR a.SpCode%1 OR a.SpName%1) ORDER BY a.SpCode, b.SpColor, b.SpSize LIMIT 500").arg(like));
    const auto containsFloor = [&](const QString &text) {
        const QString pattern = QLatin1Char('%') + text + QLatin1Char('%'); // the bench's texts hold no wildcard
        for (int k = 0; k < (pg ? 3 : 1); ++k)
            plainContains.addBindValue(pg ? pattern : QStringLiteral("{Code Name Sn} : \"%1\"").arg(text));
        for (int k = 0; k < 3; ++k)
            plainContains.addBindValue(pattern);
        plainContains.exec();
        // The rows read as the till reads them: every value of every row.
        QList<QVariantList> rows;
        while (plainContains.next()) {
            QVariantList row;
            for (int c = 0; c < 10; ++c)
                row << plainContains.value(c);
            rows << row;
        }
        return int(rows.size());
    };
    // The scan's floor paints its row too: the row read by hand put into a plain table widget.
    QTableWidget floorGrid(0, 10);
    floorGrid.resize(1280, 400);
    floorGrid.show();

    QList<double> scanMs, floorMs, lookupMs, paintFloorMs, unknownMs, unknownFloorMs, styleMs, styleFloorMs, containsMs,
        containsFloorMs, checkoutMs, saveMs;
    {
        TfrmPos w(benchServices());
        w.resize(1280, 800);
        w.show();
        w.link().waitIdle(); // the till's copy is filled in the background as it opens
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
            t.restart();
            plain.addBindValue(sn);
            plain.exec();
            plain.next();
            const int row = floorGrid.rowCount();
            floorGrid.insertRow(row);
            for (int c = 0; c < 10; ++c)
                floorGrid.setItem(row, c, new QTableWidgetItem(plain.value(c).toString()));
            floorGrid.repaint();
            paintFloorMs << t.nsecsElapsed() / 1e6;
            if (i % 10 == 9) {
                w.clearLines(); // a ticket of ten lines
                floorGrid.setRowCount(0);
            }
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
            const QString name = QStringLiteral("款式%1").arg((i * 7919) % size.styles);
            t.restart();
            const int found = int(PosLookup::find(db, name).goods.size());
            containsMs << t.nsecsElapsed() / 1e6;
            t.restart();
            if (containsFloor(name) != found)
                std::printf("the contains floor found other rows for %s\n", qPrintable(name));
            containsFloorMs << t.nsecsElapsed() / 1e6;
            // An unknown barcode: the barcode index misses, then the trigram index finds nothing.
            const QString unknown = QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0'));
            t.restart();
            PosLookup::find(db, unknown);
            unknownMs << t.nsecsElapsed() / 1e6;
            t.restart();
            plain.addBindValue(unknown);
            plain.exec();
            if (!plain.next())
                containsFloor(unknown);
            unknownFloorMs << t.nsecsElapsed() / 1e6;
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
    // Checkout with the ESC/POS route: stored and posted, the receipt laid out and sent to the
    // network printer, up to its last byte there. Floor: the same bytes sent by hand.
    QList<double> escPosMs, escPosFloorMs;
    {
        CapturePrinter printer;
        PosSettings escPos = settings;
        escPos.receiptRoute = PosSettings::ReceiptRoute::EscPos;
        escPos.printerLink = PosSettings::PrinterLink::Network;
        escPos.printerHost = QStringLiteral("127.0.0.1:%1").arg(printer.port());
        int sent = 0;
        for (int run = 0; run < 9; ++run) {
            PosSale sale;
            for (int k = 0; k < 5; ++k)
                sale.add(PosLookup::find(db, barcode(100 + run * 5 + k, size.styles)).goods.first());
            PosStore::Header h;
            h.date = QDate::currentDate();
            h.man = QStringLiteral("admin");
            h.ckId = 1;
            h.ckName = QStringLiteral("门店");
            const Clock::time_point start = Clock::now();
            const QString code = PosStore::saveNew(db, h, sale.lines(), sale.totalMoney(), true, QStringLiteral("admin"));
            QString error;
            if (!ReceiptPrinter::printBill(db, code, escPos, appState(), false, &error)) {
                std::printf("ESC/POS receipt not sent: %s\n", qPrintable(error));
                break;
            }
            escPosMs << msSince(start, printer.waitFor(++sent));
            // The floor: the receipt's bytes, laid out beforehand, written to a socket by hand.
            const QByteArray bytes = ReceiptPrinter::billBytes(db, code, escPos, appState(), false, &error);
            const Clock::time_point floorStart = Clock::now();
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(quint16(printer.port()));
            if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
                && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size()) {
                ::close(fd);
                escPosFloorMs << msSince(floorStart, printer.waitFor(++sent));
            } else {
                ::close(fd);
                std::printf("the floor's socket failed\n");
                break;
            }
        }
    }
    Bench::Table table(QStringLiteral("Front desk (%1)").arg(QLatin1String(bench.engineName())));
    table.add(QStringLiteral("scan: Enter to the line on screen"), scanMs, paintFloorMs, {0, 10});
    table.add(QStringLiteral("barcode lookup alone"), lookupMs, floorMs, {});
    table.add(QStringLiteral("typed style number (all its variants)"), styleMs, styleFloorMs, {0, 10});
    table.add(QStringLiteral("contains-search by name (fallback)"), containsMs, containsFloorMs, {2, 10});
    table.add(QStringLiteral("unknown barcode (every step misses)"), unknownMs, unknownFloorMs, {2, 10});
    table.add(QStringLiteral("checkout: sale stored and posted"), saveMs, {}, {});
    table.add(QStringLiteral("checkout to receipt laid out"), checkoutMs, {}, {0, 300});
    table.add(QStringLiteral("checkout to last ESC/POS receipt byte at the printer"), escPosMs, escPosFloorMs, {0, 150});
    table.print();
    TfrmReport::outputHook() = nullptr;
    plain = QSqlQuery();
    plainStyle = QSqlQuery();
    plainContains = QSqlQuery();
    db = QSqlDatabase();
    return 0;
}
