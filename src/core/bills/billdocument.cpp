/*
 * Holds an editable bill as a grid of cell texts, one row per line. Beside each row it keeps a
 * Money part and a running total equal to the sum of those parts. The line kind picks a rule that
 * fills the derived cells of a row and returns its part. recomputeLine adjusts the total by the
 * difference from the old part. A lazily built index maps each code, colour and size to a row, and
 * it is rebuilt when a lookup finds it stale. A hint tracks where the first free row might be.
 * Goods and money lines are converted to and from the store's line types, skipping unused and
 * incomplete rows.
 */
#include "billdocument.h"

#include "core/bills/billlines.h"

namespace {

using F = LineField;

// Text that does not parse becomes zero here. check() is what refuses such text before a bill is
// stored.
Money parsed(const QString &text)
{
    Money m;
    return Money::parseStrict(text, &m) ? m : Money();
}

// A line kind's rule: fills the line's derived cells and returns its part of the bill total
// (zero while the cells it needs are empty).
using LineRule = Money (*)(BillDocument &doc, int row);

// Needs quantity, price and discount all filled. BillLines::tradeAmounts derives the discounted
// price and the amount with the price and money formats, and both are written back into the row.
Money tradeRule(BillDocument &d, int r)
{
    const QString qty = d.cell(r, F::Quantity), price = d.cell(r, F::Price), jk = d.cell(r, F::Discount);
    if (qty.isEmpty() || price.isEmpty() || jk.isEmpty())
        return {};
    const BillLines::TradeAmounts a = BillLines::tradeAmounts(parsed(qty), parsed(price), parsed(jk),
                                                              d.formats().price, d.formats().money);
    d.setCell(r, F::DiscountPrice, a.jkPrice.toString(d.formats().price));
    d.setCell(r, F::Amount, a.money.toString(d.formats().money));
    return a.money;
}

// Other stock-in, stock-out and transfers: quantity times price, to the price format.
Money stockRule(BillDocument &d, int r)
{
    const QString qty = d.cell(r, F::Quantity), price = d.cell(r, F::Price);
    if (d.cell(r, F::Name).isEmpty() || qty.isEmpty() || price.isEmpty())
        return {};
    // The amount is rounded to the price format's places, not the money format's. For example,
    // quantity 3 at price 1.5 gives 4.5.
    const Money money = parsed(qty).times(parsed(price)).rounded(d.formats().price);
    d.setCell(r, F::Amount, money.toString(d.formats().price));
    return money;
}

// A stocktake posts its difference and has no total.
Money countRule(BillDocument &d, int r)
{
    const QString counted = d.cell(r, F::Counted), recorded = d.cell(r, F::Recorded);
    if (d.cell(r, F::Name).isEmpty() || counted.isEmpty() || recorded.isEmpty())
        return {};
    // Counted minus recorded, written with the count format. For example, counted 8 and recorded
    // 10 give -2.
    d.setCell(r, F::Difference, (parsed(counted) - parsed(recorded)).toString(d.formats().count));
    return {};
}

// Payments, receipts, income and expense: the amount typed is the line's part.
Money amountRule(BillDocument &d, int r)
{
    const QString amount = d.cell(r, F::Amount);
    // An empty amount adds nothing to the total.
    return amount.isEmpty() ? Money() : parsed(amount);
}

Money noRule(BillDocument &, int)
{
    return {};
}

struct LineRules
{
    LineKind kind;
    LineRule recompute;
    bool variantOnce; // a variant on two lines is refused (it would be posted twice)
};

constexpr LineRules Rules[] = {
    {LineKind::Trade, tradeRule, false},  {LineKind::Stock, stockRule, false},
    {LineKind::Count, countRule, true},   {LineKind::Till, noRule, false},
    {LineKind::Payment, amountRule, false}, {LineKind::Receipt, amountRule, false},
    {LineKind::Fee, amountRule, false},
};

// A kind missing from the table falls back to the first entry, the trade rule.
const LineRules &rulesOf(LineKind kind)
{
    for (const LineRules &r : Rules)
        if (r.kind == kind)
            return r;
    return Rules[0];
}

// The 0x1f separator keeps the parts apart, so code "AB" with colour "C" and code "A" with colour
// "BC" give different keys.
QString variantKey(const QString &code, const QString &color, const QString &size)
{
    return code + QChar(0x1f) + color + QChar(0x1f) + size;
}

} // namespace

