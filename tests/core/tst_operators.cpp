// Operators and their rights: only the administrator adds, deletes and grants; a refused change
// writes nothing; passwords and recovery answers are stored as hashes.
#include "core/app/operators.h"
#include "core/app/credentials.h"
#include "core/app/rights.h"
#include "core/data/database.h"
#include "core/util/passwordhash.h"
#include "testdb.h"

#include <QTest>

namespace {

const QString Admin = QStringLiteral("admin");
const QString Clerk = QStringLiteral("clerk");

// Builds an entry whose password "pw1", question and answer "0101" are fixed, so only code and
// name differ between operators; two entries given the same name collide on the name check, which
// the "same name" row relies on.
Operators::Entry entry(const QString &code, const QString &name)
{
    return {code, name, QStringLiteral("pw1"), true, QStringLiteral("我的生日是多少"),
            QStringLiteral("0101"), QStringLiteral("note")};
}

// Every right of every operator, as text: what a refused change must leave alone.
QString rightsSnapshot(const QSqlDatabase &db)
{
    // Right rows come first, then user rows, and each query is sorted, so two snapshots are equal
    // only when the stored rows are the same, whatever order the database returns them in. A right
    // row such as clerk, key 5, CanPop 0 reads "clerk:5=0;".
    QString out;
    auto q = Db::exec(db, QStringLiteral("SELECT UserCode, MainKey, CanPop FROM ZlUserModule"
                                         " ORDER BY UserCode, MainKey"));
    while (q.next())
        out += q.value(0).toString() + QLatin1Char(':') + q.value(1).toString() + QLatin1Char('=')
               + q.value(2).toString() + QLatin1Char(';');
    // The stored password column is included, so a refused change that still rehashed or rewrote
    // the password would show up as a difference.
    auto u = Db::exec(db, QStringLiteral("SELECT UserCode, UserName, UseState, UserPassWord"
                                         " FROM ZlUserInfo ORDER BY UserCode"));
    while (u.next())
        out += u.value(0).toString() + u.value(1).toString() + u.value(2).toString()
               + u.value(3).toString() + QLatin1Char(';');
    return out;
}

// Maps every catalogue key to true, as a select-all would send. Because every key comes from
// ZlFunModule, a refusal of this map can only come from who acts or who is targeted, never from an
// unknown key.
QHash<int, bool> everything(const QSqlDatabase &db)
{
    QHash<int, bool> all;
    auto q = Db::exec(db, QStringLiteral("SELECT MainKey FROM ZlFunModule"));
    while (q.next())
        all.insert(q.value(0).toInt(), true);
    return all;
}

} // namespace

// Every test function runs once per engine row that initTestCase_data adds, and each reads the
// engine with QFETCH_GLOBAL.
class TstOperators : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    // Adding or changing an operator hashes the password and the answer, so the cost is lowered
    // once, before any test function runs, to keep the many adds fast.
    void initTestCase() { TestDb::useMinimumHashCost(); }
    void refusedChangesWriteNothing_data();
    void refusedChangesWriteNothing();
    void newOperatorHasNoRights();
    void saveRightsIsWholeAndChecked();
    void passwordsAndAnswersHashed();
    void deleteTakesRights();
};

// Each row gives the acting operator, an action tag that the test dispatches on, the target code
// and the exact refusal text expected.
void TstOperators::refusedChangesWriteNothing_data()
{
    QTest::addColumn<QString>("acting");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("refusal");
    // A clerk granting himself everything (what "全选" then "保存权限" would send).
    QTest::newRow("clerk grants himself") << Clerk << "rights" << Clerk
                                          << Operators::notAdminSaveText();
    QTest::newRow("clerk grants another") << Clerk << "rights" << "other"
                                          << Operators::notAdminSaveText();
    // Only exactly "admin" is the administrator when logged in.
    QTest::newRow("ADMIN spelled otherwise") << "ADMIN" << "rights" << Clerk
                                             << Operators::notAdminSaveText();
    // Even when the administrator acts, a target spelled "Admin" still names the built-in account,
    // whose rights cannot be saved.
    QTest::newRow("admin restricts admin") << Admin << "rights" << "Admin"
                                           << Operators::adminRightsText();
    QTest::newRow("clerk adds") << Clerk << "add" << "new1" << Operators::notAdminAddText();
    QTest::newRow("clerk deletes") << Clerk << "delete" << "other"
                                   << Operators::notAdminDeleteText();
    // Deleting "ADMIN" hits the same built-in account, so the match on the target does not depend
    // on case.
    QTest::newRow("admin deletes admin") << Admin << "delete" << "ADMIN"
                                         << QStringLiteral("系统内置的管理员帐号不能删除。");
    QTest::newRow("clerk changes another") << Clerk << "change" << "other"
                                           << QStringLiteral("您不是系统管理员，不能修改其它操作员信息。");
    QTest::newRow("admin stops admin") << Admin << "stop" << Admin
                                       << QStringLiteral("系统内置帐号，不能停用。");
    QTest::newRow("builtin code") << Admin << "add" << "Admin"
                                  << QStringLiteral("该用户为系统内置帐户，不能添加，请重新输入。");
    // "CLERK" collides with the seeded "clerk": duplicate codes are found without regard to case.
    QTest::newRow("same code other case") << Admin << "add" << "CLERK"
                                          << QStringLiteral("系统已存在相同的用户编码，请重新输入。");
    // A fresh code, but the name already held by clerk.
    QTest::newRow("same name") << Admin << "addSameName" << "new2"
                               << QStringLiteral("系统已存在相同的用户名称，请重新输入。");
    // Renames clerk to the name that other already holds.
    QTest::newRow("rename to a taken name") << Admin << "renameTaken" << Clerk
                                            << QStringLiteral("系统已存在相同的用户名称，请重新输入。");
}

