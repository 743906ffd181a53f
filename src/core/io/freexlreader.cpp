// The one file that knows freexl: legacy .xls workbooks (BIFF), which shops still receive.
#include "spreadsheet.h"
#include "spreadsheetreaders.h"

#include <QFile>

#include <freexl.h>

namespace SpreadsheetReaders {

namespace {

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

bool readFreexl(const QString &fileName, QList<RawSheet> *sheets, QString *error)
{
    Handle book;
    const QByteArray path = QFile::encodeName(fileName);
    int rc = freexl_open(path.constData(), &book.h);
    auto fail = [&](const char *what) {
        if (error)
            *error = QStringLiteral("%1 (freexl %2, %3)").arg(fileName).arg(rc).arg(
                QString::fromLatin1(what));
        return false;
    };
    if (rc != FREEXL_OK)
        return fail("open");
    unsigned int count = 0;
    if ((rc = freexl_get_info(book.h, FREEXL_BIFF_SHEET_COUNT, &count)) != FREEXL_OK)
        return fail("sheet count");
    QList<RawSheet> out;
    for (unsigned short i = 0; i < count; ++i) {
        RawSheet sheet;
        const char *name = nullptr;
        if ((rc = freexl_get_worksheet_name(book.h, i, &name)) != FREEXL_OK)
            return fail("sheet name");
        sheet.name = QString::fromUtf8(name);
        if ((rc = freexl_select_active_worksheet(book.h, i)) != FREEXL_OK)
            return fail("sheet");
        unsigned int rows = 0;
        unsigned short columns = 0;
        if ((rc = freexl_worksheet_dimensions(book.h, &rows, &columns)) != FREEXL_OK)
            return fail("dimensions");
        for (unsigned int r = 0; r < rows; ++r) {
            QStringList row;
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                if ((rc = freexl_get_cell_value(book.h, r, c, &v)) != FREEXL_OK)
                    return fail("cell");
                row << cellText(v);
            }
            sheet.rows << row;
        }
        out << sheet;
    }
    *sheets = std::move(out);
    return true;
}

} // namespace SpreadsheetReaders
