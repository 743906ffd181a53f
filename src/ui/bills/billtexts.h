#pragma once

#include "core/bills/billkinds.h"
#include "core/lists/listcolumn.h"
#include "ui/forms/base/tfrmbasebaseinfomanager.h"

#include <QList>
#include <QStringList>

// How a failed confirmation is reported in the entry window.
enum class ConfirmFailure
{
    Hint,        // "提示：" + the database's text, a warning
    AuditFailed, // "审核失败。" + the text, an error box
    Error,       // "错误：" + the text, an error box
    Plain,       // the text alone, an error box
    ConfirmFailed // "单据审核失败。" + the text, an error box
};

// What the entry window of a bill says.
struct BillEntryTexts
{
    const char *newCaption, *editCaption, *viewCaption;
    const char *stockLabel;              // the one warehouse, or the receiving one of a transfer
    const char *outStockLabel = nullptr; // the sending warehouse of a transfer
    const char *stockObject = "cbbInStock"; // the object name of the (receiving) warehouse list
    const char *partnerLabel = nullptr;  // trade bills
    const char *invoiceLabel = nullptr;
    const char *priceTitle = nullptr; // the price column of a trade bill's grid
    const char *typeLabel = nullptr;  // the in/out type
    const char *typeObject = nullptr;
    const char *noteLabel = nullptr; // nullptr: the bill's one text is the remark field
    const char *remarkLabel;
    const char *noPartner = nullptr;
    const char *noStock;
    const char *noOutStock = nullptr;
    const char *noType = nullptr;
    const char *incomplete;
    const char *notSaved;
    ConfirmFailure failure = ConfirmFailure::Hint;
    bool labelButton = false; // "打印条码(&N)": labels for the goods on the bill
    // Money bills.
    const char *bankLabel = nullptr;  // the account the money goes into or comes out of
    const char *moneyLabel = nullptr; // the bill's total
    const char *noBank = nullptr;
    const char *zeroTotal = nullptr;  // refused: a total that is not above 0 (income, expense)
    const char *notFound = nullptr;   // the bill to change or view cannot be read
};

// What the list window of a bill kind shows and says.
struct BillListTexts
{
    const char *className;
    const char *caption;
    QList<ListColumn> columns;
    QList<TFieldObj> searchFields;
    QStringList summedCaptions; // footer totals
    const char *noRecord;       // viewing
    const char *noRecordChange;
    const char *noRecordDelete;
    const char *noRecordConfirm;
    const char *noRecordCancel;
    const char *changeRefused;
    const char *deleteRefused;
    const char *deleteQuestion;
    const char *deleteFailed;
    const char *alreadyConfirmed;
    const char *alreadyUnconfirmed;
    const char *settledRefusal; // cancel refused: payments or receipts settle the bill
    const char *cancelFailed;
    const char *cancelDone;
    // The front desk says "结帐" where the goods bills say "审核", and has no view.
    const char *confirmDone = "单据审核成功。";
    const char *confirmFailed = "单据审核失败。";
    const char *confirmCaption = nullptr; // the confirm button's caption when not "审核"
    const char *cancelCaption = nullptr;
    bool hidesView = false;
};

// The window texts of one bill kind: one row per kind.
struct BillTexts
{
    BillKind kind;
    BillEntryTexts entry;
    BillListTexts list;
};

namespace BillTextTable {

const BillTexts &texts(BillKind kind);

} // namespace BillTextTable
