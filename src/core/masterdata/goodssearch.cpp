#include "goodssearch.h"

#include "core/data/database.h"
#include "core/util/applog.h"

namespace GoodsSearch {
namespace {

// The trigram index reads texts of at least this many characters.
constexpr int Trigram = 3;

const QString StyleTable = QStringLiteral("GoodsText");

// SQLite: one FTS5 row per style under a key of its own (a rowid of ZlSpInfo would change
// when the file is compacted); the triggers only note the style, the work is done set-based.
const QStringList SqliteDdl = {
    QStringLiteral("CREATE TABLE GoodsSearchDirty (SpCode TEXT PRIMARY KEY) WITHOUT ROWID"),
    QStringLiteral("CREATE TABLE GoodsSearchKey (Id INTEGER PRIMARY KEY, SpCode TEXT NOT NULL UNIQUE)"),
    QStringLiteral("CREATE VIRTUAL TABLE GoodsText USING fts5(Code, Name, Sn, tokenize = 'trigram')"),
    QStringLiteral("CREATE TRIGGER tr_zlspinfo_search_in AFTER INSERT ON ZlSpInfo BEGIN"
                   " INSERT OR IGNORE INTO GoodsSearchDirty VALUES (new.SpCode); END"),
    QStringLiteral("CREATE TRIGGER tr_zlspinfo_search_out AFTER DELETE ON ZlSpInfo BEGIN"
                   " INSERT OR IGNORE INTO GoodsSearchDirty VALUES (old.SpCode); END"),
    QStringLiteral("CREATE TRIGGER tr_zlspinfo_search_edit AFTER UPDATE OF SpCode, SpName ON ZlSpInfo BEGIN"
                   " INSERT OR IGNORE INTO GoodsSearchDirty VALUES (old.SpCode);"
                   " INSERT OR IGNORE INTO GoodsSearchDirty VALUES (new.SpCode); END"),
    QStringLiteral("CREATE TRIGGER tr_zlspinfo2_search_in AFTER INSERT ON ZlSpInfo_2 BEGIN"
                   " INSERT OR IGNORE INTO GoodsSearchDirty VALUES (new.SpCode); END"),
    QStringLiteral("CREATE TRIGGER tr_zlspinfo2_search_out AFTER DELETE ON ZlSpInfo_2 BEGIN"
                   " INSERT OR IGNORE INTO GoodsSearchDirty VALUES (old.SpCode); END"),
    QStringLiteral("CREATE TRIGGER tr_zlspinfo2_search_edit AFTER UPDATE OF SpCode, SpSn ON ZlSpInfo_2 BEGIN"
                   " INSERT OR IGNORE INTO GoodsSearchDirty VALUES (old.SpCode);"
                   " INSERT OR IGNORE INTO GoodsSearchDirty VALUES (new.SpCode); END"),
};

// The changed styles' rows taken out, and written again for the styles that still exist.
const QStringList CatchUp = {
    QStringLiteral("DELETE FROM GoodsText WHERE rowid IN (SELECT k.Id FROM GoodsSearchDirty d"
                   " JOIN GoodsSearchKey k ON k.SpCode = d.SpCode)"),
    QStringLiteral("DELETE FROM GoodsSearchKey WHERE SpCode IN (SELECT d.SpCode FROM GoodsSearchDirty d"
                   " WHERE NOT EXISTS (SELECT 1 FROM ZlSpInfo a WHERE a.SpCode = d.SpCode))"),
    QStringLiteral("INSERT OR IGNORE INTO GoodsSearchKey (SpCode) SELECT a.SpCode FROM GoodsSearchDirty d"
                   " JOIN ZlSpInfo a ON a.SpCode = d.SpCode"),
    QStringLiteral("INSERT INTO GoodsText (rowid, Code, Name, Sn) SELECT k.Id, a.SpCode, a.SpName,"
                   " (SELECT group_concat(b.SpSn, ' ') FROM ZlSpInfo_2 b WHERE b.SpCode = a.SpCode AND b.SpSn <> '')"
                   " FROM GoodsSearchDirty d JOIN ZlSpInfo a ON a.SpCode = d.SpCode"
                   " JOIN GoodsSearchKey k ON k.SpCode = a.SpCode"),
    QStringLiteral("DELETE FROM GoodsSearchDirty"),
};

// PostgreSQL: the trigram operator class on the columns themselves; the server keeps them.
const QStringList PgIndexes = {
    QStringLiteral("CREATE INDEX ix_zlspinfo_code_trgm ON ZlSpInfo USING gin (SpCode gin_trgm_ops)"),
    QStringLiteral("CREATE INDEX ix_zlspinfo_name_trgm ON ZlSpInfo USING gin (SpName gin_trgm_ops)"),
    QStringLiteral("CREATE INDEX ix_zlspinfo2_sn_trgm ON ZlSpInfo_2 USING gin (SpSn gin_trgm_ops)"),
};
const QString PgExtension = QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm");

// The changed styles' notes worked off (SQLite, the index there).
void workOff(const QSqlDatabase &db);

int characters(const QString &text)
{
    return int(text.toUcs4().size());
}

bool sqliteIndexed(const QSqlDatabase &db)
{
    return Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                      {StyleTable})
               .toInt() > 0;
}

// Every way of writing a short text's Latin letters in upper or lower case ("ab": ab, aB, Ab,
// AB), for range searches that are case-sensitive.
QStringList caseForms(const QString &text)
{
    QStringList forms{QString()};
    for (const QChar c : text) {
        QStringList next;
        const QChar lower = c.toLower(), upper = c.toUpper();
        for (const QString &f : std::as_const(forms)) {
            next << f + lower;
            if (upper != lower)
                next << f + upper;
        }
        forms = next;
    }
    return forms;
}

// The styles with a text in `column` of `table` that begins with `prefix`: one range of an
// ordinary index per way of writing its letters (SQLite compares texts byte by byte, and no
// character sorts after U+10FFFF), each its own SELECT so that each is a range search.
QStringList startsWith(const QString &table, const QString &column, const QString &prefix, const QString &extra,
                       QVariantList &values)
{
    static const QString last = QString::fromUcs4(U"\U0010FFFF", 1);
    QStringList selects;
    for (const QString &form : caseForms(prefix)) {
        selects << QStringLiteral("SELECT SpCode FROM %1 WHERE %3%2 >= ? AND %2 < ?").arg(table, column, extra);
        values << form << form + last;
    }
    return selects;
}

// The FTS5 query for the text in the given columns: one quoted string, quotes doubled.
QString ftsQuery(int fields, const QString &text)
{
    QStringList columns;
    if (fields & Code)
        columns << QStringLiteral("Code");
    if (fields & Name)
        columns << QStringLiteral("Name");
    if (fields & Barcode)
        columns << QStringLiteral("Sn");
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QStringLiteral("{%1} : \"%2\"").arg(columns.join(QLatin1Char(' ')), quoted);
}

} // namespace

