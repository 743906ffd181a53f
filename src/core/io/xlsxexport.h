#pragma once

#include "core/lists/listcolumn.h"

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
    // Feeds every row to `sink`, in column order.
    using RowSource = std::function<void(const std::function<void(const QVariantList &)> &sink)>;

    static bool write(const QString &fileName, const QString &sheetName,
                      const QList<ListColumn> &columns, const RowSource &rows, QString *error);
};
