// The label window clicked through: its schemes and read-only key cells, copies typed as whole
// numbers only, adding goods through the picker, 清空, the large-print question, the purchase
// receipt's 打印条码 filling it, and labels printed through the report window for every scheme,
// written to PDF at a label printer's 203 and 300 dpi and read back with zbarimg.
#include "testservices.h"
#include "core/app/apppaths.h"
#include "core/app/appstate.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "../report/externaltools.h"
#include "printing/labelprint.h"
#include "report/reportrender.h"
#include "billfixtures.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/common/services.h"
#include "ui/bills/tfrmtradebill.h"
#include "ui/masterdata/tfrmzlsp.h"
#include "ui/printing/labellistmodel.h"
#include "ui/printing/tfrmprintbarcode.h"
#include "ui/printing/tfrmreport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using C = TfrmTradeBill;

const QString Ean = QStringLiteral("6901234567892");
// Longer than the twenty characters a label field once held; still fits a 37 mm barcode at
// 203 dpi with one dot per module.
const QString LongCode = QStringLiteral("A2301-BK-XXL-20240315");

LabelRow label(const QString &sn, const QString &size, double copies)
{
    LabelRow r;
    r.spCode = QStringLiteral("A2301");
    r.spName = QStringLiteral("碎花雪纺连衣裙");
    r.spKg = QStringLiteral("常规款");
    r.spSn = sn;
    r.spColor = QStringLiteral("黑色");
    r.spSize = size;
    r.outPrice = Money::fromInt(129);
    r.posPrice = Money::fromInt(199);
    r.copies = copies;
    return r;
}

// Runs `action` on the first modal window of type W once it shows (then closes it unless the
// action did); gives whether one showed.
template <typename W>
class WhenModal
{
public:
    explicit WhenModal(std::function<void(W *)> action) : m_action(std::move(action))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
            if (!w || m_seen)
                return;
            m_seen = true;
            m_action(w);
            if (w->isVisible())
                w->reject();
        });
        m_timer.start(0);
    }
    bool seen() const { return m_seen; }

private:
    std::function<void(W *)> m_action;
    QTimer m_timer;
    bool m_seen = false;
};

} // namespace

class TstLabelWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_home = std::make_unique<DemoShop>();
        QVERIFY(m_home->ok());
        AppPaths::ensureFolders(appState().AppPath);
        AppPaths::installShippedFiles(appState().AppPath);
        TfrmTradeBill::runModal() = false;
        testServices().pickers.goods = nullptr;
        TfrmReport::outputHook() = [this](const PreparedReport &report, TfrmReport::Output,
                                          QString *) {
            m_printed << report;
            return true;
        };
        m_printed.clear();
    }
    void cleanup()
    {
        TfrmReport::outputHook() = nullptr;
        testServices().pickers.goods = nullptr;
        m_home.reset();
    }
    void windowAndSchemes();
    void keyCellsAndWidths();
    void copiesTyped_data();
    void copiesTyped();
    void addGoodsThroughPicker();
    void printsCopiesInOrder();
    void largePrintsAsk_data();
    void largePrintsAsk();
    void fractionFromBillRefused();
    void purchaseReceiptFills();
    void goodsListOpensEmpty();
    void labelsScan_data();
    void labelsScan();

private:
    // Clicks 打印 and, when the report window opens, prints to the output hook; the number of
    // prints made.
    int print(TfrmPrintBarCode &w)
    {
        const int before = int(m_printed.size());
        WhenModal<TfrmReport> printer([](TfrmReport *r) {
            r->setOutput(TfrmReport::Output::Preview);
            r->btnYesClick();
        });
        w.BitBtn1Click();
        return int(m_printed.size()) - before;
    }

    std::unique_ptr<DemoShop> m_home;
    QList<PreparedReport> m_printed;
};