bool byPrefix(Field field, const QString &text)
{
    return field != Name && characters(text.trimmed()) < Trigram;
}

Condition matches(Engine engine, Field field, const QString &column, const QString &text)
{
    const QString t = text.trimmed();
    const QString op = engine == Engine::PostgreSQL ? QStringLiteral(" ILIKE ") : QStringLiteral(" LIKE ");
    const QString pattern = (byPrefix(field, t) ? QString() : QStringLiteral("%")) + escapeLike(t) + QLatin1Char('%');
    return {column + op + QStringLiteral("? ESCAPE '\\'"), {pattern}};
}

Condition candidates(const QSqlDatabase &db, int fields, const QString &text, const QString &codeColumn)
{
    const QString t = text.trimmed();
    const Engine engine = Db::engineOf(db);
    QStringList selects;
    QVariantList values;
    if (engine == Engine::PostgreSQL) {
        // The trigram indexes answer ILIKE both anywhere and from the start.
        QStringList styleParts;
        for (const auto &[field, column] : {std::pair{Code, "SpCode"}, std::pair{Name, "SpName"}}) {
            if (fields & field) {
                const Condition m = matches(engine, field, QLatin1String(column), t);
                styleParts << m.sql;
                values << m.values;
            }
        }
        if (!styleParts.isEmpty())
            selects << QStringLiteral("SELECT SpCode FROM ZlSpInfo WHERE ") + styleParts.join(QStringLiteral(" OR "));
        if (fields & Barcode) {
            const Condition m = matches(engine, Barcode, QStringLiteral("SpSn"), t);
            selects << QStringLiteral("SELECT SpCode FROM ZlSpInfo_2 WHERE ") + m.sql;
            values << m.values;
        }
    } else if (characters(t) < Trigram) {
        const QString styles = QStringLiteral("ZlSpInfo");
        if (fields & Code)
            selects << startsWith(styles, QStringLiteral("SpCode"), t, {}, values);
        // A short piece of a name is looked for anywhere in the names of the styles alone (no
        // index holds it; the names are one short column of the smallest goods table).
        if (fields & Name) {
            const Condition m = matches(engine, Name, QStringLiteral("SpName"), t);
            selects << QStringLiteral("SELECT SpCode FROM ZlSpInfo WHERE ") + m.sql;
            values << m.values;
        }
        // The partial index on barcodes holds only the ones that are set.
        if (fields & Barcode)
            selects << startsWith(QStringLiteral("ZlSpInfo_2"), QStringLiteral("SpSn"), t, QStringLiteral("SpSn <> '' AND "), values);
    } else {
        bool indexed = false;
        try {
            indexed = sqliteIndexed(db);
            if (indexed)
                workOff(db);
        } catch (const DbError &e) {
            // Busy with another writer, say: this search reads every style instead.
            qCWarning(lcDb).noquote() << "goods search index not brought up to date:" << e.text();
            indexed = false;
        }
        if (!indexed)
            return {};
        return {codeColumn + QStringLiteral(" IN (SELECT k.SpCode FROM GoodsText f"
                                            " JOIN GoodsSearchKey k ON k.Id = f.rowid WHERE GoodsText MATCH ?)"),
                {ftsQuery(fields, t)}};
    }
    return {codeColumn + QStringLiteral(" IN (") + selects.join(QStringLiteral(" UNION ")) + QLatin1Char(')'), values};
}

