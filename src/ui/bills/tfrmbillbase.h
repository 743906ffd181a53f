#pragma once

#include "ui/common/services.h"

#include "core/app/commands.h"
#include "core/bills/billkinds.h"
#include "core/masterdata/employees.h"
#include "core/util/money.h"
#include "core/bills/billlinemodel.h"
#include "ui/bills/billcontroller.h"
#include "ui/bills/billheaderform.h"
#include "ui/bills/billlineview.h"
#include "ui/bills/billtexts.h"
#include "ui/forms/base/tfrmbaseinput.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>

namespace Rights {
struct RightRows;
}

class CommandSet;
class QGridLayout;
class QDateEdit;
class QLineEdit;
class QMenu;

// What every bill window shares, goods and money bills alike: the header built from its table
// (BillHeaderForm: the code, date and employee fields and the family's own), the bill's lines
// (a BillDocument behind a BillLineModel, shown in a BillLineView built from the column table
// of the bill's line kind) with the grid's popup menu, the window texts of the kind, the
// operator's rights, and the commands of the draft-save-confirm cycle, which BillController
// carries out. Column 0 of every grid holds the line number and column 1 the line's key (a
// style number, a settled bill, a fee item), which the line picker fills.
class TfrmBillBase : public TfrmBaseInput
{
    Q_OBJECT
public:
    static constexpr int DefaultRows = 50;

    BillKind kind() const { return m_kind; }
    TOpType FOpt() const { return m_opt; }
    bool FifSave() const { return m_controller->stored(); }

    void AddRecord();
    void EditRecord(const QString &ABillCode);
    void ViewRecord(const QString &ABillCode);
    virtual bool NewBill() = 0;

    // What the commands 新增, 保存, 审核 and 打印 do; the operator's right is checked by the
    // command (runCommand, the buttons, the menu), before it comes here.
    void btnAddClick();
    void btnSaveClick();
    void btnShClick();
    void printBill();
    // "打印条码(&N)": labels for the goods on the bill (bills whose texts offer the button).
    virtual void btnPrintBarCodeClick() {}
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

    // Whether the window holds edits that are not stored (header fields or lines).
    bool hasUnsavedChanges() const;
    // Closing (关闭, Esc, the title bar) with unsaved edits asks first: 是 saves, 否 discards,
    // 取消 stays.
    void reject() override;

    // Gives a command of the window's buttons or grid menu as its button or menu item would:
    // refused with the no-right message when the operator's rights forbid it.
    void runCommand(CommandId id);
    QAction *commandAction(CommandId id) const;

    BillLineView *strGrid() const { return m_grid; }
    // The bill's lines: what saving, printing labels and the close question read.
    const BillDocument &lines() const { return m_lines->document(); }
    QLineEdit *edtEmp() const { return m_edtEmp; }
    QLineEdit *edtMoney() const { return m_edtMoney; } // nullptr without a bill total
    QDateEdit *dDate() const { return m_dDate; }
    QPushButton *btnSh() const { return m_btnSh; }
    // Puts text into a cell as typed: a figure the line is worked out from recomputes it.
    void setCell(int row, int column, const QString &text);
    QString cell(int row, int column) const;
    // Whether a test drives the window without modal loops (one switch for all bills).
    static bool &runModal();

signals:
    // A colour or size was chosen from the cell's drop-down.
    void cellPicked(int row, int column);

protected:
    // The two columns every bill's grid starts with.
    enum BaseColumn { LineNoColumn, KeyColumn };

    TfrmBillBase(Services &services, BillKind kind, QWidget *parent);
    // The grid outlives this part of the window (children go last): an open cell editor that
    // commits while it goes must not reach the lines' hooks of a window no longer there.
    ~TfrmBillBase() override;

    static QString u(const char *t) { return QString::fromUtf8(t); }
    const BillKindInfo &info() const { return BillKinds::info(m_kind); }
    const BillEntryTexts &texts() const { return m_texts.entry; }
    int columnCount() const { return lines().columnCount(); }
    const LineColumn &gridColumn(int column) const { return lines().column(column); }
    // The settings' decimals for the lines' figures.
    static LineFormats lineFormats();
    static Money parsed(const QString &text);

