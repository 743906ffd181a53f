#pragma once

#include "core/printing/tbilltype.h"

#include <span>
#include <vector>

// The bill kinds: the eight bills that move goods and the four that move money. Everything the
// program knows about a kind that is not window text is one row of the table below (what the
// windows say is one row per kind in ui/bills/billtexts); code that handles bills reads the row
// instead of testing the kind.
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
    POS,  // front-desk sale
    JHFK, // supplier payment
    SXSK, // customer receipt
    SRDJ, // income
    ZCDJ  // expense
};

enum class LineKind
{
    Trade,   // SpQty, SpPrice, JK, JKPrice, SpMoney
    Stock,   // SpQty, SpPrice, SpMoney
    Count,   // SpPDQty, SpSysQty, SpQty (the difference)
    Till,    // front-desk lines: SpSn, SpQty, SpPrice, JK, JKPrice, SpMoney, keyed by variant
    Payment, // BusBillCode, BillType, ThisGet, GetNote: what is owed to a supplier
    Receipt, // the same: what a customer owes
    Fee      // FeeName, FeeMoney, FeeNote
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

// What a confirmation posts: goods to stock rows, or money to an account (and, for payments
// and receipts, the settled amounts of the bills their lines name).
enum class BillFamily
{
    Goods,
    Settlement, // lines name business bills: BusBillCode, BillType, ThisGet
    Fees        // lines name fee items: FeeName, FeeMoney
};

// A kind of bill a payment or receipt line settles: a goods bill, or (kind absent) the
// partner's opening balance. `sign` turns the line's amount into the change of the settled
// bill's GetedMoney: a return is shown and entered negated, so it takes the amount negated.
struct SettledBill
{
    const char *typeName; // BillType text of the line: "采购入库单", "期初应付款"
    const char *table;    // CKJH, ..., ZlInitMoney
    const char *codePrefix; // the first letters of its codes: "JH", "YF"
    int sign = 1;
    bool opening = false; // a ZlInitMoney row (BillType = the kind's openingType)
    // What the statements of receivables and payables call it, when not its typeName.
    const char *statementName = nullptr;
};

// The partners' opening balances (both sides, told apart by BillType): not a bill kind, but
// settled by the payment and receipt lines as the goods bills are. Its handler and note columns.
inline constexpr const char *OpeningTable = "ZlInitMoney";
inline constexpr const char *OpeningManColumn = "InMan";
inline constexpr const char *OpeningNoteColumn = "InNote";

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
    // The warehouse whose stock the lines move (a transfer's receiving one); nullptr for money
    // bills. A transfer's sending warehouse is outStockColumn.
    const char *stockColumn = "CKid";
    const char *outStockColumn = nullptr;

    // Posting.
    PostingSigns signs;
    PostingSigns outSigns = {};         // a transfer's sending side; zero for every other bill
    const char *paymentTable = nullptr; // lines that settle the bill (JHFK_2, SXSK_2)
    const char *confirmerColumn = "SHMan"; // who confirmed it; nullptr when the bill keeps none
    // Money taken on the bill (front desk: GetedMoney): set to BillMoney when a bill that took
    // nothing is confirmed from its list; kept when the confirmation is cancelled (the money is
    // in the drawer).
    const char *takingsColumn = nullptr;
    // The bill's payment lines by method (front desk: SXPOS_Pay, by BillCode, each in the shift
    // it was tendered in): deleted with the bill, which is refused once a shift holding them
    // has closed.
    const char *tenderTable = nullptr;

    // Goods, prices and partners.
    PriceSide linePrice = PriceSide::Purchase; // the price a picked or scanned line takes
    PriceSide pickerPrice = PriceSide::None;   // the reference price the goods picker shows
    bool takesBarcodes = true;
    PartnerSide partners = PartnerSide::None;

    // Printing.
    TBillType printKind;

    // Entered at the cashier window, not in a goods-bill window.
    bool tillSale = false;
    // Money bills.
    BillFamily family = BillFamily::Goods;
    const char *totalColumn = nullptr;  // the header's total: GetedMoney or BillMoney
    const char *amountColumn = nullptr; // a line's amount: ThisGet or FeeMoney
    const char *lineNoColumn = "Sh";    // the line number's column as the table spells it; nullptr
                                        // for the till's lines, keyed by variant instead
    int bankSign = 0;                   // how a confirmation moves the account: +1 in, -1 out
    std::span<const SettledBill> settles = {}; // what the lines may settle
    int openingType = 0;                // ZlInitMoney.BillType of the partner's opening balance
    const char *movementName = nullptr; // what the account movements call a confirmed bill

    bool movesStock() const { return family == BillFamily::Goods; }
};

namespace BillKinds {

std::span<const BillKindInfo> all();
// The eight goods kinds and the four money kinds, each in the order of BillKind.
std::span<const BillKindInfo> goods();
std::span<const BillKindInfo> money();
const BillKindInfo &info(BillKind kind);
// The kind whose header table is `table`; nullptr when none is (the opening balances).
const BillKindInfo *byHeader(const char *table);
// The money kind that settles the bills of one side's partners (JHFK for suppliers, SXSK for
// customers).
const BillKindInfo &settlementOf(PartnerSide side);

// Every table and column the rows above name (and the opening balances' table and columns),
// for the check against the schema: a row whose column is nullptr names the table alone.
// A new column of BillKindInfo that holds a name belongs here too.
struct NamedColumn
{
    const char *table;
    const char *column;
};
std::vector<NamedColumn> namedColumns();

} // namespace BillKinds
