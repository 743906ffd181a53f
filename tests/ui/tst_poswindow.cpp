// The cashier as a cashier uses it, keyboard only: a scanner burst loses no scan and an unknown
// code swallows nothing; a walk-in sale is scans + F10 + Enter and its receipt is the stored
// bill; hold and recall; an exchange; refused numbers keep the dialog open; a short payment
// asks; the drawer test says the command was sent.
#include "testservices.h"
#include "core/app/apppaths.h"
#include "core/app/appstate.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/pos/escpos.h"
#include "core/pos/poledisplay.h"
#include "core/pos/poslookup.h"
#include "core/pos/possettings.h"
#include "core/pos/posstore.h"
#include "core/pos/shifts.h"
#include "nextdialog.h"
#include "printerfixtures.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "core/bills/stockposting.h"
#include "ui/bills/tfrmbilllist.h"
#include "ui/bills/tfrmselectemp.h"
#include "ui/common/datagrid.h"
#include "ui/pos/posdialogs.h"
#include "ui/pos/shiftdialogs.h"
#include "ui/pos/receiptprinter.h"
#include "ui/pos/tfrmposreports.h"
#include "ui/pos/tfrmpos.h"
#include "ui/pos/tfrmpaymethods.h"
#include "ui/pos/tfrmpossysset.h"
#include "ui/pos/tilllinemodel.h"
#include "ui/pos/tillshift.h"
#include "ui/printing/tfrmreport.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

void activate(QWidget &w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

void press(QWidget *w, int key)
{
    QTest::keyClick(w, Qt::Key(key));
}

QStringList barcodes(int n)
{
    QStringList codes;
    auto q = Db::exec(dm().ADOCon(), QStringLiteral("SELECT SpSn FROM ZlSpInfo_2 WHERE SpSn <> '' ORDER BY SpSn"));
    while (q.next() && codes.size() < n)
        codes << q.value(0).toString().trimmed();
    return codes;
}

void postKeys(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c)));
    }
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
}

// Scans `codes` into the till: typed in the scan box, each with Enter.
void scanCodes(TfrmPos &w, const QStringList &codes)
{
    for (const QString &c : codes) {
        QTest::keyClicks(w.edtSN, c);
        press(w.edtSN, Qt::Key_Return);
    }
}

// Scans `codes` into the till and checks out with F10, Enter (paid at the amount due).
void sellAndCheckOut(TfrmPos &w, const QStringList &codes)
{
    scanCodes(w, codes);
    onNextDialog([](QDialog *d) { press(d->findChild<QLineEdit *>(QStringLiteral("edtSkMoney")), Qt::Key_Return); });
    press(w.edtSN, Qt::Key_F10);
}

qsizetype lineContaining(const QStringList &lines, const QString &part)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(part))
            return i;
    return -1;
}

// The till's grid as the cashier sees it: a cell of the line on row `row`, and the row's header
// (its line number, or "退" for a returned item).
QString cellText(const TfrmPos &w, int row, LineField field)
{
    const QAbstractItemModel *m = w.DBGRID->model();
    return m->index(row, TillLineModel::columnOf(field)).data().toString();
}

QString rowMark(const TfrmPos &w, int row)
{
    return w.DBGRID->model()->headerData(row, Qt::Vertical).toString();
}

int paidBills()
{
    return Db::scalar(dm().ADOCon(), QStringLiteral("SELECT COUNT(*) FROM SXPOS WHERE IsSH = TRUE")).toInt();
}

} // namespace

class TstPosWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_home = std::make_unique<DemoShop>();
        QVERIFY(m_home->ok());
        AppPaths::installShippedFiles(appState().AppPath);
        const auto q = Db::scalar(dm().ADOCon(), QStringLiteral("SELECT MIN(ID) FROM ZlCKInfo"));
        const QString name = Db::scalar(dm().ADOCon(), QStringLiteral("SELECT CKName FROM ZlCKInfo WHERE ID = ?"), {q}).toString();
        PosSettings s;
        s.stock = QStringLiteral("%1)%2").arg(q.toInt()).arg(name);
        s.print = true;
        // These tests sell without shifts; the shift tests switch them on.
        s.useShifts = false;
        QVERIFY(s.save(appState().AppPath));
        m_printed.clear();
        TfrmReport::outputHook() = [this](const PreparedReport &, TfrmReport::Output, QString *) {
            m_printed << QStringLiteral("printed");
            return true;
        };
    }
    void cleanup()
    {
        TfrmReport::outputHook() = nullptr;
        m_home.reset();
    }

    void scannerBurstLosesNothing();
    void tillLinesAreAModel();
    void linesWalkByKeys_data();
    void linesWalkByKeys();
    void burstWithPartialAndZeroPrice();
    void returnLineIsNotScannedAway();
    void walkInSale();
    void holdAndRecall();
    void exchangeAndRefusedNumbers();
    void shortPaymentAsks();
    void splitTenderByKeys_data();
    void splitTenderByKeys();
    void payOutByAChosenMethod();
    void drawerTestSaysSent();
    void billListConfirmsCancelsDeletes();
    void styleNumberShowsTheGrid();
    void zeroPriceAsks();
    void reportsShowPaidSales();
    void cashierCodeStored();
    void escPosReceiptAtCheckout();
    void escPosPrinterAbsentKeepsTheSale();
    void receiptSettingsPage();
    void receiptTestPrint_data();
    void receiptTestPrint();
    void receiptPreviewFollowsThePaper();
    void payMethodsWindowByKeys_data();
    void payMethodsWindowByKeys();
    void shiftByKeys();

private:
    std::unique_ptr<DemoShop> m_home;
    QStringList m_printed;
};

void TstPosWindow::scannerBurstLosesNothing()
{
    const QStringList codes = barcodes(20);
    QCOMPARE(codes.size(), 20);
    ScriptedPrompter p;
    TfrmPos w(testServices());
    activate(w);
    // An unknown code first, then 20 scans queued faster than the window takes them.
    postKeys(w.edtSN, QStringLiteral("6999999999999"));
    QTest::qWait(30);
    for (const QString &code : codes) {
        postKeys(w.edtSN, code);
    }
    QTRY_COMPARE(w.sale().totalQty(), Money::fromInt(20));
    QCOMPARE(w.sale().lines().size(), 20);
    QVERIFY2(p.shown.isEmpty(), qPrintable(p.texts().join(QLatin1Char('|'))));
    // The unknown code waits in the list; the good scans after it did not wipe it.
    QCOMPARE(w.pendingScans(), QStringList{QStringLiteral("6999999999999")});
    // An unknown scan alone: the red note, the box empty for the next scan.
    QTest::keyClicks(w.edtSN, QStringLiteral("6999999999998"));
    press(w.edtSN, Qt::Key_Return);
    QVERIFY(w.lblScanNote->text().contains(QStringLiteral("6999999999998")));
    QVERIFY(w.edtSN->text().isEmpty());
    QTest::keyClicks(w.edtSN, codes.first());
    press(w.edtSN, Qt::Key_Return);
    QCOMPARE(w.sale().totalQty(), Money::fromInt(21));
    QCOMPARE(w.sale().lines().first().qty, Money::fromInt(2));
    QVERIFY(p.shown.isEmpty());
    QCOMPARE(w.pendingScans().size(), 2);
    // Delete in the list drops an entry; the cashier goes there with Tab.
    press(w.edtSN, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.lstPending));
    w.lstPending->setCurrentRow(0);
    press(w.lstPending, Qt::Key_Delete);
    QCOMPARE(w.pendingScans(), QStringList{QStringLiteral("6999999999998")});
}

