// The list-window family and the record dialog, driven through real windows: the colour list
// and its dialog, a goods list with class tree and search panel, and a bill list with periods,
// field search and state; sorting, navigation, rights, export.
#include "testservices.h"
#include "core/app/appstate.h"
#include "core/bills/billconfirm.h"
#include "core/data/accountsets.h"
#include "core/data/database.h"
#include "cancelpresser.h"
#include "core/data/tdm.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "xlsxreader.h"
#include "ui/common/datagrid.h"
#include "ui/forms/base/tfrmbasebaseinfomanager.h"
#include "ui/forms/base/tfrmbasedatamanager.h"
#include "ui/masterdata/codenamewindows.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Reads one field from every row in the model's present order, so the result shows sorting,
// filtering and searching as the grid has them. An empty model gives an empty list, which is what
// the search cases that expect no codes compare against.
QStringList column(DataGrid *g, const QString &field)
{
    QStringList out;
    for (int r = 0; r < g->model()->rowCount(); ++r)
        out << g->model()->value(r, field).toString();
    return out;
}

// A goods list with the class tree and the search panel.
class GoodsList : public TfrmBaseBaseInfoLeftManager
{
public:
    // Builds the list the way a real goods window is built: the base gets the module name and the
    // class table, and the constructor fills the list itself, so a test can show it and read rows
    // at once.
    GoodsList() : TfrmBaseBaseInfoLeftManager(testServices(), QStringLiteral("mmSpInfo"), QStringLiteral("ZlSpClass"))
    {
        setObjectName(QStringLiteral("frmTestGoods"));
        // SpCode is the key field. The trailing true appears only on SpPrice here and on BillMoney
        // in ReceiptList, the two fields whose footer totals the tests read.
        setList(ListQuery(QStringLiteral("SELECT * FROM ZlSpInfo"), {QStringLiteral("SpCode")}),
                {{QStringLiteral("SpCode"), QStringLiteral("款号款式")},
                 {QStringLiteral("SpName"), QStringLiteral("商品名称")},
                 {QStringLiteral("ClassID"), QString(), ColumnKind::Integer},
                 {QStringLiteral("SpPrice"), QStringLiteral("预设进价"), ColumnKind::Price, 80, true},
                 {QStringLiteral("InputDate"), QStringLiteral("录入日期"), ColumnKind::DateTime}});
        // Loading with an empty search fills the list in the constructor. searchPanel counts 15
        // rows right after show: the 12 demo goods that classTreeFilters sees under the root, plus
        // its own 3.
        RefreshRecord({});
    }
    // Only these three fields are offered for searching. searchPanel checks that a field name
    // outside them, such as one carrying SQL, makes SearchByField return false.
    QList<TFieldObj> FillComboBoxField() override
    {
        return {{QStringLiteral("SpCode"), QStringLiteral("款号款式")},
                {QStringLiteral("SpName"), QStringLiteral("商品名称")},
                {QStringLiteral("InputDate"), QStringLiteral("录入日期")}};
    }
};

// A purchase-receipt list with the period page.
class ReceiptList : public TfrmBaseDataLeftManager
{
public:
    // Unlike GoodsList, this constructor does not refresh the list; the bill tests find it on the
    // current month once it is shown.
    ReceiptList() : TfrmBaseDataLeftManager(testServices(), QStringLiteral("mmCKJH"))
    {
        setObjectName(QStringLiteral("frmTestReceipts"));
        setList(ListQuery(QStringLiteral("SELECT * FROM CKJH"), {QStringLiteral("BillCode")}),
                {{QStringLiteral("BillCode"), QStringLiteral("单据编号")},
                 {QStringLiteral("dDate"), QStringLiteral("单据日期"), ColumnKind::Date},
                 {QStringLiteral("TheUnit"), QStringLiteral("供应商")},
                 {QStringLiteral("BillMoney"), QStringLiteral("单据金额"), ColumnKind::Money, 90, true}});
    }
    QList<TFieldObj> FillComboBoxField() override
    {
        // Index 1 here is TheUnit, which billListPeriodsAndSearch picks in cbbField to search by
        // supplier.
        return {{QStringLiteral("BillCode"), QStringLiteral("单据编号")},
                {QStringLiteral("TheUnit"), QStringLiteral("供应商")}};
    }
};

} // namespace