// Seeds clerk and other through the administrator, snapshots the data, then runs one action. It
// expects the exact refusal text and a snapshot identical to the one taken before.
void TstOperators::refusedChangesWriteNothing()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, acting);
    QFETCH(QString, action);
    QFETCH(QString, target);
    QFETCH(QString, refusal);
    TestDb::Scratch s(Engine(engine), QStringLiteral("oprefuse"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    // Both seeding adds must succeed, otherwise the refusal would be checked against a half-seeded
    // database.
    QCOMPARE(Operators::add(db, Admin, entry(Clerk, QStringLiteral("店员"))), QString());
    QCOMPARE(Operators::add(db, Admin, entry(QStringLiteral("other"), QStringLiteral("另一个"))),
             QString());
    // Taken after seeding, so only writes made by the refused action can change it.
    const QString before = rightsSnapshot(db);

    // An unknown action tag leaves result empty, and that fails the compare against a non-empty
    // refusal.
    QString result;
    if (action == QLatin1String("rights"))
        result = Operators::saveRights(db, acting, target, everything(db));
    else if (action == QLatin1String("add"))
        result = Operators::add(db, acting, entry(target, QStringLiteral("新人")));
    else if (action == QLatin1String("addSameName"))
        result = Operators::add(db, acting, entry(target, QStringLiteral("店员")));
    else if (action == QLatin1String("delete"))
        result = Operators::remove(db, acting, target);
    else if (action == QLatin1String("change"))
        result = Operators::change(db, acting, entry(target, QStringLiteral("改名")));
    else if (action == QLatin1String("renameTaken"))
        result = Operators::change(db, acting, entry(target, QStringLiteral("另一个")));
    else if (action == QLatin1String("stop")) {
        Operators::Entry e = entry(target, QStringLiteral("超级管理员"));
        // Stopping is sent as a change with inUse false; the new name does not matter, since the
        // refusal is expected anyway.
        e.inUse = false;
        result = Operators::change(db, acting, e);
    }
    QCOMPARE(result, refusal);
    QCOMPARE(rightsSnapshot(db), before);
    // And the clerk's menu stays shut.
    QVERIFY(!Rights::menuAllowed(Rights::menuRights(db, Clerk), QStringLiteral("mmCKJH")));
}

// A newly added operator gets a node for every catalogue module, none of them allowed, while every
// node of the administrator is allowed.
void TstOperators::newOperatorHasNoRights()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("opnew"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    QCOMPARE(Operators::add(db, Admin, entry(Clerk, QStringLiteral("店员"))), QString());
    const QList<Operators::RightNode> nodes = Operators::rights(db, Clerk);
    // The node count equals the ZlFunModule count, so rights lists the whole catalogue and not
    // only the ZlUserModule rows that are stored.
    QCOMPARE(nodes.size(), Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ZlFunModule")).toInt());
    for (const Operators::RightNode &n : nodes)
        QVERIFY2(!n.allowed, qPrintable(n.component));
    const Rights::RightRows menu = Rights::menuRights(db, Clerk);
    QVERIFY(!Rights::menuAllowed(menu, QStringLiteral("mmCKJH")));
    QVERIFY(!Rights::menuAllowed(menu, QStringLiteral("mmOperMan")));
    // The administrator's tree is all allowed.
    for (const Operators::RightNode &n : Operators::rights(db, Admin))
        QVERIFY2(n.allowed, qPrintable(n.component));
}

void TstOperators::saveRightsIsWholeAndChecked()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("opsave"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    QCOMPARE(Operators::add(db, Admin, entry(Clerk, QStringLiteral("店员"))), QString());
    // The key is looked up by ModuleEnName instead of being written out, so the test holds
    // whatever key the catalogue assigns.
    const int ckjh = Db::scalar(db, QStringLiteral("SELECT MainKey FROM ZlFunModule"
                                                   " WHERE ModuleEnName = 'mmCKJH'")).toInt();
    // A lost row is completed by the save.
    Db::exec(db, QStringLiteral("DELETE FROM ZlUserModule WHERE UserCode = ? AND MainKey = ?"),
             {Clerk, ckjh});

    // A key the catalogue does not know refuses the whole save: nothing is written.
    QHash<int, bool> bad{{ckjh, true}, {987654, true}};
    // This snapshot already lacks the deleted row; a rejected save that completed it anyway would
    // change the snapshot.
    const QString before = rightsSnapshot(db);
    // 987654 is absent from the catalogue; keys are checked before any write, so the non-empty
    // refusal comes with no change at all.
    QVERIFY(!Operators::saveRights(db, Admin, Clerk, bad).isEmpty());
    QCOMPARE(rightsSnapshot(db), before);

    // Keys left out of the map are saved as not allowed, which is why mmSXCH stays shut and the
    // sum below is 1.
    QCOMPARE(Operators::saveRights(db, Admin, Clerk, {{ckjh, true}}), QString());
    const Rights::RightRows menu = Rights::menuRights(db, Clerk);
    QVERIFY(Rights::menuAllowed(menu, QStringLiteral("mmCKJH")));
    QVERIFY(!Rights::menuAllowed(menu, QStringLiteral("mmSXCH")));
    // One row per catalogue module after the save: the row deleted above was written back.
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ZlUserModule WHERE UserCode = ?"),
                        {Clerk}).toInt(),
             Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ZlFunModule")).toInt());
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT SUM(CanPop) FROM ZlUserModule WHERE UserCode = ?"),
                        {Clerk}).toInt(), 1);

    // A failure in the middle leaves the earlier rights as they were.
    Db::exec(db, QStringLiteral("ALTER TABLE ZlUserModule RENAME COLUMN CanPop TO CanPopGone"));
    QVERIFY_THROWS_EXCEPTION(DbError, Operators::saveRights(db, Admin, Clerk, everything(db)));
    Db::exec(db, QStringLiteral("ALTER TABLE ZlUserModule RENAME COLUMN CanPopGone TO CanPop"));
    // The sum is still 1 after the rename back, so the failed select-all save was not left partly
    // applied.
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT SUM(CanPop) FROM ZlUserModule WHERE UserCode = ?"),
                        {Clerk}).toInt(), 1);
}

