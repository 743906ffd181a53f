/*
 * Compares the account set's catalogue with the schema and issues only the statements that close
 * the gap. bringUpToDate reads the existing tables and columns once. It queues CREATE TABLE, ADD
 * COLUMN and, on SQLite, key-ordered rewrite statements into one script that runs in a single
 * call. It then reads the existing indexes and makes each missing one separately. Names are
 * compared in lower case on both sides, since SQLite matches names without regard to case and
 * PostgreSQL folds unquoted names to lower case.
 */
#include "schemaupgrade.h"

#include "core/data/database.h"
#include "core/data/schema.h"
#include "core/masterdata/goodssearch.h"
#include "core/pos/paymethods.h"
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
        // current_schema() limits the catalogue to the schema the connection works in, so
        // same-named tables in other schemas do not count as present.
        auto q = Db::exec(db, QStringLiteral("SELECT table_name, column_name"
                                             " FROM information_schema.columns"
                                             " WHERE table_schema = current_schema()"));
        while (q.next())
            out[q.value(0).toString().toLower()].insert(q.value(1).toString().toLower());
        return out;
    }
    auto tables = Db::exec(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    // The table names are read out in full before the per-table queries run, so those queries do
    // not overlap the one listing the tables.
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString().toLower();
    for (const QString &t : names) {
        // Taking the entry before reading columns means every listed table is in the map, even one
        // whose column query returns no rows.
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
    // An index counts as present by its name alone, whatever its columns or table.
    auto q = Db::engineOf(db) == Engine::PostgreSQL
                 ? Db::exec(db, QStringLiteral("SELECT indexname FROM pg_indexes"
                                               " WHERE schemaname = current_schema()"))
                 : Db::exec(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    while (q.next())
        out.insert(q.value(0).toString().toLower());
    return out;
}

// The statements that write a table again in the form the schema keeps it in on SQLite (rows in
// the order of its key), when it was made by a version that kept it by rowid. Rows sharing a key
// (NULL counts as the column's empty value) become one row, their amounts added.
QStringList keyedAgain(const QSqlDatabase &db, const Schema::Table &t)
{
    const QString table = QString::fromLatin1(t.name);
    // The stored CREATE statement tells how the table was made; NOCASE lets the schema's spelling
    // match the name as it was created.
    const QString made = Db::scalar(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table'"
                                                       " AND name = ? COLLATE NOCASE"),
                                    {table})
                             .toString();
    // No table, or one already made WITHOUT ROWID, needs nothing, so a set that is up to date
    // costs only this one read per keyed table.
    if (made.isEmpty() || made.contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive))
        return {};
    // Key names are matched against the column names without regard to case. Each key column is
    // wrapped in the same COALESCE in both the SELECT and the GROUP BY, so NULL and the empty
    // value fall into one group.
    const QStringList key = QString::fromLatin1(t.sqliteKey).split(QLatin1Char(','));
    QStringList columns, values, groups;
    for (const Schema::Column &c : t.columns) {
        const QString name = QString::fromLatin1(c.name);
        columns << name;
        if (key.contains(name, Qt::CaseInsensitive)) {
            const bool text = c.type == Dialect::ColType::Text;
            const QString keyed = QStringLiteral("COALESCE(%1, %2)").arg(name, text ? QStringLiteral("''") : QStringLiteral("0"));
            values << keyed;
            groups << keyed;
        } else if (c.type == Dialect::ColType::Money || c.type == Dialect::ColType::Float) {
            values << QStringLiteral("COALESCE(SUM(%1), 0)").arg(name);
        } else {
            values << QStringLiteral("MAX(%1)").arg(name);
        }
    }
    // For a key "SpCode,SpColor" with columns SpCode and SpColor (text), Qty (money) and Memo
    // (text), rows are inserted into X_keyed as COALESCE(SpCode, ''), COALESCE(SpColor, ''),
    // COALESCE(SUM(Qty), 0), MAX(Memo), grouped by the two COALESCE terms. The old table is then
    // dropped and the new one takes its name.
    const QString keyed = table + QStringLiteral("_keyed");
    return {Schema::tableDdl(Engine::SQLite, t, keyed),
            QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 GROUP BY %5")
                .arg(keyed, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), table,
                     groups.join(QStringLiteral(", "))),
            QStringLiteral("DROP TABLE %1").arg(table),
            QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(keyed, table)};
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
        // A table missing entirely is created whole from the schema and recorded by its bare name;
        // its columns are not checked one by one.
        if (have == columns.cend()) {
            ddl << Schema::tableDdl(engine, t);
            result.added << table;
            continue;
        }
        for (const Schema::Column &c : t.columns) {
            const QString column = QString::fromLatin1(c.name);
            if (have->contains(column.toLower()))
                continue;
            // Only schema columns the table lacks are added; columns in the database that the
            // schema does not list are left as they are.
            ddl << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                       .arg(table, Dialect::columnDdl(engine, column, c.type, c.size));
            result.added << table + QLatin1Char('.') + column;
        }
        // The rewrite is queued after this table's ADD COLUMN statements. When the script runs,
        // the old table therefore already has every column the INSERT selects.
        if (engine == Engine::SQLite && t.sqliteKey) {
            const QStringList again = keyedAgain(db, t);
            if (!again.isEmpty()) {
                ddl << again;
                result.added << table + QStringLiteral(" (") + QLatin1String(t.sqliteKey) + QLatin1Char(')');
            }
        }
    }
    // Nothing is sent when the database already matches the schema.
    if (!ddl.isEmpty())
        Db::execScript(db, ddl);
    // A table that comes with rows of its own gets them with the table.
    if (result.added.contains(QStringLiteral("PosPayMethod")))
        PayMethods::addShipped(db);

    // Indexes are read and made only after the script, since an index needs its table and columns
    // to exist.
    const QSet<QString> indexes = existingIndexes(db);
    for (const Schema::Index &i : Schema::accountSetIndexes()) {
        const QString name = QString::fromLatin1(i.name);
        // indexMade leaves out the index that is a SQLite table's row key; such a name is neither
        // made nor reported.
        if (indexes.contains(name.toLower()) || !Schema::indexMade(engine, i))
            continue;
        try {
            Db::exec(db, Schema::indexDdl(i));
            result.added << name;
        } catch (const DbError &e) {
            result.skipped << name + QStringLiteral(": ") + e.text();
        }
    }
    // Older account sets get the goods search index, filled from their goods.
    if (!GoodsSearch::isInstalled(db)) {
        // A false return from install is only recorded in skipped and does not stop the upgrade.
        if (GoodsSearch::install(db))
            result.added << QStringLiteral("GoodsSearch");
        else
            result.skipped << QStringLiteral("GoodsSearch");
    }
    // Logging comes after all the work, giving one line per added item and one per skipped index.
    for (const QString &a : std::as_const(result.added))
        qCInfo(lcDb).noquote() << "account set brought up to date: added" << a;
    for (const QString &s : std::as_const(result.skipped))
        qCWarning(lcDb).noquote() << "account set index not made:" << s;
    return result;
}

} // namespace SchemaUpgrade