// Twenty scans at scanner speed, one of them only part of a barcode (it fits several goods)
// and one of goods priced 0: the eighteen others are on the ticket, the two wait in the list
// and no box took a key of the scans after them.
// The grid is a view of the sale: a new variant adds one row, a scan of one on the ticket
// changes its row, nothing resets the lines while they are sold; the titles, the number
// formats, the current row, the return's mark and colour are those of the sale's lines.
void TstPosWindow::tillLinesAreAModel()
{
    const QStringList codes = barcodes(2);
    ScriptedPrompter p;
    TfrmPos w(testServices());
    activate(w);
    QAbstractItemModel *m = w.DBGRID->model();
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c)
        titles << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"款号款式", "商品名称", "商品规格", "商品颜色", "商品尺码", "条形码", "单位", "数量",
                                  "单价", "折扣", "折后价", "金额"}));
    QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(m, &QAbstractItemModel::modelReset);
    const auto scanCode = [&](const QString &code) {
        QTest::keyClicks(w.edtSN, code);
        press(w.edtSN, Qt::Key_Return);
    };
    scanCode(codes.at(0));
    scanCode(codes.at(1));
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(w.DBGRID->currentIndex().row(), 1);
    scanCode(codes.at(0));
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), 0);
    QCOMPARE(w.DBGRID->currentIndex().row(), 0);
    QCOMPARE(reset.size(), 0);
    // The cells: the line's fields at the program's decimals.
    const PosLine &l = w.sale().lines().at(0);
    QCOMPARE(cellText(w, 0, LineField::Key), l.spCode);
    QCOMPARE(cellText(w, 0, LineField::Name), l.spName);
    QCOMPARE(cellText(w, 0, LineField::Color), l.color);
    QCOMPARE(cellText(w, 0, LineField::Size), l.size);
    QCOMPARE(cellText(w, 0, LineField::Barcode), codes.at(0));
    const int countDecimals = formatDecimals(appState().CountFormat);
    const int priceDecimals = formatDecimals(appState().PriceFormat);
    QCOMPARE(cellText(w, 0, LineField::Quantity), Money::fromInt(2).toString(countDecimals));
    QCOMPARE(cellText(w, 0, LineField::Price), l.price.toString(priceDecimals));
    QCOMPARE(cellText(w, 0, LineField::Discount), l.jk.shortString());
    QCOMPARE(cellText(w, 0, LineField::DiscountPrice), l.jkPrice.toString(priceDecimals));
    QCOMPARE(cellText(w, 0, LineField::Amount), l.jkPrice.times(Money::fromInt(2)).toString(2));
    QCOMPARE(m->index(0, TillLineModel::columnOf(LineField::Amount)).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignRight | Qt::AlignVCenter);
    QVERIFY(!m->index(0, TillLineModel::columnOf(LineField::Name)).data(Qt::TextAlignmentRole).isValid());
    QCOMPARE(w.edtYsMoney->text(), w.sale().totalMoney().toString(2));
    QCOMPARE(rowMark(w, 0), QStringLiteral("1"));
    // Taken back: its row only, marked and red; the total follows.
    changed.clear();
    QSignalSpy header(m, &QAbstractItemModel::headerDataChanged);
    w.setLineQty(1, Money::fromInt(-1));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(header.size(), 1);
    QCOMPARE(rowMark(w, 1), QStringLiteral("退"));
    QCOMPARE(m->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0xc0, 0, 0));
    QCOMPARE(m->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    QCOMPARE(cellText(w, 1, LineField::Quantity), Money::fromInt(-1).toString(countDecimals));
    QCOMPARE(w.edtYsMoney->text(), w.sale().totalMoney().toString(2));
    // Delete on the first row: that row goes, the next one is current and numbered.
    w.DBGRID->selectRow(0);
    p.answers << true;
    press(w.DBGRID, Qt::Key_Delete);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(w.DBGRID->currentIndex().row(), 0);
    QCOMPARE(cellText(w, 0, LineField::Barcode), codes.at(1));
    QCOMPARE(reset.size(), 0);
}

void TstPosWindow::linesWalkByKeys_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("inGrid"); // the key typed in the grid, else in the scan box
    QTest::addColumn<QString>("text"); // in the scan box
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");    // the current line after it
    QTest::addColumn<int>("cursor"); // where the scan box's cursor is after it
    QTest::newRow("down") << 3 << false << "" << 0 << int(Qt::Key_Down) << 1 << 0;
    QTest::newRow("down at the last") << 3 << false << "" << 2 << int(Qt::Key_Down) << 2 << 0;
    QTest::newRow("up") << 3 << false << "" << 2 << int(Qt::Key_Up) << 1 << 0;
    QTest::newRow("up at the first") << 3 << false << "" << 0 << int(Qt::Key_Up) << 0 << 0;
    QTest::newRow("home") << 3 << false << "" << 2 << int(Qt::Key_Home) << 0 << 0;
    QTest::newRow("end") << 3 << false << "" << 0 << int(Qt::Key_End) << 2 << 0;
    // Typed text keeps Home and End for itself; the arrows still walk the lines.
    QTest::newRow("home in text") << 3 << false << "abc" << 2 << int(Qt::Key_Home) << 2 << 0;
    QTest::newRow("end in text") << 3 << false << "abc" << 0 << int(Qt::Key_End) << 0 << 3;
    QTest::newRow("down in text") << 3 << false << "abc" << 0 << int(Qt::Key_Down) << 1 << 3;
    QTest::newRow("grid down") << 3 << true << "" << 0 << int(Qt::Key_Down) << 1 << 0;
    QTest::newRow("grid up") << 3 << true << "" << 1 << int(Qt::Key_Up) << 0 << 0;
    QTest::newRow("grid home") << 3 << true << "abc" << 2 << int(Qt::Key_Home) << 0 << 3;
    QTest::newRow("grid end") << 3 << true << "abc" << 0 << int(Qt::Key_End) << 2 << 3;
    QTest::newRow("no lines") << 0 << false << "" << -1 << int(Qt::Key_Down) << -1 << 0;
}

// The arrows, Home and End move the current line from the scan box and from the grid.
void TstPosWindow::linesWalkByKeys()
{
    QFETCH(int, lines);
    QFETCH(bool, inGrid);
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, row);
    QFETCH(int, cursor);
    ScriptedPrompter p;
    TfrmPos w(testServices());
    activate(w);
    scanCodes(w, barcodes(lines));
    QCOMPARE(w.DBGRID->model()->rowCount(), lines);
    if (from >= 0)
        w.DBGRID->selectRow(from);
    w.edtSN->setText(text);
    press(inGrid ? static_cast<QWidget *>(w.DBGRID) : w.edtSN, key);
    QCOMPARE(w.DBGRID->currentIndex().row(), row);
    QCOMPARE(w.edtSN->text(), text);
    QCOMPARE(w.edtSN->cursorPosition(), cursor);
}

void TstPosWindow::burstWithPartialAndZeroPrice()
{
    const QSqlDatabase db = dm().ADOCon();
    QStringList all = barcodes(200);
    const QString zero = all.takeLast();
    const QString zeroStyle =
        Db::scalar(db, QStringLiteral("SELECT SpCode FROM ZlSpInfo_2 WHERE SpSn = ?"), {zero}).toString();
    Db::exec(db, QStringLiteral("UPDATE ZlSpInfo SET SpPosPrice = 0 WHERE SpCode = ?"), {zeroStyle});
    QStringList good;
    for (const QString &code : all) {
        if (Db::scalar(db, QStringLiteral("SELECT SpCode FROM ZlSpInfo_2 WHERE SpSn = ?"), {code}).toString() != zeroStyle)
            good << code;
        if (good.size() == 18)
            break;
    }
    QCOMPARE(good.size(), 18);
    const QString partial = good.first().mid(1, good.first().size() - 2);
    QVERIFY(PosLookup::find(db, partial).goods.size() > 1);
    QStringList burst = good;
    burst.insert(6, partial);
    burst.insert(13, zero);
    ScriptedPrompter p;
    TfrmPos w(testServices());
    activate(w);
    for (const QString &code : burst) {
        postKeys(w.edtSN, code);
        QTest::qWait(30);
    }
    QTRY_COMPARE(w.sale().lines().size(), 18);
    QCOMPARE(w.sale().totalQty(), Money::fromInt(18));
    QVERIFY2(p.shown.isEmpty(), qPrintable(p.texts().join(QLatin1Char('|'))));
    QCOMPARE(w.pendingScans(), (QStringList{partial, zero}));
    // Enter in the empty box deals with the first: its picker, now that the cashier asks.
    onNextDialog([](QDialog *d) { d->reject(); });
    press(w.edtSN, Qt::Key_Return);
    QCOMPARE(w.pendingScans(), QStringList{zero});
    // The zero price asked now; yes sells it at 0.
    p.answers << true;
    press(w.edtSN, Qt::Key_Return);
    QVERIFY(p.lastText().contains(QStringLiteral("零售价为0")));
    QCOMPARE(w.sale().lines().size(), 19);
    QVERIFY(w.pendingScans().isEmpty());
}

// An item on the ticket as a return, scanned again, does not cancel the return into a line of
// nothing: the scan waits, the return line stays.
void TstPosWindow::returnLineIsNotScannedAway()
{
    const QString code = barcodes(1).first();
    ScriptedPrompter p;
    TfrmPos w(testServices());
    activate(w);
    QTest::keyClicks(w.edtSN, code);
    press(w.edtSN, Qt::Key_Return);
    w.setLineQty(0, Money::fromInt(-1));
    QTest::keyClicks(w.edtSN, code);
    press(w.edtSN, Qt::Key_Return);
    QCOMPARE(w.sale().lines().size(), 1);
    QCOMPARE(w.sale().lines().first().qty, Money::fromInt(-1));
    QCOMPARE(w.pendingScans(), QStringList{code});
    QVERIFY(p.shown.isEmpty());
}

