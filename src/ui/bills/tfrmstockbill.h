#pragma once

#include "core/bills/billkinds.h"
#include "core/bills/billstore.h"
#include "ui/forms/base/tfrmbaseinput.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QTableWidget;

struct StockBillForm;

// The entry window of the goods bills without a partner: other stock-in, other stock-out,
// warehouse transfer and stocktake. One window for the four; what differs between them (the
// header fields, the titles of the quantity columns, the texts and the Enter order) is a
// table read by this code. Saved as a draft, then confirmed.
class TfrmStockBill : public TfrmBaseInput
{
    Q_OBJECT
public:
    // Columns 7 to 9 are quantity, price and amount on the stock bills, and counted, recorded
    // and difference on a stocktake.
    enum Column { ColNo, ColSpCode, ColSpName, ColColor, ColSize, ColKg, ColDw, ColQty, ColPrice,
                  ColMoney, ColNote, ColumnCount,
                  ColPDQty = ColQty, ColSysQty = ColPrice, ColDiff = ColMoney };
    static constexpr int DefaultRows = 50;

    TfrmStockBill(BillKind kind, QWidget *parent = nullptr);

    BillKind kind() const { return m_kind; }
    TOpType FOpt() const { return m_opt; }
    bool FifSave() const { return m_saved; }

    void AddRecord();
    void EditRecord(const QString &ABillCode);
    void ViewRecord(const QString &ABillCode);
    bool NewBill();

    void btnAddClick();
    void btnSaveClick();
    void btnShClick();
    // Goods into the grid: by barcode (not on a stocktake), or as the goods picker returns them.
    void FillSpToGrid_SN(const QString &sn);
    void selectGoods();
    void selectEmployee();
    void mmAddRowClick();
    void mmCleanClick();
    void mmDelClick();
    void N2Click(); // copies the grid to the clipboard

    // Amounts and the bill total, or the stocktake differences.
    void recompute();

    QTableWidget *strGrid() const { return m_grid; }
    QLineEdit *edtEmp() const { return m_edtEmp; }
    QLineEdit *edtNote() const { return m_edtNote; }     // nullptr on a transfer
    QLineEdit *edtRemark() const { return m_edtRemark; }
    QLineEdit *edtMoney() const { return m_edtMoney; }   // nullptr without a bill total
    QLineEdit *edtSn() const { return m_edtSn; }         // nullptr on a stocktake
    QComboBox *cbbInStock() const { return m_cbbStock; } // the one warehouse; the receiving one on a transfer
    QComboBox *cbbOutCK() const { return m_cbbOutCK; }   // nullptr but on a transfer
    QComboBox *cbbType() const { return m_cbbType; }     // nullptr without an in/out type
    QDateEdit *dDate() const { return m_dDate; }
    QPushButton *btnSh() const { return m_btnSh; }
    void setCell(int row, int column, const QString &text);
    QString cell(int row, int column) const;
    // Whether a test drives the window without modal loops (shared with the trade bills).
    static bool &runModal();

protected:
    bool CheckInput();
    bool SaveNew();
    bool SaveChange();
    bool ConfirmBill();
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool counting() const;
    void InitGrid();
    void clearLines();
    void makeRow(int row);
    void fillLists();
    void showModal();
    void cellChosen(int row, int column);
    void moveOnFrom(int row, int column);
    bool lineInUse(int row) const;
    bool lineComplete(int row) const;
    Money systemQuantity(const QString &code, const QString &color, const QString &size) const;
    void refreshSystemQuantities();
    BillStore::Header headerFromInputs() const;
    QList<BillStore::Line> linesFromGrid() const;
    bool load(const QString &code);

    BillKind m_kind;
    const StockBillForm &m_form;
    TOpType m_opt = TOpType::otAdd;
    bool m_saved = false;
    bool m_loading = false;
    QDateEdit *m_dDate;
    QLineEdit *m_edtEmp;
    QLineEdit *m_edtNote = nullptr;
    QLineEdit *m_edtRemark;
    QLineEdit *m_edtMoney = nullptr;
    QLineEdit *m_edtSn = nullptr;
    QWidget *m_pnlSn = nullptr;
    QCheckBox *m_btnScan = nullptr;
    QComboBox *m_cbbStock;
    QComboBox *m_cbbOutCK = nullptr;
    QComboBox *m_cbbType = nullptr;
    QComboBox *m_cbbPick;
    QPushButton *m_btnSh, *m_btnPrint, *m_btnSelectEmp, *m_btnSelectSP;
    QTableWidget *m_grid;
    QMenu *m_pMenu;
};

// The four windows under their own names.
class TfrmSPRKBill : public TfrmStockBill
{
public:
    explicit TfrmSPRKBill(QWidget *parent = nullptr) : TfrmStockBill(BillKind::SPRK, parent) {}
};
class TfrmSPCKBill : public TfrmStockBill
{
public:
    explicit TfrmSPCKBill(QWidget *parent = nullptr) : TfrmStockBill(BillKind::SPCK, parent) {}
};
class TfrmCKDBBill : public TfrmStockBill
{
public:
    explicit TfrmCKDBBill(QWidget *parent = nullptr) : TfrmStockBill(BillKind::CKDB, parent) {}
};
class TfrmKCPDBill : public TfrmStockBill
{
public:
    explicit TfrmKCPDBill(QWidget *parent = nullptr) : TfrmStockBill(BillKind::KCPD, parent) {}
};
