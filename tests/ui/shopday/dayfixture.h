#pragma once

// A shop's day set up: the demonstration shop on an engine, the real main window logged in as
// the administrator, the driver and the ledger wired together. `run` works a script through
// the windows and leaves the failure (with the step) in `failure()`.
#include "core/data/database.h"
#include "daydriver.h"
#include "shopledger.h"

#include <QTemporaryDir>

#include <memory>

class DemoShop;
class DelayProxy;
class TfrmMain;
namespace TestDb {
class Scratch;
}

class ShopDay
{
public:
    explicit ShopDay(Engine engine);
    ~ShopDay();
    bool ok() const { return m_ok; }

    bool run(const QList<DayStep> &steps);
    bool runScript(const QString &text) { return run(DayScript::parse(text)); }
    QString failure() const { return m_driver ? m_driver->failure() : QStringLiteral("no shop"); }
    int failedAt() const { return m_driver ? m_driver->failedAt() : -1; }

    ShopLedger &ledger() { return m_ledger; }
    DayDriver &driver() { return *m_driver; }
    TfrmMain &main() { return *m_main; }
    // What stays true after every step whatever was done: each stored total is the sum of its
    // stored lines, settled never exceeds what a bill is for.
    static QStringList invariants(const QSqlDatabase &db);

private:
    void restart(DayDriver &d);
    static void addOperator(DayDriver &d, const QString &arg);
    static inline ShopDay *s_running = nullptr;

    std::unique_ptr<DemoShop> m_demo;
    std::unique_ptr<TestDb::Scratch> m_scratch;
    // Network edition: the program reaches its server through it ("server gone", "server back").
    std::unique_ptr<DelayProxy> m_proxy;
    bool m_serverGone = false;
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<DayDriver> m_driver;
    ShopLedger m_ledger;
    QTemporaryDir m_files;
    Engine m_engine;
    QString m_oldAccountSet;
    bool m_ok = false;
};
