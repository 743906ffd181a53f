// What a user action costs on a slow link: the requests it makes of the database (both engines)
// and, on PostgreSQL, the round trips the delay proxy counts between the program and the server.
// Each action is done through its window at two sizes (a bill of 20 and of 200 lines, a list
// of 20 and of 200 bills) and must cost the same at both, and no more than a small fixed number.
// Counts only: the times are the latency bench's.
#include "core/app/apppaths.h"
#include "core/app/appstate.h"
#include "core/app/loginservice.h"
#include "core/bills/billstore.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/pos/possettings.h"
#include "core/pos/shifts.h"
#include "core/pos/posstore.h"
#include "delayproxy.h"
#include "nextdialog.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "testservices.h"
#include "ui/app/tfrmmain.h"
#include "ui/bills/tfrmbilllist.h"
#include "ui/bills/tfrmtradebill.h"
#include "ui/pos/posdialogs.h"
#include "ui/pos/tfrmpos.h"
#include "ui/pos/tilllink.h"
#include "ui/printing/tfrmreport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

enum class Action
{
    ScanOnBill,
    OpenBill,
    SaveBill,
    ConfirmBill,
    ScanAtTill,
    Checkout,
    ListFirstPage,
    Login,
};

struct Cost
{
    quint64 requests = 0;
    quint64 roundTrips = 0; // PostgreSQL only
    bool operator==(const Cost &) const = default;
    QString text() const { return QStringLiteral("%1 requests, %2 round trips").arg(requests).arg(roundTrips); }
};

// Counts from its making to done().
class Meter
{
public:
    explicit Meter(DelayProxy *proxy) : m_proxy(proxy)
    {
        if (m_proxy) {
            m_proxy->settle();
            m_proxy->resetCounts();
        }
        m_requests = Db::requestCount();
    }
    Cost done() const
    {
        Cost c;
        c.requests = Db::requestCount() - m_requests;
        if (m_proxy) {
            m_proxy->settle();
            c.roundTrips = m_proxy->roundTrips();
        }
        return c;
    }

private:
    DelayProxy *m_proxy;
    quint64 m_requests = 0;
};

const QString Saved = QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。");

// Barcodes of `n` variants of A2301 made for this test (sizes R001...).
QString barcodeOf(int i)
{
    return QStringLiteral("RT%1").arg(i, 4, 10, QLatin1Char('0'));
}

