// Start-up timings on the demonstration account set:
//   1. process start to the painted login window (a fresh process each run, so loading the
//      libraries counts), and
//   2. a successful login to the painted main window with its home page;
// then the login again on the benches' generated shop (its size from MIRELO_BENCH_SIZE), with
// the process's peak memory. The floor of the first: a process of the same libraries that
// paints an empty window.
// Run: bench_startup [runs]   (default 15)
#include "benchservices.h"
#include "benchsupport.h"
#include "core/app/appstate.h"
#include "core/app/apppaths.h"
#include "core/app/loginservice.h"
#include "core/data/accountsets.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "ui/app/startup.h"
#include "ui/app/tfrmlogin.h"
#include "ui/app/tfrmmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Waits until `w` has been painted once.
class PaintWatch : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void waitPainted(QWidget *w)
{
    PaintWatch watch;
    w->installEventFilter(&watch);
    w->show();
    while (!watch.painted)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    w->removeEventFilter(&watch);
}

// One run in a fresh process: prints "login <ms since launch> main <ms login to main>". The
// bare run paints an empty window instead of the login window and logs nobody in.
int child(QApplication &app, qint64 launchedAt, bool bare)
{
    if (bare) {
        QWidget w;
        w.resize(400, 300);
        waitPainted(&w);
        std::printf("login %lld main 0\n",
                    static_cast<long long>(QDateTime::currentMSecsSinceEpoch() - launchedAt));
        return 0;
    }
    Startup::prepareApplication(app);
    AppState &s = appState();
    s.AppPath = AppPaths::appPath();
    s.AccountSetName = DefaultAccountSet;
    dm().DataModuleCreate();
    s.HelpTip = 1; // the tip window would wait for a click
    TfrmLogin login(benchServices());
    waitPainted(&login);
    const qint64 toLogin = QDateTime::currentMSecsSinceEpoch() - launchedAt;

    QElapsedTimer t;
    t.start();
    if (LoginService::check(dm().ADOCon(), QStringLiteral("admin"), QStringLiteral("系统管理员"),
                            QString())
        != LoginService::Result::Ok)
        return 2;
    login.close();
    s.CurUserCode = QStringLiteral("admin");
    s.CurUserName = QStringLiteral("系统管理员");
    TfrmMain main(benchServices());
    main.showHomePage();
    waitPainted(&main);
    std::printf("login %lld main %lld\n", static_cast<long long>(toLogin),
                static_cast<long long>(t.elapsed()));
    std::fprintf(stderr, "peak %.1f\n", Bench::peakMb());
    return 0;
}

// Runs this program again as a child and reads what it printed; false when it failed.
bool runChild(const QString &home, bool bare, double *toLogin, double *toMain, double *peak = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MIRELO_HOME"), home);
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("MIRELO_BENCH_LAUNCHED"), QString::number(QDateTime::currentMSecsSinceEpoch()));
    if (bare)
        env.insert(QStringLiteral("MIRELO_BENCH_BARE"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {});
    p.waitForFinished(60000);
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    if (p.exitCode() != 0 || f.size() != 4) {
        std::fprintf(stderr, "a run failed: %s\n", p.readAllStandardError().constData());
        return false;
    }
    *toLogin = f[1].toDouble();
    *toMain = f[3].toDouble();
    const QByteArray err = p.readAllStandardError();
    const qsizetype at = err.lastIndexOf("peak ");
    if (peak && at >= 0)
        *peak = err.mid(at + 5).trimmed().split('\n').first().toDouble();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("MIRELO_BENCH_LAUNCHED")) {
        const qint64 launchedAt = qEnvironmentVariable("MIRELO_BENCH_LAUNCHED").toLongLong();
        QApplication app(argc, argv);
        return child(app, launchedAt, qEnvironmentVariableIsSet("MIRELO_BENCH_BARE"));
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    QTemporaryDir home;
    QString error;
    if (!AccountSets::ensureInstalled(home.path() + QStringLiteral("/data/"),
                                      QStringLiteral("qz-v.pwd"), &error)) {
        std::fprintf(stderr, "install failed: %s\n", qPrintable(error));
        return 1;
    }
    QList<double> toLogin, toMain, bare;
    for (int i = 0; i < runs; ++i) {
        double login = 0, main = 0, empty = 0, unused = 0;
        if (!runChild(home.path(), false, &login, &main) || !runChild(home.path(), true, &empty, &unused))
            return 1;
        toLogin << login;
        toMain << main;
        bare << empty;
    }
    Bench::Table table(QStringLiteral("Start-up on the demonstration account set"));
    table.add(QStringLiteral("process start -> login window painted"), toLogin, bare, {});
    table.add(QStringLiteral("login -> main window painted"), toMain, {}, {});
    table.print();

    // The same login on the generated shop: its file put in place of the demonstration set's.
    const ShopGenerator::Size size = ShopGenerator::Size::fromEnvironment();
    {
        qunsetenv("MIRELO_TEST_PG");
        Bench::Database shop(QStringLiteral("mirelo_startup_"));
        shop.fillWithShop(size);
        Db::close(Tdm::ConnectionName);
        const QString live = AccountSets::sqliteSpec(home.path() + QStringLiteral("/data/"), DefaultAccountSet).file;
        QFile::remove(live);
        if (!QFile::copy(shop.folder() + QStringLiteral("/shop.db"), live)) {
            std::fprintf(stderr, "the shop could not be put in place\n");
            return 1;
        }
    }
    QList<double> shopMain, shopPeak;
    for (int i = 0; i < std::min(runs, 7); ++i) {
        double login = 0, main = 0, peak = 0;
        if (!runChild(home.path(), false, &login, &main, &peak))
            return 1;
        shopMain << main;
        shopPeak << peak;
    }
    Bench::Table big(QStringLiteral("Start-up on the generated shop, %1 styles and %2 bill lines (SQLite)")
                         .arg(size.styles).arg(size.lines));
    big.add(QStringLiteral("login -> main window painted"), shopMain, {}, {0, 300});
    big.add(QStringLiteral("peak memory of the program, MB (in the median column)"), shopPeak, {}, {0, 200});
    big.print();
    return table.allMet() && big.allMet() ? 0 : 1;
}
