// The pick windows clicked through: the goods picker with its colour-by-size matrix (ticks,
// quantities, the reset when moving through the list, the refusals), the plain goods picker,
// the partner and employee pickers (class tree, search and its messages, choosing, returning
// nothing) and the open-bill picker of payments and receipts.
#include "testservices.h"
#include "core/app/appstate.h"
#include "core/data/accountsets.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "whilemodal.h"
#include "ui/bills/tfrmmutilinput.h"
#include "ui/bills/tfrmselectbill.h"
#include "ui/bills/tfrmselectcustom.h"
#include "ui/bills/tfrmselectemp.h"
#include "ui/bills/tfrmselectsp.h"
#include "ui/common/datagrid.h"
#include "ui/common/gridlayout.h"
#include "ui/common/rights.h"
#include "ui/forms/base/tfrmbaseinput.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Runs one statement with its positional values on the connection dm() returns, the connection the
// pickers read from, so rows changed here show in any picker opened afterwards in the same test.
void exec(const QString &sql, const QVariantList &values = {})
{
    Db::exec(dm().ADOCon(), sql, values);
}

// Reads one field of every row of the grid's model, in row order, so comparisons against an
// expected list check both the set of codes and the order the grid loaded them in.
QStringList column(DataGrid *g, const QString &field)
{
    QStringList out;
    for (int r = 0; r < g->model()->rowCount(); ++r)
        out << g->model()->value(r, field).toString();
    return out;
}

// Makes the first row whose field equals the value current and returns true. It returns false when
// no row matches, which is why callers wrap it in QVERIFY. Changing the current row also reloads
// the colour-by-size matrix of the goods picker, as goodsMatrix shows.
bool selectRow(DataGrid *g, const QString &field, const QString &value)
{
    for (int r = 0; r < g->model()->rowCount(); ++r) {
        if (g->model()->value(r, field).toString() == value) {
            g->setCurrentRow(r);
            return true;
        }
    }
    return false;
}

void chooseClass(TfrmSelectMaster &d, const QString &name)
{
    // MatchRecursive searches sub-classes as well as top-level items, so nested classes such as
    // the ones under the root can be chosen by their caption alone.
    const QList<QTreeWidgetItem *> found =
        d.tvClass()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    // On failure QVERIFY returns from this helper only. The calling test records the failure and
    // carries on with the tree unchanged.
    QVERIFY(!found.isEmpty());
    d.tvClass()->setCurrentItem(found.first());
}

// Searches `key` in the field shown as `caption`.
void search(TfrmSelectMaster &d, const QString &caption, const QString &key)
{
    // findText gives -1 for a caption the combo lacks. That leaves the picker with no field, and
    // find then shows the choose-a-field warning rather than searching.
    d.cbbField()->setCurrentIndex(d.cbbField()->findText(caption));
    d.keyEdit()->setText(key);
    d.btnFind()->click();
}

// Maps colour and size names to matrix row and column through the matrix's own lists. An unknown
// name gives -1 and so an invalid index, whose data is empty: ticked() reads false and qty() reads
// an empty string.
QModelIndex cell(TfrmMutilInput &d, const QString &color, const QString &size)
{
    const int row = int(d.matrix().colours().indexOf(color));
    const int col = int(d.matrix().sizes().indexOf(size));
    return d.variantModel()->index(row, col);
}

// A cell counts as chosen only when its check-state role holds Qt::Checked.
bool ticked(TfrmMutilInput &d, const QString &color, const QString &size)
{
    return cell(d, color, size).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// Reads the display text of the cell. A variant nobody has touched shows "1", as goodsMatrix
// checks for every cell.
QString qty(TfrmMutilInput &d, const QString &color, const QString &size)
{
    return cell(d, color, size).data().toString();
}

// Flattens a pick into "colour/size=quantity" strings in the pick's own line order. For example, a
// line for 黑色 in M with the default quantity becomes "黑色/M=1".
QStringList lines(const GoodsPick &p)
{
    QStringList out;
    for (const GoodsPickLine &l : p.lines)
        out << l.color + QLatin1Char('/') + l.size + QLatin1Char('=') + l.quantityText();
    return out;
}

} // namespace

// Each private slot except init and cleanup is one test function. Qt Test runs init before each of
// them and cleanup after each of them.
class TstPickers : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Builds a fresh demo shop for every test, so the UPDATE and INSERT statements a test runs
        // never reach the next test.
        m_home = std::make_unique<DemoShop>();
        QVERIFY(m_home->ok());
        // Cleared before every test. goodsAddAndRights expects an add click to return at once, and
        // it inserts the new row itself.
        TfrmBaseBaseInfoInput::runModal() = false;
    }
    void cleanup()
    {
        // Destroys the shop before the next init creates another, so two demo shops never exist at
        // once.
        m_home.reset();
    }

    void goodsTreeAndSearch();
    void searchKeys();
    void goodsMatrix();
    void matrixKeyboard();
    void goodsRefusals();
    void goodsPrices_data();
    void goodsPrices();
    void goodsAddAndRights();
    void goodsPickModal();
    void plainGoodsPicker();
    void partnerPicker();
    void employeePicker();
    void billPicker();
    void layoutKeptAndConnection();

private:
    // Owns the demo shop for the duration of one test function.
    std::unique_ptr<DemoShop> m_home;
};

