// The network edition on a slow link: every user action that waits for the server, done
// through its window over the delay proxy at 40 ms round trip (20 ms each way) against
// PostgreSQL, on a generated shop. Each row names the round trips the action made and those of
// its floor (the proxy's counts); the floor is the same work hand-written the best way through
// the same proxy, in one round trip each (statements prepared once, a bill's lines in one
// statement, a transaction's statements in one text), measured in the same run.
// Run: bench_latency [styles lines]   (PostgreSQL only: MIRELO_TEST_PG)
#include "benchservices.h"
#include "benchsupport.h"
#include "core/app/apppaths.h"
#include "core/app/appstate.h"
#include "core/app/loginservice.h"
#include "core/bills/billstore.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/data/dialect.h"
#include "core/data/tdm.h"
#include "core/lists/period.h"
#include "core/pos/possettings.h"
#include "core/pos/shifts.h"
#include "delayproxy.h"
#include "nextdialog.h"
#include "shopgenerator.h"
#include "ui/app/tfrmmain.h"
#include "ui/bills/tfrmbilllist.h"
#include "ui/bills/tfrmtradebill.h"
#include "ui/common/prompter.h"
#include "ui/pos/tfrmpos.h"
#include "ui/pos/tilllink.h"
#include "ui/printing/tfrmreport.h"

#include <QApplication>
#include <QComboBox>
#include <QTableWidget>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <optional>

