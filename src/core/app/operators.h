#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The operators of an account set (ZlUserInfo) and their rights (ZlUserModule), as the operator
// window changes them. Every change names the operator who makes it, and the rules are checked
// here, not only in the window: only the built-in administrator adds or deletes operators and
// changes rights, nobody changes the administrator's rights, and the others change only their
// own entry. A refused change returns the refusal's text and writes nothing; database failures
// throw DbError (the unit of work is rolled back).
namespace Operators {

// The built-in administrator's code, compared without regard to case for the operator a change
// is about; the logged-in operator is the administrator only as exactly "admin".
bool isAdmin(const QString &code);
bool actsAsAdmin(const QString &actingCode);

struct Operator
{
    QString code;
    QString name;
    QString note;
    bool inUse = true;
    QString question; // the recovery question (plain); the answer is only a hash
};

// What the operator dialog sends. Passwords and answers arrive in clear and are stored as
// hashes; on a change an empty password, question or answer keeps the stored one.
struct Entry
{
    QString code;
    QString name;
    QString password;
    bool inUse = true;
    QString question;
    QString answer;
    QString note;
};

// One node of the rights tree: a row of the operator's ZlUserModule.
struct RightNode
{
    int mainKey = 0;
    int upKey = 0;
    QString name; // ModuleChName
    QString component; // ModuleEnName
    int ifForm = 0;
    bool allowed = false;
};

QList<Operator> list(const QSqlDatabase &db);
std::optional<Operator> find(const QSqlDatabase &db, const QString &code);

// The rights tree of an operator, parents before children (ORDER BY UpKey, MainKey). Catalogue
// rows the operator has no row for come as refused nodes, so saving the tree completes them.
QList<RightNode> rights(const QSqlDatabase &db, const QString &code);

// The refusal texts used by more than one place.
QString notAdminAddText();
QString notAdminDeleteText();
QString notAdminSaveText();
QString adminRightsText();

// Adds an operator with no rights (one row per catalogue entry, all refused), in one unit of
// work. Refused for anybody but the administrator, for the built-in code or name, for a code or
// a name that exists already.
QString add(const QSqlDatabase &db, const QString &actingCode, const Entry &entry);

// Changes name, password, state, question, answer and note. The administrator changes anyone;
// another operator only himself. The administrator cannot be stopped.
QString change(const QSqlDatabase &db, const QString &actingCode, const Entry &entry);

// Deletes an operator and his rights in one unit of work: the administrator only, never the
// administrator himself or the operator now logged in.
QString remove(const QSqlDatabase &db, const QString &actingCode, const QString &code);

// Sets the operator's rights to `allowed` (MainKey -> allowed) in one unit of work: every
// catalogue entry gets a row (missing ones are added), an entry not in `allowed` is refused,
// and a key the catalogue does not know refuses the whole save. The administrator only, and
// never for the administrator.
QString saveRights(const QSqlDatabase &db, const QString &actingCode, const QString &code,
                   const QHash<int, bool> &allowed);

} // namespace Operators
