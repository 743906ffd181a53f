#pragma once

#include "core/masterdata/employees.h"
#include "core/pos/possale.h"
#include "core/pos/possettings.h"
#include "core/pos/posstore.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

// "前台收银": the full-screen register. Scans (or typed style numbers and names) build the sale
// in memory; F10 takes the money and stores it paid, F1 holds it, F2 recalls a held one.
// Everything works from the keyboard; an unknown scan shows a red note and beeps, never a box,
// so the next scan is never swallowed.
class TfrmPos : public QDialog
{
    Q_OBJECT
public:
    enum class FOperState
    {
        otAdd, // the sale on screen was never stored
        otEdit // the sale on screen is a recalled held bill
    };

    explicit TfrmPos(QWidget *parent = nullptr);
    ~TfrmPos() override;

    // A new sale, shown modally.
    void AddRecord();
    // Loads a stored held bill (not shown); false when there is none with that code.
    bool EditRecord(const QString &ABillCode);
    void NewBill();

    // The keys' actions.
    void scan();             // Enter in the scan box
    void holdBill();         // F1
    void recallBill();       // F2
    void changeCashier();    // F3
    void chooseCustomer();   // F4
    void changeQty();        // F5
    void changePrice();      // F6
    void clearLines();       // F7
    void reprint();          // F8
    void designReceipt();    // F9
    void checkout();         // F10
    void openDrawer();       // F11
    void openSettings();     // F12
    void deleteLine();       // Delete
    // What the quantity dialog's answer does to a line (a negative one takes an item back).
    void setLineQty(int row, const Money &qty);

    const PosSale &sale() const { return m_sale; }
    FOperState state() const { return Fopt; }
    // The code of the last sale completed here: what F8 reprints once the sale is paid.
    QString lastCompleted() const { return m_lastCompleted; }
    const PosSettings &settings() const { return m_settings; }

    QLineEdit *edtCode, *edtMan, *edtCustom, *dDate, *edtStock, *edtYsMoney, *edtSN;
    QTableWidget *DBGRID;
    QLabel *lblScanNote, *lblFooter, *lblTitle, *lblClock;

    void reject() override; // Esc and the close box ask first

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void InitMyVar();
    void InitGrid();
    void refreshGrid(int currentRow = -1);
    void scanNote(const QString &text);
    bool CanSave();
    bool store(const PosPayment &pay, bool paid);
    PosStore::Header header() const; // throws DbError
    int currentRow() const;
    QString receiptCode() const;
    bool askClose();

    FOperState Fopt = FOperState::otAdd;
    PosSettings m_settings;
    PosSale m_sale;
    QString m_editCode;
    // The cashier last picked or loaded: their code is stored while edtMan shows that name.
    Employees::Handler m_cashier;
    QString m_lastCompleted;
    QTimer *m_clock;
    int m_priceDecimals = 2, m_moneyDecimals = 2, m_countDecimals = 2;
    bool m_closing = false;
};