void TstOperators::passwordsAndAnswersHashed()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("ophash"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    QCOMPARE(Operators::add(db, Admin, entry(Clerk, QStringLiteral("店员"))), QString());
    // Reads the raw stored password and UserDaan columns for clerk, to compare them before and
    // after a change.
    auto stored = [&] {
        auto q = Db::exec(db, QStringLiteral("SELECT UserPassWord, UserDaan FROM ZlUserInfo"
                                             " WHERE UserCode = ?"), {Clerk});
        q.next();
        return std::make_pair(q.value(0).toString(), q.value(1).toString());
    };
    const auto [pw, answer] = stored();
    // The stored value is not the plain text, yet it verifies against it.
    QVERIFY(pw != QLatin1String("pw1") && PasswordHash::verify(pw, QStringLiteral("pw1")));
    QVERIFY(answer != QLatin1String("0101") && PasswordHash::verify(answer, QStringLiteral("0101")));
    QVERIFY(Credentials::recoveryMatches(db, Clerk, QStringLiteral("我的生日是多少"),
                                         QStringLiteral("0101")));

    // Empty password, question and answer keep what is stored; the clerk changes himself.
    Operators::Entry keep = entry(Clerk, QStringLiteral("店员甲"));
    // An empty password, question and answer mean "keep the stored ones". Clerk changes his own
    // record here, which is allowed, unlike the "clerk changes another" row.
    keep.password.clear();
    keep.question.clear();
    keep.answer.clear();
    QCOMPARE(Operators::change(db, Clerk, keep), QString());
    // Both stored strings are unchanged; only the name was updated.
    QCOMPARE(stored(), std::make_pair(pw, answer));
    QCOMPARE(Operators::find(db, Clerk)->name, QStringLiteral("店员甲"));

    Operators::Entry fresh = keep;
    fresh.password = QStringLiteral("new.pw");
    // The administrator may set another operator's password; afterwards the old one no longer
    // checks.
    QCOMPARE(Operators::change(db, Admin, fresh), QString());
    QVERIFY(Credentials::checkPassword(db, Clerk, QStringLiteral("new.pw")));
    QVERIFY(!Credentials::checkPassword(db, Clerk, QStringLiteral("pw1")));
}

// Deleting an operator also removes his ZlUserModule rows, and adding the same code again succeeds
// afterwards.
void TstOperators::deleteTakesRights()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("opdel"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    QCOMPARE(Operators::add(db, Admin, entry(Clerk, QStringLiteral("店员"))), QString());
    QCOMPARE(Operators::remove(db, Admin, Clerk), QString());
    QVERIFY(!Operators::find(db, Clerk));
    QCOMPARE(Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ZlUserModule WHERE UserCode = ?"),
                        {Clerk}).toInt(), 0);
    // The code is free again.
    QCOMPARE(Operators::add(db, Admin, entry(Clerk, QStringLiteral("店员"))), QString());
}

// Runs the tests without a GUI application object, since only the database and hashing are
// exercised.
QTEST_GUILESS_MAIN(TstOperators)
#include "tst_operators.moc"