void TstPosWindow::walkInSale()
{
    const QStringList codes = barcodes(2);
    ScriptedPrompter p;
    TfrmPos w(testServices());
    activate(w);
    for (const QString &c : codes) {
        QTest::keyClicks(w.edtSN, c);
        press(w.edtSN, Qt::Key_Return);
    }
    const Money total = w.sale().totalMoney();
    QVERIFY(total > Money());
    QCOMPARE(w.edtYsMoney->text(), total.toString(2));
    // F10, Enter: paid at the amount due.
    onNextDialog([](QDialog *d) { press(d->findChild<QLineEdit *>(QStringLiteral("edtSkMoney")), Qt::Key_Return); });
    press(w.edtSN, Qt::Key_F10);
    QVERIFY2(p.shown.isEmpty(), qPrintable(p.texts().join(QLatin1Char('|'))));
    QCOMPARE(paidBills(), 1);
    const QString code = w.lastCompleted();
    QVERIFY(!code.isEmpty());
    const std::optional<PosStore::Bill> b = PosStore::load(dm().ADOCon(), code);
    QCOMPARE(b->due, total);
    QCOMPARE(b->taken, total);
    QCOMPARE(b->lines.size(), 2);
    // The receipt printed; the window is ready for the next customer.
    QCOMPARE(m_printed.size(), 1);
    QVERIFY(w.sale().isEmpty());
    QCOMPARE(w.edtYsMoney->text(), QStringLiteral("0.00"));
    // F8 reprints the sale just completed.
    press(w.edtSN, Qt::Key_F8);
    QCOMPARE(m_printed.size(), 2);
    QVERIFY(p.shown.isEmpty());
}

void TstPosWindow::cashierCodeStored()
{
    // The sale keeps the code of the cashier picked with F3, even when another employee has the
    // same name; the operator's name the till starts with gets a code only when it names one
    // employee.
    Db::exec(dm().ADOCon(), QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName, EmpState) VALUES"
                                           " ('Y009', '林小姐', '在职'), ('Y010', ?, '在职')"),
             {appState().CurUserName});
    const QStringList codes = barcodes(1);
    ScriptedPrompter p;
    TfrmPos w(testServices());
    activate(w);
    auto sell = [&] {
        QTest::keyClicks(w.edtSN, codes.at(0));
        press(w.edtSN, Qt::Key_Return);
        onNextDialog([](QDialog *d) { press(d->findChild<QLineEdit *>(QStringLiteral("edtSkMoney")), Qt::Key_Return); });
        press(w.edtSN, Qt::Key_F10);
        return PosStore::load(dm().ADOCon(), w.lastCompleted())->header;
    };
    PosStore::Header h = sell();
    QCOMPARE(h.man, appState().CurUserName);
    QCOMPARE(h.manCode, QStringLiteral("Y010"));
    onNextDialog([](QDialog *d) {
        auto *pick = qobject_cast<TfrmSelectEmp *>(d);
        QVERIFY(pick);
        DataGrid *g = pick->gdGrid();
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (g->model()->value(r, QStringLiteral("EmpCode")).toString() == QLatin1String("Y009"))
                g->setCurrentRow(r);
        pick->btnSelect()->click();
    });
    press(w.edtSN, Qt::Key_F3);
    QCOMPARE(w.edtMan->text(), QStringLiteral("林小姐"));
    h = sell();
    QCOMPARE(h.man, QStringLiteral("林小姐"));
    QCOMPARE(h.manCode, QStringLiteral("Y009"));
    QVERIFY2(p.shown.isEmpty(), qPrintable(p.texts().join(QLatin1Char('|'))));
}

void TstPosWindow::holdAndRecall()
{
    const QStringList codes = barcodes(2);
    ScriptedPrompter p;
    TfrmPos w(testServices());
    activate(w);
    QTest::keyClicks(w.edtSN, codes.at(0));
    press(w.edtSN, Qt::Key_Return);
    QTest::keyClicks(w.edtSN, codes.at(1));
    press(w.edtSN, Qt::Key_Return);
    p.answers << true;
    press(w.edtSN, Qt::Key_F1);
    QVERIFY(w.sale().isEmpty());
    QCOMPARE(PosStore::held(dm().ADOCon()).size(), 1);
    // F2, Enter on the held bill: it is back, in change mode.
    onNextDialog([](QDialog *d) { press(d->findChild<QTableWidget *>(), Qt::Key_Return); });
    press(w.edtSN, Qt::Key_F2);
    QCOMPARE(w.state(), TfrmPos::FOperState::otEdit);
    QCOMPARE(w.sale().lines().size(), 2);
    // Delete a line (asked), check out: the removed line goes with the save.
    w.DBGRID->selectRow(1);
    p.answers << true;
    press(w.DBGRID, Qt::Key_Delete);
    QCOMPARE(w.sale().lines().size(), 1);
    const QString code = w.edtCode->text();
    onNextDialog([](QDialog *d) { press(d->findChild<QLineEdit *>(QStringLiteral("edtSkMoney")), Qt::Key_Return); });
    press(w.edtSN, Qt::Key_F10);
    const std::optional<PosStore::Bill> b = PosStore::load(dm().ADOCon(), code);
    QVERIFY(b->paid);
    QCOMPARE(b->lines.size(), 1);
    QCOMPARE(PosStore::held(dm().ADOCon()).size(), 0);
    QCOMPARE(w.lastCompleted(), code);
}

void TstPosWindow::exchangeAndRefusedNumbers()
{
    const QStringList codes = barcodes(2);
    ScriptedPrompter p;
    TfrmPos w(testServices());
    activate(w);
    for (const QString &c : codes) {
        QTest::keyClicks(w.edtSN, c);
        press(w.edtSN, Qt::Key_Return);
    }
    w.DBGRID->selectRow(1);
    // "-" alone is not a number: refused, the dialog stays; then -1 takes the item back.
    bool stayedOpen = false;
    onNextDialog([&stayedOpen](QDialog *d) {
        auto *qty = d->findChild<QLineEdit *>(QStringLiteral("edtNewQty"));
        qty->selectAll();
        QTest::keyClicks(qty, QStringLiteral("-"));
        press(qty, Qt::Key_Return);
        stayedOpen = d->isVisible()
                     && d->findChild<QLabel *>(QStringLiteral("lblNote"))->text() == QStringLiteral("请输入数字。");
        qty->selectAll();
        QTest::keyClicks(qty, QStringLiteral("-1"));
        press(qty, Qt::Key_Return);
    });
    press(w.edtSN, Qt::Key_F5);
    QVERIFY(stayedOpen);
    QCOMPARE(w.sale().lines().at(1).qty, Money::fromInt(-1));
    QCOMPARE(rowMark(w, 1), QStringLiteral("退"));
    const Money net = w.sale().lines().at(0).money - w.sale().lines().at(1).money.times(Money::fromInt(-1));
    QCOMPARE(w.sale().totalMoney(), net);
    // The price dialog refuses a lone point the same way.
    bool priceStayed = false;
    onNextDialog([&priceStayed](QDialog *d) {
        auto *price = d->findChild<QLineEdit *>(QStringLiteral("edtNewPrice"));
        price->selectAll();
        QTest::keyClicks(price, QStringLiteral("."));
        press(price, Qt::Key_Return);
        priceStayed = d->isVisible();
        press(price, Qt::Key_Escape);
    });
    press(w.edtSN, Qt::Key_F6);
    QVERIFY(priceStayed);
    // Paying out when the return is worth more: the payment dialog says "应退".
    w.DBGRID->selectRow(0);
    bool saysRefund = false;
    onNextDialog([](QDialog *d) {
        auto *qty = d->findChild<QLineEdit *>(QStringLiteral("edtNewQty"));
        qty->selectAll();
        QTest::keyClicks(qty, QStringLiteral("-5"));
        press(qty, Qt::Key_Return);
    });
    press(w.edtSN, Qt::Key_F5);
    QVERIFY(w.sale().totalMoney() < Money());
    onNextDialog([&saysRefund](QDialog *d) {
        auto *money = qobject_cast<TfrmGetMoney *>(d);
        saysRefund = money && money->lblDue->text() == QStringLiteral("应退金额 ￥");
        press(d->findChild<QLineEdit *>(QStringLiteral("edtSkMoney")), Qt::Key_Return);
    });
    press(w.edtSN, Qt::Key_F10);
    QVERIFY(saysRefund);
    const std::optional<PosStore::Bill> b = PosStore::load(dm().ADOCon(), w.lastCompleted());
    QVERIFY(b->taken < Money());
    QCOMPARE(b->taken, b->due);
}

