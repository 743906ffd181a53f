// Rights are checked where an action runs, not only by greying its button: an operator refused
// a control cannot reach the action through a window that re-enables the button, a menu item,
// a shortcut or a direct call.
#include "testservices.h"
#include "core/app/appstate.h"
#include "core/bills/billstore.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/pos/poslookup.h"
#include "core/pos/posstore.h"
#include "billfixtures.h"
#include "clerkfixture.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/common/services.h"
#include "ui/bills/tfrmbilllist.h"
#include "ui/bills/tfrmtradebill.h"
#include "ui/common/datagrid.h"
#include "ui/common/rights.h"
#include "ui/masterdata/tfrmeditcustom.h"
#include "ui/masterdata/tfrmzlcustom.h"
#include "ui/pos/tfrmpos.h"
#include "ui/printing/tfrmprintbarcode.h"
#include "ui/reports/tfrmstockviews.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

bool confirmed(const QString &code)
{
    return Db::scalar(dm().ADOCon(), QStringLiteral("SELECT IsSH FROM CKJH WHERE BillCode = ?"),
                      {code})
        .toBool();
}

} // namespace

class TstRightsAtWork : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_home = std::make_unique<DemoShop>();
        QVERIFY(m_home->ok());
        TfrmTradeBill::runModal() = false;
        TfrmBaseBaseInfoInput::runModal() = false;
    }
    void cleanup()
    {
        testServices().pickers.partner = nullptr;
        m_home.reset();
    }

    void billWindowConfirmStaysRefused();
    void billListCommandsRefused();
    void rebuildAndHeldCheckoutRefused();
    void masterDialogSaveRefused();
    void controlsWithoutRowsAreAllowed();
    void labelsFollowTheirCommandsRight();

private:
    std::unique_ptr<DemoShop> m_home;
};