void TstPickers::goodsTreeAndSearch()
{
    // Retiring A2310 before the picker opens means the first load must already leave it out.
    exec(QStringLiteral("UPDATE ZlSpInfo SET SpState = '停用' WHERE SpCode = 'A2310'"));
    ScriptedPrompter p;
    TfrmMutilInput d(testServices(), nullptr, PriceSide::Purchase);
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("商品选择"));
    QCOMPARE(d.findChild<QLabel *>(QStringLiteral("lblHint"))->text(),
             QStringLiteral("双击可选中商品信息"));
    QCOMPARE(d.btnFind()->text(), QStringLiteral("查询(&F)"));
    QCOMPARE(d.btnSelect()->text(), QStringLiteral("选入(&S)"));
    QCOMPARE(d.btnAdd()->objectName(), QStringLiteral("btnAddSp"));
    QCOMPARE(d.btnAdd()->text(), QStringLiteral("增加(&A)"));
    QCOMPARE(d.btnOut()->text(), QStringLiteral("返回(&E)"));
    QCOMPARE(d.keyEdit()->objectName(), QStringLiteral("edtSpKey"));
    QStringList fields;
    for (int i = 0; i < d.cbbField()->count(); ++i)
        fields << d.cbbField()->itemText(i);
    QCOMPARE(fields, QStringList({"款号款式", "商品名称", "商品规格", "单位"}));
    // No search field is chosen at start. The first find click below relies on this to raise its
    // warning.
    QCOMPARE(d.cbbField()->currentIndex(), -1);

    // The root lists every active style; a retired one is not offered for bills.
    QCOMPARE(d.tvClass()->currentItem(), d.tvClass()->topLevelItem(0));
    // Eleven codes, because the plain picker shows twelve at the root and this picker hides the
    // one retired above.
    QStringList codes = column(d.gdGrid(), QStringLiteral("SpCode"));
    QCOMPARE(codes.size(), 11);
    QVERIFY(!codes.contains(QStringLiteral("A2310")));
    // A class lists its sub-classes' goods too.
    chooseClass(d, QStringLiteral("女装"));
    QCOMPARE(column(d.gdGrid(), QStringLiteral("SpCode")),
             QStringList({"A2301", "A2302", "A2311", "A2320", "A2321"}));
    chooseClass(d, QStringLiteral("牛仔裤"));
    QCOMPARE(column(d.gdGrid(), QStringLiteral("SpCode")), QStringList({"B2410", "B2411"}));

    // The search and its messages.
    d.btnFind()->click();
    QCOMPARE(p.shown.size(), 1);
    QCOMPARE(p.shown[0].text, QStringLiteral("请选择一个查询字段。"));
    QCOMPARE(p.shown[0].title, QStringLiteral("系统警告"));
    QCOMPARE(p.shown[0].kind, Prompter::Kind::Warning);
    d.cbbField()->hidePopup();
    d.cbbField()->setCurrentIndex(1);
    // A key of spaces counts as empty: the search refuses it and moves the focus to the key edit.
    d.keyEdit()->setText(QStringLiteral("   "));
    d.btnFind()->click();
    QCOMPARE(p.lastText(), QStringLiteral("请输入查询关键字。"));
    QCOMPARE(p.shown.last().title, QStringLiteral("系统警告"));
    QCOMPARE(d.focusWidget(), d.keyEdit());
    // The search replaces the class filter; it finds active goods only.
    p.clear();
    // The key is padded with spaces yet still finds A2311, so the key is trimmed before matching.
    search(d, QStringLiteral("商品名称"), QStringLiteral(" T恤 "));
    QVERIFY(p.shown.isEmpty());
    QCOMPARE(column(d.gdGrid(), QStringLiteral("SpCode")), QStringList({"A2311"}));
    // The lower-case key finds the upper-case codes. The result includes B2401 and B2402, which
    // lie outside the class chosen last (that class showed only B2410 and B2411), so a search
    // ignores the class filter.
    search(d, QStringLiteral("款号款式"), QStringLiteral("b24"));
    QCOMPARE(column(d.gdGrid(), QStringLiteral("SpCode")),
             QStringList({"B2401", "B2402", "B2410", "B2411"}));
    // % and _ are plain characters, quotes too.
    search(d, QStringLiteral("款号款式"), QStringLiteral("B24_1"));
    QVERIFY(d.gdGrid()->isEmpty());
    search(d, QStringLiteral("商品名称"), QStringLiteral("'"));
    QVERIFY(d.gdGrid()->isEmpty());
    QVERIFY(p.shown.isEmpty());
    // Back to the root: the whole list again.
    chooseClass(d, QStringLiteral("所有类别"));
    QCOMPARE(column(d.gdGrid(), QStringLiteral("SpCode")).size(), 11);
}

void TstPickers::searchKeys()
{
    ScriptedPrompter p;
    // The partner picker is used here because it goes through the same TfrmSelectMaster helpers as
    // the other pickers.
    TfrmSelectCustom d(testServices());
    d.show();
    // The field combo takes no typed characters; Enter moves on to the key.
    QTest::keyClick(d.cbbField(), Qt::Key_A);
    QTest::keyClick(d.cbbField(), Qt::Key_1);
    QCOMPARE(d.cbbField()->currentIndex(), -1);
    QTest::keyClick(d.cbbField(), Qt::Key_Return);
    QCOMPARE(d.focusWidget(), d.keyEdit());
    QVERIFY(p.shown.isEmpty());
    // Enter elsewhere presses no button behind the operator's back.
    QTest::keyClick(d.tvClass(), Qt::Key_Return);
    QVERIFY(p.shown.isEmpty());
    QVERIFY(d.isVisible());
    // Enter on a button presses it (the press shows at once, the click follows).
    QTest::keyClick(d.btnOut(), Qt::Key_Return);
    QVERIFY(d.btnOut()->isDown());
    // The pressed state is cleared by hand, so the window remains open for the steps below.
    d.btnOut()->setDown(false);
    // Enter in the key runs the search, selects the key and keeps the focus there.
    d.cbbField()->setCurrentIndex(d.cbbField()->findText(QStringLiteral("往来单位名称")));
    d.keyEdit()->setText(QStringLiteral("服饰"));
    QTest::keyClick(d.keyEdit(), Qt::Key_Return);
    // "服饰" in the name field matches only G001 and K002 of the active partners.
    QCOMPARE(column(d.gdGrid(), QStringLiteral("CusCode")), QStringList({"G001", "K002"}));
    QCOMPARE(d.keyEdit()->selectedText(), QStringLiteral("服饰"));
    QCOMPARE(d.focusWidget(), d.keyEdit());
    QVERIFY(d.isVisible());
    // Enter in the grid chooses.
    d.gdGrid()->setCurrentRow(1);
    // Return on the grid chooses the current row, row 1, which is K002. The result joins code and
    // name with ')'. The dialog then closes as Accepted.
    QTest::keyClick(d.gdGrid()->view(), Qt::Key_Return);
    QCOMPARE(d.GetCusCode(), QStringLiteral("K002)温州小美服饰店"));
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
}

