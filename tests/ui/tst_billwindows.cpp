// The purchase receipt window and the goods-bill lists clicked through: entry by barcode,
// discounts and totals, the checks, saving a draft, confirming, changing a stored bill, and
// the list's confirm, cancel, change and delete rules with their messages.
#include "testservices.h"
#include "core/app/appstate.h"
#include "core/bills/billstore.h"
#include "core/bills/stockrebuild.h"
#include "core/data/accountsets.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "billfixtures.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/common/services.h"
#include "ui/bills/tfrmbilllist.h"
#include "ui/bills/tfrmtradebill.h"
#include "ui/common/datagrid.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using C = TfrmTradeBill;

using BillFixtures::fillTradeHeader;

// The code after `code` of the same day: "JH.20240305-00007" gives "JH.20240305-00008".
QString following(const QString &code)
{
    // following() finds the serial as the text after the last '-'. If there is no dash, dash is
    // -1, so the prefix is empty and the whole code is read as the number; a non-number reads as 0
    // and gives "00001".
    const qsizetype dash = code.lastIndexOf(QLatin1Char('-'));
    // The serial is incremented and padded back to at least five digits with zeros: "00007"
    // becomes 7 + 1 = 8, then "00008". A serial of 99999 gives "100000", since the field width is
    // a minimum, not a cap.
    return code.left(dash + 1) + QStringLiteral("%1").arg(code.mid(dash + 1).toLongLong() + 1, 5, 10, QLatin1Char('0'));
}

// Reads the stock count from the rebuilt totals for one goods code, colour and size. The lookup
// key starts with 1, the same value the headers in this file give as ckId.
Money stockCount(const char *code, const char *color, const char *size)
{
    // value() on a key that was never stocked returns a default Totals, so an untouched
    // combination compares equal to Money() instead of failing. saveAndConfirm and listRules rely
    // on this when they check the count before confirming and after 去审.
    return StockRebuild::stored(dm().ADOCon())
        .value({1, QString::fromUtf8(code), QString::fromUtf8(color), QString::fromUtf8(size)})
        .count;
}

} // namespace

// Each slot drives one bill window or list through its public handlers and reads the outcome back
// from the grid, the message prompter and the store.
class TstBillWindows : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test: a fresh DemoShop gives each test its own data, and the three pickers
    // are emptied so a lambda set by one test cannot answer another test's picker.
    void init()
    {
        m_home = std::make_unique<DemoShop>();
        QVERIFY(m_home->ok());
        TfrmTradeBill::runModal() = false;
        testServices().pickers.partner = nullptr;
        testServices().pickers.employee = nullptr;
        testServices().pickers.goods = nullptr;
    }
    // cleanup only drops the shop; pickers a test installed stay set until the next init clears
    // them.
    void cleanup()
    {
        m_home.reset();
    }

    void barcodeEntryAndTotals();
    void checksInOrder();
    void saveAndConfirm();
    void partnerDiscountAndPicker();
    void changeKeepsUnsavedDeletionsOut();
    void listRules();
    void salesAndReturns();
    void longBillKeepsEveryLine();
    void handlerCodeStored_data();
    void handlerCodeStored();
    void shownCodeIsAPeek();

private:
    std::unique_ptr<DemoShop> m_home;
};

