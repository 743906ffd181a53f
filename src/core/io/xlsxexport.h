#pragma once

#include "core/lists/listcolumn.h"
#include "core/util/progress.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

// Writes a list to an .xlsx file: one row of column titles, then one row per record. Text
// columns stay text (a barcode never turns into a number); numeric columns are numbers with
// the display decimals as their cell format; dates are text "yyyy-MM-dd".
class XlsxExport
{
public:
    // Takes one row, in column order; false when the export wants no more rows (cancelled
    // or failed), and the source should stop reading.
    using RowSink = std::function<bool(const QVariantList &)>;
    // Feeds every row to `sink` until the sink returns false.
    using RowSource = std::function<void(const RowSink &sink)>;

    // The most rows a sheet holds, the title row included.
    static constexpr qint64 MaxSheetRows = 1048576;

    // The sheet is built under a temporary name beside `fileName` and takes that name only
    // when complete (replacing a file of that name), so a cancelled or failed export leaves
    // no file behind and never a half-written one. `progress` hears (0, expectedRows) first,
    // then (rows written, expectedRows) after each row and (rows, rows) at the end; returning
    // false cancels. A total of 0 means not known (expectedRows 0). An exception from `rows`
    // (a failing database) passes through, also leaving no file.
    static WorkResult write(const QString &fileName, const QString &sheetName,
                            const QList<ListColumn> &columns, const RowSource &rows, QString *error,
                            const ProgressFn &progress = {}, qint64 expectedRows = 0);

    // The file an export writes for the name the operator typed. The file is an .xlsx
    // workbook whatever it is called, and a spreadsheet program goes by the ending: ".xls"
    // (any case) becomes ".xlsx"; ".xlsx" (any case) stays; anything else gets ".xlsx".
    static QString fileNameFor(const QString &typed);
};
