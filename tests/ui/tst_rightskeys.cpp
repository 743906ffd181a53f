// Every rights key a window asks under is a module of the catalogue: a key the catalogue does
// not have finds no rows and would allow everything. Every menu command that opens a window is
// run, and each window's 新增 opens its record dialog or bill; then every module key asked is
// looked up. An unknown key refuses, and a row spelt in another case refuses too.
#include "testservices.h"
#include "core/app/appstate.h"
#include "core/app/menucatalog.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "clerkfixture.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/app/modules.h"
#include "ui/app/tfrmmain.h"
#include "ui/bills/tfrmbillbase.h"
#include "ui/common/rights.h"
#include "ui/forms/base/tfrmbaseinput.h"
#include "ui/forms/base/tfrmbasemanager.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

class TstRightsKeys : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_home = std::make_unique<DemoShop>();
        QVERIFY(m_home->ok());
        TfrmBillBase::runModal() = false;
        TfrmBaseBaseInfoInput::runModal() = false;
    }
    void cleanup() { m_home.reset(); }

    void everyWindowAsksUnderACatalogueModule();
    void unknownModuleAndCaseRefuse();

private:
    std::unique_ptr<DemoShop> m_home;
};

void TstRightsKeys::everyWindowAsksUnderACatalogueModule()
{
    ScriptedPrompter p;
    Modules::installEditors(testServices());
    // Dialogs a command opens modally are closed as soon as they show.
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, [] {
        // done() ends a dialog without its own closing question (the cashier asks one).
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->done(QDialog::Rejected);
        else if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    closer.start();
    RightsKeys::used().clear();
    TfrmMain m(testServices());
    m.show();
    int windows = 0;
    for (const MenuCatalog::Menu &menu : MenuCatalog::menus()) {
        for (const MenuCatalog::Item &item : menu.items) {
            // Commands without guarded controls are actions (exit, backup, help, the edition
            // switch), not list windows.
            if (MenuCatalog::isSeparator(item) || MenuCatalog::controlsOf(item.controls).empty())
                continue;
            m.runCommand(item.id);
            QApplication::processEvents();
            auto *page = qobject_cast<TfrmBaseManager *>(m.currentPage());
            if (!page)
                continue;
            ++windows;
            page->show();
            QApplication::processEvents();
            page->runCommand(CommandId::ListAdd);
            QApplication::processEvents();
        }
    }
    QVERIFY(windows > 30);
    QVERIFY2(RightsKeys::used().size() > 30, qPrintable(QStringList(RightsKeys::used().values()).join(QLatin1Char(' '))));
    QStringList unknown;
    for (const QString &key : RightsKeys::used())
        if (!MenuCatalog::findItem(key))
            unknown << key;
    unknown.sort();
    QCOMPARE(unknown, QStringList());
}

void TstRightsKeys::unknownModuleAndCaseRefuse()
{
    ScriptedPrompter p;
    // A module the catalogue does not know refuses, whatever the rows say.
    QVERIFY(!RequireRight(testSession(), QStringLiteral("mmNoSuchWindow"), QStringLiteral("btnAdd")));
    QCOMPARE(p.texts(), QStringList{noRightText()});
    // A clerk whose refusing row is spelt in another case is still refused.
    loginClerkWithout({});
    Db::exec(dm().ADOCon(), QStringLiteral("UPDATE ZlUserModule SET CanPop = 0, ModuleEnName = 'BTNSH'"
                                " WHERE UserCode = 'clerk' AND ModuleEnName = 'btnSh' AND UpKey IN"
                                " (SELECT MainKey FROM ZlFunModule WHERE ModuleEnName = 'mmCKJH')"));
    QVERIFY(!ControlAllowed(testSession(), QStringLiteral("mmCKJH"), QStringLiteral("btnSh")));
    QVERIFY(ControlAllowed(testSession(), QStringLiteral("mmCKJH"), QStringLiteral("btnAdd")));
    QVERIFY(ControlAllowed(testSession(), QStringLiteral("MMCKJH"), QStringLiteral("btnAdd")));
}

QTEST_MAIN(TstRightsKeys)
#include "tst_rightskeys.moc"
