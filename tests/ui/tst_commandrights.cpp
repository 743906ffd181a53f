// A command's right is checked where the command runs, whichever way it is given: a button
// (even one some later state re-enabled), its shortcut, its menu item, the till's key. The
// operator sees the no-right message and nothing happens. Shortcuts show on the buttons and in
// the menus.
#include "testservices.h"
#include "billfixtures.h"
#include "clerkfixture.h"
#include "core/app/appstate.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/app/modules.h"
#include "ui/app/tfrmmain.h"
#include "ui/bills/tfrmbilllist.h"
#include "ui/bills/tfrmtradebill.h"
#include "ui/common/datagrid.h"
#include "ui/common/rights.h"
#include "ui/masterdata/codenamewindows.h"
#include "ui/pos/tfrmpaymethods.h"
#include "ui/pos/tfrmpos.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <optional>

namespace {

// The ways a refused command is given.
enum class Way
{
    ListButton,     // a bill list's 审核, re-enabled by some later state
    ListShortcut,   // its Ctrl+S
    ListMenuItem,   // its item in the grid's right-click menu
    BillButton,     // a bill window's 审核
    BillGridMenu,   // a bill window's 打印单据 in the grid menu
    TillKey,        // F10 in the till's scan box, for a held bill opened from its list
    TillButton,     // the till's 结帐 button
    HomePageButton, // the home page's button of a menu item the operator may not open
};

bool confirmed(const QString &code)
{
    return Db::scalar(dm().ADOCon(), QStringLiteral("SELECT IsSH FROM CKJH WHERE BillCode = ?"),
                      {code})
        .toBool();
}

void showActive(QWidget &w)
{
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

} // namespace

class TstCommandRights : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TfrmTradeBill::runModal() = false;
        TfrmBaseBaseInfoInput::runModal() = false;
    }

    void refusedWhateverTheWay_data();
    void refusedWhateverTheWay();
    void allowedShortcutRuns_data();
    void allowedShortcutRuns();
    void shortcutsShow();
};

void TstCommandRights::refusedWhateverTheWay_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<Way>("way");
    const std::pair<const char *, Way> ways[] = {
        {"list button", Way::ListButton},      {"list shortcut", Way::ListShortcut},
        {"list menu item", Way::ListMenuItem}, {"bill button", Way::BillButton},
        {"bill grid menu", Way::BillGridMenu}, {"till key", Way::TillKey},
        {"till button", Way::TillButton},      {"home page button", Way::HomePageButton},
    };
    const bool pg = TestDb::pgAvailable();
    for (const auto &[name, way] : ways) {
        QTest::addRow("sqlite %s", name) << int(Engine::SQLite) << way;
        if (pg)
            QTest::addRow("postgresql %s", name) << int(Engine::PostgreSQL) << way;
    }
}

void TstCommandRights::refusedWhateverTheWay()
{
    QFETCH(int, engine);
    QFETCH(Way, way);
    DemoShop home;
    QVERIFY(home.ok());
    std::optional<TestDb::Scratch> server;
    if (Engine(engine) == Engine::PostgreSQL) {
        dm().close();
        server.emplace(Engine::PostgreSQL, Tdm::ConnectionName, TestDb::Content::DemoShop);
    }
    const QString code = BillFixtures::storeReceipt();
    loginClerkWithout({{QStringLiteral("mmCKJH"), QStringLiteral("btnSh")},
                       {QStringLiteral("mmCKJH"), QStringLiteral("btnPrint")},
                       {QStringLiteral("mmPosBill"), QStringLiteral("btnSh")}});
    Db::exec(dm().ADOCon(),
             QStringLiteral("UPDATE ZlUserModule SET CanPop = 0 WHERE UserCode ="
                            " 'clerk' AND IfForm = 1 AND ModuleEnName = 'mmCustom'"));
    ScriptedPrompter p;
    switch (way) {
    case Way::ListButton:
    case Way::ListShortcut:
    case Way::ListMenuItem: {
        TfrmCKJH w(testServices());
        showActive(w);
        w.grid()->setCurrentRow(0);
        QToolButton *b = w.button(CommandId::ListConfirm);
        QVERIFY(!b->isEnabled()); // greyed as before
        b->setEnabled(true);
        p.clear();
        if (way == Way::ListButton)
            b->click();
        else if (way == Way::ListShortcut)
            QTest::keyClick(w.grid()->view(), Qt::Key_S, Qt::ControlModifier);
        else
            w.popupMenu()->findChild<QAction *>(QStringLiteral("mibtnSh"))->trigger();
        QCOMPARE(p.texts(), QStringList{noRightText()});
        QVERIFY(!confirmed(code));
        break;
    }
    case Way::BillButton:
    case Way::BillGridMenu: {
        TfrmCKJHBill w(testServices());
        w.EditRecord(code);
        QVERIFY(!w.btnSh()->isEnabled());
        w.btnSh()->setEnabled(true);
        p.clear();
        if (way == Way::BillButton)
            w.btnSh()->click();
        else
            w.findChild<QMenu *>(QStringLiteral("pMenu"))
                ->findChild<QAction *>(QStringLiteral("mmPrint"))
                ->trigger();
        QCOMPARE(p.texts(), QStringList{noRightText()});
        QVERIFY(!confirmed(code));
        break;
    }
    case Way::TillKey:
    case Way::TillButton: {
        TfrmPos till(testServices());
        till.checkoutNeedsListRight(QStringLiteral("mmPosBill"));
        p.clear();
        if (way == Way::TillKey)
            QTest::keyClick(till.edtSN, Qt::Key_F10);
        else
            till.findChild<QPushButton *>(QStringLiteral("btnGO"))->click();
        // Refused before anything else is looked at (the empty sale would say so).
        QCOMPARE(p.texts(), QStringList{noRightText()});
        break;
    }
    case Way::HomePageButton: {
        Modules::installEditors(testServices());
        TfrmMain m(testServices());
        m.show();
        m.showHomePage();
        QVERIFY(!m.menuAction(CommandId::MenuCustom)->isEnabled()); // greyed as before
        p.clear();
        m.currentPage()->findChild<QToolButton *>(QStringLiteral("btn_mmCustom"))->click();
        QCOMPARE(p.texts(), QStringList{noRightText()});
        QVERIFY(!m.page(QStringLiteral("mmCustom")));
        break;
    }
    }
}

