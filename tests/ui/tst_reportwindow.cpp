// The report window: the print kinds, a stored bill printed to PDF, the bill statements on
// both engines, the sales bill's blank rows, a list's rows, the front-desk receipt, and the
// messages for a missing template, a failed print and the designer.
#include "testservices.h"
#include "core/app/apppaths.h"
#include "core/app/appstate.h"
#include "core/bills/billstore.h"
#include "core/data/accountsets.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/util/routines.h"
#include "report/reportformat.h"
#include "cancelpresser.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/common/datagrid.h"
#include "printing/printkinds.h"
#include "ui/printing/tfrmreport.h"

#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString Company = QStringLiteral("杭州米瑞洛服饰有限公司");

// Parses a Latin-1 decimal literal such as "85.5" into Money. The parse result is not checked, so
// callers pass only well-formed literals.
Money m(const char *text)
{
    Money v;
    Money::parse(QString::fromLatin1(text), &v);
    return v;
}

// Builds one goods line with the given line number and the same fixed style and unit for every
// line. jk is 1 and jkPrice copies price. money is qty times price, so "2" and "85.5" give 171.
// pdQty mirrors qty.
BillStore::Line line(int sh, const char *code, const char *name, const char *color,
                     const char *size, const char *qty, const char *price)
{
    BillStore::Line l;
    l.sh = sh;
    l.spCode = QString::fromUtf8(code);
    l.spName = QString::fromUtf8(name);
    l.color = QString::fromUtf8(color);
    l.size = QString::fromUtf8(size);
    l.kg = QStringLiteral("常规款");
    l.dw = QStringLiteral("件");
    l.qty = m(qty);
    l.price = m(price);
    l.jk = m("1");
    l.jkPrice = l.price;
    l.money = l.qty.times(l.price);
    l.pdQty = l.qty;
    return l;
}

// Returns count identical lines numbered 1 to count, each worth 171. lines(3) totals 513.00, the
// amount the PDF test looks for, and lines(40) totals 6840.
QList<BillStore::Line> lines(int count)
{
    QList<BillStore::Line> result;
    for (int i = 1; i <= count; ++i)
        result << line(i, "A2301", "碎花雪纺连衣裙", "黑色", "M", "2", "85.5");
    return result;
}

// Stores a new bill of the given kind with one fixed header and returns the code BillStore
// assigns. The header's billMoney is the sum of the lines' money, so the header total always
// agrees with the detail.
QString saveBill(const QSqlDatabase &db, BillKind kind, const QList<BillStore::Line> &billLines)
{
    BillStore::Header h;
    h.date = QDate(2024, 3, 5);
    h.man = QStringLiteral("林小姐");
    h.note = QStringLiteral("月初补货");
    h.ckId = 1;
    h.outCk = 1;
    h.inCk = 2;
    h.unitCode = QStringLiteral("G001");
    h.unitName = QStringLiteral("广州锦绣服饰厂");
    h.unitMan = QStringLiteral("陈经理");
    h.unitPhone = QStringLiteral("020-81234567");
    for (const BillStore::Line &l : billLines)
        h.billMoney += l.money;
    return BillStore::saveNew(db, kind, h, billLines, QStringLiteral("admin"), QDate(2024, 3, 5));
}

// The prints that reached the output hook.
struct Printed
{
    // What the output hook was asked to produce: preview, print or another output.
    TfrmReport::Output output;
    int pages;
    // Size of the first page, or an empty QSizeF when the report has no pages.
    QSizeF pageSize;
    // Text of all pages, each page followed by a newline, so a check with contains can match on
    // any page.
    QString text;
};

} // namespace

// Each test starts from a fresh demo home built in init and torn down in cleanup. Tests that must
// see output call recordOutput, which diverts the window's output into m_printed instead of a real
// printer or viewer.
class TstReportWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void printKinds();
    void billStatements_data();
    void billStatements();
    void purchaseReceiptToPdf();
    void preparedWithoutWindow();
    void missingTemplate();
    void designerWarning();
    void pdfCancelledKeepsWindow();
    void cancelledPreparationPrintsNothing();
    void previewAndPrintFailure();
    void salesBillBlankRows();
    void listPrintsItsRows();
    void labelsFromTheLabelTable();
    void frontDeskReceipt();

private:
    // Installs an output hook that records every report handed to it. It succeeds or fails as
    // told, and on failure supplies error as the reason.
    void recordOutput(bool ok = true, const QString &error = QString());

    // Owns the temporary home. It is reset last in cleanup, after the data module is closed.
    std::unique_ptr<TestHome> m_home;
    // Filled only by the hook from recordOutput. It stays empty in tests that never install one.
    QList<Printed> m_printed;
};

// The order matters. The home must exist before the demo data is installed into its data path, and
// the data module opens that data. The user and company values set here appear in printed pages.
// The shipped files are installed so every template exists before a test removes any.
void TstReportWindow::init()
{
    m_home = std::make_unique<TestHome>();
    QString error;
    QVERIFY2(TestDb::installDemo(appState().dataPath(), QStringLiteral("qz-v.pwd"), &error),
             qPrintable(error));
    dm().DataModuleCreate();
    appState().CurUserCode = QStringLiteral("admin");
    appState().CurUserName = QStringLiteral("系统管理员");
    appState().CompanyName = Company;
    appState().CompanyPhone = QStringLiteral("0571-86001234");
    AppPaths::ensureFolders(appState().AppPath);
    AppPaths::installShippedFiles(appState().AppPath);
    // Later tests delete templates from this installed copy, so each test starts with the full set
    // again.
    QVERIFY(QFile::exists(PrintKinds::templatePath(TBillType::btCKJH)));
    // Set false for every test. The tests drive the window themselves by calling btnYesClick after
    // ShowReport returns.
    TfrmReport::runModal() = false;
    // Clears any designer or output hook a previous test left behind. A test that never calls
    // recordOutput then has no hook.
    testServices().designer = nullptr;
    TfrmReport::outputHook() = nullptr;
    m_printed.clear();
}