void TstPickers::goodsMatrix()
{
    ScriptedPrompter p;
    // The wholesale side is passed. The pick checked below still carries all three prices.
    TfrmMutilInput d(testServices(), nullptr, PriceSide::Wholesale);
    d.show();
    QVERIFY(selectRow(d.gdGrid(), QStringLiteral("SpCode"), QStringLiteral("A2301")));
    QAbstractItemModel *m = d.variantModel();
    // Rows are colours, columns sizes.
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->columnCount(), 4);
    QCOMPARE(m->headerData(0, Qt::Vertical).toString(), QStringLiteral("黑色"));
    QCOMPARE(m->headerData(2, Qt::Vertical).toString(), QStringLiteral("粉色"));
    QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("XL"));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(m->index(r, c).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
            QCOMPARE(m->index(r, c).data().toString(), QStringLiteral("1"));
        }
    }
    // The tooltip of a variant cell and the label under the matrix both carry that variant's
    // barcode. The label also shows its variant code.
    QVERIFY(cell(d, QStringLiteral("红色"), QStringLiteral("M"))
                .data(Qt::ToolTipRole)
                .toString()
                .contains(QStringLiteral("条形码：A23010302")));
    d.gdVariant()->setCurrentIndex(cell(d, QStringLiteral("红色"), QStringLiteral("M")));
    QVERIFY(d.lblVariant()->text().contains(QStringLiteral("条形码：A23010302")));
    QVERIFY(d.lblVariant()->text().contains(QStringLiteral("商品编码：0302")));

    // Tick one, type a quantity for another (that ticks it too), refuse a bad quantity.
    QVERIFY(m->setData(cell(d, QStringLiteral("粉色"), QStringLiteral("S")), Qt::Checked,
                       Qt::CheckStateRole));
    // Writing a quantity into a cell ticks it as well.
    QVERIFY(m->setData(cell(d, QStringLiteral("黑色"), QStringLiteral("L")), QStringLiteral("3")));
    QVERIFY(ticked(d, QStringLiteral("黑色"), QStringLiteral("L")));
    QCOMPARE(qty(d, QStringLiteral("黑色"), QStringLiteral("L")), QStringLiteral("3"));
    // "0" and "x" are both refused: setData returns false, and the cell keeps its tick state and
    // its quantity of 1. "2.5" is accepted below, so fractional quantities pass.
    QVERIFY(!m->setData(cell(d, QStringLiteral("红色"), QStringLiteral("S")), QStringLiteral("0")));
    QVERIFY(!m->setData(cell(d, QStringLiteral("红色"), QStringLiteral("S")), QStringLiteral("x")));
    QVERIFY(!ticked(d, QStringLiteral("红色"), QStringLiteral("S")));
    QCOMPARE(qty(d, QStringLiteral("红色"), QStringLiteral("S")), QStringLiteral("1"));
    QVERIFY(
        m->setData(cell(d, QStringLiteral("红色"), QStringLiteral("XL")), QStringLiteral("2.5")));
    QVERIFY(m->setData(cell(d, QStringLiteral("红色"), QStringLiteral("XL")), Qt::Unchecked,
                       Qt::CheckStateRole));

    // Moving through the list starts every variant afresh.
    QVERIFY(selectRow(d.gdGrid(), QStringLiteral("SpCode"), QStringLiteral("A2302")));
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->columnCount(), 3);
    QVERIFY(selectRow(d.gdGrid(), QStringLiteral("SpCode"), QStringLiteral("A2301")));
    QVERIFY(!ticked(d, QStringLiteral("黑色"), QStringLiteral("L")));
    QCOMPARE(qty(d, QStringLiteral("黑色"), QStringLiteral("L")), QStringLiteral("1"));
    QVERIFY(!d.matrix().anyTicked());

    // Entered pink first, then red, then black. 黑色/M is only ticked, so it keeps the default
    // quantity 1.
    QVERIFY(m->setData(cell(d, QStringLiteral("粉色"), QStringLiteral("S")), QStringLiteral("4")));
    QVERIFY(
        m->setData(cell(d, QStringLiteral("红色"), QStringLiteral("XL")), QStringLiteral("2.5")));
    QVERIFY(m->setData(cell(d, QStringLiteral("黑色"), QStringLiteral("M")), Qt::Checked,
                       Qt::CheckStateRole));
    d.btnSelect()->click();
    QVERIFY(p.shown.isEmpty());
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.GetSpCode(), QStringLiteral("A2301"));
    const std::optional<GoodsPick> pick = d.goodsPick();
    QVERIFY(pick);
    QCOMPARE(pick->name, QStringLiteral("碎花雪纺连衣裙"));
    QCOMPARE(pick->kg, QStringLiteral("常规款"));
    QCOMPARE(pick->dw, QStringLiteral("件"));
    // 85, 129 and 199 come from the style's three price columns. The pick carries all of them
    // whatever side the picker was opened for.
    QCOMPARE(pick->price, Money::fromInt(85));
    QCOMPARE(pick->outPrice, Money::fromInt(129));
    QCOMPARE(pick->posPrice, Money::fromInt(199));
    // In the style's stored order, whatever order they were ticked in.
    QCOMPARE(lines(*pick), QStringList({"黑色/M=1", "红色/XL=2.5", "粉色/S=4"}));
    // lines[2] is 粉色/S. Its barcode and variant code come from that variant's stored row.
    QCOMPARE(pick->lines[2].sn, QStringLiteral("A23010601"));
    QCOMPARE(pick->lines[2].myCode, QStringLiteral("0601"));
}

