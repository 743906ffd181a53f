/*
 * Shared helpers for the report builders. They provide the IsSH value pair for a confirmation
 * state, the texts offered by the filter boxes, the handler filter text with its bound values, and
 * a column factory.
 */
#include "report.h"

#include "core/data/database.h"

namespace Reports {

QVariantList stateValues(State s)
{
    // Drafts admits only false, All admits both values, and Confirmed falls through to true, true.
    switch (s) {
    case State::Drafts:
        return {false, false};
    case State::All:
        return {true, false};
    case State::Confirmed:
        break;
    }
    return {true, true};
}

QStringList choices(const QSqlDatabase &db, Choice choice)
{
    struct Source
    {
        const char *sql;
        bool coded;
    };
    static constexpr Source sources[] = {
        {"SELECT CusCode, CusName FROM ZlCustom ORDER BY CusCode", true},
        {"SELECT EmpCode, EmpName FROM ZlEmployee ORDER BY EmpCode", true},
        {"SELECT SpColor FROM ZlSpColor ORDER BY iID", false},
        {"SELECT SizeName FROM ZlSize ORDER BY iID", false},
        {"SELECT ID, CKName FROM ZlCKInfo ORDER BY ID", true},
    };
    // The enum value indexes this table, so the table's order must match Choice: Partners,
    // Employees, Colors, Sizes, Warehouses.
    const Source &s = sources[int(choice)];
    QStringList out;
    auto q = Db::exec(db, QLatin1String(s.sql));
    // Coded rows become "code)name", for example code "07" with name "A" gives "07)A".
    while (q.next())
        out << (s.coded ? q.value(0).toString().trimmed() + QLatin1Char(')') + q.value(1).toString().trimmed()
                        : q.value(0).toString().trimmed());
    return out;
}

QString handlerFilter(const QString &p)
{
    return QStringLiteral("(COALESCE(?, '') = '' OR (COALESCE(?, '') = '' AND %1Man = ?) OR %1EmpCode = ?"
                          " OR (%1EmpCode = '' AND %1Man = ?"
                          " AND (SELECT COUNT(*) FROM ZlEmployee WHERE EmpName = ?) = 1))")
        .arg(p);
}

QVariantList handlerValues(const Filters &f)
{
    const QString code = f.manCode.trimmed(), man = f.man.trimmed();
    // A null code matches no bill, where '' would match every bill without one.
    return {code + man, code, man, code.isEmpty() ? QVariant() : QVariant(code), man, man};
}

ListColumn column(const char *field, const char *title, ColumnKind kind, int width, bool summed)
{
    // The field is read as Latin-1 and the title as UTF-8, since titles are Chinese literals.
    return {QString::fromLatin1(field), QString::fromUtf8(title), kind, width, summed};
}

} // namespace Reports