void TstLabelWindow::windowAndSchemes()
{
    ScriptedPrompter p;
    TfrmPrintBarCode w(testServices());
    QCOMPARE(w.windowTitle(), QStringLiteral("商品条码打印"));
    const QStringList schemes = {
        QStringLiteral("按条码方式打印"),           QStringLiteral("按条码+名称方式打印"),
        QStringLiteral("按条码+尺码方式打印"),      QStringLiteral("按条码+名称+单价方式打印"),
        QStringLiteral("按条码+名称+尺码+单价方式打印"), QStringLiteral("标准标签打印")};
    QStringList items;
    for (int i = 0; i < w.cbbWay()->count(); ++i)
        items << w.cbbWay()->itemText(i);
    QCOMPARE(items, schemes);
    QCOMPARE(w.cbbWay()->currentText(), QStringLiteral("按条码方式打印"));
    // Typing in the scheme box changes nothing (a combo box would jump to "标准标签打印").
    w.show();
    for (const QString &typed : {QStringLiteral("标"), QStringLiteral("x")}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
        QApplication::sendEvent(w.cbbWay(), &press);
    }
    QCOMPARE(w.cbbWay()->currentText(), QStringLiteral("按条码方式打印"));
    const TBillType kinds[] = {TBillType::btBarCodeBySn, TBillType::btBarCodeBySnName,
                               TBillType::btBarCodeBySnSize, TBillType::btBarCodeBySnNamePrice,
                               TBillType::btBarCodeBySnNameSizePrice, TBillType::btBarCode};
    for (int i = 0; i < schemes.size(); ++i) {
        TBillType t = TBillType::btCKJH;
        QVERIFY(LabelPrint::schemeType(schemes[i], &t));
        QCOMPARE(t, kinds[i]);
    }
    TBillType none = TBillType::btCKJH;
    QVERIFY(!LabelPrint::schemeType(QStringLiteral("按条码"), &none));
    // An empty list prints nothing.
    QCOMPARE(print(w), 0);
    QCOMPARE(p.texts(), QStringList{QStringLiteral("没有数据可打印。")});
    QCOMPARE(p.shown.first().title, QStringLiteral("系统警告"));
    // 清空 empties the list; a new window starts empty.
    w.addLabels({label(Ean, QStringLiteral("S"), 2)});
    QCOMPARE(w.labels().size(), 1);
    w.findChild<QPushButton *>(QStringLiteral("BitBtn4"))->click();
    QVERIFY(w.labels().isEmpty());
    w.addLabels({label(Ean, QStringLiteral("S"), 2)});
    w.findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
    QVERIFY(!w.isVisible());
    TfrmPrintBarCode again(testServices());
    QVERIFY(again.labels().isEmpty());
}

void TstLabelWindow::keyCellsAndWidths()
{
    ScriptedPrompter p;
    TfrmPrintBarCode w(testServices());
    w.addLabels({label(LongCode, QStringLiteral("XXL"), 1)});
    LabelListModel *m = w.labelModel();
    QCOMPARE(m->columnCount(), 9);
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c)
        titles << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{QStringLiteral("款号款式"), QStringLiteral("商品名称"),
                                  QStringLiteral("商品规格"), QStringLiteral("商品条码"),
                                  QStringLiteral("颜色"), QStringLiteral("尺码"),
                                  QStringLiteral("批发价"), QStringLiteral("零售价"),
                                  QStringLiteral("打印数量")}));
    // The variant's key cannot be changed: the label must carry the goods' own barcode.
    for (int c : {LabelListModel::ColSpCode, LabelListModel::ColSpSn, LabelListModel::ColSpColor,
                  LabelListModel::ColSpSize}) {
        const QModelIndex i = m->index(0, c);
        QVERIFY2(!(m->flags(i) & Qt::ItemIsEditable), qPrintable(titles[c]));
        QVERIFY(!m->setData(i, QStringLiteral("X")));
    }
    QCOMPARE(w.labels()[0].spSn, LongCode);
    QCOMPARE(m->index(0, LabelListModel::ColSpSn).data().toString(), LongCode);
    // Name, 规格 and prices can be changed for the print.
    QVERIFY(m->setData(m->index(0, LabelListModel::ColSpName), QStringLiteral("雪纺裙（新款）")));
    QVERIFY(m->setData(m->index(0, LabelListModel::ColPosPrice), QStringLiteral("189.5")));
    QCOMPARE(w.labels()[0].spName, QStringLiteral("雪纺裙（新款）"));
    QCOMPARE(w.labels()[0].posPrice, Money::fromUnits(1895000));
    QCOMPARE(m->index(0, LabelListModel::ColPosPrice).data().toString(), QStringLiteral("189.50"));
    QVERIFY(p.texts().isEmpty());
    QVERIFY(!m->setData(m->index(0, LabelListModel::ColOutPrice), QStringLiteral("abc")));
    QCOMPARE(p.lastText(), QStringLiteral("“批发价”不是有效的价格，请重新输入。"));
    // Text cells take as much as the goods columns hold (50), no more: the editor stops there
    // and a longer value is refused.
    const QString fifty(50, QLatin1Char('N'));
    QVERIFY(m->setData(m->index(0, LabelListModel::ColSpName), fifty));
    QVERIFY(!m->setData(m->index(0, LabelListModel::ColSpName), fifty + QLatin1Char('N')));
    QCOMPARE(p.lastText(), QStringLiteral("“商品名称”最多只能有50个字符，现在有51个，请修改。"));
    QCOMPARE(w.labels()[0].spName, fifty);
    w.show();
    const QModelIndex name = m->index(0, LabelListModel::ColSpName);
    w.DBGridEh1()->setCurrentIndex(name);
    w.DBGridEh1()->edit(name);
    auto *editor = w.DBGridEh1()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->maxLength(), 50);
}

