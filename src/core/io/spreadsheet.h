#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One sheet of a spreadsheet as text: the first non-blank row gives the column names, the
// rows below it the data. Every cell is text as the operator typed or sees it: text cells
// stay as they are (leading zeros, 13-digit barcodes), whole numbers have no ".0", dates are
// "yyyy-MM-dd" ("yyyy-MM-dd HH:mm:ss" with a time). Blank rows are left out.
struct SheetTable
{
    QString name;
    QStringList header;
    QList<QStringList> rows;
    QList<int> rowNumbers; // the sheet's own row number (1 = first row) of each data row
    // Why the sheet must not be imported although it was read (a cell the file holds that
    // could not be read), naming the cell; empty when it may.
    QString problem;
    int problemRow = 0;     // the sheet's row number of that cell
    QString problemColumn;  // its column letters ("C")

    // The cell of a data row; empty past the row's end.
    QString cell(int row, int column) const
    {
        const QStringList &r = rows.at(row);
        return column >= 0 && column < r.size() ? r.at(column) : QString();
    }
};

// What a workbook may hold, so that any file is read or refused within a few hundred MB.
// A file past a limit is refused whole, naming the sheet, row and column where it was met.
namespace SpreadsheetLimits {
inline constexpr qint64 MaxFileBytes = 32 << 20;      // the file itself
inline constexpr qint64 MaxUnpackedBytes = 256 << 20; // .xlsx/.ods: all parts unpacked
inline constexpr qint64 MaxPartBytes = 96 << 20;      // one part (a sheet's XML) unpacked
inline constexpr int MaxRows = 300000;                // a sheet's rows (a cell's row number)
inline constexpr int MaxColumns = 1024;               // a sheet's columns (up to "AMJ")
inline constexpr int MaxCellChars = 32767;            // one cell's text (a spreadsheet's own limit)
inline constexpr qint64 MaxCells = 1500000;           // cells kept, a row's blanks before its last cell too
inline constexpr qint64 MaxTextChars = 12 << 20;      // the text of all cells
} // namespace SpreadsheetLimits

// A workbook read whole: .xlsx, .ods, .csv (through liborcus) and legacy .xls (through
// freexl), by the file's ending. Reading needs no office program.
class Spreadsheet
{
public:
    // The sheets in file order, or nullopt with `error` set (unreadable, unknown kind).
    static std::optional<Spreadsheet> read(const QString &fileName, QString *error);

    // The file endings read, for the open-file dialog.
    static QStringList fileSuffixes();

    QStringList sheetNames() const;
    int sheetCount() const { return m_sheets.size(); }
    const SheetTable &sheet(int index) const { return m_sheets.at(index); }

    // Cell text of a number: whole numbers without a decimal point (up to 15 digits, so a
    // 13-digit barcode stored as a number comes back as its digits), others shortest form.
    static QString numberText(double value);

    // A column's letters as spreadsheet programs show them: 0 = "A", 16383 = "XFD".
    static QString columnName(int column);

    // Makes a table from raw rows (row 0 = the sheet's first row): trims nothing, takes the
    // first non-blank row as the header and drops blank rows. The readers' common last step.
    static SheetTable tableFromRows(const QString &name, const QList<QStringList> &rawRows);

private:
    QList<SheetTable> m_sheets;
};
