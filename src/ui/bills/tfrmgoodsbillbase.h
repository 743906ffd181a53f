#pragma once

#include "core/bills/billlines.h"
#include "core/bills/billstore.h"
#include "ui/bills/tfrmbillbase.h"


class QCheckBox;
class QLabel;

// What every goods bill window adds to the bill window: the barcode panel, the goods picker,
// the warehouse lists, colour and size drop-downs in the grid, and the goods lines as stored.
// The trade bills and the stock bills fill in their own header fields, checks and line values
// through the hooks below.
class TfrmGoodsBillBase : public TfrmBillBase
{
    Q_OBJECT
public:
    // Goods into the grid by barcode.
    void FillSpToGrid_SN(const QString &sn);
    virtual void selectGoods() = 0;
    // "打印条码(&N)": the label window filled with the bill's lines and their quantities.
    void btnPrintBarCodeClick() override;

    QLineEdit *edtSn() const { return m_edtSn; } // nullptr without barcode entry
    // The scanned codes no goods have, in order, since the bill was started.
    const QStringList &unknownScans() const { return m_unknownScans; }
    QComboBox *cbbInStock() const { return m_cbbStock; }

protected:
    // The columns every goods bill starts with, as the line-kind table places them.
    static constexpr int goodsColumn(LineField f) { return LineKinds::columnOf(LineKind::Trade, f); }
    static constexpr int ColNo = LineKinds::columnOf(LineKind::Trade, LineField::LineNo),
                         ColSpCode = LineKinds::columnOf(LineKind::Trade, LineField::Key),
                         ColSpName = LineKinds::columnOf(LineKind::Trade, LineField::Name),
                         ColColor = LineKinds::columnOf(LineKind::Trade, LineField::Color),
                         ColSize = LineKinds::columnOf(LineKind::Trade, LineField::Size),
                         ColKg = LineKinds::columnOf(LineKind::Trade, LineField::Spec),
                         ColDw = LineKinds::columnOf(LineKind::Trade, LineField::Unit);

    TfrmGoodsBillBase(BillKind kind, QWidget *parent);

    void makeSelectGoodsButton();
    void makeScanPanel(bool enterAction);
    // A new bill starts without the last one's unknown scans, its scan box empty.
    void forgetUnknownScans();
    // Whether barcodes come from the scanner (the scan box is shown).
    bool scanning() const;
    // The goods button and the scan panel, which Tab reaches before the grid.
    QList<QWidget *> scanTools() const;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void pickLine() override { selectGoods(); }

    QString storeBill(bool asChange) override;

    // The parts of loading, storing and picking that every goods bill shares.
    std::optional<BillStore::Bill> fetchBill(const QString &code);
    // Shows a loaded bill's lines; the total is the sum of their stored amounts.
    void showLines(const QList<BillStore::Line> &lines);
    BillStore::Header headerStart() const;
    bool goodsPickable();

    virtual BillStore::Header headerFromInputs() const = 0;
    // Reads the window's drop-down lists (warehouses, types) again, keeping their choices:
    // the number of warehouses read, or -1 when the read failed (and was reported).
    virtual int readLists() = 0;
    // readLists(), and when no warehouse exists yet the offer to add the first one, which is
    // then there to choose at once.
    void fillLists() override;
    QWidget *afterEmployee() const override;
    bool takesBarcodes() const { return m_edtSn != nullptr; }
    virtual void putBarcodeHit(int row, const BillLines::GoodsHit &hit) = 0;

    QLineEdit *m_edtSn = nullptr;
    QWidget *m_pnlSn = nullptr;
    QLabel *m_lblSnError = nullptr;
    QCheckBox *m_btnScan = nullptr;
    QComboBox *m_cbbStock = nullptr;

private:
    void showUnknownScans();
    QStringList m_unknownScans;
};