void TstPickers::matrixKeyboard()
{
    // A style with holes: 黑色 only in S, 白色 only in M.
    exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, ClassID, SpState, SpDw)"
                        " VALUES ('H1', '测试款', 4, '启用', '件')"));
    // Two variants in different colours and different sizes give a 2 by 2 matrix in which two
    // cells have no variant.
    exec(QStringLiteral("INSERT INTO ZlSpInfo_2 (SpCode, SH, SpColor, SpSize, MyCode, SpSn)"
                        " VALUES ('H1', 1, '黑色', 'S', '0101', 'H10101'),"
                        " ('H1', 2, '白色', 'M', '0202', 'H10202')"));
    ScriptedPrompter p;
    TfrmMutilInput d(testServices(), nullptr, PriceSide::Purchase);
    d.show();
    QVERIFY(selectRow(d.gdGrid(), QStringLiteral("SpCode"), QStringLiteral("H1")));
    QAbstractItemModel *m = d.variantModel();
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->columnCount(), 2);
    // Row 0 is 黑色 and column 1 is M. That cell has no variant, so it has no flags, no text, and
    // refuses both a tick and a quantity.
    const QModelIndex hole = m->index(0, 1); // 黑色 M
    QCOMPARE(hole.flags(), Qt::NoItemFlags);
    QVERIFY(hole.data().toString().isEmpty());
    QVERIFY(!m->setData(hole, Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!m->setData(hole, QStringLiteral("2")));
    // The matrix starts on the first cell that holds a variant.
    QCOMPARE(d.gdVariant()->currentIndex(), m->index(0, 0));

    // Tab leaves the style list for the matrix; an editor opened (F2) and left with Enter
    // without typing ticks nothing.
    QApplication::setActiveWindow(&d);
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.gdGrid()->view()->setFocus();
    QTest::keyClick(d.gdGrid()->view(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d.gdVariant()));
    // F2 opens an editor on black/S. Leaving it with Return unchanged must not tick the cell.
    // processEvents lets the view finish closing that editor first.
    QTest::keyClick(d.gdVariant(), Qt::Key_F2);
    QVERIFY(d.gdVariant()->indexWidget(m->index(0, 0)));
    QTest::keyClick(d.gdVariant()->indexWidget(m->index(0, 0)), Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(!ticked(d, QStringLiteral("黑色"), QStringLiteral("S")));

    // Space ticks and unticks; typing a number enters the quantity.
    QTableView *v = d.gdVariant();
    // Space toggles the tick of the current cell in both directions.
    QTest::keyClick(v, Qt::Key_Space);
    QVERIFY(ticked(d, QStringLiteral("黑色"), QStringLiteral("S")));
    QTest::keyClick(v, Qt::Key_Space);
    QVERIFY(!ticked(d, QStringLiteral("黑色"), QStringLiteral("S")));
    const QModelIndex white = cell(d, QStringLiteral("白色"), QStringLiteral("M"));
    v->setCurrentIndex(white);
    // A digit typed on a cell opens a line editor that already holds that digit. Typing "5" then
    // gives "75". The editor rejects the letter.
    QTest::keyClick(v, Qt::Key_7);
    auto *editor = qobject_cast<QLineEdit *>(v->indexWidget(white));
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("5"));
    // Letters do not go in.
    QTest::keyClicks(editor, QStringLiteral("x"));
    QCOMPARE(editor->text(), QStringLiteral("75"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits an edit finished with Enter from its event queue.
    QCoreApplication::processEvents();
    QCOMPARE(qty(d, QStringLiteral("白色"), QStringLiteral("M")), QStringLiteral("75"));
    QVERIFY(ticked(d, QStringLiteral("白色"), QStringLiteral("M")));
    // A quantity still being typed when choosing (Alt+S) counts.
    v->setCurrentIndex(white);
    QTest::keyClick(v, Qt::Key_9);
    QVERIFY(v->indexWidget(white));
    d.btnSelectClick();
    QVERIFY(p.shown.isEmpty());
    QCOMPARE(lines(*d.goodsPick()), QStringList({"白色/M=9"}));
}

void TstPickers::goodsRefusals()
{
    // A style inserted without any ZlSpInfo_2 rows, which gives an empty matrix.
    exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, ClassID, SpState)"
                        " VALUES ('H2', '没有规格', 4, '启用')"));
    ScriptedPrompter p;
    TfrmMutilInput d(testServices(), nullptr, PriceSide::Wholesale);
    d.show();
    // Goods without variants cannot be chosen for a bill.
    QVERIFY(selectRow(d.gdGrid(), QStringLiteral("SpCode"), QStringLiteral("H2")));
    QCOMPARE(d.variantModel()->rowCount(), 0);
    // Choosing with no variant to tick is refused with a warning, and the picker stays open.
    d.btnSelect()->click();
    QCOMPARE(p.lastText(), QStringLiteral("请在下面的表格中勾选商品并输入数量后再选入。"));
    QCOMPARE(p.shown.last().title, QStringLiteral("系统警告"));
    QVERIFY(d.isVisible());
    // Nor can a style without a ticked variant; a double click on the list means choosing.
    QVERIFY(selectRow(d.gdGrid(), QStringLiteral("SpCode"), QStringLiteral("A2302")));
    p.clear();
    // Emitting rowActivated goes down the same choose path as a double click on the list. It gives
    // the same single warning and no pick.
    emit d.gdGrid()->rowActivated(d.gdGrid()->currentRow());
    QCOMPARE(p.texts(), QStringList({"请在下面的表格中勾选商品并输入数量后再选入。"}));
    QVERIFY(d.isVisible());
    QVERIFY(!d.goodsPick());
    // An empty list: nothing to choose, and the matrix shows nothing of the style before.
    search(d, QStringLiteral("款号款式"), QStringLiteral("ZZZ"));
    QVERIFY(d.gdGrid()->isEmpty());
    QCOMPARE(d.variantModel()->rowCount(), 0);
    QVERIFY(d.matrix().styleCode().isEmpty());
    p.clear();
    d.btnSelect()->click();
    QCOMPARE(p.texts(), QStringList({"没有商品信息。"}));
    QCOMPARE(p.shown.last().title, QStringLiteral("系统警告"));
    QVERIFY(d.isVisible());
    // Return closes with nothing.
    d.btnOut()->click();
    QVERIFY(!d.isVisible());
    QVERIFY(!d.goodsPick());
    QVERIFY(d.GetSpCode().isEmpty());
}

