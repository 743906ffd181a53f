#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// How front-desk sales are paid (PosPayMethod): 现金, 微信, 支付宝 and 银行卡 are shipped; the shop
// adds, renames and switches methods off. Names are unique. A method a sale used is kept (its
// payment lines name it): it can be switched off but not deleted.
namespace PayMethods {

struct Method
{
    int id = 0;
    QString name;
    bool givesChange = false;
    bool enabled = true;
    int order = 0;
};

// The shipped methods, added to a new account set and to an older one that lacks the table;
// nothing happens when the table holds a row already. Throws DbError.
void addShipped(const QSqlDatabase &db);

// The methods the till offers, in their order.
QList<Method> enabled(const QSqlDatabase &db);
// Every method, switched off ones too, in their order.
QList<Method> all(const QSqlDatabase &db);
// The methods the reports show: those enabled and those a sale used, in their order.
QList<Method> reported(const QSqlDatabase &db);
// The method old sales (stored without payment lines) were paid by: the first method that
// gives change (现金 as shipped); id 0 when there is none.
Method cash(const QSqlDatabase &db);
// The same among `methods` as `all` reads them (every method, in their order).
Method cashOf(const QList<Method> &methods);

enum class Outcome
{
    Done,
    NameTaken,
    EmptyName,
    Gone,
    InUse,  // deleting a method a sale used
    TooLong // a name longer than the table keeps (NameLength)
};
// The longest name a method can have, in characters.
constexpr int NameLength = 20;
// Adds a method at the end of the order; `id`, when given, gets the new method's id.
Outcome add(const QSqlDatabase &db, const QString &name, bool givesChange, int *id = nullptr);
Outcome rename(const QSqlDatabase &db, int id, const QString &name);
Outcome setEnabled(const QSqlDatabase &db, int id, bool enabled);
Outcome remove(const QSqlDatabase &db, int id);
// Moves a method one place up (`step` -1) or down (+1) in the order the till offers them; at the
// end it stays. The order is numbered again from 1 without gaps.
Outcome move(const QSqlDatabase &db, int id, int step);
// The user's message for an outcome other than Done.
QString message(Outcome o, const QString &name);

} // namespace PayMethods
