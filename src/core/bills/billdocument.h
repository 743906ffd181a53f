#pragma once

#include "core/bills/billstore.h"
#include "core/bills/linekinds.h"
#include "core/bills/moneystore.h"
#include "core/util/money.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

// Decimals a bill's figures are shown and rounded to (the settings' price, money and
// quantity formats, at most four).
struct LineFormats
{
    int price = 2;
    int money = 2;
    int count = 2;
};

// A bill's lines as the operator works on them: the text of every cell (what was typed stays as
// typed until the save checks it), the derived cells each line kind's rules fill in, and the
// bill total as the sum of the lines' parts, kept up to date line by line. Saving, the label
// print and the unsaved-edits question read the lines from here; the grid only shows them.
class BillDocument
{
public:
    static constexpr int DefaultRows = 50;

    explicit BillDocument(BillKind kind, LineFormats formats = {});

    BillKind kind() const { return m_kind; }
    LineKind lineKind() const { return m_lineKind; }
    std::span<const LineColumn> columns() const { return m_columns; }
    const LineColumn &column(int c) const { return m_columns[size_t(c)]; }
    int columnCount() const { return int(m_columns.size()); }
    // The column of `field`, -1 when this kind's lines have none.
    int columnOf(LineField field) const { return LineKinds::columnOf(m_lineKind, field); }
    int rowCount() const { return int(m_cells.size()); }
    const LineFormats &formats() const { return m_formats; }
    void setFormats(const LineFormats &formats) { m_formats = formats; }

    // A cell's text, trimmed; empty outside the lines.
    QString cell(int row, int column) const;
    QString cell(int row, LineField field) const { return cell(row, columnOf(field)); }
    // Sets a cell's text as it is; nothing outside the lines. The line's derived cells follow
    // with recomputeLine().
    void setCell(int row, int column, const QString &text);
    void setCell(int row, LineField field, const QString &text) { setCell(row, columnOf(field), text); }

    // `rows` blank lines numbered from 1: a new bill, nothing added up.
    void reset(int rows = DefaultRows);
    // One blank line after the last, numbered on from it.
    void appendRow();
    // Grows to at least `rows` lines (blank, unnumbered).
    void ensureRows(int rows);
    // The line leaves the bill (and the stored bill with the next save).
    void removeRow(int row);
    // The lines from `row` on are numbered on from `lastNo`.
    void numberFrom(int row, int lastNo);

    bool inUse(int row) const { return !cell(row, LineKinds::columnOf(m_lineKind, LineField::Key)).isEmpty(); }
    bool complete(int row) const;

    // The line's derived cells by its kind's rule; returns what it adds to the total.
    Money recomputeLine(int row);
    void recompute();
    Money total() const { return m_total; }

    // What the save checks find first, if anything.
    struct Problem
    {
        enum Kind
        {
            Incomplete,     // no line, or a line in use without every required cell
            NotANumber,     // `row`, `column`: a figure that is not a number
            SameVariantTwice // a stocktake counts `other` and `row` as one variant twice
        } kind;
        int row = -1;
        int column = -1;
        int other = -1;
    };
    std::optional<Problem> check() const;

    // The complete lines as the stores take them, and back.
    QList<BillStore::Line> goodsLines() const;
    void setGoodsLines(const QList<BillStore::Line> &lines);
    QList<MoneyStore::Line> moneyLines() const;
    void setMoneyLines(const QList<MoneyStore::Line> &lines);

    // Every cell as one text, to tell whether the lines changed since they were stored.
    QString snapshot() const;

    // The line holding a variant, found without reading every line (a scan costs the same on a
    // bill of 5 lines and of 1,000); -1 when none does.
    int rowOfVariant(const QString &code, const QString &color, const QString &size) const;
    // The first line not in use, from the last one a scan filled on; rowCount() when every
    // line is in use.
    int firstFreeRow() const;
    // A scan filled `row`: the next free line is looked for after it.
    void usedForScan(int row);

private:
    bool holds(int row, const QString &key) const;

    BillKind m_kind;
    LineKind m_lineKind;
    std::span<const LineColumn> m_columns;
    LineFormats m_formats;
    QList<QStringList> m_cells;
    QList<Money> m_parts; // each line's part of the total
    Money m_total;
    mutable QHash<QString, int> m_rowOfVariant;
    mutable bool m_variantsKnown = false;
    int m_freeFrom = 0; // no free line before this one
};
