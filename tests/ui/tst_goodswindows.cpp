// The goods list and the goods dialog clicked through: the checks in their order with the
// exact messages, picking colours and sizes, the quick fill and the 49-variant limit, saving
// new and changed styles, viewing, and the delete guards of the list.
#include "testservices.h"
#include "core/app/appstate.h"
#include "core/data/accountsets.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/masterdata/goods.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/common/datagrid.h"
#include "ui/masterdata/tfrmeditsp.h"
#include "ui/masterdata/tfrmzlsp.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

using Pairs = QList<QPair<QString, QString>>;

// The first n colours of the set as code and name pairs; mid returns them all when there are fewer
// than n.
Pairs colours(int n)
{
    return Goods::colours(dm().ADOCon()).mid(0, n);
}

Pairs sizes(int n)
{
    return Goods::sizes(dm().ADOCon()).mid(0, n);
}

// The cell must already hold an item; its text is what the checks compare.
QString cell(TfrmEditSp &d, int row, int column)
{
    return d.strGrid()->item(row, column)->text();
}

// A dialog in add mode with the fields a save needs.
void fillHeader(TfrmEditSp &d, const QString &code)
{
    d.edtCode()->setText(code);
    d.edtName()->setText(QStringLiteral("测试连衣裙"));
    d.edtClass()->setText(QStringLiteral("4)连衣裙"));
}

} // namespace

class TstGoodsWindows : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_home = std::make_unique<DemoShop>();
        QVERIFY(m_home->ok());
        // The dialogs are worked by calls and clicks from the test itself, so the shared modal
        // switch is off for every test.
        TfrmBaseBaseInfoInput::runModal() = false;
    }
    void cleanup()
    {
        m_home.reset();
    }

    void checksInOrder();
    void pickingBuildsCodes();
    void quickFillAndLimit();
    void builtBarcodeFollowsPartsAndLimit();
    void saveNewThenChange();
    void viewOnly();
    void listDeleteGuards();

private:
    std::unique_ptr<DemoShop> m_home;
};

void TstGoodsWindows::checksInOrder()
{
    ScriptedPrompter p;
    TfrmEditSp d(testServices());
    d.AddRecord();
    QCOMPARE(d.cbbSnKj()->currentText(), QStringLiteral("款号款式+颜色+尺码"));
    // Clears the prompter, clicks save and returns the first message shown, or an empty string
    // when save passed silently.
    auto save = [&] {
        p.clear();
        d.btnSave()->click();
        return p.shown.isEmpty() ? QString() : p.shown.first().text;
    };
    // Each step below mends exactly the field the last message named, so the messages come out in
    // the order save checks them.
    QCOMPARE(save(), QStringLiteral("款号款式 不能为空。"));
    d.edtCode()->setText(QStringLiteral("A2301"));
    QCOMPARE(save(), QStringLiteral("商品名称不能为空。"));
    d.edtName()->setText(QStringLiteral("名"));
    QCOMPARE(save(), QStringLiteral("该商品所属分类不能为空，请点分类框右边的小按钮选择或新增分类。"));
    d.edtClass()->setText(QStringLiteral("4)连衣裙"));
    // An index of -1 empties the state box.
    d.cbbState()->setCurrentIndex(-1);
    QCOMPARE(save(), QStringLiteral("使用状态不能为空。"));
    d.cbbState()->setCurrentIndex(0);
    d.cbbSnKj()->setCurrentIndex(-1);
    QCOMPARE(save(), QStringLiteral("条码生成规则不能为空值，每一样商品的条形码都是根据一定的规则组合而成的，请选择。"));
    d.cbbSnKj()->setCurrentIndex(1);
    // A2301 is already a style of the demonstration set.
    QCOMPARE(save(), QStringLiteral("注：款号款式具有唯一性，不能重复。系统已存在了相同的款号款式，重新录入。"));
    // Empty prices became "0" on the way.
    QCOMPARE(d.priceEdit(2)->text(), QStringLiteral("0"));
    d.edtCode()->setText(QStringLiteral("N1"));
    d.cbbState()->setCurrentText(QStringLiteral("停用"));
    // Answering no to the stop warning ends the save there: only that one prompt is shown.
    p.answers = {false};
    QCOMPARE(save(), QStringLiteral("停用后将不能在业务单据中使用本商品资料，继续吗？"));
    QCOMPARE(p.shown.size(), 1);
    d.cbbState()->setCurrentText(QStringLiteral("启用"));
    QCOMPARE(save(), QStringLiteral("颜色不能为空，请在表格中选择该商品该有的颜色。"));
    // The colour goes into row 1 and the size into row 0, so the next checks are per row: row 0
    // has a size but no colour, reported as 第1行 since messages count rows from 1.
    d.pickColor(1, QStringLiteral("01"), QStringLiteral("黑色"));
    QCOMPARE(save(), QStringLiteral("尺码不能为空，请在表格中选择该商品该有的尺码。"));
    d.pickSize(0, QStringLiteral("01"), QStringLiteral("S"));
    QCOMPARE(save(), QStringLiteral("第1行的颜色不能为空，请选择。"));
    // Row 0 is now 白色/S and row 1 has 黑色 without a size.
    d.pickColor(0, QStringLiteral("02"), QStringLiteral("白色"));
    QCOMPARE(save(), QStringLiteral("第2行的尺码不能为空，请选择。"));
    d.pickSize(1, QStringLiteral("01"), QStringLiteral("S"));
    d.pickColor(2, QStringLiteral("02"), QStringLiteral("白色"));
    d.pickSize(2, QStringLiteral("01"), QStringLiteral("S"));
    // Rows 0 and 2 are both 白色/S, reported as rows 1 and 3.
    QCOMPARE(save(), QStringLiteral("第1行和第3行的颜色、尺码相同，请修改。"));
    d.pickSize(2, QStringLiteral("02"), QStringLiteral("M"));
    // A barcode typed by hand that already belongs to style A2301.
    d.strGrid()->item(2, TfrmEditSp::ColSn)->setText(QStringLiteral("A23010101"));
    QCOMPARE(save(), QStringLiteral("第3行的商品条形码“A23010101”已被款号款式“A2301”使用，条形码不能重复。"));
    // MakeSn rebuilds row 2's barcode from the rule, clearing the clash.
    d.MakeSn(2);
    QCOMPARE(save(), QStringLiteral("保存成功，可继续录入下笔记录。"));
    QVERIFY(Goods::exists(dm().ADOCon(), QStringLiteral("N1")));
}

