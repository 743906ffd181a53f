#pragma once

#include "core/bills/pickersmatrix.h"
#include "core/masterdata/employees.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// The pickers a bill window uses, as replaceable functions: the program connects the picking
// dialogs at start-up, tests put in their own answers.
namespace BillPickers {

std::function<std::optional<GoodsPick>(QWidget *, PriceSide priceSide)> &goods();
std::function<QString(QWidget *)> &partner();  // "code)name" or empty
std::function<Employees::Handler(QWidget *)> &employee(); // code and name, or both empty
// An open bill of the partner ("IN" payables, "OUT" receivables): its code or empty.
std::function<QString(QWidget *, const QString &type, const QString &partnerCode)> &bill();
std::function<QString(QWidget *)> &fee(); // a fee item's name or empty

} // namespace BillPickers