// Each slot builds its windows over a fresh demo shop and drives them as the operator would,
// reading results through the grid model and the scripted prompter.
class TstListWindows : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new DemoShop for each test, reset in cleanup, undoes the edits of earlier tests.
        // colourDelete empties ZlSpColor, yet exportWritesAndRefuses still finds 6 colours and
        // writes 7 rows with the title row.
        m_home = std::make_unique<DemoShop>();
        QVERIFY(m_home->ok());
        // Switched off before any window is built, because the dialog tests go on working a dialog
        // right after AddRecord, EditRecord or ViewRecord returns.
        TfrmBaseBaseInfoInput::runModal() = false;
    }
    void cleanup()
    {
        m_home.reset();
    }

    void colourListSortsAndNavigates();
    void colourDialogModes();
    void colourDelete();
    void rightsFollowButtons();
    void unreadableRightsDisableGuardedButtons();
    void exportWritesAndRefuses();
    void exportNamesAndCancel();
    void searchPanel();
    void classTreeFilters();
    void billListPeriodsAndSearch();
    void billListSortKeepsFooter();

private:
    std::unique_ptr<DemoShop> m_home;
};

void TstListWindows::colourListSortsAndNavigates()
{
    TfrmZlColor w(testServices());
    w.show();
    DataGrid *g = w.grid();
    // The demo shop holds 6 colours, so rows run from 0 to 5 in the navigation checks below.
    QCOMPARE(g->model()->rowCount(), 6);
    QCOMPARE(w.windowTitle(), QStringLiteral("颜色管理"));
    // The key column is hidden, titles are the ones of the list.
    QVERIFY(g->view()->isColumnHidden(0));
    QCOMPARE(g->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("颜色名称"));
    const int nameColumn = 2;
    // The header signal is emitted directly. The first click must give the order std::sort gives
    // on the same names, and the second click the exact reverse of it.
    emit g->view()->horizontalHeader()->sectionClicked(nameColumn);
    QStringList names = column(g, QStringLiteral("SpColor"));
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(names, sorted);
    emit g->view()->horizontalHeader()->sectionClicked(nameColumn);
    names = column(g, QStringLiteral("SpColor"));
    std::reverse(sorted.begin(), sorted.end());
    QCOMPARE(names, sorted);
    QCOMPARE(g->view()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    // Navigation stops at both ends.
    w.runCommand(CommandId::ListFirst);
    // ListFirst goes to row 0, and ListPrior there stays on 0 instead of wrapping. Likewise
    // ListNext on the last row, 5, stays on 5.
    QCOMPARE(g->currentRow(), 0);
    w.runCommand(CommandId::ListPrior);
    QCOMPARE(g->currentRow(), 0);
    w.runCommand(CommandId::ListNext);
    QCOMPARE(g->currentRow(), 1);
    w.runCommand(CommandId::ListLast);
    QCOMPARE(g->currentRow(), 5);
    w.runCommand(CommandId::ListNext);
    QCOMPARE(g->currentRow(), 5);
    // Hidden buttons do not run from their menu items.
    QVERIFY(!w.buttonVisible(CommandId::ListPrint));
    QVERIFY(!w.runCommand(CommandId::ListRefresh));
}

void TstListWindows::colourDialogModes()
{
    ScriptedPrompter p;
    {
        TfrmEditColor d(testServices());
        // AddRecord puts the dialog in add mode, where a successful save clears the fields for the
        // next record instead of closing the dialog.
        d.AddRecord();
        QCOMPARE(d.windowTitle(), QStringLiteral("新增记录"));
        QCOMPARE(d.FOpt(), TOpType::otAdd);
        struct Step
        {
            QString code, name, message;
        };
        // The steps run in order on one dialog, each a save with its expected message. An empty
        // code comes first, then a name of two spaces, so names are trimmed before the empty
        // check. Next come the existing code 01 and the existing name 黑色. Last, " 09 " and " 青色 "
        // are trimmed and stored.
        const Step steps[] = {
            {"", "青色", "颜色条码不能为空。"},
            {"09", "  ", "颜色名称不能为空。"},
            {"01", "青色", "系统已存在相同的颜色条码。"},
            {"09", "黑色", "系统已存在相同的颜色名称。"},
            {" 09 ", " 青色 ", "保存成功，可继续录入下笔记录。"},
        };
        for (const Step &s : steps) {
            d.edtCode()->setText(s.code);
            d.edtName()->setText(s.name);
            d.btnSave()->click();
            QCOMPARE(p.lastText(), s.message);
        }
        // Success messages carry the title 友情提示; the refused save in view mode below carries 错误提示.
        QCOMPARE(p.shown.last().title, QStringLiteral("友情提示"));
        // Ready for the next record.
        QVERIFY(d.edtCode()->text().isEmpty());
        QVERIFY(d.btnSave()->isEnabled());
        QVERIFY(!d.btnAdd()->isEnabled());
        QCOMPARE(d.windowTitle(), QStringLiteral("新增记录"));
    }
    // The colour saved in add mode is found by its name, and its iID, passed as a string, reopens
    // it in edit and view mode.
    const int id = Db::scalar(dm().ADOCon(), QStringLiteral("SELECT iID FROM ZlSpColor WHERE SpColor = ?"),
                              {QStringLiteral("青色")})
                       .toInt();
    QVERIFY(id > 0);
    {
        TfrmEditColor d(testServices());
        d.EditRecord(QString::number(id));
        QCOMPARE(d.windowTitle(), QStringLiteral("修改记录"));
        // The stored code reads "09", not " 09 ": the spaces typed in add mode were dropped on
        // save.
        QCOMPARE(d.edtCode()->text(), QStringLiteral("09"));
        QVERIFY(d.edtCode()->isEnabled());
        // In edit mode the code stays editable and the name is locked, so only the code is changed
        // here. An edit save announces that the window will close.
        QVERIFY(!d.edtName()->isEnabled());
        d.edtCode()->setText(QStringLiteral("19"));
        d.btnSave()->click();
        QCOMPARE(p.lastText(), QStringLiteral("保存成功，即将关闭该窗口。"));
    }
    QCOMPARE(Db::scalar(dm().ADOCon(), QStringLiteral("SELECT ColorCode FROM ZlSpColor WHERE iID = ?"), {id})
                 .toString(),
             QStringLiteral("19"));
    {
        TfrmEditColor d(testServices());
        d.ViewRecord(QString::number(id));
        QCOMPARE(d.windowTitle(), QStringLiteral("查看记录"));
        QVERIFY(!d.btnSave()->isEnabled());
        QVERIFY(!d.edtCode()->isEnabled());
        QVERIFY(d.btnClose()->isEnabled());
        // The save button is disabled in view mode, so the handler is called directly to show that
        // it refuses by itself when the mode is neither add nor edit.
        d.btnSaveClick();
        QCOMPARE(p.lastText(), QStringLiteral("保存失败，不是新增或修改状态。"));
        QCOMPARE(p.shown.last().title, QStringLiteral("错误提示"));
    }
}

void TstListWindows::colourDelete()
{
    ScriptedPrompter p;
    TfrmZlColor w(testServices());
    w.show();
    w.grid()->setCurrentRow(0);
    // The scripted answer false declines the delete confirmation, so the list keeps its 6 rows.
    // Answering true removes the current row, leaving 5.
    p.answers = {false};
    w.runCommand(CommandId::ListDelete);
    QCOMPARE(p.lastText(), QStringLiteral("是否真的要删除当前选中的颜色。"));
    QCOMPARE(w.grid()->model()->rowCount(), 6);
    p.answers = {true};
    w.runCommand(CommandId::ListDelete);
    QCOMPARE(p.lastText(), QStringLiteral("删除成功。"));
    QCOMPARE(w.grid()->model()->rowCount(), 5);
    // An empty list answers with the no-row message.
    Db::exec(dm().ADOCon(), QStringLiteral("DELETE FROM ZlSpColor"));
    // After the table is emptied the list is reloaded, so editing finds no current row and reports
    // that there is no colour record.
    w.RefreshRecord({});
    w.runCommand(CommandId::ListEdit);
    QCOMPARE(p.lastText(), QStringLiteral("当前没有颜色记录。"));
}

void TstListWindows::rightsFollowButtons()
{
    // Takes away only admin's View and Add rights under the colour module. The window is built
    // after this update, so it reads the reduced rights when it is created.
    Db::exec(dm().ADOCon(),
             QStringLiteral("UPDATE ZlUserModule SET CanPop = 0 WHERE UserCode = 'admin'"
                            " AND ModuleEnName IN ('btnView', 'btnAdd') AND UpKey IN"
                            " (SELECT MainKey FROM ZlFunModule WHERE ModuleEnName = 'mmColor')"));
    ScriptedPrompter p;
    TfrmZlColor w(testServices());
    w.show();
    QVERIFY(!w.button(CommandId::ListView)->isEnabled());
    QVERIFY(!w.button(CommandId::ListAdd)->isEnabled());
    // Edit keeps its right, which shows that only the two changed buttons were switched off.
    QVERIFY(w.button(CommandId::ListEdit)->isEnabled());
    // Neither the double click, nor the menu item, nor the shortcut opens the record.
    QVERIFY(!w.runCommand(CommandId::ListView));
    emit w.grid()->rowActivated(0);
    QTest::keyClick(w.grid()->view(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(p.shown.isEmpty());
    // At least the list window is a top-level widget, so the loop below inspects real windows for
    // a visible colour dialog.
    QVERIFY(QApplication::topLevelWidgets().size() >= 1);
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TfrmEditColor *>(top) || !top->isVisible());
    // The popup menu item follows its button.
    QMenu *menu = w.popupMenu();
    QAction *view = menu->findChild<QAction *>(QStringLiteral("mibtnView"));
    QVERIFY(view);
}

void TstListWindows::unreadableRightsDisableGuardedButtons()
{
    // A failed read of the rights turns every guarded button off and says so.
    Db::exec(dm().ADOCon(), QStringLiteral("ALTER TABLE ZlUserModule RENAME TO ZlUserModuleDamaged"));
    ScriptedPrompter p;
    TfrmZlColor w(testServices());
    w.show();
    // With ZlUserModule renamed, the rights read fails when the window is built. View, Add, Edit
    // and Delete are all off, and the first message shown starts with 读取操作员权限失败.
    for (CommandId id : {CommandId::ListView, CommandId::ListAdd, CommandId::ListEdit,
                         CommandId::ListDelete})
        QVERIFY2(!w.button(id)->isEnabled(), qPrintable(w.button(id)->objectName()));
    QVERIFY(!w.runCommand(CommandId::ListAdd));
    QVERIFY(!p.texts().isEmpty());
    QVERIFY2(p.texts().first().startsWith(QStringLiteral("读取操作员权限失败：")), qPrintable(p.texts().first()));
}

void TstListWindows::exportWritesAndRefuses()
{
    ScriptedPrompter p;
    TfrmZlColor w(testServices());
    w.show();
    const QString dir = m_home->path();
    // The prompter answers the file dialog with this name, which has no ending; the export adds
    // .xlsx. The scripted answer false declines opening the file afterwards.
    p.files = {dir + QStringLiteral("颜色")};
    p.answers = {false};
    w.runCommand(CommandId::ListExport);
    QCOMPARE(p.lastText(), QStringLiteral("文件已经成功导出，是否现在打开该文件？"));
    QVERIFY(QFile::exists(dir + QStringLiteral("颜色.xlsx")));
    // The file holds the titles and every row, codes as text with their leading zeros.
    const XlsxReader book(dir + QStringLiteral("颜色.xlsx"));
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    QCOMPARE(book.rows().first(), QStringList({"颜色条码", "颜色名称"}));
    // There are 7 rows: the title row plus the 6 colours. Code 01 is a string cell, so its leading
    // zero survives, and row 6 is the last colour.
    QCOMPARE(book.rowCount(), 7);
    QCOMPARE(book.text(1, 0), QStringLiteral("01"));
    QCOMPARE(book.type(1, 0), XlsxReader::CellType::String);
    QCOMPARE(book.text(6, 1), QStringLiteral("粉色"));
    // The same name again: refused, nothing overwritten.
    p.files = {dir + QStringLiteral("颜色.xlsx")};
    w.runCommand(CommandId::ListExport);
    QCOMPARE(p.lastText(), QStringLiteral("文件已经存在，请输入其它的文件名。"));
    // A folder that cannot be written.
    p.files = {dir + QStringLiteral("no/such/folder/x.xlsx")};
    w.runCommand(CommandId::ListExport);
    // A path under folders that do not exist fails to write, and the failure is reported under the
    // error title.
    QCOMPARE(p.lastText(), QStringLiteral("导出文件失败，请您重新试一下次。"));
    QCOMPARE(p.shown.last().title, QStringLiteral("错误提示"));
    // Cancelling the dialog stops silently.
    p.clear();
    w.runCommand(CommandId::ListExport);
    QVERIFY(p.shown.isEmpty());
    // No rows: nothing to export.
    Db::exec(dm().ADOCon(), QStringLiteral("DELETE FROM ZlSpColor"));
    w.RefreshRecord({});
    // No file name is scripted at this point, so this message shows that the empty-list check
    // comes before the file dialog; a cancelled dialog would have ended silently.
    w.runCommand(CommandId::ListExport);
    QCOMPARE(p.lastText(), QStringLiteral("没有数据可导出。"));
}

void TstListWindows::exportNamesAndCancel()
{
    ScriptedPrompter p;
    TfrmZlColor w(testServices());
    w.show();
    const QString dir = m_home->path();
    // Returns an empty array when the file cannot be opened, so a missing file never compares
    // equal to a written file with content.
    auto contents = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // A typed ".xls" is written as ".xlsx", not "颜色.XLS.xlsx".
    p.files = {dir + QStringLiteral("颜色.XLS")};
    p.answers = {false};
    w.runCommand(CommandId::ListExport);
    QCOMPARE(p.lastText(), QStringLiteral("文件已经成功导出，是否现在打开该文件？"));
    // Only 颜色.xlsx exists, so the upper-case .XLS ending was replaced rather than kept in front of
    // the new one.
    QCOMPARE(QDir(dir).entryList({QStringLiteral("颜色*")}, QDir::Files),
             QStringList({QStringLiteral("颜色.xlsx")}));
    const QByteArray written = contents(dir + QStringLiteral("颜色.xlsx"));
    QVERIFY(XlsxReader(dir + QStringLiteral("颜色.xlsx")).isValid());
    // The name without its ending names the same file: refused, nothing overwritten.
    p.files = {dir + QStringLiteral("颜色")};
    w.runCommand(CommandId::ListExport);
    QCOMPARE(p.lastText(), QStringLiteral("文件已经存在，请输入其它的文件名。"));
    // The refused export leaves the earlier file byte for byte as it was.
    QCOMPARE(contents(dir + QStringLiteral("颜色.xlsx")), written);
    // 取消 in the progress window: said so, and no file, not even a part of one.
    {
        // The presser clicks cancel in the progress window titled 正在导出… while the export runs. It
        // is kept in a block so it lives only through this one export.
        CancelPresser presser;
        p.files = {dir + QStringLiteral("取消")};
        w.runCommand(CommandId::ListExport);
        QVERIFY(presser.pressed());
        QVERIFY(presser.looked(QStringLiteral("正在导出…")));
    }
    QCOMPARE(p.lastText(), QStringLiteral("已取消导出。"));
    QCOMPARE(int(p.shown.last().kind), int(Prompter::Kind::Info));
    // Hidden files are listed too, so a temporary file left by the cancelled export would also
    // fail the check.
    QCOMPARE(QDir(dir).entryList({QStringLiteral("取消*")}, QDir::Files | QDir::Hidden),
             QStringList());
}

void TstListWindows::searchPanel()
{
    // Names holding %, an underscore and an apostrophe test that search values are matched as
    // text, not as LIKE wildcards or SQL quotes. Q2 is the near miss that a wildcard % would also
    // match.
    Db::exec(dm().ADOCon(), QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, InputDate)"
                                           " VALUES ('Q1', '100% 纯棉', '2024-03-05 10:00:00'),"
                                           " ('Q2', '100 纯棉', '2024-03-06 10:00:00'),"
                                           " ('Q3', 'O''Neil_衫', '2024-03-06 11:00:00')"));
    ScriptedPrompter p;
    GoodsList w;
    w.show();
    DataGrid *g = w.grid();
    QCOMPARE(g->model()->rowCount(), 15);
    // The footer total follows the list.
    QTRY_VERIFY(g->model()->total(QStringLiteral("SpPrice")) > Money());
    struct Case
    {
        QString field, value;
        bool exact;
        QStringList codes;
    };
    // Each case is a search and the codes it must list. % and _ match only the rows that contain
    // them, and exact search is case-sensitive. The quote-dash text and 500 z's find nothing. a230
    // finds A2301 and A2302 regardless of case, and a date without a time finds both goods entered
    // on the 6th at any hour.
    const Case cases[] = {
        {"SpName", "%", false, {"Q1"}},
        {"SpName", "O'Neil", false, {"Q3"}},
        {"SpName", "_", false, {"Q3"}},
        {"SpName", "o'neil_衫", true, {}},
        {"SpName", "O'Neil_衫", true, {"Q3"}},
        {"SpName", "x';--", false, {}},
        {"SpName", QString(500, QLatin1Char('z')), false, {}},
        {"SpCode", "a230", false, {"A2301", "A2302"}},
        {"InputDate", "2024-03-06", false, {"Q2", "Q3"}},
    };
    for (const Case &c : cases) {
        QVERIFY(w.SearchByField(c.field, c.value, c.exact));
        QCOMPARE(column(g, QStringLiteral("SpCode")), c.codes);
    }
    QVERIFY(!w.SearchByField(QStringLiteral("InputDate"), QStringLiteral("2024-13-01"), false));
    // Month 13 is not a date, so the search returns false and the prompter shows the expected date
    // format.
    QCOMPARE(p.lastText(), QStringLiteral("日期非法，请重新输入。格式如：2011-01-01"));
    // An empty value lists everything; a field outside the list is never used.
    QVERIFY(w.SearchByField(QStringLiteral("SpName"), QString(), false));
    // An empty value brings back all 15 rows after the searches above narrowed them.
    QCOMPARE(g->model()->rowCount(), 15);
    QVERIFY(!w.SearchByField(QStringLiteral("1=1; DROP TABLE ZlSpInfo"), QStringLiteral("x"), false));
    // Searching without a field asks for one.
    w.btnSearchClick();
    QCOMPARE(p.lastText(), QStringLiteral("请选择查询字段。"));
}