void TstGoodsWindows::pickingBuildsCodes()
{
    TfrmEditSp d(testServices());
    d.AddRecord();
    d.edtCode()->setText(QStringLiteral("K9"));
    d.edtSN()->setText(QStringLiteral("690123"));
    d.pickColor(0, QStringLiteral("03"), QStringLiteral("红色"));
    d.pickSize(0, QStringLiteral("04"), QStringLiteral("XL"));
    // Under the default rule the goods code is colour code then size code, 03 + 04 = 0304, and the
    // barcode puts the style before them: K9 + 0304 = K90304.
    QCOMPARE(cell(d, 0, TfrmEditSp::ColMyCode), QStringLiteral("0304"));
    QCOMPARE(cell(d, 0, TfrmEditSp::ColSn), QStringLiteral("K90304"));
    // A code holding ")" stays whole: codes travel as data, not split from the shown text.
    d.cbbSnKj()->setCurrentText(QStringLiteral("商品条码+尺码+颜色"));
    d.pickColor(1, QStringLiteral("0)9"), QStringLiteral("深灰"));
    d.pickSize(1, QStringLiteral("02"), QStringLiteral("M"));
    QCOMPARE(cell(d, 1, TfrmEditSp::ColColor), QStringLiteral("深灰"));
    QCOMPARE(cell(d, 1, TfrmEditSp::ColMyCode), QStringLiteral("020)9"));
    QCOMPARE(cell(d, 1, TfrmEditSp::ColSn), QStringLiteral("690123020)9"));
    // Changing the rule later does not rebuild rows already filled.
    QCOMPARE(cell(d, 0, TfrmEditSp::ColSn), QStringLiteral("K90304"));
}

void TstGoodsWindows::builtBarcodeFollowsPartsAndLimit()
{
    ScriptedPrompter p;
    TfrmEditSp d(testServices());
    d.AddRecord();
    fillHeader(d, QStringLiteral("K9"));
    d.pickColor(0, QStringLiteral("03"), QStringLiteral("红色"));
    d.pickSize(0, QStringLiteral("04"), QStringLiteral("XL"));
    QCOMPARE(cell(d, 0, TfrmEditSp::ColSn), QStringLiteral("K90304"));
    // Typing another style number rebuilds the barcode built from it.
    d.edtCode()->selectAll();
    // keyClicks types over the selection, so the code becomes K10 and the barcode K10 + 0304 =
    // K100304.
    QTest::keyClicks(d.edtCode(), QStringLiteral("K10"));
    QCOMPARE(cell(d, 0, TfrmEditSp::ColSn), QStringLiteral("K100304"));
    // Every field takes what its column holds, from the schema.
    QCOMPARE(d.findChild<QComboBox *>(QStringLiteral("cbbPinPai"))->lineEdit()->maxLength(), 50);
    QCOMPARE(d.edtCode()->maxLength(), 50);
    // A style number of 48 characters builds a barcode of 52: refused in words, nothing written.
    const QString longCode = QString(48, QLatin1Char('L'));
    d.edtCode()->selectAll();
    QTest::keyClicks(d.edtCode(), longCode);
    QCOMPARE(cell(d, 0, TfrmEditSp::ColSn).size(), 52);
    p.clear();
    d.btnSave()->click();
    // The length check is the only message shown, and the style is not saved.
    QCOMPARE(p.texts(),
             QStringList{QStringLiteral("第1行：“商品条形码”最多只能有50个字符，现在有52个，请修改。")});
    QVERIFY(!Goods::exists(dm().ADOCon(), longCode));
}

