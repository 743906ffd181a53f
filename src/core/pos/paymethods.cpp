/*
 * Reads and changes the PosPayMethod rows that the till and the reports use. The three list
 * queries share one column list and one reader, and each sorts by SortNo and then ID; they differ
 * only in their filter. add and rename trim the name and check it before any write. They turn a
 * duplicate-key DbError into NameTaken and let every other DbError propagate. remove and move read
 * and write inside one retried transaction with an immediate lock, so their check or renumbering
 * works on rows that cannot change underneath them. message turns an Outcome into the user's text.
 */
#include "paymethods.h"

#include "core/data/database.h"

namespace PayMethods {

namespace {

// The column order matches the indexes that read takes: 0 ID, 1 name, 2 gives change, 3 enabled, 4
// sort number.
const QString Columns = QStringLiteral("SELECT ID, MethodName, GivesChange, Enabled, SortNo FROM PosPayMethod");

// Fills each Method field in declaration order from one row. Stored names are trimmed, so a padded
// name reads the same as the trimmed one that add and rename write.
QList<Method> read(const QSqlDatabase &db, const QString &sql)
{
    QList<Method> out;
    auto q = Db::exec(db, sql);
    while (q.next())
        out << Method{q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toBool(),
                      q.value(3).toBool(), q.value(4).toInt()};
    return out;
}

} // namespace

void addShipped(const QSqlDatabase &db)
{
    // Any existing row counts as set up, even a disabled one, so a shop that deleted a shipped
    // method does not get it back.
    if (Db::exists(db, QStringLiteral("SELECT 1 FROM PosPayMethod")))
        return;
    static const QString sql = QStringLiteral(
        "INSERT INTO PosPayMethod (MethodName, GivesChange, Enabled, SortNo) VALUES (?, ?, TRUE, ?)");
    const char *names[] = {"现金", "微信", "支付宝", "银行卡"};
    // order counts from 1. Only the first name (现金) gets GivesChange true, and the four rows get
    // SortNo 1 to 4.
    int order = 0;
    for (const char *n : names) {
        ++order;
        Db::exec(db, sql, {QString::fromUtf8(n), order == 1, order});
    }
}

QList<Method> enabled(const QSqlDatabase &db)
{
    static const QString sql = Columns + QStringLiteral(" WHERE Enabled = TRUE ORDER BY SortNo, ID");
    return read(db, sql);
}

QList<Method> all(const QSqlDatabase &db)
{
    static const QString sql = Columns + QStringLiteral(" ORDER BY SortNo, ID");
    return read(db, sql);
}

QList<Method> reported(const QSqlDatabase &db)
{
    // A disabled method still appears while any stored payment line refers to it, so the reports
    // keep a column for old takings.
    static const QString sql = Columns + QStringLiteral(
        " WHERE Enabled = TRUE OR ID IN (SELECT MethodID FROM SXPOS_Pay) ORDER BY SortNo, ID");
    return read(db, sql);
}

Method cash(const QSqlDatabase &db)
{
    return cashOf(all(db));
}

Method cashOf(const QList<Method> &methods)
{
    // The first change-giving method in all()'s order (SortNo, then ID) wins. With none, a default
    // Method with id 0 comes back.
    for (const Method &m : methods)
        if (m.givesChange)
            return m;
    return {};
}

Outcome add(const QSqlDatabase &db, const QString &rawName, bool givesChange, int *id)
{
    const QString name = rawName.trimmed();
    if (name.isEmpty())
        return Outcome::EmptyName;
    // The length is checked after trimming, so surrounding spaces do not count against NameLength.
    if (name.size() > NameLength)
        return Outcome::TooLong;
    // The new row's SortNo is one past the largest, or 1 in an empty table; with SortNo 1, 2 and 5
    // it gets 6.
    static const QString sql = QStringLiteral(
        "INSERT INTO PosPayMethod (MethodName, GivesChange, Enabled, SortNo)"
        " SELECT ?, ?, TRUE, COALESCE(MAX(SortNo), 0) + 1 FROM PosPayMethod");
    try {
        Db::exec(db, sql, {name, givesChange});
    } catch (const DbError &e) {
        if (Db::isDuplicateKey(e))
            return Outcome::NameTaken;
        throw;
    }
    // The id is found again by the trimmed name, which works because names are unique.
    if (id)
        *id = Db::scalar(db, QStringLiteral("SELECT ID FROM PosPayMethod WHERE MethodName = ?"), {name}).toInt();
    return Outcome::Done;
}

Outcome rename(const QSqlDatabase &db, int id, const QString &rawName)
{
    const QString name = rawName.trimmed();
    if (name.isEmpty())
        return Outcome::EmptyName;
    if (name.size() > NameLength)
        return Outcome::TooLong;
    static const QString sql = QStringLiteral("UPDATE PosPayMethod SET MethodName = ? WHERE ID = ?");
    try {
        auto q = Db::exec(db, sql, {name, id});
        // Any row count other than one is reported as Gone.
        return q.numRowsAffected() == 1 ? Outcome::Done : Outcome::Gone;
    } catch (const DbError &e) {
        if (Db::isDuplicateKey(e))
            return Outcome::NameTaken;
        throw;
    }
}

Outcome setEnabled(const QSqlDatabase &db, int id, bool on)
{
    static const QString sql = QStringLiteral("UPDATE PosPayMethod SET Enabled = ? WHERE ID = ?");
    auto q = Db::exec(db, sql, {on, id});
    return q.numRowsAffected() == 1 ? Outcome::Done : Outcome::Gone;
}

Outcome remove(const QSqlDatabase &db, int id)
{
    // The check and the delete in one transaction, so a sale stored meanwhile keeps its method.
    return Db::retriedTransaction(
        db,
        [&] {
            // A payment line that names the method makes it InUse; only methods no sale used are
            // deleted.
            if (Db::exists(db, QStringLiteral("SELECT 1 FROM SXPOS_Pay WHERE MethodID = ?"), {id}))
                return Outcome::InUse;
            auto q = Db::exec(db, QStringLiteral("DELETE FROM PosPayMethod WHERE ID = ?"), {id});
            return q.numRowsAffected() == 1 ? Outcome::Done : Outcome::Gone;
        },
        Transaction::Lock::Immediate);
}

Outcome move(const QSqlDatabase &db, int id, int step)
{
    return Db::retriedTransaction(
        db,
        [&] {
            QList<int> order;
            auto q = Db::exec(db, QStringLiteral("SELECT ID FROM PosPayMethod ORDER BY SortNo, ID"));
            while (q.next())
                order << q.value(0).toInt();
            const qsizetype at = order.indexOf(id);
            // An id that is not in the table gives Gone, and nothing is written.
            if (at < 0)
                return Outcome::Gone;
            // Only the sign of step matters: -3 moves one place up like -1, and 0 moves one place
            // down like +1.
            const qsizetype to = at + (step < 0 ? -1 : 1);
            // At either end the order stays as it is, but it is still renumbered below.
            if (to >= 0 && to < order.size())
                order.swapItemsAt(at, to);
            // The SortNo test skips rows that already hold their number. Moving the third of rows
            // 1, 2, 3 up writes only the two swapped rows.
            static const QString renumber =
                QStringLiteral("UPDATE PosPayMethod SET SortNo = ? WHERE ID = ? AND (SortNo IS NULL OR SortNo <> ?)");
            for (qsizetype i = 0; i < order.size(); ++i)
                Db::exec(db, renumber, {int(i + 1), order.at(i), int(i + 1)});
            return Outcome::Done;
        },
        Transaction::Lock::Immediate);
}

QString message(Outcome o, const QString &name)
{
    switch (o) {
    case Outcome::Done:
        return {};
    case Outcome::NameTaken:
        // Names are trimmed for the message in the same way that add and rename trim them.
        return QStringLiteral("付款方式“%1”已经存在，请换一个名称。").arg(name.trimmed());
    case Outcome::EmptyName:
        return QStringLiteral("付款方式的名称不能为空。");
    case Outcome::Gone:
        return QStringLiteral("付款方式“%1”已不存在。").arg(name.trimmed());
    case Outcome::InUse:
        return QStringLiteral("付款方式“%1”已被前台销售使用，不能删除，只能停用。").arg(name.trimmed());
    case Outcome::TooLong:
        return QStringLiteral("付款方式的名称“%1”太长，最多%2个字。").arg(name.trimmed()).arg(NameLength);
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

} // namespace PayMethods
