#include "billcodes.h"

#include "core/data/database.h"
#include "core/data/schema.h"

namespace BillCodes {
namespace {

qlonglong leadingNumber(const QString &text)
{
    qsizetype n = 0;
    while (n < text.size() && text.at(n).isDigit() && text.at(n).unicode() < 128)
        ++n;
    return n == 0 ? 0 : text.left(n).toLongLong();
}

} // namespace

QString next(const QSqlDatabase &db, const QString &table, const QString &field,
             const QString &header, const QDate &day)
{
    const QString tableName = table.trimmed();
    const QString fieldName = field.trimmed();
    const QString head = header.trimmed();
    if (tableName.isEmpty() || fieldName.isEmpty() || head.isEmpty())
        return {};
    const Schema::Table &t = Schema::knownTable(tableName);
    const QString column = Schema::knownColumn(t, fieldName);

    // Today's codes are found by an exact comparison of their start, so "_" or "%" in a header
    // mean themselves, and other headers sharing the table ("YS."/"YF.") keep their own
    // sequences. The longest code is the highest sequence: past 99999 a sixth digit appears,
    // and comparing the texts alone would keep returning the 99999 code. The lower bound lets
    // the unique index on the code skip the older bills.
    const QString prefix = head + day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-');
    const QString sql = QStringLiteral("SELECT %2 FROM %1 WHERE %2 >= ? AND SUBSTR(%2, 1, ?) = ?"
                                       " ORDER BY LENGTH(%2) DESC, %2 DESC LIMIT 1")
                            .arg(QLatin1String(t.name), column);
    const QVariant last = Db::scalar(db, sql, {prefix, int(prefix.size()), prefix});
    qlonglong sequence = 0;
    if (!last.isNull())
        sequence = leadingNumber(last.toString().trimmed().mid(prefix.size()));
    return prefix + QStringLiteral("%1").arg(sequence + 1, 5, 10, QLatin1Char('0'));
}

} // namespace BillCodes