void TstGoodsWindows::quickFillAndLimit()
{
    ScriptedPrompter p;
    TfrmEditSp d(testServices());
    d.AddRecord();
    d.edtCode()->setText(QStringLiteral("Q1"));
    // Two colours by three sizes give six rows, colour by colour; row 6 stays empty.
    QVERIFY(d.fillCombinations(colours(2), sizes(3)));
    QStringList rows;
    for (int r = 0; r < 7; ++r)
        rows << cell(d, r, TfrmEditSp::ColColor) + QLatin1Char('/') + cell(d, r, TfrmEditSp::ColSize)
                    + QLatin1Char('=') + cell(d, r, TfrmEditSp::ColSn);
    QCOMPARE(rows, QStringList({"黑色/S=Q10101", "黑色/M=Q10102", "黑色/L=Q10103", "白色/S=Q10201",
                                "白色/M=Q10202", "白色/L=Q10203", "/="}));
    // Combinations already in the grid are not added twice.
    QVERIFY(d.fillCombinations(colours(2), sizes(4)));
    QCOMPARE(cell(d, 6, TfrmEditSp::ColSize), QStringLiteral("XL"));
    QCOMPARE(cell(d, 8, TfrmEditSp::ColColor), QString());
    // Six colours by eight sizes fill 48 rows; one more combination would pass 49.
    QVERIFY(d.fillCombinations(colours(6), sizes(8)));
    QCOMPARE(cell(d, 47, TfrmEditSp::ColSize), QStringLiteral("130"));
    // Row 48, picked by hand, is the 49th combination.
    d.pickColor(48, QStringLiteral("07"), QStringLiteral("米白"));
    d.pickSize(48, QStringLiteral("01"), QStringLiteral("S"));
    // 米白/S is already there and 米白/M would be the 50th, so the fill is refused, a message names
    // the limit and the grid keeps 49 rows.
    QVERIFY(!d.fillCombinations({{QStringLiteral("07"), QStringLiteral("米白")}}, sizes(2)));
    QVERIFY(p.lastText().contains(QStringLiteral("最多49个颜色尺码组合")));
    QCOMPARE(d.strGrid()->rowCount(), 49);
}

void TstGoodsWindows::saveNewThenChange()
{
    ScriptedPrompter p;
    {
        TfrmEditSp d(testServices());
        d.AddRecord();
        fillHeader(d, QStringLiteral("N2"));
        // One colour by two sizes: two variant rows.
        QVERIFY(d.fillCombinations(colours(1), sizes(2)));
        // Row 0's low stock, read back below as SH 1 since stored rows count from 1.
        d.strGrid()->item(0, TfrmEditSp::ColLow)->setText(QStringLiteral("3"));
        d.btnSave()->click();
        QCOMPARE(p.lastText(), QStringLiteral("保存成功，可继续录入下笔记录。"));
        // Ready for the next style: fields and grid empty, the rule kept.
        QVERIFY(d.edtCode()->text().isEmpty());
        QVERIFY(cell(d, 0, TfrmEditSp::ColColor).isEmpty());
        // The number column is refilled from 1.
        QCOMPARE(cell(d, 0, TfrmEditSp::ColNo), QStringLiteral("1"));
        QCOMPARE(d.cbbSnKj()->currentText(), QStringLiteral("款号款式+颜色+尺码"));
    }
    const QSqlDatabase db = dm().ADOCon();
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT SpLow FROM ZlSpInfo_2 WHERE SpCode = 'N2' AND SH = 1"))
                 .toDouble(),
             3.0);
    {
        TfrmEditSp d(testServices());
        // Edit mode loads the style by code and locks the code field.
        d.EditRecord(QStringLiteral("N2"));
        QCOMPARE(d.windowTitle(), QStringLiteral("修改记录"));
        QVERIFY(!d.edtCode()->isEnabled());
        QCOMPARE(d.edtClass()->text(), QStringLiteral("4)连衣裙"));
        // Row 1 is the first colour with the second size: N2 + 01 + 02.
        QCOMPARE(cell(d, 1, TfrmEditSp::ColSn), QStringLiteral("N20102"));
        // Re-picking the colour of a loaded row builds a full goods code.
        d.pickColor(1, QStringLiteral("03"), QStringLiteral("红色"));
        // The new colour code 03 is joined to the size code 02 kept from the loaded row.
        QCOMPARE(cell(d, 1, TfrmEditSp::ColMyCode), QStringLiteral("0302"));
        d.edtName()->setText(QStringLiteral("新名字"));
        d.btnSave()->click();
        // Saving an edit closes the window instead of clearing it for the next style.
        QCOMPARE(p.lastText(), QStringLiteral("保存成功，即将关闭该窗口。"));
    }
    QCOMPARE(Goods::load(db, QStringLiteral("N2"))->name, QStringLiteral("新名字"));
    const QList<Goods::Variant> vs = Goods::loadVariants(db, QStringLiteral("N2"));
    QCOMPARE(vs.size(), 2);
    QCOMPARE(vs[1].color, QStringLiteral("红色"));
    // The barcode was rebuilt with the new colour: N2 + 03 + 02.
    QCOMPARE(vs[1].sn, QStringLiteral("N20302"));
}

