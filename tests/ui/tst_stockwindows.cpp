// The stock, in-out, sales, profit and bill-detail windows on the demonstration shop: each
// opens from the menu table and shows its rows; the stock view's search asks for a field, its
// rebuild changes nothing after the posting; rows open their bills; the colour x size grid.
#include "testservices.h"
#include "core/app/menucatalog.h"
#include "billfixtures.h"
#include "core/bills/billconfirm.h"
#include "core/bills/billstore.h"
#include "core/bills/stockrebuild.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "whilemodal.h"
#include "ui/app/modules.h"
#include "ui/bills/tfrmbilllist.h"
#include "ui/common/datagrid.h"
#include "ui/reports/tfrmbilldetails.h"
#include "ui/reports/tfrmsalereports.h"
#include "ui/reports/tfrmstockviews.h"
#include "ui/bills/tfrmselectsp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using BillFixtures::confirmedSale;

} // namespace

class TstStockWindows : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Each test gets a freshly built demonstration shop, so the sale that `confirmedSale`
        // posts lands on the same starting data every time; `ok()` fails the test early if
        // building the shop went wrong.
        m_home = std::make_unique<DemoShop>();
        QVERIFY(m_home->ok());
    }
    void cleanup()
    {
        // The shop is torn down first, and then the editors are reinstalled on the shared test
        // services; `rowsOpenTheirBills` replaces a bill opener on those same services.
        m_home.reset();
        Modules::installEditors(testServices());
    }
    void reachableFromTheMenu();
    void viewStock();
    void rowsOpenTheirBills();
    void statistics();
    void stockGrid();
    void styleFilterPicksGoods_data();
    void styleFilterPicksGoods();
    void employeeFilterByCode();

private:
    // Owns the demonstration shop for the running test; it is created in `init` and released in
    // `cleanup`.
    std::unique_ptr<DemoShop> m_home;
};

void TstStockWindows::reachableFromTheMenu()
{
    // Every listed menu command must have a registered module; on failure, the message is the
    // catalogue's component name for that command.
    for (CommandId item : {CommandId::MenuViewStock, CommandId::MenuInOutDetail, CommandId::MenuDaySaleReport, CommandId::MenuMonthSaleReport, CommandId::MenuYearSaleReport, CommandId::MenuCustomSaleReport, CommandId::MenuSpSaleLR, CommandId::MenuCusSaleLR, CommandId::MenuEmpSaleLR, CommandId::MenuCKJHDetail, CommandId::MenuCKTHDetail, CommandId::MenuSXCHDetail, CommandId::MenuSXTHDetail, CommandId::MenuSPRKDetail, CommandId::MenuSPCKDetail, CommandId::MenuKCPDDetail})
        QVERIFY2(Modules::find(item), MenuCatalog::item(item)->component);
}

void TstStockWindows::viewStock()
{
    // The scripted prompter records every message shown, so `lastText` and `shown` can be checked,
    // and it feeds the queued `answers` to questions.
    ScriptedPrompter p;
    confirmedSale();
    TfrmViewStock w(testServices());
    QVERIFY(w.grid()->model()->rowCount() > 0);
    // A key with no field chosen asks for the field and leaves the list as it was.
    const int before = w.grid()->model()->rowCount();
    w.edtKey->setText(QStringLiteral("A2301"));
    // No query field is chosen yet, so the search only prompts for one, and the row count must
    // stay at `before`.
    w.btnSearchClick();
    QCOMPARE(p.lastText(), QStringLiteral("请先选择查询字段。"));
    QCOMPARE(w.grid()->model()->rowCount(), before);
    w.cbbField->setCurrentText(QStringLiteral("款号款式"));
    // With like-matching on the style field, the key A2301 narrows the list to exactly one row.
    w.cbxLike->setChecked(true);
    w.btnSearchClick();
    QCOMPARE(w.grid()->model()->rowCount(), 1);
    // The current style's rows per warehouse below.
    w.grid()->setCurrentRow(0);
    // The lower grid follows the upper grid's current row and lists that style per warehouse, so
    // it fills only after row 0 is made current.
    QVERIFY(w.DBGridEh1->model()->rowCount() > 0);
    w.DBGridEh1->setCurrentRow(0);
    QCOMPARE(w.DBGridEh1->currentValue(QStringLiteral("SpCode")).toString(), QStringLiteral("A2301"));
    // The rebuild after the demonstration's postings changes nothing.
    const StockRebuild::StockMap posted = StockRebuild::stored(dm().ADOCon());
    // The queued `true` confirms the rebuild question; without it, the completion message at the
    // next check would not appear.
    p.answers = {true};
    w.findChild<QToolButton *>(QStringLiteral("ToolButton1"))->click();
    QCOMPARE(p.lastText(), QStringLiteral("计算完成，请点击本窗口的刷新按钮查看最新库存状态。"));
    QVERIFY(StockRebuild::differences(posted, StockRebuild::stored(dm().ADOCon())).isEmpty());
    // Declining the second button's question, after clearing the record, must leave exactly one
    // prompt: the question itself.
    p.answers = {false};
    p.clear();
    w.findChild<QToolButton *>(QStringLiteral("ToolButton2"))->click();
    QCOMPARE(p.shown.size(), 1); // only the question
}

