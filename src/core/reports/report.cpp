#include "report.h"

namespace Reports {

QVariantList stateValues(State s)
{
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
    return {QString::fromLatin1(field), QString::fromUtf8(title), kind, width, summed};
}

} // namespace Reports
