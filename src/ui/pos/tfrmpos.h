#pragma once

#include "ui/common/services.h"
#include "ui/pos/pendingscans.h"

#include "core/app/commands.h"
#include "core/masterdata/employees.h"
#include "core/pos/poledisplay.h"
#include "core/pos/possale.h"
#include "core/pos/possettings.h"
#include "core/pos/posstore.h"

#include <QDialog>

#include <memory>

class CommandSet;
class TillDevices;
class TillLink;
class TillShift;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TillLineModel;
class QTimer;

// "前台收银": the full-screen register. Scans (or typed style numbers and names) build the sale
// in memory; F10 takes the money and stores it paid, F1 holds it, F2 recalls a held one.
// Everything works from the keyboard. A scan never opens a box: the next scan's keys would go
// into it. What a scan cannot add by itself (an unknown code, a text that fits several goods, a
// zero price to confirm, goods already on the ticket as a return) waits in the list beside the
// scan box, with a beep and a red note, until the cashier deals with it (Enter in an empty scan
// box, or Tab to the list and Enter; Delete drops an entry).
class TfrmPos : public QDialog, public WithServices
{
    Q_OBJECT
public:
    enum class FOperState
    {
        otAdd, // the sale on screen was never stored
        otEdit // the sale on screen is a recalled held bill
    };

    explicit TfrmPos(Services &services, QWidget *parent = nullptr);
    ~TfrmPos() override;

    // A new sale, shown modally.
    void AddRecord();
    // Loads a stored held bill (not shown); false when there is none with that code.
    bool EditRecord(const QString &ABillCode);
    void NewBill();

    // The keys' actions.
    void scan();             // Enter in the scan box
    // The first waiting scan dealt with: its picker or question now, as the cashier asked.
    void resolvePending(int index = 0);
    QStringList pendingScans() const;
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

    const PosSale &sale() const;
    FOperState state() const { return Fopt; }
    // The code of the last sale completed here: what F8 reprints once the sale is paid.
    QString lastCompleted() const { return m_lastCompleted; }
    // Opened from a bill list to change a held bill: checking it out is that list's 结帐 and
    // needs its right (btnSh of `moduleKey`), checked when F10 runs.
    // The right is read once now too: a till that loses its server goes on with that answer.
    void checkoutNeedsListRight(const QString &moduleKey);
    // Gives a key's command as the key (or its button) does: refused with the no-right
    // message when the operator's rights forbid it.
    void runCommand(CommandId id);
    const PosSettings &settings() const { return m_settings; }

    QLineEdit *edtCode, *edtMan, *edtCustom, *dDate, *edtStock, *edtYsMoney, *edtSN;
    QTableView *DBGRID; // the sale's lines, a view of TillLineModel
    PendingScans *lstPending; // scans waiting for the cashier
    QLabel *lblScanNote, *lblFooter, *lblTitle, *lblClock;
    QLabel *lblShift; // the shift the sales go into
    QLabel *lblLink;  // offline, and what waits for the server
    // The till's shift (Ctrl+M 存取现金, Ctrl+B 班次报表, Ctrl+J 交班): checkout stores into it.
    const TillShift &shift() const { return *m_shift; }
    // The link to the server: offline, the till sells into its copy.
    TillLink &link() const { return *m_link; }

    void reject() override; // Esc and the close box ask first

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The text before the first ")" of a coded entry ("3)总仓"), and the text after it.
    static QString codeOf(const QString &entry);
    static QString nameOf(const QString &entry);
    void InitMyVar();
    void InitGrid();
    void showTotals(); // the total and the footer, from the sale
    void selectLine(int row);
    void setStock(int id, const QString &name); // the warehouse the sale leaves from
    void scanNote(const QString &text);
    // What became of a scanned text: added to the sale, or waiting (with the reason shown).
    enum class ScanOutcome
    {
        Added,
        Waiting,
        Dropped // the cashier declined it in its picker or question
    };
    // Adds the goods `text` names. Without `interactive` nothing asks: whatever needs the
    // cashier goes to the waiting list. Returns the outcome and, when waiting, why.
    ScanOutcome addScanned(const QString &text, bool interactive, QString *why);
    bool CanSave();
    bool store(const PosPayment &pay, bool paid);
    // The paid sale stored: on the server, or in the till's copy while offline. Returns its code.
    QString storeNew(const PosStore::Header &h, const PosPayment &pay, bool paid);
    PosStore::Header header() const; // throws DbError
    int currentRow() const;
    QString receiptCode() const;
    bool askClose();
    // The customer display, when there is one; a failure is noted once beside the scan box.
    void display(PoleDisplay::Lamp lamp, const Money &amount);

    FOperState Fopt = FOperState::otAdd;
    PosSettings m_settings;
    std::unique_ptr<TillDevices> m_devices; // receipt, drawer and customer display
    TillLink *m_link;                       // the server, or the till's copy while offline
    std::unique_ptr<TillShift> m_shift;     // the shift the money goes into
    TillLineModel *m_lines; // the sale on screen
    QDate m_date;
    int m_stockId = 0;
    QString m_stockName;
    QString m_editCode;
    // What a loaded bill had already taken (checked out, then 反结帐 in the list): it stays
    // taken, and a new checkout asks only for the rest.
    Money m_takenBefore;
    QString m_listModule;
    CommandSet *m_commands = nullptr;
    // The cashier last picked or loaded: their code is stored while edtMan shows that name.
    Employees::Handler m_cashier;
    QString m_lastCompleted;
    QTimer *m_clock;
    int m_priceDecimals = 2, m_moneyDecimals = 2, m_countDecimals = 2;
    bool m_closing = false;
};