void TstLabelWindow::copiesTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // the cell afterwards
    QTest::addColumn<QString>("message");
    QTest::newRow("whole") << QStringLiteral("4") << QStringLiteral("4") << QString();
    QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("0") << QString();
    QTest::newRow("fraction") << QStringLiteral("1.5") << QStringLiteral("2")
                              << QStringLiteral("“打印数量”只能是整数，标签不能打印半张，请重新输入。");
    QTest::newRow("typo 100000") << QStringLiteral("100000") << QStringLiteral("2")
                                 << QStringLiteral("“打印数量”最多为99999，请重新输入。");
    QTest::newRow("negative") << QStringLiteral("-3") << QStringLiteral("2")
                              << QStringLiteral("“打印数量”不能小于0，请重新输入。");
    QTest::newRow("text") << QStringLiteral("两张") << QStringLiteral("2")
                          << QStringLiteral("“打印数量”不是有效的数字，请重新输入。");
}

void TstLabelWindow::copiesTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    ScriptedPrompter p;
    TfrmPrintBarCode w(testServices());
    w.addLabels({label(Ean, QStringLiteral("S"), 2)});
    w.show();
    // Typed into the cell as the operator does: the editor commits on Enter.
    QTableView *grid = w.DBGridEh1();
    const QModelIndex qty = w.labelModel()->index(0, LabelListModel::ColPrintQty);
    grid->setCurrentIndex(qty);
    grid->edit(qty);
    auto *editor = grid->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->selectAll();
    editor->insert(typed); // Chinese is not a key a test can click
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits a closed editor's text on the next turn of the event loop.
    QTRY_VERIFY(!grid->findChild<QLineEdit *>());
    QCOMPARE(qty.data().toString(), shown);
    QCOMPARE(p.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
}

void TstLabelWindow::addGoodsThroughPicker()
{
    // Three variants ticked with 1, 1 and 4: three rows, the last of 4 copies. The picker is
    // asked for the wholesale reference price.
    PriceSide asked = PriceSide::None;
    testServices().pickers.goods = [&asked](QWidget *, PriceSide side) -> std::optional<GoodsPick> {
        asked = side;
        GoodsPick g;
        g.code = QStringLiteral("A2310");
        g.name = QStringLiteral("纯棉圆领T恤");
        g.kg = QStringLiteral("常规款");
        g.outPrice = Money::fromInt(45);
        g.posPrice = Money::fromInt(79);
        for (const auto &[size, qty] : {std::pair{"S", 1.0}, std::pair{"M", 1.0}, std::pair{"L", 4.0}}) {
            GoodsPickLine l;
            l.color = QStringLiteral("白色");
            l.size = QString::fromLatin1(size);
            l.sn = QStringLiteral("A231003") + QString::fromLatin1(size);
            l.quantity = qty;
            g.lines << l;
        }
        return g;
    };
    TfrmPrintBarCode w(testServices());
    w.addLabels({label(Ean, QStringLiteral("S"), 2)});
    w.findChild<QPushButton *>(QStringLiteral("BitBtn3"))->click();
    QCOMPARE(asked, PriceSide::Wholesale);
    QCOMPARE(w.labels().size(), 4);
    QCOMPARE(w.labels()[0].spSn, Ean); // rows already there stay
    QCOMPARE(w.labels()[3].spSize, QStringLiteral("L"));
    QCOMPARE(w.labels()[3].spSn, QStringLiteral("A231003L"));
    QCOMPARE(w.labels()[3].copies, 4.0);
    QCOMPARE(w.labels()[3].posPrice, Money::fromInt(79));
    // Typing goes on in the grid, on the first new row's count.
    auto *grid = w.findChild<QTableView *>(QStringLiteral("DBGridEh1"));
    QCOMPARE(w.focusWidget(), grid);
    QCOMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(grid->currentIndex().column(), int(LabelListModel::ColPrintQty));
    // The same variants again: rows added again. Nothing chosen: nothing added.
    w.BitBtn3Click();
    QCOMPARE(w.labels().size(), 7);
    testServices().pickers.goods = [](QWidget *, PriceSide) -> std::optional<GoodsPick> { return std::nullopt; };
    w.BitBtn3Click();
    QCOMPARE(w.labels().size(), 7);
}

