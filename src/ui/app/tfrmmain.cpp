/*
 * Builds the main window from the menu catalogue. Each catalogue item becomes an action in a
 * CommandSet, bound to its module launcher when Modules knows one, and MenuPop then enables only
 * the bound commands that the operator's rights and the current edition allow. Module windows open
 * as pages through ShowMPIForm, which keys each one in m_pages and pairs a tab in m_mainPage
 * (holding the window pointer as tab data) with the widget in m_stack; a page's closed signal runs
 * CloseMPISheet, which undoes all three. The first paint queues the usage tips or the stock
 * warning, and closing asks, backs up when configured, then sets m_exiting.
 */
#include "tfrmmain.h"

#include "core/app/appstate.h"
#include "core/app/menucatalog.h"
#include "core/app/rights.h"
#include "core/data/backup.h"
#include "core/data/tdm.h"
#include "core/util/applog.h"
#include "core/util/routines.h"
#include "ui/app/modules.h"
#include "ui/app/tfrmhelptip.h"
#include "ui/app/tfrmmodulewindow.h"
#include "ui/app/tfrmui.h"
#include "ui/common/busywindow.h"
#include "ui/common/commandset.h"
#include "ui/common/prompter.h"
#include "ui/common/rights.h"
#include "ui/reports/tfrmshowstockwarning.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

TfrmMain::TfrmMain(Services &services, QWidget *parent) : QMainWindow(parent), WithServices(services)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Mirelo服装进销存 ")
                   + GetVersionMajorMinor(QApplication::applicationFilePath()));
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_mainPage = new QTabBar(central);
    m_mainPage->setObjectName(QStringLiteral("MainPage"));
    m_mainPage->setDocumentMode(true);
    m_mainPage->setExpanding(false);
    m_mainPage->setFocusPolicy(Qt::NoFocus);
    m_stack = new QStackedWidget(central);
    layout->addWidget(m_mainPage);
    layout->addWidget(m_stack, 1);
    setCentralWidget(central);
    // Switching tabs shows the matching page in the stack; the tab's data, not its index, names
    // the window, so the tab row and the stack need not share an order.
    connect(m_mainPage, &QTabBar::currentChanged, this, &TfrmMain::activateTab);
    // A double click on the tab row closes the active page.
    connect(m_mainPage, &QTabBar::tabBarDoubleClicked, this, [this](int) {
        if (TfrmModuleWindow *w = currentPage())
            w->close();
    });

    // The set must exist before buildMenu adds its actions, and the rights callback reads
    // m_menuRights when it is called, so it sees whatever MenuPop loaded last.
    m_commands = new CommandSet(session(), this, {CommandScope::MainMenu}, nullptr);
    m_commands->setMenuRights(
        [this](const QString &component) { return Rights::menuAllowed(m_menuRights, component); });
    buildMenu();
    // MenuPop runs after buildMenu because it only touches commands that buildMenu has already
    // bound.
    MenuPop();
    buildStatusBar();
    resize(1024, 700);
}

void TfrmMain::buildMenu()
{
    using namespace MenuCatalog;
    // Each catalogue menu becomes a menu-bar entry in catalogue order; separators stay separators
    // and are never bound.
    for (const Menu &menu : menus()) {
        QMenu *m = menuBar()->addMenu(QString::fromUtf8(menu.caption));
        m->setToolTipsVisible(true);
        for (const Item &item : menu.items) {
            if (MenuCatalog::isSeparator(item)) {
                m->addSeparator();
                continue;
            }
            m_commands->addTo(m, item.id);
            QAction *a = m_commands->action(item.id);
            // Only items with a module launcher get a handler; the lambda passes this main window
            // so the launcher opens its page here.
            if (const Modules::Action *run = Modules::find(item.id)) {
                m_commands->bind(item.id, [this, run] { (*run)(*this); });
                continue;
            }
            // The window arrives later; until then the item says so instead of pretending.
            a->setEnabled(false);
            a->setToolTip(QStringLiteral("功能建设中"));
        }
    }
}

