/*
 * Turns goods-picker selections and bill lines into label rows, and checks and sums the copy
 * counts those rows carry. parseCopies goes through Money's strict parser, so a fraction shows up
 * as units not divisible by Money::Scale. totalCopies and firstFractionalRow inspect a finished
 * row list before printing. fromBillLines runs one goods query per bill line to fill in prices and
 * barcode.
 */
#include "labelrows.h"

#include "core/data/database.h"

#include <cmath>

namespace LabelRows {
namespace {

// The goods facts a label adds to a bill line. Inner join: the style and the variant must
// both still be there.
const QString VariantFacts = QStringLiteral(
    "SELECT a.SpOutPrice, a.SpPosPrice, b.SpSn FROM ZlSpInfo a"
    " JOIN ZlSpInfo_2 b ON a.SpCode = b.SpCode"
    " WHERE b.SpCode = ? AND b.SpColor = ? AND b.SpSize = ?");

// Far above any count a print takes, so that the sum of a bill's quantities cannot overflow.
constexpr double CountCeiling = 1e12;

} // namespace

bool parseCopies(const QString &text, qint64 *copies, QString *error)
{
    Money value;
    if (!Money::parseStrict(text.trimmed(), &value)) {
        *error = QStringLiteral("“打印数量”不是有效的数字，请重新输入。");
        return false;
    }
    // The fraction test comes before the sign test, so a negative fraction gets the whole-number
    // message rather than the below-zero one.
    if (value.units() % Money::Scale != 0) {
        *error = QStringLiteral("“打印数量”只能是整数，标签不能打印半张，请重新输入。");
        return false;
    }
    // Exact after the check above, so no rounding happens here.
    const qint64 whole = value.units() / Money::Scale;
    if (whole < 0) {
        *error = QStringLiteral("“打印数量”不能小于0，请重新输入。");
        return false;
    }
    // Zero passes, since only negatives were refused above; totalCopies later skips such rows.
    if (whole > MaxCopiesPerRow) {
        *error = QStringLiteral("“打印数量”最多为%1，请重新输入。").arg(MaxCopiesPerRow);
        return false;
    }
    *copies = whole;
    return true;
}

QString copiesText(double copies)
{
    return Money::fromDouble(copies).shortString();
}

bool isWhole(double copies)
{
    // NaN and infinities count as not whole; 2.0 is whole, 2.5 is not.
    return std::isfinite(copies) && copies == std::floor(copies);
}

qint64 totalCopies(const QList<LabelRow> &rows)
{
    qint64 total = 0;
    for (const LabelRow &r : rows) {
        // Rows below 1 add nothing, and NaN fails this comparison too. For example, 2.7 adds 2.
        // Clamping to CountCeiling keeps the cast in qint64 range even for an infinite count.
        if (r.copies >= 1)
            total += qint64(std::floor(std::min(r.copies, CountCeiling)));
    }
    return total;
}

int firstFractionalRow(const QList<LabelRow> &rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (!isWhole(rows[i].copies))
            return i;
    }
    // Also returned for an empty list.
    return -1;
}

QList<LabelRow> fromPick(const GoodsPick &pick)
{
    QList<LabelRow> rows;
    rows.reserve(pick.lines.size());
    // Every row repeats the style's code, name, spec and prices; copies take the typed quantity as
    // it is, fractions included.
    for (const GoodsPickLine &line : pick.lines) {
        LabelRow r;
        r.spCode = pick.code;
        r.spName = pick.name;
        r.spKg = pick.kg;
        r.outPrice = pick.outPrice;
        r.posPrice = pick.posPrice;
        r.spColor = line.color;
        r.spSize = line.size;
        r.spSn = line.sn;
        r.copies = line.quantity;
        rows << r;
    }
    return rows;
}

QList<LabelRow> fromBillLines(const QSqlDatabase &db, const QList<BillLine> &lines)
{
    QList<LabelRow> rows;
    rows.reserve(lines.size());
    for (const BillLine &line : lines) {
        LabelRow r;
        r.spCode = line.spCode;
        r.spName = line.spName;
        r.spKg = line.spKg;
        r.spColor = line.spColor;
        r.spSize = line.spSize;
        r.copies = line.quantity;
        // The values are bound as the bill grid holds them, untrimmed.
        auto q = Db::exec(db, VariantFacts, {line.spCode, line.spColor, line.spSize});
        // Only the first match is read. Without one, the prices keep their defaults and the
        // barcode stays empty.
        if (q.next()) {
            r.outPrice = Money::fromVariant(q.value(0));
            r.posPrice = Money::fromVariant(q.value(1));
            r.spSn = q.value(2).toString().trimmed();
        }
        rows << r;
    }
    return rows;
}

} // namespace LabelRows