void TstGoodsWindows::viewOnly()
{
    ScriptedPrompter p;
    TfrmEditSp d(testServices());
    d.ViewRecord(QStringLiteral("A2302"));
    QCOMPARE(d.windowTitle(), QStringLiteral("查看记录"));
    QVERIFY(!d.btnSave()->isEnabled());
    QVERIFY(!d.edtName()->isEnabled());
    // The grid stays enabled so it can scroll and select, but its cells take no edits.
    QVERIFY(d.strGrid()->isEnabled());
    QCOMPARE(d.strGrid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(cell(d, 0, TfrmEditSp::ColColor), QStringLiteral("黑色"));
    // Clicking a colour cell in view mode opens no picker.
    d.strGrid()->setCurrentCell(0, TfrmEditSp::ColColor);
    QVERIFY(!d.findChild<QComboBox *>(QStringLiteral("cbbPick"))->isVisible());
}

void TstGoodsWindows::listDeleteGuards()
{
    const QSqlDatabase db = dm().ADOCon();
    // A bill line for A2302 in 黑色 M marks that one variant as used.
    Db::exec(db, QStringLiteral("INSERT INTO SXCH_2 (BillCode, Sh, SpCode, SpColor, SpSize)"
                                " VALUES ('SX.1', 1, 'A2302', '黑色', 'M')"));
    ScriptedPrompter p;
    TfrmZlSp w(testServices());
    w.show();
    DataGrid *g = w.grid();
    // Makes current each list row with that style code; with several matches the last one would
    // win.
    auto select = [&](const QString &code) {
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            if (g->model()->value(r, QStringLiteral("SpCode")).toString() == code)
                g->setCurrentRow(r);
        }
    };
    select(QStringLiteral("A2302"));
    QCOMPARE(w.variantGrid()->model()->rowCount(), 6);
    // A style with any used variant cannot be deleted whole; the message points to deleting
    // variants one by one.
    w.runCommand(CommandId::ListDelete);
    QCOMPARE(p.lastText(), QStringLiteral("该款号下已有其它规格的商品在使用，请在下表中右键删除具体规格的商品。"));
    // The used variant is kept; an unused one of the same style can go.
    w.variantGrid()->setCurrentRow(1); // 黑色 M
    // N17Click deletes the current variant; the used one is refused.
    w.N17Click();
    QCOMPARE(p.lastText(), QStringLiteral("该规格的商品已经在业务单据中使用，不能删除。"));
    w.variantGrid()->setCurrentRow(0); // 黑色 S
    // The confirmation is answered yes, then the variant goes and five remain.
    p.answers = {true};
    w.N17Click();
    QCOMPARE(p.lastText(), QStringLiteral("删除成功。"));
    QCOMPARE(w.variantGrid()->model()->rowCount(), 5);
    // An unused style goes with its variants.
    select(QStringLiteral("C2502"));
    p.answers = {true};
    w.runCommand(CommandId::ListDelete);
    // The confirmation comes second to last, just before the success message.
    QCOMPARE(p.shown[p.shown.size() - 2].text, QStringLiteral("是否真的要删除当前选中的商品资料。"));
    QCOMPARE(p.lastText(), QStringLiteral("删除成功。"));
    QVERIFY(!Goods::exists(db, QStringLiteral("C2502")));
    // Its variants are removed with it.
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo_2 WHERE SpCode = 'C2502'")).toInt(), 0);
    // The print button is the spreadsheet import (tst_excelimport works it).
    QCOMPARE(w.button(CommandId::ListPrint)->text(), QStringLiteral("导入"));
    QVERIFY(w.button(CommandId::ListPrint)->isEnabled());
}

QTEST_MAIN(TstGoodsWindows)
#include "tst_goodswindows.moc"
