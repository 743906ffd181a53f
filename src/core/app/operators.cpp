/*
 * Implements the operator rules on ZlUserInfo and ZlUserModule for the operator window. Each
 * writer (add, change, remove, saveRights) first applies the checks that need only the acting code
 * and the entry. It then opens an immediate transaction and takes lockOperators. Existence and
 * uniqueness are checked again under that lock, then the rows are written and committed. A refusal
 * after the transaction opens returns before commit(), so nothing is committed. list, find and
 * rights are plain reads that saveRights and change reuse through find.
 */
#include "operators.h"

#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/util/passwordhash.h"

#include <QSet>

namespace Operators {
namespace {

// add refuses a new operator with this name, as well as any code isAdmin accepts.
const QString BuiltInName = QStringLiteral("超级管理员");

// Compares in lower case, so "Bob" and "bob" count as the same code.
bool codeExists(const QSqlDatabase &db, const QString &code)
{
    return Db::exists(db, QStringLiteral("SELECT 1 FROM ZlUserInfo WHERE LOWER(UserCode) = ?"),
                      {code.toLower()});
}

// The name must match exactly, and the operator's own code is excluded without regard to case, so
// change can keep the operator's present name.
bool nameTaken(const QSqlDatabase &db, const QString &name, const QString &otherThan)
{
    return Db::exists(db, QStringLiteral("SELECT 1 FROM ZlUserInfo WHERE UserName = ?"
                                         " AND LOWER(UserCode) <> ?"),
                      {name, otherThan.toLower()});
}

// Writers of ZlUserInfo and ZlUserModule take the write lock at once on SQLite and the table
// lock on the server, so two administrators' checks and writes cannot interleave.
void lockOperators(const QSqlDatabase &db)
{
    // SQLite is already locked by Transaction::Lock::Immediate. On PostgreSQL, SHARE ROW EXCLUSIVE
    // conflicts with itself, so a second writer waits here until the first commits.
    if (Db::engineOf(db) == Engine::PostgreSQL)
        Db::exec(db, QStringLiteral("LOCK TABLE ZlUserInfo IN SHARE ROW EXCLUSIVE MODE"));
}

} // namespace

// Trims and ignores case, so any spacing or casing of the administrator code matches; this is used
// for the operator being acted on.
bool isAdmin(const QString &code)
{
    return code.trimmed().compare(QLatin1String(AccountTemplate::AdminCode), Qt::CaseInsensitive) == 0;
}

// Exact comparison with no trimming, used for the operator making the change.
bool actsAsAdmin(const QString &actingCode)
{
    return actingCode == QLatin1String(AccountTemplate::AdminCode);
}

QString notAdminAddText()
{
    return QStringLiteral("不是系统管理员，不能添加操作员，请用系统管理员登陆再操作。");
}

QString notAdminDeleteText()
{
    return QStringLiteral("不是系统管理员，不能删除操作员，请用系统管理员登陆再操作。");
}

QString notAdminSaveText()
{
    return QStringLiteral("您不是系统管理员，不能保存操作员权限，请联系管理员来操作。");
}

QString adminRightsText()
{
    return QStringLiteral("当前选中的为系统管理员，不能更改权限。");
}

QList<Operator> list(const QSqlDatabase &db)
{
    QList<Operator> out;
    // Code, name and question are trimmed and the note is not; UseState counts as in use only when
    // it is 1.
    auto q = Db::exec(db, QStringLiteral("SELECT UserCode, UserName, UserNote, UseState, UserWenTi"
                                         " FROM ZlUserInfo ORDER BY UserCode"));
    while (q.next())
        out.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                    q.value(2).toString(), q.value(3).toInt() == 1,
                    q.value(4).toString().trimmed()});
    return out;
}

std::optional<Operator> find(const QSqlDatabase &db, const QString &code)
{
    auto q = Db::exec(db, QStringLiteral("SELECT UserCode, UserName, UserNote, UseState, UserWenTi"
                                         " FROM ZlUserInfo WHERE UserCode = ?"),
                      {code.trimmed()});
    // The code is trimmed but matched with its case, unlike codeExists.
    if (!q.next())
        return std::nullopt;
    return Operator{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                    q.value(2).toString(), q.value(3).toInt() == 1,
                    q.value(4).toString().trimmed()};
}