void TstPickers::goodsPrices_data()
{
    // Each row names a price side and the caption of the one price column expected to stay
    // visible. With None, all three price columns are hidden, so the joined text is empty.
    QTest::addColumn<PriceSide>("side");
    QTest::addColumn<QString>("shown");
    QTest::newRow("purchase") << PriceSide::Purchase << "参考进价";
    QTest::newRow("wholesale") << PriceSide::Wholesale << "参考批发价";
    QTest::newRow("retail") << PriceSide::Retail << "参考零售价";
    QTest::newRow("none") << PriceSide::None << "";
}

void TstPickers::goodsPrices()
{
    QFETCH(PriceSide, side);
    QFETCH(QString, shown);
    // A layout saved under another bill type is restored first: it must not decide the prices.
    {
        // Opens and closes a picker for the other side so that it saves a layout. Wholesale is
        // paired with Purchase, every other side with Wholesale. For example, the retail row first
        // saves a layout showing the wholesale column, yet only the retail column may show
        // afterwards.
        TfrmMutilInput other(testServices(), nullptr, side == PriceSide::Wholesale ? PriceSide::Purchase
                                                                   : PriceSide::Wholesale);
        other.show();
        other.btnOut()->click();
    }
    // Both sides save under the one name frmMutilInput, so the picker opened next restores a
    // layout made for another price side.
    QVERIFY(QFile::exists(GridLayout::filePath(QStringLiteral("frmMutilInput"))));
    TfrmMutilInput d(testServices(), nullptr, side);
    d.show();
    QStringList visible;
    const PagedListModel *model = d.gdGrid()->model();
    // Collects the captions of the price columns that are not hidden, in field order. Joining them
    // with commas gives a single caption when exactly one column is visible.
    for (const char *f : {"SpPrice", "SpOutPrice", "SpPosPrice"}) {
        const int c = model->columnOf(QLatin1String(f));
        if (!d.gdGrid()->view()->isColumnHidden(c))
            visible << model->headerData(c, Qt::Horizontal).toString();
    }
    QCOMPARE(visible.join(QLatin1Char(',')), shown);
    // Prices show in the money format.
    QVERIFY(selectRow(d.gdGrid(), QStringLiteral("SpCode"), QStringLiteral("A2301")));
    // The model's display text is checked, not the view's, so the money format of 129 is verified
    // even on rows where that column is hidden.
    const int c = model->columnOf(QStringLiteral("SpOutPrice"));
    QCOMPARE(model->index(d.gdGrid()->currentRow(), c).data().toString(),
             displayText(ColumnKind::Money, 129));
}

void TstPickers::goodsAddAndRights()
{
    // One prompter serves both pickers, so the final texts() must contain only the single refusal.
    ScriptedPrompter p;
    {
        TfrmMutilInput d(testServices(), nullptr, PriceSide::Purchase);
        d.show();
        QVERIFY(d.btnAdd()->isEnabled());
        chooseClass(d, QStringLiteral("童装"));
        // The class 童装 holds two goods. The insert below puts the new style into another class.
        QCOMPARE(d.gdGrid()->model()->rowCount(), 2);
        // What the goods dialog would have saved; the list then starts again from the root.
        exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, ClassID, SpState)"
                            " VALUES ('N9', '新款', 8, '启用')"));
        // After the add, the tree returns to the root and the list reloads. It shows 13 rows: the
        // 12 styles of the demo shop, none retired in this test, plus N9.
        d.btnAdd()->click();
        QVERIFY(p.shown.isEmpty());
        QCOMPARE(d.tvClass()->currentItem(), d.tvClass()->topLevelItem(0));
        QVERIFY(column(d.gdGrid(), QStringLiteral("SpCode")).contains(QStringLiteral("N9")));
        QCOMPARE(d.gdGrid()->model()->rowCount(), 13);
    }
    // Without the right to add goods the button is off, and the action refuses too.
    exec(QStringLiteral("UPDATE ZlUserModule SET CanPop = 0 WHERE UserCode = 'admin'"
                        " AND ModuleEnName = 'btnAdd' AND UpKey IN (SELECT MainKey FROM"
                        " ZlUserModule WHERE UserCode = 'admin' AND ModuleEnName = 'mmSpInfo')"));
    QVERIFY(!ControlAllowed(testSession(), QStringLiteral("mmSpInfo"), QStringLiteral("btnAdd")));
    TfrmMutilInput d(testServices(), nullptr, PriceSide::Purchase);
    d.show();
    QVERIFY(!d.btnAdd()->isEnabled());
    // Calling the action directly, with the button disabled, must still refuse with the no-right
    // prompt.
    d.btnAddClick();
    QCOMPARE(p.texts(), QStringList({noRightText()}));
    // Partners and employees follow their own lists' rights.
    TfrmSelectCustom c(testServices());
    c.show();
    // The partner picker's add button stays enabled because its right is read from a different
    // module entry.
    QVERIFY(c.btnAdd()->isEnabled());
}

