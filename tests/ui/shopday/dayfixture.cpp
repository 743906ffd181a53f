#include "testservices.h"
#include "dayfixture.h"

#include "core/app/apppaths.h"
#include "core/app/appstate.h"
#include "core/app/syssettings.h"
#include "core/data/tdm.h"
#include "delayproxy.h"
#include "testdb.h"
#include "ui/pos/tfrmpos.h"
#include "ui/pos/tilllink.h"
#include <QLabel>
#include "ui/app/modules.h"
#include "ui/app/tfrmlogin.h"
#include "ui/app/tfrmmain.h"
#include "ui/app/tfrmmodulewindow.h"
#include "ui/common/progresswindow.h"

#include <QApplication>
#include <QDate>
#include <QAbstractItemModel>
#include <QLineEdit>
#include <QTableView>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The bill code the window on top shows, or the bill window under the box on top.
QString codeOnScreen()
{
    for (QWidget *w = DayDriver::topWindow(); w; w = w->parentWidget()) {
        if (auto *e = w->findChild<QLineEdit *>(QStringLiteral("edtCode")); e && e->window() == w->window())
            return e->text().trimmed();
    }
    return {};
}

// The numbers of a report's cell as fen (quantities too, so "4" and "4.00" agree).
qint64 cellFen(const QString &text)
{
    qint64 fen = 0;
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty())
        return 0;
    if (!ShopLedger::parseFen(t, &fen))
        fen = qint64(std::llround(t.toDouble() * 100));
    return fen;
}

// "report? stock": the report window in front shows what the ledger says, read from its
// model; rows are summed by their key columns, rows of nothing but zeros are left out.
void checkReport(DayDriver &d, const ShopLedger &ledger, const QString &name)
{
    const std::optional<ShopLedger::ReportView> want = ledger.expectedReport(name);
    if (!want)
        return d.fail(QStringLiteral("no report named ") + name);
    QWidget *page = d.mainWindow()->currentPage();
    if (!page)
        return d.fail(QStringLiteral("no report in front"));
    const QStringList titles = want->keyTitles + want->valueTitles;
    for (QTableView *v : page->findChildren<QTableView *>()) {
        QAbstractItemModel *m = v->model();
        if (!v->isVisible() || !m)
            continue;
        QHash<QString, int> column;
        for (int c = 0; c < m->columnCount(); ++c)
            column.insert(m->headerData(c, Qt::Horizontal).toString().trimmed(), c);
        if (std::any_of(titles.cbegin(), titles.cend(), [&](const QString &t) { return !column.contains(t); }))
            continue;
        while (m->canFetchMore({}))
            m->fetchMore({});
        QMap<QString, QList<qint64>> shown;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList key;
            for (const QString &t : want->keyTitles)
                key << m->index(r, column.value(t)).data().toString().trimmed();
            QList<qint64> &values = shown[key.join(QLatin1Char('/'))];
            values.resize(want->valueTitles.size());
            for (int i = 0; i < want->valueTitles.size(); ++i)
                values[i] += cellFen(m->index(r, column.value(want->valueTitles.at(i))).data().toString());
        }
        QMap<QString, QList<qint64>> expected;
        for (auto it = want->rows.cbegin(); it != want->rows.cend(); ++it) {
            QList<qint64> values;
            for (const QString &x : *it)
                values << cellFen(x);
            expected.insert(it.key(), values);
        }
        auto zero = [](const QList<qint64> &v) { return std::all_of(v.cbegin(), v.cend(), [](qint64 x) { return x == 0; }); };
        QStringList problems;
        QStringList keys = shown.keys() + expected.keys();
        keys.removeDuplicates();
        keys.sort();
        auto text = [](const QList<qint64> &v) {
            QStringList out;
            for (qint64 x : v)
                out << ShopLedger::fenText(x);
            return out.join(QLatin1Char(' '));
        };
        for (const QString &k : keys) {
            const QList<qint64> a = shown.value(k), b = expected.value(k);
            if ((zero(a) && zero(b)) || a == b)
                continue;
            problems << QStringLiteral("%1 %2: the window shows [%3], the ledger [%4]")
                            .arg(name, k, text(a), text(b));
        }
        if (!problems.isEmpty())
            d.fail(QStringLiteral("(%1) ").arg(want->valueTitles.join(QLatin1Char(' '))) +
                   problems.join(QStringLiteral("\n    ")));
        return;
    }
    d.fail(QStringLiteral("no table in front shows ") + titles.join(QLatin1Char(',')));
}

