#pragma once

#include "ui/common/services.h"

#include "core/bills/billlines.h"
#include "core/bills/billstore.h"
#include "ui/bills/tfrmbillbase.h"

#include <functional>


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
    // The columns every goods bill starts with, as the line-kind table places them.
    static constexpr int ColNo = LineKinds::columnOf(LineKind::Trade, LineField::LineNo),
                         ColSpCode = LineKinds::columnOf(LineKind::Trade, LineField::Key),
                         ColSpName = LineKinds::columnOf(LineKind::Trade, LineField::Name),
                         ColColor = LineKinds::columnOf(LineKind::Trade, LineField::Color),
                         ColSize = LineKinds::columnOf(LineKind::Trade, LineField::Size),
                         ColKg = LineKinds::columnOf(LineKind::Trade, LineField::Spec),
                         ColDw = LineKinds::columnOf(LineKind::Trade, LineField::Unit);

    // Goods into the grid by barcode.
    void FillSpToGrid_SN(const QString &sn);
    // The goods picker's styles into the grid from the current line on.
    void selectGoods() { pickLine(); }
    // "打印条码(&N)": the label window filled with the bill's lines and their quantities.
    void btnPrintBarCodeClick() override;

    QLineEdit *edtSn() const { return m_edtSn; } // nullptr without barcode entry
    // The scanned codes no goods have, in order, since the bill was started.
    const QStringList &unknownScans() const { return m_unknownScans; }
    QComboBox *cbbInStock() const { return m_cbbStock; }

protected:

    TfrmGoodsBillBase(Services &services, BillKind kind, QWidget *parent);

    void makeSelectGoodsButton();
    void makeScanPanel(bool enterAction);
    // A new bill starts without the last one's unknown scans, its scan box empty.
    void forgetUnknownScans();
    // Whether barcodes come from the scanner (the scan box is shown).
    bool scanning() const;
    // The goods button and the scan panel, which Tab reaches before the grid.
    QList<QWidget *> scanTools() const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Stores `header` with the document's goods lines (BillStore).
    QString storeGoods(const BillStore::Header &header, bool asChange);

    // The parts of loading, storing and picking that every goods bill shares.
    std::optional<BillStore::Bill> fetchBill(const QString &code);
    // Shows a loaded bill's lines; the total is the sum of their stored amounts.
    void showLines(const QList<BillStore::Line> &lines);
    BillStore::Header headerStart() const;
    bool goodsPickable();
    // The goods picker's variants into the lines from the current one on, at the kind's preset
    // price; lines with a recorded quantity (a stocktake) take what the warehouse holds and
    // leave the count to the operator.
    void pickLine() override;
    // What the chosen warehouse holds of a variant by the books. Throws DbError.
    Money recordedQuantity(const QString &code, const QString &color, const QString &size) const;

    // Reads the window's drop-down lists (warehouses, types) again, keeping their choices:
    // the number of warehouses read, or -1 when the read failed (and was reported).
    // Reads the window's drop-down lists with `readLists` (the number of warehouses read, or
    // -1 when the read failed and was reported); when no warehouse exists yet, offers to add
    // the first one, which is then there to choose at once.
    void fillListsWith(const std::function<int()> &readLists);
    bool takesBarcodes() const { return m_edtSn != nullptr; }
    // Puts goods into `row` (the grid grows when it is past the last line): the variant, the
    // quantity and price given and, where the lines have one, the partner's discount.
    void putGoods(int row, const QString &code, const QString &name, const QString &color,
                  const QString &size, const QString &kg, const QString &dw, const QString &qty,
                  const QString &price);
    Money m_discount = Money::fromInt(1); // the partner's discount rate, for new lines

    QLineEdit *m_edtSn = nullptr;
    QWidget *m_pnlSn = nullptr;
    QLabel *m_lblSnError = nullptr;
    QCheckBox *m_btnScan = nullptr;
    QComboBox *m_cbbStock = nullptr;

private:
    void showUnknownScans();
    QStringList m_unknownScans;
};
