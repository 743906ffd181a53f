// The other stock-in, other stock-out, warehouse transfer and stocktake windows clicked
// through: the checks before saving in their order, saving, confirming and what each does to
// stock, reopening a stored bill, and the Enter walk through the grid.
#include "testservices.h"
#include "core/app/appstate.h"
#include "core/bills/billconfirm.h"
#include "core/bills/billstore.h"
#include "core/bills/stockposting.h"
#include "core/bills/stockrebuild.h"
#include "core/data/accountsets.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/common/services.h"
#include "ui/bills/tfrmstockbill.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using C = TfrmStockBill;

// Reads the stored totals for one warehouse, code, colour and size. A key with no stored row
// yields value()'s default, which the tests check with isZero(). Call it again after each posting
// or confirmation to see the new state.
StockRebuild::Totals stock(int stockId, const char *code, const char *color, const char *size)
{
    return StockRebuild::stored(dm().ADOCon())
        .value({stockId, QString::fromUtf8(code), QString::fromUtf8(color), QString::fromUtf8(size)});
}

QString codeOf(const TfrmStockBill &w)
{
    // The bill code as the window shows it. Saving and reopening use it to find the stored bill.
    return w.findChild<QLineEdit *>(QStringLiteral("edtCode"))->text();
}

// The first message a save shows.
QString saveMessage(ScriptedPrompter &p, TfrmStockBill &w)
{
    // Clearing first makes first() the save's own message and not an earlier one. An empty string
    // means the save showed nothing.
    p.clear();
    w.btnSaveClick();
    return p.shown.isEmpty() ? QString() : p.shown.first().text;
}

// The goods picker's answer: one code in black, size S with 5 and size M with 6, purchase price 85
// and selling price 129. selectGoods puts the S line and then the M line into the grid, one row
// each.
GoodsPick blackShirts()
{
    GoodsPick g;
    g.code = QStringLiteral("A2301");
    g.name = QStringLiteral("衬衫");
    g.kg = QStringLiteral("常规款");
    g.dw = QStringLiteral("件");
    g.price = Money::fromInt(85);
    g.outPrice = Money::fromInt(129);
    GoodsPickLine s, m;
    s.color = m.color = QStringLiteral("黑色");
    s.size = QStringLiteral("S");
    m.size = QStringLiteral("M");
    s.quantity = 5;
    m.quantity = 6;
    g.lines = {s, m};
    return g;
}

// The exact texts that a successful save and a successful confirmation show; the tests compare
// whole strings.
const QString Saved = QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。");
const QString Confirmed = QStringLiteral("单据审核入账成功");

} // namespace

class TstStockBills : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Each test gets a fresh demo database with admin logged in. Bills are not run modally, so
        // the test can drive them directly.
        m_home = std::make_unique<TestHome>();
        QString error;
        QVERIFY(TestDb::installDemo(appState().dataPath(), QStringLiteral("qz-v.pwd"), &error));
        dm().DataModuleCreate();
        appState().CurUserCode = QStringLiteral("admin");
        appState().CurUserName = QStringLiteral("系统管理员");
        TfrmStockBill::runModal() = false;
        // Pickers are reset because earlier tests install lambdas that capture locals of their
        // own.
        testServices().pickers.partner = nullptr;
        testServices().pickers.employee = nullptr;
        testServices().pickers.goods = nullptr;
    }
    void cleanup()
    {
        // The connection is closed before the home it lives in is removed.
        dm().close();
        m_home.reset();
    }

    void stockInChecksSaveAndConfirm();
    void stockOutLowersCountOnly();
    void transferMovesBetweenWarehouses();
    void stocktakePostsTheDifference();
    void stocktakeRefusesAVariantTwice();
    void reopenedBillsKeepNoteAndRemark();
    void enterWalksTheColumns();

private:
    std::unique_ptr<TestHome> m_home;
};

