/*
 * Each accessor returns a reference to its own function-local std::function, empty until something
 * assigns through that reference. Callers set and call it the same way. Calling one never assigned
 * throws std::bad_function_call.
 */
#include "billpickers.h"

namespace BillPickers {

std::function<std::optional<GoodsPick>(QWidget *, PriceSide)> &goods()
{
    static std::function<std::optional<GoodsPick>(QWidget *, PriceSide)> f;
    return f;
}

std::function<QString(QWidget *)> &partner()
{
    static std::function<QString(QWidget *)> f;
    return f;
}

std::function<Employees::Handler(QWidget *)> &employee()
{
    static std::function<Employees::Handler(QWidget *)> f;
    return f;
}

std::function<QString(QWidget *, const QString &, const QString &)> &bill()
{
    static std::function<QString(QWidget *, const QString &, const QString &)> f;
    return f;
}

std::function<QString(QWidget *)> &fee()
{
    static std::function<QString(QWidget *)> f;
    return f;
}

} // namespace BillPickers