void TstListWindows::classTreeFilters()
{
    GoodsList w;
    w.show();
    QTreeWidget *tree = w.classTree();
    // The root item stands for all classes; selecting it later lists all 12 demo goods.
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("所有类别"));
    // 女装 and everything below it: the dresses, T-shirts and coats.
    QTreeWidgetItem *women = tree->findItems(QStringLiteral("女装"), Qt::MatchExactly | Qt::MatchRecursive).first();
    tree->setCurrentItem(women);
    // Selecting 女装 takes in its subclasses too, giving 6 goods, while 衬衫 alone gives B2401 and
    // B2402.
    QCOMPARE(w.grid()->model()->rowCount(), 6);
    QTreeWidgetItem *shirts = tree->findItems(QStringLiteral("衬衫"), Qt::MatchExactly | Qt::MatchRecursive).first();
    tree->setCurrentItem(shirts);
    QCOMPARE(column(w.grid(), QStringLiteral("SpCode")), QStringList({"B2401", "B2402"}));
    tree->setCurrentItem(tree->topLevelItem(0));
    QCOMPARE(w.grid()->model()->rowCount(), 12);
}

void TstListWindows::billListPeriodsAndSearch()
{
    const QSqlDatabase db = dm().ADOCon();
    struct Bill
    {
        const char *code;
        QDate date;
        const char *unit;
        bool confirmed;
        int money;
    };
    // y is the current year. The bills sit in this month, next year and the year after, so the
    // period pages can be stepped through.
    const int y = QDate::currentDate().year();
    // JH.3 falls on the last day of February next year: QDate(y + 1, 2, 29) is invalid unless that
    // year is a leap year, and then the 28th is used.
    const Bill bills[] = {
        {"JH.1", QDate::currentDate(), "广州锦绣服饰厂", true, 100},
        {"JH.2", QDate::currentDate(), "苏州丝绸", false, 200},
        {"JH.3", QDate(y + 1, 2, 29).isValid() ? QDate(y + 1, 2, 29) : QDate(y + 1, 2, 28),
         "广州锦绣服饰厂", false, 300},
        {"JH.4", QDate(y + 2, 7, 1), "苏州丝绸", true, 400},
    };
    for (const Bill &b : bills)
        Db::exec(db, QStringLiteral("INSERT INTO CKJH (BillCode, dDate, TheUnit, IsSH, BillMoney)"
                                    " VALUES (?, ?, ?, ?, ?)"),
                 {QString::fromLatin1(b.code), Db::date(db, b.date), QString::fromUtf8(b.unit),
                  b.confirmed, Db::money(db, Money::fromInt(b.money))});
    ScriptedPrompter p;
    ReceiptList w;
    w.show();
    DataGrid *g = w.grid();
    // Starts on the current month, all states.
    QCOMPARE(column(g, QStringLiteral("BillCode")), QStringList({"JH.1", "JH.2"}));
    // The footer sums JH.1 and JH.2, the bills of the current month: 100 + 200 = 300.
    QTRY_COMPARE(g->model()->total(QStringLiteral("BillMoney")), Money::fromInt(300));
    w.chooseState(TBillState::bsComfir);
    // Of those two bills, only JH.1 is confirmed.
    QCOMPARE(column(g, QStringLiteral("BillCode")), QStringList{"JH.1"});
    w.chooseState(TBillState::bsAll);
    // "下一年" moves from the year shown; "2月份" then picks February of that year.
    w.chooseYear(QStringLiteral("下一年"));
    // FBeginDate moves to 1 January of y + 1, where only JH.3 lies.
    QCOMPARE(w.FSearchObj().FBeginDate, QDate(y + 1, 1, 1));
    QCOMPARE(column(g, QStringLiteral("BillCode")), QStringList{"JH.3"});
    w.chooseMonth(QStringLiteral("2月份"));
    // The period ends the day before 1 March, the last day of February. JH.3, dated on that very
    // day, is still listed, so the end date is inclusive.
    QCOMPARE(w.FSearchObj().FEndDate, QDate(y + 1, 3, 1).addDays(-1));
    QCOMPARE(column(g, QStringLiteral("BillCode")), QStringList{"JH.3"});
    w.chooseYear(QStringLiteral("下一年"));
    // A second 下一年 steps from y + 1 to y + 2, where only JH.4 lies. No bill there is cancelled,
    // and JH.4 is confirmed.
    QCOMPARE(w.FSearchObj().FBeginDate, QDate(y + 2, 1, 1));
    // Period, state and field combine.
    w.chooseState(TBillState::bsCancel);
    QVERIFY(column(g, QStringLiteral("BillCode")).isEmpty());
    w.chooseState(TBillState::bsComfir);
    QCOMPARE(column(g, QStringLiteral("BillCode")), QStringList{"JH.4"});
    w.chooseYear(QStringLiteral("今年"));
    // Index 1 is TheUnit from ReceiptList's field list. 锦绣 matches JH.1 and JH.3, but 今年 keeps
    // only JH.1.
    w.findChild<QComboBox *>(QStringLiteral("cbbField"))->setCurrentIndex(1);
    w.findChild<QLineEdit *>(QStringLiteral("edtKey"))->setText(QStringLiteral("锦绣"));
    w.chooseState(TBillState::bsAll);
    w.btnSearchClick();
    QCOMPARE(column(g, QStringLiteral("BillCode")), QStringList{"JH.1"});
    // The settled-bill check that cancelling a bill relies on: a payment line settles the
    // receipt; a sales receipt table does not.
    QVERIFY(!BillConfirm::isSettled(db, BillKind::CKJH, QStringLiteral("JH.1")));
    Db::exec(db, QStringLiteral("INSERT INTO JHFK_2 (BillCode, SH, BusBillCode) VALUES ('FK.1', 1, 'JH.1')"));
    // Once inserted, the JHFK_2 line whose BusBillCode is JH.1 settles the receipt. The same line
    // does not settle a bill of kind SXCH with that code.
    QVERIFY(BillConfirm::isSettled(db, BillKind::CKJH, QStringLiteral("JH.1")));
    QVERIFY(!BillConfirm::isSettled(db, BillKind::SXCH, QStringLiteral("JH.1")));
}