void TstBillWindows::barcodeEntryAndTotals()
{
    ScriptedPrompter p;
    TfrmCKJHBill w(testServices());
    w.AddRecord();
    QVERIFY(w.findChild<QLineEdit *>(QStringLiteral("edtCode"))->text().startsWith(QStringLiteral("JH.")));
    QCOMPARE(w.windowTitle(), QStringLiteral("新建采购入库单"));
    // Scanning the same barcode twice gives one line of two.
    w.FillSpToGrid_SN(QStringLiteral("A23010101"));
    // The same barcode with spaces around it merges into the first line, so the quantity there
    // reads 2 rather than starting a new line.
    w.FillSpToGrid_SN(QStringLiteral(" A23010101 "));
    w.FillSpToGrid_SN(QStringLiteral("A23010102"));
    QCOMPARE(w.cell(0, C::ColSpCode), QStringLiteral("A2301"));
    QCOMPARE(w.cell(0, C::ColColor), QStringLiteral("黑色"));
    QCOMPARE(w.cell(0, C::ColQty), QStringLiteral("2"));
    QCOMPARE(w.cell(0, C::ColPrice), QStringLiteral("85"));
    QCOMPARE(w.cell(0, C::ColMoney), QStringLiteral("170.00"));
    QCOMPARE(w.cell(1, C::ColSize), QStringLiteral("M"));
    QCOMPARE(w.edtMoney()->text(), QStringLiteral("255.00"));
    // An unknown barcode only shows the message; the later checks still find the same two lines at
    // rows 0 and 1.
    w.FillSpToGrid_SN(QStringLiteral("NOPE"));
    QCOMPARE(p.lastText(), QStringLiteral("系统找不到该商品条码，请重新扫描。"));
    // Price 100 at discount 0.85 for 3 pieces: 85.00 each, 255.00.
    w.setCell(1, C::ColQty, QStringLiteral("3"));
    w.setCell(1, C::ColPrice, QStringLiteral("100"));
    w.setCell(1, C::ColJK, QStringLiteral("0.85"));
    QCOMPARE(w.cell(1, C::ColJKPrice), QStringLiteral("85.00"));
    QCOMPARE(w.cell(1, C::ColMoney), QStringLiteral("255.00"));
    // Only row 1 changed: 170.00 + 255.00 = 425.00.
    QCOMPARE(w.edtMoney()->text(), QStringLiteral("425.00"));
    // The grid copies with its titles, tab-separated.
    w.N2Click();
    QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("款号款式\t商品名称\t")));
    // Adding a row past the 50 gives row 51.
    w.mmAddRowClick();
    QCOMPARE(w.strGrid()->rowCount(), 51);
    QCOMPARE(w.cell(50, C::ColNo), QStringLiteral("51"));
}