void TstLabelWindow::printsCopiesInOrder()
{
    ScriptedPrompter p;
    TfrmPrintBarCode w(testServices());
    w.addLabels({label(Ean, QStringLiteral("S"), 3), label(LongCode, QStringLiteral("XXL"), 0),
                 label(QStringLiteral("A23010102"), QStringLiteral("M"), 2)});
    QCOMPARE(print(w), 1);
    QVERIFY(p.texts().isEmpty());
    // One 40 x 30 mm label per copy: three of the first row, then two of the third.
    const PreparedReport &report = m_printed.last();
    QCOMPARE(report.pageCount(), 5);
    QStringList order;
    for (const PreparedPage &page : report.pages)
        order << (page.text().contains(Ean) ? QStringLiteral("S") : QStringLiteral("M"));
    QCOMPARE(order, (QStringList{"S", "S", "S", "M", "M"}));
    // The list stays; a second scheme prints the same labels with its own template.
    QCOMPARE(w.labels().size(), 3);
    w.cbbWay()->setCurrentIndex(5);
    QCOMPARE(print(w), 1);
    QCOMPARE(m_printed.last().pageCount(), 5);
    QVERIFY(m_printed.last().pages[0].text().contains(QStringLiteral("品名：碎花雪纺连衣裙")));
    QVERIFY(!m_printed.first().pages[0].text().contains(QStringLiteral("品名：")));
    // Every copy carries the row's fields and its full count.
    const auto table = LabelPrint::printTable(w.labels());
    QCOMPARE(table->rowCount(), 5);
    QCOMPARE(table->value(4, 3).toString(), QStringLiteral("A23010102"));
    QCOMPARE(table->value(4, 8).toDouble(), 2.0);
    // Rows of 0 copies only: the report window still opens, with no label.
    TfrmPrintBarCode zero(testServices());
    zero.addLabels({label(Ean, QStringLiteral("S"), 0)});
    QCOMPARE(print(zero), 1);
    QCOMPARE(m_printed.last().pageCount(), 0);
}

void TstLabelWindow::largePrintsAsk_data()
{
    QTest::addColumn<QList<double>>("copies");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("pages"); // -1: nothing printed
    const QString ask = QStringLiteral("本次共要打印1001张标签，确定要打印吗？");
    QTest::newRow("a roll's worth prints without asking") << QList<double>{600, 400} << false
                                                          << QStringList{} << 1000;
    QTest::newRow("more asks: no") << QList<double>{600, 401} << false << QStringList{ask} << -1;
    QTest::newRow("more asks: yes") << QList<double>{600, 401} << true << QStringList{ask} << 1001;
    QTest::newRow("the most one print takes") << QList<double>{20000} << true << QStringList{QStringLiteral("本次共要打印20000张标签，确定要打印吗？")} << 20000;
    // Beyond what one print lays out: refused outright, before anything is built.
    QTest::newRow("beyond one print") << QList<double>{20000, 1} << true
                                      << QStringList{QStringLiteral(
                                             "本次共要打印20001张标签，一次最多只能打印20000张，请减少“打印数量”。")}
                                      << -1;
    QTest::newRow("99999 typed twice") << QList<double>{99999, 99999} << true
                                       << QStringList{QStringLiteral(
                                              "本次共要打印199998张标签，一次最多只能打印20000张，请减少“打印数量”。")}
                                       << -1;
}

