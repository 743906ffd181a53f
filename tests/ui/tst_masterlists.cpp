// The size list and its dialog, the three class-tree windows, the class picker and the
// name-list dialog (brands, seasons, in/out kinds, ...), driven through real windows on the
// demonstration account set; the goods class window once more on a scratch database of each
// engine.
#include "testservices.h"
#include "core/app/appstate.h"
#include "core/data/accountsets.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/common/datagrid.h"
#include "ui/masterdata/tfrmbaseinfoclass.h"
#include "ui/masterdata/tfrmclassselect.h"
#include "ui/masterdata/codenamewindows.h"
#include "ui/masterdata/tfrmgroup.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {

// Searches every level of the tree (the root is the only top-level item) for an exact match and
// returns the first hit in tree order, or null when nothing matches; duplicate names would
// silently give the first.
QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Selects the node with this text; false when the tree has none.
bool select(QTreeWidget *tree, const QString &text)
{
    QTreeWidgetItem *node = findNode(tree, text);
    if (node)
        tree->setCurrentItem(node);
    return node != nullptr;
}

// Runs on the demonstration account set's connection; the values are bound to the `?` placeholders
// in order, and only the first column of the first row is returned.
QVariant scalar(const QString &sql, const QVariantList &values = {})
{
    return Db::scalar(dm().ADOCon(), sql, values);
}

// The demonstration set holds 8 sizes (the grid in sizeList shows 8 rows), so the add tests expect
// 9 after a save and 8 otherwise.
int sizeCount()
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ZlSize")).toInt();
}

// Picks one of the three class-tree windows; it is registered as a metatype below so QTest data
// columns can carry it.
enum class ClassWindow { Goods, Partners, Employees };

// All three windows are returned through their shared base type; the final nullptr is reached only
// for a value outside the three cases.
std::unique_ptr<TfrmClassTableManager> makeClassWindow(ClassWindow w)
{
    switch (w) {
    case ClassWindow::Goods:
        return std::make_unique<TfrmZlSpInfoClass>(testServices());
    case ClassWindow::Partners:
        return std::make_unique<TfrmZlCustomClass>(testServices());
    case ClassWindow::Employees:
        return std::make_unique<TfrmZlEmployeeClass>(testServices());
    }
    return nullptr;
}

// The class key of a class, by name (names are unique in the tests' trees).
int classId(const QString &table, const QString &name)
{
    // The table name comes from the test's own data rows.
    return scalar(QStringLiteral("SELECT MainID FROM %1 WHERE ClassName = ?").arg(table), {name})
        .toInt();
}

int parentOf(const QString &table, const QString &name)
{
    return scalar(QStringLiteral("SELECT ParentID FROM %1 WHERE ClassName = ?").arg(table), {name})
        .toInt();
}

// Runs `steps` once the next modal loop has started, and makes sure the dialog closes even
// when a check inside fails.
template <typename Steps>
void whileModal(QDialog &dialog, Steps steps)
{
    // With a delay of 0 the lambda runs on the next pass of the event loop, which is the modal
    // loop that ShowMe/ShowME starts, so whileModal must be called before that modal call. The
    // dialog is captured by reference and must outlive the loop; `steps` is copied into the
    // timer's lambda.
    QTimer::singleShot(0, &dialog, [&dialog, steps] {
        // A failed QCOMPARE or QVERIFY returns from `steps` early. The guard still ends the modal
        // loop, so the test function can report the failure instead of hanging.
        const auto closeAnyway = qScopeGuard([&dialog] {
            // Steps that already closed the dialog, for example by picking, are left alone, so
            // their accepted result is not replaced by a rejection.
            if (dialog.isVisible())
                dialog.reject();
        });
        steps();
    });
}

} // namespace

Q_DECLARE_METATYPE(ClassWindow)

class TstMasterLists : public QObject
{
    Q_OBJECT

private slots:
    // Each test function gets a fresh demonstration account set, so edits such as deleting every
    // size never reach the next test.
    void init()
    {
        m_home = std::make_unique<DemoShop>();
        QVERIFY(m_home->ok());
        // A static flag set through a reference and cleared before every test. The size dialog
        // tests call AddRecord, EditRecord and ViewRecord and then work the dialog straight away,
        // without whileModal.
        TfrmBaseBaseInfoInput::runModal() = false;
    }
    void cleanup()
    {
        // Destroying the account set here, after each test, pairs with its creation in init.
        m_home.reset();
    }

    void sizeList();
    void sizeDialogAdds_data();
    void sizeDialogAdds();
    void sizeDialogChangesCodeOnlyAndViews();
    void sizeDelete();
    void sizeNoRow_data();
    void sizeNoRow();

    void classWindowLayout_data();
    void classWindowLayout();
    void classWindowEdits_data();
    void classWindowEdits();
    void classWindowTopLevelRefusals();
    void classWindowPopupFollowsButtons();
    void classWindowOnEngine_data();
    void classWindowOnEngine();

    void classSelectPicks_data();
    void classSelectPicks();
    void classSelectRefusesAndAdds();

    void groupMaintains_data();
    void groupMaintains();
    void groupRefusalsAndErrors();
    void groupShowMEPicks_data();
    void groupShowMEPicks();

private:
    // Created in init and destroyed in cleanup; it holds the data behind dm() for the running
    // test.
    std::unique_ptr<DemoShop> m_home;
};

// ---------------------------------------------------------------------------------------------
// Sizes

