#pragma once

#include "core/printing/tbilltype.h"

#include <span>

// The goods-bill kinds: the eight bills that move goods. Everything the program knows about a
// kind that is not window text is one row of the table below (what the windows say is one row
// per kind in ui/bills/billtexts); code that handles bills reads the row instead of testing
// the kind.
enum class BillKind
{
    CKJH,
    CKTH,
    SXCH,
    SXTH,
    SPRK,
    SPCK,
    CKDB,
    KCPD,
    POS
};

enum class LineKind
{
    Trade, // SpQty, SpPrice, JK, JKPrice, SpMoney
    Stock, // SpQty, SpPrice, SpMoney
    Count, // SpPDQty, SpSysQty, SpQty (the difference)
    Till   // front-desk lines: SpSn, SpQty, SpPrice, JK, JKPrice, SpMoney, keyed by variant
};

// Which preset price of a goods style a line takes, and which reference price the goods
// picker shows. The picker's own idea: a bill kind names one, so does the front desk.
enum class PriceSide
{
    None,      // no price shown
    Purchase,  // SpPrice
    Wholesale, // SpOutPrice
    Retail     // SpPosPrice
};

// Which partners a trade bill deals with.
enum class PartnerSide
{
    None,
    Supplier,
    Customer
};

// How a confirmed line moves a stock row: each of SpCount, SpCosQty, SpMoney gets sign x the
// line's quantity (or amount). A transfer moves two rows: `signs` at the receiving warehouse
// and `outSigns` at the sending one.
struct PostingSigns
{
    int count = 0;
    int cosQty = 0;
    int money = 0;
};

struct BillKindInfo
{
    BillKind kind;
    const char *name;      // "采购入库单"
    const char *moduleKey; // the menu item whose rights guard the bill's windows

    // Storage.
    const char *header;    // header table
    const char *lines;     // line table
    const char *prefix;    // bill code prefix
    const char *manColumn; // the handling employee
    const char *noteColumn;
    const char *remarkColumn = nullptr; // nullptr when the bill has none
    LineKind lineKind = LineKind::Stock;
    bool trade = false; // partner, order number, invoice, paid/unpaid amounts
    bool hasBillMoney = false;
    bool hasInOutType = false;
    bool transfer = false; // OutCK / InCK instead of CKid

    // Posting.
    PostingSigns signs;
    PostingSigns outSigns;
    const char *paymentTable = nullptr; // lines that settle the bill (JHFK_2, SXSK_2)
    const char *confirmerColumn = "SHMan"; // who confirmed it; nullptr when the bill keeps none
    // Money taken on the bill (front desk: GetedMoney): set to BillMoney when the bill is
    // confirmed from its list and to 0 when the confirmation is cancelled.
    const char *takingsColumn = nullptr;

    // Goods, prices and partners.
    PriceSide linePrice = PriceSide::Purchase; // the price a picked or scanned line takes
    PriceSide pickerPrice = PriceSide::None;   // the reference price the goods picker shows
    bool takesBarcodes = true;
    PartnerSide partners = PartnerSide::None;

    // Printing.
    TBillType printKind;

    // Entered at the cashier window, not in a goods-bill window.
    bool tillSale = false;
};

namespace BillKinds {

std::span<const BillKindInfo> all();
const BillKindInfo &info(BillKind kind);

} // namespace BillKinds
