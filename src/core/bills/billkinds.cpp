/*
 * Holds everything the program knows about each bill kind as one constant table, plus the two
 * short tables of bills that supplier payments and customer receipts may settle. The main table is
 * indexed by BillKind, and two compile-time checks back that up: rows must sit in enum order, and
 * goods kinds must come before money kinds. Those two checks let info() index the table directly
 * and let goods() and money() split it at one fixed point. The remaining functions only read the
 * table: namedColumns() flattens every table and column name it mentions for the schema check, and
 * byHeader() and settlementOf() search it.
 */
#include "billkinds.h"

#include <QtGlobal>
#include <string_view>

namespace BillKinds {
namespace {

using P = PriceSide;
using T = TBillType;

// The bills a supplier payment line may settle; only the JHFK row points here. The return row has
// sign -1 because a return is entered negated. The third row is the supplier's opening balance in
// OpeningTable, told apart from the customer one by JHFK's openingType of 2.
constexpr SettledBill Payables[] = {
    {.typeName = "采购入库单", .table = "CKJH", .codePrefix = "JH", .sign = 1},
    {.typeName = "采购退货单", .table = "CKTH", .codePrefix = "TH", .sign = -1},
    {.typeName = "期初应付款",
     .table = OpeningTable,
     .codePrefix = "YF",
     .sign = 1,
     .opening = true,
     .statementName = "期初应付"},
};
// Same as Payables for the customer receipt (SXSK); its opening-balance row is found by SXSK's
// openingType of 1.
constexpr SettledBill Receivables[] = {
    {.typeName = "销售出货单", .table = "SXCH", .codePrefix = "SX", .sign = 1},
    {.typeName = "销售退货单", .table = "SXTH", .codePrefix = "ST", .sign = -1},
    {.typeName = "期初应收款",
     .table = OpeningTable,
     .codePrefix = "YS",
     .sign = 1,
     .opening = true,
     .statementName = "期初应收"},
};

// One row per BillKind, in enum order. Fields left out take the defaults declared in BillKindInfo:
// for example SPRK, SPCK and CKDB get LineKind::Stock, and every kind not overriding them keeps
// confirmerColumn "SHMan", stockColumn "CKid" and lineNoColumn "Sh". Designated initializers must
// follow the member order of BillKindInfo, so a new field goes in that order too.
constexpr BillKindInfo Kinds[] = {
    {.kind = BillKind::CKJH,
     .name = "采购入库单",
     .moduleKey = "mmCKJH",
     .header = "CKJH",
     .lines = "CKJH_2",
     .prefix = "JH.",
     .manColumn = "JhMan",
     .noteColumn = "JhNote",
     .lineKind = LineKind::Trade,
     .trade = true,
     .hasBillMoney = true,
     .signs = {1, 1, 1},
     .paymentTable = "JHFK_2",
     .linePrice = P::Purchase,
     .pickerPrice = P::Purchase,
     .partners = PartnerSide::Supplier,
     .printKind = T::btCKJH},
    {.kind = BillKind::CKTH,
     .name = "采购退货单",
     .moduleKey = "mmCKTH",
     .header = "CKTH",
     .lines = "CKTH_2",
     .prefix = "TH.",
     .manColumn = "ThMan",
     .noteColumn = "ThNote",
     .lineKind = LineKind::Trade,
     .trade = true,
     .hasBillMoney = true,
     .signs = {-1, -1, -1},
     .paymentTable = "JHFK_2",
     .linePrice = P::Purchase,
     .pickerPrice = P::Purchase,
     .partners = PartnerSide::Supplier,
     .printKind = T::btCKTH},
    {.kind = BillKind::SXCH,
     .name = "销售出货单",
     .moduleKey = "mmSXCH",
     .header = "SXCH",
     .lines = "SXCH_2",
     .prefix = "SX.",
     .manColumn = "SXMan",
     .noteColumn = "SxNote",
     .lineKind = LineKind::Trade,
     .trade = true,
     .hasBillMoney = true,
     .signs = {-1, 0, 0},
     .paymentTable = "SXSK_2",
     .linePrice = P::Wholesale,
     .pickerPrice = P::Wholesale,
     .partners = PartnerSide::Customer,
     .printKind = T::btSXCH},
    {.kind = BillKind::SXTH,
     .name = "销售退货单",
     .moduleKey = "mmSXTH",
     .header = "SXTH",
     .lines = "SXTH_2",
     .prefix = "ST.",
     .manColumn = "SXMan",
     .noteColumn = "SxNote",
     .lineKind = LineKind::Trade,
     .trade = true,
     .hasBillMoney = true,
     .signs = {1, 0, 0},
     .paymentTable = "SXSK_2",
     .linePrice = P::Wholesale,
     .pickerPrice = P::Wholesale,
     .partners = PartnerSide::Customer,
     .printKind = T::btSXTH},
    {.kind = BillKind::SPRK,
     .name = "其它入库单",
     .moduleKey = "mmRKDJ",
     .header = "SPRK",
     .lines = "SPRK_2",
     .prefix = "RK.",
     .manColumn = "RKMan",
     .noteColumn = "RKNote",
     .remarkColumn = "RKRemark",
     .hasBillMoney = true,
     .hasInOutType = true,
     .signs = {1, 1, 1},
     .linePrice = P::Purchase,
     .pickerPrice = P::Purchase,
     .printKind = T::btSPRK},
    {.kind = BillKind::SPCK,
     .name = "其它出库单",
     .moduleKey = "mmCKDJ",
     .header = "SPCK",
     .lines = "SPCK_2",
     .prefix = "CK.",
     .manColumn = "CKMan",
     .noteColumn = "CKNote",
     .remarkColumn = "CKRemark",
     .hasBillMoney = true,
     .hasInOutType = true,
     .signs = {-1, 0, 0},
     .linePrice = P::Wholesale,
     .pickerPrice = P::Wholesale,
     .printKind = T::btSPCK},
    // A transfer's lines are valued at the purchase price; its picker shows no price.
    {.kind = BillKind::CKDB,
     .name = "仓库调拨单",
     .moduleKey = "mmCKDB",
     .header = "CKDB",
     .lines = "CKDB_2",
     .prefix = "DB.",
     .manColumn = "DBMan",
     .noteColumn = "DBNote",
     .transfer = true,
     .stockColumn = "InCK",
     .outStockColumn = "OutCK",
     .signs = {1, 1, 1},
     .outSigns = {-1, 0, 0},
     .linePrice = P::Purchase,
     .pickerPrice = P::None,
     .printKind = T::btCKDB},
    // A stocktake takes counts, not prices, and no barcodes.
    {.kind = BillKind::KCPD,
     .name = "库存盘点单",
     .moduleKey = "mmKCPD",
     .header = "KCPD",
     .lines = "KCPD_2",
     .prefix = "PD.",
     .manColumn = "PDMan",
     .noteColumn = "PDNote",
     .remarkColumn = "PDRemark",
     .lineKind = LineKind::Count,
     .signs = {1, 0, 0},
     .linePrice = P::Purchase,
     .pickerPrice = P::None,
     .takesBarcodes = false,
     .printKind = T::btKCPD},
    // A front-desk sale: stock leaves at checkout (or when confirmed from its list); returned
    // items of an exchange are lines of negative quantity and come back by the same sign.
    {.kind = BillKind::POS,
     .name = "销售小票",
     .moduleKey = "mmPosBill",
     .header = "SXPOS",
     .lines = "SXPOS_2",
     .prefix = "POS",
     .manColumn = "SXMan",
     .noteColumn = "SxNote",
     .lineKind = LineKind::Till,
     .hasBillMoney = true,
     .signs = {-1, 0, 0},
     .confirmerColumn = nullptr,
     .takingsColumn = "GetedMoney",
     .tenderTable = "SXPOS_Pay",
     .linePrice = P::Retail,
     .pickerPrice = P::Retail,
     .partners = PartnerSide::Customer,
     .printKind = T::btPos,
     .tillSale = true,
     .lineNoColumn = nullptr},
    // Money bills: no goods, no warehouse; a confirmation moves the chosen account.
    {.kind = BillKind::JHFK,
     .name = "采购付款单",
     .moduleKey = "mmCKFK",
     .header = "JHFK",
     .lines = "JHFK_2",
     .prefix = "FK.",
     .manColumn = "FKMan",
     .noteColumn = "FKNote",
     .lineKind = LineKind::Payment,
     .stockColumn = nullptr,
     .signs = {0, 0, 0},
     .linePrice = P::None,
     .takesBarcodes = false,
     .partners = PartnerSide::Supplier,
     .printKind = T::btCKFK,
     .family = BillFamily::Settlement,
     .totalColumn = "GetedMoney",
     .amountColumn = "ThisGet",
     .lineNoColumn = "SH",
     .bankSign = -1,
     .settles = Payables,
     .openingType = 2,
     .movementName = "采购支出"},
    {.kind = BillKind::SXSK,
     .name = "销售收款单",
     .moduleKey = "mmSXSK",
     .header = "SXSK",
     .lines = "SXSK_2",
     .prefix = "SK.",
     .manColumn = "SKMan",
     .noteColumn = "SKNote",
     .lineKind = LineKind::Receipt,
     .stockColumn = nullptr,
     .signs = {0, 0, 0},
     .linePrice = P::None,
     .takesBarcodes = false,
     .partners = PartnerSide::Customer,
     .printKind = T::btSXSK,
     .family = BillFamily::Settlement,
     .totalColumn = "GetedMoney",
     .amountColumn = "ThisGet",
     .lineNoColumn = "SH",
     .bankSign = 1,
     .settles = Receivables,
     .openingType = 1,
     .movementName = "销售收入"},
    {.kind = BillKind::SRDJ,
     .name = "日常收入单",
     .moduleKey = "mmSRDJ",
     .header = "SRDJ",
     .lines = "SRDJ_2",
     .prefix = "SR.",
     .manColumn = "SRMan",
     .noteColumn = "SRNote",
     .remarkColumn = "SRRemark",
     .lineKind = LineKind::Fee,
     .stockColumn = nullptr,
     .signs = {0, 0, 0},
     .linePrice = P::None,
     .takesBarcodes = false,
     .printKind = T::btSRDJ,
     .family = BillFamily::Fees,
     .totalColumn = "BillMoney",
     .amountColumn = "FeeMoney",
     .bankSign = 1,
     .movementName = "日常收入"},
    {.kind = BillKind::ZCDJ,
     .name = "日常支出单",
     .moduleKey = "mmZCDJ",
     .header = "ZCDJ",
     .lines = "ZCDJ_2",
     .prefix = "ZC.",
     .manColumn = "ZCMan",
     .noteColumn = "ZCNote",
     .remarkColumn = "ZCRemark",
     .lineKind = LineKind::Fee,
     .stockColumn = nullptr,
     .signs = {0, 0, 0},
     .linePrice = P::None,
     .takesBarcodes = false,
     .printKind = T::btZCDJ,
     .family = BillFamily::Fees,
     .totalColumn = "BillMoney",
     .amountColumn = "FeeMoney",
     .bankSign = -1,
     .movementName = "日常支出"},
};

// Compares each row's kind with its position, so a row moved out of place fails the build rather
// than making info() return the wrong row.
constexpr bool inOrder()
{
    for (int i = 0; i < int(std::size(Kinds)); ++i) {
        if (static_cast<int>(Kinds[i].kind) != i)
            return false;
    }
    return true;
}
// Guards the direct index in info(); without it a reordered row would be read silently as another
// kind.
static_assert(inOrder(), "the table follows the order of BillKind");

// The goods kinds come first, the money kinds after them.
constexpr int GoodsKinds = int(BillKind::JHFK);
// True when a row's family is Goods exactly when its index is below 9 (JHFK's value). CKJH through
// POS occupy indexes 0 to 8, and POS keeps the default Goods family.
constexpr bool grouped()
{
    for (int i = 0; i < int(std::size(Kinds)); ++i) {
        if ((Kinds[i].family == BillFamily::Goods) != (i < GoodsKinds))
            return false;
    }
    return true;
}
static_assert(grouped(), "goods kinds first, money kinds after them");

} // namespace

// A span over static storage, so it stays valid for the whole run.
std::span<const BillKindInfo> all()
{
    return Kinds;
}

// The first 9 rows, CKJH through POS; this relies on grouped() holding.
std::span<const BillKindInfo> goods()
{
    return std::span<const BillKindInfo>(Kinds).first(GoodsKinds);
}

// The rows from index 9 on: JHFK, SXSK, SRDJ and ZCDJ.
std::span<const BillKindInfo> money()
{
    return std::span<const BillKindInfo>(Kinds).subspan(GoodsKinds);
}

// Indexes the table directly, relying on inOrder(), so `kind` must be one of the enumerators.
const BillKindInfo &info(BillKind kind)
{
    return Kinds[static_cast<int>(kind)];
}

// The result is not deduplicated, so a table named by several rows appears several times. For
// example, JHFK_2 is CKJH's and CKTH's paymentTable and also JHFK's line table. Worked example for
// CKJH: the header entries are CKJH alone, then BillCode, EmpCode, JhMan, JhNote, SHMan, CKid and
// UnitCode. The line entries are CKJH_2 alone, then BillCode and Sh. Finally comes JHFK_2 with
// BusBillCode.
std::vector<NamedColumn> namedColumns()
{
    std::vector<NamedColumn> out;
    // Pushes the table-only entry first, then drops nullptr columns, so optional fields a kind
    // lacks simply vanish from the list.
    auto add = [&out](const char *table, std::initializer_list<const char *> columns) {
        out.push_back({table, nullptr});
        for (const char *c : columns) {
            if (c)
                out.push_back({table, c});
        }
    };
    for (const BillKindInfo &k : Kinds) {
        // UnitCode is listed only for kinds that deal with partners, since only those headers are
        // expected to carry it.
        add(k.header, {"BillCode", "EmpCode", k.manColumn, k.noteColumn, k.remarkColumn,
                       k.confirmerColumn, k.takingsColumn, k.totalColumn, k.stockColumn,
                       k.outStockColumn, k.partners != PartnerSide::None ? "UnitCode" : nullptr});
        add(k.lines, {"BillCode", k.lineNoColumn, k.amountColumn});
        // Only the four trade kinds set a paymentTable.
        if (k.paymentTable)
            add(k.paymentTable, {"BusBillCode"});
        // Only POS sets a tenderTable.
        if (k.tenderTable)
            add(k.tenderTable, {"BillCode", "ShiftID"});
        // Empty for every kind but JHFK and SXSK. For those two it adds each settled bill's table,
        // including OpeningTable, with BillCode and GetedMoney.
        for (const SettledBill &s : k.settles)
            add(s.table, {"BillCode", "GetedMoney"});
    }
    // The opening balances are not a bill kind, so their own columns are added once, after the
    // loop.
    add(OpeningTable, {"BillType", "UnitCode", OpeningManColumn, OpeningNoteColumn});
    return out;
}

// A linear search over the 13 rows comparing the text itself, not the pointer. `table` must not be
// null, because a string_view cannot be built from nullptr. For example, "SXPOS" yields the POS
// row and "ZlInitMoney" yields nullptr.
const BillKindInfo *byHeader(const char *table)
{
    for (const BillKindInfo &k : Kinds) {
        if (std::string_view(k.header) == table)
            return &k;
    }
    return nullptr;
}

// Searches only the money rows: Supplier finds JHFK and Customer finds SXSK. PartnerSide::None
// matches no row and reaches Q_UNREACHABLE, so callers must pass one of the two sides.
const BillKindInfo &settlementOf(PartnerSide side)
{
    for (const BillKindInfo &k : money()) {
        if (k.family == BillFamily::Settlement && k.partners == side)
            return k;
    }
    Q_UNREACHABLE();
}

} // namespace BillKinds