BillDocument::BillDocument(BillKind kind, LineFormats formats)
    : m_kind(kind), m_lineKind(BillKinds::info(kind).lineKind),
      m_columns(LineKinds::columns(m_lineKind)), m_formats(formats)
{
    // Builds the default rows with line numbers and an empty index.
    reset();
}

QString BillDocument::cell(int row, int column) const
{
    // Out-of-range rows or columns, including a column of -1, read as empty text.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    // Text is stored as typed and trimmed only on read.
    return m_cells[row][column].trimmed();
}

void BillDocument::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    // Writing the same text again returns here, leaving the index and the free-row hint as they
    // are.
    if (m_cells[row][column] == text)
        return;
    m_cells[row][column] = text;
    const LineField f = m_columns[size_t(column)].field;
    // Only the key, colour and size cells form the variant key. Edits to any other column end
    // here.
    if (f != F::Key && f != F::Color && f != F::Size)
        return;
    // A row that is not in use after this edit pulls the free-row hint back to it, so firstFreeRow
    // can offer it again.
    if (!inUse(row)) {
        m_freeFrom = std::min(m_freeFrom, row);
        return;
    }
    // The index learns the line's variant now; an entry a line no longer matches is found out
    // at the next lookup, which then reads every line again.
    if (m_variantsKnown) {
        const QString key = variantKey(cell(row, F::Key), cell(row, F::Color), cell(row, F::Size));
        const auto it = m_rowOfVariant.constFind(key);
        // An entry whose row still holds the key is kept, so the earlier of two rows with one
        // variant stays the one found.
        if (it == m_rowOfVariant.cend() || !holds(*it, key))
            m_rowOfVariant.insert(key, row);
    }
}

bool BillDocument::holds(int row, const QString &key) const
{
    // Checks that the index's row still exists, is in use and still has this variant.
    return row >= 0 && row < rowCount() && inUse(row)
           && variantKey(cell(row, F::Key), cell(row, F::Color), cell(row, F::Size)) == key;
}

void BillDocument::reset(int rows)
{
    // Clears cells, parts and total together, so the total still equals the sum of the parts.
    m_cells.clear();
    m_parts.clear();
    m_total = Money();
    ensureRows(rows);
    // Numbers every row from 1.
    numberFrom(0, 0);
    m_variantsKnown = false;
    m_freeFrom = 0;
}

void BillDocument::ensureRows(int rows)
{
    while (rowCount() < rows) {
        // A new row has one empty string per column and a zero part.
        m_cells.append(QStringList(QList<QString>(columnCount())));
        m_parts.append(Money());
    }
}

void BillDocument::appendRow()
{
    // The new number follows the last row's number, not the row count. A last row numbered 12
    // gives a new row 13.
    const int lastNo = rowCount() > 0 ? cell(rowCount() - 1, F::LineNo).toInt() : 0;
    ensureRows(rowCount() + 1);
    setCell(rowCount() - 1, F::LineNo, QString::number(lastNo + 1));
}

void BillDocument::removeRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // The row's part is taken off the total before the row goes. Later rows keep their line
    // numbers.
    m_total -= m_parts[row];
    m_cells.removeAt(row);
    m_parts.removeAt(row);
    // Rows after the removed one shift up by one, so the index and the free-row hint are both
    // reset.
    m_variantsKnown = false;
    m_freeFrom = 0;
}

void BillDocument::numberFrom(int row, int lastNo)
{
    // For example, numberFrom(5, 12) numbers row 5 as 13 and row 6 as 14.
    for (int i = std::max(0, row); i < rowCount(); ++i)
        setCell(i, F::LineNo, QString::number(lastNo + i - row + 1));
}

bool BillDocument::complete(int row) const
{
    for (int c = 0; c < columnCount(); ++c) {
        if (column(c).required && cell(row, c).isEmpty())
            return false;
    }
    return true;
}