void TstStockWindows::rowsOpenTheirBills()
{
    ScriptedPrompter p;
    const QString sale = confirmedSale();
    QString opened;
    // The SXCH opener is replaced so that it records the bill code only for view-mode opens; other
    // modes leave `opened` empty.
    testServices().billOpeners[BillKind::SXCH] = [&](QWidget *, TOpType mode, const QString &code) {
        if (mode == TOpType::otView)
            opened = code;
    };
    TfrmSXCHDetail detail(testServices());
    QVERIFY(detail.grid()->model()->rowCount() >= 1);
    // The loop leaves the sale's row current; if the sale is absent, the last row stays current
    // and the comparison below fails.
    for (int r = 0; r < detail.grid()->model()->rowCount(); ++r) {
        detail.grid()->setCurrentRow(r);
        if (detail.grid()->currentValue(QStringLiteral("BillCode")).toString() == sale)
            break;
    }
    // Activating the current row must open the bill through the replaced opener.
    emit detail.grid()->rowActivated(detail.grid()->currentRow());
    QCOMPARE(opened, sale);
    opened.clear();
    TfrmInOutDetail inout(testServices());
    inout.tick(TfrmStatReport::SpCode)->setChecked(true);
    inout.box(TfrmStatReport::SpCode)->setCurrentText(QStringLiteral("A2301"));
    inout.RefreshRecord();
    bool found = false;
    // The loop stops on the sale's row, so `SpQty` and `ViewRecord` below act on that row; the
    // sale shows as a movement of -3 for A2301.
    for (int r = 0; r < inout.grid()->model()->rowCount() && !found; ++r) {
        inout.grid()->setCurrentRow(r);
        found = inout.grid()->currentValue(QStringLiteral("BillCode")).toString() == sale;
    }
    QVERIFY(found);
    QCOMPARE(Money::fromVariant(inout.grid()->currentValue(QStringLiteral("SpQty"))), Money::fromInt(-3));
    inout.ViewRecord();
    QCOMPARE(opened, sale);
}

void TstStockWindows::statistics()
{
    ScriptedPrompter p;
    confirmedSale();
    TfrmDaySale day(testServices());
    QVERIFY(day.grid()->model()->rowCount() >= 1);
    // Totals may still be pending after the grid fills, so this check retries until the quantity
    // total reaches 3.
    QTRY_VERIFY(day.grid()->model()->total(QStringLiteral("SpQty")) >= Money::fromInt(3));
    day.cbbGrouping->setCurrentIndex(1); // by size
    day.RefreshRecord();
    QVERIFY(day.grid()->model()->rowCount() >= 1);
    // Sales or returns: always exactly one of the two, whatever is clicked and in what order.
    for (QRadioButton *b : {day.btnSXTH, day.btnSXTH, day.btnSXCH, day.btnSXCH}) {
        b->click();
        QVERIFY(b->isChecked());
        QCOMPARE(day.btnSXCH->isChecked() + day.btnSXTH->isChecked(), 1);
    }
    for (QRadioButton *b : {day.btnSXTH, day.btnSXCH}) {
        // Real mouse clicks go through Qt's event path rather than `click()`.
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(day.btnSXCH->isChecked() + day.btnSXTH->isChecked(), 1);
    }
    TfrmMonthSale month(testServices());
    month.cbbPreset->setCurrentText(QStringLiteral("今年"));
    QVERIFY(month.grid()->model()->rowCount() >= 1);
    TfrmCountSpCos goods(testServices());
    QVERIFY(goods.lblCostNote->text().contains(QStringLiteral("当前的平均成本")));
    QVERIFY(goods.grid()->model()->rowCount() >= 1);
    TfrmCountCustomCos partners(testServices());
    // The comparison waits until both models have finished their totals; the goods and partner
    // views group the same sales, so their money totals must match.
    QTRY_VERIFY(!partners.grid()->model()->totalsPending() && !goods.grid()->model()->totalsPending());
    QCOMPARE(partners.grid()->model()->total(QStringLiteral("SpMoney")), goods.grid()->model()->total(QStringLiteral("SpMoney")));
    // Drafts on request: none in the demonstration this month.
    goods.stateButton(Reports::State::Drafts)->click();
    QCOMPARE(goods.grid()->model()->rowCount(), 0);
    p.clear();
    goods.PrintRecord();
    QCOMPARE(p.lastText(), QStringLiteral("没有数据可打印。"));
}

