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

// The entry window of a trade bill (purchase receipt and, on the same frame, purchase return,
// sales and sales return): header, partner, warehouse and a line grid with quantity, price,
// discount and amount; saved as a draft, then confirmed.
class TfrmTradeBill : public TfrmBaseInput
{
    Q_OBJECT
public:
    enum Column { ColNo, ColSpCode, ColSpName, ColColor, ColSize, ColKg, ColDw, ColQty, ColPrice,
                  ColJK, ColJKPrice, ColMoney, ColNote, ColumnCount };
    static constexpr int DefaultRows = 50;

    TfrmTradeBill(BillKind kind, QWidget *parent = nullptr);

    TOpType FOpt() const { return m_opt; }
    bool FifSave() const { return m_saved; }

    void AddRecord();
    void EditRecord(const QString &ABillCode);
    void ViewRecord(const QString &ABillCode);
    bool NewBill();

    void btnAddClick();
    void btnSaveClick();
    void btnShClick();
    // Goods into the grid: by barcode, or as the goods picker returns them.
    void FillSpToGrid_SN(const QString &sn);
    void selectGoods();
    void selectPartner();
    void selectEmployee();
    void mmAddRowClick();
    void mmCleanClick();
    void mmDelClick();
    void N2Click(); // copies the grid to the clipboard

    // Recomputes the discounted prices, amounts and the bill total.
    void recompute();

    QTableWidget *strGrid() const { return m_grid; }
    QLineEdit *edtEmp() const { return m_edtEmp; }
    QLineEdit *edtCustomName() const { return m_edtCustom; }
    QComboBox *cbbInStock() const { return m_cbbStock; }
    QLineEdit *edtMoney() const { return m_edtMoney; }
    QLineEdit *edtSn() const { return m_edtSn; }
    QDateEdit *dDate() const { return m_dDate; }
    QPushButton *btnSh() const { return m_btnSh; }
    void setCell(int row, int column, const QString &text);
    QString cell(int row, int column) const;
    // Whether a test drives the window without modal loops.
    static bool &runModal();

protected:
    bool CheckInput();
    bool SaveNew();
    bool SaveChange();
    bool ConfirmBill();
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void InitGrid();
    void clearLines();
    void fillWarehouses();
    void showModal();
    void cellChosen(int row, int column);
    void moveOnFrom(int row, int column);
    void putGoods(int row, const QString &code, const QString &name, const QString &color,
                  const QString &size, const QString &kg, const QString &dw, const QString &qty,
                  const QString &price);
    bool lineInUse(int row) const;
    bool lineComplete(int row) const;
    BillStore::Header headerFromInputs() const;
    QList<BillStore::Line> linesFromGrid() const;
    bool load(const QString &code);
    void partnerChosen(const QString &entry);

    BillKind m_kind;
    TOpType m_opt = TOpType::otAdd;
    bool m_saved = false;
    Money m_FJK = Money::fromInt(1);
    QString m_cusAddr, m_cusPhone, m_cusMan;
    QDateEdit *m_dDate;
    QLineEdit *m_edtEmp, *m_edtCustom, *m_edtDBillCode, *m_edtFpCode, *m_edtRemark, *m_edtMoney;
    QLineEdit *m_edtSn;
    QWidget *m_pnlSn;
    QCheckBox *m_btnScan;
    QComboBox *m_cbbStock;
    QComboBox *m_cbbPick;
    QPushButton *m_btnSh, *m_btnPrint, *m_btnSelectEmp, *m_btnSelectCustom, *m_btnSelectSP;
    QTableWidget *m_grid;
    QMenu *m_pMenu;
};

// The four trade bills under their own names.
class TfrmCKJHBill : public TfrmTradeBill
{
public:
    explicit TfrmCKJHBill(QWidget *parent = nullptr) : TfrmTradeBill(BillKind::CKJH, parent) {}
};
class TfrmCKTHBill : public TfrmTradeBill
{
public:
    explicit TfrmCKTHBill(QWidget *parent = nullptr) : TfrmTradeBill(BillKind::CKTH, parent) {}
};
class TfrmSXCHBill : public TfrmTradeBill
{
public:
    explicit TfrmSXCHBill(QWidget *parent = nullptr) : TfrmTradeBill(BillKind::SXCH, parent) {}
};
class TfrmSXTHBill : public TfrmTradeBill
{
public:
    explicit TfrmSXTHBill(QWidget *parent = nullptr) : TfrmTradeBill(BillKind::SXTH, parent) {}
};