void TstPosWindow::shortPaymentAsks()
{
    const QStringList codes = barcodes(1);
    ScriptedPrompter p;
    TfrmPos w(testServices());
    activate(w);
    QTest::keyClicks(w.edtSN, codes.first());
    press(w.edtSN, Qt::Key_Return);
    const Money due = w.sale().totalMoney();
    const Money less = due - Money::fromInt(1);
    // First "no": the dialog stays; then "yes": stored with the shortfall.
    p.answers << false << true;
    onNextDialog([less](QDialog *d) {
        auto *sk = d->findChild<QLineEdit *>(QStringLiteral("edtSkMoney"));
        sk->selectAll();
        QTest::keyClicks(sk, less.toString(2));
        press(sk, Qt::Key_Return);
        press(sk, Qt::Key_Return);
    });
    press(w.edtSN, Qt::Key_F10);
    QCOMPARE(p.shown.size(), 2);
    QVERIFY(p.shown.first().text.contains(QStringLiteral("少收")));
    const std::optional<PosStore::Bill> b = PosStore::load(dm().ADOCon(), w.lastCompleted());
    QCOMPARE(b->due, due);
    QCOMPARE(b->taken, less);
    QCOMPARE(b->header.change, Money()); // nothing handed back

    // Paid with more than is due: the bill takes what is due and keeps the change for the
    // receipt.
    QTest::keyClicks(w.edtSN, codes.first());
    press(w.edtSN, Qt::Key_Return);
    const Money more = due + Money::fromUnits(505000);
    onNextDialog([more](QDialog *d) {
        auto *sk = d->findChild<QLineEdit *>(QStringLiteral("edtSkMoney"));
        sk->selectAll();
        QTest::keyClicks(sk, more.toString(2));
        press(sk, Qt::Key_Return);
    });
    press(w.edtSN, Qt::Key_F10);
    const std::optional<PosStore::Bill> paid = PosStore::load(dm().ADOCon(), w.lastCompleted());
    QCOMPARE(paid->taken, due);
    QCOMPARE(paid->header.change, Money::fromUnits(505000));
}

// The column of `title` in a list window's grid; -1 when it has none.
static int columnTitled(QAbstractItemModel *m, const QString &title)
{
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == title)
            return c;
    return -1;
}

void TstPosWindow::splitTenderByKeys_data()
{
    TestDb::addEngineColumn();
    TestDb::addEngineRows();
}

// Three scans paid 100 in cash and the rest by WeChat: F10, the amount, Ctrl+2 (WeChat takes
// what is open), Enter. The sale keeps both payment lines, the bill list names them and the
// daily report has the WeChat amount in its own column.
void TstPosWindow::splitTenderByKeys()
{
    QFETCH(int, engine);
    dm().close();
    TestDb::Scratch s(Engine(engine), Tdm::ConnectionName, TestDb::Content::DemoShop);
    const QSqlDatabase db = s.db();
    PosSettings settings = PosSettings::load(appState().AppPath);
    const QVariant ck = Db::scalar(db, QStringLiteral("SELECT MIN(ID) FROM ZlCKInfo"));
    settings.stock = QStringLiteral("%1)%2").arg(ck.toInt()).arg(
        Db::scalar(db, QStringLiteral("SELECT CKName FROM ZlCKInfo WHERE ID = ?"), {ck}).toString());
    settings.print = false;
    QVERIFY(settings.save(appState().AppPath));
    const QStringList codes = barcodes(3);
    QCOMPARE(codes.size(), 3);
    ScriptedPrompter p;
    TfrmPos w(testServices());
    activate(w);
    for (const QString &c : codes) {
        QTest::keyClicks(w.edtSN, c);
        press(w.edtSN, Qt::Key_Return);
    }
    const Money due = w.sale().totalMoney();
    QVERIFY(due > Money::fromInt(100));
    int keys = 0;
    QString method, change, methodAfter;
    onNextDialog([&](QDialog *d) {
        auto *pay = qobject_cast<TfrmGetMoney *>(d);
        QVERIFY(pay);
        auto *sk = pay->edtSkMoney;
        method = pay->lblMethod->text();
        QCOMPARE(sk->text(), due.toString(2)); // the due amount, in the first method
        QTest::keyClicks(sk, QStringLiteral("100"));
        change = pay->edtzlMoney->text();
        QTest::keyClick(sk, Qt::Key_2, Qt::ControlModifier);
        ++keys;
        methodAfter = pay->lblMethod->text();
        QCOMPARE(sk->text(), (due - Money::fromInt(100)).toString(2));
        QCOMPARE(pay->edtzlMoney->text(), QStringLiteral("0.00")); // all tendered, nothing back
        press(sk, Qt::Key_Return);
        ++keys;
    });
    press(w.edtSN, Qt::Key_F10);
    ++keys;
    QVERIFY(keys <= 4);
    QCOMPARE(method, QStringLiteral("收现金 ￥"));
    QCOMPARE(change, (Money::fromInt(100) - due).toString(2));
    QCOMPARE(methodAfter, QStringLiteral("收微信 ￥"));
    QVERIFY2(p.shown.isEmpty(), qPrintable(p.texts().join(QLatin1Char('|'))));
    const std::optional<PosStore::Bill> b = PosStore::load(db, w.lastCompleted());
    QVERIFY(b);
    QCOMPARE(b->taken, due);
    QCOMPARE(b->header.change, Money());
    const QString text = QStringLiteral("现金 100.00 / 微信 %1").arg((due - Money::fromInt(100)).toString(2));
    QCOMPARE(PosStore::paymentsText(b->payments), text);

    // The bill list and the daily report.
    TfrmPOSSX list(testServices());
    list.show();
    QAbstractItemModel *m = list.grid()->model();
    const int payCol = columnTitled(m, QStringLiteral("付款方式"));
    const int codeCol = columnTitled(m, QStringLiteral("单据编号"));
    QVERIFY(payCol >= 0 && codeCol >= 0);
    QString shown;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, codeCol).data().toString() == w.lastCompleted())
            shown = m->index(r, payCol).data().toString();
    QCOMPARE(shown, text);
    TfrmPosDay day(testServices());
    QAbstractItemModel *days = day.grid()->model();
    const int wechat = columnTitled(days, QStringLiteral("微信"));
    QVERIFY(wechat >= 0);
    QVERIFY(columnTitled(days, QStringLiteral("现金")) >= 0);
    QCOMPARE(days->rowCount(), 1);
    QCOMPARE(Money::fromVariant(days->index(0, wechat).data(Qt::EditRole)), due - Money::fromInt(100));
}

// A ticket that pays out goes by the method chosen in the dialog; WeChat gives no change, and
// more than is due by a card is refused with the reason, the dialog open.
void TstPosWindow::payOutByAChosenMethod()
{
    const QStringList codes = barcodes(1);
    ScriptedPrompter p;
    TfrmPos w(testServices());
    activate(w);
    QTest::keyClicks(w.edtSN, codes.first());
    press(w.edtSN, Qt::Key_Return);
    const Money due = w.sale().totalMoney();
    QString refusal;
    onNextDialog([&](QDialog *d) {
        auto *pay = qobject_cast<TfrmGetMoney *>(d);
        auto *sk = pay->edtSkMoney;
        QTest::keyClick(sk, Qt::Key_4, Qt::ControlModifier); // card takes the whole due
        QCOMPARE(sk->text(), due.toString(2));
        sk->selectAll();
        QTest::keyClicks(sk, (due + Money::fromInt(10)).toString(2));
        press(sk, Qt::Key_Return);
        refusal = d->findChild<QLabel *>(QStringLiteral("lblNote"))->text();
        QVERIFY(d->isVisible());
        sk->selectAll();
        QTest::keyClicks(sk, due.toString(2));
        press(sk, Qt::Key_Return);
    });
    press(w.edtSN, Qt::Key_F10);
    QVERIFY(refusal.startsWith(QStringLiteral("银行卡收款超过应收金额")));
    QCOMPARE(PosStore::paymentsText(PosStore::load(dm().ADOCon(), w.lastCompleted())->payments),
             QStringLiteral("银行卡 %1").arg(due.toString(2)));

    // The customer brings it back: paid out by WeChat.
    QTest::keyClicks(w.edtSN, codes.first());
    press(w.edtSN, Qt::Key_Return);
    w.DBGRID->selectRow(0);
    onNextDialog([](QDialog *d) {
        auto *qty = d->findChild<QLineEdit *>(QStringLiteral("edtNewQty"));
        qty->selectAll();
        QTest::keyClicks(qty, QStringLiteral("-1"));
        press(qty, Qt::Key_Return);
    });
    press(w.edtSN, Qt::Key_F5);
    QCOMPARE(w.sale().totalMoney(), -due);
    onNextDialog([](QDialog *d) {
        auto *sk = d->findChild<QLineEdit *>(QStringLiteral("edtSkMoney"));
        QTest::keyClick(sk, Qt::Key_2, Qt::ControlModifier);
        press(sk, Qt::Key_Return);
    });
    press(w.edtSN, Qt::Key_F10);
    const std::optional<PosStore::Bill> out = PosStore::load(dm().ADOCon(), w.lastCompleted());
    QCOMPARE(out->taken, -due);
    QCOMPARE(PosStore::paymentsText(out->payments), QStringLiteral("微信 %1").arg((-due).toString(2)));
}

