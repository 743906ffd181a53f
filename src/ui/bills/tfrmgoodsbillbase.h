#pragma once

#include "core/bills/billkinds.h"
#include "core/bills/billlines.h"
#include "core/bills/billstore.h"
#include "ui/bills/billgrid.h"
#include "ui/bills/billtexts.h"
#include "ui/forms/base/tfrmbaseinput.h"

#include <QHash>
#include <QPersistentModelIndex>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QStyledItemDelegate;
class QTableWidget;

// What every goods bill window shares: the code, date and employee header fields, the
// barcode panel, the line grid (built from the column table of the bill's line kind) with its
// colour and size drop-down and its popup menu, the window texts of the kind, and the
// draft-save-confirm cycle. The trade bills and the stock bills fill in their own header
// fields, checks and line values through the hooks below.
class TfrmGoodsBillBase : public TfrmBaseInput
{
    Q_OBJECT
public:
    static constexpr int DefaultRows = 50;

    BillKind kind() const { return m_kind; }
    TOpType FOpt() const { return m_opt; }
    bool FifSave() const { return m_saved; }

    void AddRecord();
    void EditRecord(const QString &ABillCode);
    void ViewRecord(const QString &ABillCode);
    virtual bool NewBill() = 0;

    void btnAddClick();
    void btnSaveClick();
    void btnShClick();
    void printBill();
    // Goods into the grid by barcode.
    void FillSpToGrid_SN(const QString &sn);
    virtual void selectGoods() = 0;
    void selectEmployee();
    void mmAddRowClick();
    void mmCleanClick();
    void mmDelClick();
    void N2Click(); // copies the grid to the clipboard

    // Every line's derived cells and the bill total (after lines were loaded, picked, cleared
    // or removed).
    void recompute();
    // One changed line: its cells, and the total by what the line's part of it changed.
    void recomputeRow(int row);
    // A line's derived cells; returns what the line adds to the bill total (zero when it is not
    // complete or the bill has no total).
    virtual Money recomputeLine(int row) = 0;

    // Whether the window holds edits that are not stored (header fields or lines).
    bool hasUnsavedChanges() const;
    // Closing (关闭, Esc, the title bar) with unsaved edits asks first: 是 saves, 否 discards,
    // 取消 stays.
    void reject() override;

    QTableWidget *strGrid() const { return m_grid; }
    QLineEdit *edtEmp() const { return m_edtEmp; }
    QLineEdit *edtMoney() const { return m_edtMoney; }   // nullptr without a bill total
    QLineEdit *edtSn() const { return m_edtSn; }         // nullptr without barcode entry
    QComboBox *cbbInStock() const { return m_cbbStock; }
    QDateEdit *dDate() const { return m_dDate; }
    QPushButton *btnSh() const { return m_btnSh; }
    void setCell(int row, int column, const QString &text);
    QString cell(int row, int column) const;
    // Whether a test drives the window without modal loops (one switch for all goods bills).
    static bool &runModal();

protected:
    // The columns every goods bill starts with.
    enum SharedColumn { ColNo, ColSpCode, ColSpName, ColColor, ColSize, ColKg, ColDw, ColQty };

    TfrmGoodsBillBase(BillKind kind, QWidget *parent);

    static QString u(const char *t) { return QString::fromUtf8(t); }
    const BillKindInfo &info() const { return BillKinds::info(m_kind); }
    const BillEntryTexts &texts() const { return m_texts.entry; }
    int columnCount() const { return int(m_columns.size()); }
    const GridColumn &gridColumn(int column) const { return m_columns[size_t(column)]; }
    static Money parsed(const QString &text);
    // Quantities and prices take digits and a point only; `negative` lets a minus sign lead.
    static QStyledItemDelegate *numberDelegate(bool negative, QObject *parent);

