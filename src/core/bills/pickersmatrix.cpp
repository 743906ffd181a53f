/*
 * Holds one style's variants as a grid of colour rows and size columns for the goods picker.
 * setVariants orders the rows and columns and drops repeated colour-size pairs; the picker then
 * reads, ticks and sets quantities by cell index, and tickedLines returns the ticked cells in
 * stored order. Quantities pass through Money before they are kept.
 */
#include "pickersmatrix.h"

#include <QSet>
#include <algorithm>
#include <climits>

QString GoodsPickLine::quantityText() const
{
    // Trailing zeros go only after a decimal point: "2.5000" becomes "2.5", "1.0000" becomes "1",
    // while "100" keeps its zeros.
    QString text = Money::fromDouble(quantity).toString(4);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

namespace {

// Names sorted by their list's entry order; unknown names (order 0) after them, by first use.
QStringList ordered(const QList<QPair<QString, int>> &firstUses)
{
    QList<QPair<QString, int>> names = firstUses;
    // Unknown names (order 0) sort as INT_MAX, and the stable sort keeps first-use order among
    // equal keys: orders A=3, B=0, C=1 give C, A, B.
    std::stable_sort(names.begin(), names.end(), [](const auto &a, const auto &b) {
        const int ka = a.second > 0 ? a.second : INT_MAX;
        const int kb = b.second > 0 ? b.second : INT_MAX;
        return ka < kb;
    });
    QStringList out;
    for (const auto &n : names)
        out << n.first;
    return out;
}

} // namespace

void VariantMatrix::clear()
{
    m_style.clear();
    m_colours.clear();
    m_sizes.clear();
    m_cells.clear();
}

void VariantMatrix::setVariants(const QString &styleCode,
                                const QList<Pickers::StyleVariant> &variants)
{
    clear();
    m_style = styleCode.trimmed();
    QList<QPair<QString, int>> colours, sizes;
    QSet<QString> seenColours, seenSizes;
    for (const Pickers::StyleVariant &v : variants) {
        // Only a name's first appearance counts, so its first order value is the one used.
        if (!seenColours.contains(v.color)) {
            seenColours.insert(v.color);
            colours.append({v.color, v.colorOrder});
        }
        if (!seenSizes.contains(v.size)) {
            seenSizes.insert(v.size);
            sizes.append({v.size, v.sizeOrder});
        }
    }
    m_colours = ordered(colours);
    m_sizes = ordered(sizes);
    QSet<QPair<int, int>> taken;
    for (const Pickers::StyleVariant &v : variants) {
        Cell c;
        c.v = v;
        // Every colour and size was collected above, so indexOf finds it here.
        c.row = int(m_colours.indexOf(v.color));
        c.column = int(m_sizes.indexOf(v.size));
        // A colour and size is one variant; a stray second row for it could not be told apart.
        if (taken.contains({c.row, c.column}))
            continue;
        taken.insert({c.row, c.column});
        // Cell indices are positions in m_cells; they match the input list's positions only when
        // no pair was dropped.
        m_cells.append(c);
    }
}

int VariantMatrix::variantAt(int row, int column) const
{
    // Linear scan; -1 marks a colour not made in that size.
    for (int i = 0; i < m_cells.size(); ++i) {
        if (m_cells[i].row == row && m_cells[i].column == column)
            return i;
    }
    return -1;
}

void VariantMatrix::setTicked(int index, bool ticked)
{
    m_cells[index].ticked = ticked;
}

bool VariantMatrix::setQuantity(int index, double quantity)
{
    const Money q = Money::fromDouble(quantity);
    // The bounds are checked on the Money value, so the stored quantity is the value that passed
    // them.
    if (q <= Money() || q > Money::fromDouble(MaxQuantity))
        return false;
    m_cells[index].quantity = q.toDouble();
    return true;
}

bool VariantMatrix::setQuantityText(int index, const QString &text)
{
    Money q;
    // A failed parse or an out-of-range value leaves the cell as it was.
    if (!Money::parse(text.trimmed(), &q))
        return false;
    if (q <= Money() || q > Money::fromDouble(MaxQuantity))
        return false;
    m_cells[index].quantity = q.toDouble();
    return true;
}

bool VariantMatrix::anyTicked() const
{
    return std::any_of(m_cells.cbegin(), m_cells.cend(), [](const Cell &c) { return c.ticked; });
}

QList<GoodsPickLine> VariantMatrix::tickedLines() const
{
    QList<GoodsPickLine> out;
    for (const Cell &c : m_cells) {
        if (c.ticked)
            out.append({c.v.color, c.v.size, c.v.myCode, c.v.sn, c.quantity});
    }
    return out;
}
