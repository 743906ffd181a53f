/*
 * Stores warehouses in ZlCKInfo, keyed by an integer ID, and formats them as "id)name" entries for
 * drop-down lists. load, insert and update map a Warehouse to its row. editedValues gives the six
 * edited texts in the order the INSERT and UPDATE list their columns. remove first asks usedIn,
 * which runs the uses() list through References::firstUse, and then deletes the leftover stock
 * rows and the warehouse in one Transaction.
 */
#include "warehouses.h"

#include "core/bills/billkinds.h"
#include "core/data/database.h"
#include "core/masterdata/references.h"

#include <vector>

namespace Warehouses {
namespace {

// Every bill that moves stock names its warehouse (a transfer both ends), then the stock
// itself. A stock row whose count is zero holds nothing and goes with the warehouse.
const std::vector<Reference> &uses()
{
    // Built once, on the first call. For each goods bill kind it adds the stock column, plus the
    // out column for kinds that have one. StockInfo, narrowed to nonzero counts, is added last and
    // so is checked last.
    static const std::vector<Reference> refs = [] {
        std::vector<Reference> out;
        for (const BillKindInfo &k : BillKinds::goods()) {
            out.push_back({k.header, k.stockColumn});
            if (k.outStockColumn)
                out.push_back({k.header, k.outStockColumn});
        }
        out.push_back({"StockInfo", "StockID", "SpCount <> 0"});
        return out;
    }();
    return refs;
}

QVariantList editedValues(const Warehouse &w)
{
    return {w.name.trimmed(),  w.man.trimmed(),  w.linkMan.trimmed(),
            w.phone.trimmed(), w.addr.trimmed(), w.note.trimmed()};
}

} // namespace

QString entry(int id, const QString &name)
{
    // For example, id 3 and the name " Main " give "3)Main".
    return QString::number(id) + QLatin1Char(')') + name.trimmed();
}

QStringList entries(const QSqlDatabase &db)
{
    QStringList out;
    auto q = Db::exec(db, QStringLiteral("SELECT ID, CKName FROM ZlCKInfo ORDER BY ID"));
    while (q.next())
        out << entry(q.value(0).toInt(), q.value(1).toString());
    return out;
}

QList<std::pair<int, QString>> idsAndNames(const QSqlDatabase &db)
{
    QList<std::pair<int, QString>> out;
    auto q = Db::exec(db, QStringLiteral("SELECT ID, CKName FROM ZlCKInfo ORDER BY ID"));
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

ListQuery listQuery()
{
    return ListQuery(QStringLiteral("SELECT * FROM ZlCKInfo"), {QStringLiteral("ID")});
}

// Passing the warehouse's own id lets an edit keep its name, since the ID <> ? test leaves out
// only that one row.
bool nameExists(const QSqlDatabase &db, const QString &name, int exceptId)
{
    return Db::exists(db,
                      QStringLiteral("SELECT 1 FROM ZlCKInfo WHERE CKName = ? AND ID <> ? LIMIT 1"),
                      {name.trimmed(), exceptId});
}

std::optional<Warehouse> load(const QSqlDatabase &db, int id)
{
    auto q = Db::exec(db,
                           QStringLiteral("SELECT ID, CKName, CKMan, CKLinkMan, CKPhone, CKAddr,"
                                          " CKNote FROM ZlCKInfo WHERE ID = ?"),
                           {id});
    if (!q.next())
        return std::nullopt;
    const auto text = [&q](int i) { return q.value(i).toString().trimmed(); };
    Warehouse w;
    w.id = q.value(0).toInt();
    w.name = text(1);
    w.man = text(2);
    w.linkMan = text(3);
    w.phone = text(4);
    w.addr = text(5);
    w.note = text(6);
    return w;
}

int insert(const QSqlDatabase &db, const Warehouse &w, const QString &operatorName,
           const QDateTime &now)
{
    const QVariant time = Db::dateTime(db, now);
    auto q = Db::exec(
        db,
        QStringLiteral("INSERT INTO ZlCKInfo (CKName, CKMan, CKLinkMan, CKPhone, CKAddr, CKNote,"
                       " InputDate, LastDate, OperMan) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
                       " RETURNING ID"),
        editedValues(w) + QVariantList{time, time, operatorName.trimmed()});
    // 0 when RETURNING gives no row.
    return q.next() ? q.value(0).toInt() : 0;
}

bool update(const QSqlDatabase &db, const Warehouse &w, const QString &operatorName,
            const QDateTime &now)
{
    auto q = Db::exec(
        db,
        QStringLiteral("UPDATE ZlCKInfo SET CKName = ?, CKMan = ?, CKLinkMan = ?,"
                       " CKPhone = ?, CKAddr = ?, CKNote = ?, LastDate = ?,"
                       " OperMan = ? WHERE ID = ?"),
        editedValues(w) + QVariantList{Db::dateTime(db, now), operatorName.trimmed(), w.id});
    // False when no row has w.id.
    return q.numRowsAffected() > 0;
}

QString usedIn(const QSqlDatabase &db, int id)
{
    return References::firstUse(db, uses(), id);
}

QString remove(const QSqlDatabase &db, int id)
{
    Transaction t(db);
    const QString use = usedIn(db, id);
    if (!use.isEmpty())
        return use;
    // Only zero-count stock rows can remain here, because usedIn found none with SpCount <> 0.
    // They go before the warehouse row they name. The early return above skips commit, so in that
    // case nothing is deleted.
    Db::exec(db, QStringLiteral("DELETE FROM StockInfo WHERE StockID = ?"), {id});
    Db::exec(db, QStringLiteral("DELETE FROM ZlCKInfo WHERE ID = ?"), {id});
    t.commit();
    return {};
}

} // namespace Warehouses
