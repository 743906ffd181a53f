/*
 * Runs a MasterDeletion's check, question, delete and confirmation on the session's connection,
 * showing the refusal that names the using table at either check.
 */
#include "masterdelete.h"

#include "core/app/session.h"
#include "core/data/database.h"
#include "ui/common/prompter.h"

bool deleteMasterRecord(const Session &session, const MasterDeletion &deletion)
{
    try {
        const QSqlDatabase db = session.db();
        if (const QString table = deletion.usedIn(db); !table.isEmpty()) {
            ShowWarning(deletion.refusal(table));
            return false;
        }
        if (!AskYesNo(deletion.question))
            return false;
        if (const QString table = deletion.remove(db); !table.isEmpty()) {
            ShowWarning(deletion.refusal(table));
            return false;
        }
        ShowTip(QStringLiteral("删除成功。"));
    } catch (const DbError &e) {
        ShowError(QStringLiteral("删除失败。错误信息：") + e.text());
    }
    // Also reached after a database error, so the caller rereads its list.
    return true;
}
