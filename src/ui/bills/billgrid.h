#pragma once

#include "core/bills/billkinds.h"

#include <span>

// A bill's line grid as a table of columns: the window builds its grid, editors, checks and
// Enter walk from it. One table per line kind (trade, stock, stocktake, payment, receipt, fee).
enum class CellKind
{
    Text,
    Quantity,
    SignedQuantity,
    Price,
    Rate,
    Money,
    SignedMoney // a settlement or fee amount: a return's is negative
};

struct GridColumn
{
    const char *title; // nullptr: the bill's own price title ("进价", "售价", ...)
    int width;
    CellKind kind = CellKind::Text;
    bool editable = false;
    bool required = false;   // a line is complete when every required cell holds text
    bool validated = false;  // must hold a number when the bill is saved
    bool recomputes = false; // a change recomputes the line and the total
    bool enterStep = false;  // Enter stops here on its way along the line
    const char *field = nullptr; // the line column a typed text cell is stored in (its size)
};

namespace BillGrid {

std::span<const GridColumn> columns(LineKind kind);

} // namespace BillGrid
