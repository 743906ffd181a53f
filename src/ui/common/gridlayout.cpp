#include "gridlayout.h"

#include "core/app/appstate.h"
#include "core/app/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>

namespace {

const QString Section = QStringLiteral("DBGridParams");
const QString KeyColumns = QStringLiteral("ColumnCount");
const QString KeyState = QStringLiteral("HeaderState");

// The number of columns of the grid's model, 0 without a model.
int columnsOf(const QTableView *grid)
{
    if (!grid || !grid->model())
        return 0;
    return grid->model()->columnCount();
}

void defaultWidths(QTableView *grid)
{
    QHeaderView *header = grid->horizontalHeader();
    for (int i = 0; i < header->count(); ++i)
        header->resizeSection(i, GridLayout::DefaultColumnWidth);
}

// Restores a saved header state; false when it does not fit this grid.
bool restore(const IniFile &ini, QTableView *grid, int columns)
{
    if (ini.intValue(Section, KeyColumns, -1) != columns)
        return false;
    const QByteArray state = QByteArray::fromHex(ini.value(Section, KeyState).toLatin1());
    if (state.isEmpty())
        return false;
    // Qt refuses a damaged state without touching the header.
    return grid->horizontalHeader()->restoreState(state);
}

} // namespace

namespace GridLayout {

QString filePath(const QString &fileName)
{
    return appState().AppPath + QStringLiteral("GridDB/") + fileName + QStringLiteral(".db");
}

} // namespace GridLayout

void SaveDBGridCol(const QString &fileName, QTableView *grid)
{
    const int columns = columnsOf(grid);
    if (columns == 0)
        return;
    const QString path = GridLayout::filePath(fileName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    IniFile ini(path);
    for (const QString &key : ini.keys(Section))
        ini.removeKey(Section, key);
    ini.setValue(Section, KeyColumns, columns);
    ini.setValue(Section, KeyState,
                 QString::fromLatin1(grid->horizontalHeader()->saveState().toHex()));
    // A layout that cannot be written is not worth a message: the grid just opens with the
    // default layout next time.
    ini.save();
}

void GetDBGridCol(const QString &fileName, QTableView *grid)
{
    const int columns = columnsOf(grid);
    if (columns == 0)
        return;
    // Columns a saved layout does not cover get the default width too.
    grid->horizontalHeader()->setDefaultSectionSize(GridLayout::DefaultColumnWidth);
    const IniFile ini(GridLayout::filePath(fileName));
    if (!ini.exists() || !restore(ini, grid, columns))
        defaultWidths(grid);
}