void TstPickers::goodsPickModal()
{
    ScriptedPrompter p;
    // The lambda acts on the picker that pick() below opens modally. Row 0, column 2 of B2411 is
    // black in XL, and writing 6 ticks it.
    whileModal<TfrmMutilInput>([](TfrmMutilInput &d) {
        QCOMPARE(d.priceSide(), PriceSide::Wholesale);
        QVERIFY(selectRow(d.gdGrid(), QStringLiteral("SpCode"), QStringLiteral("B2411")));
        QVERIFY(d.variantModel()->setData(d.variantModel()->index(0, 2), QStringLiteral("6")));
        d.btnSelect()->click();
    });
    const std::optional<GoodsPick> pick = TfrmMutilInput::pick(testServices(), nullptr, PriceSide::Wholesale);
    QVERIFY(pick);
    QCOMPARE(pick->code, QStringLiteral("B2411"));
    QCOMPARE(lines(*pick), QStringList({"黑色/XL=6"}));
    // Closed without a choice: nothing, even with ticks made.
    whileModal<TfrmMutilInput>([](TfrmMutilInput &d) {
        QVERIFY(d.variantModel()->setData(d.variantModel()->index(0, 0), Qt::Checked,
                                          Qt::CheckStateRole));
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    QVERIFY(!TfrmMutilInput::pick(testServices(), nullptr, PriceSide::Wholesale));
    whileModal<TfrmMutilInput>([](TfrmMutilInput &d) { d.btnOut()->click(); });
    QVERIFY(!TfrmMutilInput::pick(testServices(), nullptr, PriceSide::Wholesale));
    // None of the three modal runs raised any prompt.
    QVERIFY(p.shown.isEmpty());
}

void TstPickers::plainGoodsPicker()
{
    // The plain picker is opened after A2302 is retired. It must still list that style under the
    // tree.
    exec(QStringLiteral("UPDATE ZlSpInfo SET SpState = '停用' WHERE SpCode = 'A2302'"));
    ScriptedPrompter p;
    TfrmSelectSp d(testServices());
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("商品选择"));
    // This picker has no add button at all: the accessor returns null and no child carries the add
    // button's name.
    QVERIFY(!d.btnAdd());
    QVERIFY(!d.findChild<QPushButton *>(QStringLiteral("btnAddSp")));
    // Report filters reach retired goods through the tree, but the search finds active ones.
    QCOMPARE(column(d.gdGrid(), QStringLiteral("SpCode")).size(), 12);
    chooseClass(d, QStringLiteral("连衣裙"));
    QCOMPARE(column(d.gdGrid(), QStringLiteral("SpCode")), QStringList({"A2301", "A2302"}));
    // The search keeps only active goods, so A2302 drops out even though its name matches.
    search(d, QStringLiteral("商品名称"), QStringLiteral("连衣裙"));
    QCOMPARE(column(d.gdGrid(), QStringLiteral("SpCode")), QStringList({"A2301"}));
    QVERIFY(p.shown.isEmpty());
    d.btnSelect()->click();
    // The plain picker returns only the style code; there is no variant matrix.
    QCOMPARE(d.GetSpCode(), QStringLiteral("A2301"));
    QCOMPARE(d.result(), int(QDialog::Accepted));

    whileModal<TfrmSelectSp>([](TfrmSelectSp &w) {
        QVERIFY(selectRow(w.gdGrid(), QStringLiteral("SpCode"), QStringLiteral("C2502")));
        emit w.gdGrid()->rowActivated(w.gdGrid()->currentRow());
    });
    // A choice by row activation is returned as the code, and returning gives an empty string.
    QCOMPARE(TfrmSelectSp::pick(testServices(), nullptr), QStringLiteral("C2502"));
    whileModal<TfrmSelectSp>([](TfrmSelectSp &w) { w.btnOut()->click(); });
    QCOMPARE(TfrmSelectSp::pick(testServices(), nullptr), QString());
    // An empty list refuses.
    TfrmSelectSp e(testServices());
    e.show();
    // Searching the unit field for "打" finds nothing, so the select below is refused with the
    // no-goods warning.
    search(e, QStringLiteral("单位"), QStringLiteral("打"));
    e.btnSelect()->click();
    QCOMPARE(p.texts(), QStringList({"没有商品信息。"}));
    QVERIFY(e.isVisible());
}

void TstPickers::partnerPicker()
{
    // Retiring K003 leaves four active partners at the root.
    exec(QStringLiteral("UPDATE ZlCustom SET CusState = '停用' WHERE CusCode = 'K003'"));
    ScriptedPrompter p;
    TfrmSelectCustom d(testServices());
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("往来单位选择"));
    QCOMPARE(d.findChild<QLabel *>(QStringLiteral("lblHint"))->text(),
             QStringLiteral("双击可选中往来单位信息"));
    QCOMPARE(d.keyEdit()->objectName(), QStringLiteral("edtCustom"));
    QCOMPARE(d.btnSelect()->text(), QStringLiteral("选中(&S)"));
    QCOMPARE(d.btnAdd()->text(), QStringLiteral("增加(&A)"));
    QCOMPARE(d.btnOut()->text(), QStringLiteral("返回(&C)"));
    // Eight search fields; the last is 传真.
    QCOMPARE(d.cbbField()->count(), 8);
    QCOMPARE(d.cbbField()->itemText(7), QStringLiteral("传真"));
    // Only active partners, on the root and on a class.
    QCOMPARE(column(d.gdGrid(), QStringLiteral("CusCode")),
             QStringList({"G001", "G002", "K001", "K002"}));
    // 零售会员 holds no active partner, so choosing is refused with a warning and no code is set.
    chooseClass(d, QStringLiteral("零售会员"));
    QVERIFY(d.gdGrid()->isEmpty());
    d.btnSelect()->click();
    QCOMPARE(p.texts(), QStringList({"没有往来单位信息。"}));
    QCOMPARE(p.shown.last().title, QStringLiteral("系统警告"));
    QVERIFY(d.isVisible());
    QVERIFY(d.GetCusCode().isEmpty());
    chooseClass(d, QStringLiteral("供应商"));
    QCOMPARE(column(d.gdGrid(), QStringLiteral("CusCode")), QStringList({"G001", "G002"}));
    // K002 is not under the supplier class, so this result shows again that the search overrides
    // the chosen class.
    search(d, QStringLiteral("联系人"), QStringLiteral("李"));
    QCOMPARE(column(d.gdGrid(), QStringLiteral("CusCode")), QStringList({"K002"}));
    // A double click on the window chooses.
    QTest::mouseDClick(&d, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(d.GetCusCode(), QStringLiteral("K002)温州小美服饰店"));
    QVERIFY(!d.isVisible());

    whileModal<TfrmSelectCustom>([](TfrmSelectCustom &w) {
        QVERIFY(selectRow(w.gdGrid(), QStringLiteral("CusCode"), QStringLiteral("G002")));
        w.btnSelect()->click();
    });
    // The modal pick returns code and name joined by ')', and returning gives an empty string.
    QCOMPARE(TfrmSelectCustom::pick(testServices(), nullptr), QStringLiteral("G002)苏州丝绸织造有限公司"));
    whileModal<TfrmSelectCustom>([](TfrmSelectCustom &w) { w.btnOut()->click(); });
    QCOMPARE(TfrmSelectCustom::pick(testServices(), nullptr), QString());
    // Adding starts again from the root.
    {
        TfrmSelectCustom a(testServices());
        a.show();
        chooseClass(a, QStringLiteral("供应商"));
        // K9 goes into class 2 while the supplier class is shown. After the add, the root list
        // reloads with K9 last.
        exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState, ClassID)"
                            " VALUES ('K9', '新客户', '启用', 2)"));
        a.btnAdd()->click();
        QCOMPARE(a.tvClass()->currentItem(), a.tvClass()->topLevelItem(0));
        QCOMPARE(column(a.gdGrid(), QStringLiteral("CusCode")),
                 QStringList({"G001", "G002", "K001", "K002", "K9"}));
    }
    // The add click raised no prompt: the only text is the earlier refusal.
    QCOMPARE(p.texts(), QStringList({"没有往来单位信息。"}));
}

