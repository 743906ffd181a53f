// The three spreadsheet import windows on the demonstration account set: opened from their
// list's "导入" button, a LibreOffice workbook imported with its variants and the list
// reloaded, the mapping checks with their boxes dropped down, refused rows listed and saved,
// the spreadsheet error, help and the template download.
#include "testservices.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/io/spreadsheet.h"
#include "core/util/money.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/common/datagrid.h"
#include "ui/masterdata/tfrmexcelimport.h"
#include "ui/masterdata/tfrmzlcustom.h"
#include "ui/masterdata/tfrmzlemployee.h"
#include "ui/masterdata/tfrmzlsp.h"
#include "xlsxreader.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Every Chinese literal in these tests passes through here so it is read as UTF-8 and compares
// equal to the titles, messages and column names the windows show.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Runs a one-value query on the application's own connection, the one the import windows write to;
// a NULL result reads as 0 through QVariant::toInt.
int count(const QString &sql)
{
    return Db::scalar(dm().ADOCon(), sql).toInt();
}

// Looks a box up by its object name and returns null when none matches; callers use the result at
// once, so these names must follow the form's object names.
QComboBox *combo(QWidget *w, const char *name)
{
    return w->findChild<QComboBox *>(QString::fromLatin1(name));
}

// A missing button fails the test with its name as the message; QVERIFY2 returns only from this
// helper, so the calling test goes on to its next step.
void click(QWidget *w, const char *name)
{
    QPushButton *b = w->findChild<QPushButton *>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    b->click();
}

// Writes the text as UTF-8 under the temporary directory and returns the path whether or not the
// file could be opened; the import window's own open step is what then reports a bad file.
// unreadableFile uses this to give plain text an .xlsx name.
QString writeCsv(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text.toUtf8());
    return path;
}

} // namespace

// Every slot works on its own demonstration account set, made in init and dropped in cleanup; the
// data-driven slots run once per row of their _data function.
class TstExcelImport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, so rows one test imports are never seen by the
    // next.
    void init()
    {
        m_home = std::make_unique<DemoShop>();
        QVERIFY(m_home->ok());
    }
    // The driver hook is a shared setting: goodsFromTheList stores a lambda capturing its locals
    // in it, so it is cleared here before those locals are gone and before another test opens an
    // import window.
    void cleanup()
    {
        TfrmExcelImport::driver() = nullptr;
        m_home.reset();
    }

    void goodsFromTheList();
    void mappingChecks_data();
    void mappingChecks();
    void refusedRowsListedAndSaved();
    void emptyCodeStops();
    void unreadableFile();
    void openpyxlWorkbookKeepsItsPrices_data();
    void openpyxlWorkbookKeepsItsPrices();
    void unprintableBarcodeRefused_data();
    void unprintableBarcodeRefused();
    void nulCellNamed();
    void enterPressesFocusedButton();
    void helpAndTemplates_data();
    void helpAndTemplates();

private:
    // Owns the account set for the running test only; reset in cleanup.
    std::unique_ptr<DemoShop> m_home;
};

