#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

// Deleting a partner, an employee or a warehouse: the same four steps for each, only the texts
// and the two store calls differ.
//  1. ask the store whether a bill or document uses the record: refuse when it does;
//  2. ask the operator;
//  3. delete, with the store checking the use again inside its transaction (a bill may have
//     come in while the question was open): refuse when it is used now;
//  4. say it is done.
// A database error at any step is shown as "删除失败。错误信息：..." and the list is read again.
class Session;

struct MasterDeletion
{
    // Which table uses the record, or empty when nothing does.
    std::function<QString(const QSqlDatabase &db)> usedIn;
    // Deletes the record unless something uses it; returns the table that uses it, or empty
    // when it was deleted.
    std::function<QString(const QSqlDatabase &db)> remove;
    // The question asked before deleting.
    QString question;
    // The refusal shown when `table` uses the record.
    std::function<QString(const QString &table)> refusal;
};

// Runs the steps on the session's connection. Returns true when the list should be read again
// (the record was deleted, or an error may have left things changed); false when nothing
// happened (refused, or the operator said no).
bool deleteMasterRecord(const Session &session, const MasterDeletion &deletion);
