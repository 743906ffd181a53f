// The class-tree routines on a real tree widget, on both engines: loading, adding beside and
// under, renaming, deleting with its refusals, and a table whose parent row is missing.
#include "testservices.h"
#include "core/app/appstate.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/common/classtree.h"

#include <QTest>
#include <QTreeWidget>

namespace {

// Returns the first of the nodes that findItems reports with exactly this caption, or null when
// there is none; the tests rely on captions being unique in the demo data, so a duplicate caption
// would quietly pick one of them.
QTreeWidgetItem *findNode(QTreeWidget &tree, const QString &text)
{
    // MatchRecursive is needed because every class sits below the single root item; without it
    // only the root's own row would be searched.
    const auto found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Paths "女装/连衣裙" of every node under the root, in tree order.
QStringList paths(QTreeWidget &tree)
{
    QStringList out;
    // The walker is a std::function so the lambda can call itself, and it captures both out and
    // itself by reference.
    std::function<void(QTreeWidgetItem *, const QString &)> walk =
        [&](QTreeWidgetItem *item, const QString &prefix) {
            for (int i = 0; i < item->childCount(); ++i) {
                const QString p = prefix + item->child(i)->text(0);
                out << p;
                // The prefix passed down ends in '/', so 长裙 under 连衣裙 under 女装 comes out as
                // "女装/连衣裙/长裙"; a parent is appended before its children, giving depth-first order.
                walk(item->child(i), p + QLatin1Char('/'));
            }
        };
    // Only the first top-level item is walked and its own caption is left out, so its children
    // become the top-level paths such as "女装".
    walk(tree.topLevelItem(0), QString());
    return out;
}

} // namespace

// Each slot drives the ClassTree routines on a plain QTreeWidget against a scratch database, while
// a ScriptedPrompter records every message shown and supplies answers from its inputs list.
class TstClassTree : public QObject
{
    Q_OBJECT

private slots:
    // Adds the engine column that loadAndEdit fetches, with rows per engine; loadAndEdit_data
    // reuses it so that test runs on each engine.
    void engines_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void loadAndEdit_data() { engines_data(); }
    void loadAndEdit();
    void refusals();
    void missingParentStopsLoading();
};

void TstClassTree::loadAndEdit()
{
    QFETCH(int, engine);
    TestDb::Scratch s(Engine(engine), Tdm::ConnectionName, TestDb::Content::DemoShop);
    ScriptedPrompter p;
    QTreeWidget tree;
    const QString table = QStringLiteral("ZlSpClass");
    // The root caption and the current item are checked before any edit, because every add, modify
    // and delete call acts on the tree's current item.
    QVERIFY(ClassTree::LoadClassTree(testSession(), table, &tree));
    QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("所有类别"));
    QCOMPARE(tree.currentItem(), tree.topLevelItem(0));
    // mid(0, 4) checks only the first four paths, so later demo classes can change without
    // breaking this; depth-first order puts a class's children right after it.
    QCOMPARE(paths(tree).mid(0, 4), QStringList({"女装", "女装/连衣裙", "女装/T恤", "女装/外套"}));

    // Under the selected class, then beside it.
    tree.setCurrentItem(findNode(tree, QStringLiteral("连衣裙")));
    // The blanks around the answer are absent from the path checked next, so the name is trimmed
    // before the class is added.
    p.inputs = {QStringLiteral(" 长裙 ")};
    ClassTree::AddSubClass(testSession(), table, &tree);
    QCOMPARE(p.lastText(), QStringLiteral("保存成功。"));
    QVERIFY(paths(tree).contains(QStringLiteral("女装/连衣裙/长裙")));
    tree.setCurrentItem(findNode(tree, QStringLiteral("男装")));
    p.inputs = {QStringLiteral("中性")};
    ClassTree::AddSameLevelClass(testSession(), table, &tree);
    QVERIFY(paths(tree).contains(QStringLiteral("中性")));
    // A blank answer adds nothing.
    const int before = int(paths(tree).size());
    // Clearing first leaves texts() with only this attempt's prompt; a single entry shows that no
    // saved message followed the blank answer.
    p.clear();
    tree.setCurrentItem(findNode(tree, QStringLiteral("男装")));
    p.inputs = {QStringLiteral("   ")};
    ClassTree::AddSubClass(testSession(), table, &tree);
    QCOMPARE(int(paths(tree).size()), before);
    QCOMPARE(p.texts(), QStringList{QStringLiteral("请输入该级别下不同名称的分类：")});

    // Renaming keeps the place in the tree; quotes are kept as typed.
    tree.setCurrentItem(findNode(tree, QStringLiteral("中性")));
    // The path check below finds the new name at the top level where 中性 stood, with the single
    // quote carried through the update unchanged.
    p.inputs = {QStringLiteral("O'Neil 系列")};
    ClassTree::ModifyClass(testSession(), table, &tree);
    QCOMPARE(p.lastText(), QStringLiteral("修改成功"));
    QVERIFY(paths(tree).contains(QStringLiteral("O'Neil 系列")));