void TstExcelImport::goodsFromTheList()
{
    ScriptedPrompter p;
    TfrmZlSp list(testServices());
    list.show();
    // Taken before the import so the end check counts just the styles it added.
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo"));
    bool driven = false;
    // runCommand below opens the import window and hands it to this hook, which works the window
    // while it is open; driven proves the hook was reached at all, since a lambda that is never
    // called would fail nothing.
    TfrmExcelImport::driver() = [&](TfrmExcelImport &d) {
        driven = true;
        QCOMPARE(d.windowTitle(), s("商品资料导入"));
        // The scripted answer to the file dialog btnExcel opens, in place of the operator's
        // choice.
        p.files = {QFINDTESTDATA("../core/fixtures/import/goods.xlsx")};
        click(&d, "btnExcel");
        QComboBox *sheet = combo(&d, "cbbSheet");
        QCOMPARE(sheet->count(), 2);
        QCOMPARE(sheet->currentText(), s("商品"));
        auto *grid = d.findChild<QTableView *>(QStringLiteral("DBGrid"));
        // Three rows are shown, but the vertical header keeps each row's number in the sheet: the
        // third shown row is sheet row 5, like the row numbers refusal lists give.
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->model()->headerData(2, Qt::Vertical).toInt(), 5);
        // The 13-digit barcode arrives as its full text.
        QCOMPARE(grid->model()->index(1, 4).data().toString(), s("6901234567892"));
        // Columns named like the fields are mapped already; the boxes take no typing.
        QCOMPARE(combo(&d, "cbbSpCode")->currentText(), s("商品编码"));
        QCOMPARE(combo(&d, "cbbSpSize")->currentText(), s("商品尺码"));
        // A field whose name no column matches is left empty.
        QCOMPARE(combo(&d, "cbbSpKg")->currentText(), QString());
        QVERIFY(!combo(&d, "cbbSpCode")->isEditable());
        QCOMPARE(combo(&d, "cbbSpState")->currentText(), s("启用"));
        // Another sheet offers its own columns.
        sheet->setCurrentIndex(1);
        // The handler is called by hand after each index change; it refills the column boxes from
        // the newly chosen sheet.
        d.cbbSheetChange();
        QCOMPARE(combo(&d, "cbbSpCode")->findText(s("工号")), 1);
        // Going back to the first sheet restores its columns before the import runs.
        sheet->setCurrentIndex(0);
        d.cbbSheetChange();
        // Classes are listed as code, ')' and name; choosing 2)男装 is what puts ClassID 2 on the
        // imported styles, checked at the end.
        combo(&d, "cbbClass")->setCurrentIndex(combo(&d, "cbbClass")->findText(s("2)男装")));
        click(&d, "btnYes");
        // The colour and sizes the lists lacked were added to them: the tip names them.
        QCOMPARE(p.lastText(), s("导入商品资料成功。\n颜色资料中新增了1个颜色：蓝色。\n"
                                 "尺码资料中新增了2个尺码：30、32。"));
        QCOMPARE(p.shown.last().title, s("友情提示"));
        QCOMPARE(d.result(), int(QDialog::Accepted));
    };
    // The list's print command is wired to the import: the window is opened, driven and closed
    // inside this call.
    QVERIFY(list.runCommand(CommandId::ListPrint));
    QVERIFY(driven);
    // Two styles, codes 007 and 008, with six colour-size variants between them.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo")), before + 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo_2 WHERE SpCode IN ('007', '008')")),
             6);
    QCOMPARE(count(QStringLiteral("SELECT ClassID FROM ZlSpInfo WHERE SpCode = '007'")), 2);
}

void TstExcelImport::mappingChecks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<bool>("chooseClass");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("message");
    // Each row names the first mapping check that fails, the box that must drop open for it, and
    // its message; chooseClass picks a class first so the class check is out of the way.
    QTest::newRow("goods code") << int(MasterImport::Kind::Goods) << s("名称\n衬衫\n") << true
                                << s("cbbSpCode") << s("请选择商品编码对应的EXCEL列。");
    // Code and name columns map by their headers here, so the unchosen class is what stops the
    // import.
    QTest::newRow("goods class") << int(MasterImport::Kind::Goods) << s("商品编码,商品名称\n1,衬衫\n")
                                 << false << s("cbbClass")
                                 << s("请选择商品类别，如果没有商品类别请在商品资料中新增。");
    // A code column alone leaves the partner's name unmapped.
    QTest::newRow("partner name") << int(MasterImport::Kind::Partners) << s("单位编码\n1\n") << true
                                  << s("cbbName") << s("请选择单位名称对应的EXCEL列。");
    QTest::newRow("employee class") << int(MasterImport::Kind::Employees) << s("工号,姓名\n1,张三\n")
                                    << false << s("cbbClass")
                                    << s("请选择职员类别，如果没有职员类别请在类别资料中新增。");
}

void TstExcelImport::mappingChecks()
{
    QFETCH(int, kind);
    QFETCH(QString, csv);
    QFETCH(bool, chooseClass);
    QFETCH(QString, box);
    QFETCH(QString, message);
    ScriptedPrompter p;
    QTemporaryDir dir;
    // Opened straight by kind, not from a list, and fed through openFile so no file dialog is
    // involved.
    TfrmExcelImport d{testServices(), MasterImport::Kind(kind)};
    d.show();
    QVERIFY(d.openFile(writeCsv(dir, QStringLiteral("a.csv"), csv)));
    if (chooseClass)
        combo(&d, "cbbClass")->setCurrentIndex(1);
    click(&d, "btnYes");
    QCOMPARE(p.lastText(), message);
    QCOMPARE(p.shown.last().title, s("系统警告"));
    // Looked up by the name in the data row; the failed check leaves that box dropped down for the
    // operator.
    QComboBox *dropped = d.findChild<QComboBox *>(box);
    QVERIFY(dropped);
    // QTRY_VERIFY polls, so the popup may open after the warning without failing the check.
    QTRY_VERIFY(dropped->view()->isVisible());
    dropped->hidePopup();
}

