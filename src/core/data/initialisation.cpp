/*
 * Decides which parts of an account set may be emptied together and empties them. makeGroups
 * builds the group list once, and groups() keeps it in a static. countStatements and
 * deleteStatements turn the names in that list into SQL text, so no other name ever reaches a
 * statement. refusal counts the rows of every referring table that the run does not also empty.
 * run takes its lock before that check, so the counts stay true until the deletes commit.
 */
#include "initialisation.h"

#include "core/bills/billkinds.h"
#include "core/data/database.h"

#include <QHash>
#include <QSet>

namespace Initialisation {
namespace {

// run compares a group's key with this one to also reset the bank balances.
const QString Bills = QStringLiteral("bills");

// Every kind's lines and header, the opening balances and the stock.
QStringList billTables()
{
    QStringList out;
    // Each kind gives its lines before its header, and Group::tables is emptied in that order.
    for (const BillKindInfo &k : BillKinds::all())
        out << QLatin1String(k.lines) << QLatin1String(k.header);
    return out << QLatin1String(OpeningTable) << QStringLiteral("StockInfo");
}

QList<Group> makeGroups()
{
    const QStringList bills = billTables();
    // When billsReferToIt is set, every bill table joins usedBy. Emptying ZlSpColor is then
    // refused while any bill row exists, unless Bills is chosen in the same run.
    auto master = [&bills](const char *key, const char *description, QStringList tables,
                           QStringList usedBy, bool billsReferToIt) {
        if (billsReferToIt)
            usedBy += bills;
        return Group{QString::fromLatin1(key), QString::fromUtf8(description), tables, usedBy};
    };
    const QString goods = QStringLiteral("ZlSpInfo");
    return {
        {Bills, QStringLiteral("清空所有单据（含明细）、库存、期初账款，银行帐户余额回到期初"),
         bills, {}},
        master("ZlEmployeeClass", "清空职员分类表", {QStringLiteral("ZlEmployeeClass")},
               {QStringLiteral("ZlEmployee")}, false),
        master("ZlCustomClass", "清空往来单位分类表", {QStringLiteral("ZlCustomClass")},
               {QStringLiteral("ZlCustom")}, false),
        master("ZlSpClass", "清空商品分类表", {QStringLiteral("ZlSpClass")}, {goods}, false),
        master("ZlSpColor", "清空商品颜色表", {QStringLiteral("ZlSpColor")},
               {QStringLiteral("ZlSpInfo_2")}, true),
        master("ZlSize", "清空商品尺码表", {QStringLiteral("ZlSize")},
               {QStringLiteral("ZlSpInfo_2")}, true),
        master("ZlJZ", "清空商品季节表", {QStringLiteral("ZlJZ")}, {goods}, false),
        master("ZlSpKg", "清空商品规格表", {QStringLiteral("ZlSpKg")}, {goods}, false),
        master("ZlSpPinPai", "清空商品品牌表", {QStringLiteral("ZlSpPinPai")}, {goods}, false),
        master("ZlCKInfo", "清空仓库信息表", {QStringLiteral("ZlCKInfo")}, {}, true),
        master("ZlEmployee", "清空职员信息表", {QStringLiteral("ZlEmployee")}, {}, true),
        master("ZlCustom", "清空往来单位表", {QStringLiteral("ZlCustom")}, {}, true),
        master("ZlSpInfo", "清空商品资料表（含颜色尺码条码）",
               {QStringLiteral("ZlSpInfo_2"), QStringLiteral("ZlSpInfo")}, {}, true),
        master("ZlFeeClass", "清空费用项目类别表", {QStringLiteral("ZlFeeClass")}, {}, true),
        master("ZlBank", "清空银行帐户信息表", {QStringLiteral("ZlBank")}, {}, true),
    };
}

// Every table name that can reach SQL text, from the lists above.
QHash<QString, QString> countStatements()
{
    QHash<QString, QString> out;
    // Holds every table refusal may count, keyed by name, so a table listed by several groups gets
    // one statement.
    for (const Group &g : groups())
        for (const QString &t : g.tables + g.usedBy)
            out.insert(t, QStringLiteral("SELECT COUNT(*) FROM ") + t);
    return out;
}

QHash<QString, QString> deleteStatements()
{
    QHash<QString, QString> out;
    for (const Group &g : groups())
        for (const QString &t : g.tables)
            out.insert(t, QStringLiteral("DELETE FROM ") + t);
    return out;
}

// What the operator knows a table as, for the messages.
QString contentOf(const QString &table)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("ZlEmployee"), QStringLiteral("职员信息")},
        {QStringLiteral("ZlCustom"), QStringLiteral("往来单位")},
        {QStringLiteral("ZlSpInfo"), QStringLiteral("商品资料")},
        {QStringLiteral("ZlSpInfo_2"), QStringLiteral("商品的颜色尺码条码")},
        {QStringLiteral("StockInfo"), QStringLiteral("库存")},
        {QStringLiteral("ZlInitMoney"), QStringLiteral("期初账款")},
    };
    // A table not listed here, such as a kind's lines or header, is shown to the operator as
    // bills.
    return names.value(table, QStringLiteral("单据"));
}