void TstLabelWindow::largePrintsAsk()
{
    QFETCH(QList<double>, copies);
    QFETCH(bool, answer);
    QFETCH(QStringList, messages);
    QFETCH(int, pages);
    ScriptedPrompter p;
    p.answers = {answer};
    TfrmPrintBarCode w(testServices());
    for (double n : copies)
        w.addLabels({label(Ean, QStringLiteral("S"), n)});
    const int printed = print(w);
    QCOMPARE(p.texts(), messages);
    if (pages < 0) {
        QCOMPARE(printed, 0);
    } else {
        QCOMPARE(printed, 1);
        QCOMPARE(m_printed.last().pageCount(), pages);
    }
}

void TstLabelWindow::fractionFromBillRefused()
{
    // A bill may hold 2.5 pieces; half a label cannot be printed.
    ScriptedPrompter p;
    TfrmPrintBarCode w(testServices());
    w.addLabels({label(Ean, QStringLiteral("S"), 1), label(Ean, QStringLiteral("M"), 2.5)});
    QCOMPARE(w.labelModel()->index(1, LabelListModel::ColPrintQty).data().toString(),
             QStringLiteral("2.5"));
    QCOMPARE(print(w), 0);
    QCOMPARE(p.texts(), QStringList{QStringLiteral(
                            "第2行的“打印数量”2.5不是整数，标签不能打印半张，请修改。")});
    QCOMPARE(w.DBGridEh1()->currentIndex().row(), 1);
    QCOMPARE(w.DBGridEh1()->currentIndex().column(), int(LabelListModel::ColPrintQty));
}

void TstLabelWindow::purchaseReceiptFills()
{
    ScriptedPrompter p;
    Db::exec(dm().ADOCon(),
             QStringLiteral("UPDATE ZlSpInfo_2 SET SpSn = ? WHERE SpCode = 'A2301' AND SpColor = ?"
                            " AND SpSize = 'M'"),
             {Ean, QStringLiteral("黑色")});
    TfrmCKJHBill bill(testServices());
    bill.AddRecord();
    auto *button = bill.findChild<QPushButton *>(QStringLiteral("btnPrintBarCode"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("打印条码(&N)"));
    QVERIFY(button->isEnabled());
    // Nothing on the bill yet.
    button->click();
    QCOMPARE(p.lastText(), QStringLiteral("商品信息没有填写完整，不能打印条码，请填写完整。"));
    bill.FillSpToGrid_SN(QStringLiteral("A23010101"));
    bill.FillSpToGrid_SN(QStringLiteral("A23010101"));
    bill.FillSpToGrid_SN(Ean);
    bill.FillSpToGrid_SN(QStringLiteral("B24100103"));
    bill.setCell(2, C::ColQty, QStringLiteral("12"));
    bill.setCell(1, C::ColSpName, QStringLiteral("连衣裙（到货）"));
    // An incomplete line stops it, as for saving.
    bill.setCell(2, C::ColColor, QString());
    p.clear();
    button->click();
    QCOMPARE(p.texts(), QStringList{QStringLiteral("商品信息没有填写完整，不能打印条码，请填写完整。")});
    bill.setCell(2, C::ColColor, QStringLiteral("黑色"));

    QList<LabelRow> shown;
    {
        WhenModal<TfrmPrintBarCode> look([&shown](TfrmPrintBarCode *w) { shown = w->labels(); });
        button->click();
        QVERIFY(look.seen());
    }
    // One row per line with the line's quantity; the goods' prices and the variant's barcode.
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].spSn, QStringLiteral("A23010101"));
    QCOMPARE(shown[0].copies, 2.0);
    QCOMPARE(shown[0].spName, QStringLiteral("碎花雪纺连衣裙"));
    QCOMPARE(shown[0].spKg, QStringLiteral("常规款"));
    QCOMPARE(shown[0].outPrice, Money::fromInt(129));
    QCOMPARE(shown[0].posPrice, Money::fromInt(199));
    QCOMPARE(shown[1].spSn, Ean);
    QCOMPARE(shown[1].spSize, QStringLiteral("M"));
    QCOMPARE(shown[1].spName, QStringLiteral("连衣裙（到货）")); // as the line says
    QCOMPARE(shown[1].copies, 1.0);
    QCOMPARE(shown[2].spCode, QStringLiteral("B2410"));
    QCOMPARE(shown[2].spColor, QStringLiteral("黑色"));
    QCOMPARE(shown[2].spSize, QStringLiteral("L"));
    QCOMPARE(shown[2].spSn, QStringLiteral("B24100103"));
    QCOMPARE(shown[2].copies, 12.0);
    QCOMPARE(shown[2].posPrice, Money::fromInt(219));

    // The receipt saved, then opened to look at (after the goods arrived): its goods too.
    BillFixtures::fillTradeHeader(bill);
    p.clear();
    bill.btnSaveClick();
    QCOMPARE(p.lastText(), QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。"));
    const QString code = bill.findChild<QLineEdit *>(QStringLiteral("edtCode"))->text();
    TfrmCKJHBill stored(testServices());
    stored.ViewRecord(code);
    shown.clear();
    {
        WhenModal<TfrmPrintBarCode> look([&shown](TfrmPrintBarCode *w) { shown = w->labels(); });
        stored.findChild<QPushButton *>(QStringLiteral("btnPrintBarCode"))->click();
        QVERIFY(look.seen());
    }
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[1].spSn, Ean);
    QCOMPARE(shown[1].spName, QStringLiteral("连衣裙（到货）"));
    QCOMPARE(shown[2].copies, 12.0);
}