void TstStockBills::stockInChecksSaveAndConfirm()
{
    ScriptedPrompter p;
    TfrmSPRKBill w(testServices());
    w.AddRecord();
    // A new stock-in has its title, the RK. code prefix, a zero total and 11 grid columns.
    QCOMPARE(w.windowTitle(), QStringLiteral("新建其它入库单"));
    QVERIFY(codeOf(w).startsWith(QStringLiteral("RK.")));
    QCOMPARE(w.edtMoney()->text(), QStringLiteral("0.00"));
    QCOMPARE(w.strGrid()->columnCount(), 11);
    QCOMPARE(w.strGrid()->model()->headerData(C::ColMoney, Qt::Horizontal).toString(), QStringLiteral("金额"));
    QCOMPARE(w.cbbType()->objectName(), QStringLiteral("cbbRkType"));
    QVERIFY(w.cbbType()->findText(QStringLiteral("赠送")) >= 0);

    const QString code = codeOf(w);
    // The code is cleared so that the first check can be seen; it is restored afterwards.
    w.findChild<QLineEdit *>(QStringLiteral("edtCode"))->clear();
    // The checks run in a fixed order and each failing save shows one message: code, handler,
    // warehouse, type, then the grid. Fixing each field moves the save on to the next check.
    QCOMPARE(saveMessage(p, w), QStringLiteral("单据编号不能为空。"));
    QCOMPARE(p.shown.first().title, QStringLiteral("系统警告"));
    w.findChild<QLineEdit *>(QStringLiteral("edtCode"))->setText(code);
    QCOMPARE(saveMessage(p, w), QStringLiteral("请选择经手人。"));
    w.edtEmp()->setText(QStringLiteral("林小姐"));
    QCOMPARE(saveMessage(p, w), QStringLiteral("请选择入库仓库。"));
    w.cbbInStock()->setCurrentIndex(0);
    QCOMPARE(saveMessage(p, w), QStringLiteral("请选择入库类型。"));
    w.cbbType()->setCurrentIndex(w.cbbType()->findText(QStringLiteral("赠送")));
    QCOMPARE(saveMessage(p, w), QStringLiteral("表格中的商品资料填写不完整。如：颜色、尺码、数量等。"));
    // A failed check shows exactly one message and stops there.
    QVERIFY(p.shown.size() == 1);

    // A stock-in proposes the purchase price; amount = quantity x price.
    w.FillSpToGrid_SN(QStringLiteral("A23010101"));
    // Scanning the barcode adds row 0 with quantity 1 and the goods' purchase price of 85.
    QCOMPARE(w.cell(0, C::ColQty), QStringLiteral("1"));
    QCOMPARE(w.cell(0, C::ColPrice), QStringLiteral("85"));
    w.setCell(0, C::ColQty, QStringLiteral("5"));
    w.setCell(0, C::ColPrice, QStringLiteral("20"));
    // 5 × 20 gives 100.00 on the line, and the header total follows it.
    QCOMPARE(w.cell(0, C::ColMoney), QStringLiteral("100.00"));
    QCOMPARE(w.edtMoney()->text(), QStringLiteral("100.00"));
    // An empty colour makes the row incomplete again.
    w.setCell(0, C::ColColor, QString());
    QCOMPARE(saveMessage(p, w), QStringLiteral("表格中的商品资料填写不完整。如：颜色、尺码、数量等。"));
    w.setCell(0, C::ColColor, QStringLiteral("黑色"));
    // "." is not a number. The message names the row counting from 1, and the column.
    w.setCell(0, C::ColQty, QStringLiteral("."));
    QCOMPARE(saveMessage(p, w), QStringLiteral("第1行的“数量”不是有效的数字，请重新输入。"));
    w.setCell(0, C::ColQty, QStringLiteral("5"));
    w.edtNote()->setText(QStringLiteral("客户赠送样衣"));
    w.edtRemark()->setText(QStringLiteral("月底盘点前入库"));

    // A confirmation before any save is refused.
    w.btnShClick();
    QCOMPARE(p.lastText(), QStringLiteral("单据未保存，不能执行审核过程。"));
    QCOMPARE(saveMessage(p, w), Saved);
    QVERIFY(w.btnAdd()->isEnabled());
    // Saved once: saving again changes that bill, it does not store a second one.
    QVERIFY(w.btnSave()->isEnabled());
    QCOMPARE(saveMessage(p, w), Saved);
    // One row in SPRK proves that the second save updated the first bill.
    QCOMPARE(Db::scalar(dm().ADOCon(), QStringLiteral("SELECT COUNT(*) FROM SPRK")).toInt(), 1);

    const std::optional<BillStore::Bill> b = BillStore::load(dm().ADOCon(), BillKind::SPRK, codeOf(w));
    QVERIFY(b);
    QCOMPARE(b->header.man, QStringLiteral("林小姐"));
    QCOMPARE(b->header.ckId, 1);
    QCOMPARE(b->header.inOutType, QStringLiteral("赠送"));
    QCOMPARE(b->header.note, QStringLiteral("客户赠送样衣"));
    QCOMPARE(b->header.remark, QStringLiteral("月底盘点前入库"));
    QCOMPARE(b->header.billMoney, Money::fromInt(100));
    QCOMPARE(b->lines.size(), 1);
    QCOMPARE(b->lines[0].qty, Money::fromInt(5));
    QCOMPARE(b->lines[0].price, Money::fromInt(20));
    QCOMPARE(b->lines[0].money, Money::fromInt(100));
    // A saved but unconfirmed bill leaves stock untouched.
    QVERIFY(stock(1, "A2301", "黑色", "S").isZero());

    p.clear();
    w.btnShClick();
    QCOMPARE(p.lastText(), Confirmed);
    // Once a bill is confirmed, its confirm button is disabled.
    QVERIFY(!w.btnSh()->isEnabled());
    // Count and cost pool both rise.
    const StockRebuild::Totals t = stock(1, "A2301", "黑色", "S");
    // Count and cost quantity rise by 5, and the cost money rises by 5 × 20 = 100.
    QCOMPARE(t.count, Money::fromInt(5));
    QCOMPARE(t.cosQty, Money::fromInt(5));
    QCOMPARE(t.money, Money::fromInt(100));
    // The stored totals equal those recomputed from the bills, so the confirmation posted
    // consistently.
    QVERIFY(StockRebuild::differences(StockRebuild::compute(dm().ADOCon()),
                                      StockRebuild::stored(dm().ADOCon())).isEmpty());
}

