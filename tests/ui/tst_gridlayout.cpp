// The window helpers of the data module: grid layouts kept in GridDB/<window>.db, the colour
// and size fillers, the add shortcuts, and the stock warning window that uses them.
#include "testservices.h"
#include "core/app/appstate.h"
#include "core/app/inifile.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/common/datafill.h"
#include "ui/common/gridlayout.h"
#include "ui/reports/tfrmshowstockwarning.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

// A grid over a model with `columns` columns and a few rows.
struct Grid
{
    explicit Grid(int columns) : model(3, columns)
    {
        view.setModel(&model);
        view.horizontalHeader()->setSectionsMovable(true);
    }
    QHeaderView *header() const { return view.horizontalHeader(); }
    QList<int> widths() const
    {
        QList<int> out;
        for (int i = 0; i < header()->count(); ++i)
            out << header()->sectionSize(i);
        return out;
    }
    QList<int> order() const // logical column at each visual position
    {
        QList<int> out;
        for (int v = 0; v < header()->count(); ++v)
            out << header()->logicalIndex(v);
        return out;
    }
    QStandardItemModel model;
    QTableView view;
};

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// The saved state of a grid whose columns are all 55 wide.
QByteArray headerStateHex(int columns)
{
    Grid g(columns);
    for (int i = 0; i < columns; ++i)
        g.header()->resizeSection(i, 55);
    return g.header()->saveState().toHex();
}

const AddEditor Kinds[] = {AddEditor::Employee, AddEditor::Custom, AddEditor::Sp,
                           AddEditor::Stock,    AddEditor::Color,  AddEditor::Size};

} // namespace

class TstGridLayout : public QObject
{
    Q_OBJECT

private slots:
    void saveAndRestore();
    void defaultWidths_data();
    void defaultWidths();
    void gridWithoutColumns();
    void fillers();
    void addShortcuts_data();
    void addShortcuts();
    void stockWarningWindow_data();
    void stockWarningWindow();
};

void TstGridLayout::saveAndRestore()
{
    TestHome home;
    // TestHome gives each test its own home folder, so the layout file starts absent and later
    // tests never see this one's file.
    const QString file = home.path() + QStringLiteral("GridDB/frmSample.db");
    QCOMPARE(GridLayout::filePath(QStringLiteral("frmSample")), file);
    // Whatever the file held is replaced; other sections stay.
    writeFile(file, "[DBGridParams]\nOldKey=1\n[Other]\nKept=yes\n");

    Grid saved(4);
    // Moving logical column 0 to visual position 2 shifts columns 1 and 2 left, which is where the
    // expected order {1, 2, 0, 3} comes from.
    saved.header()->moveSection(0, 2);
    // Sizes are set by logical index, so each width stays with its column wherever that column now
    // sits.
    saved.header()->resizeSection(0, 42);
    saved.header()->resizeSection(1, 150);
    saved.header()->resizeSection(3, 77);
    const QList<int> order = saved.order();
    const QList<int> widths = saved.widths();
    QCOMPARE(order, QList<int>({1, 2, 0, 3}));
    SaveDBGridCol(QStringLiteral("frmSample"), &saved.view);

    const IniFile ini(file);
    // OldKey is gone and only these two keys remain, so saving rewrites the DBGridParams section
    // whole while [Other] is left alone.
    QCOMPARE(ini.keys(QStringLiteral("DBGridParams")), QStringList({"ColumnCount", "HeaderState"}));
    QCOMPARE(ini.value(QStringLiteral("Other"), QStringLiteral("Kept")), QStringLiteral("yes"));

    Grid restored(4);
    GetDBGridCol(QStringLiteral("frmSample"), &restored.view);
    QCOMPARE(restored.order(), order);
    QCOMPARE(restored.widths(), widths);
    // Other windows keep their own files.
    Grid other(4);
    // No file exists for frmOther, so its grid keeps the model's natural order.
    GetDBGridCol(QStringLiteral("frmOther"), &other.view);
    QCOMPARE(other.order(), QList<int>({0, 1, 2, 3}));
}

