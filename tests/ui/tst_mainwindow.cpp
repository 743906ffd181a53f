// The main window clicked through: menu rights, one tab per command and the tab-closing rules,
// the home page's buttons, the first paint, the exit question and the automatic backup.
#include "testservices.h"
#include "core/app/appstate.h"
#include "core/app/inifile.h"
#include "core/data/accountsets.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/app/modules.h"
#include "ui/app/tfrmmain.h"
#include "ui/app/tfrmmodulewindow.h"
#include "ui/app/tfrmui.h"
#include "ui/printing/tfrmprintbarcode.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

TfrmMain::PageFactory pageTitled(const QString &title)
{
    return [title] {
        auto *w = new TfrmModuleWindow(testServices());
        w->setWindowTitle(title);
        return w;
    };
}

QStringList tabTitles(const TfrmMain &m)
{
    QStringList out;
    for (int i = 0; i < m.mainPage()->count(); ++i)
        out << m.mainPage()->tabText(i);
    return out;
}

// Opens the menu that holds `item` and clicks the item, as the user would; false when the
// menu did not show.
bool clickMenuItem(QAction *item)
{
    auto *menu = qobject_cast<QMenu *>(item->parent());
    if (!menu)
        return false;
    menu->popup(QPoint(0, 0));
    if (!QTest::qWaitForWindowExposed(menu))
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    menu->close();
    return true;
}

QString currentTitle(const TfrmMain &m)
{
    return m.mainPage()->tabText(m.mainPage()->currentIndex());
}

} // namespace

class TstMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_home = std::make_unique<DemoShop>();
        QVERIFY(m_home->ok());
        appState().HelpTip = 1;
    }
    void cleanup()
    {
        m_home.reset();
    }

    void captionAndStatusBar();
    void oneTabPerCommand();
    void closingTabs();
    void closeAllAndDoubleClick();
    void helpInsideTheProgram();
    void menuRightsDisableItems();
    void unreadableRightsRefuseEverything();
    void homePageButtons();
    void firstPaintShowsTipsOnce();
    void firstPaintShowsStockWarning();
    void exitQuestionAndBackup_data();
    void exitQuestionAndBackup();
    void editionSwitch_data();
    void editionSwitch();

private:
    std::unique_ptr<DemoShop> m_home;
};

void TstMainWindow::captionAndStatusBar()
{
    TfrmMain m(testServices());
    QVERIFY(m.windowTitle().startsWith(QStringLiteral("Mirelo服装进销存 ")));
    QVERIFY(m.windowTitle().contains(QRegularExpression(QStringLiteral(" \\d+\\.\\d+$"))));
    QStringList panels;
    for (QLabel *l : m.findChildren<QLabel *>()) {
        if (l->objectName().startsWith(QStringLiteral("sb")))
            panels << l->text();
    }
    QVERIFY(panels.contains(QStringLiteral("当前帐套：默认账套")));
    QVERIFY(panels.contains(QStringLiteral("操作员：[admin]系统管理员")));
    QVERIFY(panels.contains(QStringLiteral("单机版")));
    // Every menu item of the table is there; items without a window yet say so.
    for (const char *name : {"mmSysSet", "mmCKJH", "mmSpSaleLR", "N26", "mmOut", "N65"})
        QVERIFY2(m.menuAction(QString::fromLatin1(name)), name);
    QVERIFY(!m.menuAction(QStringLiteral("N26"))->isEnabled());
    QCOMPARE(m.menuAction(QStringLiteral("N26"))->toolTip(), QStringLiteral("功能建设中"));
    QVERIFY(m.menuAction(QStringLiteral("mmPrintBarCode"))->isEnabled());
    QVERIFY(m.menuAction(QStringLiteral("mmPrintBarCode"))->toolTip() != QStringLiteral("功能建设中"));
    QVERIFY(m.menuAction(QStringLiteral("mmSpSaleLR"))->isEnabled());
    QVERIFY(m.menuAction(QStringLiteral("mmPos"))->isEnabled());
    QVERIFY(m.menuAction(QStringLiteral("mmNetConn"))->isEnabled());
}

void TstMainWindow::oneTabPerCommand()
{
    TfrmMain m(testServices());
    m.showHomePage();
    TfrmModuleWindow *a = m.ShowMPIForm(QStringLiteral("mmA"), pageTitled(QStringLiteral(" 甲 ")));
    m.ShowMPIForm(QStringLiteral("mmB"), pageTitled(QStringLiteral("乙")));
    QCOMPARE(tabTitles(m), QStringList({"软件首页", "甲", "乙"}));
    // Choosing the command again re-activates its page instead of opening a second one.
    QCOMPARE(m.ShowMPIForm(QStringLiteral("mmA"), pageTitled(QStringLiteral("甲"))), a);
    QCOMPARE(tabTitles(m).size(), 3);
    QCOMPARE(currentTitle(m), QStringLiteral("甲"));
    QCOMPARE(m.currentPage(), a);
}