// The description of the group that empties `table`.
QString groupEmptying(const QString &table)
{
    // The first group in groups() order that lists the table names it in the message.
    for (const Group &g : groups())
        if (g.tables.contains(table))
            return g.description;
    return contentOf(table);
}

// The result follows groups() order, not the order of keys. Unknown keys are skipped, and a
// repeated key adds its group once.
QList<const Group *> chosen(const QStringList &keys)
{
    QList<const Group *> out;
    for (const Group &g : groups())
        if (keys.contains(g.key))
            out << &g;
    return out;
}

} // namespace

const QList<Group> &groups()
{
    // Kept static so the pointers chosen() hands out stay valid after it returns.
    static const QList<Group> list = makeGroups();
    return list;
}

QString refusal(const QSqlDatabase &db, const QStringList &chosenKeys)
{
    static const QHash<QString, QString> counts = countStatements();
    const QList<const Group *> run = chosen(chosenKeys);
    if (run.isEmpty())
        return QStringLiteral("至少要选中列表中的一个项目。");
    // Tables emptied in this run don't block it. Choosing ZlSpColor with Bills skips the bill
    // tables but still counts ZlSpInfo_2.
    QSet<QString> emptied;
    for (const Group *g : run)
        for (const QString &t : g->tables)
            emptied.insert(t);
    for (const Group *g : run) {
        for (const QString &t : g->usedBy) {
            if (emptied.contains(t))
                continue;
            // The first referring table that still has rows decides the message, and nothing
            // further is checked.
            if (Db::scalar(db, counts.value(t)).toLongLong() > 0)
                return QStringLiteral("“%1”不能单独清空：%2中还有记录用到它，"
                                      "请同时选中“%3”。")
                    .arg(g->description, contentOf(t), groupEmptying(t));
        }
    }
    return {};
}

QString run(const QSqlDatabase &db, const QStringList &chosenKeys)
{
    static const QHash<QString, QString> deletes = deleteStatements();
    // An immediate lock makes SQLite take its write lock before the counts are read, so no other
    // writer can add a referring row in between.
    Transaction t(db, Transaction::Lock::Immediate);
    if (Db::engineOf(db) == Engine::PostgreSQL) {
        // Exclusive use: no other workstation reads or writes these tables until we are done.
        static const QString lockAll = [] {
            // Each name is kept once, in order of first appearance across groups.
            QStringList all;
            for (const Group &g : groups())
                for (const QString &name : g.tables + g.usedBy + QStringList{QStringLiteral("ZlBank")})
                    if (!all.contains(name))
                        all << name;
            return QStringLiteral("LOCK TABLE ") + all.join(QStringLiteral(", "))
                   + QStringLiteral(" IN ACCESS EXCLUSIVE MODE");
        }();
        // Runs before refusal reads anything, so the counts hold until commit.
        Db::exec(db, lockAll);
    }
    const QString why = refusal(db, chosenKeys);
    // Returning without commit lets the Transaction destructor roll back, so nothing is written.
    if (!why.isEmpty())
        return why;
    const QList<const Group *> groupsToRun = chosen(chosenKeys);
    for (const Group *g : groupsToRun) {
        // A group's tables are emptied in their listed order, such as ZlSpInfo_2 before ZlSpInfo.
        for (const QString &table : g->tables)
            Db::exec(db, deletes.value(table));
        if (g->key == Bills) {
            // BankMoney is what confirmed bills moved (the balance shown is it plus the
            // opening amount): with the bills gone nothing has moved.
            Db::exec(db, QStringLiteral("UPDATE ZlBank SET BankMoney = 0"));
        }
    }
    // Any DbError thrown before this line rolls everything back through the destructor.
    t.commit();
    return {};
}

} // namespace Initialisation
