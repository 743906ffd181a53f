// The goods-bill windows as a clerk uses them: closing with unsaved edits asks first, a scanner
// burst with an unknown barcode loses no scan, Enter and Tab walk the header in reading order,
// the warehouse list follows a warehouse added on the spot, and record dialogs move on with
// Enter instead of saving.
#include "testservices.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "billfixtures.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/common/services.h"
#include "ui/bills/tfrmstockbill.h"
#include "ui/bills/tfrmtradebill.h"
#include "ui/common/datafill.h"
#include "ui/masterdata/tfrmeditcustom.h"
#include "ui/masterdata/tfrmeditsp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

using C = TfrmTradeBill;

using BillFixtures::fillTradeHeader;

int storedReceipts()
{
    return Db::scalar(dm().ADOCon(), QStringLiteral("SELECT COUNT(*) FROM CKJH")).toInt();
}

void activate(QWidget &w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

QString focused()
{
    QWidget *f = QApplication::focusWidget();
    return f ? f->objectName() : QString();
}

} // namespace

class TstBillKeyboard : public QObject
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
        testServices().addEditors.at(std::size_t(AddEditor::Stock)) = nullptr;
        m_home.reset();
    }

    void closingAsksOnlyWhenChanged_data();
    void closingAsksOnlyWhenChanged();
    void closingAnswers();
    void scannerBurstWithUnknownBarcode();
    void scansAfterEditsFindTheirLine();
    void enterAndTabOrder();
    void warehouseAddedOnTheSpot();
    void gridMenuPrints();
    void openFailureSaysSo();
    void noteCellTakesItsColumnSize();
    void recordDialogEnterMovesOn();
    void goodsDialogEnterMovesOn();

private:
    std::unique_ptr<DemoShop> m_home;
};

void TstBillKeyboard::closingAsksOnlyWhenChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("asks");
    QTest::newRow("untouched new bill") << "" << false;
    QTest::newRow("a scanned line") << "scan" << true;
    QTest::newRow("a typed remark") << "remark" << true;
    QTest::newRow("another date") << "date" << true;
    QTest::newRow("saved, then nothing") << "saved" << false;
    QTest::newRow("saved, then a line") << "saved+scan" << true;
    QTest::newRow("loaded, then nothing") << "loaded" << false;
    QTest::newRow("loaded, line deleted") << "loaded+delete" << true;
}

