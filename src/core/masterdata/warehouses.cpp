#include "warehouses.h"

#include "core/data/database.h"
#include "core/masterdata/references.h"

namespace Warehouses {
namespace {

// Goods bills first, then what else holds a warehouse id: transfers (both ends), front-desk
// sales and the stock itself. A stock row whose count is zero holds nothing and goes with the
// warehouse.
constexpr Reference Uses[] = {
    {"CKJH", "CKid"},
    {"CKTH", "CKid"},
    {"SXCH", "CKid"},
    {"SXTH", "CKid"},
    {"SPRK", "CKid"},
    {"SPCK", "CKid"},
    {"KCPD", "CKid"},
    {"CKDB", "OutCK"},
    {"CKDB", "InCK"},
    {"SXPOS", "CKid"},
    {"StockInfo", "StockID", "SpCount <> 0"},
};

QVariantList editedValues(const Warehouse &w)
{
    return {w.name.trimmed(),  w.man.trimmed(),  w.linkMan.trimmed(),
            w.phone.trimmed(), w.addr.trimmed(), w.note.trimmed()};
}

} // namespace

QString entry(int id, const QString &name)
{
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

ListQuery listQuery()
{
    return ListQuery(QStringLiteral("SELECT * FROM ZlCKInfo"), {QStringLiteral("ID")});
}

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
    return q.numRowsAffected() > 0;
}

QString usedIn(const QSqlDatabase &db, int id)
{
    return References::firstUse(db, Uses, id);
}

QString remove(const QSqlDatabase &db, int id)
{
    Transaction t(db);
    const QString use = usedIn(db, id);
    if (!use.isEmpty())
        return use;
    Db::exec(db, QStringLiteral("DELETE FROM StockInfo WHERE StockID = ?"), {id});
    Db::exec(db, QStringLiteral("DELETE FROM ZlCKInfo WHERE ID = ?"), {id});
    t.commit();
    return {};
}

} // namespace Warehouses