void TstExcelImport::refusedRowsListedAndSaved()
{
    ScriptedPrompter p;
    QTemporaryDir dir;
    TfrmExcelToCustom d(testServices());
    d.show();
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM ZlCustom"));
    // Sheet row 2 is good; row 3 reuses code G001, already in the demonstration set, and row 4 has
    // text where the discount must be a number.
    QVERIFY(d.openFile(writeCsv(dir, QStringLiteral("单位.csv"),
                                s("单位编码,单位名称,参考折扣\n0101,一店,0.9\nG001,二店,\n0103,三店,九折\n"))));
    combo(&d, "cbbClass")->setCurrentIndex(1);
    auto *refused = d.findChild<QTableWidget *>(QStringLiteral("lvRefused"));
    // The refusal list stays hidden until a check fills it.
    QVERIFY(!refused->isVisible());
    click(&d, "btnYes");
    // Import is all or nothing: with two refusals the good row 2 is not written either, which the
    // unchanged count shows.
    QCOMPARE(p.lastText(), s("有2处不能导入（见下面的列表），没有导入任何记录。"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ZlCustom")), before);
    QVERIFY(refused->isVisible());
    QCOMPARE(refused->rowCount(), 2);
    // Column 0 holds the sheet row, column 1 the column's header and column 3 the reason.
    QCOMPARE(refused->item(0, 0)->text(), QStringLiteral("3"));
    QCOMPARE(refused->item(0, 1)->text(), s("单位编码"));
    QCOMPARE(refused->item(0, 3)->text(), s("编码已存在"));
    QCOMPARE(refused->item(1, 0)->text(), QStringLiteral("4"));
    QCOMPARE(refused->item(1, 3)->text(), s("不是数字"));
    // The list is saved for the operator to mend the file by.
    p.files = {dir.filePath(QStringLiteral("拒绝.xlsx"))};
    // The scripted path answers the save dialog; the refusal list is written there as a workbook.
    click(&d, "btnExportRefused");
    XlsxReader x(dir.filePath(QStringLiteral("拒绝.xlsx")));
    QVERIFY2(x.isValid(), qPrintable(x.error()));
    // A header row over the two refusals.
    QCOMPARE(x.rowCount(), 3);
    // Counting from 0, row 2 column 2 is the second refusal's cell value, the text that was not a
    // number.
    QCOMPARE(x.text(2, 2), s("九折"));
    // Refusals leave the window open so the file can be mended and imported again.
    QVERIFY(d.isVisible());
}

void TstExcelImport::emptyCodeStops()
{
    ScriptedPrompter p;
    QTemporaryDir dir;
    TfrmExceltoEmp d(testServices());
    d.show();
    // The fifth row has no code; E1 to E4 are complete but must not be written either.
    QVERIFY(d.openFile(writeCsv(dir, QStringLiteral("职员.csv"),
                                s("工号,姓名\nE1,张三\nE2,李四\nE3,王五\nE4,赵六\n,钱七\n"))));
    combo(&d, "cbbClass")->setCurrentIndex(1);
    // Sex and state have defaults without any column mapped to them.
    QCOMPARE(combo(&d, "cbbSex")->currentText(), s("男性"));
    QCOMPARE(combo(&d, "cbbState")->currentText(), s("在职"));
    click(&d, "btnYes");
    QCOMPARE(p.lastText(), s("EXCEL文件中的工号字段为空，不能导入。请填好EXCEL列。"));
    // E_ matches E and one character, so this counts the four complete rows, all left out.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ZlEmployee WHERE EmpCode LIKE 'E_'")), 0);
}

void TstExcelImport::unreadableFile()
{
    ScriptedPrompter p;
    QTemporaryDir dir;
    TfrmExcelToSp d(testServices());
    // Plain text under an .xlsx name cannot be read as a workbook.
    const QString path = writeCsv(dir, QStringLiteral("坏.xlsx"), QStringLiteral("not a workbook"));
    // The window need not be shown: openFile reports the failure through the prompter and returns
    // false.
    QVERIFY(!d.openFile(path));
    QVERIFY(p.lastText().startsWith(s("错误，是否安装excel2003:")));
    QCOMPARE(p.shown.last().title, s("错误提示"));
}

void TstExcelImport::openpyxlWorkbookKeepsItsPrices_data()
{
    // Each test row is one database engine, so the import is checked on each.
    TestDb::addEngineColumn();
    TestDb::addEngineRows();
}

// A workbook written by openpyxl (absolute part names in its relationships) imports its
// numbers: the prices are stored, not 0.
void TstExcelImport::openpyxlWorkbookKeepsItsPrices()
{
    QFETCH(int, engine);
    // The application connection is closed first so Scratch can open a fresh demonstration set
    // under the same connection name on the row's engine; the import window then writes there.
    dm().close();
    TestDb::Scratch shop(Engine(engine), Tdm::ConnectionName, TestDb::Content::DemoShop);
    ScriptedPrompter p;
    TfrmExcelToSp d(testServices());
    d.show();
    p.files = {QFINDTESTDATA("../core/fixtures/import/goods-openpyxl.xlsx")};
    click(&d, "btnExcel");
    auto *grid = d.findChild<QTableView *>(QStringLiteral("DBGrid"));
    // Row 0 column 5 is the price read from the workbook; a reader that missed its cells would
    // show 0 here.
    QCOMPARE(grid->model()->index(0, 5).data().toString(), QStringLiteral("35"));
    QCOMPARE(grid->model()->index(1, 4).data().toString(), QStringLiteral("6901234567892"));
    combo(&d, "cbbClass")->setCurrentIndex(combo(&d, "cbbClass")->findText(s("2)男装")));
    click(&d, "btnYes");
    QVERIFY2(p.lastText().startsWith(s("导入商品资料成功。")), qPrintable(p.lastText()));
    // The column name is pasted into the SQL text; the style code is bound as a parameter.
    auto price = [&](const char *column, const char *code) {
        return Money::fromVariant(Db::scalar(
            shop.db(), QStringLiteral("SELECT %1 FROM ZlSpInfo WHERE SpCode = ?").arg(QLatin1String(column)),
            {QString::fromLatin1(code)}));
    };
    QCOMPARE(price("SpPrice", "007"), Money::fromInt(35));
    QCOMPARE(price("SpOutPrice", "007"), Money::fromUnits(795000));
    QCOMPARE(price("SpPrice", "008"), Money::fromInt(120));
    QCOMPARE(Db::scalar(shop.db(), QStringLiteral("SELECT SpSn FROM ZlSpInfo_2 WHERE SpCode = '008'"
                                                  " AND SpSize = '32'"))
                 .toString(),
             QStringLiteral("6901234567908"));
}

void TstExcelImport::unprintableBarcodeRefused_data()
{
    TestDb::addEngineColumn();
    TestDb::addEngineRows();
}

// A style code a barcode cannot carry: the row is refused, the message naming row, column and
// the barcode it would have made; nothing is written.
void TstExcelImport::unprintableBarcodeRefused()
{
    QFETCH(int, engine);
    dm().close();
    // A fresh set on this row's engine, reached through the application's connection name.
    TestDb::Scratch shop(Engine(engine), Tdm::ConnectionName, TestDb::Content::DemoShop);
    ScriptedPrompter p;
    QTemporaryDir dir;
    TfrmExcelToSp d(testServices());
    d.show();
    const int before = Db::scalar(shop.db(), QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo")).toInt();
    // Row 2 has the printable code T01; row 3 has 衬衫1, which a barcode cannot carry.
    p.files = {writeCsv(dir, QStringLiteral("商品.csv"),
                        s("商品编码,商品名称,商品颜色,商品尺码\nT01,T恤,黑色,S\n衬衫1,衬衫,黑色,S\n"))};
    // This time the file goes through btnExcel and the scripted file dialog.
    click(&d, "btnExcel");
    combo(&d, "cbbClass")->setCurrentIndex(1);
    click(&d, "btnYes");
    // The built barcode is style, colour code and size code: 衬衫1 + 01 + 01 gives 衬衫10101, and the
    // characters it cannot carry are named, 衬 and 衫.
    const QString reason = s("生成的单品条码“衬衫10101”含有条码不能表示的字符（衬、衫），请改用字母和数字的"
                             "款号、颜色和尺码编码，或在“单品条码”列填写条码");
    // Sheet row 3 with its column, the reason, then the all-or-nothing line: T01 is not written
    // either.
    QCOMPARE(p.lastText(), s("第3行“商品编码”列不能导入：") + reason + s("\n没有导入任何记录。"));
    auto *refused = d.findChild<QTableWidget *>(QStringLiteral("lvRefused"));
    QCOMPARE(refused->rowCount(), 1);
    QCOMPARE(refused->item(0, 0)->text(), QStringLiteral("3"));
    QCOMPARE(refused->item(0, 3)->text(), reason);
    QCOMPARE(Db::scalar(shop.db(), QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo")).toInt(), before);
}

// A file past the reader's limits is refused when opened, the message naming sheet, row and
// column.
void TstExcelImport::nulCellNamed()
{
    ScriptedPrompter p;
    QTemporaryDir dir;
    TfrmExcelToSp d(testServices());
    const QString path = dir.filePath(QStringLiteral("坏.csv"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The length 18 keeps the NUL between a and b; without it QByteArray would stop at the NUL and
    // write only 15 bytes.
    f.write(QByteArray("code,name\n001,a\0b\n", 18));
    f.close();
    p.files = {path};
    click(&d, "btnExcel");
    // The sheet takes the file's base name 坏; the NUL sits in sheet row 2, column B.
    QVERIFY2(p.lastText().contains(s("工作表“坏”第2行B列含有空字符（NUL）")), qPrintable(p.lastText()));
    QCOMPARE(p.shown.last().title, s("错误提示"));
    // A file refused on opening leaves no sheet to choose.
    QCOMPARE(combo(&d, "cbbSheet")->count(), 0);
}

// The keyboard: Enter in a list box moves to the next box and starts nothing; Enter on a focused
// button presses it.
void TstExcelImport::enterPressesFocusedButton()
{
    ScriptedPrompter p;
    QTemporaryDir dir;
    TfrmExceltoEmp d(testServices());
    d.show();
    // Key clicks need the window active to reach the focused widget.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QVERIFY(d.openFile(writeCsv(dir, QStringLiteral("职员.csv"), s("工号,姓名\nE1,张三\n"))));
    QComboBox *cls = combo(&d, "cbbClass");
    cls->setFocus();
    // Enter on the box only moves the focus on; no prompt means the import did not start.
    QTest::keyClick(cls, Qt::Key_Return);
    QVERIFY(!cls->hasFocus());
    QVERIFY(p.shown.isEmpty());
    auto *yes = d.findChild<QPushButton *>(QStringLiteral("btnYes"));
    yes->setFocus();
    // With no class chosen, a started import stops at the class check, so that message proves the
    // button was pressed; QTRY_COMPARE polls in case the press is handled later.
    QTest::keyClick(yes, Qt::Key_Return);
    QTRY_COMPARE(p.lastText(), s("请选择职员类别，如果没有职员类别请在类别资料中新增。"));
}

void TstExcelImport::helpAndTemplates_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("helpStart");
    QTest::addColumn<QString>("templateName");
    // Each kind has its own help opening and template file name.
    QTest::newRow("goods") << int(MasterImport::Kind::Goods)
                           << s("点打开要导入的EXCEL文件按钮选择要导入的商品文件，") << s("商品资料模板.xlsx");
    QTest::newRow("partners") << int(MasterImport::Kind::Partners)
                              << s("点打开要导入的EXCEL文件按钮选择要导入的往来单位文件，")
                              << s("往来单位模板.xlsx");
    QTest::newRow("employees") << int(MasterImport::Kind::Employees)
                               << s("点打开要导入的EXCEL文件按钮选择要导入的职员文件，") << s("职员模板.xlsx");
}

void TstExcelImport::helpAndTemplates()
{
    QFETCH(int, kind);
    QFETCH(QString, helpStart);
    QFETCH(QString, templateName);
    ScriptedPrompter p;
    QTemporaryDir dir;
    TfrmExcelImport d{testServices(), MasterImport::Kind(kind)};
    // The dialog is never shown; help and download work on a hidden window.
    click(&d, "btnHelp");
    QVERIFY(p.lastText().startsWith(helpStart));
    QCOMPARE(p.shown.last().title, s("友情提示"));
    // "下载模板" writes the template where the operator says; it opens as a workbook whose
    // columns map every field.
    p.files = {dir.filePath(QStringLiteral("模板"))};
    // The path answered has no extension, yet the workbook is found as 模板.xlsx, so the download
    // adds it.
    click(&d, "btnDownload");
    QString error;
    const auto book = Spreadsheet::read(dir.filePath(QStringLiteral("模板.xlsx")), &error);
    QVERIFY2(book, qPrintable(error));
    // Mapping the template's header by name yields one column per field of the kind's spec, so no
    // field is left to map by hand.
    const MasterImport::Mapping m =
        MasterImport::guessMapping(MasterImport::Kind(kind), book->sheet(0).header);
    QCOMPARE(m.columns.size(), MasterImport::spec(MasterImport::Kind(kind)).fields.size());
    QCOMPARE(MasterImport::spec(MasterImport::Kind(kind)).templateName, templateName);
}

QTEST_MAIN(TstExcelImport)
#include "tst_excelimport.moc"