void TstCommandRights::allowedShortcutRuns_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("said");
    QTest::newRow("Ctrl+M") << Qt::Key_M << QStringLiteral("当前没有颜色记录。");
    QTest::newRow("Ctrl+D") << Qt::Key_D << QStringLiteral("当前没有颜色记录。");
}

// An allowed command's shortcut reaches it (here on an empty colour list, which says so).
void TstCommandRights::allowedShortcutRuns()
{
    QFETCH(Qt::Key, key);
    QFETCH(QString, said);
    DemoShop home;
    QVERIFY(home.ok());
    Db::exec(dm().ADOCon(), QStringLiteral("DELETE FROM ZlSpColor"));
    ScriptedPrompter p;
    TfrmZlColor w(testServices());
    showActive(w);
    QTest::keyClick(w.grid()->view(), key, Qt::ControlModifier);
    QCOMPARE(p.texts(), QStringList{said});
    // Greyed, the button holds its shortcut back too.
    p.clear();
    for (CommandId id : {CommandId::ListEdit, CommandId::ListDelete})
        w.button(id)->setEnabled(false);
    QTest::keyClick(w.grid()->view(), key, Qt::ControlModifier);
    QCOMPARE(p.texts(), QStringList());
}

void TstCommandRights::shortcutsShow()
{
    DemoShop home;
    QVERIFY(home.ok());
    ScriptedPrompter p;
    TfrmZlColor list(testServices());
    // The button's tool tip and the menu item carry the key.
    QCOMPARE(list.button(CommandId::ListAdd)->text(), QStringLiteral("新增"));
    QVERIFY2(list.button(CommandId::ListAdd)->toolTip().contains(QStringLiteral("Ctrl+A")),
             qPrintable(list.button(CommandId::ListAdd)->toolTip()));
    QAction *add = list.popupMenu()->findChild<QAction *>(QStringLiteral("mibtnAdd"));
    QVERIFY(add);
    QCOMPARE(add->text(), QStringLiteral("新增记录"));
    QCOMPARE(add->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
    QCOMPARE(list.commandAction(CommandId::ListAdd), add);
    // The till's buttons name their keys.
    TfrmPos till(testServices());
    QStringList captions;
    for (const char *name : {"btnNoSh", "btnGO", "btnSysSet"})
        captions << till.findChild<QPushButton *>(QLatin1String(name))->text();
    QCOMPARE(captions, QStringList({"挂起单据  F1", "结帐  F10", "系统设置  F12"}));
    // So do the payment methods window's.
    TfrmPayMethods methods(testServices());
    captions.clear();
    for (const char *name : {"btnAdd", "btnRename", "btnToggle", "btnDel", "btnUp", "btnDown", "btnClose"})
        captions << methods.findChild<QPushButton *>(QLatin1String(name))->text();
    QCOMPARE(captions, QStringList({"增加  Ins", "改名  F2", "停用/启用  Space", "删除  Del", "上移  Ctrl+Up",
                                    "下移  Ctrl+Down", "关闭  Esc"}));
}

QTEST_MAIN(TstCommandRights)
#include "tst_commandrights.moc"
