#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Operators logging in against ZlUserInfo of the open account set.
namespace LoginService {

struct Operator
{
    QString code;
    QString name;
};

// The operator with this code, or empty fields when there is none.
Operator byCode(const QSqlDatabase &db, const QString &code);
Operator byName(const QSqlDatabase &db, const QString &name);
QStringList names(const QSqlDatabase &db);

enum class Result { Ok, EmptyCode, EmptyName, NoSuchCode, Disabled, WrongPassword };
// Checks in the order the login window reports: code, name, existence, state, password.
// All texts are trimmed first. Throws DbError.
Result check(const QSqlDatabase &db, const QString &code, const QString &name,
             const QString &password);
QString message(Result r);

} // namespace LoginService