void TstMainWindow::closingTabs()
{
    TfrmMain m(testServices());
    m.showHomePage();
    m.ShowMPIForm(QStringLiteral("mmA"), pageTitled(QStringLiteral("甲")));
    m.ShowMPIForm(QStringLiteral("mmB"), pageTitled(QStringLiteral("乙")));
    TfrmModuleWindow *c = m.ShowMPIForm(QStringLiteral("mmC"), pageTitled(QStringLiteral("丙")));
    m.mainPage()->setCurrentIndex(2);
    // Closing any tab but the first brings the tab before it forward.
    c->close();
    QCOMPARE(tabTitles(m), QStringList({"软件首页", "甲", "乙"}));
    QCOMPARE(currentTitle(m), QStringLiteral("乙"));
    m.page(QStringLiteral("mmA"))->close();
    QCOMPARE(currentTitle(m), QStringLiteral("软件首页"));
    // Closing the first tab: the new first tab comes forward.
    m.page(QStringLiteral("TfrmUI"))->close();
    QCOMPARE(tabTitles(m), QStringList{QStringLiteral("乙")});
    QCOMPARE(currentTitle(m), QStringLiteral("乙"));
    // A closed page's command opens a fresh window.
    QVERIFY(!m.page(QStringLiteral("mmA")));
    m.ShowMPIForm(QStringLiteral("mmA"), pageTitled(QStringLiteral("甲")));
    QCOMPARE(tabTitles(m), QStringList({"乙", "甲"}));
}

void TstMainWindow::closeAllAndDoubleClick()
{
    TfrmMain m(testServices());
    m.showHomePage();
    m.ShowMPIForm(QStringLiteral("mmA"), pageTitled(QStringLiteral("甲")));
    m.ShowMPIForm(QStringLiteral("mmB"), pageTitled(QStringLiteral("乙")));
    m.mainPage()->setCurrentIndex(1);
    emit m.mainPage()->tabBarDoubleClicked(1);
    QCOMPARE(tabTitles(m), QStringList({"软件首页", "乙"}));
    // Closing all pages keeps the home page: it is the way back to everything else.
    m.runCommand(CommandId::MenuCloseAll);
    QCOMPARE(tabTitles(m), QStringList{QStringLiteral("软件首页")});
    // Closed on its own, it comes back once no page is left.
    m.page(QStringLiteral("TfrmUI"))->close();
    QTRY_COMPARE(tabTitles(m), QStringList{QStringLiteral("软件首页")});
}

void TstMainWindow::helpInsideTheProgram()
{
    QDir().mkpath(QFileInfo(appState().HelpFile).path());
    QFile help(appState().HelpFile);
    QVERIFY(help.open(QIODevice::WriteOnly));
    help.write("<html><body><h1>\xe5\xb8\xae\xe5\x8a\xa9</h1></body></html>");
    help.close();
    ScriptedPrompter p;
    TfrmMain m(testServices());
    m.runCommand(CommandId::MenuHelp);
    QVERIFY2(p.shown.isEmpty(), qPrintable(p.texts().join(QLatin1Char('|'))));
    auto *browser = m.findChild<QTextBrowser *>(QStringLiteral("tbHelp"));
    QVERIFY(browser);
    QVERIFY(browser->isVisible());
    QCOMPARE(browser->toPlainText().trimmed(), QStringLiteral("帮助"));
    browser->window()->close();
    // A missing help file says where it was looked for.
    appState().HelpFile = m_home->path() + QStringLiteral("nowhere.html");
    m.runCommand(CommandId::MenuHelp);
    QCOMPARE(p.lastText(), QStringLiteral("帮助文件不存在：") + appState().HelpFile);
}

void TstMainWindow::menuRightsDisableItems()
{
    Db::exec(dm().ADOCon(), QStringLiteral("UPDATE ZlUserModule SET CanPop = 0"
                                           " WHERE UserCode = 'admin' AND ModuleEnName = ?"),
             {QStringLiteral("mmNetConn")});
    ScriptedPrompter p;
    TfrmMain m(testServices());
    QVERIFY(!m.menuAction(QStringLiteral("mmNetConn"))->isEnabled());
    QVERIFY(m.menuAction(QStringLiteral("N65"))->isEnabled());
    // The command refuses where it runs too, not only through the disabled item.
    m.runCommand(CommandId::MenuNetConn);
    QCOMPARE(p.texts(), QStringList{QStringLiteral("不能执行此操作，没有相应的操作权限。")});
    QCOMPARE(p.shown[0].title, QStringLiteral("系统警告"));
}