void TstMasterLists::sizeList()
{
    // Column 0 of the grid is hidden. Row 0 holds size S, which the delete test relies on when it
    // takes row 1 as M.
    TfrmSize w(testServices());
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("商品尺码管理"));
    QCOMPARE(w.moduleKey(), QStringLiteral("mmSize"));
    DataGrid *g = w.grid();
    QCOMPARE(g->model()->rowCount(), 8);
    QVERIFY(g->view()->isColumnHidden(0));
    QCOMPARE(g->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("尺码条码"));
    QCOMPARE(g->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("尺码名称"));
    QCOMPARE(g->model()->value(0, QStringLiteral("SizeName")).toString(), QStringLiteral("S"));
}

void TstMasterLists::sizeDialogAdds_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("codeSelected");

    QTest::newRow("no code") << "  " << "XS" << "尺码条码不能为空。" << "系统警告" << false;
    QTest::newRow("nothing") << "" << "" << "尺码条码不能为空。" << "系统警告" << false;
    QTest::newRow("no name") << "09" << "  " << "尺码名称不能为空。" << "系统警告" << false;
    QTest::newRow("code taken") << " 01 " << "XS" << "系统已存在相同的尺码条码。" << "系统警告"
                                << true;
    QTest::newRow("name taken") << "09" << " M " << "系统已存在相同的尺码名称。" << "系统警告"
                                << false;
    QTest::newRow("saved") << " 09 " << " XS " << "保存成功，可继续录入下笔记录。" << "友情提示"
                           << false;
}

void TstMasterLists::sizeDialogAdds()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(bool, codeSelected);
    // Only the "saved" row expects this title, so it alone expects the row count to rise and the
    // dialog to be cleared.
    const bool saves = title == QStringLiteral("友情提示");

    ScriptedPrompter p;
    TfrmEditSize d(testServices());
    d.AddRecord();
    QCOMPARE(d.windowTitle(), QStringLiteral("新增记录"));
    QCOMPARE(d.FOpt(), TOpType::otAdd);
    // Padding spaces are left in on purpose. The "code taken" row pads "01" and is still refused,
    // so the duplicate check compares trimmed input.
    d.edtCode()->setText(code);
    d.edtName()->setText(name);
    d.btnSave()->click();
    QCOMPARE(p.texts(), QStringList{message});
    QCOMPARE(p.shown.last().title, title);
    QCOMPARE(sizeCount(), saves ? 9 : 8);
    // Only the duplicate-code row expects the whole code to be selected, ready to be typed over.
    if (codeSelected)
        QCOMPARE(d.edtCode()->selectedText(), d.edtCode()->text());
    if (saves) {
        // Stored trimmed; the dialog is empty again for the next size.
        QCOMPARE(scalar(QStringLiteral("SELECT SizeCode FROM ZlSize WHERE SizeName = 'XS'"))
                     .toString(),
                 QStringLiteral("09"));
        // After a save the dialog stays in add mode with empty fields, so another size can be
        // entered at once.
        QVERIFY(d.edtCode()->text().isEmpty());
        QVERIFY(d.edtName()->text().isEmpty());
        QVERIFY(d.btnSave()->isEnabled());
        QCOMPARE(d.FOpt(), TOpType::otAdd);
    } else {
        QCOMPARE(d.edtCode()->text(), code); // the input stays for correction
    }
}

void TstMasterLists::sizeDialogChangesCodeOnlyAndViews()
{
    ScriptedPrompter p;
    const int id = scalar(QStringLiteral("SELECT iID FROM ZlSize WHERE SizeName = 'M'")).toInt();
    QVERIFY(id > 0);
    {
        TfrmEditSize d(testServices());
        d.EditRecord(QString::number(id));
        QCOMPARE(d.windowTitle(), QStringLiteral("修改记录"));
        QCOMPARE(d.FOpt(), TOpType::otEdit);
        QCOMPARE(d.edtCode()->text(), QStringLiteral("02"));
        QCOMPARE(d.edtName()->text(), QStringLiteral("M"));
        QVERIFY(d.edtCode()->isEnabled());
        QVERIFY(!d.edtName()->isEnabled());
        // No duplicate checks when changing: only the code is written.
        d.edtCode()->setText(QStringLiteral(" 22 "));
        d.edtName()->setText(QStringLiteral("L"));
        d.btnSave()->click();
        // The scope ends here so the dialog is destroyed before the row is read back.
        QCOMPARE(p.texts(), QStringList{QStringLiteral("保存成功，即将关闭该窗口。")});
    }
    // The query is positioned before its first row, so next() must succeed before the values can
    // be read.
    auto q = Db::exec(dm().ADOCon(),
                           QStringLiteral("SELECT SizeCode, SizeName FROM ZlSize WHERE iID = ?"), {id});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("22"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("M"));
    // Changing still refuses an empty code.
    {
        p.clear();
        TfrmEditSize d(testServices());
        d.EditRecord(QString::number(id));
        d.edtCode()->clear();
        d.btnSave()->click();
        QCOMPARE(p.texts(), QStringList{QStringLiteral("尺码条码不能为空。")});
    }
    {
        p.clear();
        TfrmEditSize d(testServices());
        d.ViewRecord(QString::number(id));
        QCOMPARE(d.windowTitle(), QStringLiteral("查看记录"));
        QCOMPARE(d.edtCode()->text(), QStringLiteral("22"));
        QVERIFY(!d.edtCode()->isEnabled());
        QVERIFY(!d.edtName()->isEnabled());
        QVERIFY(!d.btnSave()->isEnabled());
        QVERIFY(d.btnClose()->isEnabled());
        // The handler is called directly because click() on a disabled button does nothing. This
        // checks the handler's own refusal outside add and change mode.
        d.btnSaveClick();
        QCOMPARE(p.texts(), QStringList{QStringLiteral("保存失败，不是新增或修改状态。")});
    }
    // A size deleted meanwhile: the no-row message, nothing opened.
    {
        p.clear();
        TfrmEditSize d(testServices());
        // No size has this key. The dialog shows the warning and stays hidden instead of opening
        // empty.
        d.EditRecord(QStringLiteral("9999"));
        QCOMPARE(p.texts(), QStringList{QStringLiteral("当前没有尺码记录。")});
        QCOMPARE(p.shown.last().title, QStringLiteral("系统警告"));
        QVERIFY(!d.isVisible());
    }
}

