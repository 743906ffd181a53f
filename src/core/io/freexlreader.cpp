// The one file that knows freexl: legacy .xls workbooks (BIFF), which shops still receive.
#include "spreadsheet.h"
#include "spreadsheetreaders.h"

#include <QFile>

#include <freexl.h>

namespace SpreadsheetReaders {

namespace {

// Integers become decimal text and doubles go through numberText. Text, shared text, dates and
// times use the text freexl gives. Blank cells and any other type become empty text, which
// readFreexl skips.
QString cellText(const FreeXL_CellValue &v)
{
    switch (v.type) {
    case FREEXL_CELL_INT:
        return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return Spreadsheet::numberText(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(v.value.text_value);
    default:
        return {};
    }
}

// What a freexl error means for the operator.
QString reason(int rc)
{
    // Several freexl codes share one message; any unlisted code reads as a damaged file.
    switch (rc) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件不存在或不能读取");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("文件要求的内存太多，可能已损坏");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
        return QStringLiteral("不是 Excel 97-2003 工作簿（.xls）");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
        return QStringLiteral("文件不完整，读到一半就结束了");
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("文件结构已损坏");
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("文件里没有能读取的工作簿，可能是加密的文件或其他程序的文件");
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("文件中的文字无法读取（编码不支持或已损坏）");
    default:
        return QStringLiteral("文件已损坏");
    }
}

// Closes the workbook on every return path, the early failures included.
struct Handle
{
    const void *h = nullptr;
    ~Handle()
    {
        if (h)
            freexl_close(h);
    }
};

} // namespace

// Reads every sheet's cells as text, each row padded with blanks up to its last cell and each
// sheet up to its last non-blank row. *sheets is only written once every sheet has been read.
bool readFreexl(const QString &fileName, QList<RawSheet> *sheets, QString *error)
{
    Handle book;
    const QByteArray path = QFile::encodeName(fileName);
    // rc is captured by reference in fail, so its reason always describes the call that failed
    // last.
    int rc = freexl_open(path.constData(), &book.h);
    // `where` sits between the file-level wording and the reason; for the second sheet it is
    // "的第2个工作表".
    auto fail = [&](const QString &where) {
        if (error)
            *error = QStringLiteral("无法读取 .xls 文件%1：%2。请用电子表格程序打开后另存为 .xlsx 再导入：%3")
                         .arg(where, reason(rc), fileName);
        return false;
    };
    if (rc != FREEXL_OK)
        return fail({});
    unsigned int count = 0;
    if ((rc = freexl_get_info(book.h, FREEXL_BIFF_SHEET_COUNT, &count)) != FREEXL_OK)
        return fail({});
    CellLimits limits;
    QList<RawSheet> out;
    for (unsigned short i = 0; i < count; ++i) {
        RawSheet sheet;
        const char *name = nullptr;
        const QString which = QStringLiteral("的第%1个工作表").arg(i + 1);
        if ((rc = freexl_get_worksheet_name(book.h, i, &name)) != FREEXL_OK)
            return fail(which);
        sheet.name = QString::fromUtf8(name);
        if ((rc = freexl_select_active_worksheet(book.h, i)) != FREEXL_OK)
            return fail(which);
        unsigned int rows = 0;
        unsigned short columns = 0;
        if ((rc = freexl_worksheet_dimensions(book.h, &rows, &columns)) != FREEXL_OK)
            return fail(which);
        // Every sheet starts with no rows kept.
        qint64 kept = 0; // rows kept: the blank ones after the last cell are not
        for (unsigned int r = 0; r < rows; ++r) {
            QStringList row;
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                if ((rc = freexl_get_cell_value(book.h, r, c, &v)) != FREEXL_OK)
                    return fail(QStringLiteral("“%1”第%2行%3列")
                                    .arg(sheet.name)
                                    .arg(r + 1)
                                    .arg(Spreadsheet::columnName(c)));
                const QString text = cellText(v);
                // A blank cell is neither stored nor counted against the limits.
                if (text.isEmpty())
                    continue;
                // Counts the new places the cell adds: padded rows plus the row itself, and blanks
                // plus the cell. For example, with kept = 3 and an empty row, a cell at r = 5, c =
                // 2 gives 3 + 3 = 6. A later cell in the same row adds no rows, because kept is
                // then r + 1.
                const qint64 places = qMax<qint64>(0, qint64(r) + 1 - kept) + (c + 1 - row.size());
                // When the limits refuse the cell, the limits' own message is reported instead of
                // fail's wording.
                if (!limits.admit(sheet.name, r, c, text, places)) {
                    if (error)
                        *error = QStringLiteral("%1 不能导入：%2").arg(fileName, limits.error());
                    return false;
                }
                // Pads with empty rows to index r, so the row appended below lands at index r.
                while (sheet.rows.size() < qsizetype(r))
                    sheet.rows << QStringList();
                kept = r + 1;
                // Fills the columns before c with blanks.
                while (row.size() < c)
                    row << QString();
                row << text;
            }
            // A row without text is not appended, so blank rows after the last cell never appear;
            // blank rows in between come from the padding above.
            if (!row.isEmpty())
                sheet.rows << row;
        }
        out << sheet;
    }
    *sheets = std::move(out);
    return true;
}

} // namespace SpreadsheetReaders
