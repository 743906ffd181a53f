#pragma once

#include "core/bills/pickers.h"
#include "core/util/money.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the goods picker hands to a bill window: the chosen style and the colours and sizes
// ticked in its matrix, each with the quantity typed for it.
struct GoodsPickLine
{
    QString color;
    QString size;
    QString myCode;
    QString sn;
    double quantity = 1;

    // The quantity in its shortest decimal form ("1", "2.5"), as a bill line shows it.
    QString quantityText() const;
};

struct GoodsPick
{
    QString code;
    QString name;
    QString kg;
    QString dw;
    Money price;                // SpPrice, purchase
    Money outPrice;             // SpOutPrice, wholesale
    Money posPrice;             // SpPosPrice, retail
    QList<GoodsPickLine> lines; // in the style's stored variant order
};

// The variants of one style as a matrix: a row per colour, a column per size. A cell holds a
// variant or nothing (that colour is not made in that size). Every variant starts unticked
// with the quantity 1.
class VariantMatrix
{
public:
    // Largest quantity a cell takes; bill lines hold far less.
    static constexpr double MaxQuantity = 999999;

    void setVariants(const QString &styleCode, const QList<Pickers::StyleVariant> &variants);
    void clear();

    const QString &styleCode() const { return m_style; }
    bool isEmpty() const { return m_cells.isEmpty(); }
    int variantCount() const { return int(m_cells.size()); }

    // Colours and sizes in the entry order of their lists; names the lists do not know follow,
    // in the order the style first uses them.
    const QStringList &colours() const { return m_colours; }
    const QStringList &sizes() const { return m_sizes; }

    // The variant of a cell, or -1 when the cell has none.
    int variantAt(int row, int column) const;
    const Pickers::StyleVariant &variant(int index) const { return m_cells[index].v; }

    bool isTicked(int index) const { return m_cells[index].ticked; }
    void setTicked(int index, bool ticked);
    double quantity(int index) const { return m_cells[index].quantity; }
    // Takes a quantity above 0 and up to MaxQuantity, kept to four decimals; false (and no
    // change) otherwise.
    bool setQuantity(int index, double quantity);
    // The same for typed text ("3", "2.5"); false when it is not such a number.
    bool setQuantityText(int index, const QString &text);

    bool anyTicked() const;
    // The ticked variants in the style's stored order.
    QList<GoodsPickLine> tickedLines() const;

private:
    struct Cell
    {
        Pickers::StyleVariant v;
        int row = 0;
        int column = 0;
        bool ticked = false;
        double quantity = 1;
    };

    QString m_style;
    QStringList m_colours;
    QStringList m_sizes;
    QList<Cell> m_cells;
};