void TstPickers::employeePicker()
{
    // Y001 gets a non-active state and Y002 a name padded with spaces. The root then lists three
    // employees.
    exec(QStringLiteral("UPDATE ZlEmployee SET EmpState = '离职' WHERE EmpCode = 'Y001'"));
    exec(QStringLiteral("UPDATE ZlEmployee SET EmpName = ' 王建国 ' WHERE EmpCode = 'Y002'"));
    ScriptedPrompter p;
    TfrmSelectEmp d(testServices());
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("员工选择"));
    QCOMPARE(d.findChild<QLabel *>(QStringLiteral("lblHint"))->text(),
             QStringLiteral("双击可选中经手人信息"));
    QCOMPARE(d.btnAdd()->objectName(), QStringLiteral("btnAddUnit"));
    QCOMPARE(d.btnAdd()->text(), QStringLiteral("增加员工"));
    QStringList fields;
    for (int i = 0; i < d.cbbField()->count(); ++i)
        fields << d.cbbField()->itemText(i);
    QCOMPARE(fields, QStringList({"工号", "姓名", "性别", "电话", "地址"}));
    QCOMPARE(column(d.gdGrid(), QStringLiteral("EmpCode")), QStringList({"Y002", "Y003", "Y004"}));
    chooseClass(d, QStringLiteral("店员"));
    QCOMPARE(column(d.gdGrid(), QStringLiteral("EmpCode")), QStringList({"Y004"}));
    // The lower-case code key finds all three, again ignoring the class 店员 chosen just before.
    search(d, QStringLiteral("工号"), QStringLiteral("y00"));
    QCOMPARE(column(d.gdGrid(), QStringLiteral("EmpCode")), QStringList({"Y002", "Y003", "Y004"}));
    search(d, QStringLiteral("姓名"), QStringLiteral("林"));
    QVERIFY(d.gdGrid()->isEmpty());
    d.btnSelect()->click();
    QCOMPARE(p.texts(), QStringList({"没有经手人信息。"}));
    QVERIFY(d.isVisible());
    // The result is the code and the name, trimmed: bills store both.
    search(d, QStringLiteral("姓名"), QStringLiteral("建国"));
    d.btnSelect()->click();
    QCOMPARE(d.GetEmpCode(), QStringLiteral("Y002"));
    QCOMPARE(d.GetEmpName(), QStringLiteral("王建国"));

    whileModal<TfrmSelectEmp>([](TfrmSelectEmp &w) {
        QVERIFY(selectRow(w.gdGrid(), QStringLiteral("EmpCode"), QStringLiteral("Y003")));
        // The keypad Enter key chooses too, like Return in searchKeys.
        QTest::keyClick(w.gdGrid()->view(), Qt::Key_Enter);
    });
    const Employees::Handler picked = TfrmSelectEmp::pick(testServices(), nullptr);
    QCOMPARE(picked.code, QStringLiteral("Y003"));
    QCOMPARE(picked.name, QStringLiteral("赵会计"));
    whileModal<TfrmSelectEmp>([](TfrmSelectEmp &w) { QTest::keyClick(&w, Qt::Key_Escape); });
    // Escape gives a handler whose code and name are both empty.
    const Employees::Handler none = TfrmSelectEmp::pick(testServices(), nullptr);
    QVERIFY(none.code.isEmpty() && none.name.isEmpty());
    QCOMPARE(p.texts(), QStringList({"没有经手人信息。"}));
}