void TstReportWindow::cleanup()
{
    // The hook lambda captures this, so it is cleared before the test object's state goes away.
    testServices().designer = nullptr;
    TfrmReport::outputHook() = nullptr;
    // Closes the database before the home that holds its files is removed.
    dm().close();
    m_home.reset();
}

// The lambda captures ok and error by value, so a later call to recordOutput replaces the
// behaviour without affecting reports already recorded.
void TstReportWindow::recordOutput(bool ok, const QString &error)
{
    TfrmReport::outputHook() = [this, ok, error](const PreparedReport &report,
                                                 TfrmReport::Output output, QString *why) {
        QString text;
        for (const PreparedPage &page : report.pages)
            text += page.text() + QLatin1Char('\n');
        // Guarded by pageCount because indexing pages[0] on an empty report would be out of range.
        m_printed.append({output, report.pageCount(),
                          report.pageCount() ? report.pages[0].size : QSizeF(), text});
        // why is written only on failure; the window is expected to show it in its error message,
        // as previewAndPrintFailure checks.
        if (!ok)
            *why = error;
        return ok;
    };
}

// Checks the table of print kinds: its size, fixed enum positions, names and paths, the bill
// kinds' statements, and that every non-report template is installed.
void TstReportWindow::printKinds()
{
    const auto kinds = PrintKinds::all();
    // Pinning the count and several enum values makes a kind inserted or removed in the middle of
    // the table fail here.
    QCOMPARE(int(kinds.size()), 51);
    QCOMPARE(int(TBillType::btCKJH), 0);
    QCOMPARE(int(TBillType::btCKDB), 37);
    QCOMPARE(int(TBillType::btPos), 40);
    QCOMPARE(int(TBillType::btPosDetail), 49);
    QCOMPARE(QString::fromUtf8(PrintKinds::info(TBillType::btYearReport).templateName),
             QStringLiteral("年终销售报表"));
    QCOMPARE(QString::fromUtf8(PrintKinds::info(TBillType::btBarCode).templateName),
             QStringLiteral("标准标签"));
    // Per this example, a template path is AppPath, then "Reports/", then the kind's template
    // name, then ".xml".
    QCOMPARE(PrintKinds::templatePath(TBillType::btCKFK),
             appState().AppPath + QStringLiteral("Reports/付款单.xml"));
    int bills = 0;
    for (const PrintKindInfo &k : kinds) {
        // Every kind sourced from a bill must carry both a header and a line statement; twelve
        // such kinds are expected.
        if (k.source == PrintSource::Bill) {
            ++bills;
            QVERIFY(k.headerStatement && k.lineStatement);
        }
        // Every template the program ships is installed.
        if (k.source != PrintSource::Report)
            QVERIFY2(QFile::exists(PrintKinds::templatePath(k.type)), k.name);
    }
    QCOMPARE(bills, 12);
    QVERIFY(QFile::exists(PrintKinds::genericTemplatePath()));
    // The goods bills print under their own names, from their own tables.
    for (const BillKindInfo &k : BillKinds::all()) {
        const PrintKindInfo &p = PrintKinds::info(k.printKind);
        QCOMPARE(QString::fromUtf8(p.title), QString::fromUtf8(k.name));
        QVERIFY(QString::fromLatin1(p.headerStatement)
                    .contains(QStringLiteral(" FROM %1 ").arg(QLatin1String(k.header))));
        QVERIFY(QString::fromUtf8(p.lineStatement)
                    .contains(QStringLiteral(" FROM %1 ").arg(QLatin1String(k.lines))));
    }
}

// Adds the engine column fetched in billStatements and one row per database engine.
void TstReportWindow::billStatements_data()
{
    TestDb::addEngineColumn();
    TestDb::addEngineRows();
}

