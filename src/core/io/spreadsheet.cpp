/*
 * Reads a spreadsheet file, picking the reader by its lower-cased suffix, into a list of sheet
 * tables, and reports failure through an optional error string. The reader fills raw sheets of
 * string rows, and each becomes a table whose first non-blank row is the header. A problem the
 * reader recorded is carried over with a 1-based row and a letter column. CellLimits keeps running
 * cell and character counts across one read, keeping the first refusal message, and helpers format
 * numbers and column letters.
 */
#include "spreadsheet.h"

#include "spreadsheetreaders.h"

#include <QFileInfo>

#include <cmath>

std::optional<Spreadsheet> Spreadsheet::read(const QString &fileName, QString *error)
{
    using namespace SpreadsheetReaders;
    const QFileInfo info(fileName);
    const QString suffix = info.suffix().toLower();
    // The size is shifted right by 20 to give whole megabytes, truncated, so a 5.9 MB file shows
    // as 5.
    if (info.exists() && info.size() > SpreadsheetLimits::MaxFileBytes) {
        if (error)
            *error = QStringLiteral("文件太大（%1 MB），最多能读取 %2 MB 的文件，请分成几个文件导入：%3")
                         .arg(info.size() >> 20)
                         .arg(SpreadsheetLimits::MaxFileBytes >> 20)
                         .arg(fileName);
        return std::nullopt;
    }
    QList<RawSheet> raw;
    bool ok = false;
    // An unknown suffix leaves ok false, so read returns nothing with the unsupported-type message
    // set.
    if (suffix == QLatin1String("xlsx"))
        ok = readOrcus(fileName, OrcusFormat::Xlsx, &raw, error);
    else if (suffix == QLatin1String("ods"))
        ok = readOrcus(fileName, OrcusFormat::Ods, &raw, error);
    else if (suffix == QLatin1String("csv"))
        ok = readOrcus(fileName, OrcusFormat::Csv, &raw, error);
    else if (suffix == QLatin1String("xls"))
        ok = readFreexlApart(fileName, &raw, error);
    else if (error)
        *error = QStringLiteral("不支持的文件类型：%1").arg(fileName);
    if (!ok)
        return std::nullopt;
    // A reader can succeed and still yield no sheets; this is reported as a possibly damaged file.
    if (raw.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 中没有能读取的工作表，文件可能已损坏。").arg(fileName);
        return std::nullopt;
    }
    // A CSV file is one sheet: it goes by the file's name, as spreadsheet programs show it.
    if (suffix == QLatin1String("csv") && raw.size() == 1)
        raw[0].name = QFileInfo(fileName).completeBaseName();
    Spreadsheet book;
    for (RawSheet &s : raw) {
        SheetTable table = tableFromRows(s.name, s.rows);
        s.rows.clear(); // the table shares the rows; the reader's copy goes
        if (!s.problem.isEmpty()) {
            table.problem = s.problem;
            // The reader's row is 0-based and becomes 1-based here; a negative column gives an
            // empty column name.
            table.problemRow = s.problemRow + 1;
            table.problemColumn = s.problemColumn >= 0 ? columnName(s.problemColumn) : QString();
        }
        book.m_sheets << table;
    }
    return book;
}

QStringList Spreadsheet::fileSuffixes()
{
    return {QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("ods"),
            QStringLiteral("csv")};
}

QStringList Spreadsheet::sheetNames() const
{
    QStringList names;
    for (const SheetTable &s : m_sheets)
        names << s.name;
    return names;
}

QString Spreadsheet::numberText(double value)
{
    // Infinity and NaN skip the integer cast below, which has no defined result for them.
    if (!std::isfinite(value))
        return QString::number(value);
    // Integral values below 10^15 are exact in a double: print their digits.
    if (std::fabs(value) < 1e15 && value == std::floor(value))
        return QString::number(static_cast<qint64>(value));
    // Other values keep 15 significant digits, so 0.1 prints as 0.1 rather than a long binary
    // expansion.
    return QString::number(value, 'g', 15);
}