void TstGridLayout::defaultWidths_data()
{
    QTest::addColumn<QByteArray>("content"); // of the layout file; empty: no file
    QTest::addColumn<QList<int>>("widths");
    const QList<int> defaults{100, 100, 100, 100};
    const auto layout = [](int count, const QByteArray &hex) -> QByteArray {
        const QByteArray head = "[DBGridParams]\nColumnCount=" + QByteArray::number(count);
        return head + "\nHeaderState=" + hex + "\n";
    };
    // Each column of a four-column grid without a usable layout is expected at 100.
    QTest::newRow("no file") << QByteArray() << defaults;
    QTest::newRow("empty file") << QByteArray("\n") << defaults;
    QTest::newRow("no section") << QByteArray("[Other]\nHeaderState=00\n") << defaults;
    QTest::newRow("not hex") << layout(4, "zz-@!") << defaults;
    // Hex that parses but is not a header state must be ignored rather than half applied.
    QTest::newRow("random bytes") << layout(4, "00ff12ab9c00000004deadbeef") << defaults;
    // The first 40 hex digits give only 20 bytes of a real state, which tests a truncated save.
    QTest::newRow("cut short") << layout(4, headerStateHex(4).left(40)) << defaults;
    QTest::newRow("binary garbage") << QByteArray(300, '\xff') << defaults;
    // A state saved for three columns, with the count saying three, does not fit a four-column
    // grid, so it is ignored in full.
    QTest::newRow("saved for other columns") << layout(3, headerStateHex(3)) << defaults;
    // A hand-edited count: the header takes the state as far as it goes, the column it does
    // not know gets the default width.
    QTest::newRow("count does not match state")
        << layout(4, headerStateHex(3)) << QList<int>{55, 55, 55, 100};
}

void TstGridLayout::defaultWidths()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, widths);
    TestHome home;
    // An empty row value means no file is written; the "empty file" row uses a single newline, so
    // that row does get a file.
    if (!content.isEmpty())
        writeFile(GridLayout::filePath(QStringLiteral("frmSample")), content);
    Grid g(4);
    // These odd widths, 37 and 250, must not survive a rejected layout; the expected list has 100
    // in those places, so GetDBGridCol resets widths rather than leaving the current ones.
    g.header()->resizeSection(0, 37);
    g.header()->resizeSection(2, 250);
    GetDBGridCol(QStringLiteral("frmSample"), &g.view);
    QCOMPARE(g.header()->count(), 4);
    QCOMPARE(g.widths(), widths);
    // The grid still works and its layout can be saved again.
    SaveDBGridCol(QStringLiteral("frmSample"), &g.view);
    Grid again(4);
    GetDBGridCol(QStringLiteral("frmSample"), &again.view);
    QCOMPARE(again.widths(), widths);
}

