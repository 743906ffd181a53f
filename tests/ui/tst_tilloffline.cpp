// The till when its server goes away (network edition), through its window: scans and
// checkouts go on from the till's copy with the till's own codes and printed receipts, what needs
// the server says so, and once the server answers again the till uploads what it sold and works
// on the server again. The single-user edition has no link at all.
#include "core/app/apppaths.h"
#include "core/app/appstate.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/pos/possettings.h"
#include "core/pos/posstore.h"
#include "core/pos/shifts.h"
#include "core/pos/tilljournal.h"
#include "delayproxy.h"
#include "nextdialog.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "testservices.h"
#include "ui/pos/tfrmpos.h"
#include "ui/pos/tilllink.h"
#include "ui/printing/tfrmreport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

void scan(QLineEdit *box, const QString &code)
{
    QTest::keyClicks(box, code);
    QTest::keyClick(box, Qt::Key_Return);
}

// F10 and Enter in the payment dialog: the due amount in cash.
void checkout(TfrmPos &w)
{
    onNextDialog([](QDialog *d) { QTest::keyClick(d->findChild<QLineEdit *>(QStringLiteral("edtSkMoney")), Qt::Key_Return); });
    QTest::keyClick(w.edtSN, Qt::Key_F10);
}

} // namespace

class TstTillOffline : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sellsOfflineAndUploadsWhenBack();
    void singleUserTillHasNoLink();

private:
    std::unique_ptr<DemoShop> m_home;
    std::unique_ptr<TestDb::Scratch> m_scratch;
    std::unique_ptr<DelayProxy> m_proxy;
    PosSettings m_settings;
    QStringList m_barcodes;
    int m_printed = 0;

    void open(Engine engine)
    {
        m_scratch = std::make_unique<TestDb::Scratch>(engine, Tdm::ConnectionName, TestDb::Content::DemoShop);
        if (engine == Engine::PostgreSQL) {
            // The program reaches its server through the proxy, which can make it go away.
            ConnectionSpec spec = m_scratch->spec();
            m_proxy = std::make_unique<DelayProxy>(spec.port, std::chrono::microseconds(0));
            QVERIFY2(m_proxy->error().empty(), m_proxy->error().c_str());
            spec.port = m_proxy->port();
            Db::open(Tdm::ConnectionName, spec);
        }
        const QSqlDatabase db = dm().ADOCon();
        m_settings.stock = QStringLiteral("1)%1").arg(Db::scalar(db, QStringLiteral("SELECT CKName FROM ZlCKInfo WHERE ID = 1")).toString());
        m_settings.tillCode = QStringLiteral("A1");
        m_settings.print = true;
        QVERIFY(m_settings.save(appState().AppPath));
        auto q = Db::exec(db, QStringLiteral("SELECT SpSn FROM ZlSpInfo_2 WHERE SpSn <> '' ORDER BY SpSn"));
        while (q.next())
            m_barcodes << q.value(0).toString().trimmed();
        QVERIFY(m_barcodes.size() >= 3);
    }
};

void TstTillOffline::init()
{
    m_home = std::make_unique<DemoShop>();
    QVERIFY(m_home->ok());
    AppPaths::installShippedFiles(appState().AppPath);
    dm().close();
    m_printed = 0;
    TfrmReport::outputHook() = [this](const PreparedReport &, TfrmReport::Output, QString *) {
        ++m_printed;
        return true;
    };
}

void TstTillOffline::cleanup()
{
    TfrmReport::outputHook() = nullptr;
    dm().close();
    m_proxy.reset();
    m_scratch.reset();
    m_home.reset();
}