// Runs on a scratch database for each engine. It stores each goods bill, loads it through
// ReportJob and checks the header and detail data sets, then covers income, expense, receipt and
// payment bills.
void TstReportWindow::billStatements()
{
    QFETCH(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("print"), TestDb::Content::DemoShop);
    const QSqlDatabase db = s.db();
    // The goods bills, stored as the bill windows store them.
    struct Goods
    {
        TBillType type;
        BillKind kind;
        QString column;
    };
    // Each entry pairs a print kind with its bill kind and one detail column that only that kind
    // is expected to expose.
    const Goods goods[] = {
        {TBillType::btCKJH, BillKind::CKJH, QStringLiteral("折后价")},
        {TBillType::btCKTH, BillKind::CKTH, QStringLiteral("折后价")},
        {TBillType::btSXCH, BillKind::SXCH, QStringLiteral("折后价")},
        {TBillType::btSXTH, BillKind::SXTH, QStringLiteral("折后价")},
        {TBillType::btSPRK, BillKind::SPRK, QStringLiteral("金额")},
        {TBillType::btSPCK, BillKind::SPCK, QStringLiteral("金额")},
        {TBillType::btKCPD, BillKind::KCPD, QStringLiteral("损溢数量")},
        {TBillType::btCKDB, BillKind::CKDB, QStringLiteral("数量")},
    };
    QString saleCode, returnCode;
    for (const Goods &g : goods) {
        // Lines stored out of order print in line order.
        QList<BillStore::Line> stored = {
            line(2, "B2410", "直筒牛仔裤", "白色", "L", "1", "139"),
            line(1, "A2301", "碎花雪纺连衣裙", "黑色", "M", "2", "85.5")};
        const QString code = saveBill(db, g.kind, stored);
        // The sale and return codes are kept for the receipt bill built later.
        if (g.kind == BillKind::SXCH)
            saleCode = code;
        if (g.kind == BillKind::SXTH)
            returnCode = code;
        ReportJob job;
        // The code is padded with spaces on both sides; loadBill is expected to trim it before
        // looking up the bill.
        QVERIFY2(job.loadBill(db, g.type, QStringLiteral("  ") + code + QStringLiteral(" ")),
                 qPrintable(code));
        const ReportDataSet *header = job.data().dataSet(QStringLiteral("主表"));
        const ReportDataSet *detail = job.data().dataSet(QStringLiteral("从表"));
        QVERIFY(header && detail);
        QCOMPARE(header->rowCount(), 1);
        QCOMPARE(header->value(0, header->columnIndex(QStringLiteral("BillCode"))).toString(),
                 code);
        // The transfer bill is excluded from the CKName check; its header carries both an out and
        // an in warehouse.
        if (g.kind != BillKind::CKDB) {
            QCOMPARE(header->value(0, header->columnIndex(QStringLiteral("CKName"))).toString(),
                     QStringLiteral("总仓"));
        }
        QCOMPARE(detail->rowCount(), 2);
        // These aliases must exist in every goods bill's detail, whatever its kind.
        for (const char *alias :
             {"款号款式", "商品名称", "规格型号", "单位", "颜色", "尺码", "备注", "序号"})
            QVERIFY2(detail->columnIndex(QString::fromUtf8(alias)) >= 0, alias);
        QCOMPARE(detail->value(0, detail->columnIndex(QStringLiteral("款号款式"))).toString(),
                 QStringLiteral("A2301"));
        QCOMPARE(detail->value(1, detail->columnIndex(QStringLiteral("序号"))).toInt(), 2);
        QVERIFY2(detail->columnIndex(g.column) >= 0, qPrintable(g.column));
        // The expected title is the kind's title, a space and the bill code.
        QCOMPARE(job.title(), QString::fromUtf8(job.kind().title) + QLatin1Char(' ') + code);
        // The blank rows belong to the sales bill alone.
        QCOMPARE(job.data().dataSet(QStringLiteral("空表")) != nullptr, g.kind == BillKind::SXCH);
    }
    ReportJob missing;
    // A code that was never stored makes loadBill return false instead of yielding empty data
    // sets.
    QVERIFY(!missing.loadBill(db, TBillType::btCKJH, QStringLiteral("JH.19990101-00001")));

    // Income and expense.
    const QVariant now = Db::dateTime(db, QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    // Income and expense bills are written straight into their header table and their _2 line
    // table, with one fee line of 300.5 each.
    for (const char *table : {"SRDJ", "ZCDJ"}) {
        const QString t = QString::fromLatin1(table);
        Db::exec(db,
                 QStringLiteral("INSERT INTO %1 (BillCode, dDate, BillMoney, IsSH, IsPrint)"
                                " VALUES (?, ?, ?, FALSE, FALSE)")
                     .arg(t),
                 {t + QStringLiteral(".1"), now, Db::money(db, m("300.5"))});
        Db::exec(db,
                 QStringLiteral("INSERT INTO %1_2 (BillCode, Sh, FeeName, FeeMoney, FeeNote)"
                                " VALUES (?, 1, ?, ?, ?)")
                     .arg(t),
                 {t + QStringLiteral(".1"), QStringLiteral("房租"), Db::money(db, m("300.5")),
                  QStringLiteral("三月")});
        ReportJob job;
        QVERIFY(job.loadBill(db, t == QLatin1String("SRDJ") ? TBillType::btSRDJ : TBillType::btZCDJ,
                             t + QStringLiteral(".1")));
        const ReportDataSet *detail = job.data().dataSet(QStringLiteral("从表"));
        const QString amount =
            t == QLatin1String("SRDJ") ? QStringLiteral("收入金额") : QStringLiteral("支出金额");
        double v = 0;
        // The amount is compared through ReportFormat::toNumber rather than through the QVariant's
        // own type, which can differ between engines.
        QVERIFY(ReportFormat::toNumber(detail->value(0, detail->columnIndex(amount)), &v));
        QCOMPARE(v, 300.5);
        QCOMPARE(detail->value(0, detail->columnIndex(QStringLiteral("费用项目"))).toString(),
                 QStringLiteral("房租"));
    }

    // A receipt settles a sale, a return and an opening balance: the settled bill's amounts,
    // a return's negated, and lines whose bill is gone still print.
    Db::exec(db, QStringLiteral("UPDATE SXCH SET BillMoney = ?, GetedMoney = ? WHERE BillCode = ?"),
             {Db::money(db, m("1000")), Db::money(db, m("200")), saleCode});
    Db::exec(db, QStringLiteral("UPDATE SXTH SET BillMoney = ?, GetedMoney = ? WHERE BillCode = ?"),
             {Db::money(db, m("100")), Db::money(db, m("30")), returnCode});
    // Opening receivable YS.1 is 50 with nothing received yet.
    Db::exec(db,
             QStringLiteral("INSERT INTO ZlInitMoney (BillCode, BillType, dDate, BillMoney,"
                            " GetedMoney, IsSH) VALUES ('YS.1', 1, ?, ?, ?, TRUE)"),
             {now, Db::money(db, m("50")), Db::money(db, m("0"))});
    Db::exec(db,
             QStringLiteral("INSERT INTO SXSK (BillCode, dDate, TheUnit, GetedMoney, IsSH)"
                            " VALUES ('SK.1', ?, ?, ?, FALSE)"),
             {now, QStringLiteral("宁波时尚服装批发部"), Db::money(db, m("700"))});
    // Lines are inserted with SH 4, 2, 1, 3. SX.GONE names no stored bill, and the return's
    // receipt is entered as -70.
    const QList<QVariantList> settled = {
        {4, QStringLiteral("SX.GONE"), QStringLiteral("销售出货单"), 10},
        {2, returnCode, QStringLiteral("销售退货单"), -70},
        {1, saleCode, QStringLiteral("销售出货单"), 800},
        {3, QStringLiteral("YS.1"), QStringLiteral("期初应收款"), 50}};
    for (const QVariantList &r : settled) {
        Db::exec(db,
                 QStringLiteral("INSERT INTO SXSK_2 (BillCode, SH, BusBillCode, BillType,"
                                " ThisGet, GetNote) VALUES ('SK.1', ?, ?, ?, ?, '')"),
                 {r[0], r[1], r[2], Db::money(db, Money::fromInt(r[3].toInt()))});
    }
    ReportJob receipt;
    QVERIFY(receipt.loadBill(db, TBillType::btSXSK, QStringLiteral("SK.1")));
    const ReportDataSet *d = receipt.data().dataSet(QStringLiteral("从表"));
    // Four rows come back, so the line whose bill is gone is kept rather than dropped by a join.
    QCOMPARE(d->rowCount(), 4);
    // Returns "null" when the value is not a number, so an empty amount shows up plainly in the
    // expected strings.
    auto number = [d](int row, const char *column) {
        double v = 0;
        const QVariant value = d->value(row, d->columnIndex(QString::fromUtf8(column)));
        return ReportFormat::toNumber(value, &v) ? QString::number(v) : QStringLiteral("null");
    };
    // Row 0 is the SH 1 line, confirming that the rows are ordered by SH and not by insertion.
    QCOMPARE(d->value(0, d->columnIndex(QStringLiteral("业务单据号"))).toString(), saleCode);
    // Sale: 1000 billed, 200 received, 1000 − 200 = 800 open, and 800 taken on this receipt.
    QCOMPARE(number(0, "单据金额") + QLatin1Char('/') + number(0, "已收金额") + QLatin1Char('/') +
                 number(0, "未收金额") + QLatin1Char('/') + number(0, "本次收款"),
             QStringLiteral("1000/200/800/800"));
    // The return's stored 100 and 30 come back negated, -100 and -30. Open is -100 − (-30) = -70,
    // matching the -70 receipt line.
    QCOMPARE(number(1, "单据金额") + QLatin1Char('/') + number(1, "已收金额") + QLatin1Char('/') +
                 number(1, "未收金额") + QLatin1Char('/') + number(1, "本次收款"),
             QStringLiteral("-100/-30/-70/-70"));
    // Opening balance: 50 billed with 0 received, so 50 is open.
    QCOMPARE(number(2, "单据金额") + QLatin1Char('/') + number(2, "未收金额"),
             QStringLiteral("50/50"));
    // The gone bill has no amount to read, so it is null, while its own receipt amount of 10 still
    // prints.
    QCOMPARE(number(3, "单据金额") + QLatin1Char('/') + number(3, "本次收款"),
             QStringLiteral("null/10"));
    QCOMPARE(d->value(3, d->columnIndex(QStringLiteral("序号"))).toInt(), 4);

    // The payment side reads the purchase bills.
    Db::exec(db,
             QStringLiteral("INSERT INTO JHFK (BillCode, dDate, GetedMoney, IsSH)"
                            " VALUES ('FK.1', ?, ?, FALSE)"),
             {now, Db::money(db, m("5"))});
    Db::exec(db,
             QStringLiteral("INSERT INTO JHFK_2 (BillCode, SH, BusBillCode, BillType, ThisGet,"
                            " GetNote) VALUES ('FK.1', 1, 'SX.GONE', '采购入库单', ?, '')"),
             {Db::money(db, m("5"))});
    ReportJob payment;
    QVERIFY(payment.loadBill(db, TBillType::btCKFK, QStringLiteral("FK.1")));
    const ReportDataSet *p = payment.data().dataSet(QStringLiteral("从表"));
    for (const char *alias :
         {"业务单据号", "单据类型", "单据金额", "已付金额", "未付金额", "本次付款"})
        QVERIFY2(p->columnIndex(QString::fromUtf8(alias)) >= 0, alias);
}

// Drives the whole window path. ScriptedPrompter collects every message in shown and answers file
// dialogs from files. The resulting PDF is then read back as text.
void TstReportWindow::purchaseReceiptToPdf()
{
    ScriptedPrompter prompter;
    const QString code = saveBill(dm().ADOCon(), BillKind::CKJH, lines(3));
    TfrmReport w(testServices());
    QCOMPARE(w.windowTitle(), QStringLiteral("报表输出"));
    QVERIFY(w.ShowReport(TBillType::btCKJH, code));
    // No message may appear while the window loads a stored purchase bill.
    QVERIFY2(prompter.shown.isEmpty(), qPrintable(prompter.texts().join(QLatin1Char('\n'))));
    // The template list holds a single entry.
    auto *list = w.findChild<QListWidget *>(QStringLiteral("ltvReport"));
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("报表模版"));
    // The window opens with Preview selected.
    QCOMPARE(w.output(), TfrmReport::Output::Preview);
    QCOMPARE(w.reportFileName(), appState().AppPath + QStringLiteral("Reports/采购进货.xml"));

    const QString pdf = m_home->path() + QStringLiteral("采购进货单.pdf");
    prompter.files << m_home->path() + QStringLiteral("采购进货单"); // the suffix is added
    w.setOutput(TfrmReport::Output::Pdf);
    w.btnYesClick();
    // A successful PDF export closes the dialog as accepted.
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY2(prompter.shown.isEmpty(), qPrintable(prompter.texts().join(QLatin1Char('\n'))));
    QVERIFY(QFile::exists(pdf));

    // The text check needs the external pdftotext tool. Without it the test stops here, after the
    // file's existence is already proven.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        QSKIP("pdftotext is not installed");
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so exactly one means a single page.
    QCOMPARE(text.count(QLatin1Char('\f')), 1);
    // 85.50 is the unit price and 513.00 is 3 × 171. The amount in words comes from SmallToBig of
    // the same total, so it follows that routine's wording.
    const QStringList expected = {
        Company,
        QStringLiteral("采购入库单"),
        QStringLiteral("单据编号：") + code,
        QStringLiteral("单据日期：2024-03-05"),
        QStringLiteral("进货仓库：总仓"),
        QStringLiteral("供应商：广州锦绣服饰厂"),
        QStringLiteral("经手人：林小姐"),
        QStringLiteral("碎花雪纺连衣裙"),
        QStringLiteral("85.50"),
        QStringLiteral("513.00"),
        QStringLiteral("金额大写：") + SmallToBig(513.0),
        QStringLiteral("制单人：admin"),
        QStringLiteral("第1页 共1页"),
    };
    for (const QString &s : expected)
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
}