QString Spreadsheet::columnName(int column)
{
    QString name;
    // Letters are bijective base 26: column 0 gives A, 25 gives Z, and 26 gives c = 27, so A then
    // A for AA. A negative column gives an empty name.
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

SheetTable Spreadsheet::tableFromRows(const QString &name, const QList<QStringList> &rawRows)
{
    SheetTable t;
    t.name = name;
    auto blank = [](const QStringList &row) {
        for (const QString &c : row)
            if (!c.trimmed().isEmpty())
                return false;
        return true;
    };
    // Header cells are trimmed, but data rows are kept as read.
    bool haveHeader = false;
    for (int i = 0; i < rawRows.size(); ++i) {
        const QStringList &row = rawRows.at(i);
        if (blank(row))
            continue;
        if (!haveHeader) {
            for (const QString &c : row)
                t.header << c.trimmed();
            haveHeader = true;
            continue;
        }
        t.rows << row;
        // Numbers count every raw row, blanks included, so data after a header in row 1 and a
        // blank row 2 is row 3.
        t.rowNumbers << i + 1;
    }
    // Trailing empty column names (cells formatted but empty) are not columns.
    while (!t.header.isEmpty() && t.header.last().isEmpty())
        t.header.removeLast();
    // A column without a name is still a column the operator can map: call it by its place.
    for (int c = 0; c < t.header.size(); ++c)
        if (t.header.at(c).isEmpty())
            t.header[c] = QStringLiteral("列%1").arg(c + 1);
    return t;
}

namespace SpreadsheetReaders {

// Returning false lets callers refuse and return in one statement.
bool CellLimits::refuse(const QString &error)
{
    m_error = error;
    return false;
}

// Position, length and NUL checks run before counting, so such a cell adds nothing; the total
// checks run after adding, so the cell that crosses a limit is counted and refused. places is
// added to the cell count, and text adds to the character count only when ownText is set.
bool CellLimits::admit(const QString &sheet, qint64 row, qint64 column, const QString &text,
                       qint64 places, bool ownText)
{
    using namespace SpreadsheetLimits;
    // Nothing is counted once exceeded() holds, so the stored message stays the one set by refuse.
    if (exceeded())
        return false;
    // Where the cell is, made only for a message.
    auto where = [&] {
        // Columns past the limit are named by number, which also keeps the int cast passed to
        // columnName in range.
        return column < MaxColumns
                   ? QStringLiteral("工作表“%1”第%2行%3列").arg(sheet).arg(row + 1).arg(Spreadsheet::columnName(int(column)))
                   : QStringLiteral("工作表“%1”第%2行第%3列").arg(sheet).arg(row + 1).arg(column + 1);
    };
    if (column >= MaxColumns)
        return refuse(where() + QStringLiteral("超出了能读取的范围（最多%1列，到%2列），请删去多余的列再导入。")
                                  .arg(MaxColumns)
                                  .arg(Spreadsheet::columnName(MaxColumns - 1)));
    if (row >= MaxRows)
        return refuse(where() + QStringLiteral("超出了能读取的范围（最多%1行），请分成几个文件导入。").arg(MaxRows));
    if (text.size() > MaxCellChars)
        return refuse(where() + QStringLiteral("的内容超过%1个字符，不能导入。").arg(MaxCellChars));
    if (text.contains(QChar(0)))
        return refuse(where() + QStringLiteral("含有空字符（NUL），文件可能已损坏，不能导入。"));
    m_cells += places;
    if (ownText)
        m_chars += text.size();
    if (m_cells > MaxCells)
        return refuse(where() + QStringLiteral("：文件的单元格太多（超过%1个），请分成几个文件导入。").arg(MaxCells));
    if (m_chars > MaxTextChars)
        return refuse(where() + QStringLiteral("：文件的文字太多（超过%1个字符），请分成几个文件导入。").arg(MaxTextChars));
    return true;
}

// Text with no cell position counts toward characters only, so its messages name no cell.
bool CellLimits::admitText(const QString &text)
{
    using namespace SpreadsheetLimits;
    if (exceeded())
        return false;
    if (text.size() > MaxCellChars)
        return refuse(QStringLiteral("文件中有超过%1个字符的文字，不能导入。").arg(MaxCellChars));
    m_chars += text.size();
    if (m_chars > MaxTextChars)
        return refuse(QStringLiteral("文件的文字太多（超过%1个字符），请分成几个文件导入。").arg(MaxTextChars));
    return true;
}

} // namespace SpreadsheetReaders