QList<RightNode> rights(const QSqlDatabase &db, const QString &code)
{
    QList<RightNode> out;
    // The LEFT JOIN keeps catalogue entries the operator has no row for, and COALESCE turns them
    // into refused nodes.
    auto q = Db::exec(db, QStringLiteral("SELECT f.MainKey, f.UpKey, f.ModuleChName, f.ModuleEnName,"
                                         " f.IfForm, COALESCE(u.CanPop, 0)"
                                         " FROM ZlFunModule f LEFT JOIN ZlUserModule u"
                                         " ON u.MainKey = f.MainKey AND u.UserCode = ?"
                                         " ORDER BY f.UpKey, f.MainKey"),
                      {code.trimmed()});
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString().trimmed(),
                    q.value(3).toString().trimmed(), q.value(4).toInt(), q.value(5).toInt() == 1});
    return out;
}

QString add(const QSqlDatabase &db, const QString &actingCode, const Entry &e)
{
    // Rules that need no database access are checked before any transaction opens.
    if (!actsAsAdmin(actingCode))
        return notAdminAddText();
    const QString code = e.code.trimmed();
    const QString name = e.name.trimmed();
    if (code.isEmpty())
        return QStringLiteral("用户编码不能为空。");
    if (name.isEmpty())
        return QStringLiteral("用户名称不能为空。");
    if (isAdmin(code) || name == BuiltInName)
        return QStringLiteral("该用户为系统内置帐户，不能添加，请重新输入。");
    // Checking under the lock means two administrators adding the same code at once cannot both
    // pass codeExists.
    Transaction t(db, Transaction::Lock::Immediate);
    lockOperators(db);
    if (codeExists(db, code))
        return QStringLiteral("系统已存在相同的用户编码，请重新输入。");
    if (nameTaken(db, name, code))
        return QStringLiteral("系统已存在相同的用户名称，请重新输入。");
    // Password and answer are stored only as hashes; an empty password is hashed like any other.
    Db::exec(db, QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord,"
                                " UseState, UserWenTi, UserDaan, UserNote)"
                                " VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {code, name, PasswordHash::hash(e.password), e.inUse ? 1 : 0, e.question.trimmed(),
              PasswordHash::hash(e.answer), e.note});
    // A new operator has no rights: every catalogue entry, refused.
    Db::exec(db, QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName,"
                                " ModuleChName, IfForm, CanPop)"
                                " SELECT ?, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, 0"
                                " FROM ZlFunModule"),
             {code});
    t.commit();
    return {};
}

QString change(const QSqlDatabase &db, const QString &actingCode, const Entry &e)
{
    const QString code = e.code.trimmed();
    const QString name = e.name.trimmed();
    // An operator other than the administrator may change only the entry whose trimmed code equals
    // his own code exactly.
    if (!actsAsAdmin(actingCode) && code != actingCode)
        return QStringLiteral("您不是系统管理员，不能修改其它操作员信息。");
    if (name.isEmpty())
        return QStringLiteral("用户名称不能为空。");
    // The administrator cannot be stopped, not even by himself.
    if (isAdmin(code) && !e.inUse)
        return QStringLiteral("系统内置帐号，不能停用。");
    Transaction t(db, Transaction::Lock::Immediate);
    lockOperators(db);
    if (!find(db, code))
        return QStringLiteral("没有此用户信息。");
    if (nameTaken(db, name, code))
        return QStringLiteral("系统已存在相同的用户名称，请重新输入。");
    Db::exec(db, QStringLiteral("UPDATE ZlUserInfo SET UserName = ?, UseState = ?, UserNote = ?"
                                " WHERE UserCode = ?"),
             {name, e.inUse ? 1 : 0, e.note, code});
    // Empty fields keep what is stored: the dialog never sees the hashes.
    if (!e.password.trimmed().isEmpty())
        Db::exec(db, QStringLiteral("UPDATE ZlUserInfo SET UserPassWord = ? WHERE UserCode = ?"),
                 {PasswordHash::hash(e.password), code});
    // Question and answer are replaced only together; if either one is empty, both stored values
    // stay.
    if (!e.question.trimmed().isEmpty() && !e.answer.trimmed().isEmpty())
        Db::exec(db, QStringLiteral("UPDATE ZlUserInfo SET UserWenTi = ?, UserDaan = ?"
                                    " WHERE UserCode = ?"),
                 {e.question.trimmed(), PasswordHash::hash(e.answer), code});
    t.commit();
    return {};
}

