#pragma once

#include "core/util/progress.h"

#include <QString>

class DataGrid;

// Writes every row of the grid's query (not only the rows fetched for the screen) with the
// column titles to the .xlsx file `fileName`, showing the progress window when it takes a
// while. Cancelled or failed, no file is left at `fileName` (nor a part of one).
WorkResult GridToExcel(DataGrid *grid, const QString &fileName, QString *error = nullptr);

// The export command of the list windows: the save dialog, the refusals, the write and the
// question whether to open the file. The name typed becomes XlsxExport::fileNameFor(name).
void ToExcel(DataGrid *grid, const QString &sheetName);

// Sets every column's width to fit the longest text of the column over all rows (a Chinese
// character counting twice), starting from the length of its title.
void FitGridColumns(DataGrid *grid);