// "till online": the till in front is back on its server, with everything it sold offline
// uploaded.
bool waitForTill(DayDriver &d, const QString &arg)
{
    auto *till = qobject_cast<TfrmPos *>(DayDriver::topWindow());
    if (arg != QLatin1String("online") || !till) {
        d.fail(QStringLiteral("\"till online\" needs the till in front"));
        return false;
    }
    for (int waited = 0; till->link().offline() && waited < 30000; waited += 20)
        QTest::qWait(20);
    till->link().waitIdle();
    if (till->link().offline()) {
        d.fail(QStringLiteral("the till is still offline: ") + till->lblLink->text());
        return false;
    }
    return true;
}

} // namespace

ShopDay::ShopDay(Engine engine) : m_engine(engine)
{
    // Long work shows its progress window after a delay measured by the clock; a day must not
    // depend on the machine's speed, so it never shows.
    ProgressWindow::showDelayMs() = INT_MAX;
    m_demo = std::make_unique<DemoShop>();
    if (!m_demo->ok())
        return;
    // The templates and files an installation has, as the program copies them at start-up.
    AppPaths::installShippedFiles(appState().AppPath);
    if (engine == Engine::PostgreSQL) {
        dm().close();
        m_scratch = std::make_unique<TestDb::Scratch>(engine, Tdm::ConnectionName,
                                                      TestDb::Content::DemoShop);
        appState().DBType = Edition::Network;
        // The program reaches the server through a proxy that can make it go away, as a
        // shop's link to the head office does.
        m_proxy = std::make_unique<DelayProxy>(m_scratch->spec().port, std::chrono::microseconds(0));
        if (!m_proxy->error().empty())
            return;
        ConnectionSpec spec = m_scratch->spec();
        spec.port = m_proxy->port();
        Db::open(Tdm::ConnectionName, spec);
        // The network edition's settings name the test's server and database, as an
        // installation's would (the backup reaches the server with them).
        SysSettings::ServerConfig server = TestDb::pgServer();
        server.serverPort = QString::number(m_proxy->port());
        SysSettings::writeServerConfig(appState().sysSetPath(), server);
        m_oldAccountSet = appState().AccountSetName;
        appState().AccountSetName = m_scratch->databaseName();
    }
    Modules::installEditors(testServices());
    m_main = std::make_unique<TfrmMain>(testServices());
    m_main->show();
    QApplication::setActiveWindow(m_main.get());
    if (!QTest::qWaitForWindowActive(m_main.get()))
        return;
    m_ledger.setDatabase(dm().ADOCon());
    m_driver = std::make_unique<DayDriver>(m_main.get());
    m_driver->setVariable(QStringLiteral("FILES"), m_files.path());
    m_driver->setVariable(QStringLiteral("TODAY"), QDate::currentDate().toString(Qt::ISODate));
    m_driver->fact = [this](const QString &fact, DayDriver &d) {
        const QString why = m_ledger.apply(fact, codeOnScreen);
        // A bill named in the facts is $TAG in later steps: its code, as the lists show it.
        const QString tag = fact.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty);
        if (why.isEmpty() && !m_ledger.code(tag).isEmpty())
            d.setVariable(tag, m_ledger.code(tag));
        return why;
    };
    // The verbs of a shop's day reach the day that runs (the table of verbs outlives it).
    s_running = this;
    DayDriver::addVerb(QStringLiteral("restart"), [](DayDriver &d, const QString &) {
        if (s_running)
            s_running->restart(d);
    });
    DayDriver::addVerb(QStringLiteral("operator"), [](DayDriver &d, const QString &arg) {
        addOperator(d, arg);
    });
    DayDriver::addVerb(QStringLiteral("report?"), [](DayDriver &d, const QString &name) {
        if (s_running)
            checkReport(d, s_running->m_ledger, name);
    });
    // "server gone" / "server back": the network edition's server stops answering (every
    // connection cut, new ones refused) and comes back.
    DayDriver::addVerb(QStringLiteral("server"), [](DayDriver &d, const QString &arg) {
        if (!s_running || !s_running->m_proxy) {
            d.fail(QStringLiteral("\"server\" needs the network edition"));
            return;
        }
        const bool gone = arg == QLatin1String("gone");
        // The day's checks read through the program's connection: they go on once the program
        // is back on the server ("till online").
        if (gone)
            s_running->m_serverGone = true;
        s_running->m_proxy->setRefusing(gone);
        if (gone)
            s_running->m_proxy->cut();
    });
    DayDriver::addVerb(QStringLiteral("till"), [](DayDriver &d, const QString &arg) {
        if (waitForTill(d, arg) && s_running)
            s_running->m_serverGone = false;
    });
    m_driver->check = [this]() -> QStringList {
        // While the server is gone there is nothing to read; the checks go on once it is back.
        if (m_serverGone)
            return {};
        const QSqlDatabase db = dm().ADOCon();
        return m_ledger.compareStored(db) + invariants(db);
    };
    m_ok = true;
}