void TfrmMain::MenuPop()
{
    // A failed read refuses every command (menuAllowed is false) and says why.
    m_menuRights = Rights::menuRights(session().db(), appState().CurUserCode);
    if (m_menuRights.readFailed())
        ShowError(Rights::readFailedText() + m_menuRights.error);
    // An item for the other edition only (升级到网络版 / 转换到单机版) is not offered.
    const int edition = appState().DBType;
    // Unbound commands are skipped, so items marked as under construction stay disabled; a bound
    // command is enabled only when both the right and the edition allow it.
    for (const Command &c : Commands::rows(CommandScope::MainMenu)) {
        if (!m_commands->isBound(c.id))
            continue;
        m_commands->action(c.id)->setEnabled(m_commands->allowed(c.id, false)
                                             && MenuCatalog::appliesToEdition(c.id, edition));
    }
}

void TfrmMain::buildStatusBar()
{
    const AppState &s = appState();
    // Every panel gets stretch 1, so the four panels share the status bar width equally.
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

QAction *TfrmMain::menuAction(CommandId id) const
{
    return m_commands->action(id);
}

QAction *TfrmMain::menuAction(const QString &component) const
{
    // findChild searches the menu bar's whole subtree and yields nullptr when no action has that
    // object name.
    return menuBar()->findChild<QAction *>(component);
}

void TfrmMain::runCommand(CommandId id)
{
    // The edition check comes before the command set, so a command meant for the other edition is
    // explained rather than run, even when it is bound.
    if (!MenuCatalog::appliesToEdition(id, appState().DBType)) {
        ShowInfo(appState().isNetwork() ? QStringLiteral("当前已是网络版，不需要升级。")
                                        : QStringLiteral("当前已是单机版，不需要转换。"));
        return;
    }
    // Only an unbound command gets the under-construction note; every other outcome is left to the
    // command set.
    if (m_commands->run(id) == CommandSet::Outcome::Unbound)
        ShowInfo(QStringLiteral("功能建设中"));
}

TfrmModuleWindow *TfrmMain::ShowMPIForm(const QString &key, const PageFactory &factory)
{
    // A page already open under this key is reused and the factory is not called; `again` records
    // this so that chosenAgain runs only on reuse, after the tab is current.
    TfrmModuleWindow *w = m_pages.value(key);
    const bool again = w != nullptr;
    if (!w) {
        w = factory();
        // The key is stored on the window so CloseMPISheet can find the m_pages entry from the
        // window alone.
        w->setProperty("pageKey", key);
        m_pages.insert(key, w);
        m_stack->addWidget(w);
        connect(w, &TfrmModuleWindow::closed, this, &TfrmMain::CloseMPISheet);
        const int index = m_mainPage->addTab(w->windowTitle().trimmed());
        m_mainPage->setTabData(index, QVariant::fromValue<QObject *>(w));
    }
    // addTab on an empty bar makes the new tab current and fires currentChanged before setTabData
    // runs, so that activateTab finds no window; the direct call here covers that case, because
    // setCurrentIndex emits nothing for a tab that is already current.
    for (int i = 0; i < m_mainPage->count(); ++i) {
        if (m_mainPage->tabData(i).value<QObject *>() == w) {
            m_mainPage->setCurrentIndex(i);
            activateTab(i);
            break;
        }
    }
    if (again)
        w->chosenAgain();
    return w;
}

void TfrmMain::activateTab(int index)
{
    // The bar reports -1 once it is empty; tabs whose data is not a module window are ignored.
    if (index < 0)
        return;
    auto *w = qobject_cast<TfrmModuleWindow *>(m_mainPage->tabData(index).value<QObject *>());
    if (!w)
        return;
    m_stack->setCurrentWidget(w);
    w->setFocus();
}

TfrmModuleWindow *TfrmMain::currentPage() const
{
    const int i = m_mainPage->currentIndex();
    // nullptr when no tab is open.
    return i < 0 ? nullptr
                 : qobject_cast<TfrmModuleWindow *>(m_mainPage->tabData(i).value<QObject *>());
}

void TfrmMain::CloseMPISheet(TfrmModuleWindow *window)
{
    // Only the bookkeeping is undone here; the window itself is freed by its delete-on-close
    // attribute.
    m_pages.remove(window->property("pageKey").toString());
    m_stack->removeWidget(window);
    for (int i = m_mainPage->count() - 1; i >= 0; --i) {
        if (m_mainPage->tabData(i).value<QObject *>() != window)
            continue;
        // Signals are blocked so the tab bar's own choice of a next tab activates nothing; the
        // neighbour is then picked and activated explicitly. For example, closing tab 2 of 4 makes
        // tab 1 current.
        const QSignalBlocker block(m_mainPage);
        m_mainPage->removeTab(i);
        // The tab before it comes forward; after the first tab the new first one does.
        if (m_mainPage->count() > 0) {
            const int next = i > 0 ? i - 1 : 0;
            m_mainPage->setCurrentIndex(next);
            activateTab(next);
        }
        break;
    }
    // The home page has no menu item of its own: once the last page is gone it comes back, so
    // its buttons are always within reach.
    if (m_mainPage->count() == 0 && !m_exiting)
        QTimer::singleShot(0, this, [this] {
            // Checked again when the queued call runs, because by then another page may have
            // opened or the program may be exiting.
            if (m_mainPage->count() == 0 && !m_exiting)
                showHomePage();
        });
}

void TfrmMain::closeAllPages()
{
    // Every page but the home page, which holds the way back to everything else.
    for (int i = m_mainPage->count() - 1; i >= 0; --i) {
        // Walking from the last tab down keeps the lower indexes valid as each accepted close
        // removes its tab; a page that refuses to close keeps its tab.
        auto *w = qobject_cast<TfrmModuleWindow *>(m_mainPage->tabData(i).value<QObject *>());
        if (w && !qobject_cast<TfrmUI *>(w))
            w->close();
    }
}

void TfrmMain::showHomePage()
{
    // The fixed key "TfrmUI" allows only one home page, so a second call brings the open one
    // forward.
    ShowMPIForm(QStringLiteral("TfrmUI"), [this] { return new TfrmUI(this); });
}

void TfrmMain::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    // m_FIsShow starts true, so only the first paint queues firstPaint; it is cleared before
    // queueing so that a repaint in the meantime queues nothing more.
    if (m_FIsShow) {
        m_FIsShow = false;
        // After this paint has reached the screen.
        QTimer::singleShot(0, this, &TfrmMain::firstPaint);
    }
}