// Uses ReportJob with no window: load the bill, prepare pages into a PreparedReport, read the
// template variables, then write a PDF directly.
void TstReportWindow::preparedWithoutWindow()
{
    const QString code = saveBill(dm().ADOCon(), BillKind::CKJH, lines(40));
    // Both a double and a single quote are in the company name, to show it reaches the page
    // verbatim.
    appState().CompanyName = QStringLiteral("米瑞洛\"服饰'店");
    ReportJob job;
    QVERIFY(job.loadBill(dm().ADOCon(), TBillType::btCKJH, code));
    QCOMPARE(job.templateFile(), PrintKinds::templatePath(TBillType::btCKJH));
    PreparedReport report;
    QString error;
    QVERIFY2(job.prepare(&report, &error), qPrintable(error));
    // Forty lines need two pages with this template.
    QCOMPARE(report.pageCount(), 2);
    // The variables every template gets.
    const ReportData data = job.reportData();
    // QList::value returns a default variable when variableIndex finds nothing, so a missing name
    // fails the comparisons instead of crashing.
    auto variable = [&data](const char *name) {
        return data.variables().value(data.variableIndex(QString::fromLatin1(name)));
    };
    // Both category strings start with a space, and the comparison includes it.
    QCOMPARE(variable("SumRow").category, QStringLiteral(" Mirelo软件变量"));
    QCOMPARE(variable("SumRow").value.toInt(), 10);
    // RecordCount is the number of detail lines, 40 here.
    QCOMPARE(variable("RecordCount").value.toInt(), 40);
    QCOMPARE(variable("ReportName").value.toString(), QStringLiteral("采购入库单"));
    QCOMPARE(variable("CompanyName").category, QStringLiteral(" 企业信息"));
    QCOMPARE(variable("CompanyName").value.toString(), QStringLiteral("米瑞洛\"服饰'店"));
    QCOMPARE(variable("CompanyPhone").value.toString(), QStringLiteral("0571-86001234"));
    const QString first = report.pages[0].text();
    // Company values print as they are, quotes included.
    QVERIFY2(first.contains(QStringLiteral("米瑞洛\"服饰'店")), qPrintable(first));
    QVERIFY(report.pages[1].text().contains(QStringLiteral("第2页 共2页")));
    // The total in words appears on the second page: 40 × 171 = 6840.
    QVERIFY(report.pages[1].text().contains(QStringLiteral("金额大写：") + SmallToBig(40 * 171.0)));
    const QString pdf = m_home->path() + QStringLiteral("direct.pdf");
    QVERIFY2(job.writePdf(pdf, &error), qPrintable(error));
    // A size above 1000 bytes shows that real content was written, not just an empty file.
    QVERIFY(QFileInfo(pdf).size() > 1000);
}