    // Delete: children first, then classes used by goods are kept, an unused leaf goes.
    tree.setCurrentItem(findNode(tree, QStringLiteral("女装")));
    // 女装 still has children, so it is refused on that ground before any reference to it in
    // ZlSpInfo is looked at.
    ClassTree::DeleteClass(testSession(), table, QStringLiteral("ZlSpInfo"), &tree);
    QCOMPARE(p.lastText(), QStringLiteral("该类别下有子类，请删除子类再删除该类别。"));
    // 衬衫 has no children but is referenced by goods in ZlSpInfo, so the reference refusal is
    // reached.
    tree.setCurrentItem(findNode(tree, QStringLiteral("衬衫")));
    ClassTree::DeleteClass(testSession(), table, QStringLiteral("ZlSpInfo"), &tree);
    QCOMPARE(p.lastText(), QStringLiteral("该类别已经被相关的资料表引用，请删除相关的资料。"));
    // 长裙 was added by this test and has neither children nor goods, so it is the one delete that
    // succeeds.
    tree.setCurrentItem(findNode(tree, QStringLiteral("长裙")));
    ClassTree::DeleteClass(testSession(), table, QStringLiteral("ZlSpInfo"), &tree);
    QCOMPARE(p.lastText(), QStringLiteral("删除成功。"));
    QVERIFY(!paths(tree).contains(QStringLiteral("女装/连衣裙/长裙")));
}

// With no selection every command refuses; with the root selected, the same-level add, modify and
// delete refuse; the single comparison below checks all seven messages in call order.
void TstClassTree::refusals()
{
    TestDb::Scratch s(Engine::SQLite, Tdm::ConnectionName, TestDb::Content::AccountSet);
    ScriptedPrompter p;
    QTreeWidget tree;
    const QString table = QStringLiteral("ZlCustomClass");
    QVERIFY(ClassTree::LoadClassTree(testSession(), table, &tree));
    // Clearing the selection matters because loading makes the root current.
    tree.setCurrentItem(nullptr);
    ClassTree::AddSameLevelClass(testSession(), table, &tree);
    ClassTree::AddSubClass(testSession(), table, &tree);
    ClassTree::ModifyClass(testSession(), table, &tree);
    ClassTree::DeleteClass(testSession(), table, QStringLiteral("ZlCustom"), &tree);
    // AddSubClass is left out here because adding under the root is allowed; it is tried below
    // with an answer.
    tree.setCurrentItem(tree.topLevelItem(0));
    ClassTree::AddSameLevelClass(testSession(), table, &tree);
    ClassTree::ModifyClass(testSession(), table, &tree);
    ClassTree::DeleteClass(testSession(), table, QStringLiteral("ZlCustom"), &tree);
    QCOMPARE(p.texts(), QStringList({"请选中一个同级的分类。", "请选中一个分类。",
                                     "请选择一个要修改的分类", "请选中一个待删除的分类。",
                                     "当前选中的已是项级分类。。。请新增下级分类",
                                     "顶级分类，不能修改。。。", "顶级分类不能删除。"}));
    for (const ScriptedPrompter::Shown &m : p.shown)
        QCOMPARE(m.title, QStringLiteral("友情提示"));
    // Adding under the root makes a top-level class.
    p.inputs = {QStringLiteral("批发客户")};
    ClassTree::AddSubClass(testSession(), table, &tree);
    // ParentID 0 marks a top-level class, the same 0 given to 'A' in the next test; the query has
    // no WHERE, so it reads whichever row the table returns first.
    QCOMPARE(Db::scalar(s.db(), QStringLiteral("SELECT ParentID FROM ZlCustomClass")).toInt(), 0);
}

void TstClassTree::missingParentStopsLoading()
{
    TestDb::Scratch s(Engine::SQLite, Tdm::ConnectionName, TestDb::Content::AccountSet);
    // Rows are written straight into the table so that some carry parent ids, 99 and 999, that no
    // row has, which the class windows never produce.
    Db::exec(s.db(), QStringLiteral("INSERT INTO ZlEmployeeClass (ParentID, ClassName) VALUES (0, 'A')"));
    Db::exec(s.db(), QStringLiteral("INSERT INTO ZlEmployeeClass (ParentID, ClassName) VALUES (99, 'lost')"));
    Db::exec(s.db(), QStringLiteral("INSERT INTO ZlEmployeeClass (ParentID, ClassName) VALUES (999, 'later')"));
    ScriptedPrompter p;
    QTreeWidget tree;
    // Loading reports failure through its return value as well as through the error message.
    QVERIFY(!ClassTree::LoadClassTree(testSession(), QStringLiteral("ZlEmployeeClass"), &tree));
    // 'later' also lacks its parent, yet only one error appears, so loading stops at the first gap
    // instead of reporting each one.
    QCOMPARE(p.shown.size(), 1);
    QCOMPARE(p.shown[0].title, QStringLiteral("错误提示"));
    // Only 'A' reached the tree, so nothing from the failing row on was added, while what was
    // built before it stays.
    QCOMPARE(paths(tree), QStringList{QStringLiteral("A")});
}

QTEST_MAIN(TstClassTree)
#include "tst_classtree.moc"