void TstBillWindows::checksInOrder()
{
    ScriptedPrompter p;
    TfrmCKJHBill w(testServices());
    w.AddRecord();
    // Returns the first message a save shows, or an empty string when none is shown. Clearing
    // first keeps messages from an earlier save out of the result.
    auto save = [&] {
        p.clear();
        w.btnSaveClick();
        return p.shown.isEmpty() ? QString() : p.shown.first().text;
    };
    // Each check is only reached once the one before it passes: handler, supplier, warehouse, then
    // the grid's contents.
    QCOMPARE(save(), QStringLiteral("请选择经手人。"));
    w.edtEmp()->setText(QStringLiteral("林小姐"));
    QCOMPARE(save(), QStringLiteral("请选择供应商。"));
    testServices().pickers.partner = [](QWidget *) { return QStringLiteral("G001)广州锦绣服饰厂"); };
    w.selectPartner();
    QCOMPARE(save(), QStringLiteral("请选择入库的仓库。"));
    w.cbbInStock()->setCurrentIndex(1);
    QCOMPARE(save(), QStringLiteral("表格中的商品资料填写不完整。如，颜色、尺码、数量、单价等"));
    w.FillSpToGrid_SN(QStringLiteral("A23010101"));
    w.setCell(0, C::ColColor, QString());
    QCOMPARE(save(), QStringLiteral("表格中的商品资料填写不完整。如，颜色、尺码、数量、单价等"));
    w.setCell(0, C::ColColor, QStringLiteral("黑色"));
    // Cells that are not numbers are refused instead of being stored as 0.
    for (const char *bad : {".", "123456789012345678901234567890", "1,5", "1e308"}) {
        w.setCell(0, C::ColQty, QString::fromLatin1(bad));
        QCOMPARE(save(), QStringLiteral("第1行的“数量”不是有效的数字，请重新输入。"));
    }
    w.setCell(0, C::ColQty, QStringLiteral("2"));
    QCOMPARE(save(), QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。"));
}

void TstBillWindows::saveAndConfirm()
{
    ScriptedPrompter p;
    TfrmCKJHBill w(testServices());
    w.AddRecord();
    fillTradeHeader(w);
    w.FillSpToGrid_SN(QStringLiteral("B24100103"));
    w.setCell(0, C::ColQty, QStringLiteral("10"));
    // 审核 on a bill that has never been saved is refused before anything is stored.
    w.btnShClick();
    QCOMPARE(p.lastText(), QStringLiteral("单据未保存，不能执行审核过程。"));
    w.btnSaveClick();
    QCOMPARE(p.lastText(), QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。"));
    QVERIFY(w.btnAdd()->isEnabled());
    const QString code = w.findChild<QLineEdit *>(QStringLiteral("edtCode"))->text();
    // A change after the save is saved into the same bill: 审核 asks for that save first.
    QVERIFY(w.btnSave()->isEnabled());
    w.setCell(0, C::ColQty, QStringLiteral("12"));
    w.btnShClick();
    QCOMPARE(p.lastText(), QStringLiteral("单据已修改，请先保存后再审核。"));
    // Putting the stored quantity 10 back is enough for the later 审核 to succeed without another
    // save.
    w.setCell(0, C::ColQty, QStringLiteral("10"));
    const std::optional<BillStore::Bill> stored = BillStore::load(dm().ADOCon(), BillKind::CKJH, code);
    QVERIFY(stored);
    QCOMPARE(stored->header.unitName, QStringLiteral("广州锦绣服饰厂"));
    // Ten pieces stored for 880 means 88 each; there is one line, and no stock has moved yet for a
    // draft.
    QCOMPARE(stored->header.billMoney, Money::fromInt(880));
    QCOMPARE(stored->lines.size(), 1);
    QCOMPARE(stockCount("B2410", "黑色", "L"), Money());
    w.btnShClick();
    QCOMPARE(p.lastText(), QStringLiteral("单据审核入账成功"));
    // Once confirmed, the bill cannot be confirmed or saved again, and the stock count for the
    // line's goods rises from zero to 10.
    QVERIFY(!w.btnSh()->isEnabled());
    QVERIFY(!w.btnSave()->isEnabled());
    QCOMPARE(stockCount("B2410", "黑色", "L"), Money::fromInt(10));
    // A new bill in the same window.
    w.btnAddClick();
    QVERIFY(w.cell(0, C::ColSpCode).isEmpty());
    QVERIFY(w.findChild<QLineEdit *>(QStringLiteral("edtCode"))->text() != code);
}

void TstBillWindows::handlerCodeStored_data()
{
    // Three cases: a code picked while two employees share the name, a typed name held by one
    // employee, and a typed name held by two.
    QTest::addColumn<QString>("pickedCode"); // empty: the name is put in the field directly
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    QTest::newRow("picked, name shared") << "Y009" << "林小姐" << "Y009";
    QTest::newRow("not picked, one employee of the name") << "" << "王建国" << "Y002";
    QTest::newRow("not picked, name shared") << "" << "林小姐" << "";
}

// The bill stores the code the picker returned, not one looked up by the name; a name that
// came another way gets a code only when one employee has it. Opened again and changed, the
// bill keeps its code.
void TstBillWindows::handlerCodeStored()
{
    QFETCH(QString, pickedCode);
    QFETCH(QString, name);
    QFETCH(QString, stored);
    // A second 林小姐 beside Y001.
    Db::exec(dm().ADOCon(), QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName, EmpState) VALUES ('Y009', '林小姐', '在职')"));
    ScriptedPrompter p;
    QString code;
    {
        TfrmCKJHBill w(testServices());
        w.AddRecord();
        fillTradeHeader(w);
        if (pickedCode.isEmpty()) {
            w.edtEmp()->setText(name);
        } else {
            // The picker captures the row's code and name by value, so it returns exactly what
            // this data row asks for.
            testServices().pickers.employee = [=](QWidget *) { return Employees::Handler{pickedCode, name}; };
            w.selectEmployee();
        }
        QCOMPARE(w.edtEmp()->text(), name);
        w.FillSpToGrid_SN(QStringLiteral("B24100103"));
        w.btnSaveClick();
        QCOMPARE(p.lastText(), QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。"));
        code = w.findChild<QLineEdit *>(QStringLiteral("edtCode"))->text();
    }
    std::optional<BillStore::Bill> b = BillStore::load(dm().ADOCon(), BillKind::CKJH, code);
    QCOMPARE(b->header.man, name);
    // With a shared name typed in, the stored code is empty rather than one of the two employees'
    // codes.
    QCOMPARE(b->header.manCode, stored);
    {
        TfrmCKJHBill w(testServices());
        // Reopening, changing the quantity and saving again must leave manCode as it was first
        // stored.
        w.EditRecord(code);
        QCOMPARE(w.edtEmp()->text(), name);
        w.setCell(0, C::ColQty, QStringLiteral("3"));
        w.btnSaveClick();
    }
    b = BillStore::load(dm().ADOCon(), BillKind::CKJH, code);
    // value(0) returns a default line when there is none, so a lost line fails the comparison
    // instead of reading past the end.
    QCOMPARE(b->lines.value(0).qty, Money::fromInt(3));
    QCOMPARE(b->header.manCode, stored);
}

void TstBillWindows::partnerDiscountAndPicker()
{
    // G002 is given a CusPrice that shows up below as the discount 0.9 on lines added after it is
    // chosen.
    Db::exec(dm().ADOCon(), QStringLiteral("UPDATE ZlCustom SET CusPrice = ? WHERE CusCode = 'G002'"),
             {Db::money(dm().ADOCon(), Money::fromUnits(9000))});
    TfrmCKJHBill w(testServices());
    w.AddRecord();
    // This line is scanned before any partner is chosen, so it keeps the discount 1.
    w.FillSpToGrid_SN(QStringLiteral("A23010101"));
    testServices().pickers.partner = [](QWidget *) { return QStringLiteral("G002)苏州丝绸织造有限公司"); };
    w.selectPartner();
    // Lines added afterwards take the partner's discount; earlier ones keep theirs.
    testServices().pickers.goods = [](QWidget *, PriceSide side) -> std::optional<GoodsPick> {
        if (side != PriceSide::Purchase)
            return std::nullopt;
        GoodsPick g;
        g.code = QStringLiteral("A2310");
        g.name = QStringLiteral("纯棉圆领T恤");
        g.kg = QStringLiteral("常规款");
        g.dw = QStringLiteral("件");
        g.price = Money::fromInt(28);
        g.outPrice = Money::fromInt(45);
        GoodsPickLine a, b;
        a.color = b.color = QStringLiteral("白色");
        a.size = QStringLiteral("S");
        a.quantity = 5;
        b.size = QStringLiteral("M");
        b.quantity = 6;
        g.lines = {a, b};
        return g;
    };
    // Picked lines go in from the current row: size S at row 1 and size M at row 2.
    w.strGrid()->setCurrentCell(1, C::ColSpCode);
    w.selectGoods();
    QCOMPARE(w.cell(0, C::ColJK), QStringLiteral("1"));
    QCOMPARE(w.cell(1, C::ColJK), QStringLiteral("0.9"));
    QCOMPARE(w.cell(2, C::ColSize), QStringLiteral("M"));
    QCOMPARE(w.cell(2, C::ColQty), QStringLiteral("6"));
    // 28 × 0.9 = 25.20 each, and 6 × 25.20 = 151.20.
    QCOMPARE(w.cell(2, C::ColJKPrice), QStringLiteral("25.20"));
    QCOMPARE(w.cell(2, C::ColMoney), QStringLiteral("151.20"));
}

void TstBillWindows::changeKeepsUnsavedDeletionsOut()
{
    ScriptedPrompter p;
    QString code;
    {
        TfrmCKJHBill w(testServices());
        w.AddRecord();
        fillTradeHeader(w);
        w.FillSpToGrid_SN(QStringLiteral("A23010101"));
        w.FillSpToGrid_SN(QStringLiteral("A23010102"));
        w.FillSpToGrid_SN(QStringLiteral("A23010103"));
        w.btnSaveClick();
        code = w.findChild<QLineEdit *>(QStringLiteral("edtCode"))->text();
    }
    {
        TfrmCKJHBill w(testServices());
        w.EditRecord(code);
        QCOMPARE(w.windowTitle(), QStringLiteral("编辑采购入库单"));
        QCOMPARE(w.cell(2, C::ColSize), QStringLiteral("L"));
        // Rows past the three stored lines are still numbered, so row 3 shows "4".
        QCOMPARE(w.cell(3, C::ColNo), QStringLiteral("4"));
        w.strGrid()->setCurrentCell(1, C::ColSpCode);
        p.answers = {true};
        w.mmDelClick();
        // The delete is answered yes; the L line moves up from row 2 to row 1.
        QCOMPARE(w.cell(1, C::ColSize), QStringLiteral("L"));
        // Closed without saving: the stored bill still has all three lines.
    }
    // The window was closed without saving, so the deletion never reaches the store.
    QCOMPARE(BillStore::load(dm().ADOCon(), BillKind::CKJH, code)->lines.size(), 3);
    {
        TfrmCKJHBill w(testServices());
        w.EditRecord(code);
        w.strGrid()->setCurrentCell(1, C::ColSpCode);
        p.answers = {true};
        w.mmDelClick();
        w.btnSaveClick();
        QCOMPARE(p.lastText(), QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。"));
    }
    const std::optional<BillStore::Bill> b = BillStore::load(dm().ADOCon(), BillKind::CKJH, code);
    QCOMPARE(b->lines.size(), 2);
    QCOMPARE(b->lines[1].sh, 3); // line numbers stay with their lines
    {
        TfrmCKJHBill w(testServices());
        // A bill opened only for viewing hides Save and 审核, and its grid accepts no edits.
        w.ViewRecord(code);
        QVERIFY(w.btnSave()->isHidden());
        QVERIFY(w.btnSh()->isHidden());
        QCOMPARE(w.strGrid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    }
}

void TstBillWindows::listRules()
{
    const QSqlDatabase db = dm().ADOCon();
    const QString code = BillFixtures::storeReceipt(QStringLiteral("宁波时尚服装批发部"));
    ScriptedPrompter p;
    TfrmCKJH w(testServices());
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("采购入库单管理"));
    QCOMPARE(w.grid()->model()->rowCount(), 1);
    // QTRY_COMPARE polls until the list's BillMoney total equals 100 or the timeout runs out.
    QTRY_COMPARE(w.grid()->model()->total(QStringLiteral("BillMoney")), Money::fromInt(100));
    w.grid()->setCurrentRow(0);
    w.runCommand(CommandId::ListUnconfirm);
    QCOMPARE(p.lastText(), QStringLiteral("单据已经处于未审核状态，不需再执行此操作。"));
    w.runCommand(CommandId::ListConfirm);
    QCOMPARE(p.lastText(), QStringLiteral("单据审核成功。"));
    // Confirming from the list posts the receipt's two pieces to stock.
    QCOMPARE(stockCount("A2301", "黑色", "S"), Money::fromInt(2));
    // Row 0 is selected again before the commands that follow each state change.
    w.grid()->setCurrentRow(0);
    w.runCommand(CommandId::ListConfirm);
    QCOMPARE(p.lastText(), QStringLiteral("单据已经处于审核状态，不需再执行此操作。"));
    w.runCommand(CommandId::ListEdit);
    QCOMPARE(p.lastText(), QStringLiteral("已审核单据不能修改，请去审后再修改。"));
    w.runCommand(CommandId::ListDelete);
    QCOMPARE(p.lastText(), QStringLiteral("已审核的单据不能删除，请去审后再删除。"));
    // A payment line keeps it confirmed.
    Db::exec(db, QStringLiteral("INSERT INTO JHFK_2 (BillCode, SH, BusBillCode) VALUES ('FK.1', 1, ?)"), {code});
    w.runCommand(CommandId::ListUnconfirm);
    QCOMPARE(p.lastText(), QStringLiteral("单据去审失败，已发生付款记录，此单据不能去审。"));
    Db::exec(db, QStringLiteral("DELETE FROM JHFK_2"));
    w.grid()->setCurrentRow(0);
    w.runCommand(CommandId::ListUnconfirm);
    QCOMPARE(p.lastText(), QStringLiteral("单据去审成功。"));
    // 去审 takes the two pieces back out, leaving the count at zero.
    QCOMPARE(stockCount("A2301", "黑色", "S"), Money());
    w.grid()->setCurrentRow(0);
    p.answers = {true};
    w.runCommand(CommandId::ListDelete);
    // With the answer yes, the question is the second-last message and the result is the last.
    QCOMPARE(p.shown[p.shown.size() - 2].text, QStringLiteral("是否真的要删除当前选中的采购入库单？"));
    QCOMPARE(p.lastText(), QStringLiteral("已成功删除本张单据信息。"));
    QCOMPARE(w.grid()->model()->rowCount(), 0);
    // Deleting the bill also removes its lines from CKJH_2.
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CKJH_2")).toInt(), 0);
    // With no rows left, ListEdit reports that there are no records instead of opening a window.
    w.runCommand(CommandId::ListEdit);
    QCOMPARE(p.lastText(), QStringLiteral("当前没有采购入库单记录。"));
    // A list whose bill window is not built yet says so.
    TfrmSPRK stockIn(testServices());
    stockIn.show();
    stockIn.runCommand(CommandId::ListAdd);
    QVERIFY(p.lastText().contains(QStringLiteral("建设中")));
}

void TstBillWindows::salesAndReturns()
{
    const QSqlDatabase db = dm().ADOCon();
    // K001's CusPrice shows up below as the customer discount 0.95 on the sale line.
    Db::exec(db, QStringLiteral("UPDATE ZlCustom SET CusPrice = ? WHERE CusCode = 'K001'"),
             {Db::money(db, Money::fromUnits(9500))});
    ScriptedPrompter p;
    testServices().pickers.partner = [](QWidget *) { return QStringLiteral("K001)宁波时尚服装批发部"); };
    {
        TfrmSXCHBill w(testServices());
        w.AddRecord();
        QCOMPARE(w.windowTitle(), QStringLiteral("新建销售出货单"));
        // The first save runs with no handler; its message is not checked.
        w.btnSaveClick();
        w.edtEmp()->setText(QStringLiteral("刘小军"));
        p.clear();
        w.btnSaveClick();
        // For sales, the customer is checked before the warehouse, and each check has its own
        // wording.
        QCOMPARE(p.texts().first(), QStringLiteral("请选择销售出库客户。"));
        w.selectPartner();
        p.clear();
        w.btnSaveClick();
        QCOMPARE(p.texts().first(), QStringLiteral("请选择出库仓库。"));
        w.cbbInStock()->setCurrentIndex(0);
        // Sales propose the wholesale price and the customer's discount.
        w.FillSpToGrid_SN(QStringLiteral("A23010101"));
        QCOMPARE(w.cell(0, C::ColPrice), QStringLiteral("129"));
        QCOMPARE(w.cell(0, C::ColJK), QStringLiteral("0.95"));
        // The wholesale price 129 × 0.95 = 122.55.
        QCOMPARE(w.cell(0, C::ColJKPrice), QStringLiteral("122.55"));
        w.btnSaveClick();
        w.btnShClick();
        QCOMPARE(p.lastText(), QStringLiteral("单据审核入账成功"));
    }
    // A sale lowers the count only.
    const StockRebuild::Totals t = StockRebuild::stored(db).value(
        {1, QStringLiteral("A2301"), QStringLiteral("黑色"), QStringLiteral("S")});
    // One piece sold from no stock leaves the count at -1, while cosQty stays zero.
    QCOMPARE(t.count, Money::fromInt(-1));
    QCOMPARE(t.cosQty, Money());
    {
        TfrmSXTHBill w(testServices());
        w.AddRecord();
        QCOMPARE(w.windowTitle(), QStringLiteral("新建销售退货单"));
        w.edtEmp()->setText(QStringLiteral("刘小军"));
        p.clear();
        w.btnSaveClick();
        // A sales return asks for the customer with its own message, not the sales wording.
        QCOMPARE(p.texts().first(), QStringLiteral("请选择销退的客户名称。"));
    }
}

void TstBillWindows::longBillKeepsEveryLine()
{
    // A bill of more lines than the grid starts with keeps all of them through a change.
    BillStore::Header h;
    h.date = QDate::currentDate();
    h.man = QStringLiteral("林小姐");
    h.ckId = 1;
    h.unitCode = QStringLiteral("G001");
    h.unitName = QStringLiteral("广州锦绣服饰厂");
    QList<BillStore::Line> lines;
    // Fifty-five lines priced 1 to 55, one piece each at discount 1, so billMoney adds up to 1 + …
    // + 55 = 1540.
    for (int i = 1; i <= 55; ++i) {
        BillStore::Line l;
        l.sh = i;
        l.spCode = QStringLiteral("A2301");
        l.spName = QStringLiteral("碎花雪纺连衣裙");
        l.color = QStringLiteral("黑色");
        l.size = QStringLiteral("S");
        l.qty = Money::fromInt(1);
        l.price = Money::fromInt(i);
        l.jk = Money::fromInt(1);
        l.jkPrice = l.price;
        l.money = l.price;
        h.billMoney += l.money;
        lines << l;
    }
    const QString code = BillStore::saveNew(dm().ADOCon(), BillKind::CKJH, h, lines, QStringLiteral("x"));
    ScriptedPrompter p;
    {
        TfrmCKJHBill w(testServices());
        w.EditRecord(code);
        // Index 54 holds the 55th line at price 55, so the window loaded rows beyond the 50 the
        // grid starts with.
        QCOMPARE(w.cell(54, C::ColPrice), QStringLiteral("55"));
        w.btnSaveClick();
        QCOMPARE(p.lastText(), QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。"));
    }
    // The save from the window wrote back all 55 lines, not only the first 50.
    QCOMPARE(BillStore::load(dm().ADOCon(), BillKind::CKJH, code)->lines.size(), 55);
}

// The code a new bill shows is the next one the drawer would hand out, taken by nobody: the
// day's deleted last bill keeps its number, and when another workstation saves meanwhile it
// takes the code shown, so the save stores the one after and the window shows that.
void TstBillWindows::shownCodeIsAPeek()
{
    ScriptedPrompter p;
    const QString deleted = BillFixtures::storeReceipt();
    // Deleting the day's last receipt does not free its number: the new window shows the code
    // after it.
    QVERIFY(BillStore::remove(dm().ADOCon(), BillKind::CKJH, deleted));
    TfrmCKJHBill w(testServices());
    w.AddRecord();
    w.show();
    auto *code = w.findChild<QLineEdit *>(QStringLiteral("edtCode"));
    const QString shown = code->text();
    QCOMPARE(shown, following(deleted));
    // Showing it took nothing: a second window shows the same code.
    {
        TfrmCKJHBill second(testServices());
        second.AddRecord();
        QCOMPARE(second.findChild<QLineEdit *>(QStringLiteral("edtCode"))->text(), shown);
    }
    // Another workstation stores a bill first, and gets the code this window shows.
    {
        // A second connection to the same database plays the other workstation. Its saveNew with
        // no lines takes the code the window is showing.
        const QSqlDatabase other = Db::open(QStringLiteral("other"), Db::specOf(dm().ADOCon()));
        BillStore::Header h;
        h.date = QDate::currentDate();
        h.man = QStringLiteral("王");
        h.ckId = 1;
        QCOMPARE(BillStore::saveNew(other, BillKind::CKJH, h, {}, QStringLiteral("x")), shown);
    }
    // The connection is closed only after the block ends, when `other` no longer holds it.
    Db::close(QStringLiteral("other"));
    fillTradeHeader(w);
    w.FillSpToGrid_SN(QStringLiteral("B24100103"));
    // A real mouse click on Save goes through the same path a clerk uses.
    QTest::mouseClick(w.btnSave(), Qt::LeftButton);
    QCOMPARE(p.lastText(), QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。"));
    // The shown code was taken meanwhile, so the save stored the one after it and the field now
    // shows that code.
    QCOMPARE(code->text(), following(shown));
    const std::optional<BillStore::Bill> stored = BillStore::load(dm().ADOCon(), BillKind::CKJH, code->text());
    QVERIFY(stored);
    QCOMPARE(stored->lines.size(), 1);
}

QTEST_MAIN(TstBillWindows)
#include "tst_billwindows.moc"