void addVariants(const QSqlDatabase &db, int n)
{
    Transaction t(db);
    for (int i = 1; i <= n; ++i)
        Db::exec(db, QStringLiteral("INSERT INTO ZlSpInfo_2 (SpCode, SH, SpColor, SpSize, SpSn)"
                                    " VALUES ('A2301', ?, '黑色', ?, ?)"),
                 {100 + i, QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')), barcodeOf(i)});
    t.commit();
}

QList<BillStore::Line> receiptLines(int n)
{
    QList<BillStore::Line> lines;
    for (int i = 1; i <= n; ++i) {
        BillStore::Line l;
        l.sh = i;
        l.spCode = QStringLiteral("A2301");
        l.spName = QStringLiteral("女式风衣");
        l.color = QStringLiteral("黑色");
        l.size = QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'));
        l.qty = Money::fromInt(2);
        l.price = Money::fromInt(50);
        l.jk = Money::fromInt(1);
        l.jkPrice = l.price;
        l.money = Money::fromInt(100);
        l.note = i % 2 ? QStringLiteral("O'Neil \\ 备注") : QString();
        lines << l;
    }
    return lines;
}

BillStore::Header receiptHeader()
{
    BillStore::Header h;
    h.date = QDate::currentDate();
    h.man = QStringLiteral("林小姐");
    h.ckId = 1;
    h.unitCode = QStringLiteral("G001");
    h.unitName = QStringLiteral("广州锦绣服饰厂");
    return h;
}

void fillHeader(TfrmTradeBill &w)
{
    w.edtEmp()->setText(QStringLiteral("林小姐"));
    testServices().pickers.partner = [](QWidget *) { return QStringLiteral("G001)广州锦绣服饰厂"); };
    w.selectPartner();
    w.cbbInStock()->setCurrentIndex(0);
}

void scan(QLineEdit *box, const QString &code)
{
    QTest::keyClicks(box, code);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

class TstRoundTrips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void init();
    void cleanup();

    void sameCostAtAnySize_data();
    void sameCostAtAnySize();

private:
    // The action done once on a bill (or a list) of `size` lines (bills); what it cost.
    Cost run(Action action, int size);

    std::unique_ptr<DemoShop> m_home;
    std::unique_ptr<TestDb::Scratch> m_scratch;
    std::unique_ptr<DelayProxy> m_proxy;
};

void TstRoundTrips::init()
{
    QFETCH_GLOBAL(int, engine);
    m_home = std::make_unique<DemoShop>();
    QVERIFY(m_home->ok());
    AppPaths::installShippedFiles(appState().AppPath);
    TfrmBillBase::runModal() = false;
    dm().close();
    m_scratch = std::make_unique<TestDb::Scratch>(Engine(engine), Tdm::ConnectionName,
                                                  TestDb::Content::DemoShop);
    if (Engine(engine) == Engine::PostgreSQL) {
        // The program's connection goes through the proxy, which counts its round trips.
        ConnectionSpec spec = m_scratch->spec();
        m_proxy = std::make_unique<DelayProxy>(spec.port, std::chrono::microseconds(0));
        QVERIFY2(m_proxy->error().empty(), m_proxy->error().c_str());
        spec.port = m_proxy->port();
        Db::open(Tdm::ConnectionName, spec);
    }
    addVariants(dm().ADOCon(), 200);
    PosSettings s;
    s.stock = QStringLiteral("1)%1").arg(
        Db::scalar(dm().ADOCon(), QStringLiteral("SELECT CKName FROM ZlCKInfo WHERE ID = 1")).toString());
    s.print = true;
    QVERIFY(s.save(appState().AppPath));
    // The till's shift is open, as after the morning's 开班: the checkout stores into it.
    PosShifts::open(dm().ADOCon(), s.tillCode, QStringLiteral("admin"), Money());
    TfrmReport::outputHook() = [](const PreparedReport &, TfrmReport::Output, QString *) { return true; };
}

void TstRoundTrips::cleanup()
{
    TfrmReport::outputHook() = nullptr;
    testServices().pickers.partner = nullptr;
    dm().close();
    m_proxy.reset();
    m_scratch.reset();
    m_home.reset();
}

Cost TstRoundTrips::run(Action action, int size)
{
    const QSqlDatabase db = dm().ADOCon();
    ScriptedPrompter p;
    switch (action) {
    case Action::ScanOnBill: {
        TfrmCKJHBill w(testServices());
        w.AddRecord();
        w.show();
        fillHeader(w);
        for (int i = 1; i <= size; ++i)
            scan(w.edtSn(), barcodeOf(i));
        const Meter m(m_proxy.get());
        scan(w.edtSn(), barcodeOf(size + 1 > 200 ? 1 : size + 1));
        w.strGrid()->viewport()->repaint();
        const Cost c = m.done();
        if (w.lines().goodsLines().size() != qsizetype(std::min(size + 1, 200)))
            QTest::qFail("the scan did not add its line", __FILE__, __LINE__);
        return c;
    }
    case Action::OpenBill: {
        const QString code = BillStore::saveNew(db, BillKind::CKJH, receiptHeader(), receiptLines(size),
                                                QStringLiteral("x"));
        TfrmCKJHBill w(testServices());
        const Meter m(m_proxy.get());
        w.EditRecord(code);
        w.show();
        w.repaint();
        const Cost c = m.done();
        if (w.lines().goodsLines().size() != size)
            QTest::qFail("the bill was not shown", __FILE__, __LINE__);
        return c;
    }
    case Action::SaveBill:
    case Action::ConfirmBill: {
        TfrmCKJHBill w(testServices());
        w.AddRecord();
        w.show();
        fillHeader(w);
        for (int i = 1; i <= size; ++i)
            scan(w.edtSn(), barcodeOf(i));
        std::optional<Meter> m;
        if (action == Action::SaveBill)
            m.emplace(m_proxy.get());
        w.runCommand(CommandId::BillSave);
        if (p.lastText() != Saved)
            QTest::qFail(qPrintable(QStringLiteral("not saved: ") + p.texts().join(QLatin1Char('|'))),
                         __FILE__, __LINE__);
        if (action == Action::ConfirmBill)
            m.emplace(m_proxy.get());
        else
            return m->done();
        w.runCommand(CommandId::BillConfirm);
        const Cost c = m->done();
        const QString code = w.edtCode()->text();
        if (!Db::scalar(db, QStringLiteral("SELECT IsSH FROM CKJH WHERE BillCode = ?"), {code}).toBool())
            QTest::qFail(qPrintable(QStringLiteral("not confirmed: ") + p.texts().join(QLatin1Char('|'))),
                         __FILE__, __LINE__);
        return c;
    }
    case Action::ScanAtTill:
    case Action::Checkout: {
        TfrmPos w(testServices());
        w.show();
        w.link().waitIdle(); // the till's copy is filled in the background as it opens
        for (int i = 1; i <= size; ++i)
            scan(w.edtSN, barcodeOf(i));
        if (action == Action::ScanAtTill) {
            const Meter m(m_proxy.get());
            scan(w.edtSN, barcodeOf(size + 1 > 200 ? 1 : size + 1));
            const Cost c = m.done();
            if (w.sale().lines().size() != qsizetype(std::min(size + 1, 200)))
                QTest::qFail("the scan did not add its line", __FILE__, __LINE__);
            return c;
        }
        onNextDialog([](QDialog *d) {
            QTest::keyClick(d->findChild<QLineEdit *>(QStringLiteral("edtSkMoney")), Qt::Key_Return);
        });
        const Meter m(m_proxy.get());
        QTest::keyClick(w.edtSN, Qt::Key_F10);
        const Cost c = m.done();
        const std::optional<PosStore::Bill> b = PosStore::load(db, w.lastCompleted());
        if (!b || b->lines.size() != size || !b->paid)
            QTest::qFail("the sale was not stored", __FILE__, __LINE__);
        return c;
    }
    case Action::ListFirstPage: {
        for (int i = 0; i < size; ++i)
            BillStore::saveNew(db, BillKind::CKJH, receiptHeader(), receiptLines(1), QStringLiteral("x"));
        const Meter m(m_proxy.get());
        TfrmCKJH list(testServices());
        list.resize(1100, 650);
        list.show();
        list.repaint();
        // Counted before the event loop turns: the list's background work (every page's first
        // row, the footer's sums) starts then, on connections of its own, after this.
        const Cost c = m.done();
        auto *grid = list.findChild<QTableView *>();
        if (!grid || grid->model()->rowCount() < std::min(size, 1))
            QTest::qFail("the list is empty", __FILE__, __LINE__);
        return c;
    }
    case Action::Login: {
        const Meter m(m_proxy.get());
        if (LoginService::check(db, QStringLiteral("admin"), QStringLiteral("系统管理员"), QString())
            != LoginService::Result::Ok)
            QTest::qFail("the login failed", __FILE__, __LINE__);
        appState().CurUserCode = QStringLiteral("admin");
        appState().CurUserName = QStringLiteral("系统管理员");
        TfrmMain main(testServices());
        main.showHomePage();
        main.show();
        main.repaint();
        return m.done();
    }
    }
    return {};
}

void TstRoundTrips::sameCostAtAnySize_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("small");
    QTest::addColumn<int>("large");
    QTest::addColumn<int>("maxRequests");
    QTest::addColumn<int>("maxRoundTrips");
    // The bounds are what each action costs now, prepares of a new connection included (a
    // statement's first run on a connection is prepared first: a round trip more). Requests
    // count SQLite's statements one by one; on PostgreSQL statements sent together are one.
    QTest::newRow("scan -> line, bill") << int(Action::ScanOnBill) << 20 << 199 << 1 << 1;
    QTest::newRow("open a bill") << int(Action::OpenBill) << 20 << 200 << 10 << 12;
    QTest::newRow("save a bill") << int(Action::SaveBill) << 20 << 200 << 11 << 5;
    QTest::newRow("confirm a bill") << int(Action::ConfirmBill) << 20 << 200 << 7 << 3;
    QTest::newRow("scan -> line, till") << int(Action::ScanAtTill) << 20 << 199 << 1 << 1;
    // The checkout also holds its shift's row open (sent with the code's draw on PostgreSQL).
    QTest::newRow("checkout") << int(Action::Checkout) << 2 << 20 << 22 << 12;
    QTest::newRow("list, first page") << int(Action::ListFirstPage) << 20 << 200 << 4 << 4;
    QTest::newRow("login -> main window") << int(Action::Login) << 0 << 0 << 4 << 4;
}

void TstRoundTrips::sameCostAtAnySize()
{
    QFETCH(int, action);
    QFETCH(int, small);
    QFETCH(int, large);
    QFETCH(int, maxRequests);
    QFETCH(int, maxRoundTrips);
    const Cost few = run(Action(action), small);
    if (QTest::currentTestFailed())
        return;
    // A second database, so that nothing the first run left behind (a bill, a code) is read.
    cleanup();
    init();
    const Cost many = run(Action(action), large);
    if (QTest::currentTestFailed())
        return;
    qInfo("%s: %d -> %s; %d -> %s", QTest::currentDataTag(), small, qPrintable(few.text()), large,
          qPrintable(many.text()));
    QCOMPARE(many, few);
    QVERIFY2(many.requests <= quint64(maxRequests), qPrintable(many.text()));
    if (m_proxy)
        QVERIFY2(many.roundTrips <= quint64(maxRoundTrips), qPrintable(many.text()));
}

QTEST_MAIN(TstRoundTrips)
#include "tst_roundtrips.moc"