void TstMasterLists::sizeDelete()
{
    ScriptedPrompter p;
    TfrmSize w(testServices());
    w.show();
    // "M" is used by goods variants; it can still be deleted, and the variants keep the name.
    const int variantsWithM =
        scalar(QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo_2 WHERE SpSize = 'M'")).toInt();
    QVERIFY(variantsWithM > 0);
    // Row 1 is M, after S in row 0.
    w.grid()->setCurrentRow(1);
    QCOMPARE(w.grid()->currentValue(QStringLiteral("SizeName")).toString(), QStringLiteral("M"));
    // The first question is answered no. The count check that follows shows nothing was removed.
    p.answers = {false};
    w.runCommand(CommandId::ListDelete);
    QCOMPARE(p.texts(), QStringList{QStringLiteral("是否真的要删除当前选中的尺码。")});
    QCOMPARE(p.shown.last().title, QStringLiteral("系统询问"));
    QCOMPARE(w.grid()->model()->rowCount(), 8);
    p.answers = {true};
    w.runCommand(CommandId::ListDelete);
    QCOMPARE(p.lastText(), QStringLiteral("删除成功。"));
    QCOMPARE(p.shown.last().title, QStringLiteral("友情提示"));
    QCOMPARE(w.grid()->model()->rowCount(), 7);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ZlSize WHERE SizeName = 'M'")).toInt(), 0);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo_2 WHERE SpSize = 'M'")).toInt(),
             variantsWithM);
    // The size name list kept by dm() no longer offers the deleted size.
    QVERIFY(!dm().sizeNames().contains(QStringLiteral("M")));
}

void TstMasterLists::sizeNoRow_data()
{
    QTest::addColumn<CommandId>("command");
    QTest::newRow("change") << CommandId::ListEdit;
    QTest::newRow("delete") << CommandId::ListDelete;
    QTest::newRow("view") << CommandId::ListView;
}

void TstMasterLists::sizeNoRow()
{
    QFETCH(CommandId, command);
    // Every size is removed before the window opens, so each command finds an empty grid.
    Db::exec(dm().ADOCon(), QStringLiteral("DELETE FROM ZlSize"));
    ScriptedPrompter p;
    TfrmSize w(testServices());
    w.show();
    // The command still reports that it ran; the empty grid only leads to the warning.
    QVERIFY(w.runCommand(command));
    QCOMPARE(p.texts(), QStringList{QStringLiteral("当前没有尺码记录。")});
    QCOMPARE(p.shown.last().title, QStringLiteral("系统警告"));
}

// ---------------------------------------------------------------------------------------------
// Class-tree windows

void TstMasterLists::classWindowLayout_data()
{
    QTest::addColumn<ClassWindow>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("moduleKey");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("topClasses");

    // topClasses lists the children of the root in the order the tree shows them.
    QTest::newRow("goods") << ClassWindow::Goods << "商品资料分类管理" << "mmSpClass"
                           << "ZlSpClass" << QStringList{"女装", "男装", "童装"};
    QTest::newRow("partners") << ClassWindow::Partners << "客户,供应商分类管理" << "mmCustomClass"
                              << "ZlCustomClass" << QStringList{"供应商", "批发客户", "零售会员"};
    QTest::newRow("employees") << ClassWindow::Employees << "职员分类管理" << "mmEmpClass"
                               << "ZlEmployeeClass" << QStringList{"店员", "仓管", "财务"};
}

void TstMasterLists::classWindowLayout()
{
    QFETCH(ClassWindow, window);
    QFETCH(QString, caption);
    QFETCH(QString, moduleKey);
    QFETCH(QString, table);
    QFETCH(QStringList, topClasses);

    ScriptedPrompter p;
    auto w = makeClassWindow(window);
    w->show();
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->moduleKey(), moduleKey);
    QCOMPARE(w->classTable(), table);
    QVERIFY(p.shown.isEmpty());

    // The toolbar, in order.
    const QList<std::tuple<QString, CommandId, QString>> buttons = {
        {"btnAdd", CommandId::ListAdd, "新建同级"},     {"btnAddSub", CommandId::ListAddSub, "新建下级"},
        {"btnMod", CommandId::ListEdit, "修改"},        {"btnDel", CommandId::ListDelete, "删除"},
        {"btnRefresh", CommandId::ListRefresh, "刷新"}, {"btnClose", CommandId::ListClose, "退出"}};
    QToolBar *bar = w->findChild<QToolBar *>(QStringLiteral("ttBar"));
    QVERIFY(bar);
    QStringList names, expected;
    // Only direct children whose names start with "btn" are counted, which leaves out any other
    // tool buttons the bar holds. The names are then compared in their order.
    for (QToolButton *b : bar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        if (b->objectName().startsWith(QLatin1String("btn")))
            names << b->objectName();
    }
    for (const auto &[name, id, text] : buttons)
        expected << name;
    QCOMPARE(names, expected);
    for (const auto &[name, id, text] : buttons) {
        QVERIFY2(w->button(id), qPrintable(name));
        QCOMPARE(w->button(id)->objectName(), name);
        QCOMPARE(w->button(id)->text(), text);
        QVERIFY(w->buttonVisible(id));
        QVERIFY(w->button(id)->isEnabled());
    }
    // The tree's menu.
    QStringList menu;
    // Each menu entry becomes "name:text", with "-" for the separator, so both order and captions
    // are compared.
    for (QAction *a : w->treeMenu()->actions())
        menu << a->objectName() + QLatin1Char(':') + (a->isSeparator() ? "-" : a->text());
    QCOMPARE(menu, QStringList({"N1:新增同级分类", "N2:新增下级分类", "N3:修改当前分类",
                                "N4:删除当前分类", "N5:-", "N6:刷新分类信息"}));

    // The tree: the root, then the top classes of the table.
    QTreeWidget *tree = w->tvClass();
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("所有类别"));
    QStringList tops;
    for (int i = 0; i < root->childCount(); ++i)
        tops << root->child(i)->text(0);
    QCOMPARE(tops, topClasses);

    // "退出" closes the page.
    QPointer<QWidget> guard(w.get());
    w->runCommand(CommandId::ListClose);
    QVERIFY(!w->isVisible());
    w.release(); // a page frees itself when it closes
    // Deferred deletions are processed now, so the page is gone before the guard is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