void TstMainWindow::unreadableRightsRefuseEverything()
{
    // Rights that cannot be read refuse every command and say why, never allow.
    Db::exec(dm().ADOCon(), QStringLiteral("ALTER TABLE ZlUserModule RENAME TO ZlUserModuleDamaged"));
    ScriptedPrompter p;
    TfrmMain m(testServices());
    QCOMPARE(p.shown.size(), 1);
    QVERIFY2(p.texts().first().startsWith(QStringLiteral("读取操作员权限失败：")), qPrintable(p.texts().first()));
    int commands = 0;
    for (QAction *a : m.menuBar()->findChildren<QAction *>()) {
        if (a->objectName().isEmpty() || a->menu() || a->isSeparator())
            continue;
        ++commands;
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    }
    QVERIFY(commands > 20);
    p.clear();
    m.runCommand(CommandId::MenuAbout);
    QCOMPARE(p.texts(), QStringList{QStringLiteral("不能执行此操作，没有相应的操作权限。")});
}

void TstMainWindow::homePageButtons()
{
    Db::exec(dm().ADOCon(), QStringLiteral("UPDATE ZlUserModule SET CanPop = 0"
                                           " WHERE UserCode = 'admin' AND ModuleEnName = ?"),
             {QStringLiteral("mmCustom")});
    ScriptedPrompter p;
    TfrmMain m(testServices());
    m.showHomePage();
    auto *home = qobject_cast<TfrmUI *>(m.page(QStringLiteral("TfrmUI")));
    QVERIFY(home);
    QCOMPARE(home->findChildren<QToolButton *>().size(), 16);
    QCOMPARE(home->windowTitle(), QStringLiteral("软件首页"));
    home->findChild<QToolButton *>(QStringLiteral("btn_mmCustom"))->click();
    QCOMPARE(p.lastText(), QStringLiteral("不能执行此操作，没有相应的操作权限。"));
    // A command whose window is not built yet says so instead of claiming a missing right.
    // Every home button has its window now: the fallback is reached through a menu command
    // that has none.
    QVERIFY(!Modules::find(CommandId::MenuMail));
    p.clear();
    m.runCommand(CommandId::MenuMail);
    QCOMPARE(p.texts(), QStringList{QStringLiteral("功能建设中")});
    // 条码标签 opens the label window, with an empty list.
    p.clear();
    bool labelWindow = false;
    QTimer::singleShot(0, [&] {
        if (auto *w = qobject_cast<TfrmPrintBarCode *>(QApplication::activeModalWidget())) {
            labelWindow = w->labels().isEmpty();
            w->close();
        }
    });
    home->findChild<QToolButton *>(QStringLiteral("btn_mmPrintBarCode"))->click();
    QVERIFY(labelWindow);
    QVERIFY(p.texts().isEmpty());
    // The stock view opens as a page.
    p.clear();
    home->findChild<QToolButton *>(QStringLiteral("btn_mmViewStock"))->click();
    QVERIFY(p.texts().isEmpty());
    QVERIFY(m.page(QStringLiteral("mmViewStock")));
}

void TstMainWindow::firstPaintShowsTipsOnce()
{
    appState().HelpTip = 0;
    appState().StockWarningPending = 1;
    TfrmMain m(testServices());
    bool tipShown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            tipShown = w->windowTitle() == QStringLiteral("如何使用");
            w->close();
        }
    });
    m.firstPaint();
    QVERIFY(tipShown);
    QCOMPARE(appState().HelpTip, 1);
    // The run that showed the tips does not show the stock warning.
    QCOMPARE(appState().StockWarningPending, 0);
    // Nothing else pops up on later calls.
    m.firstPaint();
}

void TstMainWindow::firstPaintShowsStockWarning()
{
    const QSqlDatabase db = dm().ADOCon();
    Db::exec(db, QStringLiteral("UPDATE ZlSpInfo_2 SET SpLow = 5 WHERE SpCode = 'A2301'"
                                " AND SpColor = '黑色' AND SpSize = 'S'"));
    Db::exec(db, QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount)"
                                " VALUES (1, 'A2301', '黑色', 'S', 2)"));
    appState().HelpTip = 1;
    appState().StockWarningPending = 1;
    TfrmMain m(testServices());
    QString shown;
    QTimer::singleShot(0, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            shown = w->windowTitle();
            w->close();
        }
    });
    m.firstPaint();
    QCOMPARE(shown, QStringLiteral("库存警报"));
    QCOMPARE(appState().StockWarningPending, 0);
}

void TstMainWindow::exitQuestionAndBackup_data()
{
    QTest::addColumn<int>("outIfTip");
    QTest::addColumn<int>("autoBackup");
    QTest::addColumn<int>("dbType");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("backedUp");
    QTest::newRow("no") << 0 << 1 << 326 << false << false << false;
    QTest::newRow("yes, no backup") << 0 << 0 << 326 << true << true << false;
    QTest::newRow("yes, backup") << 0 << 1 << 326 << true << true << true;
    QTest::newRow("no question") << 1 << 1 << 326 << false << true << true;
    QTest::newRow("network: no copy") << 1 << 1 << 929 << false << true << false;
}