void TstPosWindow::drawerTestSaysSent()
{
    ScriptedPrompter p;
    TfrmPosSysSet d(testServices());
    d.cbbPort->setEditText(QStringLiteral("/dev/null"));
    d.cbbCmd->setCurrentIndex(4);
    d.testDrawer();
    QCOMPARE(p.lastText(), QStringLiteral("钱箱指令已发送，请检查钱箱是否打开。"));
    d.cbbPort->setEditText(QStringLiteral("/tmp/not-a-device"));
    d.testDrawer();
    QVERIFY(p.lastText().startsWith(QStringLiteral("钱箱打开失败。")));
    d.cbbPort->setEditText(QString());
    d.testDrawer();
    QCOMPARE(p.lastText(), QStringLiteral("请选择端口。"));
    // Saved, the settings are what the cashier reads next time.
    d.cbbPort->setEditText(QStringLiteral("COM3"));
    d.btnYesClick();
    QCOMPARE(p.lastText(), QStringLiteral("保存成功。"));
    QCOMPARE(PosSettings::load(appState().AppPath).port, QStringLiteral("COM3"));
}

void TstPosWindow::billListConfirmsCancelsDeletes()
{
    const QSqlDatabase db = dm().ADOCon();
    const QStringList codes = barcodes(1);
    PosSale sale;
    sale.add(PosLookup::find(db, codes.first()).goods.first());
    sale.setQty(0, Money::fromInt(2));
    PosStore::Header h;
    h.date = QDate::currentDate();
    h.man = QStringLiteral("收银员");
    h.ckId = PosSettings::load(appState().AppPath).stockId();
    const QString code = PosStore::saveNew(db, h, sale.lines(), Money(), false, QStringLiteral("admin"));
    const PosLine &l = sale.lines().first();
    const Money before = StockPosting::onHand(db, h.ckId, l.spCode, l.color, l.size);
    ScriptedPrompter p;
    TfrmPOSSX w(testServices());
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("前台单据管理"));
    QCOMPARE(w.button(CommandId::ListConfirm)->text(), QStringLiteral("结帐"));
    QCOMPARE(w.button(CommandId::ListUnconfirm)->text(), QStringLiteral("反结帐"));
    QVERIFY(!w.buttonVisible(CommandId::ListView));
    w.grid()->setCurrentRow(0);
    w.ConfirRecord();
    QCOMPARE(p.lastText(), QStringLiteral("单据结帐成功。"));
    QCOMPARE(StockPosting::onHand(db, h.ckId, l.spCode, l.color, l.size), before - Money::fromInt(2));
    QCOMPARE(PosStore::load(db, code)->taken, sale.totalMoney());
    w.grid()->setCurrentRow(0);
    w.ConfirRecord();
    QCOMPARE(p.lastText(), QStringLiteral("单据已经处于结帐状态，不需执行此操作。"));
    w.grid()->setCurrentRow(0);
    w.DelRecord();
    QCOMPARE(p.lastText(), QStringLiteral("单据已结帐不能删除，请反结帐后再删除。"));
    w.grid()->setCurrentRow(0);
    w.CancelRecord();
    QCOMPARE(p.lastText(), QStringLiteral("单据反结帐成功。"));
    QCOMPARE(StockPosting::onHand(db, h.ckId, l.spCode, l.color, l.size), before);
    // What the list's 结帐 took stays taken: the money is in the drawer.
    QCOMPARE(PosStore::load(db, code)->taken, sale.totalMoney());
    w.grid()->setCurrentRow(0);
    p.answers << true;
    w.DelRecord();
    QCOMPARE(p.lastText(), QStringLiteral("已成功删除本张单据信息。"));
    QVERIFY(!PosStore::load(db, code));
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM SXPOS_2 WHERE BillCode = ?"), {code}).toInt(), 0);
}

void TstPosWindow::styleNumberShowsTheGrid()
{
    const QSqlDatabase db = dm().ADOCon();
    const QString style = Db::scalar(db, QStringLiteral("SELECT SpCode FROM ZlSpInfo_2 GROUP BY SpCode"
                                                        " HAVING COUNT(*) > 3 ORDER BY SpCode")).toString();
    QVERIFY(!style.isEmpty());
    ScriptedPrompter p;
    TfrmPos w(testServices());
    activate(w);
    // The style number, Enter, one Right, Enter: the variant of the first colour, second size.
    QString expected;
    onNextDialog([&expected](QDialog *d) {
        auto *g = qobject_cast<TfrmPosStyleGrid *>(d);
        QVERIFY(g);
        press(g->grid(), Qt::Key_Right);
        expected = g->grid()->verticalHeaderItem(g->grid()->currentRow())->text() + QLatin1Char('/')
                   + g->grid()->horizontalHeaderItem(g->grid()->currentColumn())->text();
        press(g->grid(), Qt::Key_Return);
    });
    // Typed in lower case, it is the same style. Enter lists it; Enter again in the empty box
    // opens its grid.
    QTest::keyClicks(w.edtSN, style.toLower());
    press(w.edtSN, Qt::Key_Return);
    QVERIFY(w.sale().isEmpty());
    QCOMPARE(w.pendingScans(), QStringList{style.toLower()});
    press(w.edtSN, Qt::Key_Return);
    QCOMPARE(w.sale().lines().size(), 1);
    const PosLine &l = w.sale().lines().first();
    QCOMPARE(l.spCode, style);
    QCOMPARE(l.color + QLatin1Char('/') + l.size, expected);
    QVERIFY(p.shown.isEmpty());
}

void TstPosWindow::zeroPriceAsks()
{
    const QString code = barcodes(1).first();
    Db::exec(dm().ADOCon(), QStringLiteral("UPDATE ZlSpInfo SET SpPosPrice = 0 WHERE SpCode ="
                                           " (SELECT SpCode FROM ZlSpInfo_2 WHERE SpSn = ?)"), {code});
    ScriptedPrompter p;
    TfrmPos w(testServices());
    activate(w);
    // The scan waits; Enter in the empty box asks; no drops it.
    QTest::keyClicks(w.edtSN, code);
    press(w.edtSN, Qt::Key_Return);
    QVERIFY(p.shown.isEmpty());
    QCOMPARE(w.pendingScans(), QStringList{code});
    p.answers << false;
    press(w.edtSN, Qt::Key_Return);
    QCOMPARE(p.shown.size(), 1);
    QVERIFY(p.lastText().contains(QStringLiteral("零售价为0")));
    QVERIFY(w.sale().isEmpty());
    QVERIFY(w.pendingScans().isEmpty());
    QTest::keyClicks(w.edtSN, code);
    press(w.edtSN, Qt::Key_Return);
    p.answers << true;
    press(w.edtSN, Qt::Key_Return);
    QCOMPARE(w.sale().lines().size(), 1);
    QCOMPARE(w.sale().totalMoney(), Money());
}

void TstPosWindow::reportsShowPaidSales()
{
    const QSqlDatabase db = dm().ADOCon();
    const QStringList codes = barcodes(2);
    PosStore::Header h;
    h.date = QDate::currentDate();
    h.man = QStringLiteral("收银员");
    h.ckId = PosSettings::load(appState().AppPath).stockId();
    Money paidTotal;
    for (int i = 0; i < 3; ++i) {
        PosSale sale;
        for (const QString &c : codes)
            sale.add(PosLookup::find(db, c).goods.first());
        const bool paid = i < 2;
        PosStore::saveNew(db, h, sale.lines(), sale.totalMoney(), paid, QStringLiteral("admin"));
        if (paid)
            paidTotal += sale.totalMoney();
    }
    ScriptedPrompter p;
    TfrmPosDay day(testServices());
    QCOMPARE(day.grid()->model()->rowCount(), 1);
    QCOMPARE(Money::fromVariant(day.grid()->model()->index(0, 2).data(Qt::EditRole)), paidTotal);
    TfrmPosMonth month(testServices());
    QCOMPARE(month.grid()->model()->rowCount(), 1);
    QCOMPARE(month.grid()->model()->index(0, 0).data().toString(),
             QDate::currentDate().toString(QStringLiteral("yyyy-MM")));
    TfrmPosSXCHDetail detail(testServices());
    QCOMPARE(detail.grid()->model()->rowCount(), 4);
    detail.rbAll->click();
    QCOMPARE(detail.grid()->model()->rowCount(), 6);
    QVERIFY2(p.shown.isEmpty(), qPrintable(p.texts().join(QLatin1Char('|'))));
}