void TstMasterLists::classWindowEdits_data()
{
    QTest::addColumn<ClassWindow>("window");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("usedClass");

    // usedClass is a class in the chosen table that other demonstration data refers to, so
    // deleting it must be refused.
    QTest::newRow("goods") << ClassWindow::Goods << "ZlSpClass" << "衬衫";
    QTest::newRow("partners") << ClassWindow::Partners << "ZlCustomClass" << "批发客户";
    QTest::newRow("employees") << ClassWindow::Employees << "ZlEmployeeClass" << "仓管";
}

void TstMasterLists::classWindowEdits()
{
    QFETCH(ClassWindow, window);
    QFETCH(QString, table);
    QFETCH(QString, usedClass);

    ScriptedPrompter p;
    auto w = makeClassWindow(window);
    w->show();
    QTreeWidget *tree = w->tvClass();

    // Below the root: a new top class.
    tree->setCurrentItem(tree->topLevelItem(0));
    p.inputs = {QStringLiteral(" 新类 ")};
    w->runCommand(CommandId::ListAddSub);
    QCOMPARE(p.texts(), QStringList({"请输入该级别下不同名称的分类：", "保存成功。"}));
    QCOMPARE(parentOf(table, QStringLiteral("新类")), 0);
    QVERIFY(findNode(tree, QStringLiteral("新类")));
    // The tree is reloaded: the root is current again.
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));

    // Below it, then beside the new sub-class.
    QVERIFY(select(tree, QStringLiteral("新类")));
    p.inputs = {QStringLiteral("子类")};
    w->runCommand(CommandId::ListAddSub);
    QCOMPARE(parentOf(table, QStringLiteral("子类")), classId(table, QStringLiteral("新类")));
    QVERIFY(select(tree, QStringLiteral("子类")));
    p.inputs = {QStringLiteral("同级")};
    // With a sub-class current, ListAdd gives the new class the same parent. Both 子类 and 同级 end up
    // under 新类.
    w->runCommand(CommandId::ListAdd);
    QCOMPARE(parentOf(table, QStringLiteral("同级")), classId(table, QStringLiteral("新类")));
    QCOMPARE(findNode(tree, QStringLiteral("同级"))->parent(), findNode(tree, QStringLiteral("新类")));

    // Rename.
    p.clear();
    QVERIFY(select(tree, QStringLiteral("同级")));
    const int renamed = classId(table, QStringLiteral("同级"));
    p.inputs = {QStringLiteral("改名")};
    w->runCommand(CommandId::ListEdit);
    QCOMPARE(p.texts(), QStringList({"请输入分类名称：", "修改成功"}));
    // Renaming keeps the key: the same MainID now carries the new name.
    QCOMPARE(classId(table, QStringLiteral("改名")), renamed);
    QVERIFY(findNode(tree, QStringLiteral("改名")));
    QVERIFY(!findNode(tree, QStringLiteral("同级")));

    // Delete: asked first; no keeps the class.
    p.clear();
    QVERIFY(select(tree, QStringLiteral("改名")));
    p.answers = {false};
    w->runCommand(CommandId::ListDelete);
    QCOMPARE(p.texts(), QStringList{QStringLiteral("是否真的要删除该类别？")});
    QCOMPARE(p.shown.last().title, QStringLiteral("系统询问"));
    QCOMPARE(classId(table, QStringLiteral("改名")), renamed);
    // A class with sub-classes, and one in use, are kept.
    struct Refusal
    {
        QString node, message;
    };
    // The refusals are tried in this order. 新类 still has 子类 below it at this point, so its
    // deletion is refused for having children, not for being in use.
    const Refusal refusals[] = {
        {QStringLiteral("新类"), QStringLiteral("该类别下有子类，请删除子类再删除该类别。")},
        {usedClass, QStringLiteral("该类别已经被相关的资料表引用，请删除相关的资料。")},
    };
    for (const Refusal &r : refusals) {
        p.clear();
        QVERIFY(select(tree, r.node));
        p.answers = {true};
        w->runCommand(CommandId::ListDelete);
        // The question comes before the check: both messages are expected, and the class and its
        // node survive.
        QCOMPARE(p.texts(), QStringList({QStringLiteral("是否真的要删除该类别？"), r.message}));
        QVERIFY(classId(table, r.node) > 0);
        QVERIFY(findNode(tree, r.node));
    }
    // Yes deletes an unused leaf.
    p.clear();
    QVERIFY(select(tree, QStringLiteral("改名")));
    p.answers = {true};
    w->runCommand(CommandId::ListDelete);
    QCOMPARE(p.texts(), QStringList({"是否真的要删除该类别？", "删除成功。"}));
    QCOMPARE(classId(table, QStringLiteral("改名")), 0);
    QVERIFY(!findNode(tree, QStringLiteral("改名")));
    // Deleting the leaf 改名 leaves its sibling 子类 in place.
    QVERIFY(findNode(tree, QStringLiteral("子类")));
}