void TstRightsAtWork::billWindowConfirmStaysRefused()
{
    loginClerkWithout({{QStringLiteral("mmCKJH"), QStringLiteral("btnSh")}});
    ScriptedPrompter p;
    TfrmCKJHBill w(testServices());
    w.AddRecord();
    QVERIFY(!w.btnSh()->isEnabled());
    BillFixtures::fillTradeHeader(w);
    w.FillSpToGrid_SN(QStringLiteral("A23010101"));
    w.btnSaveClick();
    QCOMPARE(p.lastText(), QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。"));
    const QString code = w.edtCode()->text();
    // The window enables 审核 for a new bill; the refused right keeps it greyed.
    w.btnAddClick();
    QVERIFY(!w.btnSh()->isEnabled());
    // Reached anyway (a stale button, a direct call): refused where it runs.
    w.EditRecord(code);
    p.clear();
    w.runCommand(CommandId::BillConfirm);
    QCOMPARE(p.texts(), QStringList{noRightText()});
    QVERIFY(!confirmed(code));
}

// An operator who may only look at stock cannot rebuild it, and one refused the front-desk
// list's 结帐 cannot check a held bill out through 修改 and F10 either. A refusing row spelt in
// another case refuses all the same.
void TstRightsAtWork::rebuildAndHeldCheckoutRefused()
{
    loginClerkWithout({{QStringLiteral("mmViewStock"), QStringLiteral("ToolButton1")},
                       {QStringLiteral("mmViewStock"), QStringLiteral("ToolButton2")},
                       {QStringLiteral("mmPosBill"), QStringLiteral("btnSh")}});
    Db::exec(dm().ADOCon(), QStringLiteral("UPDATE ZlUserModule SET ModuleEnName = 'toolbutton2'"
                                           " WHERE UserCode = 'clerk' AND ModuleEnName = 'ToolButton2'"));
    ScriptedPrompter p;
    const QSqlDatabase db = dm().ADOCon();
    Db::exec(db, QStringLiteral("UPDATE StockInfo SET SpCount = SpCount + 7"));
    const QVariant before = Db::scalar(db, QStringLiteral("SELECT SUM(SpCount) FROM StockInfo"));
    {
        TfrmViewStock w(testServices());
        w.show();
        QApplication::processEvents();
        QVERIFY(!w.findChild<QToolButton *>(QStringLiteral("ToolButton1"))->isEnabled());
        QVERIFY(!w.findChild<QToolButton *>(QStringLiteral("ToolButton2"))->isEnabled());
        p.answers = {true, true};
        // Re-enabled by some later state change: the commands themselves still refuse.
        for (CommandId id : {CommandId::StockRebuild, CommandId::CostRebuild}) {
            w.button(id)->setEnabled(true);
            w.button(id)->click();
        }
        QCOMPARE(p.texts(), (QStringList{noRightText(), noRightText()}));
    }
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT SUM(SpCount) FROM StockInfo")), before);

    // A held front-desk bill opened from its list.
    PosStore::Header h;
    h.date = QDate::currentDate();
    h.man = QStringLiteral("店员");
    h.ckId = Db::scalar(db, QStringLiteral("SELECT MIN(ID) FROM ZlCKInfo")).toInt();
    PosSale sale;
    sale.add(PosLookup::find(db, QStringLiteral("A23010101")).goods.first());
    const QString code = PosStore::saveNew(db, h, sale.lines(), Money(), false, QStringLiteral("clerk"));
    p.clear();
    TfrmPos till(testServices());
    till.checkoutNeedsListRight(QStringLiteral("mmPosBill"));
    QVERIFY(till.EditRecord(code));
    QTest::keyClick(till.edtSN, Qt::Key_F10);
    QCOMPARE(p.texts(), QStringList{noRightText()});
    QVERIFY(!PosStore::load(db, code)->paid);
}

void TstRightsAtWork::billListCommandsRefused()
{
    const QString code = BillFixtures::storeReceipt();
    loginClerkWithout({{QStringLiteral("mmCKJH"), QStringLiteral("btnSh")},
                       {QStringLiteral("mmCKJH"), QStringLiteral("btnDel")},
                       {QStringLiteral("mmCKJH"), QStringLiteral("btnExcel")}});
    ScriptedPrompter p;
    TfrmCKJH w(testServices());
    w.show();
    w.grid()->setCurrentRow(0);
    for (CommandId id : {CommandId::ListConfirm, CommandId::ListDelete, CommandId::ListExport}) {
        QToolButton *b = w.button(id);
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        // Re-enabled by some later state change: the command itself still refuses.
        b->setEnabled(true);
        p.clear();
        b->click();
        QCOMPARE(p.texts(), QStringList{noRightText()});
        p.clear();
        QVERIFY(w.runCommand(id));
        QCOMPARE(p.texts(), QStringList{noRightText()});
    }
    QVERIFY(!confirmed(code));
    QVERIFY(Db::exists(dm().ADOCon(), QStringLiteral("SELECT 1 FROM CKJH WHERE BillCode = ?"),
                       {code}));
}

void TstRightsAtWork::masterDialogSaveRefused()
{
    loginClerkWithout({{QStringLiteral("mmCustom"), QStringLiteral("btnAdd")},
                       {QStringLiteral("mmCustom"), QStringLiteral("btnMod")}});
    ScriptedPrompter p;
    {
        // The add shortcut of a picker opens the dialog without the list.
        TfrmEditCustom d(testServices());
        d.AddRecord();
        d.edtCode()->setText(QStringLiteral("K900"));
        d.edtName()->setText(QStringLiteral("新客户"));
        d.btnSave()->click();
        QCOMPARE(p.texts(), QStringList{noRightText()});
    }
    QVERIFY(!Db::exists(dm().ADOCon(), QStringLiteral("SELECT 1 FROM ZlCustom WHERE CusCode = 'K900'")));
    p.clear();
    {
        TfrmEditCustom d(testServices());
        d.EditRecord(QStringLiteral("G001"));
        d.edtName()->setText(QStringLiteral("改名"));
        d.btnSave()->click();
        QCOMPARE(p.texts(), QStringList{noRightText()});
    }
    QCOMPARE(Db::scalar(dm().ADOCon(),
                        QStringLiteral("SELECT CusName FROM ZlCustom WHERE CusCode = 'G001'"))
                 .toString(),
             QStringLiteral("广州锦绣服饰厂"));
}

void TstRightsAtWork::controlsWithoutRowsAreAllowed()
{
    loginClerkWithout({});
    ScriptedPrompter p;
    QVERIFY(RequireRight(testSession(), QStringLiteral("mmCKJH"), QStringLiteral("btnSh")));
    QVERIFY(RequireRight(testSession(), QStringLiteral("mmCKJH"), QStringLiteral("btnRefresh")));
    QVERIFY(p.shown.isEmpty());
    // A rights table that cannot be read refuses.
    Db::exec(dm().ADOCon(), QStringLiteral("DROP TABLE ZlUserModule"));
    QVERIFY(!RequireRight(testSession(), QStringLiteral("mmCKJH"), QStringLiteral("btnSh")));
    QCOMPARE(p.texts(), QStringList{noRightText()});
}

QTEST_MAIN(TstRightsAtWork)
// The goods list and the purchase receipt open the label window themselves, past the menu:
// an operator refused the label command gets the no-right message there too.
void TstRightsAtWork::labelsFollowTheirCommandsRight()
{
    loginClerkWithout({});
    Db::exec(dm().ADOCon(), QStringLiteral("UPDATE ZlUserModule SET CanPop = 0 WHERE UserCode = 'clerk'"
                                           " AND ModuleEnName = 'mmPrintBarCode'"));
    ScriptedPrompter p;
    // Were it opened anyway, close it rather than wait.
    QTimer::singleShot(0, qApp, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    TfrmPrintBarCode::showLabels(testServices(), nullptr);
    QCOMPARE(p.texts(), QStringList{noRightText()});
}

#include "tst_rightsatwork.moc"
