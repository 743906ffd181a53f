#include "schemaupgrade.h"

#include "core/data/database.h"
#include "core/data/schema.h"
#include "core/util/applog.h"

#include <QHash>
#include <QSet>

namespace SchemaUpgrade {
namespace {

// Lower-cased table name -> its lower-cased column names.
QHash<QString, QSet<QString>> existingColumns(const QSqlDatabase &db)
{
    QHash<QString, QSet<QString>> out;
    if (Db::engineOf(db) == Engine::PostgreSQL) {
        auto q = Db::exec(db, QStringLiteral("SELECT table_name, column_name"
                                             " FROM information_schema.columns"
                                             " WHERE table_schema = current_schema()"));
        while (q.next())
            out[q.value(0).toString().toLower()].insert(q.value(1).toString().toLower());
        return out;
    }
    auto tables = Db::exec(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString().toLower();
    for (const QString &t : names) {
        QSet<QString> &columns = out[t];
        auto q = Db::exec(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {t});
        while (q.next())
            columns.insert(q.value(0).toString().toLower());
    }
    return out;
}

QSet<QString> existingIndexes(const QSqlDatabase &db)
{
    QSet<QString> out;
    auto q = Db::engineOf(db) == Engine::PostgreSQL
                 ? Db::exec(db, QStringLiteral("SELECT indexname FROM pg_indexes"
                                               " WHERE schemaname = current_schema()"))
                 : Db::exec(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    while (q.next())
        out.insert(q.value(0).toString().toLower());
    return out;
}

} // namespace

Result bringUpToDate(const QSqlDatabase &db)
{
    const Engine engine = Db::engineOf(db);
    Result result;
    const QHash<QString, QSet<QString>> columns = existingColumns(db);
    QStringList ddl;
    for (const Schema::Table &t : Schema::accountSetTables()) {
        const QString table = QString::fromLatin1(t.name);
        const auto have = columns.constFind(table.toLower());
        if (have == columns.cend()) {
            ddl << Schema::tableDdl(engine, t);
            result.added << table;
            continue;
        }
        for (const Schema::Column &c : t.columns) {
            const QString column = QString::fromLatin1(c.name);
            if (have->contains(column.toLower()))
                continue;
            ddl << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                       .arg(table, Dialect::columnDdl(engine, column, c.type, c.size));
            result.added << table + QLatin1Char('.') + column;
        }
    }
    if (!ddl.isEmpty())
        Db::execScript(db, ddl);

    const QSet<QString> indexes = existingIndexes(db);
    for (const Schema::Index &i : Schema::accountSetIndexes()) {
        const QString name = QString::fromLatin1(i.name);
        if (indexes.contains(name.toLower()))
            continue;
        try {
            Db::exec(db, Schema::indexDdl(i));
            result.added << name;
        } catch (const DbError &e) {
            result.skipped << name + QStringLiteral(": ") + e.text();
        }
    }
    for (const QString &a : std::as_const(result.added))
        qCInfo(lcDb).noquote() << "account set brought up to date: added" << a;
    for (const QString &s : std::as_const(result.skipped))
        qCWarning(lcDb).noquote() << "account set index not made:" << s;
    return result;
}

} // namespace SchemaUpgrade
