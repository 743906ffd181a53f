// A purchase receipt saved with Alt+S while the link to the server is down: the operator is told
// so, the window keeps what was entered, and once the link is back one more Alt+S stores the
// bill once. The server "goes away" through the delay proxy (no delay): its connections cut,
// new ones refused. PostgreSQL only (SQLite has no link to lose).
#include "core/app/apppaths.h"
#include "core/app/appstate.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "delayproxy.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "testservices.h"
#include "ui/bills/tfrmtradebill.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

const QString Saved = QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。");

QString barcodeOf(int i)
{
    return QStringLiteral("LL%1").arg(i, 4, 10, QLatin1Char('0'));
}

void addVariants(const QSqlDatabase &db, int n)
{
    Transaction t(db);
    for (int i = 1; i <= n; ++i)
        Db::exec(db, QStringLiteral("INSERT INTO ZlSpInfo_2 (SpCode, SH, SpColor, SpSize, SpSn)"
                                    " VALUES ('A2301', ?, '黑色', ?, ?)"),
                 {100 + i, QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0')), barcodeOf(i)});
    t.commit();
}

void scan(QLineEdit *box, const QString &code)
{
    QTest::keyClicks(box, code);
    QTest::keyClick(box, Qt::Key_Return);
}

// A receipt with three lines entered, as the operator enters it.
void enterReceipt(TfrmCKJHBill &w)
{
    w.AddRecord();
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.edtEmp()->setText(QStringLiteral("林小姐"));
    testServices().pickers.partner = [](QWidget *) { return QStringLiteral("G001)广州锦绣服饰厂"); };
    w.selectPartner();
    w.cbbInStock()->setCurrentIndex(0);
    for (int i = 1; i <= 3; ++i)
        scan(w.edtSn(), barcodeOf(i));
    QCOMPARE(w.lines().goodsLines().size(), 3);
    w.edtSn()->setFocus();
}

void pressSave(ScriptedPrompter &p)
{
    p.clear();
    // A button's Alt shortcut clicks it as a mouse would, a moment later.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(!p.texts().isEmpty());
}

} // namespace

class TstLinkLossBill : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saveWhileTheServerIsGone();
    void saveWhoseAnswerWasLost();
    void saveWhoseRequestWasLost();

private:
    // The round trips of a save through the window, counted on a second one (the first
    // prepares what later ones reuse): the last one carries the COMMIT, the one before it the
    // BEGIN with the code's draw.
    void saveRoundTrips(ScriptedPrompter &p, std::uint64_t *trips)
    {
        for (int i = 0; i < 2; ++i) {
            TfrmCKJHBill earlier(testServices());
            enterReceipt(earlier);
            m_proxy->settle();
            m_proxy->resetCounts();
            pressSave(p);
            QTRY_COMPARE_WITH_TIMEOUT(p.lastText(), Saved, 5000);
            m_proxy->settle();
            *trips = m_proxy->roundTrips();
        }
    }
    int billsOf(const QString &partner) const
    {
        return Db::scalar(QSqlDatabase::database(QStringLiteral("check"), false),
                          QStringLiteral("SELECT count(*) FROM CKJH WHERE UnitCode = ?"), {partner})
            .toInt();
    }

    std::unique_ptr<DemoShop> m_home;
    std::unique_ptr<TestDb::Scratch> m_scratch;
    std::unique_ptr<DelayProxy> m_proxy;
};

void TstLinkLossBill::init()
{
    if (qEnvironmentVariableIsEmpty("MIRELO_TEST_PG"))
        QSKIP("needs a PostgreSQL server (MIRELO_TEST_PG)");
    m_home = std::make_unique<DemoShop>();
    QVERIFY(m_home->ok());
    AppPaths::installShippedFiles(appState().AppPath);
    TfrmBillBase::runModal() = false;
    dm().close();
    m_scratch = std::make_unique<TestDb::Scratch>(Engine::PostgreSQL, Tdm::ConnectionName, TestDb::Content::DemoShop);
    // The program's connection goes through the proxy; the test looks on its own connection.
    ConnectionSpec spec = m_scratch->spec();
    Db::open(QStringLiteral("check"), spec);
    m_proxy = std::make_unique<DelayProxy>(spec.port, std::chrono::microseconds(0));
    QVERIFY2(m_proxy->error().empty(), m_proxy->error().c_str());
    spec.port = m_proxy->port();
    Db::open(Tdm::ConnectionName, spec);
    addVariants(dm().ADOCon(), 3);
}

void TstLinkLossBill::cleanup()
{
    testServices().pickers.partner = nullptr;
    Db::close(QStringLiteral("check"));
    dm().close();
    m_proxy.reset();
    m_scratch.reset();
    m_home.reset();
}