Money BillDocument::recomputeLine(int row)
{
    if (row < 0 || row >= rowCount())
        return {};
    // An unused row yields zero, so a cleared line drops out of the total.
    const Money part = inUse(row) ? rulesOf(m_lineKind).recompute(*this, row) : Money();
    // The total moves by the difference. An old part of 10 and a new part of 15 add 5 to it.
    m_total += part - m_parts[row];
    m_parts[row] = part;
    return part;
}

void BillDocument::recompute()
{
    for (int r = 0; r < rowCount(); ++r)
        recomputeLine(r);
}

std::optional<BillDocument::Problem> BillDocument::check() const
{
    // The checks run in this order: incomplete lines, then figures that do not parse, then
    // repeated variants. The first problem found is returned.
    bool any = false;
    for (int r = 0; r < rowCount(); ++r) {
        if (!inUse(r))
            continue;
        if (!complete(r))
            return Problem{Problem::Incomplete};
        any = true;
    }
    // A bill with no lines in use is also reported as incomplete.
    if (!any)
        return Problem{Problem::Incomplete};
    // A figure that is not a number (".", too many digits) would be stored as 0.
    for (int r = 0; r < rowCount(); ++r) {
        if (!inUse(r))
            continue;
        for (int c = 0; c < columnCount(); ++c) {
            Money ignored;
            // Only columns marked as validated are parsed strictly. The problem carries the row
            // and column.
            if (column(c).validated && !Money::parseStrict(cell(r, c), &ignored))
                return Problem{Problem::NotANumber, r, c};
        }
    }
    if (rulesOf(m_lineKind).variantOnce) {
        QHash<QString, int> seen;
        for (int r = 0; r < rowCount(); ++r) {
            if (!inUse(r))
                continue;
            const QString key = variantKey(cell(r, F::Key), cell(r, F::Color), cell(r, F::Size));
            // Reports the later row, the key column and, through the iterator, the earlier row.
            if (const auto it = seen.constFind(key); it != seen.cend())
                return Problem{Problem::SameVariantTwice, r, columnOf(F::Key), *it};
            seen.insert(key, r);
        }
    }
    return std::nullopt;
}

QList<BillStore::Line> BillDocument::goodsLines() const
{
    QList<BillStore::Line> lines;
    for (int r = 0; r < rowCount(); ++r) {
        // Unused or incomplete rows are left out.
        if (!inUse(r) || !complete(r))
            continue;
        BillStore::Line l;
        l.sh = cell(r, F::LineNo).toInt();
        l.spCode = cell(r, F::Key);
        l.spName = cell(r, F::Name);
        l.color = cell(r, F::Color);
        l.size = cell(r, F::Size);
        l.kg = cell(r, F::Spec);
        l.dw = cell(r, F::Unit);
        l.note = cell(r, F::Note);
        l.price = parsed(cell(r, F::Price));
        l.jk = parsed(cell(r, F::Discount));
        l.jkPrice = parsed(cell(r, F::DiscountPrice));
        l.money = parsed(cell(r, F::Amount));
        l.pdQty = parsed(cell(r, F::Counted));
        l.sysQty = parsed(cell(r, F::Recorded));
        // What the line posts: the quantity, or a stocktake's difference.
        l.qty = parsed(cell(r, columnOf(F::Quantity) >= 0 ? columnOf(F::Quantity) : columnOf(F::Difference)));
        lines << l;
    }
    return lines;
}