// Covers three failures: a template missing before the window opens, one removed while it is open,
// and a bill code that is not stored.
void TstReportWindow::missingTemplate()
{
    ScriptedPrompter prompter;
    recordOutput();
    const QString code = saveBill(dm().ADOCon(), BillKind::CKTH, lines(2));
    // Removes the return bill's template from this test's installed copy only.
    QVERIFY(QFile::remove(PrintKinds::templatePath(TBillType::btCKTH)));
    {
        TfrmReport w(testServices());
        // ShowReport fails and shows exactly one Error box with this title and text.
        QVERIFY(!w.ShowReport(TBillType::btCKTH, code));
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(int(prompter.shown[0].kind), int(Prompter::Kind::Error));
        QCOMPARE(prompter.shown[0].title, QStringLiteral("错误提示"));
        QCOMPARE(prompter.shown[0].text, QStringLiteral("报表文件不存在，请联系软件开发商。"));
    }
    // The other kinds still print.
    prompter.clear();
    const QString purchase = saveBill(dm().ADOCon(), BillKind::CKJH, lines(2));
    {
        TfrmReport w(testServices());
        QVERIFY(w.ShowReport(TBillType::btCKJH, purchase));
        QVERIFY(prompter.shown.isEmpty());
        // A template removed while the window is open: the message again, nothing printed.
        QVERIFY(QFile::remove(PrintKinds::templatePath(TBillType::btCKJH)));
        w.btnYesClick();
        QCOMPARE(prompter.lastText(), QStringLiteral("报表文件不存在，请联系软件开发商。"));
        QVERIFY(m_printed.isEmpty());
    }
    // A bill that is not stored.
    prompter.clear();
    TfrmReport w(testServices());
    // An unknown sales bill code gives a different message from a missing template, asking the
    // user to save the bill before printing.
    QVERIFY(!w.ShowReport(TBillType::btSXCH, QStringLiteral("SX.19990101-00001")));
    QCOMPARE(prompter.lastText(),
             QStringLiteral("不能执行打印，系统找不到该单据，请保存本单据再执行打印。"));
}

// With Design selected, the warning always comes first. Without a designer service a second
// message follows. With one, the designer gets the template path. A report that uses the generic
// template is given its own copy to edit.
void TstReportWindow::designerWarning()
{
    ScriptedPrompter prompter;
    recordOutput();
    const QString code = saveBill(dm().ADOCon(), BillKind::CKJH, lines(2));
    {
        // No designer yet.
        TfrmReport w(testServices());
        QVERIFY(w.ShowReport(TBillType::btCKJH, code));
        w.setOutput(TfrmReport::Output::Design);
        w.btnYesClick();
        // Two messages: the warning, then the notice that the function is not ready.
        QCOMPARE(prompter.shown.size(), 2);
        QCOMPARE(int(prompter.shown[0].kind), int(Prompter::Kind::Warning));
        QCOMPARE(prompter.shown[0].title, QStringLiteral("系统警告"));
        QCOMPARE(prompter.shown[0].text,
                 QStringLiteral("警告！在不熟悉Mirelo报表设计器前请勿修改本报表模板。"));
        QCOMPARE(prompter.shown[1].text, QStringLiteral("功能建设中"));
        QVERIFY(m_printed.isEmpty());
    }
    prompter.clear();
    QStringList opened;
    // The designer lambda checks at call time that exactly one message, the warning, has already
    // been shown, which proves the order.
    testServices().designer = [&](QWidget *, const QString &path) {
        // The warning came first.
        QCOMPARE(prompter.shown.size(), 1);
        opened << path;
    };
    {
        TfrmReport w(testServices());
        QVERIFY(w.ShowReport(TBillType::btCKJH, code));
        w.setOutput(TfrmReport::Output::Design);
        w.btnYesClick();
        QCOMPARE(opened, QStringList{PrintKinds::templatePath(TBillType::btCKJH)});
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral(
                                       "警告！在不熟悉Mirelo报表设计器前请勿修改本报表模板。")});
        QVERIFY(m_printed.isEmpty());
        // Opening the designer closes the dialog as accepted, and nothing is printed.
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }
    // A report that prints through the generic template is designed in a copy of its own.
    prompter.clear();
    // The list kind starts with no template of its own.
    const QString own = PrintKinds::templatePath(TBillType::btSXDetail);
    QVERIFY(!QFile::exists(own));
    auto rows = std::make_shared<ReportTable>(QStringList{QStringLiteral("BillCode")});
    rows->addRow({code});
    TfrmReport w(testServices());
    QVERIFY(w.ShowReport(TBillType::btSXDetail, rows, 0));
    // Until it is designed, the list kind prints through the generic template.
    QCOMPARE(w.reportFileName(), PrintKinds::genericTemplatePath());
    w.setOutput(TfrmReport::Output::Design);
    w.btnYesClick();
    // The designer is opened on the kind's own path, and the copy made there is byte-identical to
    // the generic template.
    QCOMPARE(opened.last(), own);
    QFile copy(own), generic(PrintKinds::genericTemplatePath());
    QVERIFY(copy.open(QIODevice::ReadOnly) && generic.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), generic.readAll());
}

