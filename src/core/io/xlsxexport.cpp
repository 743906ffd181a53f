#include "xlsxexport.h"

#include "core/util/money.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <cstring>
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

// Dates are written from the value as the database gives it, without going through QDateTime
// (whose parse and local-time conversion were most of an export's time): SQLite's stored text
// "yyyy-MM-dd HH:mm:ss" is already the cell's text, and PostgreSQL's QDate and QDateTime are
// written digit by digit. Anything else (a value not in that exact form, an invalid date) takes
// the display text, so every value gives the text the list shows.
bool digitsAt(QStringView s, qsizetype from, int count, int *value)
{
    int v = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    *value = v;
    return true;
}

// "yyyy-MM-dd" at the start of `s`, a real day of a year of four digits.
bool isoDateAt(QStringView s)
{
    int y = 0, m = 0, d = 0;
    return s.size() >= 10 && s[4] == u'-' && s[7] == u'-' && digitsAt(s, 0, 4, &y) && y >= 1000
           && digitsAt(s, 5, 2, &m) && digitsAt(s, 8, 2, &d) && QDate::isValid(y, m, d);
}

// " HH:mm:ss" after the date.
bool isoTimeAt(QStringView s)
{
    int h = 0, m = 0, sec = 0;
    return s.size() >= 19 && s[10] == u' ' && s[13] == u':' && s[16] == u':' && digitsAt(s, 11, 2, &h)
           && h < 24 && digitsAt(s, 14, 2, &m) && m < 60 && digitsAt(s, 17, 2, &sec) && sec < 60;
}

char *putDigits(char *out, int value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    return out + count;
}

// The cell text of a date (`withTime` false, "yyyy-MM-dd") or date-time column's value into
// `out` (20 bytes, NUL-terminated); false when the value needs the display text.
bool dateText(const QVariant &v, bool withTime, char *out)
{
    QDate day;
    QTime time(0, 0);
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString &s = *static_cast<const QString *>(v.constData());
        if (!isoDateAt(s))
            return false;
        // A date-time column shows a stored date without its time as midnight; a stored time
        // that is not a real time is dropped the same way.
        const bool timeToo = withTime && isoTimeAt(s);
        for (int i = 0; i < 10; ++i)
            out[i] = char(s[i].unicode());
        if (!withTime) {
            out[10] = 0;
            return true;
        }
        if (timeToo) {
            for (int i = 10; i < 19; ++i)
                out[i] = char(s[i].unicode());
        } else if (s.size() >= 19) {
            return false; // a malformed time: the display text decides
        } else {
            std::memcpy(out + 10, " 00:00:00", 9);
        }
        out[19] = 0;
        return true;
    }
    case QMetaType::QDate:
        day = v.toDate();
        break;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        day = dt.date();
        time = dt.time();
        break;
    }
    default:
        return false;
    }
    if (!day.isValid() || day.year() < 1000 || day.year() > 9999 || !time.isValid())
        return false;
    char *p = putDigits(out, day.year(), 4);
    *p++ = '-';
    p = putDigits(p, day.month(), 2);
    *p++ = '-';
    p = putDigits(p, day.day(), 2);
    if (withTime) {
        *p++ = ' ';
        p = putDigits(p, time.hour(), 2);
        *p++ = ':';
        p = putDigits(p, time.minute(), 2);
        *p++ = ':';
        p = putDigits(p, time.second(), 2);
    }
    *p = 0;
    return true;
}

// A text value as UTF-8 into a buffer that is kept from cell to cell.
const char *utf8(QStringView s, QByteArray &buffer)
{
    buffer.resize(s.size() * 3 + 1);
    char *end = QStringEncoder(QStringEncoder::Utf8).appendToBuffer(buffer.data(), s);
    *end = 0;
    return buffer.constData();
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
    // What each visible column writes, decided once.
    struct Out
    {
        int index;
        const ListColumn *column;
        lxw_format *format; // numbers
    };
    QList<Out> visible;
    for (int i = 0; i < columns.size(); ++i) {
        const ListColumn &col = columns[i];
        if (col.visible())
            visible.append({i, &col, col.numeric() ? numberFormat(std::min(displayDecimals(col.kind), 4)) : nullptr});
    }
    const QByteArray yes = QStringLiteral("是").toUtf8(), no = QStringLiteral("否").toUtf8();

    lxw_row_t r = 0;
    for (int c = 0; c < visible.size(); ++c) {
        const ListColumn &col = *visible[c].column;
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
    const QVariant none;
    QByteArray text;
    char day[20];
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
                const Out &o = visible[c];
                const QVariant &v = o.index < values.size() ? values[o.index] : none;
                if (v.isNull())
                    continue;
                const lxw_col_t at = lxw_col_t(c);
                lxw_error e = LXW_NO_ERROR;
                switch (o.column->kind) {
                case ColumnKind::Integer:
                case ColumnKind::Price:
                case ColumnKind::Count:
                case ColumnKind::Money:
                    // The stored value to four decimals: a double on SQLite, decimal text on
                    // PostgreSQL, so both give the same number.
                    e = worksheet_write_number(sheet, r, at, Money::fromVariant(v).toDouble(), o.format);
                    break;
                case ColumnKind::Date:
                case ColumnKind::DateTime:
                    if (dateText(v, o.column->kind == ColumnKind::DateTime, day)) {
                        e = worksheet_write_string(sheet, r, at, day, nullptr);
                        break;
                    }
                    e = worksheet_write_string(sheet, r, at, utf8(displayText(o.column->kind, v), text), nullptr);
                    break;
                case ColumnKind::Flag:
                    e = worksheet_write_string(sheet, r, at, (v.toBool() ? yes : no).constData(), nullptr);
                    break;
                case ColumnKind::Text:
                    e = worksheet_write_string(
                        sheet, r, at,
                        v.typeId() == QMetaType::QString ? utf8(*static_cast<const QString *>(v.constData()), text)
                                                         : utf8(v.toString(), text),
                        nullptr);
                    break;
                }
                if (e != LXW_NO_ERROR) {
                    failure = QStringLiteral("第 %1 行“%2”：%3")
                                  .arg(written + 1)
                                  .arg(o.column->title, QString::fromUtf8(lxw_strerror(e)));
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
