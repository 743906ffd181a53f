/*
 * Looks up operators in ZlUserInfo and decides whether a login may go ahead. check() tests its
 * inputs in a fixed order and returns the first failure, writing each refusal and each success to
 * lcApp. message() turns a Result into the text the login window shows, with an empty text for Ok.
 */
#include "loginservice.h"

#include "core/data/database.h"
#include "core/util/applog.h"
#include "core/util/passwordhash.h"

namespace LoginService {

// Only the first row is read; an unknown code returns a default Operator whose code and name are
// both empty.
Operator byCode(const QSqlDatabase &db, const QString &code)
{
    auto q = Db::exec(db, QStringLiteral("SELECT UserCode, UserName FROM ZlUserInfo"
                                              " WHERE UserCode = ?"),
                           {code.trimmed()});
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString()};
}

// Like byCode but matched on the trimmed name; when several operators share a name, whichever row
// the query returns first wins.
Operator byName(const QSqlDatabase &db, const QString &name)
{
    auto q = Db::exec(db, QStringLiteral("SELECT UserCode, UserName FROM ZlUserInfo"
                                              " WHERE UserName = ?"),
                           {name.trimmed()});
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString()};
}

QStringList names(const QSqlDatabase &db)
{
    QStringList out;
    // No ORDER BY, so the names come in whatever order the database returns them.
    auto q = Db::exec(db, QStringLiteral("SELECT UserName FROM ZlUserInfo"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

Result check(const QSqlDatabase &db, const QString &code, const QString &name,
             const QString &password)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return Result::EmptyCode;
    if (name.trimmed().isEmpty())
        return Result::EmptyName;
    auto q = Db::exec(db, QStringLiteral("SELECT UseState, UserPassWord FROM ZlUserInfo"
                                              " WHERE UserCode = ? LIMIT 1"),
                           {c});
    // The log names the operator and the reason, never what was typed as the password.
    const auto refused = [&](Result r, const char *why) {
        qCInfo(lcApp).noquote() << "login refused for operator" << c << why;
        return r;
    };
    if (!q.next())
        return refused(Result::NoSuchCode, "(no such operator)");
    // Only UseState 1 counts as enabled; any other value, including a NULL that toInt() reads as
    // 0, gives Disabled.
    if (q.value(0).toInt() != 1)
        return refused(Result::Disabled, "(disabled)");
    if (!PasswordHash::verify(q.value(1).toString(), password))
        return refused(Result::WrongPassword, "(wrong password)");
    qCInfo(lcApp).noquote() << "operator" << c << "logged in";
    return Result::Ok;
}

QString message(Result r)
{
    switch (r) {
    case Result::Ok:
        return {};
    case Result::EmptyCode:
        return QStringLiteral("请键入用户编码。");
    case Result::EmptyName:
        return QStringLiteral("用户名称不能为空。");
    case Result::NoSuchCode:
        return QStringLiteral("此用户编码不存在。");
    case Result::Disabled:
        return QStringLiteral("该用户已经被停用，请您联系管理员开通用户。");
    case Result::WrongPassword:
        return QStringLiteral("登陆失败，验证用户和密码错误，请重新输入您的密码。");
    }
    // Reached only for a value outside the enum, since every listed case returns.
    return {};
}

} // namespace LoginService