void TstStockBills::stockOutLowersCountOnly()
{
    const QSqlDatabase db = dm().ADOCon();
    // Five pieces costing 100 are put into warehouse 1 first, so there is stock to take out.
    StockPosting::post(db, 1, QStringLiteral("A2301"), QStringLiteral("黑色"), QStringLiteral("S"),
                       Money::fromInt(5), Money::fromInt(5), Money::fromInt(100));
    ScriptedPrompter p;
    TfrmSPCKBill w(testServices());
    w.AddRecord();
    QCOMPARE(w.windowTitle(), QStringLiteral("新建其它出库单"));
    QVERIFY(codeOf(w).startsWith(QStringLiteral("CK.")));
    QCOMPARE(w.cbbType()->objectName(), QStringLiteral("cbbCKType"));
    // The total box is read-only on a stock-out.
    QVERIFY(w.edtMoney()->isReadOnly());
    QCOMPARE(saveMessage(p, w), QStringLiteral("请选择经手人。"));
    w.edtEmp()->setText(QStringLiteral("刘小军"));
    QCOMPARE(saveMessage(p, w), QStringLiteral("请选择出库的仓库。"));
    w.cbbInStock()->setCurrentIndex(0);
    QCOMPARE(saveMessage(p, w), QStringLiteral("请选择出库类型。"));
    w.cbbType()->setCurrentIndex(w.cbbType()->findText(QStringLiteral("报损")));
    QCOMPARE(saveMessage(p, w), QStringLiteral("表格中的商品资料填写不完整。如：颜色、尺码、数量等。"));
    // A stock-out proposes the wholesale price.
    w.FillSpToGrid_SN(QStringLiteral("A23010101"));
    // A second scan of the same barcode raises row 0 to 2 instead of adding a row.
    w.FillSpToGrid_SN(QStringLiteral("A23010101"));
    QCOMPARE(w.cell(0, C::ColQty), QStringLiteral("2"));
    QCOMPARE(w.cell(0, C::ColPrice), QStringLiteral("129"));
    // 2 × 129 = 258.00.
    QCOMPARE(w.cell(0, C::ColMoney), QStringLiteral("258.00"));
    QCOMPARE(w.edtMoney()->text(), QStringLiteral("258.00"));
    QCOMPARE(saveMessage(p, w), Saved);
    p.clear();
    w.btnShClick();
    QCOMPARE(p.lastText(), Confirmed);
    const StockRebuild::Totals t = stock(1, "A2301", "黑色", "S");
    // The count falls from 5 to 3, while the cost quantity and money stay at 5 and 100.
    QCOMPARE(t.count, Money::fromInt(3));
    QCOMPARE(t.cosQty, Money::fromInt(5));
    QCOMPARE(t.money, Money::fromInt(100));

    // A bill that is gone by the time it is confirmed says so in this window's words.
    TfrmSPCKBill gone(testServices());
    gone.AddRecord();
    gone.edtEmp()->setText(QStringLiteral("刘小军"));
    gone.cbbInStock()->setCurrentIndex(0);
    gone.cbbType()->setCurrentIndex(0);
    gone.FillSpToGrid_SN(QStringLiteral("A23010101"));
    QCOMPARE(saveMessage(p, gone), Saved);
    // The stored bill is removed behind the open window before it is confirmed.
    QVERIFY(BillStore::remove(db, BillKind::SPCK, codeOf(gone)));
    p.clear();
    gone.btnShClick();
    QCOMPARE(p.texts(), QStringList({QStringLiteral("本单据尚未保存，不能执行审核操作。"),
                                     QStringLiteral("单据审核入账失败！")}));
    // The failed confirmation leaves the count at 3.
    QCOMPARE(stock(1, "A2301", "黑色", "S").count, Money::fromInt(3));
}