ShopDay::~ShopDay()
{
    if (s_running == this)
        s_running = nullptr;
    m_driver.reset();
    m_main.reset();
    if (m_scratch) {
        m_scratch.reset();
        m_proxy.reset();
        appState().DBType = Edition::Single;
        appState().AccountSetName = m_oldAccountSet;
    }
    m_demo.reset();
}

void ShopDay::restart(DayDriver &d)
{
    // The program ends (its main window goes without the exit question: it is not what this
    // step is about) and starts again at the login window, which the next steps fill in.
    m_main->closeAllPages();
    m_main.reset();
    d.setMainWindow(nullptr);
    appState().CurUserCode.clear();
    appState().CurUserName.clear();
    TfrmLogin login(testServices());
    login.exec();
    if (!login.CanLogin())
        return d.fail(QStringLiteral("nobody logged in"));
    m_main = std::make_unique<TfrmMain>(testServices());
    m_main->show();
    QApplication::setActiveWindow(m_main.get());
    d.setMainWindow(m_main.get());
}

void ShopDay::addOperator(DayDriver &d, const QString &arg)
{
    // "operator clerk 店员 without mmCKJH/btnSh mmPos": an operator the administrator set up
    // with every right but the ones named (module/control, or a menu item alone). Set up as
    // the user manager stores it; the day is about what the operator can then do.
    const QStringList w = arg.simplified().split(QLatin1Char(' '));
    if (w.size() < 2)
        return d.fail(QStringLiteral("operator CODE NAME [without MODULE/CONTROL ...]"));
    const QSqlDatabase db = dm().ADOCon();
    try {
        Db::exec(db, QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UseState) VALUES (?, ?, 1)"),
                 {w.at(0), w.at(1)});
        Db::exec(db, QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName,"
                                    " ModuleChName, IfForm, CanPop) SELECT ?, MainKey, UpKey,"
                                    " ModuleEnName, ModuleChName, IfForm, 1 FROM ZlFunModule"),
                 {w.at(0)});
        for (const QString &refused : w.mid(3)) {
            const QString module = refused.section(QLatin1Char('/'), 0, 0);
            const QString control = refused.section(QLatin1Char('/'), 1, 1);
            if (control.isEmpty())
                Db::exec(db, QStringLiteral("UPDATE ZlUserModule SET CanPop = 0 WHERE UserCode = ?"
                                            " AND LOWER(ModuleEnName) = LOWER(?)"),
                         {w.at(0), module});
            else
                Db::exec(db, QStringLiteral("UPDATE ZlUserModule SET CanPop = 0 WHERE UserCode = ?"
                                            " AND ModuleEnName = ? AND UpKey IN (SELECT MainKey FROM"
                                            " ZlFunModule WHERE LOWER(ModuleEnName) = LOWER(?))"),
                         {w.at(0), control, module});
        }
    } catch (const DbError &e) {
        d.fail(e.text());
    }
}

