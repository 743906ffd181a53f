#pragma once

#include <QString>

class DataGrid;

// Writes every row of the grid's query (not only the rows fetched for the screen) with the
// column titles to an .xlsx file; ".xlsx" is appended when the name does not contain it.
// Returns false when anything failed.
bool GridToExcel(DataGrid *grid, const QString &fileName, QString *error = nullptr);

// The export command of the list windows: the save dialog, the refusals, the write and the
// question whether to open the file.
void ToExcel(DataGrid *grid, const QString &sheetName);

// Sets every column's width to fit the longest text of the column over all rows (a Chinese
// character counting twice), starting from the length of its title.
void FitGridColumns(DataGrid *grid);

// The file name the export writes for the name typed.
QString exportFileName(const QString &typed);