void TstReportWindow::pdfCancelledKeepsWindow()
{
    // With no file queued, the scripted save dialog returns nothing, which the window treats as a
    // cancel.
    ScriptedPrompter prompter; // no file: the save dialog is cancelled
    const QString code = saveBill(dm().ADOCon(), BillKind::CKJH, lines(1));
    TfrmReport w(testServices());
    QVERIFY(w.ShowReport(TBillType::btCKJH, code));
    w.setOutput(TfrmReport::Output::Pdf);
    w.btnYesClick();
    QVERIFY(prompter.shown.isEmpty());
    // A result of 0 means done() was never called, so the window stays open.
    QCOMPARE(w.result(), 0); // neither accepted nor rejected: the operator chooses again
}

void TstReportWindow::cancelledPreparationPrintsNothing()
{
    ScriptedPrompter prompter;
    // Sixty lines make preparation long enough for the progress box that CancelPresser cancels.
    const QString code = saveBill(dm().ADOCon(), BillKind::CKJH, lines(60));
    recordOutput();
    TfrmReport w(testServices());
    QVERIFY(w.ShowReport(TBillType::btCKJH, code));
    w.setOutput(TfrmReport::Output::Print);
    {
        // Scoped so the presser is gone before the second click, which must run to completion.
        CancelPresser presser;
        w.btnYesClick();
        QVERIFY(presser.pressed());
        // The presser saw the progress box with this label before pressing cancel.
        QVERIFY(presser.looked(QStringLiteral("正在准备报表…")));
    }
    // Nothing printed, nothing said; the window stays for another choice.
    QVERIFY(m_printed.isEmpty());
    QVERIFY(prompter.shown.isEmpty());
    QCOMPARE(w.result(), 0);
    // Left alone, the same print goes through.
    w.btnYesClick();
    QCOMPARE(m_printed.size(), 1);
    QVERIFY(m_printed[0].text.contains(code));
    QCOMPARE(w.result(), int(QDialog::Accepted));
}

void TstReportWindow::previewAndPrintFailure()
{
    ScriptedPrompter prompter;
    const QString code = saveBill(dm().ADOCon(), BillKind::SXTH, lines(2));
    recordOutput();
    {
        TfrmReport w(testServices());
        QVERIFY(w.ShowReport(TBillType::btSXTH, code));
        // Preview is the default output, so a click with no choice made goes to preview.
        w.btnYesClick(); // the preview is the default
        QCOMPARE(m_printed.size(), 1);
        QCOMPARE(m_printed[0].output, TfrmReport::Output::Preview);
        // 210 by 297 is the portrait page of the return bill's template.
        QCOMPARE(m_printed[0].pageSize, QSizeF(210, 297));
        QVERIFY(m_printed[0].text.contains(QStringLiteral("销售退货单")));
        QVERIFY(m_printed[0].text.contains(code));
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }
    // Replaces the hook with one that fails and reports this reason. The failed attempt is still
    // recorded, so the count reaches 2.
    recordOutput(false, QStringLiteral("打印机缺纸"));
    TfrmReport w(testServices());
    QVERIFY(w.ShowReport(TBillType::btSXTH, code));
    w.setOutput(TfrmReport::Output::Print);
    w.btnYesClick();
    QCOMPARE(m_printed.size(), 2);
    QCOMPARE(m_printed[1].output, TfrmReport::Output::Print);
    QCOMPARE(prompter.shown.size(), 1);
    QCOMPARE(int(prompter.shown[0].kind), int(Prompter::Kind::Error));
    // The message is a fixed prefix, the hook's reason, a newline and the contact line.
    QCOMPARE(
        prompter.shown[0].text,
        QStringLiteral("打印失败，调用打印进程出错，错误信息：打印机缺纸\n请联系软件开发商。"));

    // A template the engine cannot print with this data: the same box with the reason.
    prompter.clear();
    // Overwrites the template with one that refers to a field the header data lacks, so
    // preparation fails before any output.
    QFile f(PrintKinds::templatePath(TBillType::btSXTH));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("<MireloReport version=\"1\" name=\"坏\"><Band kind=\"ReportTitle\" height=\"10\">"
            "<Text name=\"T\" width=\"50\" height=\"5\"><Content>[主表.NoSuchField]</Content>"
            "</Text></Band></MireloReport>");
    f.close();
    TfrmReport broken(testServices());
    QVERIFY(broken.ShowReport(TBillType::btSXTH, code));
    broken.btnYesClick();
    // One message with the same prefix and the engine's reason naming the field. The hook is not
    // called, so the count stays at 2.
    QCOMPARE(prompter.shown.size(), 1);
    QVERIFY2(
        prompter.lastText().startsWith(QStringLiteral("打印失败，调用打印进程出错，错误信息：")),
        qPrintable(prompter.lastText()));
    QVERIFY2(prompter.lastText().contains(QStringLiteral("NoSuchField")),
             qPrintable(prompter.lastText()));
    QCOMPARE(m_printed.size(), 2);
}