QStringList ddl(Engine engine)
{
    return engine == Engine::PostgreSQL ? QStringList{PgExtension} + PgIndexes : SqliteDdl;
}

namespace {

QStringList missingPgIndexes(const QSqlDatabase &db)
{
    QStringList missing;
    for (const QString &statement : PgIndexes) {
        const QString name = statement.section(QLatin1Char(' '), 2, 2);
        if (Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema()"
                                          " AND indexname = ?"),
                       {name})
                .toInt() == 0)
            missing << statement;
    }
    return missing;
}

} // namespace

bool isInstalled(const QSqlDatabase &db)
{
    return Db::engineOf(db) == Engine::PostgreSQL ? missingPgIndexes(db).isEmpty() : sqliteIndexed(db);
}

bool install(const QSqlDatabase &db)
{
    try {
        if (Db::engineOf(db) == Engine::PostgreSQL) {
            const QStringList missing = missingPgIndexes(db);
            if (!missing.isEmpty())
                Db::execScript(db, QStringList{PgExtension} + missing);
            return true;
        }
        if (sqliteIndexed(db))
            return true;
        Transaction t(db);
        // Whatever a half-made index left behind goes first: a trigger without its table
        // would refuse every write to goods.
        for (const QString &statement : SqliteDdl) {
            const QString kind = statement.section(QLatin1Char(' '), 1, 1);
            const QString name = statement.section(QLatin1Char(' '), kind == QLatin1String("VIRTUAL") ? 3 : 2,
                                                   kind == QLatin1String("VIRTUAL") ? 3 : 2);
            Db::exec(db, QStringLiteral("DROP %1 IF EXISTS %2")
                             .arg(kind == QLatin1String("TRIGGER") ? QStringLiteral("TRIGGER") : QStringLiteral("TABLE"), name));
        }
        for (const QString &statement : SqliteDdl)
            Db::exec(db, statement);
        Db::exec(db, QStringLiteral("INSERT OR IGNORE INTO GoodsSearchDirty SELECT SpCode FROM ZlSpInfo"
                                    " WHERE SpCode IS NOT NULL"));
        workOff(db);
        t.commit();
        return true;
    } catch (const DbError &e) {
        qCWarning(lcDb).noquote() << "goods search index not made; searches read every style:" << e.text();
        return false;
    }
}

void catchUp(const QSqlDatabase &db)
{
    if (Db::engineOf(db) == Engine::SQLite && sqliteIndexed(db))
        workOff(db);
}

namespace {

void workOff(const QSqlDatabase &db)
{
    if (!Db::scalar(db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM GoodsSearchDirty)")).toBool())
        return;
    if (Transaction::isOpen(db)) {
        for (const QString &statement : CatchUp)
            Db::exec(db, statement);
        return;
    }
    Transaction t(db);
    for (const QString &statement : CatchUp)
        Db::exec(db, statement);
    t.commit();
}

} // namespace

} // namespace GoodsSearch