// The receipt route set to the receipt printer on the network: checkout sends the sale's
// ESC/POS receipt there (the bill code, its two lines, the total, the cut) and no template
// prints; the customer display shows each price, the total and the change; F8 sends it again;
// F11 kicks the drawer through the printer.
void TstPosWindow::escPosReceiptAtCheckout()
{
    Listener printer;
    PtyFixture pole;
    QVERIFY(pole.ok());
    PosSettings s = PosSettings::load(appState().AppPath);
    s.receiptRoute = PosSettings::ReceiptRoute::EscPos;
    s.printerLink = PosSettings::PrinterLink::Network;
    s.printerHost = printer.address();
    s.drawerViaPrinter = true;
    s.displayPort = pole.path();
    QVERIFY(s.save(appState().AppPath));
    const QStringList codes = barcodes(2);
    ScriptedPrompter p;
    TfrmPos w(testServices());
    activate(w);
    sellAndCheckOut(w, codes);
    QVERIFY2(p.shown.isEmpty(), qPrintable(p.texts().join(QLatin1Char('|'))));
    QCOMPARE(paidBills(), 1);
    const QString code = w.lastCompleted();
    const std::optional<PosStore::Bill> b = PosStore::load(dm().ADOCon(), code);
    QVERIFY(b && b->lines.size() == 2);
    QTRY_COMPARE(printer.closed, 1);
    QVERIFY(m_printed.isEmpty()); // the template route was not taken
    const QStringList receipt = EscPos::decode(printer.received.first());
    QVERIFY2(lineContaining(receipt, QStringLiteral("单号：") + code) >= 0, qPrintable(receipt.join(QLatin1Char('\n'))));
    QVERIFY(receipt.contains(QStringLiteral("<barcode CODE128 %1>").arg(code)));
    for (const PosLine &l : b->lines) {
        QVERIFY2(lineContaining(receipt, l.spName) >= 0, qPrintable(l.spName));
        QVERIFY(lineContaining(receipt, QStringLiteral("%1 × %2").arg(l.qty.shortString(), l.jkPrice.toString(2))) >= 0);
    }
    const qsizetype total = lineContaining(receipt, QStringLiteral("应收"));
    QVERIFY(total > 0);
    QVERIFY(receipt.at(total).endsWith(b->due.toString(2)));
    QVERIFY(receipt.mid(total - 2, 2).contains(QStringLiteral("<size 2x2>")));
    const qsizetype cut = receipt.indexOf(QStringLiteral("<cut>"));
    QVERIFY(cut > total);
    QCOMPARE(receipt.last(), QStringLiteral("<drawer 0 60 255>"));
    // The customer saw each price as it was scanned, then the total and the change.
    QStringList shown;
    for (const QString &d : PoleDisplay::decode(pole.take()))
        if (d.startsWith(QLatin1String("<show")))
            shown << d;
    QCOMPARE(shown, (QStringList{QStringLiteral("<show %1>").arg(b->lines.at(0).jkPrice.toString(2)),
                                 QStringLiteral("<show %1>").arg(b->lines.at(1).jkPrice.toString(2)),
                                 QStringLiteral("<show %1>").arg(b->due.toString(2)), QStringLiteral("<show 0.00>")}));
    // F8: the same receipt again, marked as a reprint; still one sale.
    press(w.edtSN, Qt::Key_F8);
    QTRY_COMPARE(printer.closed, 2);
    const QStringList again = EscPos::decode(printer.received.at(1));
    QVERIFY(again.contains(QStringLiteral("（重印）")));
    QVERIFY(lineContaining(again, QStringLiteral("单号：") + code) >= 0);
    QCOMPARE(paidBills(), 1);
    QVERIFY(m_printed.isEmpty());
    // F11: the drawer wired to the printer gets its kick there, nothing else.
    press(w.edtSN, Qt::Key_F11);
    QTRY_COMPARE(printer.closed, 3);
    QCOMPARE(EscPos::decode(printer.received.at(2)), QStringList{QStringLiteral("<drawer 0 60 255>")});
    QVERIFY2(p.shown.isEmpty(), qPrintable(p.texts().join(QLatin1Char('|'))));
}

// No printer where the settings say: the cashier is told, the sale is stored once and the next
// customer can be served; F8 tries again once the printer is back.
void TstPosWindow::escPosPrinterAbsentKeepsTheSale()
{
    PosSettings s = PosSettings::load(appState().AppPath);
    s.receiptRoute = PosSettings::ReceiptRoute::EscPos;
    s.printerLink = PosSettings::PrinterLink::Network;
    s.printerHost = QStringLiteral("127.0.0.1:%1").arg(closedPort());
    QVERIFY(s.save(appState().AppPath));
    ScriptedPrompter p;
    TfrmPos w(testServices());
    activate(w);
    sellAndCheckOut(w, barcodes(2));
    QCOMPARE(p.shown.size(), 1);
    const QString code = w.lastCompleted();
    QVERIFY(p.lastText().contains(QStringLiteral("单据%1已保存，小票没有打印出来。").arg(code)));
    QVERIFY(p.lastText().contains(QStringLiteral("打印机连接失败：")));
    QCOMPARE(paidBills(), 1);
    QVERIFY(w.sale().isEmpty());
    QVERIFY(m_printed.isEmpty());
    // F8 with the printer still away: said again, nothing stored twice.
    press(w.edtSN, Qt::Key_F8);
    QCOMPARE(p.shown.size(), 2);
    QCOMPARE(paidBills(), 1);
}

// The receipt and display settings: an older POS.INI keeps the template route; the page's
// boxes are reached by their keys and saved into the file.
void TstPosWindow::receiptSettingsPage()
{
    {
        // A POS.INI from before the receipt printer: only the older keys.
        const QString stock = PosSettings::load(appState().AppPath).stock;
        QFile f(PosSettings::fileName(appState().AppPath));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[POS]\r\nIfPrint=1\r\nPORT=LPT1\r\nSTOCK=%1\r\n").arg(stock).toUtf8());
    }
    const PosSettings old = PosSettings::load(appState().AppPath);
    QVERIFY(!old.stock.isEmpty());
    QCOMPARE(old.receiptRoute, PosSettings::ReceiptRoute::Template);
    QVERIFY(old.displayPort.isEmpty());
    ScriptedPrompter p;
    TfrmPosSysSet d(testServices());
    activate(d);
    QCOMPARE(d.cbbReceiptRoute->currentIndex(), 0);
    QVERIFY(!d.edtPrinterHost->isEnabled());
    auto *tabs = d.findChild<QTabWidget *>();
    QVERIFY(tabs);
    QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("小票与客显"));
    QTest::keyClick(&d, Qt::Key_R, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d.cbbReceiptRoute));
    QTest::keyClick(d.cbbReceiptRoute, Qt::Key_Down);
    QCOMPARE(d.cbbReceiptRoute->currentIndex(), 1);
    QTest::keyClick(&d, Qt::Key_W, Qt::AltModifier);
    QTest::keyClick(d.cbbPaper, Qt::Key_Down);
    QTest::keyClick(&d, Qt::Key_L, Qt::AltModifier);
    QTest::keyClick(d.cbbPrinterLink, Qt::Key_Down);
    QVERIFY(d.edtPrinterHost->isEnabled());
    QTest::keyClick(&d, Qt::Key_H, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d.edtPrinterHost));
    QTest::keyClicks(d.edtPrinterHost, QStringLiteral("192.168.1.88:9100"));
    QTest::keyClick(&d, Qt::Key_K, Qt::AltModifier);
    QTRY_VERIFY(d.chkPrinterDrawer->isChecked());
    QTest::keyClick(&d, Qt::Key_X, Qt::AltModifier);
    QTest::keyClicks(d.cbbDisplayPort, QStringLiteral("COM2"));
    d.btnYesClick();
    QCOMPARE(p.lastText(), QStringLiteral("保存成功。"));
    const PosSettings s = PosSettings::load(appState().AppPath);
    QCOMPARE(s.receiptRoute, PosSettings::ReceiptRoute::EscPos);
    QCOMPARE(s.paperWidth, 80);
    QCOMPARE(s.receiptColumns(), 48);
    QCOMPARE(s.printerLink, PosSettings::PrinterLink::Network);
    QCOMPARE(s.printerHost, QStringLiteral("192.168.1.88:9100"));
    QVERIFY(s.drawerViaPrinter);
    QCOMPARE(s.displayPort, QStringLiteral("COM2"));
    QCOMPARE(s.displayBaud, QStringLiteral("2400"));
    // What the other page held is kept.
    QCOMPARE(s.stock, old.stock);
}

void TstPosWindow::receiptTestPrint_data()
{
    QTest::addColumn<int>("link");
    QTest::addColumn<bool>("reachable");
    QTest::newRow("network printer") << int(PosSettings::PrinterLink::Network) << true;
    QTest::newRow("device file") << int(PosSettings::PrinterLink::Device) << true;
    QTest::newRow("serial port") << int(PosSettings::PrinterLink::Serial) << true;
    QTest::newRow("nothing listens") << int(PosSettings::PrinterLink::Network) << false;
}