QString remove(const QSqlDatabase &db, const QString &actingCode, const QString &codeIn)
{
    const QString code = codeIn.trimmed();
    if (!actsAsAdmin(actingCode))
        return notAdminDeleteText();
    if (isAdmin(code))
        return QStringLiteral("系统内置的管理员帐号不能删除。");
    if (code == actingCode)
        return QStringLiteral("该操作员目前正在使用中。不能删除。");
    Transaction t(db, Transaction::Lock::Immediate);
    lockOperators(db);
    // Rights are deleted first. If no ZlUserInfo row matches, the refusal returns before commit,
    // so that delete is not committed either.
    Db::exec(db, QStringLiteral("DELETE FROM ZlUserModule WHERE UserCode = ?"), {code});
    const auto q = Db::exec(db, QStringLiteral("DELETE FROM ZlUserInfo WHERE UserCode = ?"), {code});
    if (q.numRowsAffected() < 1)
        return QStringLiteral("没有此用户信息。");
    t.commit();
    return {};
}

QString saveRights(const QSqlDatabase &db, const QString &actingCode, const QString &codeIn,
                   const QHash<int, bool> &allowed)
{
    const QString code = codeIn.trimmed();
    if (!actsAsAdmin(actingCode))
        return notAdminSaveText();
    if (isAdmin(code))
        return adminRightsText();
    Transaction t(db, Transaction::Lock::Immediate);
    lockOperators(db);
    if (!find(db, code))
        return QStringLiteral("没有此用户信息。");
    // The catalogue keys are read under the same lock, so the key check below sees the catalogue
    // the update will use.
    QSet<int> catalogue;
    {
        auto q = Db::exec(db, QStringLiteral("SELECT MainKey FROM ZlFunModule"));
        while (q.next())
            catalogue.insert(q.value(0).toInt());
    }
    // One unknown key refuses the whole save before anything is written, e.g. allowed {1010: true,
    // 99999: true} is refused over 99999.
    for (auto it = allowed.cbegin(); it != allowed.cend(); ++it) {
        if (!catalogue.contains(it.key()))
            return QStringLiteral("权限项目 %1 不在系统模块目录中，未保存。").arg(it.key());
    }
    // Rows the operator lacks come from the catalogue first, so every entry is decided below.
    Db::exec(db, QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName,"
                                " ModuleChName, IfForm, CanPop)"
                                " SELECT ?, f.MainKey, f.UpKey, f.ModuleEnName, f.ModuleChName,"
                                " f.IfForm, 0 FROM ZlFunModule f WHERE NOT EXISTS"
                                " (SELECT 1 FROM ZlUserModule u WHERE u.UserCode = ?"
                                " AND u.MainKey = f.MainKey)"),
             {code, code});
    // One statement for the whole tree: the allowed keys are bound as one text ",3,17,42,".
    QStringList keys;
    // Only keys mapped to true are collected; keys mapped to false and keys missing from `allowed`
    // both end with CanPop 0.
    for (auto it = allowed.cbegin(); it != allowed.cend(); ++it)
        if (it.value())
            keys << QString::number(it.key());
    // Commas on both ends make each key match only whole: for keys 3 and 17 the text is ",3,17,",
    // so MainKey 17 matches ",17," but 1 and 7 match nothing. An empty map gives ",,", which
    // refuses every row.
    const QString keyList = QLatin1Char(',') + keys.join(QLatin1Char(',')) + QLatin1Char(',');
    // MainKey is cast to text so it can be joined with the commas; every row of this operator is
    // set, to either 1 or 0.
    Db::exec(db, QStringLiteral("UPDATE ZlUserModule SET CanPop = CASE WHEN ? LIKE"
                                " '%,' || CAST(MainKey AS VARCHAR(12)) || ',%' THEN 1 ELSE 0 END"
                                " WHERE UserCode = ?"),
             {keyList, code});
    t.commit();
    return {};
}

} // namespace Operators