void TstMasterLists::classWindowTopLevelRefusals()
{
    ScriptedPrompter p;
    TfrmZlEmployeeClass w(testServices());
    w.show();
    QTreeWidget *tree = w.tvClass();
    const int before = scalar(QStringLiteral("SELECT COUNT(*) FROM ZlEmployeeClass")).toInt();
    // The root can be neither given a sibling, nor renamed, nor deleted (the question comes
    // first).
    tree->setCurrentItem(tree->topLevelItem(0));
    w.runCommand(CommandId::ListAdd);
    tree->setCurrentItem(tree->topLevelItem(0));
    w.runCommand(CommandId::ListEdit);
    tree->setCurrentItem(tree->topLevelItem(0));
    p.answers = {true};
    w.runCommand(CommandId::ListDelete);
    // Nothing chosen.
    tree->setCurrentItem(nullptr);
    w.runCommand(CommandId::ListAddSub);
    QCOMPARE(p.texts(), QStringList({"当前选中的已是项级分类。。。请新增下级分类",
                                     "顶级分类，不能修改。。。", "是否真的要删除该类别？",
                                     "顶级分类不能删除。", "请选中一个分类。"}));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ZlEmployeeClass")).toInt(), before);
    // A cancelled or blank name adds and renames nothing.
    p.clear();
    QVERIFY(select(tree, QStringLiteral("仓管")));
    // std::nullopt stands for a cancelled input box. Here, and with the blank name below, only the
    // question is shown, with no save or error message.
    p.inputs = {std::nullopt};
    w.runCommand(CommandId::ListAdd);
    QVERIFY(select(tree, QStringLiteral("仓管")));
    p.inputs = {QStringLiteral("   ")};
    w.runCommand(CommandId::ListEdit);
    QCOMPARE(p.texts(), QStringList({"请输入该级别下不同名称的分类：", "请输入分类名称："}));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ZlEmployeeClass")).toInt(), before);
    QVERIFY(classId(QStringLiteral("ZlEmployeeClass"), QStringLiteral("仓管")) > 0);
}

void TstMasterLists::classWindowPopupFollowsButtons()
{
    // The operator may not add sub-classes of goods.
    const int module =
        scalar(QStringLiteral("SELECT MainKey FROM ZlFunModule WHERE ModuleEnName = 'mmSpClass'"))
            .toInt();
    QVERIFY(module > 0);
    Db::exec(dm().ADOCon(),
             QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName,"
                            " ModuleChName, IfForm, CanPop) VALUES ('admin', ?, ?, 'btnAddSub',"
                            " '新建下级', 0, 0)"),
             {module + 1, module});
    ScriptedPrompter p;
    TfrmZlSpInfoClass w(testServices());
    w.show();
    QVERIFY(!w.button(CommandId::ListAddSub)->isEnabled());
    QVERIFY(w.button(CommandId::ListAdd)->isEnabled());
    // A hidden button's item rests too.
    w.setButtonVisible(CommandId::ListEdit, false);
    // The signal is emitted by hand. The menu's enabled states are refreshed on it without a popup
    // being shown, and N2 and N3 are expected to follow the disabled and hidden buttons.
    emit w.treeMenu()->aboutToShow();
    auto item = [&w](const char *name) {
        return w.treeMenu()->findChild<QAction *>(QString::fromLatin1(name));
    };
    QVERIFY(item("N1")->isEnabled());
    QVERIFY(!item("N2")->isEnabled());
    QVERIFY(!item("N3")->isEnabled());
    QVERIFY(item("N4")->isEnabled());
    QVERIFY(item("N6")->isEnabled());
    // Even triggered, the refused items do nothing.
    QVERIFY(select(w.tvClass(), QStringLiteral("连衣裙")));
    // Triggering the refused items shows no prompt at all, and runCommand reports false for both
    // commands.
    item("N2")->trigger();
    item("N3")->trigger();
    QVERIFY(p.shown.isEmpty());
    QVERIFY(!w.runCommand(CommandId::ListAddSub));
    QVERIFY(!w.runCommand(CommandId::ListEdit));
    // The others run their commands.
    p.inputs = {QStringLiteral("半身裙")};
    item("N1")->trigger();
    QCOMPARE(parentOf(QStringLiteral("ZlSpClass"), QStringLiteral("半身裙")),
             classId(QStringLiteral("ZlSpClass"), QStringLiteral("女装")));
    QVERIFY(select(w.tvClass(), QStringLiteral("半身裙")));
    p.clear();
    item("N4")->trigger(); // no answer: no
    QCOMPARE(p.texts(), QStringList{QStringLiteral("是否真的要删除该类别？")});
    // The class is renamed behind the window's back. Only the refresh item N6 makes the new name
    // appear in the tree.
    Db::exec(dm().ADOCon(),
             QStringLiteral("UPDATE ZlSpClass SET ClassName = '短裙' WHERE ClassName = '半身裙'"));
    item("N6")->trigger();
    QVERIFY(findNode(w.tvClass(), QStringLiteral("短裙")));
    QVERIFY(!findNode(w.tvClass(), QStringLiteral("半身裙")));
}