// 测试打印 sends the sample receipt to the printer the page's boxes name, not the saved file's:
// the company, the sample line, the total and the cut, the drawer left shut; the preview shows
// the lines of those bytes. A printer that is not there is said with the till's connection error.
void TstPosWindow::receiptTestPrint()
{
    QFETCH(int, link);
    QFETCH(bool, reachable);
    Listener printer;
    PtyFixture pty;
    QVERIFY(pty.ok());
    ScriptedPrompter p;
    TfrmPosSysSet d(testServices());
    activate(d);
    auto *tabs = d.findChild<QTabWidget *>();
    QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(!d.btnTestPrint->isEnabled()); // the template route prints no test receipt
    QTest::keyClick(&d, Qt::Key_R, Qt::AltModifier);
    QTest::keyClick(d.cbbReceiptRoute, Qt::Key_Down);
    QVERIFY(d.btnTestPrint->isEnabled());
    d.cbbPrinterLink->setCurrentIndex(link);
    d.edtPrinterHost->setText(reachable ? printer.address() : QStringLiteral("127.0.0.1:%1").arg(closedPort()));
    d.edtPrinterDevice->setText(pty.path());
    d.cbbPrinterCom->setEditText(pty.path());
    d.chkPrinterDrawer->setChecked(true);
    const QStringList preview = d.txtPreview->toPlainText().split(QLatin1Char('\n'));
    QTest::keyClick(&d, Qt::Key_T, Qt::AltModifier); // a button's mnemonic clicks it after its animation
    QTRY_COMPARE(p.shown.size(), 1);
    // Nothing was saved: the file keeps the template route.
    QCOMPARE(PosSettings::load(appState().AppPath).receiptRoute, PosSettings::ReceiptRoute::Template);
    if (!reachable) {
        QVERIFY2(p.lastText().startsWith(QStringLiteral("测试小票没有打印出来。\n打印机连接失败：连接127.0.0.1:")),
                 qPrintable(p.lastText()));
        return;
    }
    QCOMPARE(p.lastText(), QStringLiteral("测试小票已发送，请检查打印机是否打印清楚并切纸。"));
    QByteArray bytes;
    if (link == int(PosSettings::PrinterLink::Network)) {
        QTRY_COMPARE(printer.closed, 1);
        bytes = printer.received.first();
    } else {
        bytes = pty.take();
    }
    const QStringList decoded = EscPos::decode(bytes);
    QVERIFY(decoded.contains(ReceiptPrinter::sampleReceipt(appState(), QDateTime()).shopName));
    QVERIFY(lineContaining(decoded, QStringLiteral("测试商品")) >= 0);
    const qsizetype total = lineContaining(decoded, QStringLiteral("应收"));
    QVERIFY(total >= 0 && decoded.at(total).endsWith(QStringLiteral("99.00")));
    QVERIFY(decoded.contains(QStringLiteral("<cut>")));
    QVERIFY(lineContaining(decoded, QStringLiteral("<drawer")) < 0);
    // The preview is those bytes on the 32 columns of the paper chosen (the time aside).
    QStringList printed;
    for (const EscPos::Line &l : EscPos::paper(decoded, 32))
        printed << l.text;
    QCOMPARE(preview.size(), printed.size());
    for (qsizetype i = 0; i < printed.size(); ++i)
        if (!printed.at(i).startsWith(QStringLiteral("时间：")))
            QCOMPARE(preview.at(i), printed.at(i));
}

// The preview follows the paper chosen: the rules are as wide as the paper and no line is wider.
void TstPosWindow::receiptPreviewFollowsThePaper()
{
    ScriptedPrompter p;
    TfrmPosSysSet d(testServices());
    activate(d);
    QTest::keyClick(d.findChild<QTabWidget *>(), Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(d.txtPreview->toPlainText().contains(QStringLiteral("设计小票 F9")));
    QTest::keyClick(&d, Qt::Key_R, Qt::AltModifier);
    QTest::keyClick(d.cbbReceiptRoute, Qt::Key_Down);
    for (const int width : {32, 48}) {
        if (width == 48) {
            QTest::keyClick(&d, Qt::Key_W, Qt::AltModifier);
            QTest::keyClick(d.cbbPaper, Qt::Key_Down);
        }
        const QStringList lines = d.txtPreview->toPlainText().split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(QString(width, QLatin1Char('-'))), qPrintable(lines.join(QLatin1Char('\n'))));
        for (const QString &l : lines)
            QVERIFY2(EscPos::columns(l) <= width, qPrintable(l));
        QVERIFY(lineContaining(lines, QStringLiteral("测试商品")) >= 0);
        QVERIFY(lineContaining(lines, QStringLiteral("切纸")) >= 0);
    }
    // Alt+V reaches it; it cannot be typed into.
    QTest::keyClick(&d, Qt::Key_V, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d.txtPreview));
    QVERIFY(d.txtPreview->isReadOnly());
    QVERIFY(p.shown.isEmpty());
}

void TstPosWindow::payMethodsWindowByKeys_data()
{
    TestDb::addEngineColumn();
    TestDb::addEngineRows();
}