    // Pieces of the window, built by the derived constructors in their own order.
    QLineEdit *makeEdit(const char *name, int max = 255);
    // The header from its table (BillHeader): fields, labels, limits, pickers' buttons, the
    // reading order and where Enter goes.
    void buildHeader(std::span<const HeaderRow> rows);
    template <typename Widget>
    Widget *headerField(HeaderField f) const
    {
        return m_header->field<Widget>(f);
    }
    QPushButton *pickButton(HeaderField f) const { return m_header->pickButton(f); }
    void setPicker(HeaderField f, const std::function<void()> &onEnter,
                   const std::function<void()> &onClick = {})
    {
        m_header->setPicker(f, onEnter, onClick);
    }
    void enterAfter(HeaderField f) { m_header->enterAfter(f); }
    void makeGrid();
    // What the partner picker gives (empty when the operator closed it without a choice),
    // after offering to add a partner when there are none yet; nothing when the picker never
    // opened.
    std::optional<QString> pickPartner();
    void makeBillButtons();
    void makeMenuAndConnections();
    // Tab goes through the header (in reading order), `tools` (before the grid), the grid and
    // the buttons; read-only fields take no stop.
    void chainTabOrder(const QList<QWidget *> &tools = {});
    // The header's last field hands over to the grid: its first line's key cell, which takes
    // no typing (keys come from the line picker; Enter there opens it).
    void goToFirstLine();

    // The operator's rights of this bill's module: greyed controls; the commands check them
    // again where they run.
    QString rightsModule() const;
    // The operator's rights of the bill's module applied to the buttons: read when the window
    // opens, applied again from those rows after each command (the command itself asks anew).
    void applyRights();

    bool CheckInput();
    // Stores the header shown and the document's lines: as a new bill, returning the code it
    // was stored under, or as the change of the stored bill. Throws DbError.
    virtual QString storeBill(bool asChange) = 0;
    void keyPressEvent(QKeyEvent *event) override;

    // The next free code of the kind into the code field; false after the message.
    bool drawBillCode() { return m_controller->drawCode(); }
    QString caption(TOpType opt) const;
    void clearLines();
    bool lineInUse(int row) const;
    void showModal();

    // What differs between the bills beyond their tables.
    virtual bool checkHeader() = 0;
    // Reads the window's drop-down lists again before a new bill.
    virtual void fillLists() {}
    virtual bool load(const QString &code) = 0;
    // Fills the current line's key through the line picker ("增加信息", Enter or a double
    // click on the key cell).
    virtual void pickLine() = 0;
    // The handler shown, with the code picked (or loaded) with that name; a name that came
    // another way gets the code of the one employee of that name, none when several share it.
    // Throws DbError.
    Employees::Handler employee() const;
    // Shows a loaded bill's handler, or nobody for a new bill.
    void showEmployee(const Employees::Handler &handler);

    BillKind m_kind;
    const BillTexts &m_texts;
    TOpType m_opt = TOpType::otAdd;
    QDateEdit *m_dDate = nullptr;
    QLineEdit *m_edtEmp = nullptr;
    QLineEdit *m_edtMoney = nullptr;
    QPushButton *m_btnSh = nullptr, *m_btnPrint = nullptr, *m_btnSelectEmp = nullptr,
                *m_btnSelectSP = nullptr;
    BillLineModel *m_lines = nullptr;
    BillLineView *m_grid = nullptr;
    QMenu *m_pMenu = nullptr;
    BillHeaderForm *m_header = nullptr;
    CommandSet *m_commands = nullptr;
    std::unique_ptr<BillController> m_controller;

private:
    void moveCodeIntoHeader();
    // The window's mode, which the grid follows (no drop-downs or picker when viewing).
    void setMode(TOpType opt);
    Employees::Handler m_emp; // the handler last picked or loaded
    void showTotal();
    std::shared_ptr<const Rights::RightRows> m_rights; // read when the window opened
};