void TstGridLayout::gridWithoutColumns()
{
    TestHome home;
    QTableView noModel;
    // A view with no model, a model with no columns, and a null view all pass through save and
    // load without creating the layout file.
    SaveDBGridCol(QStringLiteral("frmSample"), &noModel);
    GetDBGridCol(QStringLiteral("frmSample"), &noModel);
    QStandardItemModel empty;
    QTableView noColumns;
    noColumns.setModel(&empty);
    SaveDBGridCol(QStringLiteral("frmSample"), &noColumns);
    GetDBGridCol(QStringLiteral("frmSample"), &noColumns);
    SaveDBGridCol(QStringLiteral("frmSample"), nullptr);
    QVERIFY(!QFile::exists(GridLayout::filePath(QStringLiteral("frmSample"))));

    // Nor is a saved layout touched by a grid without columns.
    Grid g(2);
    g.header()->resizeSection(1, 64);
    SaveDBGridCol(QStringLiteral("frmSample"), &g.view);
    const QByteArray before = [] {
        QFile f(GridLayout::filePath(QStringLiteral("frmSample")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY(!before.isEmpty());
    // A columnless grid saved over an existing layout must leave the file's bytes exactly as they
    // were.
    SaveDBGridCol(QStringLiteral("frmSample"), &noColumns);
    QFile f(GridLayout::filePath(QStringLiteral("frmSample")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TstGridLayout::fillers()
{
    TestDb::Scratch s(Engine::SQLite, Tdm::ConnectionName, TestDb::Content::DemoShop);
    QComboBox colours;
    // These two items must be replaced; the expected list holds only the colours from the demo
    // data.
    colours.addItems({QStringLiteral("旧项目"), QStringLiteral("另一项")});
    FillColor(testSession(), &colours);
    QStringList items;
    for (int i = 0; i < colours.count(); ++i)
        items << colours.itemText(i);
    QCOMPARE(items, QStringList({"黑色", "白色", "红色", "藏青", "卡其", "粉色"}));

    // An editable box keeps what was typed.
    QComboBox sizes;
    sizes.setEditable(true);
    // The typed "XL" is not among the eight sizes, but the box's edit text must come through the
    // refill unchanged.
    sizes.setEditText(QStringLiteral("XL"));
    FillSize(testSession(), &sizes);
    QCOMPARE(sizes.count(), 8);
    QCOMPARE(sizes.itemText(7), QStringLiteral("130"));
    QCOMPARE(sizes.currentText(), QStringLiteral("XL"));

    // A database error reaches the caller; the items stay.
    Db::exec(s.db(), QStringLiteral("DROP TABLE ZlSize"));
    bool thrown = false;
    try {
        FillSize(testSession(), &sizes);
    } catch (const DbError &) {
        thrown = true;
    }
    QVERIFY(thrown);
    // Still eight items, so the box is not emptied when the query fails.
    QCOMPARE(sizes.count(), 8);
}

void TstGridLayout::addShortcuts_data()
{
    QTest::addColumn<int>("kind");
    const char *names[] = {"AddEmp", "AddCus", "AddSp", "AddStock", "AddColor", "AddSize"};
    // Each row carries only its index; the index selects the matching entry of Kinds, in the same
    // order as these names.
    for (int i = 0; i < 6; ++i)
        QTest::newRow(names[i]) << i;
}

void TstGridLayout::addShortcuts()
{
    QFETCH(int, kind);
    ScriptedPrompter p;
    const QString notYet = QStringLiteral("该资料的编辑窗口尚在建设中，请稍后版本再使用。");
    // No editor is registered for the kind yet, so only the under-construction notice shows.
    testServices().addRecord(Kinds[kind]);
    QCOMPARE(p.texts(), QStringList{notYet});
    QCOMPARE(p.shown.first().title, QStringLiteral("友情提示"));

    // A registered editor runs instead, and only for its own kind.
    int runs = 0;
    // The lambda captures a local by reference, so it must be unregistered before this row ends,
    // or later rows would call into a dead variable.
    testServices().addEditors.at(std::size_t(Kinds[kind])) = [&runs] { ++runs; };
    p.clear();
    testServices().addRecord(Kinds[kind]);
    QCOMPARE(runs, 1);
    QVERIFY(p.shown.isEmpty());
    // The (kind + 1) % 6 wraps from Size back to Employee, so every row checks one neighbour that
    // has no editor.
    testServices().addRecord(Kinds[(kind + 1) % 6]);
    QCOMPARE(runs, 1);
    QCOMPARE(p.texts(), QStringList{notYet});

    // A null entry puts the kind back on the notice path.
    testServices().addEditors.at(std::size_t(Kinds[kind])) = nullptr;
    p.clear();
    testServices().addRecord(Kinds[kind]);
    QCOMPARE(runs, 1);
    QCOMPARE(p.texts(), QStringList{notYet});
}

void TstGridLayout::stockWarningWindow_data()
{
    // There is one data row per database engine, so the window is checked against each backend.
    TestDb::addEngineColumn();
    TestDb::addEngineRows();
}

void TstGridLayout::stockWarningWindow()
{
    QFETCH(int, engine);
    TestHome home;
    TestDb::Scratch s(Engine(engine), Tdm::ConnectionName, TestDb::Content::AccountSet);
    const auto exec = [&](const char *sql) { Db::exec(s.db(), QString::fromUtf8(sql)); };
    // The red M variant has limits 5 and 20 and 2.5 in stock in warehouse 2, so it falls under its
    // lower limit; the white M has limits 0 and 0.
    exec("INSERT INTO ZlSpInfo_2 (SpCode, SH, SpColor, SpSize, SpSn, SpLow, SpHi)"
         " VALUES ('A2301', 1, '红色', 'M', 'A23010302', 5, 20)");
    exec("INSERT INTO ZlSpInfo_2 (SpCode, SH, SpColor, SpSize, SpSn, SpLow, SpHi)"
         " VALUES ('A2301', 2, '白色', 'M', 'A23010102', 0, 0)");
    exec("INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount)"
         " VALUES (2, 'A2301', '红色', 'M', 2.5)");
    exec("INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount)"
         " VALUES (1, 'A2301', '白色', 'M', 1)");
    // With this count format, 5, 20 and 2.5 show as "5.00", "20.00" and "2.50" in the expected
    // cells.
    appState().CountFormat = QStringLiteral("0.00");
    QVERIFY(dm().IfShowStockWarning());

    TfrmShowStockWarning w(testServices());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("库存警报"));
    auto *grid = w.findChild<QTableView *>(QStringLiteral("DBGrid"));
    QVERIFY(grid);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QAbstractItemModel *m = grid->model();
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c)
        titles << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, QStringList({"仓库ID", "商品编码", "颜色", "库存下限", "库存上限", "库存数量",
                                  "尺码"}));
    // Only the red variant yields a row; the white one, with both limits at 0, gives none for this
    // data.
    QCOMPARE(m->rowCount(), 1);
    QStringList cells;
    for (int c = 0; c < m->columnCount(); ++c)
        cells << m->index(0, c).data().toString();
    QCOMPARE(cells, QStringList({"2", "A2301", "红色", "5.00", "20.00", "2.50", "M"}));
    QVERIFY(!(m->flags(m->index(0, 1)) & Qt::ItemIsEditable));
    QVERIFY(w.findChild<QLabel *>(QStringLiteral("lblNote")));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblNote"))->text(),
             QStringLiteral("提示：在【系统管理】-【系统参数设置】中可以取消该窗口的显示 "));
    // No layout file yet: every column is 100 wide.
    for (int c = 0; c < m->columnCount(); ++c)
        QCOMPARE(grid->horizontalHeader()->sectionSize(c), 100);

    // "知道了" closes the window and keeps its layout.
    grid->horizontalHeader()->resizeSection(1, 180);
    // Logical column 6 (尺码) moves to visual position 3; the next window checks this through
    // visualIndex(6).
    grid->horizontalHeader()->moveSection(6, 3);
    auto *yes = w.findChild<QPushButton *>(QStringLiteral("btnYes"));
    QVERIFY(yes);
    QCOMPARE(yes->text(), QStringLiteral("知道了"));
    // Clicking the button both hides the window and writes GridDB/frmShowStockWarning.db.
    QTest::mouseClick(yes, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QVERIFY(QFile::exists(home.path() + QStringLiteral("GridDB/frmShowStockWarning.db")));

    // The next warning window opens with it; with the quantity format of no decimals.
    appState().CountFormat = QStringLiteral("0.");
    TfrmShowStockWarning next(testServices());
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    auto *nextGrid = next.findChild<QTableView *>(QStringLiteral("DBGrid"));
    QCOMPARE(nextGrid->horizontalHeader()->sectionSize(1), 180);
    QCOMPARE(nextGrid->horizontalHeader()->visualIndex(6), 3);
    QCOMPARE(nextGrid->model()->index(0, 5).data().toString(), QStringLiteral("3"));
    // Closing by the window's close box saves too.
    nextGrid->horizontalHeader()->resizeSection(2, 61);
    // Closing by close() must save as the button does; the third window reads the width of 61 back
    // from the file.
    next.close();
    TfrmShowStockWarning third(testServices());
    third.show();
    QVERIFY(QTest::qWaitForWindowExposed(&third));
    QCOMPARE(
        third.findChild<QTableView *>(QStringLiteral("DBGrid"))->horizontalHeader()->sectionSize(2),
        61);
}

QTEST_MAIN(TstGridLayout)
#include "tst_gridlayout.moc"
