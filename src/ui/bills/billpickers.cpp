#include "billpickers.h"

namespace BillPickers {

std::function<std::optional<GoodsPick>(QWidget *, const QString &)> &goods()
{
    static std::function<std::optional<GoodsPick>(QWidget *, const QString &)> f;
    return f;
}

std::function<QString(QWidget *)> &partner()
{
    static std::function<QString(QWidget *)> f;
    return f;
}

std::function<QString(QWidget *)> &employee()
{
    static std::function<QString(QWidget *)> f;
    return f;
}

} // namespace BillPickers