void TstReportWindow::salesBillBlankRows()
{
    ScriptedPrompter prompter;
    // Returns -1 when the job has no 空表 data set, which tells "none" apart from "zero rows".
    auto blankRows = [](const TfrmReport &w) {
        const ReportDataSet *blank = w.job().data().dataSet(QStringLiteral("空表"));
        return blank ? blank->rowCount() : -1;
    };
    TfrmReport three(testServices());
    QVERIFY(three.ShowReport(TBillType::btSXCH, saveBill(dm().ADOCon(), BillKind::SXCH, lines(3))));
    // The counts 3 → 8, 12 → 0 and 2 → 9 fit padding the bill up to eleven rows. Twelve lines
    // already exceed that, so none are added.
    QCOMPARE(blankRows(three), 8);
    TfrmReport twelve(testServices());
    QVERIFY(
        twelve.ShowReport(TBillType::btSXCH, saveBill(dm().ADOCon(), BillKind::SXCH, lines(12))));
    QCOMPARE(blankRows(twelve), 0);
    // From a bill window's own data sets: the count of its lines.
    auto header = std::make_shared<ReportTable>(QStringList{QStringLiteral("BillCode")});
    header->addRow({QStringLiteral("SX.1")});
    auto detail = std::make_shared<ReportTable>(QStringList{QStringLiteral("序号")});
    detail->addRow({1});
    detail->addRow({2});
    TfrmReport given(testServices());
    QVERIFY(given.ShowReport(TBillType::btSXCH, header, detail));
    QCOMPARE(blankRows(given), 9);
    // Other kinds have none.
    TfrmReport purchase(testServices());
    // The same tables under the purchase kind produce no 空表 set at all.
    QVERIFY(purchase.ShowReport(TBillType::btCKJH, header, detail));
    QCOMPARE(blankRows(purchase), -1);
}

// The first bill has one line (171) and the second two (342). Their sum, 513.00, is expected in
// the printed total.
void TstReportWindow::listPrintsItsRows()
{
    ScriptedPrompter prompter;
    recordOutput();
    const QString first = saveBill(dm().ADOCon(), BillKind::CKJH, lines(1));
    const QString second = saveBill(dm().ADOCon(), BillKind::CKJH, lines(2));
    // The grid reads CKJH through its model's query, keyed on BillCode.
    DataGrid grid;
    grid.model()->setDatabase(dm().ADOCon());
    grid.setColumns(
        {{QStringLiteral("BillCode"), QStringLiteral("单据编号"), ColumnKind::Text, 120},
         {QStringLiteral("TheUnit"), QStringLiteral("供应商"), ColumnKind::Text, 150},
         {QStringLiteral("BillMoney"), QStringLiteral("单据金额"), ColumnKind::Money, 90, true},
         {QStringLiteral("IsSH"), QString(), ColumnKind::Flag, 40}});
    grid.model()->query() =
        ListQuery(QStringLiteral("SELECT * FROM CKJH"), {QStringLiteral("BillCode")});
    grid.refresh();
    // The current row becomes the list's main row; all rows become its detail.
    grid.setCurrentRow(1);
    TfrmReport w(testServices());
    QVERIFY(w.ShowReport(TBillType::btJHDetail, &grid));
    // No template of its own: the generic list template.
    QCOMPARE(w.reportFileName(), PrintKinds::genericTemplatePath());
    const ReportDataSet *main = w.job().data().dataSet(QStringLiteral("主表"));
    const ReportDataSet *all = w.job().data().dataSet(QStringLiteral("从表"));
    QCOMPARE(main->rowCount(), 1);
    QCOMPARE(main->value(0, 0).toString(), second);
    QCOMPARE(all->rowCount(), 2);
    w.btnYesClick();
    QCOMPARE(m_printed.size(), 1);
    const QString text = m_printed[0].text;
    for (const QString &s :
         {QStringLiteral("采购进货明细"), first, second, QStringLiteral("单据金额"),
          QStringLiteral("合计"), QStringLiteral("513.00"), Company})
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    // The list template prints on a landscape page, 297 by 210.
    QCOMPARE(m_printed[0].pageSize, QSizeF(297, 210));

    // Reading the list stopped with 取消: the window does not show, nothing prints.
    {
        // Cancelling while the list is read makes ShowReport fail, leaves the detail set unset and
        // adds no print.
        CancelPresser presser;
        TfrmReport cancelled(testServices());
        QVERIFY(!cancelled.ShowReport(TBillType::btJHDetail, &grid));
        QVERIFY(presser.pressed());
        QVERIFY(presser.looked(QStringLiteral("正在准备报表…")));
        QCOMPARE(cancelled.job().data().dataSet(QStringLiteral("从表")), nullptr);
    }
    QCOMPARE(m_printed.size(), 1);

    // A code is no data for a report kind.
    prompter.clear();
    TfrmReport byCode(testServices());
    // A list kind has no bill to load from a code, so ShowReport fails with the no-data message.
    QVERIFY(!byCode.ShowReport(TBillType::btJHDetail, first));
    QCOMPARE(prompter.lastText(), QStringLiteral("没有数据可打印。"));
}

