/*
 * Stores customers and suppliers in ZlCustom, keyed by a trimmed code. load, insert and update map
 * a Partner to and from the row. editedValues supplies the fields the dialog edits, in the one
 * order that both INSERT and UPDATE list their columns. remove deletes only after usedIn finds no
 * row naming the code; usedIn walks the reference list from uses() through References::firstUse,
 * and both steps run inside one Transaction.
 */
#include "partners.h"

#include "core/bills/billkinds.h"
#include "core/data/database.h"
#include "core/masterdata/references.h"

#include <vector>

namespace Partners {
namespace {

// Bills, front-desk sales and opening balances name a partner by its code. The front desk and
// the opening balances count too: deleting a partner they name would leave rows pointing at
// nothing and lose the balance they carry.
const std::vector<Reference> &uses()
{
    // Built once, on the first call. It holds one reference per bill kind whose partner side is
    // not None, in BillKinds::all() order, and then the opening balances last. So usedIn reports a
    // bill header before OpeningTable.
    static const std::vector<Reference> refs = [] {
        std::vector<Reference> out;
        for (const BillKindInfo &k : BillKinds::all()) {
            if (k.partners != PartnerSide::None)
                out.push_back({k.header, "UnitCode"});
        }
        out.push_back({OpeningTable, "UnitCode"});
        return out;
    }();
    return refs;
}

// This order must match the first fourteen columns of both the INSERT and the UPDATE below; moving
// one value shifts every later value into the wrong column. The price passes through Db::money to
// take the database's money form.
QVariantList editedValues(const QSqlDatabase &db, const Partner &p)
{
    return {p.name.trimmed(),  p.classId,
            p.state.trimmed(), p.man.trimmed(),
            p.phone.trimmed(), p.fax.trimmed(),
            p.addr.trimmed(),  p.email.trimmed(),
            p.url.trimmed(),   p.bank.trimmed(),
            p.accNo.trimmed(), p.taxNo.trimmed(),
            p.note.trimmed(),  Db::money(db, p.price)};
}

} // namespace

ListQuery listQuery()
{
    return ListQuery(QStringLiteral("SELECT * FROM ZlCustom"), {QStringLiteral("CusCode")});
}

bool exists(const QSqlDatabase &db, const QString &code)
{
    return Db::exists(db, QStringLiteral("SELECT 1 FROM ZlCustom WHERE CusCode = ? LIMIT 1"),
                      {code.trimmed()});
}

std::optional<Partner> load(const QSqlDatabase &db, const QString &code)
{
    auto q = Db::exec(db,
                           QStringLiteral("SELECT CusCode, CusName, ClassID, CusState, CusMan,"
                                          " CusPhone, CusFax, CusAddr, CusEmail, CusUrl, CusBank,"
                                          " CusAccNo, CusTaxNo, CusNote, CusPrice, YsMoney,"
                                          " YfMoney FROM ZlCustom WHERE CusCode = ?"),
                           {code.trimmed()});
    // A code with no row gives nullopt rather than an empty Partner.
    if (!q.next())
        return std::nullopt;
    const auto text = [&q](int i) { return q.value(i).toString().trimmed(); };
    Partner p;
    p.code = text(0);
    p.name = text(1);
    p.classId = q.value(2).toInt();
    p.state = text(3);
    p.man = text(4);
    p.phone = text(5);
    p.fax = text(6);
    p.addr = text(7);
    p.email = text(8);
    p.url = text(9);
    p.bank = text(10);
    p.accNo = text(11);
    p.taxNo = text(12);
    p.note = text(13);
    p.price = Money::fromVariant(q.value(14));
    p.ys = Money::fromVariant(q.value(15));
    p.yf = Money::fromVariant(q.value(16));
    return p;
}

void insert(const QSqlDatabase &db, const Partner &p, const QString &operatorName,
            const QDateTime &now)
{
    const QVariant time = Db::dateTime(db, now);
    // The appended values follow CusPrice in the column list: the code, zero for YsMoney and
    // YfMoney, the same time for InputDate and LastModDate, and then OperMan.
    Db::exec(db,
             QStringLiteral("INSERT INTO ZlCustom (CusName, ClassID, CusState, CusMan, CusPhone,"
                            " CusFax, CusAddr, CusEmail, CusUrl, CusBank, CusAccNo, CusTaxNo,"
                            " CusNote, CusPrice, CusCode, YsMoney, YfMoney, InputDate,"
                            " LastModDate, OperMan)"
                            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             editedValues(db, p) + QVariantList{p.code.trimmed(), Db::money(db, Money()),
                                                Db::money(db, Money()), time, time,
                                                operatorName.trimmed()});
}

bool update(const QSqlDatabase &db, const Partner &p, const QString &operatorName,
            const QDateTime &now)
{
    auto q = Db::exec(
        db,
        QStringLiteral("UPDATE ZlCustom SET CusName = ?, ClassID = ?, CusState = ?, CusMan = ?,"
                       " CusPhone = ?, CusFax = ?, CusAddr = ?, CusEmail = ?, CusUrl = ?,"
                       " CusBank = ?, CusAccNo = ?, CusTaxNo = ?, CusNote = ?, CusPrice = ?,"
                       " LastModDate = ?, OperMan = ? WHERE CusCode = ?"),
        editedValues(db, p) +
            QVariantList{Db::dateTime(db, now), operatorName.trimmed(), p.code.trimmed()});
    // numRowsAffected is 0 when no row has the code; this is how update and setState report a
    // partner that is gone.
    return q.numRowsAffected() > 0;
}

bool setState(const QSqlDatabase &db, const QString &code, const QString &state)
{
    auto q = Db::exec(db, QStringLiteral("UPDATE ZlCustom SET CusState = ? WHERE CusCode = ?"),
                           {state.trimmed(), code.trimmed()});
    return q.numRowsAffected() > 0;
}

QString usedIn(const QSqlDatabase &db, const QString &code)
{
    return References::firstUse(db, uses(), code.trimmed());
}

QString remove(const QSqlDatabase &db, const QString &code)
{
    // The reference check and the DELETE share this transaction; on the early return below, commit
    // is never reached.
    Transaction t(db);
    const QString use = usedIn(db, code);
    if (!use.isEmpty())
        return use;
    Db::exec(db, QStringLiteral("DELETE FROM ZlCustom WHERE CusCode = ?"), {code.trimmed()});
    t.commit();
    return {};
}

} // namespace Partners