void TstMainWindow::exitQuestionAndBackup()
{
    QFETCH(int, outIfTip);
    QFETCH(int, autoBackup);
    QFETCH(int, dbType);
    QFETCH(bool, answer);
    QFETCH(bool, closes);
    QFETCH(bool, backedUp);
    appState().OutIfTip = outIfTip;
    appState().AutoBackup = autoBackup;
    appState().DBType = dbType;
    ScriptedPrompter p;
    p.answers = {answer};
    TfrmMain m(testServices());
    m.show();
    QCOMPARE(m.close(), closes);
    QCOMPARE(p.texts().contains(QStringLiteral("是否真的要退出Mirelo服装进销存？")), outIfTip == 0);
    const QStringList backups =
        QDir(appState().AppPath + QStringLiteral("Backup")).entryList({"*.db"}, QDir::Files);
    QCOMPARE(backups.size(), backedUp ? 1 : 0);
    if (backedUp) {
        // A complete account set that opens and still has its operators.
        const QString file = appState().AppPath + QStringLiteral("Backup/") + backups.first();
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d_\\d\\d_\\d\\d\\.db$"))
                    .match(backups.first())
                    .hasMatch());
        {
            QSqlDatabase copy = Db::open(QStringLiteral("copy"), ConnectionSpec::sqlite(file));
            QCOMPARE(Db::scalar(copy, QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo")).toInt(), 12);
        }
        Db::close(QStringLiteral("copy"));
    }
    // The connection stays usable after a refused exit or a backup.
    QVERIFY(dm().isOpen());
}

void TstMainWindow::editionSwitch_data()
{
    QTest::addColumn<int>("running");
    QTest::addColumn<CommandId>("offered");
    QTest::addColumn<CommandId>("other");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("done");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("单机版") << Edition::Single << CommandId::MenuToNetwork
                            << CommandId::MenuToSingle << "929"
                            << "已成功升级到网络版，请重新启动软件。"
                            << "当前已是单机版，不需要转换。";
    QTest::newRow("网络版") << Edition::Network << CommandId::MenuToSingle
                            << CommandId::MenuToNetwork << "326"
                            << "已成功转换为单机版，请重新启动软件。"
                            << "当前已是网络版，不需要升级。";
}

// 【系统帮助】 offers only the switch to the other edition: the item for the edition the
// program runs as is greyed out, and a click on it does nothing. The settings change at once;
// the running program keeps its edition (and its one item) until the next start.
void TstMainWindow::editionSwitch()
{
    QFETCH(int, running);
    QFETCH(CommandId, offered);
    QFETCH(CommandId, other);
    QFETCH(QString, written);
    QFETCH(QString, done);
    QFETCH(QString, refusal);
    const QString sysSet = appState().sysSetPath();
    auto dbType = [&] {
        return IniFile(sysSet).value(QStringLiteral("SysSet"), QStringLiteral("DBType"));
    };
    const QString before = QString::number(running);
    QVERIFY(SysSettings::writeSysSet(sysSet, QStringLiteral("DBType"), before));
    appState().DBType = running;

    ScriptedPrompter p;
    TfrmMain m(testServices());
    m.show();
    QAction *offeredItem = m.menuAction(offered);
    QAction *otherItem = m.menuAction(other);
    QVERIFY(offeredItem && otherItem);
    QVERIFY(offeredItem->isEnabled());
    QVERIFY(!otherItem->isEnabled());

    // The item for this edition, clicked in the menu: nothing is asked, nothing is written.
    QVERIFY(clickMenuItem(otherItem));
    QVERIFY2(p.shown.isEmpty(), qPrintable(p.texts().join(QLatin1Char('|'))));
    QCOMPARE(dbType(), before);

    // The other one asks first; "否" leaves the settings alone, "是" writes them.
    p.answers = {false};
    QVERIFY(clickMenuItem(offeredItem));
    QCOMPARE(p.shown.size(), 1);
    QCOMPARE(dbType(), before);
    p.answers = {true};
    QVERIFY(clickMenuItem(offeredItem));
    QCOMPARE(dbType(), written);
    QCOMPARE(p.lastText(), done);

    QCOMPARE(appState().DBType, running);
    QVERIFY(offeredItem->isEnabled());
    QVERIFY(!otherItem->isEnabled());
    // Asked for by name (not through the menu), the command still refuses and says why.
    p.answers = {true};
    m.runCommand(other);
    QCOMPARE(p.lastText(), refusal);
    QCOMPARE(dbType(), written);
}

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