void TstReportWindow::labelsFromTheLabelTable()
{
    ScriptedPrompter prompter;
    recordOutput();
    // Five label rows share the style and differ only in their serial, A23010101 to A23010105.
    auto labels = std::make_shared<ReportTable>(QStringList{
        QStringLiteral("SpCode"), QStringLiteral("SpName"), QStringLiteral("SpKg"),
        QStringLiteral("SpSN"), QStringLiteral("SpColor"), QStringLiteral("SpSize"),
        QStringLiteral("SpOutPrice"), QStringLiteral("SpPosPrice"), QStringLiteral("SpPrintQty")});
    for (int i = 0; i < 5; ++i) {
        labels->addRow({QStringLiteral("A2301"), QStringLiteral("碎花雪纺连衣裙"), QString(),
                        QStringLiteral("A2301010%1").arg(i + 1), QStringLiteral("黑色"),
                        QStringLiteral("M"), 129.0, 199.0, 5.0});
    }
    // Every label kind tried here, including the standard label btBarCode, must print five 40 by
    // 30 pages with no message.
    for (TBillType type : {TBillType::btBarCodeBySn, TBillType::btBarCodeBySnName,
                           TBillType::btBarCodeBySnSize, TBillType::btBarCodeBySnNamePrice,
                           TBillType::btBarCodeBySnNameSizePrice, TBillType::btBarCode}) {
        TfrmReport w(testServices());
        QVERIFY(w.ShowReport(type, labels, 0));
        w.setOutput(TfrmReport::Output::Print);
        w.btnYesClick();
        QVERIFY2(prompter.shown.isEmpty(), qPrintable(prompter.texts().join(QLatin1Char('\n'))));
        QCOMPARE(m_printed.last().pages, 5);
        QCOMPARE(m_printed.last().pageSize, QSizeF(40, 30));
        // The last serial, "A2301010" followed by 5, must appear in the output.
        QVERIFY(m_printed.last().text.contains(QStringLiteral("A23010105")));
    }
}

// A till sale is written straight into SXPOS and SXPOS_2. PrintPosBill prints it without opening a
// window, on an 80-wide receipt.
void TstReportWindow::frontDeskReceipt()
{
    ScriptedPrompter prompter;
    recordOutput();
    const QSqlDatabase db = dm().ADOCon();
    const QString code = QStringLiteral("POS.20240305-00001");
    // 278 is stored both as GetedMoney and BillYsMoney, with 22 as ZlMoney. The receipt's 实收 of
    // 300.00 is 278 + 22.
    Db::exec(db,
             QStringLiteral("INSERT INTO SXPOS (BillCode, dDate, SXMan, UnitCode, TheUnit,"
                            " GetedMoney, SxNote, IsOver, IsSH, IsPrint, OperMan, InputDate,"
                            " LastDate, CKid, CKName, BillYsMoney, ZlMoney) VALUES (?, ?, ?, 'PosCus',"
                            " ?, ?, ?, FALSE, TRUE, FALSE, ?, ?, ?, 2, ?, ?, ?)"),
             // As the till stores a sale of 278 paid with 300: 278 taken, 22 handed back.
             {code, Db::date(db, QDate(2024, 3, 5)), QStringLiteral("林小姐"),
              QStringLiteral("POS前台销售"), Db::money(db, m("278")), QStringLiteral("前台POS销售"),
              QStringLiteral("系统管理员"),
              Db::dateTime(db, QDateTime(QDate(2024, 3, 5), QTime(15, 42))),
              Db::dateTime(db, QDateTime(QDate(2024, 3, 5), QTime(15, 42))), QStringLiteral("门店"),
              Db::money(db, m("278")), Db::money(db, m("22"))});
    // The two items cost 199 and 79, which gives the 合计 of 278.00.
    const char *items[][4] = {{"A2301", "碎花雪纺连衣裙", "199", "黑色"},
                              {"A2310", "纯棉圆领T恤", "79", "白色"}};
    for (auto &it : items) {
        Db::exec(db,
                 QStringLiteral("INSERT INTO SXPOS_2 (BillCode, SpCode, SpName, SpColor, SpSize,"
                                " SpQty, SpPrice, JK, JKPrice, SpMoney) VALUES (?, ?, ?, ?, 'M',"
                                " 1, ?, 1, ?, ?)"),
                 {code, QString::fromUtf8(it[0]), QString::fromUtf8(it[1]),
                  QString::fromUtf8(it[3]), Db::money(db, m(it[2])), Db::money(db, m(it[2])),
                  Db::money(db, m(it[2]))});
    }
    QVERIFY(TfrmReport::PrintPosBill(testServices(), nullptr, code, false, false));
    QCOMPARE(m_printed.size(), 1);
    QCOMPARE(m_printed[0].output, TfrmReport::Output::Print);
    QCOMPARE(m_printed[0].pages, 1);
    QCOMPARE(m_printed[0].pageSize.width(), 80.0);
    // Item lines print as name, colour and size separated by spaces.
    for (const QString &s : {Company, QStringLiteral("销售小票"), QStringLiteral("单号：") + code,
                             QStringLiteral("收银员：林小姐"), QStringLiteral("纯棉圆领T恤 白色 M"),
                             QStringLiteral("合计：278.00"), QStringLiteral("实收：300.00"),
                             QStringLiteral("找零：22.00")})
        QVERIFY2(m_printed[0].text.contains(s),
                 qPrintable(s + QStringLiteral(" missing in:\n") + m_printed[0].text));

    // From the report window: the receipt prints, the window does not open.
    TfrmReport w(testServices());
    // For the till kind, ShowReport returns false because the window never opens, yet a preview is
    // sent to the hook and no message appears.
    QVERIFY(!w.ShowReport(TBillType::btPos, code));
    QCOMPARE(m_printed.size(), 2);
    QCOMPARE(m_printed[1].output, TfrmReport::Output::Preview);
    QVERIFY(prompter.shown.isEmpty());

    QVERIFY(QFile::remove(PrintKinds::templatePath(TBillType::btPos)));
    // With the receipt template gone, PrintPosBill fails with its own message and sends nothing to
    // the hook.
    QVERIFY(!TfrmReport::PrintPosBill(testServices(), nullptr, code, false, false));
    QCOMPARE(prompter.shown.size(), 1);
    QCOMPARE(prompter.shown[0].title, QStringLiteral("错误提示"));
    QCOMPARE(prompter.shown[0].text, QStringLiteral("小票模板文件不存在，请联系软件开发商。"));
    QCOMPARE(m_printed.size(), 2);
}

QTEST_MAIN(TstReportWindow)
#include "tst_reportwindow.moc"