namespace {

constexpr std::chrono::milliseconds OneWay{20};

// A generated variant's barcode: style G000123, colour 01, size 02.
QString barcode(int style)
{
    return QStringLiteral("G%1%2").arg(style, 6, 10, QLatin1Char('0')).arg(QStringLiteral("0102"));
}

void fillHeader(TfrmTradeBill &w)
{
    w.edtEmp()->setText(QStringLiteral("林小姐"));
    benchServices().pickers.partner = [](QWidget *) { return QStringLiteral("P0001)往来单位1"); };
    w.selectPartner();
    w.cbbInStock()->setCurrentIndex(0);
}

void scan(QLineEdit *box, const QString &code)
{
    box->setText(code);
    QTest::keyClick(box, Qt::Key_Return);
}

// The time and the round trips of one action.
class Measure
{
public:
    explicit Measure(DelayProxy &proxy) : m_proxy(proxy)
    {
        m_proxy.settle();
        m_proxy.resetCounts();
        m_t.start();
    }
    double ms() const { return m_t.nsecsElapsed() / 1e6; }
    std::uint64_t roundTrips() const { return m_proxy.roundTrips(); }

private:
    DelayProxy &m_proxy;
    QElapsedTimer m_t;
};

// One operation's samples, floor samples and the round trips of its last run.
struct Row
{
    QList<double> ms, floorMs;
    std::uint64_t roundTrips = 0, floorRoundTrips = 0;
    void add(const Measure &m)
    {
        ms << m.ms();
        roundTrips = m.roundTrips();
    }
    void addFloor(const Measure &m)
    {
        floorMs << m.ms();
        floorRoundTrips = m.roundTrips();
    }
    QString name(const char *what) const
    {
        return QStringLiteral("%1 (%2 / %3 round trips)")
            .arg(QString::fromUtf8(what))
            .arg(roundTrips)
            .arg(floorRoundTrips);
    }
};

void check(QSqlQuery &q)
{
    if (!q.exec())
        std::fprintf(stderr, "floor: %s\n", qPrintable(q.lastError().text()));
    while (q.next()) {
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (!qEnvironmentVariableIsSet("MIRELO_TEST_PG")) {
        std::printf("bench_latency measures the network edition: set MIRELO_TEST_PG\n");
        return 0;
    }
    ShopGenerator::Size size;
    size.styles = 20000;
    size.lines = 200000;
    size.posLines = 20000;
    if (argc > 2) {
        size.styles = std::max(1000, atoi(argv[1]));
        size.lines = std::max(1000, atoi(argv[2]));
    }
    // Made before the database, so that it outlives the connection through it.
    std::optional<DelayProxy> via;
    Bench::Database bench(QStringLiteral("mirelo_latency_"));
    {
        const QSqlDatabase direct = bench.db();
        AccountTemplate::build(direct);
        AccountTemplate::addDemoShop(direct);
        QElapsedTimer t;
        t.start();
        ShopGenerator::generate(direct, size, false);
        std::printf("shop: %d styles x %d variants, %d bill lines, generated in %.1f s\n", size.styles,
                    size.variantsPerStyle, size.lines, t.elapsed() / 1000.0);
        Db::exec(direct, QStringLiteral("ANALYZE"));
    }
    // From here on the program reaches the server through the proxy.
    ConnectionSpec spec = Db::specOf(bench.db());
    DelayProxy &proxy = via.emplace(spec.port, OneWay);
    if (!proxy.error().empty()) {
        std::fprintf(stderr, "proxy: %s\n", proxy.error().c_str());
        return 1;
    }
    spec.port = proxy.port();
    Db::open(Tdm::ConnectionName, spec);
    const QSqlDatabase db = bench.db();
    AppState &s = appState();
    s.CurUserCode = QStringLiteral("admin");
    s.CurUserName = QStringLiteral("admin");
    s.AppPath = bench.folder() + QLatin1Char('/');
    AppPaths::installShippedFiles(s.AppPath);
    PosSettings settings;
    settings.stock = QStringLiteral("1)门店");
    settings.print = true;
    settings.printDirect = true;
    settings.save(s.AppPath);
    // The till sells into an open shift, as after the morning's 开班.
    PosShifts::open(db, settings.tillCode, QStringLiteral("admin"), Money());
    SilentPrompter silent;
    TfrmReport::outputHook() = [](const PreparedReport &, TfrmReport::Output, QString *) { return true; };
    TfrmBillBase::runModal() = false;
    const Engine e = Engine::PostgreSQL;

    Row scanBill, scanTill, open, save, confirm, saveConfirm, checkout, list, login;

    // The floor of a scan: the indexed lookup, prepared once.
    QSqlQuery lookup(db);
    lookup.prepare(QStringLiteral("SELECT a.SpCode, b.SpName, a.SpColor, a.SpSize, b.SpPosPrice"
                                  " FROM ZlSpInfo_2 a JOIN ZlSpInfo b ON a.SpCode = b.SpCode"
                                  " WHERE a.SpSn = ? AND a.SpSn <> ''"));
    auto floorScan = [&](Row &row, const QString &sn) {
        const Measure m(proxy);
        lookup.addBindValue(sn);
        check(lookup);
        row.addFloor(m);
    };

    // 1. Scan -> line in a purchase receipt, and at the till.
    {
        TfrmCKJHBill w(benchServices());
        w.AddRecord();
        w.resize(1000, 650);
        w.show();
        fillHeader(w);
        for (int i = 0; i < 21; ++i) {
            const QString sn = barcode((i * 4099) % size.styles);
            const Measure m(proxy);
            scan(w.edtSn(), sn);
            w.strGrid()->viewport()->repaint();
            scanBill.add(m);
            floorScan(scanBill, sn);
        }
    }
    {
        TfrmPos w(benchServices());
        w.resize(1280, 800);
        w.show();
        w.link().waitIdle(); // the till's copy is filled in the background as it opens
        for (int i = 0; i < 21; ++i) {
            const QString sn = barcode((i * 7919) % size.styles);
            const Measure m(proxy);
            scan(w.edtSN, sn);
            w.DBGRID->repaint();
            scanTill.add(m);
            floorScan(scanTill, sn);
        }
        w.clearLines();
    }

    // 2. A 200-line purchase receipt: saved (Alt+S's command), confirmed (Alt+A's), opened.
    {
        // The floors, one round trip each: the save as one text of statements (BEGIN, the
        // header, the lines in one INSERT, COMMIT), the confirmation as one statement (the flip
        // and, from what it flipped, the stock upsert), the bill read by one join.
        const QString upsertTail =
            QStringLiteral(" GROUP BY f.CKid, b.SpCode, b.SpColor, b.SpSize"
                           " ORDER BY f.CKid, b.SpCode, b.SpColor, b.SpSize"
                           " ON CONFLICT (StockID, SpCode, SpColor, SpSize) DO UPDATE SET"
                           " SpCount = %1, SpCosQty = %2, SpMoney = %3")
                .arg(Dialect::roundMoney(e, QStringLiteral("StockInfo.SpCount + excluded.SpCount")),
                     Dialect::roundMoney(e, QStringLiteral("StockInfo.SpCosQty + excluded.SpCosQty")),
                     Dialect::roundMoney(e, QStringLiteral("StockInfo.SpMoney + excluded.SpMoney")));
        QSqlQuery confirmOne(db), openOne(db);
        confirmOne.prepare(
            QStringLiteral("WITH f AS (UPDATE CKJH SET IsSH = TRUE, SHMan = ? WHERE BillCode = ? AND IsSH = FALSE"
                           " RETURNING CKid, BillCode)"
                           " INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount, SpCosQty, SpMoney)"
                           " SELECT f.CKid, b.SpCode, b.SpColor, b.SpSize, %1, %1, %2"
                           " FROM f JOIN CKJH_2 b ON b.BillCode = f.BillCode")
                .arg(Dialect::roundMoney(e, QStringLiteral("SUM(b.SpQty)")),
                     Dialect::roundMoney(e, QStringLiteral("SUM(b.SpMoney)")))
            + upsertTail);
        openOne.prepare(QStringLiteral("SELECT a.*, b.* FROM CKJH a JOIN CKJH_2 b ON b.BillCode = a.BillCode"
                                       " WHERE a.BillCode = ? ORDER BY b.Sh"));
        // The bench's own codes and goods, written into the text (no input reaches it).
        auto saveText = [&](const QString &code, int run) {
            QStringList rows;
            for (int i = 0; i < 200; ++i)
                rows << QStringLiteral("('%1', %2, 'G%3', '黑色', 'M', 5, 40, 1, 40, 200)")
                            .arg(code)
                            .arg(i + 1)
                            .arg((run * 977 + i * 13) % size.styles, 6, 10, QLatin1Char('0'));
            return QStringLiteral("BEGIN; INSERT INTO CKJH (BillCode, dDate, JhMan, CKid, UnitCode, TheUnit, BillMoney,"
                                  " IsSH) VALUES ('%1', '%2', '林小姐', 1, 'P0001', '往来单位1', 40000, FALSE);"
                                  " INSERT INTO CKJH_2 (BillCode, Sh, SpCode, SpColor, SpSize, SpQty, SpPrice, JK,"
                                  " JKPrice, SpMoney) VALUES %3; COMMIT")
                .arg(code, QDate::currentDate().toString(Qt::ISODate), rows.join(QStringLiteral(", ")));
        };
        for (int run = 0; run < 5; ++run) {
            QString code;
            {
                TfrmCKJHBill w(benchServices());
                w.AddRecord();
                w.resize(1000, 650);
                w.show();
                fillHeader(w);
                for (int i = 0; i < 200; ++i)
                    scan(w.edtSn(), barcode((run * 977 + i * 13) % size.styles));
                const Measure m(proxy);
                w.runCommand(CommandId::BillSave);
                save.add(m);
                const double saved = m.ms();
                const std::uint64_t savedTrips = m.roundTrips();
                const Measure c(proxy);
                w.runCommand(CommandId::BillConfirm);
                confirm.add(c);
                saveConfirm.ms << saved + c.ms();
                saveConfirm.roundTrips = savedTrips + c.roundTrips();
                code = w.edtCode()->text();
            }
            {
                TfrmCKJHBill w(benchServices());
                w.resize(1000, 650);
                const Measure m(proxy);
                w.EditRecord(code);
                w.show();
                w.repaint();
                open.add(m);
            }
            const QString other = QStringLiteral("LAT%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(run);
            const QString text = saveText(other, run);
            const Measure m(proxy);
            {
                QSqlQuery q(db);
                if (!q.exec(text))
                    std::fprintf(stderr, "floor: %s\n", qPrintable(q.lastError().text()));
            }
            save.addFloor(m);
            const Measure c(proxy);
            confirmOne.addBindValue(QStringLiteral("admin"));
            confirmOne.addBindValue(other);
            check(confirmOne);
            confirm.addFloor(c);
            saveConfirm.floorMs << save.floorMs.last() + confirm.floorMs.last();
            saveConfirm.floorRoundTrips = save.floorRoundTrips + confirm.floorRoundTrips;
            const Measure o(proxy);
            openOne.addBindValue(other);
            check(openOne);
            open.addFloor(o);
        }
    }

    // 3. Checkout at the till: five scans, F10, Enter; the sale stored and posted, the receipt
    // laid out.
    {
        // The floor: the sale stored and posted as one text of statements (one round trip).
        auto saleText = [&](const QString &code, int run) {
            QStringList rows;
            for (int k = 0; k < 5; ++k)
                rows << QStringLiteral("('%1', 'G%2', '黑色', 'M', 1, 100, 1, 100, 100)")
                            .arg(code)
                            .arg((100 + run * 5 + k) * 31 % size.styles, 6, 10, QLatin1Char('0'));
            return QStringLiteral(
                       "BEGIN; INSERT INTO SXPOS (BillCode, dDate, SXMan, CKid, BillMoney, GetedMoney, IsSH)"
                       " VALUES ('%1', '%2', 'admin', 1, 500, 500, TRUE);"
                       " INSERT INTO SXPOS_2 (BillCode, SpCode, SpColor, SpSize, SpQty, SpPrice, JK, JKPrice, SpMoney)"
                       " VALUES %3;"
                       " INSERT INTO SXPOS_Pay (BillCode, Sh, MethodID, MethodName, PayMoney, ChangeMoney)"
                       " VALUES ('%1', 1, 1, '现金', 500, 0);"
                       " INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount, SpCosQty, SpMoney)"
                       " SELECT 1, SpCode, SpColor, SpSize, -SUM(SpQty), 0, 0 FROM SXPOS_2 WHERE BillCode = '%1'"
                       " GROUP BY SpCode, SpColor, SpSize ORDER BY SpCode, SpColor, SpSize"
                       " ON CONFLICT (StockID, SpCode, SpColor, SpSize) DO UPDATE SET"
                       " SpCount = StockInfo.SpCount + excluded.SpCount; COMMIT")
                .arg(code, QDate::currentDate().toString(Qt::ISODate), rows.join(QStringLiteral(", ")));
        };
        TfrmPos w(benchServices());
        w.resize(1280, 800);
        w.show();
        w.link().waitIdle(); // the till's copy is filled in the background as it opens
        for (int run = 0; run < 9; ++run) {
            for (int k = 0; k < 5; ++k)
                scan(w.edtSN, barcode((100 + run * 5 + k) * 31 % size.styles));
            onNextDialog([](QDialog *d) {
                QTest::keyClick(d->findChild<QLineEdit *>(QStringLiteral("edtSkMoney")), Qt::Key_Return);
            });
            const Measure m(proxy);
            QTest::keyClick(w.edtSN, Qt::Key_F10);
            checkout.add(m);
            const QString code = QStringLiteral("LATPOS%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(run);
            const QString text = saleText(code, run);
            const Measure f(proxy);
            {
                QSqlQuery q(db);
                if (!q.exec(text))
                    std::fprintf(stderr, "floor: %s\n", qPrintable(q.lastError().text()));
            }
            checkout.addFloor(f);
        }
    }

    // 4. The purchase-receipt list, this month's first page painted. The floor: its first page
    // with the count, one statement prepared once.
    {
        QSqlQuery page(db);
        page.prepare(QStringLiteral("SELECT *, COUNT(*) OVER () FROM CKJH WHERE dDate >= ? AND dDate < ?"
                                    " ORDER BY BillCode LIMIT 200"));
        for (int run = 0; run < 7; ++run) {
            {
                const Measure m(proxy);
                TfrmCKJH l(benchServices());
                l.resize(1100, 650);
                l.show();
                l.repaint();
                list.add(m);
                l.close();
            }
            // The list's background work (the footer, the pages' first rows) ends before the next run.
            QTest::qWait(1500);
            const Period month = Periods::currentMonth(QDate::currentDate());
            const Measure f(proxy);
            page.addBindValue(month.begin);
            page.addBindValue(month.end.addDays(1));
            check(page);
            list.addFloor(f);
        }
    }

    // 5. Login -> the main window painted with its home page. The floor: the operator's row.
    {
        QSqlQuery user(db);
        user.prepare(QStringLiteral("SELECT UseState, UserPassWord FROM ZlUserInfo WHERE UserCode = ?"));
        for (int run = 0; run < 5; ++run) {
            {
                const Measure m(proxy);
                if (LoginService::check(db, QStringLiteral("admin"), QStringLiteral("admin"), QString())
                    != LoginService::Result::Ok)
                    std::fprintf(stderr, "the login failed\n");
                TfrmMain main(benchServices());
                main.showHomePage();
                main.show();
                main.repaint();
                login.add(m);
            }
            QTest::qWait(500);
            const Measure f(proxy);
            user.addBindValue(QStringLiteral("admin"));
            check(user);
            login.addFloor(f);
        }
    }

    Bench::Table table(QStringLiteral("Network at 40 ms (PostgreSQL through the delay proxy)"));
    table.add(scanBill.name("scan -> line, purchase receipt"), scanBill.ms, scanBill.floorMs, {0, 100});
    table.add(scanTill.name("scan -> line, till"), scanTill.ms, scanTill.floorMs, {0, 100});
    table.add(open.name("open a 200-line bill"), open.ms, open.floorMs, {});
    table.add(save.name("save a 200-line bill"), save.ms, save.floorMs, {});
    table.add(confirm.name("confirm a 200-line bill"), confirm.ms, confirm.floorMs, {});
    table.add(saveConfirm.name("save + confirm a 200-line bill"), saveConfirm.ms, saveConfirm.floorMs, {0, 400});
    table.add(checkout.name("checkout (5 lines), receipt laid out"), checkout.ms, checkout.floorMs, {0, 300});
    table.add(list.name("purchase-receipt list, first page"), list.ms, list.floorMs, {0, 300});
    table.add(login.name("login -> main window painted"), login.ms, login.floorMs, {0, 2000});
    table.print();
    TfrmReport::outputHook() = nullptr;
    lookup = QSqlQuery();
    return table.allMet() ? 0 : 1;
}