// The payment methods window, by its keys: reached from the settings by Alt+M; Ins adds, F2
// renames (a name another method has is refused with the store's message), Ctrl+Up moves,
// Space switches off (the till's payment dialog then leaves it out), Del deletes one no sale
// used and refuses one a sale used; Esc closes.
void TstPosWindow::payMethodsWindowByKeys()
{
    QFETCH(int, engine);
    dm().close();
    TestDb::Scratch s(Engine(engine), Tdm::ConnectionName, TestDb::Content::DemoShop);
    const QSqlDatabase db = s.db();
    PosSettings settings = PosSettings::load(appState().AppPath);
    const QVariant ck = Db::scalar(db, QStringLiteral("SELECT MIN(ID) FROM ZlCKInfo"));
    settings.stock = QStringLiteral("%1)%2").arg(ck.toInt()).arg(
        Db::scalar(db, QStringLiteral("SELECT CKName FROM ZlCKInfo WHERE ID = ?"), {ck}).toString());
    settings.print = false;
    QVERIFY(settings.save(appState().AppPath));
    const QString code = barcodes(1).first();
    ScriptedPrompter p;
    // What the till's payment dialog offers, after one scan and F10; `key` (when given) pays
    // the whole by that method, else the dialog is left with Esc.
    const auto offered = [&](int key = 0) {
        TfrmPos till(testServices());
        activate(till);
        QTest::keyClicks(till.edtSN, code);
        press(till.edtSN, Qt::Key_Return);
        QStringList names;
        onNextDialog([&](QDialog *d) {
            auto *pay = qobject_cast<TfrmGetMoney *>(d);
            for (QPushButton *b : pay->methodButtons)
                names << b->text().section(QLatin1Char('\n'), 0, 0);
            if (key) {
                QTest::keyClick(pay->edtSkMoney, Qt::Key(Qt::Key_0 + key), Qt::ControlModifier);
                press(pay->edtSkMoney, Qt::Key_Return);
            } else {
                press(pay->edtSkMoney, Qt::Key_Escape);
            }
        });
        press(till.edtSN, Qt::Key_F10);
        return names;
    };
    // A sale paid by WeChat (Ctrl+2): that method is used.
    QCOMPARE(offered(2), (QStringList{"现金", "微信", "支付宝", "银行卡"}));
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM SXPOS_Pay WHERE MethodName = ?"),
                        {QStringLiteral("微信")}).toInt(), 1);

    {
        TfrmPosSysSet set(testServices());
        activate(set);
        bool opened = false;
        onNextDialog([&opened](QDialog *d) {
            opened = qobject_cast<TfrmPayMethods *>(d) != nullptr;
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::keyClick(&set, Qt::Key_M, Qt::AltModifier);
        QTRY_VERIFY(opened);
        QVERIFY(p.shown.isEmpty());
    }

    TfrmPayMethods w(testServices());
    activate(w);
    QTableWidget *g = w.grid();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(g));
    const auto column = [&](int c) {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->item(r, c)->text();
        return out.join(QLatin1Char(' '));
    };
    QCOMPARE(column(1), QStringLiteral("现金 微信 支付宝 银行卡"));
    QCOMPARE(column(0), QStringLiteral("Ctrl+1 Ctrl+2 Ctrl+3 Ctrl+4"));
    // Ins: a new method at the end, current.
    p.inputs << QStringLiteral("美团");
    press(g, Qt::Key_Insert);
    QCOMPARE(column(1), QStringLiteral("现金 微信 支付宝 银行卡 美团"));
    QCOMPARE(w.current()->name, QStringLiteral("美团"));
    QCOMPARE(g->item(4, 0)->text(), QStringLiteral("Ctrl+5"));
    // F2 to the name of another method: refused, said, nothing changed; then a free name.
    p.inputs << QStringLiteral("微信");
    press(g, Qt::Key_F2);
    QCOMPARE(p.lastText(), PayMethods::message(PayMethods::Outcome::NameTaken, QStringLiteral("微信")));
    QCOMPARE(p.lastText(), QStringLiteral("付款方式“微信”已经存在，请换一个名称。"));
    QCOMPARE(column(1), QStringLiteral("现金 微信 支付宝 银行卡 美团"));
    p.inputs << QStringLiteral("美团外卖");
    press(g, Qt::Key_F2);
    QCOMPARE(column(1), QStringLiteral("现金 微信 支付宝 银行卡 美团外卖"));
    // Ctrl+Up: one place up, still current.
    QTest::keyClick(g, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(column(1), QStringLiteral("现金 微信 支付宝 美团外卖 银行卡"));
    QCOMPARE(w.current()->name, QStringLiteral("美团外卖"));
    // Up twice to WeChat, Space: switched off, no key at the till; the others move up.
    press(g, Qt::Key_Up);
    press(g, Qt::Key_Up);
    QCOMPARE(w.current()->name, QStringLiteral("微信"));
    press(g, Qt::Key_Space);
    QCOMPARE(column(3), QStringLiteral("启用 停用 启用 启用 启用"));
    QCOMPARE(column(0), QStringLiteral("Ctrl+1 — Ctrl+2 Ctrl+3 Ctrl+4"));
    QCOMPARE(offered(), (QStringList{"现金", "支付宝", "美团外卖", "银行卡"}));
    // Del on WeChat, which a sale used: refused with the store's message, still listed.
    activate(w);
    QCOMPARE(w.current()->name, QStringLiteral("微信"));
    p.answers << true;
    press(g, Qt::Key_Delete);
    QCOMPARE(p.lastText(), PayMethods::message(PayMethods::Outcome::InUse, QStringLiteral("微信")));
    QCOMPARE(column(1), QStringLiteral("现金 微信 支付宝 美团外卖 银行卡"));
    // Space again: back on. Del on the unused one: asked, gone.
    press(g, Qt::Key_Space);
    QCOMPARE(column(3), QStringLiteral("启用 启用 启用 启用 启用"));
    press(g, Qt::Key_Down);
    press(g, Qt::Key_Down);
    QCOMPARE(w.current()->name, QStringLiteral("美团外卖"));
    p.answers << true;
    press(g, Qt::Key_Delete);
    QVERIFY(p.lastText().contains(QStringLiteral("确定要删除付款方式“美团外卖”吗")));
    QCOMPARE(column(1), QStringLiteral("现金 微信 支付宝 银行卡"));
    QCOMPARE(offered(), (QStringList{"现金", "微信", "支付宝", "银行卡"}));
    activate(w);
    press(g, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

// A cashier's shift by keys: F10 on a till without a shift asks for the float first (200),
// the sale is paid 50 over (the change goes back), Ctrl+M takes 30 out for the manager, Ctrl+J
// counts the drawer one yuan short. The shift report goes to the receipt printer with the
// expected cash (200 + the sale − 30) and the difference, and the till is without a shift again.
void TstPosWindow::shiftByKeys()
{
    Listener printer;
    PosSettings s = PosSettings::load(appState().AppPath);
    s.useShifts = true;
    s.tillCode = QStringLiteral("T9");
    s.print = false;
    s.port.clear(); // no drawer
    s.receiptRoute = PosSettings::ReceiptRoute::EscPos;
    s.printerLink = PosSettings::PrinterLink::Network;
    s.printerHost = printer.address();
    QVERIFY(s.save(appState().AppPath));
    const QSqlDatabase db = dm().ADOCon();
    ScriptedPrompter p;
    TfrmPos w(testServices());
    activate(w);
    QCOMPARE(w.lblShift->text(), QStringLiteral("未开班"));
    const QStringList codes = barcodes(1);
    QTest::keyClicks(w.edtSN, codes.first());
    press(w.edtSN, Qt::Key_Return);
    const Money due = w.sale().totalMoney();

    QString openedTitle;
    onNextDialog([&](QDialog *d) {
        openedTitle = d->windowTitle();
        auto *open = qobject_cast<TfrmShiftOpen *>(d);
        QVERIFY(open);
        open->edtFloat->selectAll();
        QTest::keyClicks(open->edtFloat, QStringLiteral("200"));
        onNextDialog([&](QDialog *pay) {
            auto *sk = pay->findChild<QLineEdit *>(QStringLiteral("edtSkMoney"));
            QVERIFY(sk);
            sk->selectAll();
            QTest::keyClicks(sk, (due + Money::fromInt(50)).toString(2));
            press(sk, Qt::Key_Return);
        });
        press(open->edtFloat, Qt::Key_Return);
    });
    press(w.edtSN, Qt::Key_F10);
    QCOMPARE(openedTitle, QStringLiteral("开班"));
    QCOMPARE(paidBills(), 1);
    const int shift = w.shift().id();
    QVERIFY(shift > 0);
    QVERIFY(w.lblShift->text().startsWith(QStringLiteral("班次 %1").arg(shift)));
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT ShiftID FROM SXPOS WHERE BillCode = ?"), {w.lastCompleted()}).toInt(), shift);

    // Ctrl+M: 取出现金 30, Enter walks kind → amount → reason, Enter on the reason confirms.
    onNextDialog([&](QDialog *d) {
        auto *move = qobject_cast<TfrmCashMove *>(d);
        QVERIFY(move);
        QVERIFY(QTest::qWaitForWindowActive(d));
        press(move->cbbKind, Qt::Key_Return);
        QTest::keyClicks(move->edtAmount, QStringLiteral("30"));
        press(move->edtAmount, Qt::Key_Return);
        QVERIFY(move->cbbReason->hasFocus());
        move->cbbReason->lineEdit()->insert(QStringLiteral("交店长")); // typed by an input method
        press(move->cbbReason->lineEdit(), Qt::Key_Return);
    });
    QTest::keyClick(w.edtSN, Qt::Key_M, Qt::ControlModifier);
    const Money expectedCash = Money::fromInt(200) + due - Money::fromInt(30);
    QCOMPARE(PosShifts::summary(db, shift).expectedCash(), expectedCash);

    // Ctrl+J: the count, one yuan short in cash, the rest as expected (nothing).
    const PayMethods::Method cash = PayMethods::cash(db);
    QString shownExpected, shownDifference;
    onNextDialog([&](QDialog *d) {
        auto *count = qobject_cast<TfrmShiftClose *>(d);
        QVERIFY(count);
        QVERIFY(QTest::qWaitForWindowActive(d));
        shownExpected = count->findChild<QLabel *>(QStringLiteral("lblExpected%1").arg(cash.id))->text();
        QLineEdit *cashCount = count->countEdit(cash.id);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(cashCount));
        QTest::keyClicks(cashCount, (expectedCash - Money::fromInt(1)).toString(2));
        shownDifference = count->findChild<QLabel *>(QStringLiteral("lblDifference%1").arg(cash.id))->text();
        // Enter walks the other counts to the note; Enter there closes the shift.
        for (int i = 0; i < 10 && QApplication::focusWidget() != count->edtNote; ++i)
            press(QApplication::focusWidget(), Qt::Key_Return);
        count->edtNote->insert(QStringLiteral("少一元"));
        press(count->edtNote, Qt::Key_Return);
    });
    QTest::keyClick(w.edtSN, Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(shownExpected, expectedCash.toString(2));
    QCOMPARE(shownDifference, QStringLiteral("-1.00"));
    QVERIFY2(p.lastText().contains(QStringLiteral("班次%1已交班").arg(shift)), qPrintable(p.texts().join(QLatin1Char('|'))));
    QCOMPARE(w.lblShift->text(), QStringLiteral("未开班"));
    const PosShifts::Summary closed = PosShifts::summary(db, shift);
    QVERIFY(!closed.shift.isOpen());
    QCOMPARE(closed.cash()->countedAmount, expectedCash - Money::fromInt(1));
    QCOMPARE(closed.shift.note, QStringLiteral("少一元"));

    // The shift report on the receipt printer.
    QTRY_COMPARE(printer.closed, 1);
    const QStringList report = EscPos::decode(printer.received.first());
    const QString text = report.join(QLatin1Char('\n'));
    QVERIFY2(lineContaining(report, QStringLiteral("交班报表")) >= 0, qPrintable(text));
    QVERIFY(lineContaining(report, QStringLiteral("收银机")) >= 0 && report.at(lineContaining(report, QStringLiteral("收银机"))).endsWith(QStringLiteral("T9")));
    const qsizetype cashBlock = lineContaining(report, QStringLiteral("【%1】").arg(cash.name));
    QVERIFY(cashBlock > 0);
    const QStringList block = report.mid(cashBlock);
    QVERIFY2(block.at(lineContaining(block, QStringLiteral("应有"))).endsWith(expectedCash.toString(2)), qPrintable(text));
    QVERIFY(block.at(lineContaining(block, QStringLiteral("找零"))).endsWith(QStringLiteral("50.00")));
    QVERIFY(block.at(lineContaining(block, QStringLiteral("差额"))).endsWith(QStringLiteral("-1.00")));
    QVERIFY(lineContaining(report, QStringLiteral("交店长")) >= 0);
    QVERIFY(report.contains(QStringLiteral("<cut>")));
    QVERIFY(!report.contains(QStringLiteral("<drawer 0 60 255>")));
}

QTEST_MAIN(TstPosWindow)
#include "tst_poswindow.moc"
