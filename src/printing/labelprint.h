#pragma once

#include "core/printing/labelrows.h"
#include "core/printing/tbilltype.h"
#include "report/reportdata.h"
#include "report/reportengine.h"

#include <QString>
#include <memory>
#include <span>

// How the label window prints: its schemes (each a label print kind) and the print table the
// label templates read, one row per label.
namespace LabelPrint {

// The most labels one print takes. The shipped templates print a label per page, and the
// engine lays out every page before the first one prints and refuses more pages than this:
// asking for more is refused before anything is built.
constexpr qint64 MaxCopiesPerPrint = ReportEngine::MaxPages;

struct Scheme
{
    const char *text; // the item of "条码打印方案"
    TBillType type;
};

// The six schemes in the order the window offers them; the first is the initial one.
std::span<const Scheme> schemes();
// The print kind of a scheme text; false when no scheme has that text.
bool schemeType(const QString &text, TBillType *type);

// The label table: for each row with more than 0 copies, that many copies of the row (its
// whole-number part), each with all nine fields, the rows in list order. Columns SpCode,
// SpName, SpKg, SpSN, SpColor, SpSize, SpOutPrice, SpPosPrice, SpPrintQty.
std::shared_ptr<ReportTable> printTable(const QList<LabelRow> &rows);

} // namespace LabelPrint