void BillDocument::setGoodsLines(const QList<BillStore::Line> &lines)
{
    // Keeps at least DefaultRows rows, and more when the bill has more lines.
    reset(std::max<int>(DefaultRows, int(lines.size())));
    int r = 0;
    for (const BillStore::Line &l : lines) {
        setCell(r, F::LineNo, QString::number(l.sh));
        setCell(r, F::Key, l.spCode);
        setCell(r, F::Name, l.spName);
        setCell(r, F::Color, l.color);
        setCell(r, F::Size, l.size);
        setCell(r, F::Spec, l.kg);
        setCell(r, F::Unit, l.dw);
        setCell(r, F::Note, l.note);
        setCell(r, F::Quantity, l.qty.shortString());
        setCell(r, F::Price, l.price.shortString());
        setCell(r, F::Discount, l.jk.shortString());
        setCell(r, F::DiscountPrice, l.jkPrice.shortString());
        setCell(r, F::Amount, l.money.shortString());
        setCell(r, F::Counted, l.pdQty.shortString());
        setCell(r, F::Recorded, l.sysQty.shortString());
        // The difference cell is filled from qty, the reverse of how goodsLines builds qty for a
        // stocktake.
        setCell(r, F::Difference, l.qty.shortString());
        ++r;
    }
    // The lines after the loaded ones are numbered on from the last line number.
    numberFrom(r, lines.isEmpty() ? 0 : lines.last().sh);
    // The stored amounts stand as stored; the total is their sum.
    for (int i = 0; i < r; ++i) {
        // Kinds without an amount column contribute zero.
        m_parts[i] = columnOf(F::Amount) >= 0 ? parsed(cell(i, F::Amount)) : Money();
        m_total += m_parts[i];
    }
}

QList<MoneyStore::Line> BillDocument::moneyLines() const
{
    QList<MoneyStore::Line> lines;
    for (int r = 0; r < rowCount(); ++r) {
        if (!inUse(r) || !complete(r))
            continue;
        MoneyStore::Line l;
        l.sh = cell(r, F::LineNo).toInt();
        l.ref = cell(r, F::Key);
        l.type = cell(r, F::SettledType);
        l.amount = parsed(cell(r, F::Amount));
        l.note = cell(r, F::Note);
        lines << l;
    }
    return lines;
}

void BillDocument::setMoneyLines(const QList<MoneyStore::Line> &lines)
{
    reset(std::max<int>(DefaultRows, int(lines.size())));
    int r = 0;
    for (const MoneyStore::Line &l : lines) {
        setCell(r, F::LineNo, QString::number(l.sh));
        setCell(r, F::Key, l.ref);
        setCell(r, F::SettledType, l.type);
        // The amount is shown with four places.
        setCell(r, F::Amount, l.amount.toString(4));
        setCell(r, F::Note, l.note);
        ++r;
    }
    numberFrom(r, lines.isEmpty() ? 0 : lines.last().sh);
    // For money lines the amount rule only reads the amount back, so the total becomes the sum of
    // the amounts.
    recompute();
}

QString BillDocument::snapshot() const
{
    QStringList parts;
    // Every cell is trimmed and joined with 0x1f. Two snapshots differ when any cell text differs,
    // apart from surrounding spaces.
    for (const QStringList &line : m_cells)
        for (const QString &text : line)
            parts << text.trimmed();
    return parts.join(QChar(0x1f));
}

int BillDocument::rowOfVariant(const QString &code, const QString &color, const QString &size) const
{
    const QString key = variantKey(code.trimmed(), color.trimmed(), size.trimmed());
    // At most two passes are made. A hit on a stale entry rebuilds the index and tries once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_variantsKnown) {
            m_rowOfVariant.clear();
            for (int r = 0; r < rowCount(); ++r)
                if (inUse(r))
                    m_rowOfVariant.insert(variantKey(cell(r, F::Key), cell(r, F::Color), cell(r, F::Size)), r);
            m_variantsKnown = true;
        }
        const auto it = m_rowOfVariant.constFind(key);
        // A miss is final without a rebuild, because setCell adds each new variant of a row in use
        // while the index is built.
        if (it == m_rowOfVariant.cend())
            return -1;
        if (holds(*it, key))
            return *it;
        m_variantsKnown = false; // the line changed since: read every line again
    }
    return -1;
}

int BillDocument::firstFreeRow() const
{
    // Scans from the hint. It returns rowCount() when no row is free.
    int row = m_freeFrom;
    while (row < rowCount() && inUse(row))
        ++row;
    return row;
}

void BillDocument::usedForScan(int row)
{
    // Only moves the hint forward, past the given row.
    m_freeFrom = std::max(m_freeFrom, row + 1);
}