void TstMasterLists::classWindowOnEngine_data()
{
    // One data row per database engine, each carrying an int "engine" column.
    TestDb::addEngineColumn();
    TestDb::addEngineRows();
}

void TstMasterLists::classWindowOnEngine()
{
    QFETCH(int, engine);
    // The demonstration connection is closed so the scratch database can open under the same
    // connection name. dm() then works on the scratch copy for the rest of the test.
    dm().close();
    TestDb::Scratch s(Engine(engine), Tdm::ConnectionName, TestDb::Content::DemoShop);
    ScriptedPrompter p;
    TfrmZlSpInfoClass w(testServices());
    w.show();
    QTreeWidget *tree = w.tvClass();
    QVERIFY(findNode(tree, QStringLiteral("牛仔裤")));
    QVERIFY(select(tree, QStringLiteral("男装")));
    // The single quote in the name must be stored and found again on each engine; the later rename
    // shows the class can also be selected and changed.
    p.inputs = {QStringLiteral("O'Neil 系列")};
    w.runCommand(CommandId::ListAddSub);
    QVERIFY(select(tree, QStringLiteral("O'Neil 系列")));
    QCOMPARE(findNode(tree, QStringLiteral("O'Neil 系列"))->parent()->text(0),
             QStringLiteral("男装"));
    p.inputs = {QStringLiteral("休闲")};
    w.runCommand(CommandId::ListEdit);
    // 牛仔裤 is referenced by goods, so its deletion gives the in-use refusal (the sixth expected
    // message).
    QVERIFY(select(tree, QStringLiteral("牛仔裤")));
    p.answers = {true};
    w.runCommand(CommandId::ListDelete);
    QVERIFY(select(tree, QStringLiteral("休闲")));
    p.answers = {true};
    w.runCommand(CommandId::ListDelete);
    QCOMPARE(p.texts(),
             QStringList({"请输入该级别下不同名称的分类：", "保存成功。", "请输入分类名称：",
                          "修改成功", "是否真的要删除该类别？",
                          "该类别已经被相关的资料表引用，请删除相关的资料。",
                          "是否真的要删除该类别？", "删除成功。"}));
    // One class was added and then deleted, and one refused, so the count is back to the scratch
    // set's starting 8.
    QCOMPARE(Db::scalar(s.db(), QStringLiteral("SELECT COUNT(*) FROM ZlSpClass")).toInt(), 8);
}

// ---------------------------------------------------------------------------------------------
// Class picker

void TstMasterLists::classSelectPicks_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("picked");

    // `how` names the way the pick is made: the pick button, the Return key, a double click, or
    // the close button, which picks nothing.
    QTest::newRow("button") << "btnYes" << true;
    QTest::newRow("enter") << "enter" << true;
    QTest::newRow("double click") << "double" << true;
    QTest::newRow("close") << "btnNo" << false;
}

void TstMasterLists::classSelectPicks()
{
    QFETCH(QString, how);
    QFETCH(bool, picked);

    ScriptedPrompter p;
    TfrmClassSelect d(testServices());
    whileModal(d, [&d, how] {
        QCOMPARE(d.windowTitle(), QStringLiteral("类别选择"));
        QCOMPARE(d.btnYes()->text(), QStringLiteral("选入分类"));
        QCOMPARE(d.btnNo()->text(), QStringLiteral("关闭(&C)"));
        QCOMPARE(d.BitBtn1()->text(), QStringLiteral("新增顶级分类"));
        QCOMPARE(d.BitBtn2()->text(), QStringLiteral("新增下级分类"));
        QTreeWidget *tree = d.TreeView1();
        QVERIFY(select(tree, QStringLiteral("连衣裙")));
        if (how == QLatin1String("btnYes"))
            d.btnYes()->click();
        else if (how == QLatin1String("enter"))
            QTest::keyClick(tree, Qt::Key_Return);
        else if (how == QLatin1String("double"))
            emit tree->itemDoubleClicked(tree->currentItem(), 0);
        else
            d.btnNo()->click();
    });
    // Runs the picker modally on the goods class table; the steps queued above act inside that
    // loop.
    d.ShowMe(QStringLiteral("ZlSpClass"));
    QVERIFY(!d.isVisible());
    QVERIFY(p.shown.isEmpty());
    const int id = classId(QStringLiteral("ZlSpClass"), QStringLiteral("连衣裙"));
    // A pick is returned as the class key, ")" and the name; with key 12 this would read "12)连衣裙".
    // Closing returns an empty string.
    QCOMPARE(d.GetClass(), picked ? QString::number(id) + QStringLiteral(")连衣裙") : QString());
}