void TstBillKeyboard::closingAsksOnlyWhenChanged()
{
    QFETCH(QString, change);
    QFETCH(bool, asks);
    ScriptedPrompter p;
    TfrmCKJHBill w(testServices());
    w.AddRecord();
    if (change.startsWith(QLatin1String("saved")) || change.startsWith(QLatin1String("loaded"))) {
        fillTradeHeader(w);
        w.FillSpToGrid_SN(QStringLiteral("A23010101"));
        w.FillSpToGrid_SN(QStringLiteral("A23010102"));
        w.btnSaveClick();
        QCOMPARE(p.lastText(), QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。"));
    }
    if (change.startsWith(QLatin1String("loaded")))
        w.EditRecord(w.edtCode()->text());
    if (change.endsWith(QLatin1String("scan")))
        w.FillSpToGrid_SN(QStringLiteral("A23010103"));
    if (change == QLatin1String("remark"))
        w.findChild<QLineEdit *>(QStringLiteral("edtRemark"))->setText(QStringLiteral("加急"));
    if (change == QLatin1String("date"))
        w.dDate()->setDate(w.dDate()->date().addDays(-1));
    if (change.endsWith(QLatin1String("delete"))) {
        p.answers = {true};
        w.strGrid()->setCurrentCell(0, C::ColQty);
        w.mmDelClick();
    }
    p.clear();
    QVERIFY(w.isVisible());
    // Esc, 关闭 and the title bar all end in reject().
    QTest::keyClick(&w, Qt::Key_Escape);
    QCOMPARE(p.texts().contains(QStringLiteral("单据已修改，是否保存？")), asks);
    // Without an answer the question cancels: the window and its edits stay.
    QCOMPARE(w.isVisible(), asks);
}

void TstBillKeyboard::closingAnswers()
{
    ScriptedPrompter p;
    {
        // 否 discards.
        TfrmCKJHBill w(testServices());
        w.AddRecord();
        fillTradeHeader(w);
        w.FillSpToGrid_SN(QStringLiteral("A23010101"));
        p.choices = {Prompter::Answer::No};
        w.btnClose()->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(storedReceipts(), 0);
    }
    {
        // 是 with a bill the checks refuse: the reason is shown and the window stays.
        TfrmCKJHBill w(testServices());
        w.AddRecord();
        w.FillSpToGrid_SN(QStringLiteral("A23010101"));
        p.clear();
        p.choices = {Prompter::Answer::Yes};
        w.reject();
        QCOMPARE(p.texts(), (QStringList{QStringLiteral("单据已修改，是否保存？"),
                                         QStringLiteral("请选择经手人。")}));
        QVERIFY(w.isVisible());
        // 是 once the bill is complete: saved, then closed.
        fillTradeHeader(w);
        p.clear();
        p.choices = {Prompter::Answer::Yes};
        w.reject();
        QVERIFY(!w.isVisible());
        QCOMPARE(storedReceipts(), 1);
        QCOMPARE(p.lastText(), QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。"));
    }
    {
        // A bill only viewed never asks.
        const QString code = Db::scalar(dm().ADOCon(), QStringLiteral("SELECT BillCode FROM CKJH"))
                                 .toString();
        TfrmCKJHBill w(testServices());
        w.ViewRecord(code);
        p.clear();
        w.reject();
        QVERIFY(p.shown.isEmpty());
    }
}

void TstBillKeyboard::scannerBurstWithUnknownBarcode()
{
    QStringList codes;
    auto q = Db::exec(dm().ADOCon(), QStringLiteral("SELECT SpSn FROM ZlSpInfo_2 WHERE SpSn <> ''"
                                                         " ORDER BY SpSn"));
    while (q.next() && codes.size() < 20)
        codes << q.value(0).toString().trimmed();
    QCOMPARE(codes.size(), 20);
    ScriptedPrompter p;
    TfrmCKJHBill w(testServices());
    w.AddRecord();
    activate(w);
    w.findChild<QCheckBox *>(QStringLiteral("btnScan"))->setChecked(true);
    QLineEdit *sn = w.edtSn();
    auto *error = w.findChild<QLabel *>(QStringLiteral("lblSnError"));
    // A scanner types the digits and Enter, fast; an unknown code comes first.
    QTest::keyClicks(sn, QStringLiteral("6900000000000"));
    QTest::keyClick(sn, Qt::Key_Return);
    QVERIFY(error->isVisible());
    QVERIFY(error->text().contains(QStringLiteral("6900000000000")));
    for (const QString &code : codes) {
        QTest::keyClicks(sn, code);
        QTest::keyClick(sn, Qt::Key_Return);
    }
    // The window scrolled to the last line it added.
    BillLineView *g = w.strGrid();
    QVERIFY(g->viewport()->rect().intersects(g->visualRect(g->cellIndex(19, C::ColSpCode))));
    QTest::keyClicks(sn, codes.first());
    QTest::keyClick(sn, Qt::Key_Return);
    QVERIFY(g->viewport()->rect().intersects(g->visualRect(g->cellIndex(0, C::ColSpCode))));
    // No box stole an Enter: every scan landed.
    QVERIFY2(p.shown.isEmpty(), qPrintable(p.texts().join(QLatin1Char('|'))));
    // The unknown code is still listed after the good scans that followed it.
    QVERIFY(error->isVisible());
    QVERIFY(error->text().contains(QStringLiteral("6900000000000")));
    QCOMPARE(w.unknownScans(), QStringList{QStringLiteral("6900000000000")});
    Money units;
    for (int r = 0; r < w.strGrid()->rowCount(); ++r) {
        Money m;
        if (Money::parseStrict(w.cell(r, C::ColQty), &m))
            units = units + m;
    }
    QCOMPARE(units, Money::fromInt(21));
    QCOMPARE(w.cell(0, C::ColQty), QStringLiteral("2"));
    // Typed entry without the scanner option keeps the box.
    w.findChild<QCheckBox *>(QStringLiteral("btnScan"))->setChecked(false);
    w.FillSpToGrid_SN(QStringLiteral("6900000000000"));
    QCOMPARE(p.lastText(), QStringLiteral("系统找不到该商品条码，请重新扫描。"));
}

// A scan finds its line without reading the grid, so the grid's own edits (a line removed, a
// style typed over, a quantity changed) must leave it finding the right line and the total
// equal to the lines.
void TstBillKeyboard::scansAfterEditsFindTheirLine()
{
    QStringList codes;
    auto q = Db::exec(dm().ADOCon(), QStringLiteral("SELECT SpSn FROM ZlSpInfo_2 WHERE SpSn <> ''"
                                                    " ORDER BY SpSn"));
    while (q.next() && codes.size() < 3)
        codes << q.value(0).toString().trimmed();
    QCOMPARE(codes.size(), 3);
    ScriptedPrompter p;
    TfrmCKJHBill w(testServices());
    w.AddRecord();
    for (const QString &code : codes)
        w.FillSpToGrid_SN(code);
    BillLineView *g = w.strGrid();
    const QString second = w.cell(1, C::ColSpCode);
    // The first line removed: the second variant is now on row 0.
    g->setCurrentCell(0, C::ColSpCode);
    p.answers = {true};
    w.mmDelClick();
    w.FillSpToGrid_SN(codes[1]);
    QCOMPARE(w.cell(0, C::ColSpCode), second);
    QCOMPARE(w.cell(0, C::ColQty), QStringLiteral("2"));
    // The third variant's line typed over with another style: its next scan is a new line.
    w.setCell(1, C::ColSpCode, QStringLiteral("ZZ-OTHER"));
    w.FillSpToGrid_SN(codes[2]);
    QCOMPARE(w.cell(1, C::ColQty), QStringLiteral("1"));
    QCOMPARE(w.cell(2, C::ColQty), QStringLiteral("1"));
    // A quantity typed in: the line and the total follow.
    g->model()->setData(g->cellIndex(0, C::ColQty), QStringLiteral("5"));
    w.FillSpToGrid_SN(codes[1]);
    QCOMPARE(w.cell(0, C::ColQty), QStringLiteral("6"));
    Money lines;
    for (int r = 0; r < g->rowCount(); ++r) {
        Money m;
        if (Money::parseStrict(w.cell(r, C::ColMoney), &m))
            lines += m;
    }
    QVERIFY(!lines.isZero());
    Money total;
    QVERIFY(Money::parseStrict(w.edtMoney()->text(), &total));
    QCOMPARE(total, lines);
}

void TstBillKeyboard::enterAndTabOrder()
{
    ScriptedPrompter p;
    {
        TfrmCKJHBill w(testServices());
        w.AddRecord();
        activate(w);
        auto *order = w.findChild<QLineEdit *>(QStringLiteral("edtDBillCode"));
        order->setFocus();
        QTest::keyClick(order, Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("edtRemark"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("strGrid"));
        QCOMPARE(w.strGrid()->currentRow(), 0);
        QCOMPARE(w.strGrid()->currentColumn(), int(C::ColSpCode));
        // Tab: the header in reading order, past the read-only code and total and the >>
        // buttons, then the goods button and the grid.
        w.edtEmp()->setFocus();
        QStringList walk;
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walk << focused();
        }
        QCOMPARE(walk, (QStringList{"edtCustomName", "cbbInStock", "edtDBillCode",
                                    "edtFpCode", "edtRemark", "btnSelectSP", "btnScan"}));
    }
    {
        TfrmSPRKBill w(testServices());
        w.AddRecord();
        activate(w);
        w.edtEmp()->setFocus();
        QTest::keyClick(w.edtEmp(), Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("cbbInStock"));
    }
}

void TstBillKeyboard::warehouseAddedOnTheSpot()
{
    const QSqlDatabase db = dm().ADOCon();
    Db::exec(db, QStringLiteral("DELETE FROM ZlCKInfo"));
    int added = 0;
    testServices().addEditors.at(std::size_t(AddEditor::Stock)) = [&] {
        ++added;
        Db::exec(db, QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES (?)"),
                 {QStringLiteral("新仓库%1").arg(added)});
    };
    ScriptedPrompter p;
    TfrmCKJHBill w(testServices());
    w.AddRecord();
    QCOMPARE(p.texts(), QStringList{QStringLiteral("您还没有添加过货品仓库记录，现在就添加吧！")});
    QCOMPARE(added, 1);
    // The warehouse just added is in the list at once.
    QCOMPARE(w.cbbInStock()->count(), 1);
    QVERIFY(w.cbbInStock()->itemText(0).endsWith(QStringLiteral(")新仓库1")));
    // One added elsewhere meanwhile appears when the list drops down.
    Db::exec(db, QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES ('分店仓')"));
    w.cbbInStock()->showPopup();
    QCOMPARE(w.cbbInStock()->count(), 2);
    w.cbbInStock()->hidePopup();
}

void TstBillKeyboard::gridMenuPrints()
{
    TfrmCKJHBill w(testServices());
    ScriptedPrompter p;
    w.AddRecord();
    auto *menu = w.findChild<QMenu *>(QStringLiteral("pMenu"));
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << a->text();
    QCOMPARE(texts, (QStringList{"增加信息", "打印单据", "删除选中行", "复制表格信息", "",
                                 "增加表格行", "清除表格数据"}));
}

void TstBillKeyboard::openFailureSaysSo()
{
    const QString code = BillFixtures::storeReceipt();
    // The lines cannot be read: the window says it could not open, and stays closed.
    Db::exec(dm().ADOCon(), QStringLiteral("DROP TABLE CKJH_2"));
    ScriptedPrompter p;
    TfrmCKJHBill w(testServices());
    w.EditRecord(code);
    QCOMPARE(p.shown.size(), 1);
    QVERIFY2(p.lastText().startsWith(QStringLiteral("打开窗体失败。")), qPrintable(p.lastText()));
    QCOMPARE(p.shown.first().title, QStringLiteral("错误提示"));
    QVERIFY(!w.isVisible());
}

void TstBillKeyboard::noteCellTakesItsColumnSize()
{
    ScriptedPrompter p;
    TfrmCKJHBill w(testServices());
    w.AddRecord();
    activate(w);
    BillLineView *g = w.strGrid();
    g->setCurrentCell(0, C::ColNote);
    g->edit(g->cellIndex(0, C::ColNote));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->maxLength(), 255);
}

void TstBillKeyboard::recordDialogEnterMovesOn()
{
    ScriptedPrompter p;
    TfrmEditCustom d(testServices());
    d.AddRecord();
    activate(d);
    d.edtCode()->setFocus();
    d.edtCode()->setText(QStringLiteral("K777"));
    QTest::keyClick(d.edtCode(), Qt::Key_Return);
    QCOMPARE(focused(), QStringLiteral("edtName"));
    d.edtName()->setFocus();
    d.edtName()->setText(QStringLiteral("回车客户"));
    QTest::keyClick(d.edtName(), Qt::Key_Return);
    QVERIFY(QApplication::focusWidget() != d.edtName());
    QVERIFY2(p.shown.isEmpty(), qPrintable(p.texts().join(QLatin1Char('|'))));
    QVERIFY(!Db::exists(dm().ADOCon(), QStringLiteral("SELECT 1 FROM ZlCustom WHERE CusCode = 'K777'")));
    // Enter on the focused save button presses it.
    d.edtClass()->setText(QStringLiteral("3)零售会员"));
    d.btnSave()->setFocus();
    QTest::keyClick(d.btnSave(), Qt::Key_Return);
    QTRY_VERIFY2(Db::exists(dm().ADOCon(), QStringLiteral("SELECT 1 FROM ZlCustom WHERE CusCode = 'K777'")),
                 qPrintable(p.texts().join(QLatin1Char('|'))));
}

void TstBillKeyboard::goodsDialogEnterMovesOn()
{
    // Fields made after the base's buttons: Enter in the first field goes to the next field,
    // never to 保存.
    ScriptedPrompter p;
    TfrmEditSp d(testServices());
    d.AddRecord();
    activate(d);
    d.edtCode()->setFocus();
    QTest::keyClicks(d.edtCode(), QStringLiteral("T100"));
    QTest::keyClick(d.edtCode(), Qt::Key_Return);
    QCOMPARE(focused(), QStringLiteral("edtName"));
    QTest::keyClick(d.edtName(), Qt::Key_Return);
    QVERIFY(focused() != QLatin1String("btnSave"));
    QVERIFY2(p.shown.isEmpty(), qPrintable(p.texts().join(QLatin1Char('|'))));
}

QTEST_MAIN(TstBillKeyboard)
#include "tst_billkeyboard.moc"
