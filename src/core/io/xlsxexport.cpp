#include "xlsxexport.h"

#include "core/util/money.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <filesystem>
#include <memory>
#include <xlsxwriter.h>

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

struct WorkbookFree
{
    // Frees a workbook without writing it: what a cancelled or failed export leaves.
    void operator()(lxw_workbook *book) const { lxw_workbook_free(book); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookFree>;

std::filesystem::path nativePath(const QString &fileName)
{
    return std::filesystem::path(QDir::toNativeSeparators(fileName).toStdU16String());
}

} // namespace

QString XlsxExport::fileNameFor(const QString &typed)
{
    if (typed.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return typed;
    if (typed.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return typed.chopped(4) + QStringLiteral(".xlsx");
    if (typed.endsWith(QLatin1Char('.')))
        return typed + QStringLiteral("xlsx");
    return typed + QStringLiteral(".xlsx");
}

WorkResult XlsxExport::write(const QString &fileName, const QString &sheetName,
                             const QList<ListColumn> &columns, const RowSource &rows,
                             QString *error, const ProgressFn &progress, qint64 expectedRows)
{
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return WorkResult::Failed;
    };
    const QFileInfo target(fileName);
    // The part file reserves a unique name beside the target (same folder, so the final
    // rename stays on one file system); the writer fills it by name.
    QTemporaryFile part(target.absolutePath() + QLatin1Char('/') + target.fileName() +
                        QStringLiteral(".XXXXXX.part"));
    if (!target.absoluteDir().exists() || !part.open())
        return fail(QStringLiteral("不能建立文件：%1").arg(fileName));
    const QString partName = part.fileName();
    part.close();
    // An exported file is an ordinary document, readable by others like any other.
    part.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                        QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    const QByteArray path = QFileInfo(partName).absoluteFilePath().toUtf8();
    // Rows are written in order, so the writer can flush each one instead of holding the sheet.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    WorkbookPtr book(workbook_new_opt(path.constData(), &options));
    if (!book)
        return fail(QStringLiteral("不能建立文件：%1").arg(fileName));
    const QByteArray sheetTitle = sheetNameFor(sheetName);
    lxw_worksheet *sheet = workbook_add_worksheet(book.get(), sheetTitle.constData());
    if (!sheet)
        return fail(QStringLiteral("不能建立工作表：%1").arg(QString::fromUtf8(sheetTitle)));
    lxw_format *bold = workbook_add_format(book.get());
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
            lxw_format *f = workbook_add_format(book.get());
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

    qint64 written = 0;
    qint64 lastTotal = -1; // the total of the last progress report
    auto report = [&](qint64 total) {
        lastTotal = total;
        return progress(written, total);
    };
    // A total of 0 says "not known" until the end.
    auto totalSoFar = [&] { return expectedRows > 0 ? std::max(expectedRows, written) : 0; };
    bool cancelled = progress && !report(totalSoFar());
    QString failure;
    // Cancelled before the first row: the rows are not even read.
    if (!cancelled)
        rows([&](const QVariantList &values) {
            if (cancelled || !failure.isEmpty())
                return false;
            if (qint64(r) + 1 >= MaxSheetRows) {
                failure = QStringLiteral("列表超过 %1 行，一个工作表放不下").arg(MaxSheetRows - 1);
                return false;
            }
            ++r;
            for (int c = 0; c < visible.size(); ++c) {
                const ListColumn &col = columns[visible[c]];
                const QVariant v = values.value(visible[c]);
                if (v.isNull())
                    continue;
                lxw_error e = LXW_NO_ERROR;
                if (col.numeric()) {
                    e = worksheet_write_number(
                        sheet, r, lxw_col_t(c), Money::fromVariant(v).toDouble(),
                        numberFormat(std::min(displayDecimals(col.kind), 4)));
                } else {
                    e = worksheet_write_string(sheet, r, lxw_col_t(c),
                                               displayText(col.kind, v).toUtf8().constData(),
                                               nullptr);
                }
                if (e != LXW_NO_ERROR) {
                    failure = QStringLiteral("第 %1 行“%2”：%3")
                                  .arg(written + 1)
                                  .arg(col.title, QString::fromUtf8(lxw_strerror(e)));
                    return false;
                }
            }
            ++written;
            if (progress && !report(totalSoFar()))
                cancelled = true;
            return !cancelled;
        });
    if (!failure.isEmpty())
        return fail(QStringLiteral("写入文件失败：") + failure);
    // The last report says the work is complete, whatever was expected.
    if (!cancelled && progress && lastTotal != written)
        cancelled = !report(written);
    if (cancelled)
        return WorkResult::Cancelled;

    const lxw_error closed = workbook_close(book.release()); // frees the workbook
    if (closed != LXW_NO_ERROR)
        return fail(QStringLiteral("写入文件失败：") + QString::fromUtf8(lxw_strerror(closed)));
    std::error_code renamed;
    std::filesystem::rename(nativePath(partName), nativePath(target.absoluteFilePath()), renamed);
    if (renamed) {
        return fail(QStringLiteral("不能保存文件：%1（%2）")
                        .arg(fileName, QString::fromStdString(renamed.message())));
    }
    part.setAutoRemove(false); // it is the target now
    return WorkResult::Done;
}
