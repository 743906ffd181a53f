// Bills entered one after another in the same window, as a clerk does all day: scan, save,
// 新增 (Alt+A), scan again, change a line after saving, 新增, delete a line, save. Every stored
// bill's total must be the sum of its own stored lines: nothing of the bill before may carry
// into it, whatever the total field showed.
#include "testservices.h"
#include "core/bills/billstore.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/common/services.h"
#include "ui/bills/tfrmstockbill.h"
#include "ui/bills/tfrmtradebill.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

const QString Saved = QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。");

std::unique_ptr<TfrmGoodsBillBase> windowOf(BillKind kind)
{
    if (BillKinds::info(kind).trade)
        return std::make_unique<TfrmTradeBill>(testServices(), kind, nullptr);
    return std::make_unique<TfrmStockBill>(testServices(), kind, nullptr);
}

// The header as the clerk fills it: handler, partner (trade bills), warehouse, type.
void fillHeader(TfrmGoodsBillBase &w, BillKind kind)
{
    w.edtEmp()->setText(QStringLiteral("林小姐"));
    const BillKindInfo &k = BillKinds::info(kind);
    if (k.trade) {
        const bool customer = k.partners == PartnerSide::Customer;
        testServices().pickers.partner = [customer](QWidget *) {
            return customer ? QStringLiteral("K001)宁波时尚服装批发部")
                            : QStringLiteral("G001)广州锦绣服饰厂");
        };
        static_cast<TfrmTradeBill &>(w).selectPartner();
    }
    w.cbbInStock()->setCurrentIndex(0);
    if (auto *s = dynamic_cast<TfrmStockBill *>(&w); s && s->cbbType())
        s->cbbType()->setCurrentIndex(s->cbbType()->count() - 1);
}

void scan(TfrmGoodsBillBase &w, const char *barcode)
{
    QTest::keyClicks(w.edtSn(), QString::fromLatin1(barcode));
    QTest::keyClick(w.edtSn(), Qt::Key_Return);
}

// Types into a grid cell as the clerk does: the cell chosen, the digits, Enter.
void typeInto(BillLineView *grid, int row, int column, const char *text)
{
    grid->setFocus();
    grid->setCurrentCell(row, column);
    QTest::keyClicks(grid, QString::fromLatin1(text));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// The stored bill's total against the sum of its stored lines; the total.
Money storedTotal(BillKind kind, const QString &code)
{
    const std::optional<BillStore::Bill> b = BillStore::load(dm().ADOCon(), kind, code);
    if (!b) {
        QTest::qFail("bill not stored", __FILE__, __LINE__);
        return {};
    }
    Money lines;
    for (const BillStore::Line &l : b->lines)
        lines += l.money;
    if (b->header.billMoney != lines)
        QTest::qFail(qPrintable(QStringLiteral("%1: BillMoney %2, lines %3")
                                    .arg(code, b->header.billMoney.toString(2), lines.toString(2))),
                     __FILE__, __LINE__);
    if (BillKinds::info(kind).trade) {
        const Money open = Money::fromVariant(
            Db::scalar(dm().ADOCon(),
                       QStringLiteral("SELECT NotGetMoney FROM %1 WHERE BillCode = ?")
                           .arg(QString::fromLatin1(BillKinds::info(kind).header)),
                       {code}));
        if (open != lines)
            QTest::qFail(qPrintable(QStringLiteral("%1: NotGetMoney %2, lines %3")
                                        .arg(code, open.toString(2), lines.toString(2))),
                         __FILE__, __LINE__);
    }
    return lines;
}

} // namespace

class TstBillsInARow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_home = std::make_unique<DemoShop>();
        QVERIFY(m_home->ok());
        TfrmBillBase::runModal() = false;
    }
    void cleanup()
    {
        testServices().pickers.partner = nullptr;
        m_home.reset();
    }

    void threeBillsInOneWindow_data();
    void threeBillsInOneWindow();

private:
    std::unique_ptr<DemoShop> m_home;
};

void TstBillsInARow::threeBillsInOneWindow_data()
{
    QTest::addColumn<int>("kind");
    for (const BillKindInfo &k : BillKinds::goods())
        if (k.hasBillMoney && !k.tillSale)
            QTest::newRow(k.header) << int(k.kind);
}

void TstBillsInARow::threeBillsInOneWindow()
{
    QFETCH(int, kind);
    const BillKind k = BillKind(kind);
    ScriptedPrompter p;
    std::unique_ptr<TfrmGoodsBillBase> w = windowOf(k);
    w->AddRecord();
    w->show();
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto *scanBox = w->findChild<QCheckBox *>(QStringLiteral("btnScan"));
    QVERIFY(scanBox);
    scanBox->click();
    auto save = [&] {
        p.clear();
        // A button's Alt shortcut clicks it as a mouse would, a moment later.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(p.lastText(), Saved);
    };
    auto addNew = [&] {
        const QString before = w->edtCode()->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY(w->edtCode()->text() != before);
        QVERIFY(w->cell(0, TfrmTradeBill::ColSpCode).isEmpty());
        fillHeader(*w, k);
        w->edtSn()->setFocus();
    };

    // The first bill: three scans, two of one barcode.
    fillHeader(*w, k);
    w->edtSn()->setFocus();
    scan(*w, "A23010101");
    scan(*w, "A23010101");
    scan(*w, "A23010102");
    save();
    const QString first = w->edtCode()->text();
    const Money firstTotal = storedTotal(k, first);
    QVERIFY(firstTotal > Money());

    // The second, in the same window after 新增: its goods land in the first line.
    addNew();
    QVERIFY(!w->edtMoney()->text().isEmpty());
    QCOMPARE(w->edtMoney()->text().toDouble(), 0.0);
    scan(*w, "B24100103");
    QCOMPARE(w->cell(0, TfrmTradeBill::ColSpCode), QStringLiteral("B2410"));
    save();
    const QString second = w->edtCode()->text();
    QVERIFY(second != first);
    const Money secondTotal = storedTotal(k, second);
    QVERIFY(secondTotal > Money());
    const std::optional<BillStore::Bill> b2 = BillStore::load(dm().ADOCon(), k, second);
    QVERIFY(b2);
    QCOMPARE(b2->lines.size(), 1);

    // A line changed after saving, then 新增 without saving it: the change is not stored and
    // nothing of it reaches the third bill.
    typeInto(w->strGrid(), 0, TfrmTradeBill::ColQty, "7");
    addNew();
    QVERIFY(w->edtSn()->text().isEmpty());
    scan(*w, "A23010101");
    scan(*w, "A23010103");
    scan(*w, "B24100103");
    // The middle line removed through the grid's menu.
    w->strGrid()->setCurrentCell(1, TfrmTradeBill::ColQty);
    p.answers = {true};
    w->findChild<QAction *>(QStringLiteral("mmDel"))->trigger();
    save();
    const QString third = w->edtCode()->text();
    const Money thirdTotal = storedTotal(k, third);
    const std::optional<BillStore::Bill> b3 = BillStore::load(dm().ADOCon(), k, third);
    QVERIFY(b3);
    QCOMPARE(b3->lines.size(), 2);
    QVERIFY(w->unknownScans().isEmpty());
    QCOMPARE(storedTotal(k, second), secondTotal);
    // The third bill holds one A2301 and one B2410 line: its total cannot reach the first's
    // three pieces plus the second's.
    QVERIFY(thirdTotal < firstTotal + secondTotal);
}

QTEST_MAIN(TstBillsInARow)
#include "tst_billsinarow.moc"
