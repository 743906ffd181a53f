#include "rights.h"

#include "core/app/menucatalog.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"

#include <QSqlError>

namespace Rights {
namespace {

// Catalogue entries (ZlFunModule) the operator has no row for are refused, not left open: an
// operator made before the catalogue grew, or whose rows were lost, gets nothing he was not
// given. The built-in administrator has every right, so his missing rows are allowed. The
// operator's own rows decide where they exist. Both come in one statement (one round trip to
// a server): the gaps first (Src 0), then the operator's rows (Src 1), each in MainKey order, so
// that with several rows for one name the last one decides.
RightRows withCatalogueGaps(const QSqlDatabase &db, const QString &userCode, const QString &gapSql,
                            const QVariantList &gapValues, const QString &rowSql,
                            const QVariantList &rowValues, bool lowerCaseNames)
{
    const QString sql = QStringLiteral("SELECT Name, Allowed, Src FROM (%1 UNION ALL %2) x ORDER BY Src, SortKey")
                            .arg(gapSql, rowSql);
    RightRows out;
    const bool admin = userCode == QLatin1String(AccountTemplate::AdminCode);
    const auto read = [&] {
        out.rows.clear();
        auto q = Db::exec(db, sql, gapValues + rowValues);
        while (q.next()) {
            const QString name = q.value(0).toString().trimmed();
            const bool gap = q.value(2).toInt() == 0;
            out.rows.insert(lowerCaseNames ? name.toLower() : name, gap ? admin : q.value(1).toInt() == 1);
        }
        if (q.lastError().isValid())
            throw DbError(q.lastError().text());
    };
    try {
        try {
            read();
        } catch (const LinkLost &) {
            read(); // the connection went away: made again, and read once more
        }
    } catch (const DbError &e) {
        // A failed read keeps no rows at all, so nothing can slip through from a half-read table.
        out.rows.clear();
        out.error = e.text().isEmpty() ? QStringLiteral("?") : e.text();
    }
    return out;
}

} // namespace

RightRows menuRights(const QSqlDatabase &db, const QString &userCode)
{
    return withCatalogueGaps(
        db, userCode,
        QStringLiteral("SELECT f.ModuleEnName AS Name, 0 AS Allowed, 0 AS Src, f.MainKey AS SortKey"
                       " FROM ZlFunModule f WHERE f.IfForm = 1"
                       " AND NOT EXISTS (SELECT 1 FROM ZlUserModule u WHERE u.UserCode = ?"
                       " AND u.MainKey = f.MainKey)"),
        {userCode},
        QStringLiteral("SELECT ModuleEnName, CanPop, 1, MainKey FROM ZlUserModule"
                       " WHERE UserCode = ? AND IfForm = 1"),
        {userCode}, true);
}

RightRows controlRights(const QSqlDatabase &db, const QString &userCode, const QString &moduleKey)
{
    const QString key = moduleKey.trimmed().toLower();
    return withCatalogueGaps(
        db, userCode,
        QStringLiteral("SELECT f.ModuleEnName AS Name, 0 AS Allowed, 0 AS Src, f.MainKey AS SortKey"
                       " FROM ZlFunModule f WHERE f.UpKey IN"
                       " (SELECT MainKey FROM ZlFunModule WHERE LOWER(ModuleEnName) = ?)"
                       " AND NOT EXISTS (SELECT 1 FROM ZlUserModule u WHERE u.UserCode = ?"
                       " AND u.MainKey = f.MainKey)"),
        {key, userCode},
        QStringLiteral("SELECT ModuleEnName, CanPop, 1, MainKey FROM ZlUserModule"
                       " WHERE UserCode = ? AND UpKey IN"
                       " (SELECT MainKey FROM ZlUserModule WHERE UserCode = ?"
                       " AND LOWER(ModuleEnName) = ?)"),
        {userCode, userCode, key}, true);
}

bool menuAllowed(const RightRows &rights, const QString &component)
{
    if (rights.readFailed())
        return false;
    return rights.rows.value(component.trimmed().toLower(), true);
}

bool controlAllowed(const RightRows &rights, const QString &control)
{
    if (rights.readFailed())
        return false;
    return rights.rows.value(control.trimmed().toLower(), true);
}

bool operatorMay(const QSqlDatabase &db, const QString &userCode, const QString &moduleKey,
                 const QString &control, QString *error)
{
    const RightRows rights = controlRights(db, userCode, moduleKey);
    if (error)
        *error = rights.error;
    return controlAllowed(rights, control);
}

QStringList guardedControls(const QString &moduleKey)
{
    QStringList out;
    auto addAll = [&out](MenuCatalog::Controls kind) {
        for (const MenuCatalog::Control &c : MenuCatalog::controlsOf(kind)) {
            const QString name = QString::fromLatin1(c.component);
            if (!out.contains(name))
                out << name;
        }
    };
    for (const MenuCatalog::Menu &menu : MenuCatalog::menus()) {
        for (const MenuCatalog::Item &item : menu.items) {
            if (QString::fromLatin1(item.component).compare(moduleKey.trimmed(), Qt::CaseInsensitive) == 0) {
                addAll(item.controls);
                return out;
            }
        }
    }
    for (auto kind : {MenuCatalog::Controls::MasterList, MenuCatalog::Controls::BillList,
                      MenuCatalog::Controls::Report, MenuCatalog::Controls::StockView,
                      MenuCatalog::Controls::Operators})
        addAll(kind);
    return out;
}

QString noRightText()
{
    return QStringLiteral("不能执行此操作，没有相应的操作权限。");
}

QString readFailedText()
{
    return QStringLiteral("读取操作员权限失败：");
}

} // namespace Rights