void TfrmMain::firstPaint()
{
    AppState &s = appState();
    // HelpTip 0 means the tips have not been shown yet. They are shown now and marked as shown,
    // and the pending stock warning is dropped for this run, so the first start shows only the
    // tips.
    if (s.HelpTip == 0) {
        s.HelpTip = 1;
        s.StockWarningPending = 0;
        TfrmHelpTip tip(this);
        tip.exec();
        return;
    }
    // The warning appears only when pending is 1 and the check finds something; a failed check
    // reports the error and leaves pending set.
    if (s.StockWarningPending != 1)
        return;
    bool found = false;
    try {
        found = session().data().IfShowStockWarning();
    } catch (const DbError &e) {
        ShowError(QStringLiteral("检查库存上下限失败：") + e.text());
    }
    if (found) {
        s.StockWarningPending = 0;
        TfrmShowStockWarning warning(services(), this);
        warning.exec();
    }
}

bool TfrmMain::automaticBackup()
{
    const AppState &s = appState();
    try {
        // The busy window lives only inside the try block, so it is gone before any warning box
        // appears.
        BusyWindow busy(QStringLiteral("正在自动备份当前账套，请稍后..."));
        // The copy goes to Backup/ under the program path, named from the current time.
        Backup::onlineCopy(session().db(), Backup::automaticBackupName(
                                              s.AppPath + QStringLiteral("Backup/"),
                                              QDateTime::currentDateTime()));
    } catch (const DbError &e) {
        qCWarning(lcApp).noquote() << "automatic backup failed:" << e.text();
        ShowWarning(QStringLiteral("提示：自动备份帐套失败，请手工备份。"));
        return false;
    }
    return true;
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    const AppState &s = appState();
    // OutIfTip 1 skips the confirmation; any other value asks, and answering No keeps the window
    // open.
    if (s.OutIfTip != 1 && !AskYesNo(QStringLiteral("是否真的要退出Mirelo服装进销存？"))) {
        event->ignore();
        return;
    }
    // Only the single-user edition backs up here; a failed backup warns but does not stop the
    // exit.
    if (s.AutoBackup == 1 && s.DBType == Edition::Single)
        automaticBackup();
    // Set before accepting so that CloseMPISheet no longer brings back the home page while the
    // program ends.
    m_exiting = true;
    event->accept();
}
