#pragma once

#include <QString>

#include <span>

// The eight goods bills as one table: their tables, code prefixes, columns, posting signs and
// list messages. Code that handles bills reads this table instead of knowing each kind.
enum class BillKind { CKJH, CKTH, SXCH, SXTH, SPRK, SPCK, CKDB, KCPD };

enum class LineKind
{
    Trade, // SpQty, SpPrice, JK, JKPrice, SpMoney
    Stock, // SpQty, SpPrice, SpMoney
    Count  // SpPDQty, SpSysQty, SpQty (the difference)
};

// How a confirmed line moves a stock row: each of SpCount, SpCosQty, SpMoney gets sign x the
// line's quantity (or amount). A transfer moves two rows: `signs` at the receiving warehouse
// and `outSigns` at the sending one.
struct PostingSigns
{
    int count;
    int cosQty;
    int money;
};

struct BillKindInfo
{
    BillKind kind;
    const char *header;  // header table
    const char *lines;   // line table
    const char *prefix;  // bill code prefix
    const char *typeCode; // "JH", "TH", ... as pickers and barcode entry take it
    const char *name;    // "采购入库单"
    const char *moduleKey;
    const char *manColumn;
    const char *noteColumn;
    const char *remarkColumn; // nullptr when the bill has none
    LineKind lineKind;
    bool trade;          // partner, order number, invoice, paid/unpaid amounts
    bool hasBillMoney;
    bool hasInOutType;
    bool transfer;       // OutCK / InCK instead of CKid
    PostingSigns signs;
    PostingSigns outSigns;
    const char *paymentTable; // lines that settle the bill (JHFK_2, SXSK_2) or nullptr
    // List messages.
    const char *noRecord;
    const char *noRecordCancel;
    const char *alreadyConfirmed;
    const char *alreadyUnconfirmed;
    const char *settledRefusal;
    const char *cancelFailed;
    const char *cancelDone;
};

namespace BillKinds {

std::span<const BillKindInfo> all();
const BillKindInfo &info(BillKind kind);

} // namespace BillKinds