void TstMasterLists::classSelectRefusesAndAdds()
{
    ScriptedPrompter p;
    TfrmClassSelect d(testServices());
    whileModal(d, [&d, &p] {
        QTreeWidget *tree = d.TreeView1();
        // The root cannot be picked, nor nothing.
        tree->setCurrentItem(tree->topLevelItem(0));
        d.btnYes()->click();
        tree->setCurrentItem(nullptr);
        d.btnYes()->click();
        // Key_Enter is refused like the pick button, so both Return-style keys lead to the same
        // check.
        QTest::keyClick(tree, Qt::Key_Enter);
        QCOMPARE(p.texts(), QStringList({"顶级分类不能选择。", "请选择。", "请选择。"}));
        for (const ScriptedPrompter::Shown &s : p.shown)
            QCOMPARE(s.title, QStringLiteral("友情提示"));
        // The refusals leave the picker open, so new classes can still be added below.
        QVERIFY(d.isVisible());
        // New classes while picking: a sub-class of the chosen one, a sibling of a top class.
        p.clear();
        QVERIFY(select(tree, QStringLiteral("批发客户")));
        p.inputs = {QStringLiteral("大客户")};
        // BitBtn2 adds below the current class; BitBtn1 adds beside a top class, which puts the
        // new class directly under the root.
        d.BitBtn2()->click();
        QVERIFY(select(tree, QStringLiteral("供应商")));
        p.inputs = {QStringLiteral("加盟店")};
        d.BitBtn1()->click();
        tree->setCurrentItem(tree->topLevelItem(0));
        // With the root current, BitBtn1 is refused with the same message the class windows give
        // for ListAdd on the root.
        d.BitBtn1()->click();
        QCOMPARE(p.texts(), QStringList({"请输入该级别下不同名称的分类：", "保存成功。",
                                         "请输入该级别下不同名称的分类：", "保存成功。",
                                         "当前选中的已是项级分类。。。请新增下级分类"}));
        QCOMPARE(findNode(tree, QStringLiteral("大客户"))->parent()->text(0),
                 QStringLiteral("批发客户"));
        QCOMPARE(findNode(tree, QStringLiteral("加盟店"))->parent(), tree->topLevelItem(0));
        // Pick the new class.
        QVERIFY(select(tree, QStringLiteral("大客户")));
        d.btnYes()->click();
    });
    d.ShowMe(QStringLiteral("ZlCustomClass"));
    const int id = classId(QStringLiteral("ZlCustomClass"), QStringLiteral("大客户"));
    QVERIFY(id > 0);
    QCOMPARE(d.GetClass(), QString::number(id) + QStringLiteral(")大客户"));
}

// ---------------------------------------------------------------------------------------------
// Name lists

void TstMasterLists::groupMaintains_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("addPrompt");
    QTest::addColumn<QString>("changePrompt");

    // The first column is the list kind passed to openList and ShowME; kind 3 is tested with
    // ZlSpKg in groupRefusalsAndErrors.
    QTest::newRow("brands") << 2 << "商品品牌管理" << "ZlSpPinPai" << "SpPinPai" << "新增商品品牌"
                            << "输入新的商品品牌";
    QTest::newRow("in/out kinds") << 4 << "出入库类型管理" << "ZlInOutType" << "ClassName"
                                  << "新增出入库类型" << "输入新的出入库类型";
    QTest::newRow("seasons") << 5 << "商品季节管理" << "ZlJZ" << "JZ" << "新增季节"
                             << "输入新的季节";
    QTest::newRow("units") << 6 << "计量单位管理" << "ZlDW" << "DW" << "新增计量单位"
                           << "输入新的单位";
}

void TstMasterLists::groupMaintains()
{
    QFETCH(int, type);
    QFETCH(QString, caption);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, addPrompt);
    QFETCH(QString, changePrompt);

    // Table and column names come from the data rows above.
    auto count = [&](const QString &name) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column),
                      {name})
            .toInt();
    };
    const int total = scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    QVERIFY(total > 0);
    const QString first =
        scalar(QStringLiteral("SELECT %2 FROM %1 ORDER BY iID").arg(table, column)).toString();

    ScriptedPrompter p;
    TfrmGroup d(testServices());
    // openList fills the dialog without running it modally, so its buttons can be clicked
    // directly.
    QVERIFY(d.openList(type));
    QCOMPARE(d.FTableType(), type);
    QCOMPARE(d.windowTitle(), caption);
    DataGrid *g = d.DBGrid();
    QCOMPARE(g->objectName(), QStringLiteral("DBGrid"));
    QCOMPARE(g->model()->rowCount(), total);
    QVERIFY(g->view()->isColumnHidden(0));
    QCOMPARE(g->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
    QCOMPARE(g->view()->columnWidth(1), 225);
    QCOMPARE(g->model()->value(0, column).toString(), first);

    // Add: trimmed; the new row becomes current.
    p.inputs = {QStringLiteral("  新名称  ")};
    d.btnAdd()->click();
    QCOMPARE(p.shown.size(), 1);
    QCOMPARE(p.shown[0].title, QStringLiteral("新增记录"));
    QCOMPARE(p.shown[0].text, addPrompt);
    QCOMPARE(count(QStringLiteral("新名称")), 1);
    QCOMPARE(g->model()->rowCount(), total + 1);
    QCOMPARE(g->currentValue(column).toString(), QStringLiteral("新名称"));
    // Blank or cancelled: nothing added.
    p.inputs = {QStringLiteral("   "), std::nullopt};
    d.btnAdd()->click();
    d.btnAdd()->click();
    QCOMPARE(g->model()->rowCount(), total + 1);
    // No duplicate check: the same name again is a second row.
    p.inputs = {first};
    d.btnAdd()->click();
    QCOMPARE(count(first), 2);
    QCOMPARE(g->model()->rowCount(), total + 2);

    // Change the current row.
    QVERIFY(g->currentRow() >= 0);
    // The grid is assumed to be in insertion order, so row `total` is the first row added above,
    // not the duplicate after it.
    g->setCurrentRow(total); // "新名称"
    const int id = g->currentValue(QStringLiteral("iID")).toInt();
    p.clear();
    p.inputs = {QStringLiteral(" 改后名称 "), QStringLiteral("  ")};
    d.btnMod()->click();
    QCOMPARE(p.shown.size(), 1);
    QCOMPARE(p.shown[0].title, QStringLiteral("修改记录"));
    QCOMPARE(p.shown[0].text, changePrompt);
    QCOMPARE(count(QStringLiteral("改后名称")), 1);
    QCOMPARE(count(QStringLiteral("新名称")), 0);
    QCOMPARE(g->currentValue(QStringLiteral("iID")).toInt(), id);
    QCOMPARE(g->currentValue(column).toString(), QStringLiteral("改后名称"));
    d.btnMod()->click(); // blank: unchanged
    QCOMPARE(count(QStringLiteral("改后名称")), 1);

    // Delete: asked; no keeps it.
    p.clear();
    p.answers = {false};
    d.btnDel()->click();
    QCOMPARE(p.texts(), QStringList{QStringLiteral("确定要删除吗？")});
    QCOMPARE(p.shown.last().title, QStringLiteral("系统询问"));
    QCOMPARE(count(QStringLiteral("改后名称")), 1);
    p.answers = {true};
    d.btnDel()->click();
    QCOMPARE(count(QStringLiteral("改后名称")), 0);
    // total + 1 remains: two rows were added and one deleted.
    QCOMPARE(g->model()->rowCount(), total + 1);

    // A double click picks the current name and closes; nothing was picked before.
    QVERIFY(d.FClassName().isEmpty());
    g->setCurrentRow(0);
    // Activating a row stores its name and accepts the dialog; the result is checked without any
    // modal loop.
    emit g->rowActivated(0);
    QCOMPARE(d.FClassName(), first);
    QCOMPARE(d.result(), int(QDialog::Accepted));
}