void TstLinkLossBill::saveWhileTheServerIsGone()
{
    ScriptedPrompter p;
    TfrmCKJHBill w(testServices());
    enterReceipt(w);
    if (QTest::currentTestFailed())
        return;
    const int before = billsOf(QStringLiteral("G001"));
    m_proxy->cut();
    m_proxy->setRefusing(true);
    pressSave(p);
    // The command's right, read anew, already meets the lost link: the operator hears that,
    // not that he lacks the right, and nothing is saved.
    QVERIFY2(p.texts().first().startsWith(QStringLiteral("与数据库服务器的连接中断了，现在仍然连不上服务器")),
             qPrintable(p.texts().join(QLatin1Char('|'))));
    QVERIFY(!p.texts().contains(Saved));
    // Nothing stored, nothing lost on screen.
    QCOMPARE(billsOf(QStringLiteral("G001")), before);
    QCOMPARE(w.lines().goodsLines().size(), 3);
    QCOMPARE(w.edtEmp()->text(), QStringLiteral("林小姐"));
    // Pressed again while still gone: the same answer.
    pressSave(p);
    QVERIFY2(p.texts().first().contains(QStringLiteral("现在仍然连不上服务器")), qPrintable(p.texts().join(QLatin1Char('|'))));
    // The link back: one press stores the bill, once.
    m_proxy->setRefusing(false);
    pressSave(p);
    QTRY_COMPARE(p.lastText(), Saved);
    QCOMPARE(billsOf(QStringLiteral("G001")), before + 1);
    QCOMPARE(Db::scalar(QSqlDatabase::database(QStringLiteral("check"), false),
                        QStringLiteral("SELECT count(*) FROM CKJH_2 WHERE BillCode = ?"), {w.edtCode()->text()})
                 .toInt(),
             3);
}

void TstLinkLossBill::saveWhoseAnswerWasLost()
{
    ScriptedPrompter p;
    std::uint64_t commitTrip = 0;
    saveRoundTrips(p, &commitTrip);
    QVERIFY(commitTrip >= 2);
    TfrmCKJHBill w(testServices());
    enterReceipt(w);
    if (QTest::currentTestFailed())
        return;
    const int before = billsOf(QStringLiteral("G001"));
    // The save's last round trip (header, lines, COMMIT) reaches the server; its answer is
    // lost with the link, and the server is gone before it can be asked.
    m_proxy->settle();
    m_proxy->cutAtRoundTrip(commitTrip, false);
    m_proxy->setRefusing(true);
    pressSave(p);
    QVERIFY2(p.texts().first().contains(QStringLiteral("还不能确定单据是否已保存")),
             qPrintable(p.texts().join(QLatin1Char('|'))));
    QCOMPARE(w.lines().goodsLines().size(), 3);
    // Landed meanwhile, unknown to the window: a save now must not store it again.
    QCOMPARE(billsOf(QStringLiteral("G001")), before + 1);
    const QString stored = Db::scalar(QSqlDatabase::database(QStringLiteral("check"), false),
                                      QStringLiteral("SELECT MAX(BillCode) FROM CKJH WHERE UnitCode = 'G001'"))
                               .toString();
    m_proxy->setRefusing(false);
    pressSave(p);
    QTRY_COMPARE(p.lastText(), Saved);
    QVERIFY2(p.texts().first().contains(QStringLiteral("连接中断前的那次保存已经成功：单据%1已保存").arg(stored)),
             qPrintable(p.texts().join(QLatin1Char('|'))));
    QCOMPARE(w.edtCode()->text(), stored);
    QCOMPARE(billsOf(QStringLiteral("G001")), before + 1);
}

void TstLinkLossBill::saveWhoseRequestWasLost()
{
    ScriptedPrompter p;
    std::uint64_t commitTrip = 0;
    saveRoundTrips(p, &commitTrip);
    QVERIFY(commitTrip >= 2);
    TfrmCKJHBill w(testServices());
    enterReceipt(w);
    if (QTest::currentTestFailed())
        return;
    const int before = billsOf(QStringLiteral("G001"));
    // The link drops as the save's BEGIN with the code's draw goes out; the server is there.
    m_proxy->settle();
    m_proxy->cutAtRoundTrip(commitTrip - 1, true);
    pressSave(p);
    QCOMPARE(p.texts().first(),
             QStringLiteral("与数据库服务器的连接中断了，已重新连接。单据没有保存，请再保存一次。"));
    QCOMPARE(billsOf(QStringLiteral("G001")), before);
    QCOMPARE(w.lines().goodsLines().size(), 3);
    pressSave(p);
    QTRY_COMPARE(p.lastText(), Saved);
    QCOMPARE(billsOf(QStringLiteral("G001")), before + 1);
}

QTEST_MAIN(TstLinkLossBill)
#include "tst_linklossbill.moc"
