/*
 * Stores and reads employees in ZlEmployee and guards their deletion against bills that still
 * refer to them. Insert and update share one list of edited values, so both statements must name
 * those eight columns first and in the same order. Deletion looks up the current name, checks
 * every bill kind's handler column for that name and its EmpCode column for the code, and deletes
 * only when neither is found, all within one transaction. The two reference lists are built from
 * BillKinds::all() on first use and then reused.
 */
#include "employees.h"

#include "core/bills/billkinds.h"
#include "core/data/database.h"
#include "core/masterdata/references.h"

#include <vector>

namespace Employees {
namespace {

// The person who handled each bill, as a name: every kind's handler column.
const std::vector<Reference> &uses()
{
    // Built on the first call and reused after it: one Reference per bill kind, pairing its header
    // table with its handler-name column.
    static const std::vector<Reference> refs = [] {
        std::vector<Reference> out;
        for (const BillKindInfo &k : BillKinds::all())
            out.push_back({k.header, k.manColumn});
        return out;
    }();
    return refs;
}

// ... and by the employee's code, on every bill and front-desk sale that keeps it. A code stays
// taken while bills carry it: a new employee given it would inherit the bills' statistics.
const std::vector<Reference> &codeUses()
{
    // Same shape as uses(), but every kind is checked under the one column name EmpCode.
    static const std::vector<Reference> refs = [] {
        std::vector<Reference> out;
        for (const BillKindInfo &k : BillKinds::all())
            out.push_back({k.header, "EmpCode"});
        return out;
    }();
    return refs;
}

// The eight edited values in the order both INSERT and UPDATE list their columns, EmpName through
// ClassID; the join date goes through Db::date, which is given the connection.
QVariantList editedValues(const QSqlDatabase &db, const Employee &e)
{
    return {e.name.trimmed(),       e.sex.trimmed(),   e.phone.trimmed(), e.addr.trimmed(),
            Db::date(db, e.inDate), e.state.trimmed(), e.note.trimmed(),  e.classId};
}

} // namespace

QStringList sexes()
{
    return {QStringLiteral("男性"), QStringLiteral("女性"), QStringLiteral("未知")};
}

QStringList states()
{
    return {StateOn, StateOff};
}

ListQuery listQuery()
{
    return ListQuery(QStringLiteral("SELECT * FROM ZlEmployee"), {QStringLiteral("EmpCode")});
}

QStringList names(const QSqlDatabase &db)
{
    QStringList out;
    // Sorted by code, so the list follows code order rather than alphabetical order of the names.
    auto q = Db::exec(db, QStringLiteral("SELECT EmpName FROM ZlEmployee ORDER BY EmpCode"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool exists(const QSqlDatabase &db, const QString &code)
{
    return Db::exists(db, QStringLiteral("SELECT 1 FROM ZlEmployee WHERE EmpCode = ? LIMIT 1"),
                      {code.trimmed()});
}

std::optional<Employee> load(const QSqlDatabase &db, const QString &code)
{
    auto q = Db::exec(db,
                           QStringLiteral("SELECT EmpCode, EmpName, EmpSex, EmpPhone, EmpAddr,"
                                          " EmpInDate, EmpState, EmpNote, ClassID"
                                          " FROM ZlEmployee WHERE EmpCode = ?"),
                           {code.trimmed()});
    if (!q.next())
        return std::nullopt;
    // Every text column is trimmed on the way out, as it was on the way in.
    const auto text = [&q](int i) { return q.value(i).toString().trimmed(); };
    Employee e;
    e.code = text(0);
    e.name = text(1);
    e.sex = text(2);
    e.phone = text(3);
    e.addr = text(4);
    e.inDate = Dialect::toDate(q.value(5));
    e.state = text(6);
    e.note = text(7);
    e.classId = q.value(8).toInt();
    return e;
}

void insert(const QSqlDatabase &db, const Employee &e, const QString &operatorName,
            const QDateTime &now)
{
    // One timestamp fills both InputDate and LastModDate, so a new row shows the two equal.
    const QVariant time = Db::dateTime(db, now);
    Db::exec(db,
             QStringLiteral("INSERT INTO ZlEmployee (EmpName, EmpSex, EmpPhone, EmpAddr,"
                            " EmpInDate, EmpState, EmpNote, ClassID, EmpCode, InputDate,"
                            " LastModDate, OperMan) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             editedValues(db, e) +
                 QVariantList{e.code.trimmed(), time, time, operatorName.trimmed()});
}

bool update(const QSqlDatabase &db, const Employee &e, const QString &operatorName,
            const QDateTime &now)
{
    auto q = Db::exec(
        db,
        QStringLiteral("UPDATE ZlEmployee SET EmpName = ?, EmpSex = ?, EmpPhone = ?, EmpAddr = ?,"
                       " EmpInDate = ?, EmpState = ?, EmpNote = ?, ClassID = ?, LastModDate = ?,"
                       " OperMan = ? WHERE EmpCode = ?"),
        editedValues(db, e) +
            QVariantList{Db::dateTime(db, now), operatorName.trimmed(), e.code.trimmed()});
    // A trimmed code that matches no row affects none, giving false.
    return q.numRowsAffected() > 0;
}

bool setState(const QSqlDatabase &db, const QString &code, const QString &state)
{
    auto q =
        Db::exec(db, QStringLiteral("UPDATE ZlEmployee SET EmpState = ? WHERE EmpCode = ?"),
                 {state.trimmed(), code.trimmed()});
    // False when no row has the code; the state text is stored trimmed, with no check against
    // states().
    return q.numRowsAffected() > 0;
}

QString onlyCodeNamed(const QSqlDatabase &db, const QString &name)
{
    // A blank name is never looked up, so it ties a handler to no employee.
    if (name.trimmed().isEmpty())
        return {};
    // LIMIT 2 is enough to tell one match from several: with two employees named "张三" the second
    // row is found and an empty code is returned.
    auto q = Db::exec(db, QStringLiteral("SELECT EmpCode FROM ZlEmployee WHERE EmpName = ? LIMIT 2"),
                      {name.trimmed()});
    if (!q.next())
        return {};
    const QString code = q.value(0).toString().trimmed();
    return q.next() ? QString() : code;
}

QString usedIn(const QSqlDatabase &db, const QString &name)
{
    return References::firstUse(db, uses(), name.trimmed());
}

QString codeUsedIn(const QSqlDatabase &db, const QString &code)
{
    return References::firstUse(db, codeUses(), code.trimmed());
}

QString remove(const QSqlDatabase &db, const QString &code)
{
    // The transaction opens before the name is read, so the reference checks and the delete run
    // inside it.
    Transaction t(db);
    const QVariant name = Db::scalar(
        db, QStringLiteral("SELECT EmpName FROM ZlEmployee WHERE EmpCode = ?"), {code.trimmed()});
    // An invalid value is taken as no such employee: empty is returned and nothing is deleted.
    if (!name.isValid())
        return {};
    // The name is checked first and the code only when the name is unused; the first table found
    // is returned.
    QString use = usedIn(db, name.toString());
    if (use.isEmpty())
        use = codeUsedIn(db, code);
    if (!use.isEmpty())
        return use;
    // Reached only when neither the name nor the code is found in any bill table.
    Db::exec(db, QStringLiteral("DELETE FROM ZlEmployee WHERE EmpCode = ?"), {code.trimmed()});
    t.commit();
    return {};
}

} // namespace Employees