void TstMasterLists::groupRefusalsAndErrors()
{
    ScriptedPrompter p;
    {
        // Only the six kinds exist.
        TfrmGroup d(testServices());
        // Kinds 0 and 7 are outside the range. ShowME with 9 neither shows the dialog nor picks,
        // and the buttons then do nothing and show no prompt.
        QVERIFY(!d.openList(0));
        QVERIFY(!d.openList(7));
        d.ShowME(9);
        QVERIFY(!d.isVisible());
        QVERIFY(d.FClassName().isEmpty());
        d.btnAddClick();
        d.btnModClick();
        d.btnDelClick();
        QVERIFY(p.shown.isEmpty());
    }
    {
        // A database refusal is shown with its own text; the list stays open as it was.
        TfrmGroup d(testServices());
        QVERIFY(d.openList(3));
        const int rows = d.DBGrid()->model()->rowCount();
        d.DBGrid()->setCurrentRow(1);
        // Two inputs that the database refuses: the first is used by the add, the second by the
        // change. Each refusal comes back as an error prompt with the database's own text.
        p.inputs = {QString(51, QLatin1Char('x')), QString(51, QLatin1Char('y'))};
        d.btnAddClick();
        QCOMPARE(p.shown.last().title, QStringLiteral("错误提示"));
        QVERIFY(!p.lastText().isEmpty());
        QCOMPARE(p.shown.last().kind, Prompter::Kind::Error);
        d.btnModClick();
        QCOMPARE(p.shown.last().title, QStringLiteral("错误提示"));
        QCOMPARE(d.DBGrid()->model()->rowCount(), rows);
        // After both refusals the row count, the current row and the open model are unchanged.
        QCOMPARE(d.DBGrid()->currentRow(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ZlSpKg")).toInt(), rows);
        QVERIFY(d.DBGrid()->model()->isOpen());
    }
    {
        // An empty list: nothing to change or delete, nothing to pick.
        Db::exec(dm().ADOCon(), QStringLiteral("DELETE FROM ZlDW"));
        p.clear();
        TfrmGroup d(testServices());
        QVERIFY(d.openList(6));
        QCOMPARE(d.DBGrid()->model()->rowCount(), 0);
        d.btnModClick();
        d.btnDelClick();
        d.DBGridDblClick();
        QVERIFY(p.shown.isEmpty());
        QVERIFY(d.FClassName().isEmpty());
        // Nothing accepted the dialog, so its result stays Rejected.
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }
}

void TstMasterLists::groupShowMEPicks_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("double click picks") << true;
    QTest::newRow("close picks nothing") << false;
}

void TstMasterLists::groupShowMEPicks()
{
    QFETCH(bool, doubleClick);
    ScriptedPrompter p;
    TfrmGroup d(testServices());
    whileModal(d, [&d, doubleClick] {
        QCOMPARE(d.windowTitle(), QStringLiteral("商品季节管理"));
        QCOMPARE(d.btnAdd()->text(), QStringLiteral("新增(&A)"));
        QCOMPARE(d.btnMod()->text(), QStringLiteral("修改(&M)"));
        QCOMPARE(d.btnDel()->text(), QStringLiteral("删除(&D)"));
        QCOMPARE(d.btnClose()->text(), QStringLiteral("关闭(&C)"));
        DataGrid *g = d.DBGrid();
        g->setCurrentRow(3);
        if (doubleClick)
            emit g->view()->doubleClicked(g->model()->index(3, 1));
        else
            d.btnClose()->click();
    });
    d.ShowME(5);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.FTableType(), 5);
    QCOMPARE(d.FClassName(), doubleClick ? QStringLiteral("冬季") : QString());
    QVERIFY(!d.DBGrid()->model()->isOpen());
}

QTEST_MAIN(TstMasterLists)
#include "tst_masterlists.moc"
