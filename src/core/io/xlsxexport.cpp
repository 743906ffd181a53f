#include "xlsxexport.h"

#include "core/util/money.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// A sheet name may not hold []:*?/\ and has at most 31 characters.
QByteArray sheetNameFor(const QString &name)
{
    QString s = name;
    for (QChar bad : QStringLiteral("[]:*?/\\"))
        s.replace(bad, QLatin1Char(' '));
    s = s.trimmed().left(31);
    // Apostrophes may not start or end a sheet name.
    while (s.startsWith(QLatin1Char('\'')))
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char('\'')))
        s.chop(1);
    s = s.trimmed();
    if (s.isEmpty())
        s = QStringLiteral("Sheet1");
    return s.toUtf8();
}

} // namespace

bool XlsxExport::write(const QString &fileName, const QString &sheetName,
                       const QList<ListColumn> &columns, const RowSource &rows, QString *error)
{
    const QByteArray path = QFileInfo(fileName).absoluteFilePath().toUtf8();
    // Rows are written in order, so the writer can flush each one instead of holding the sheet.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    if (!book) {
        if (error)
            *error = QStringLiteral("不能建立文件：%1").arg(fileName);
        return false;
    }
    const QByteArray sheetTitle = sheetNameFor(sheetName);
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetTitle.constData());
    if (!sheet) {
        workbook_close(book);
        QFile::remove(fileName);
        if (error)
            *error = QStringLiteral("不能建立工作表：%1").arg(QString::fromUtf8(sheetTitle));
        return false;
    }
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);

    QList<int> visible;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].visible())
            visible << i;
    }
    // One number format per decimals count.
    QHash<int, lxw_format *> numberFormats;
    auto numberFormat = [&](int decimals) {
        if (!numberFormats.contains(decimals)) {
            lxw_format *f = workbook_add_format(book);
            const QByteArray pattern =
                decimals > 0 ? QByteArray("0.") + QByteArray(decimals, '0') : QByteArray("0");
            format_set_num_format(f, pattern.constData());
            numberFormats.insert(decimals, f);
        }
        return numberFormats.value(decimals);
    };

    lxw_row_t r = 0;
    for (int c = 0; c < visible.size(); ++c) {
        const ListColumn &col = columns[visible[c]];
        worksheet_write_string(sheet, r, lxw_col_t(c), col.title.toUtf8().constData(), bold);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::max(8.0, col.width / 7.0),
                             nullptr);
    }
    bool ok = true;
    lxw_error firstError = LXW_NO_ERROR;
    rows([&](const QVariantList &values) {
        ++r;
        for (int c = 0; c < visible.size() && ok; ++c) {
            const ListColumn &col = columns[visible[c]];
            const QVariant v = values.value(visible[c]);
            if (v.isNull())
                continue;
            lxw_error e = LXW_NO_ERROR;
            if (col.numeric()) {
                e = worksheet_write_number(sheet, r, lxw_col_t(c), Money::fromVariant(v).toDouble(),
                                           numberFormat(std::min(displayDecimals(col.kind), 4)));
            } else {
                e = worksheet_write_string(sheet, r, lxw_col_t(c),
                                           displayText(col.kind, v).toUtf8().constData(), nullptr);
            }
            if (e != LXW_NO_ERROR && ok) {
                ok = false;
                firstError = e;
            }
        }
    });
    const lxw_error closed = workbook_close(book);
    if (!ok || closed != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("写入文件失败：")
                     + QString::fromUtf8(lxw_strerror(ok ? closed : firstError));
        return false;
    }
    return true;
}