void TstPickers::billPicker()
{
    const QSqlDatabase db = dm().ADOCon();
    // Inserts one bill header for G001 into the given table. The day of the month is the code's
    // last digit, so JH.3 gets day 3. Money and paid amount are written through Db::money, and sh
    // sets IsSH.
    auto bill = [&](const QString &table, const QString &code, bool sh, int money, int geted) {
        exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, UnitCode, TheUnit, BillMoney,"
                            " GetedMoney, IsSH) VALUES (?, ?, 'G001', '广州锦绣服饰厂', ?, ?, ?)")
                 .arg(table),
             {code,
              Db::dateTime(db, QDateTime(QDate(2024, 5, int(code.right(1).toInt())), QTime(10, 0))),
              Db::money(db, Money::fromInt(money)), Db::money(db, Money::fromInt(geted)), sh});
    };
    // JH.1 has 600 open. JH.2 is fully paid and JH.3 has IsSH unset, so neither should be listed.
    // TH.4 and SX.5 each have their whole amount open.
    bill(QStringLiteral("CKJH"), QStringLiteral("JH.1"), true, 1000, 400);
    bill(QStringLiteral("CKJH"), QStringLiteral("JH.2"), true, 300, 300);
    bill(QStringLiteral("CKJH"), QStringLiteral("JH.3"), false, 300, 0);
    bill(QStringLiteral("CKTH"), QStringLiteral("TH.4"), true, 200, 0);
    bill(QStringLiteral("SXCH"), QStringLiteral("SX.5"), true, 900, 0);
    ScriptedPrompter p;
    TfrmSelectBill d(testServices(), QStringLiteral("IN"), QStringLiteral("G001"));
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("单据选择"));
    QCOMPARE(d.btnSelect()->text(), QStringLiteral("选择单据(&S)"));
    QCOMPARE(d.btnClose()->text(), QStringLiteral("关闭窗口(&C)"));
    QCOMPARE(d.findChild<QLabel *>(QStringLiteral("lblHint"))->text(),
             QStringLiteral("提示：双击表格可选入当前选中的单据"));
    // Only JH.1 and TH.4 are listed for IN. SX.5 belongs to the OUT list, which is checked further
    // down.
    QCOMPARE(column(d.gdGrid(), QStringLiteral("单据编号")), QStringList({"JH.1", "TH.4"}));
    QStringList titles;
    for (int c = 0; c < d.gdGrid()->model()->columnCount(); ++c)
        titles << d.gdGrid()->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, QStringList({"单据编号", "业务日期", "往来单位简码", "往来单位", "经手人",
                                  "订单号", "单据金额", "已结金额", "未结金额", "备注"}));
    // The return beside the receipt, negated.
    QCOMPARE(Money::fromVariant(d.gdGrid()->model()->value(1, QStringLiteral("未结金额"))),
             Money::fromInt(-200));
    QCOMPARE(Money::fromVariant(d.gdGrid()->model()->value(0, QStringLiteral("未结金额"))),
             Money::fromInt(600));
    d.gdGrid()->setCurrentRow(1);
    // Activating row 1 chooses TH.4 and closes the window.
    emit d.gdGrid()->rowActivated(1);
    QCOMPARE(d.GetBillCode(), QStringLiteral("TH.4"));
    QVERIFY(!d.isVisible());

    whileModal<TfrmSelectBill>([](TfrmSelectBill &w) {
        QCOMPARE(w.FType(), QStringLiteral("OUT"));
        QCOMPARE(column(w.gdGrid(), QStringLiteral("单据编号")), QStringList({"SX.5"}));
        w.btnSelect()->click();
    });
    QCOMPARE(TfrmSelectBill::pick(testServices(), nullptr, QStringLiteral("OUT"), QStringLiteral("G001")),
             QStringLiteral("SX.5"));
    // Closing the window gives an empty string.
    whileModal<TfrmSelectBill>([](TfrmSelectBill &w) { w.btnClose()->click(); });
    QCOMPARE(TfrmSelectBill::pick(testServices(), nullptr, QStringLiteral("IN"), QStringLiteral("G001")),
             QString());
    QVERIFY(p.shown.isEmpty());

    // Nothing open for this partner: choosing is refused with a tip.
    TfrmSelectBill none(testServices(), QStringLiteral("IN"), QStringLiteral("G002"));
    none.show();
    QVERIFY(none.gdGrid()->isEmpty());
    none.btnSelect()->click();
    QCOMPARE(p.texts(), QStringList({"当前没有业务单据信息。"}));
    QCOMPARE(p.shown.last().title, QStringLiteral("友情提示"));
    QVERIFY(none.isVisible());
    // Another type lists nothing; a blank type shows no window at all.
    TfrmSelectBill other(testServices(), QStringLiteral("XX"), QStringLiteral("G001"));
    other.show();
    QVERIFY(other.gdGrid()->isEmpty());
    // If pick opened a modal window, this timer would fire inside that window's event loop and
    // reject it, setting appeared. If no window opens, the timer fires at the qWait below and
    // finds no modal widget.
    bool appeared = false;
    QTimer::singleShot(0, qApp, [&appeared] {
        if (auto *m = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            appeared = true;
            m->reject();
        }
    });
    QCOMPARE(TfrmSelectBill::pick(testServices(), nullptr, QStringLiteral(" "), QStringLiteral("G001")), QString());
    // Runs the queued timer before appeared is checked.
    QTest::qWait(0);
    QVERIFY(!appeared);
}

void TstPickers::layoutKeptAndConnection()
{
    ScriptedPrompter p;
    {
        TfrmSelectEmp d(testServices());
        d.show();
        // Widening column 1 to 222 and closing with return must write the layout file checked
        // below.
        d.gdGrid()->view()->setColumnWidth(1, 222);
        d.btnOut()->click();
    }
    QVERIFY(QFile::exists(GridLayout::filePath(QStringLiteral("frmSelectEmp"))));
    {
        TfrmSelectEmp d(testServices());
        d.show();
        // A new picker reads that file back and restores the width.
        QCOMPARE(d.gdGrid()->view()->columnWidth(1), 222);
        d.close();
    }
    QVERIFY(p.shown.isEmpty());
    // Without a connection the picker says so once, at creation.
    dm().close();
    TfrmSelectCustom d(testServices());
    QCOMPARE(p.shown.size(), 1);
    QVERIFY(p.lastText().startsWith(QStringLiteral("连接数据源失败，请重试。")));
    QCOMPARE(p.shown.last().title, QStringLiteral("错误提示"));
}

QTEST_MAIN(TstPickers)
#include "tst_pickers.moc"
