#pragma once

#include "core/bills/billdocument.h"

#include <QAbstractTableModel>

// The lines of a bill document as a table model: the grid shows it and edits go through it.
// What the operator types lands in the document, the line is recomputed by its kind's rule and
// cellEdited() tells the window; what the window puts into cells (a pick, a scan, a load) is
// shown but not reported as an edit.
class BillLineModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // `ownTitle`: the title of the columns whose title is the bill's own ("进价", "收入金额").
    BillLineModel(BillKind kind, const QString &ownTitle, LineFormats formats, QObject *parent = nullptr);

    const BillDocument &document() const { return m_doc; }
    // Whether the operator may type into the editable cells (not when viewing a stored bill).
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    void setFormats(const LineFormats &formats) { m_doc.setFormats(formats); }

    void setCell(int row, int column, const QString &text);
    void recomputeLine(int row);
    void recompute();
    void reset(int rows = BillDocument::DefaultRows);
    void appendRow();
    void removeLine(int row);
    void numberFrom(int row, int lastNo);
    void setGoodsLines(const QList<BillStore::Line> &lines);
    void setMoneyLines(const QList<MoneyStore::Line> &lines);
    void usedForScan(int row) { m_doc.usedForScan(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The operator changed a cell; its line is recomputed already.
    void cellEdited(int row, int column);
    void totalChanged();

private:
    void lineChanged(int row);

    BillDocument m_doc;
    QString m_ownTitle;
    bool m_readOnly = false;
};