void TstLabelWindow::goodsListOpensEmpty()
{
    ScriptedPrompter p;
    TfrmZlSp list(testServices());
    auto *button = list.findChild<QToolButton *>(QStringLiteral("btnPrintSN"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("打印条码(&P)"));
    QVERIFY(button->isEnabled());
    bool empty = false;
    WhenModal<TfrmPrintBarCode> look([&empty](TfrmPrintBarCode *w) { empty = w->labels().isEmpty(); });
    button->click();
    QVERIFY(look.seen());
    QVERIFY(empty);
}

void TstLabelWindow::labelsScan_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<int>("dpi");
    for (int s = 0; s < int(LabelPrint::schemes().size()); ++s) {
        for (int dpi : {203, 300})
            QTest::addRow("%s %d dpi", LabelPrint::schemes()[s].text, dpi) << s << dpi;
    }
}

void TstLabelWindow::labelsScan()
{
    QFETCH(int, scheme);
    QFETCH(int, dpi);
    ScriptedPrompter p;
    TfrmPrintBarCode w(testServices());
    w.addLabels({label(Ean, QStringLiteral("S"), 1), label(LongCode, QStringLiteral("XXL"), 1)});
    w.cbbWay()->setCurrentIndex(scheme);
    QCOMPARE(print(w), 1);
    const PreparedReport &report = m_printed.last();
    QCOMPARE(report.pageCount(), 2);

    // Written at the label printer's resolution and rasterised at it, as the printer prints.
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("labels"));
    QString error;
    QVERIFY2(ReportRenderer::writePdf(report, base + QStringLiteral(".pdf"), &error, dpi),
             qPrintable(error));
    QString out;
    // The texts under the bars read back whole, the long code not cut; the name where the
    // scheme prints it.
    RUN_OR_SKIP("pdftotext", (QStringList{base + QStringLiteral(".pdf"), QStringLiteral("-")}), &out);
    QVERIFY2(out.contains(LongCode), qPrintable(out));
    QVERIFY2(out.contains(Ean), qPrintable(out));
    const bool named = QString::fromUtf8(LabelPrint::schemes()[scheme].text).contains(QStringLiteral("名称"))
                       || scheme == 5;
    QCOMPARE(out.contains(QStringLiteral("碎花雪纺连衣裙")), named);
    RUN_OR_SKIP("pdftoppm",
                (QStringList{QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                             QStringLiteral("-png"), base + QStringLiteral(".pdf"), base}),
                &out);
    const QStringList images = QDir(dir.path()).entryList({QStringLiteral("labels-*.png")},
                                                          QDir::Files, QDir::Name);
    QCOMPARE(images.size(), 2);
    // A maker's EAN-13 prints as EAN-13, any other code as Code128; both scan back as stored.
    const QStringList expected = {QStringLiteral("EAN-13:") + Ean,
                                  QStringLiteral("CODE-128:") + LongCode};
    for (int i = 0; i < images.size(); ++i) {
        RUN_OR_SKIP("zbarimg", (QStringList{QStringLiteral("-q"), dir.filePath(images[i])}), &out);
        QCOMPARE(out.trimmed(), expected[i]);
    }
}

QTEST_MAIN(TstLabelWindow)
#include "tst_labelwindow.moc"