void TstTillOffline::sellsOfflineAndUploadsWhenBack()
{
    if (!TestDb::pgAvailable())
        QSKIP("the network edition needs the test server (MIRELO_TEST_PG)");
    open(Engine::PostgreSQL);
    const QSqlDatabase server = dm().ADOCon();
    const PosShifts::Shift shift = PosShifts::open(server, m_settings.tillCode, QStringLiteral("admin"), Money::fromInt(100));
    Db::OwnConnection direct(QStringLiteral("direct"), m_scratch->spec()); // the server, not through the proxy

    ScriptedPrompter prompter;
    TfrmPos w(testServices());
    w.show();
    w.link().setProbeInterval(20);
    w.link().waitIdle(); // the copy is filled
    QVERIFY(QFileInfo::exists(QDir(appState().dataPath()).filePath(QStringLiteral("TillCopy-%1.db").arg(m_scratch->databaseName()))));

    // Online: a sale as always.
    scan(w.edtSN, m_barcodes.at(0));
    checkout(w);
    const QString online = w.lastCompleted();
    QVERIFY(online.startsWith(QLatin1String("POS2")));
    QCOMPARE(m_printed, 1);

    // The server goes away mid-morning.
    m_proxy->setRefusing(true);
    m_proxy->cut();
    scan(w.edtSN, m_barcodes.at(1));
    QCOMPARE(w.sale().lines().size(), 1); // found in the till's copy
    QVERIFY(w.link().offline());
    QVERIFY2(w.lblLink->text().contains(QStringLiteral("离线")), qPrintable(w.lblLink->text()));
    scan(w.edtSN, m_barcodes.at(1));
    checkout(w);
    const QString first = w.lastCompleted();
    QVERIFY2(first.startsWith(QLatin1String("POS-A1-")), qPrintable(first));
    QCOMPARE(m_printed, 2); // the receipt, from the copy
    // Two bills in a row.
    scan(w.edtSN, m_barcodes.at(2));
    checkout(w);
    const QString second = w.lastCompleted();
    QVERIFY(second != first && second.startsWith(QLatin1String("POS-A1-")));
    QVERIFY2(w.lblLink->text().contains(QStringLiteral("待上传 2 笔")), qPrintable(w.lblLink->text()));
    // The guide's picture of an offline till (MIRELO_SHOTS names the folder).
    if (const QString shots = qEnvironmentVariable("MIRELO_SHOTS"); !shots.isEmpty()) {
        w.resize(1280, 800);
        QTest::qWait(50);
        w.grab().save(QDir(shots).filePath(QStringLiteral("pos-offline.png")));
    }
    // What needs the server says so and leaves the till as it was.
    prompter.clear();
    scan(w.edtSN, m_barcodes.at(0));
    QTest::keyClick(w.edtSN, Qt::Key_F1);
    QVERIFY2(prompter.lastText().contains(QStringLiteral("挂单要等连上服务器")), qPrintable(prompter.lastText()));
    QCOMPARE(w.sale().lines().size(), 1);
    QTest::keyClick(w.edtSN, Qt::Key_J, Qt::ControlModifier);
    QVERIFY2(prompter.lastText().contains(QStringLiteral("交班要等连上服务器")), qPrintable(prompter.lastText()));
    // Nothing of it is on the server yet.
    QVERIFY(!Db::exists(direct.db(), QStringLiteral("SELECT 1 FROM SXPOS WHERE BillCode = ?"), {first}));

    // The server is back: the till uploads what it sold and works on the server again.
    m_proxy->setRefusing(false);
    QTRY_VERIFY_WITH_TIMEOUT(!w.link().offline(), 20000);
    w.link().waitIdle();
    QVERIFY2(w.lblLink->text().contains(QStringLiteral("离线销售已上传 2 笔")), qPrintable(w.lblLink->text()));
    for (const QString &code : {first, second}) {
        const std::optional<PosStore::Bill> b = PosStore::load(direct.db(), code);
        QVERIFY2(b && b->paid, qPrintable(code));
        QCOMPARE(b->payments.size(), 1);
    }
    // Their money is in the shift that was open when the link went.
    QCOMPARE(PosShifts::summary(direct.db(), shift.id).tickets, 3);
    // The sale on screen goes on, on the server.
    checkout(w);
    QVERIFY(w.lastCompleted().startsWith(QLatin1String("POS2")));
    QVERIFY(Db::exists(direct.db(), QStringLiteral("SELECT 1 FROM SXPOS WHERE BillCode = ?"), {w.lastCompleted()}));
    QCOMPARE(TillJournal::pending(w.link().copy()).size(), 0);
}

void TstTillOffline::singleUserTillHasNoLink()
{
    open(Engine::SQLite);
    PosShifts::open(dm().ADOCon(), m_settings.tillCode, QStringLiteral("admin"), Money());
    TfrmPos w(testServices());
    w.show();
    QVERIFY(!w.link().copy().isValid());
    QVERIFY(w.lblLink->text().isEmpty());
    scan(w.edtSN, m_barcodes.at(0));
    checkout(w);
    QVERIFY(w.lastCompleted().startsWith(QLatin1String("POS2")));
}

QTEST_MAIN(TstTillOffline)
#include "tst_tilloffline.moc"
