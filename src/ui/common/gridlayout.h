#pragma once

#include <QString>

class QTableView;

// Column layouts of the data grids, one file per window: AppPath + "GridDB/" + name + ".db",
// section "DBGridParams". Both act only on a grid that has a model with columns.
namespace GridLayout {

constexpr int DefaultColumnWidth = 100;

QString filePath(const QString &fileName);

} // namespace GridLayout

// Saves the grid's column order and widths (and what else its header keeps), replacing what
// the file held before.
void SaveDBGridCol(const QString &fileName, QTableView *grid);
// Restores them. Without a file, or when the file cannot be used (damaged, or written for
// another set of columns), every column gets the default width.
void GetDBGridCol(const QString &fileName, QTableView *grid);