    // Pieces of the window, built by the derived constructors in their own order.
    QLineEdit *makeEdit(const char *name, int max = 255);
    QPushButton *makePickButton(const char *name);
    void moveCodeIntoHeader();
    void makeDateAndEmployee();
    void makeSelectGoodsButton();
    void makeScanPanel(bool enterAction);
    void makeGrid();
    void makeBillButtons();
    void makeMenuAndConnections();
    // Tab goes through `header` (in reading order), the goods button, the scan box, the grid
    // and the buttons; read-only fields take no stop.
    void chainTabOrder(const QList<QWidget *> &header);
    // The header's last field hands over to the grid: its first line's style cell, which takes
    // no typing (goods come from the picker or a scan; Enter there opens the picker).
    void goToFirstLine();
    // Whether barcodes come from the scanner (the scan box is shown).
    bool scanning() const;

    // The operator's rights of this bill's module: greyed controls, and the check made again
    // where an action runs (false after the no-right message).
    QString rightsModule() const;
    bool allowed(const char *control) const;
    void applyRights();

    // What the operator can change, as one text: compared with the text taken when the bill
    // was last new, loaded or saved.
    QString contentSnapshot() const;
    void markClean();

    bool CheckInput();
    bool SaveNew();
    bool SaveChange();
    bool ConfirmBill();
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    bool drawBillCode();
    // The parts of loading, storing and picking that every goods bill shares.
    std::optional<BillStore::Bill> fetchBill(const QString &code);
    void putLineStart(int row, const BillStore::Line &line);
    void numberRowsAfter(int row, const QList<BillStore::Line> &lines);
    BillStore::Header headerStart() const;
    BillStore::Line lineStart(int row) const;
    bool goodsPickable();
    QString caption(TOpType opt) const;
    void reportConfirmError(const QString &error);
    void clearLines();
    void makeRow(int row, bool aligned = true);
    bool lineInUse(int row) const;
    bool lineComplete(int row) const;
    void showModal();
    void cellChosen(int row, int column);
    void moveOnFrom(int row, int column);

    // What differs between the bills beyond their tables: header fields and line values.
    virtual bool checkHeader() = 0;
    virtual bool checkLines() { return true; }
    virtual BillStore::Header headerFromInputs() const = 0;
    virtual QList<BillStore::Line> linesFromGrid() const = 0;
    // Reads the window's drop-down lists (warehouses, types) again, keeping their choices:
    // the number of warehouses read, or -1 when the read failed (and was reported).
    virtual int readLists() = 0;
    // readLists(), and when no warehouse exists yet the offer to add the first one, which is
    // then there to choose at once.
    void fillLists();
    virtual bool load(const QString &code) = 0;
    virtual void lockForView() {}
    virtual void pickedIntoCell() {}
    virtual QWidget *afterEmployee() const;
    bool takesBarcodes() const { return m_edtSn != nullptr; }
    virtual void putBarcodeHit(int row, const BillLines::GoodsHit &hit) = 0;
    // Enter on a header field of the derived window; true when handled.
    virtual bool enterOn(QObject *watched) = 0;

    BillKind m_kind;
    const BillTexts &m_texts;
    std::span<const GridColumn> m_columns;
    TOpType m_opt = TOpType::otAdd;
    bool m_saved = false;
    QDateEdit *m_dDate = nullptr;
    QLineEdit *m_edtEmp = nullptr;
    QLineEdit *m_edtMoney = nullptr;
    QLineEdit *m_edtSn = nullptr;
    QWidget *m_pnlSn = nullptr;
    QLabel *m_lblSnError = nullptr;
    QCheckBox *m_btnScan = nullptr;
    QComboBox *m_cbbStock = nullptr;
    QComboBox *m_cbbPick = nullptr;
    QPushButton *m_btnSh = nullptr, *m_btnPrint = nullptr, *m_btnSelectEmp = nullptr,
                *m_btnSelectSP = nullptr;
    QTableWidget *m_grid = nullptr;
    QMenu *m_pMenu = nullptr;
    QString m_cleanSnapshot;

private:
    // The line that holds a variant, found without reading every row: a scan costs the same on
    // a bill of 5 lines and of 1,000. Rebuilt from the grid after edits of a line's key cells.
    int rowOfVariant(const QString &code, const QString &color, const QString &size);
    void forgetLinePositions();
    void showTotal();
    QHash<QString, QPersistentModelIndex> m_lineOfVariant;
    bool m_variantsKnown = false;
    int m_freeFrom = 0; // no free row before this one
    Money m_total;
};
