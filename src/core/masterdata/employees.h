#pragma once

#include "core/lists/listquery.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The company's employees (ZlEmployee). Bills store the name and the code of the employee who
// handled them, so an employee that a bill names is not deleted: it is retired by setting it to
// "离职".
namespace Employees {

inline const QString StateOn = QStringLiteral("在职");
inline const QString StateOff = QStringLiteral("离职");

QStringList sexes();  // "男性" (the default), "女性", "未知"
QStringList states(); // "在职" (the default), "离职"

struct Employee
{
    QString code;
    QString name;
    QString sex = QStringLiteral("男性");
    QString phone, addr;
    QDate inDate;
    QString state = StateOn;
    QString note;
    int classId = 0;
};

// Who handled a bill: the code ties the bill to the employee (two employees may share a
// name, and an employee may be renamed), the name is what the bill shows.
struct Handler
{
    QString code;
    QString name;
};

ListQuery listQuery();
// Every employee's name, in the order of their codes.
QStringList names(const QSqlDatabase &db);

// Throw DbError.
bool exists(const QSqlDatabase &db, const QString &code);
std::optional<Employee> load(const QSqlDatabase &db, const QString &code);
// Every text is stored trimmed; the date of joining as a day.
void insert(const QSqlDatabase &db, const Employee &e, const QString &operatorName,
            const QDateTime &now = QDateTime::currentDateTime());
// Writes everything but the code and the creation time. False when the employee is gone.
bool update(const QSqlDatabase &db, const Employee &e, const QString &operatorName,
            const QDateTime &now = QDateTime::currentDateTime());
bool setState(const QSqlDatabase &db, const QString &code, const QString &state);

// The code of the one employee called `name` (trimmed); empty when none or several are: a
// handler typed rather than picked is tied to an employee only when the name says which.
QString onlyCodeNamed(const QSqlDatabase &db, const QString &name);

// The first bill table, in the order checked, that names the employee (by name); empty when
// none does.
QString usedIn(const QSqlDatabase &db, const QString &name);
// The first bill table that keeps the employee's code; empty when none does.
QString codeUsedIn(const QSqlDatabase &db, const QString &code);
// Deletes the employee `code` unless a bill names its current name or keeps its code; the check
// is repeated inside the deleting transaction. Returns the table that names it, or empty when
// deleted (or already gone).
QString remove(const QSqlDatabase &db, const QString &code);

} // namespace Employees
