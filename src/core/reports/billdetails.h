#pragma once

#include "core/bills/billkinds.h"
#include "core/reports/report.h"

// The bill detail reports: the lines of one goods bill kind joined to their headers over a
// period, with the left panel's partner, employee, goods and state filters.
namespace BillDetails {

// The seven kinds that have one (not the transfer, not the front desk: it has its own).
bool hasDetail(BillKind kind);

Reports::Report detail(Engine engine, BillKind kind, const QDate &from, const QDate &to,
                       const Reports::Filters &f);

} // namespace BillDetails
