/*
 * Reads and writes the fee item names in ZlFeeClass. Lookups trim the name, as add and rename do
 * when they store it, so a name typed with surrounding spaces matches the stored one. Uniqueness
 * is left to the table's key: add and rename simply try the write and turn a duplicate-key DbError
 * into NameTaken, rethrowing any other error. rename and remove report Gone when no row with the
 * ID changed.
 */
#include "feeitems.h"

#include "core/data/database.h"

#include <QDateTime>

namespace FeeItems {
ListQuery listQuery()
{
    // ID is the list's key column.
    return ListQuery(QStringLiteral("SELECT * FROM ZlFeeClass"), {QStringLiteral("ID")});
}

int idNamed(const QSqlDatabase &db, const QString &name)
{
    static const QString sql = QStringLiteral("SELECT ID FROM ZlFeeClass WHERE FeeName = ?");
    // A missing row arrives here as a QVariant that toInt turns into 0, the value returned for an
    // unknown name.
    return Db::scalar(db, sql, {name.trimmed()}).toInt();
}

std::optional<QString> nameOf(const QSqlDatabase &db, int id)
{
    static const QString sql = QStringLiteral("SELECT FeeName FROM ZlFeeClass WHERE ID = ?");
    const QVariant name = Db::scalar(db, sql, {id});
    if (!name.isValid())
        return std::nullopt;
    return name.toString();
}

QStringList names(const QSqlDatabase &db)
{
    // Ordered by ID, so names come in the order the items were made.
    static const QString sql = QStringLiteral("SELECT FeeName FROM ZlFeeClass ORDER BY ID");
    QStringList out;
    auto q = Db::exec(db, sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool exists(const QSqlDatabase &db, const QString &name)
{
    static const QString sql = QStringLiteral("SELECT 1 FROM ZlFeeClass WHERE FeeName = ?");
    return Db::exists(db, sql, {name.trimmed()});
}

Outcome add(const QSqlDatabase &db, const QString &name, const QString &operatorName)
{
    static const QString sql = QStringLiteral("INSERT INTO ZlFeeClass (FeeName, OperMan, InputDate) VALUES (?, ?, ?)");
    try {
        // The stamp is the current time in the database's own form; a clash with an existing name
        // is caught below rather than checked beforehand.
        Db::exec(db, sql, {name.trimmed(), operatorName, Db::dateTime(db, QDateTime::currentDateTime())});
    } catch (const DbError &e) {
        if (Db::isDuplicateKey(e))
            return Outcome::NameTaken;
        throw;
    }
    return Outcome::Done;
}

Outcome rename(const QSqlDatabase &db, int id, const QString &name, const QString &operatorName)
{
    static const QString sql = QStringLiteral("UPDATE ZlFeeClass SET FeeName = ?, OperMan = ? WHERE ID = ?");
    try {
        auto q = Db::exec(db, sql, {name.trimmed(), operatorName, id});
        // Anything other than exactly one changed row is reported as Gone.
        return q.numRowsAffected() == 1 ? Outcome::Done : Outcome::Gone;
    } catch (const DbError &e) {
        if (Db::isDuplicateKey(e))
            return Outcome::NameTaken;
        throw;
    }
}

Outcome remove(const QSqlDatabase &db, int id)
{
    static const QString sql = QStringLiteral("DELETE FROM ZlFeeClass WHERE ID = ?");
    auto q = Db::exec(db, sql, {id});
    // Anything other than exactly one deleted row is reported as Gone.
    return q.numRowsAffected() == 1 ? Outcome::Done : Outcome::Gone;
}

} // namespace FeeItems
