#pragma once

#include "core/util/progress.h"
#include "report/preparedreport.h"

#include <QString>

class ReportData;
struct ReportTemplate;

// Lays a template out over its data:
//  - the report title opens the first page; page headers and footers frame every page;
//  - master bands print once per row of their data set, and inside each master row the detail
//    bands once per row of theirs, followed by the detail footer;
//  - the column header comes before the first row and again at the top of every page the rows
//    continue on; a band that does not fit starts a new page; bands and texts that can grow
//    take the height their wrapped text needs;
//  - SUM, COUNT, AVG, MIN and MAX in the page footer cover the rows of that page, elsewhere
//    every row; [TotalPages#] is filled in once the pages are counted;
//  - roll paper is one page as high as its content; label templates print the data band once
//    per row into the cells of a label sheet.
namespace ReportEngine {

// Reports larger than this are refused instead of exhausting memory.
constexpr int MaxPages = 20000;
constexpr qsizetype MaxItems = 5000000;

// False with the reason, for the operator, when the template cannot print with this data
// (an unknown field, function or data set, a wrong expression, a report too large).
bool prepare(const ReportTemplate &report, const ReportData &data, PreparedReport *out,
             QString *error);

// The same for long reports: `progress` hears (data rows laid out, data rows in all) after
// every row of a data band; returning false stops the layout, and the result is Cancelled
// with `out` left as it was (no pages).
WorkResult prepare(const ReportTemplate &report, const ReportData &data, PreparedReport *out,
                   QString *error, const ProgressFn &progress);

} // namespace ReportEngine