void TstStockWindows::stockGrid()
{
    // The grid for style A2301 ends with a totals row labelled by the vertical header.
    TfrmStockGrid g(testServices(), QStringLiteral("A2301"));
    QVERIFY(g.grid->rowCount() >= 2);
    QVERIFY(g.grid->columnCount() >= 2);
    QCOMPARE(g.grid->verticalHeaderItem(g.grid->rowCount() - 1)->text(), QStringLiteral("合计"));
    // The bottom-right cell holds the grand total for the style.
    const QString total = g.grid->item(g.grid->rowCount() - 1, g.grid->columnCount() - 1)->text();
    // The expected value adds the stored stock counts of every entry whose style is A2301; an
    // empty stock map gives a zero `Money`.
    const Money stock = StockRebuild::stored(dm().ADOCon()).isEmpty() ? Money() : [] {
        Money t;
        const StockRebuild::StockMap m = StockRebuild::stored(dm().ADOCon());
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            if (it.key().spCode == QStringLiteral("A2301"))
                t += it.value().count;
        return t;
    }();
    Money shown;
    // The cell text is parsed into `Money`, so the comparison does not depend on how the number is
    // formatted.
    Money::parse(total, &shown);
    QCOMPARE(shown, stock);
}

void TstStockWindows::styleFilterPicksGoods_data()
{
    // One data row opens the goods picker through its button (">>"), the other through F2 in the
    // box.
    QTest::addColumn<bool>("byKey");
    QTest::newRow(">>") << false;
    QTest::newRow("F2") << true;
}

void TstStockWindows::styleFilterPicksGoods()
{
    // The style filter of the reports offers the goods picker besides typed text: a choice
    // fills the box and turns the filter on; closing the picker changes nothing.
    QFETCH(bool, byKey);
    ScriptedPrompter p;
    confirmedSale();
    TfrmDaySale sales(testServices());
    QComboBox *box = sales.box(TfrmStatReport::SpCode);
    QVERIFY(box && sales.spPickerButton());
    QVERIFY(!sales.tick(TfrmStatReport::SpCode)->isChecked());
    auto open = [&] {
        if (byKey) {
            // The F2 path ticks the filter itself and needs the box focused for the key to reach
            // it.
            sales.tick(TfrmStatReport::SpCode)->setChecked(true);
            box->setFocus();
            QTest::keyClick(box, Qt::Key_F2);
        } else {
            sales.spPickerButton()->click();
        }
    };
    // The handler is queued before `open()` because the picker runs modally; closing it with the
    // out button must leave the box empty.
    whileModal<TfrmSelectSp>([](TfrmSelectSp &w) { w.btnOut()->click(); });
    open();
    QCOMPARE(box->currentText(), QString());
    QString chosen;
    // The second run selects the picker's current row and reads its code after the selection.
    whileModal<TfrmSelectSp>([&chosen](TfrmSelectSp &w) {
        QVERIFY(w.gdGrid()->model()->rowCount() > 0);
        w.btnSelectClick();
        chosen = w.GetSpCode();
    });
    open();
    QVERIFY(!chosen.isEmpty());
    QCOMPARE(box->currentText(), chosen);
    QVERIFY(sales.tick(TfrmStatReport::SpCode)->isChecked());
    // The chosen code must also reach the filter set the report queries with.
    QCOMPARE(sales.filters().spCode, chosen);
}

void TstStockWindows::employeeFilterByCode()
{
    // The handler box lists employees as "code)name" and filters by the code: two employees
    // may share a name, and bills keep the name an employee had then.
    TfrmDaySale sales(testServices());
    QComboBox *box = sales.box(TfrmStatReport::Man);
    QVERIFY(box);
    sales.tick(TfrmStatReport::Man)->setChecked(true);
    // Index 0 is the blank entry that clears the filter (checked below), so a real employee must
    // be found at an index above 0.
    const int item = box->findText(QStringLiteral("Y002)王建国"));
    QVERIFY(item > 0);
    box->setCurrentIndex(item);
    QCOMPARE(sales.filters().manCode, QStringLiteral("Y002"));
    QCOMPARE(sales.filters().man, QStringLiteral("王建国"));
    // Going back to the blank entry clears both the code and the name from the filters.
    box->setCurrentIndex(0);
    QCOMPARE(sales.filters().manCode, QString());
    QCOMPARE(sales.filters().man, QString());
}

// Creates the application and runs every private slot, calling `init` and `cleanup` around each
// one.
QTEST_MAIN(TstStockWindows)
#include "tst_stockwindows.moc"
