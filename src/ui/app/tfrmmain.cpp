#include "tfrmmain.h"

#include "core/app/appstate.h"
#include "core/app/menucatalog.h"
#include "core/util/routines.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Mirelo服装进销存 ") + programVersion());
    buildMenu();
    buildStatusBar();
    auto *home = new QLabel(QStringLiteral("更多应用请从上面的菜单栏中选择"), this);
    home->setAlignment(Qt::AlignCenter);
    setCentralWidget(home);
    resize(1024, 700);
}

void TfrmMain::buildMenu()
{
    using namespace MenuCatalog;
    for (const Menu &menu : menus()) {
        QMenu *m = menuBar()->addMenu(QString::fromUtf8(menu.caption));
        m->setToolTipsVisible(true);
        for (const Item &item : menu.items) {
            if (MenuCatalog::isSeparator(item)) {
                m->addSeparator();
                continue;
            }
            QAction *a = m->addAction(QString::fromUtf8(item.caption));
            a->setObjectName(QString::fromLatin1(item.component));
            if (a->objectName() == QLatin1String("mmOut")) {
                connect(a, &QAction::triggered, this, &QWidget::close);
                continue;
            }
            // Windows arrive one by one; until then the item says so instead of pretending.
            a->setEnabled(false);
            a->setToolTip(QStringLiteral("功能建设中"));
        }
    }
}

void TfrmMain::buildStatusBar()
{
    const AppState &s = appState();
    auto addPanel = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        statusBar()->addWidget(l, 1);
    };
    addPanel("sbAccountSet", QStringLiteral("当前帐套：") + s.AccountSetName);
    addPanel("sbOperator",
             QStringLiteral("操作员：[") + s.CurUserCode + QStringLiteral("]") + s.CurUserName);
    addPanel("sbVersion", QStringLiteral("程序版本号：")
                              + GetFileVersion(QApplication::applicationFilePath()));
    addPanel("sbEdition", s.DBType == Edition::Single ? QStringLiteral("单机版")
                                                       : QStringLiteral("网络版"));
}

QAction *TfrmMain::menuAction(const QString &component) const
{
    return findChild<QAction *>(component);
}
