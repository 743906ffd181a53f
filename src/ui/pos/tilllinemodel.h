#pragma once

#include "core/bills/linekinds.h"
#include "core/pos/possale.h"

#include <QAbstractTableModel>

// The till's sale as a table model: its columns are the till's line-kind rows (LineKind::Till),
// every change to the sale goes through here and the view hears of exactly what changed (a
// scan adds a row or changes one, a quantity changes its row). The cells are read-only: the
// till changes a line through its dialogs. A returned item's row is red and its row header
// says "退" where the line number stands.
class TillLineModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TillLineModel(int countDecimals, int priceDecimals, int moneyDecimals, QObject *parent = nullptr);

    static constexpr int columnOf(LineField field) { return LineKinds::columnOf(LineKind::Till, field); }

    const PosSale &sale() const { return m_sale; }

    // A new sale: no lines, no customer discount.
    void newSale();
    void setCustomerRate(const Money &rate) { m_sale.setCustomerRate(rate); }
    // One unit of `g`: a new row, or one more on its variant's row. Returns the row.
    int add(const PosGoods &g);
    void setQty(int row, const Money &qty);
    void setPrice(int row, const Money &price, const Money &jk, const Money &jkPrice);
    void removeAt(int row);
    // Every line gone; the customer's discount stays.
    void clear();
    // A stored sale's lines, loaded.
    void setLines(const QList<PosLine> &lines);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A cell as the grid shows it.
    QString text(int row, int column) const;

signals:
    // The sale's totals changed (a line added, changed or removed).
    void totalsChanged();

private:
    void rowChanged(int row, bool wasReturn);

    int m_countDecimals, m_priceDecimals, m_moneyDecimals;
    PosSale m_sale;
};
