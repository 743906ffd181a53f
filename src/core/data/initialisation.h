#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Emptying parts of an account set ("系统初始化"). Only consistent groups are offered: every
// bill with its lines, the stock, the opening balances and the accounts' balances go together
// (nothing left that refers to a bill that is gone, no stock or balance without its bills), and
// a master list is emptied only when nothing that refers to it stays. The operators, their
// rights, the module catalogue and the company row are never touched.
namespace Initialisation {

struct Group
{
    QString key;         // stable name, used by the window and the tests
    QString description; // what the list shows
    QStringList tables;  // emptied, in this order
    // Tables that refer to this group's rows: each must be empty already or be emptied by a
    // group chosen in the same run.
    QStringList usedBy;
};

const QList<Group> &groups();

// Why the chosen groups cannot be emptied together (the first table still referring to one),
// or empty when they can. Reads the database.
QString refusal(const QSqlDatabase &db, const QStringList &chosenKeys);

// Empties the chosen groups in one unit of work that no other workstation can share (the
// server's tables are locked exclusively; SQLite takes its write lock at once). Returns the
// refusal (nothing written) or empty; throws DbError on a failure, with everything rolled back.
QString run(const QSqlDatabase &db, const QStringList &chosenKeys);

} // namespace Initialisation