bool ShopDay::run(const QList<DayStep> &steps)
{
    return m_driver &&
           m_driver->run(DayScript::forEngine(steps, m_engine == Engine::PostgreSQL ? QStringLiteral("pg")
                                                                                   : QStringLiteral("sqlite")));
}

QStringList ShopDay::invariants(const QSqlDatabase &db)
{
    QStringList problems;
    // A header's total against its stored lines, for every kind that keeps one.
    const char *withTotals[][3] = {{"CKJH", "CKJH_2", "SpMoney"}, {"CKTH", "CKTH_2", "SpMoney"},
                                   {"SXCH", "SXCH_2", "SpMoney"}, {"SXTH", "SXTH_2", "SpMoney"},
                                   {"SPRK", "SPRK_2", "SpMoney"}, {"SPCK", "SPCK_2", "SpMoney"},
                                   {"SXPOS", "SXPOS_2", "SpMoney"}, {"SRDJ", "SRDJ_2", "FeeMoney"},
                                   {"ZCDJ", "ZCDJ_2", "FeeMoney"}};
    const char *settling[][2] = {{"JHFK", "JHFK_2"}, {"SXSK", "SXSK_2"}};
    for (const auto &t : settling) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT h.BillCode, h.GetedMoney, (SELECT SUM(l.ThisGet) FROM %2 l"
                              " WHERE l.BillCode = h.BillCode) FROM %1 h")
                   .arg(QLatin1String(t[0]), QLatin1String(t[1])));
        while (q.next()) {
            if (std::llround(q.value(1).toDouble() * 100) != std::llround(q.value(2).toDouble() * 100))
                problems << QStringLiteral("%1 %2: total %3, its lines %4")
                                .arg(QLatin1String(t[0]), q.value(0).toString(),
                                     q.value(1).toString(), q.value(2).toString());
        }
    }
    for (const auto &t : withTotals) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT h.BillCode, h.BillMoney, (SELECT SUM(l.%3) FROM %2 l"
                              " WHERE l.BillCode = h.BillCode) FROM %1 h")
                   .arg(QLatin1String(t[0]), QLatin1String(t[1]), QLatin1String(t[2])));
        while (q.next()) {
            if (std::llround(q.value(1).toDouble() * 100) != std::llround(q.value(2).toDouble() * 100))
                problems << QStringLiteral("%1 %2: total %3, its lines %4")
                                .arg(QLatin1String(t[0]), q.value(0).toString(),
                                     q.value(1).toString(), q.value(2).toString());
        }
    }
    // Settled never beyond what the bill is for.
    for (const char *t : {"CKJH", "CKTH", "SXCH", "SXTH"}) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT BillCode FROM %1 WHERE ABS(GetedMoney) > ABS(BillMoney) + 0.005"
                              " OR ABS(GetedMoney + NotGetMoney - BillMoney) > 0.005")
                   .arg(QLatin1String(t)));
        while (q.next())
            problems << QStringLiteral("%1 %2: settled and open do not add up to its total")
                            .arg(QLatin1String(t), q.value(0).toString());
    }
    return problems;
}
