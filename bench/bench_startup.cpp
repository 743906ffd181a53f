// Start-up timings on the demonstration account set:
//   1. process start to the painted login window (a fresh process each run, so loading the
//      libraries counts), and
//   2. a successful login to the painted main window with its home page.
// Run: bench_startup [runs]   (default 15; prints the median and the spread of each)
#include "core/app/appstate.h"
#include "core/app/apppaths.h"
#include "core/app/loginservice.h"
#include "core/data/accountsets.h"
#include "core/data/tdm.h"
#include "ui/app/startup.h"
#include "ui/app/tfrmlogin.h"
#include "ui/app/tfrmmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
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

// One run in a fresh process: prints "login <ms since launch> main <ms login to main>".
int child(QApplication &app, qint64 launchedAt)
{
    Startup::prepareApplication(app);
    AppState &s = appState();
    s.AppPath = AppPaths::appPath();
    s.AccountSetName = DefaultAccountSet;
    dm().DataModuleCreate();
    s.HelpTip = 1; // the tip window would wait for a click
    TfrmLogin login;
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
    TfrmMain main;
    main.showHomePage();
    waitPainted(&main);
    std::printf("login %lld main %lld\n", static_cast<long long>(toLogin),
                static_cast<long long>(t.elapsed()));
    return 0;
}

void report(const char *what, QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    std::printf("%-34s median %4lld ms   min %4lld   max %4lld   (%lld runs)\n", what,
                static_cast<long long>(v[v.size() / 2]), static_cast<long long>(v.first()),
                static_cast<long long>(v.last()), static_cast<long long>(v.size()));
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("MIRELO_BENCH_LAUNCHED")) {
        const qint64 launchedAt = qEnvironmentVariable("MIRELO_BENCH_LAUNCHED").toLongLong();
        QApplication app(argc, argv);
        return child(app, launchedAt);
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
    QList<qint64> toLogin, toMain;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MIRELO_HOME"), home.path());
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("MIRELO_BENCH_LAUNCHED"),
                   QString::number(QDateTime::currentMSecsSinceEpoch()));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {});
        p.waitForFinished(60000);
        const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
        if (p.exitCode() != 0 || f.size() != 4) {
            std::fprintf(stderr, "run %d failed: %s\n", i, p.readAllStandardError().constData());
            return 1;
        }
        toLogin << f[1].toLongLong();
        toMain << f[3].toLongLong();
    }
    report("process start -> login window", toLogin);
    report("login -> main window painted", toMain);
    return 0;
}