// Clicking a column title sorts the list again without asking for its footer sums again: the
// footer keeps its total instead of showing "…"; choosing another period asks for them.
void TstListWindows::billListSortKeepsFooter()
{
    const QSqlDatabase db = dm().ADOCon();
    const QDate today = QDate::currentDate();
    // Five bills dated today, with money from 10 to 50 in steps of 10, totalling 150.
    // Even-numbered bills are confirmed, and the unit alternates between 单位1 and 单位0.
    for (int i = 1; i <= 5; ++i)
        Db::exec(db, QStringLiteral("INSERT INTO CKJH (BillCode, dDate, TheUnit, IsSH, BillMoney)"
                                    " VALUES (?, ?, ?, ?, ?)"),
                 {QStringLiteral("JH.%1").arg(i), Db::date(db, today), QStringLiteral("单位%1").arg(i % 2),
                  i % 2 == 0, Db::money(db, Money::fromInt(i * 10))});
    ScriptedPrompter p;
    ReceiptList w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    DataGrid *g = w.grid();
    // The first totals arrive after the window is shown, and the read count at that point is the
    // base for the checks below.
    QTRY_VERIFY(!g->model()->totalsPending());
    QCOMPARE(g->model()->total(QStringLiteral("BillMoney")), Money::fromInt(150));
    const int reads = g->model()->totalsReads();
    QHeaderView *header = g->view()->horizontalHeader();
    for (const QString &field : {QStringLiteral("TheUnit"), QStringLiteral("BillMoney"), QStringLiteral("BillMoney")}) {
        const int section = g->model()->columnOf(field);
        // A real mouse click 10 pixels into the section's title, so the header's own click
        // handling sorts the list.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 10, header->height() / 2));
        QCOMPARE(g->model()->sortColumn(), section);
        QVERIFY(!g->model()->totalsPending());
        // Sorting leaves the totals as they were read: no new read, and none pending.
        QCOMPARE(g->model()->totalsReads(), reads);
        QCOMPARE(g->model()->total(QStringLiteral("BillMoney")), Money::fromInt(150));
    }
    // The last two clicks are both on BillMoney, and the second turns the order descending: 50,
    // 40, 30, 20, 10.
    QCOMPARE(column(g, QStringLiteral("BillCode")), QStringList({"JH.5", "JH.4", "JH.3", "JH.2", "JH.1"}));
    w.chooseYear(QStringLiteral("下一年"));
    // A new period asks for its totals once. Next year holds no bills, so the total is an empty
    // Money.
    QCOMPARE(g->model()->totalsReads(), reads + 1);
    QTRY_VERIFY(!g->model()->totalsPending());
    QCOMPARE(g->model()->total(QStringLiteral("BillMoney")), Money());
}

QTEST_MAIN(TstListWindows)
#include "tst_listwindows.moc"