void TstStockBills::transferMovesBetweenWarehouses()
{
    const QSqlDatabase db = dm().ADOCon();
    // Ten pieces costing 500 are put into warehouse 1 to be sent.
    StockPosting::post(db, 1, QStringLiteral("A2301"), QStringLiteral("黑色"), QStringLiteral("S"),
                       Money::fromInt(10), Money::fromInt(10), Money::fromInt(500));
    ScriptedPrompter p;
    TfrmCKDBBill w(testServices());
    w.AddRecord();
    QCOMPARE(w.windowTitle(), QStringLiteral("新建仓库调拨单"));
    QVERIFY(codeOf(w).startsWith(QStringLiteral("DB.")));
    // A transfer has no total box and no type list; these accessors return null.
    QVERIFY(!w.edtMoney());
    QVERIFY(!w.cbbType());
    QCOMPARE(w.cbbInStock()->objectName(), QStringLiteral("cbbInCK"));
    QCOMPARE(w.cbbOutCK()->objectName(), QStringLiteral("cbbOutCK"));
    // A warehouse added while the window is open is offered when the list drops down.
    QCOMPARE(w.cbbOutCK()->count(), 2);
    Db::exec(db, QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES (?)"), {QStringLiteral("样品仓")});
    w.cbbOutCK()->showPopup();
    w.cbbOutCK()->hidePopup();
    QCOMPARE(w.cbbOutCK()->count(), 3);
    QVERIFY(w.cbbOutCK()->itemText(2).endsWith(QStringLiteral(")样品仓")));
    // The reloaded list has no current item, so the sending warehouse still has to be chosen.
    QCOMPARE(w.cbbOutCK()->currentIndex(), -1);
    QCOMPARE(saveMessage(p, w), QStringLiteral("请选择经手人。"));
    w.edtEmp()->setText(QStringLiteral("王建国"));
    QCOMPARE(saveMessage(p, w), QStringLiteral("请选择调入的仓库。"));
    w.cbbInStock()->setCurrentIndex(0);
    QCOMPARE(saveMessage(p, w), QStringLiteral("请选择调出的仓库。"));
    w.cbbOutCK()->setCurrentIndex(0);
    w.FillSpToGrid_SN(QStringLiteral("A23010101"));
    // The same warehouse on both sides is refused before anything is stored.
    QCOMPARE(saveMessage(p, w), QStringLiteral("调出与调入仓库相同，不能执行操作，请重新选择。"));
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CKDB")).toInt(), 0);
    // The receiving side moves to index 1 (warehouse 2); the sending side stays at warehouse 1, as
    // the load below confirms.
    w.cbbInStock()->setCurrentIndex(1);
    w.setCell(0, C::ColPrice, QString());
    // On a transfer an empty price counts as incomplete, and the message is this window's own,
    // which includes the price.
    QCOMPARE(saveMessage(p, w), QStringLiteral("表格中的商品资料填写不完整。如:颜色、尺码、数量、单价"));
    // Barcodes propose the purchase price; so does the picker, which opens as a transfer.
    w.FillSpToGrid_SN(QStringLiteral("A23010102"));
    QCOMPARE(w.cell(1, C::ColPrice), QStringLiteral("85"));
    std::optional<PriceSide> pickedAs;
    testServices().pickers.goods = [&pickedAs](QWidget *, PriceSide side) -> std::optional<GoodsPick> {
        pickedAs = side;
        return blackShirts();
    };
    // With row 2 current, the picker's S and M lines go to rows 2 and 3. The picker opens with
    // PriceSide::None, yet the price shown is 85.
    w.strGrid()->setCurrentCell(2, C::ColSpCode);
    w.selectGoods();
    QVERIFY(pickedAs == PriceSide::None);
    QCOMPARE(w.cell(3, C::ColPrice), QStringLiteral("85"));
    QCOMPARE(w.cell(3, C::ColQty), QStringLiteral("6"));
    // Each delete asks first, so three yes answers remove row 1 three times. That takes away rows
    // 1 to 3 and leaves only row 0.
    p.answers = {true, true, true};
    for (int i = 0; i < 3; ++i) {
        w.strGrid()->setCurrentCell(1, C::ColSpCode);
        w.mmDelClick();
    }
    QCOMPARE(w.cell(1, C::ColSpCode), QString());
    w.setCell(0, C::ColQty, QStringLiteral("3"));
    w.setCell(0, C::ColPrice, QStringLiteral("40"));
    // 3 × 40 = 120.00.
    QCOMPARE(w.cell(0, C::ColMoney), QStringLiteral("120.00"));
    // On a transfer the remark box is what the header stores as note.
    w.edtRemark()->setText(QStringLiteral("补门店货"));
    QCOMPARE(saveMessage(p, w), Saved);
    const std::optional<BillStore::Bill> b = BillStore::load(db, BillKind::CKDB, codeOf(w));
    QVERIFY(b);
    QCOMPARE(b->header.outCk, 1);
    QCOMPARE(b->header.outCkName, QStringLiteral("总仓"));
    QCOMPARE(b->header.inCk, 2);
    QCOMPARE(b->header.inCkName, QStringLiteral("门店"));
    QCOMPARE(b->header.note, QStringLiteral("补门店货"));
    QCOMPARE(b->lines.size(), 1);
    p.clear();
    w.btnShClick();
    QCOMPARE(p.lastText(), Confirmed);
    // The sending warehouse loses the count only; the receiving one gains count and cost pool.
    const StockRebuild::Totals from = stock(1, "A2301", "黑色", "S");
    // The sending warehouse's count falls from 10 to 7, while its cost quantity and money stay at
    // 10 and 500.
    QCOMPARE(from.count, Money::fromInt(7));
    QCOMPARE(from.cosQty, Money::fromInt(10));
    QCOMPARE(from.money, Money::fromInt(500));
    const StockRebuild::Totals to = stock(2, "A2301", "黑色", "S");
    // The receiving warehouse gains 3 pieces at the bill's price: 3 × 40 = 120.
    QCOMPARE(to.count, Money::fromInt(3));
    QCOMPARE(to.cosQty, Money::fromInt(3));
    QCOMPARE(to.money, Money::fromInt(120));
    // Cancelling the confirmation puts both back.
    QCOMPARE(BillConfirm::cancel(db, BillKind::CKDB, codeOf(w), QStringLiteral("x")).status,
             BillConfirm::Status::Ok);
    QCOMPARE(stock(1, "A2301", "黑色", "S").count, Money::fromInt(10));
    QVERIFY(stock(2, "A2301", "黑色", "S").isZero());
}

void TstStockBills::stocktakePostsTheDifference()
{
    const QSqlDatabase db = dm().ADOCon();
    // Warehouse 1 holds 12 of S and warehouse 2 holds 4, so the recorded quantity can be seen to
    // follow the warehouse chosen.
    StockPosting::post(db, 1, QStringLiteral("A2301"), QStringLiteral("黑色"), QStringLiteral("S"),
                       Money::fromInt(12), Money::fromInt(12), Money::fromInt(600));
    StockPosting::post(db, 2, QStringLiteral("A2301"), QStringLiteral("黑色"), QStringLiteral("S"),
                       Money::fromInt(4), Money::fromInt(4), Money::fromInt(200));
    // Differences are shown in the count format.
    appState().CountFormat = QStringLiteral("0.00");
    ScriptedPrompter p;
    TfrmKCPDBill w(testServices());
    w.AddRecord();
    QCOMPARE(w.windowTitle(), QStringLiteral("新建商品盘点单"));
    QVERIFY(codeOf(w).startsWith(QStringLiteral("PD.")));
    // A stocktake has no barcode box and no scan button.
    QVERIFY(!w.edtSn());
    QVERIFY(!w.findChild<QWidget *>(QStringLiteral("btnScan")));
    QCOMPARE(w.strGrid()->model()->headerData(C::ColPDQty, Qt::Horizontal).toString(), QStringLiteral("实际库存"));
    QCOMPARE(w.strGrid()->model()->headerData(C::ColSysQty, Qt::Horizontal).toString(), QStringLiteral("系统库存"));
    QCOMPARE(w.strGrid()->model()->headerData(C::ColDiff, Qt::Horizontal).toString(), QStringLiteral("损溢数量"));
    // The recorded quantity is read-only and the counted quantity is editable.
    QVERIFY(!(w.strGrid()->cellIndex(0, C::ColSysQty).flags() & Qt::ItemIsEditable));
    QVERIFY(w.strGrid()->cellIndex(0, C::ColPDQty).flags() & Qt::ItemIsEditable);
    std::optional<PriceSide> pickedAs;
    testServices().pickers.goods = [&pickedAs](QWidget *, PriceSide side) -> std::optional<GoodsPick> {
        pickedAs = side;
        return blackShirts();
    };
    // Goods need the warehouse first: its stock is what the count is held against.
    p.clear();
    // Before a warehouse is chosen, picking goods only warns, and the picker is never opened.
    w.selectGoods();
    QCOMPARE(p.texts(), QStringList{QStringLiteral("请选择待盘点的仓库。")});
    QVERIFY(!pickedAs);

    QCOMPARE(saveMessage(p, w), QStringLiteral("请选择经手人。"));
    w.edtEmp()->setText(QStringLiteral("王建国"));
    QCOMPARE(saveMessage(p, w), QStringLiteral("请选择盘点的仓库。"));
    w.cbbInStock()->setCurrentIndex(0);
    QCOMPARE(saveMessage(p, w), QStringLiteral("表格中的商品资料填写不完整。如：颜色、尺码、数量等"));
    w.selectGoods();
    QVERIFY(pickedAs == PriceSide::None);
    // The recorded quantity is read from stock; the picker's quantity is not a count.
    QCOMPARE(w.cell(0, C::ColSysQty), QStringLiteral("12"));
    // Row 0 (S) reads 12 from warehouse 1 and row 1 (M) reads 0 because M has no stock there. The
    // counted cell stays empty.
    QCOMPARE(w.cell(1, C::ColSysQty), QStringLiteral("0"));
    QCOMPARE(w.cell(0, C::ColPDQty), QString());
    QCOMPARE(saveMessage(p, w), QStringLiteral("表格中的商品资料填写不完整。如：颜色、尺码、数量等"));
    w.setCell(0, C::ColPDQty, QStringLiteral("10"));
    w.setCell(1, C::ColPDQty, QStringLiteral("3"));
    // The difference is counted minus recorded: 10 − 12 = −2.00 and 3 − 0 = 3.00, shown in the
    // count format.
    QCOMPARE(w.cell(0, C::ColDiff), QStringLiteral("-2.00"));
    QCOMPARE(w.cell(1, C::ColDiff), QStringLiteral("3.00"));
    // A negative count is taken as typed.
    w.setCell(1, C::ColPDQty, QStringLiteral("-1"));
    QCOMPARE(w.cell(1, C::ColDiff), QStringLiteral("-1.00"));
    w.setCell(1, C::ColPDQty, QStringLiteral("3"));
    // Another warehouse: the recorded quantities are its own.
    w.cbbInStock()->setCurrentIndex(1);
    // In warehouse 2 the recorded quantity is 4, so 10 − 4 = 6.00. Switching back restores 12 and
    // −2.00.
    QCOMPARE(w.cell(0, C::ColSysQty), QStringLiteral("4"));
    QCOMPARE(w.cell(0, C::ColDiff), QStringLiteral("6.00"));
    w.cbbInStock()->setCurrentIndex(0);
    QCOMPARE(w.cell(0, C::ColSysQty), QStringLiteral("12"));
    QCOMPARE(w.cell(0, C::ColDiff), QStringLiteral("-2.00"));
    // No barcodes on a stocktake.
    w.FillSpToGrid_SN(QStringLiteral("A23010101"));
    // The scan is ignored and row 2 stays empty.
    QCOMPARE(w.cell(2, C::ColSpCode), QString());

    w.edtNote()->setText(QStringLiteral("季末盘点"));
    QCOMPARE(saveMessage(p, w), Saved);
    const std::optional<BillStore::Bill> b = BillStore::load(db, BillKind::KCPD, codeOf(w));
    QVERIFY(b);
    QCOMPARE(b->lines.size(), 2);
    // Each stored line keeps the counted quantity, the recorded quantity and their difference as
    // qty.
    QCOMPARE(b->lines[0].pdQty, Money::fromInt(10));
    QCOMPARE(b->lines[0].sysQty, Money::fromInt(12));
    QCOMPARE(b->lines[0].qty, Money::fromInt(-2));
    QCOMPARE(b->lines[1].qty, Money::fromInt(3));
    p.clear();
    w.btnShClick();
    QCOMPARE(p.lastText(), Confirmed);
    // The count becomes what was counted; the cost pool stays.
    const StockRebuild::Totals s = stock(1, "A2301", "黑色", "S");
    // The count becomes 12 + (−2) = 10, while the cost quantity and money stay at 12 and 600. M
    // gains 3, and warehouse 2 keeps its 4.
    QCOMPARE(s.count, Money::fromInt(10));
    QCOMPARE(s.cosQty, Money::fromInt(12));
    QCOMPARE(s.money, Money::fromInt(600));
    QCOMPARE(stock(1, "A2301", "黑色", "M").count, Money::fromInt(3));
    QCOMPARE(stock(2, "A2301", "黑色", "S").count, Money::fromInt(4));
}

void TstStockBills::stocktakeRefusesAVariantTwice()
{
    ScriptedPrompter p;
    testServices().pickers.goods = [](QWidget *, PriceSide) -> std::optional<GoodsPick> {
        return blackShirts();
    };
    TfrmKCPDBill w(testServices());
    w.AddRecord();
    w.edtEmp()->setText(QStringLiteral("王建国"));
    w.cbbInStock()->setCurrentIndex(0);
    w.selectGoods();
    // A second pick from row 2 adds S and M again as rows 2 and 3.
    w.strGrid()->setCurrentCell(2, C::ColSpCode);
    w.selectGoods();
    for (int r = 0; r < 4; ++r)
        w.setCell(r, C::ColPDQty, QStringLiteral("1"));
    // Counted twice, the difference would be posted twice.
    QCOMPARE(saveMessage(p, w), QStringLiteral("第1行与第3行是同一商品的同一颜色、尺码，请只保留一行。"));
    // Nothing is stored when the save is refused.
    QCOMPARE(Db::scalar(dm().ADOCon(), QStringLiteral("SELECT COUNT(*) FROM KCPD")).toInt(), 0);
}

void TstStockBills::reopenedBillsKeepNoteAndRemark()
{
    ScriptedPrompter p;
    QString code;
    {
        TfrmSPRKBill w(testServices());
        w.AddRecord();
        w.edtEmp()->setText(QStringLiteral("林小姐"));
        // Index 1 is warehouse 2, as the stored ckId of 2 confirms below.
        w.cbbInStock()->setCurrentIndex(1);
        w.cbbType()->setCurrentIndex(w.cbbType()->findText(QStringLiteral("报溢")));
        w.FillSpToGrid_SN(QStringLiteral("A23010101"));
        // The second barcode is the M variant, so row 1 has size M.
        w.FillSpToGrid_SN(QStringLiteral("A23010102"));
        w.edtNote()->setText(QStringLiteral("仓库找到的货"));
        w.edtRemark()->setText(QStringLiteral("已核对"));
        QCOMPARE(saveMessage(p, w), Saved);
        code = codeOf(w);
    }
    // A type taken off the list since keeps showing on the bills that carry it.
    Db::exec(dm().ADOCon(), QStringLiteral("DELETE FROM ZlInOutType WHERE ClassName = ?"),
             {QStringLiteral("报溢")});
    {
        TfrmSPRKBill w(testServices());
        w.EditRecord(code);
        QCOMPARE(w.windowTitle(), QStringLiteral("编辑其它入库单"));
        QCOMPARE(w.edtNote()->text(), QStringLiteral("仓库找到的货"));
        QCOMPARE(w.edtRemark()->text(), QStringLiteral("已核对"));
        QCOMPARE(w.cbbType()->currentText(), QStringLiteral("报溢"));
        w.cbbType()->showPopup();
        w.cbbType()->hidePopup();
        // Reloading the list by dropping it down still keeps the bill's type.
        QCOMPARE(w.cbbType()->currentText(), QStringLiteral("报溢"));
        QVERIFY(w.cbbInStock()->currentText().startsWith(QStringLiteral("2)")));
        QCOMPARE(w.cell(1, C::ColSize), QStringLiteral("M"));
        // The empty row after the two lines is numbered too.
        QCOMPARE(w.cell(2, C::ColNo), QStringLiteral("3"));
        // Two lines of 1 at the purchase price of 85 make 170.
        QCOMPARE(w.edtMoney()->text(), QStringLiteral("170"));
        QCOMPARE(saveMessage(p, w), Saved);
    }
    const std::optional<BillStore::Bill> b = BillStore::load(dm().ADOCon(), BillKind::SPRK, code);
    QCOMPARE(b->header.note, QStringLiteral("仓库找到的货"));
    QCOMPARE(b->header.remark, QStringLiteral("已核对"));
    QCOMPARE(b->header.inOutType, QStringLiteral("报溢"));
    QCOMPARE(b->header.ckId, 2);
    QCOMPARE(b->lines.size(), 2);
    QCOMPARE(b->header.billMoney, Money::fromInt(170));

    // A stocktake reopened keeps its note, remark and the recorded quantities it was taken with,
    // even when stock has moved since.
    testServices().pickers.goods = [](QWidget *, PriceSide) -> std::optional<GoodsPick> {
        return blackShirts();
    };
    {
        TfrmKCPDBill w(testServices());
        w.AddRecord();
        w.edtEmp()->setText(QStringLiteral("王建国"));
        w.cbbInStock()->setCurrentIndex(0);
        w.selectGoods();
        // No stock was posted in this test, so both recorded quantities are 0 and both differences
        // are 2.
        w.setCell(0, C::ColPDQty, QStringLiteral("2"));
        w.setCell(1, C::ColPDQty, QStringLiteral("2"));
        w.edtNote()->setText(QStringLiteral("抽盘"));
        w.edtRemark()->setText(QStringLiteral("门店交接"));
        QCOMPARE(saveMessage(p, w), Saved);
        code = codeOf(w);
    }
    // Seven pieces arrive after the stocktake is saved.
    StockPosting::post(dm().ADOCon(), 1, QStringLiteral("A2301"), QStringLiteral("黑色"),
                       QStringLiteral("S"), Money::fromInt(7), Money(), Money());
    {
        TfrmKCPDBill w(testServices());
        w.EditRecord(code);
        QCOMPARE(w.windowTitle(), QStringLiteral("编辑商品盘点单"));
        QCOMPARE(w.edtNote()->text(), QStringLiteral("抽盘"));
        QCOMPARE(w.edtRemark()->text(), QStringLiteral("门店交接"));
        // The reopened bill shows the recorded quantity it was saved with, 0, and not the 7 posted
        // since, so the difference stays 2.
        QCOMPARE(w.cell(0, C::ColSysQty), QStringLiteral("0"));
        QCOMPARE(w.cell(0, C::ColDiff), QStringLiteral("2"));
        QCOMPARE(saveMessage(p, w), Saved);
    }
    const std::optional<BillStore::Bill> pd = BillStore::load(dm().ADOCon(), BillKind::KCPD, code);
    QCOMPARE(pd->header.note, QStringLiteral("抽盘"));
    QCOMPARE(pd->header.remark, QStringLiteral("门店交接"));
    // Saving the reopened bill keeps the difference of 2.
    QCOMPARE(pd->lines[0].qty, Money::fromInt(2));

    // A view shows the bill and offers nothing to change it.
    {
        TfrmKCPDBill w(testServices());
        // Viewing hides save and confirm but still shows the stored fields.
        w.ViewRecord(code);
        QCOMPARE(w.windowTitle(), QStringLiteral("浏览商品盘点单"));
        QVERIFY(w.btnSave()->isHidden());
        QVERIFY(w.btnSh()->isHidden());
        QCOMPARE(w.edtRemark()->text(), QStringLiteral("门店交接"));
    }
}

void TstStockBills::enterWalksTheColumns()
{
    ScriptedPrompter p;
    {
        TfrmSPCKBill w(testServices());
        w.AddRecord();
        w.FillSpToGrid_SN(QStringLiteral("A23010101"));
        w.strGrid()->setCurrentCell(0, C::ColSpCode);
        // From the code column, Enter goes to the unit column, then to quantity, then to the next
        // row's code; the columns in between are skipped.
        QTest::keyClick(w.strGrid(), Qt::Key_Return);
        QCOMPARE(w.strGrid()->currentColumn(), int(C::ColDw));
        QTest::keyClick(w.strGrid(), Qt::Key_Return);
        QCOMPARE(w.strGrid()->currentColumn(), int(C::ColQty));
        QTest::keyClick(w.strGrid(), Qt::Key_Return);
        QCOMPARE(w.strGrid()->currentRow(), 1);
        QCOMPARE(w.strGrid()->currentColumn(), int(C::ColSpCode));
    }
    {
        TfrmKCPDBill w(testServices());
        w.AddRecord();
        testServices().pickers.goods = [](QWidget *, PriceSide) -> std::optional<GoodsPick> {
            return blackShirts();
        };
        // A stocktake needs its warehouse before goods can be picked.
        w.cbbInStock()->setCurrentIndex(0);
        w.selectGoods();
        w.strGrid()->setCurrentCell(0, C::ColDw);
        // The counted quantity is a stop of the walk.
        QTest::keyClick(w.strGrid(), Qt::Key_Return);
        // On a stocktake the walk goes from unit to counted quantity, then difference, then the
        // next row.
        QCOMPARE(w.strGrid()->currentColumn(), int(C::ColPDQty));
        QTest::keyClick(w.strGrid(), Qt::Key_Return);
        QCOMPARE(w.strGrid()->currentColumn(), int(C::ColDiff));
        QTest::keyClick(w.strGrid(), Qt::Key_Return);
        QCOMPARE(w.strGrid()->currentRow(), 1);
        QCOMPARE(w.strGrid()->currentColumn(), int(C::ColSpCode));
        // Enter at the last step of the last row saves.
        w.strGrid()->setCurrentCell(w.strGrid()->rowCount() - 1, C::ColDiff);
        p.clear();
        // No handler is set, so the save that this Enter starts stops at the first check.
        QTest::keyClick(w.strGrid(), Qt::Key_Return);
        QCOMPARE(p.texts().first(), QStringLiteral("请选择经手人。"));
    }
}

QTEST_MAIN(TstStockBills)
#include "tst_stockbills.moc"
