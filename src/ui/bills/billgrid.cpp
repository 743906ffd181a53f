/*
 * Holds one constant column table per line kind and hands out the one a bill needs through
 * columns(). Each goods table begins with the same seven goods-and-variant columns and then adds
 * the kind's own figures. The payment and receipt tables share one shape and differ only in their
 * titles. A price column with a null title takes the bill's own price title. The flags on each
 * column decide whether it is editable, required for a complete line, checked as a number,
 * recomputes the line, or is a stop for Enter.
 */
#include "billgrid.h"

namespace BillGrid {
namespace {

using K = CellKind;

// Every goods bill starts with these: the goods and their variant.
// clang-format off
#define MIRELO_GOODS_COLUMNS                                                                     \
    {.title = "序号", .width = 40},                                                              \
    {.title = "款号款式", .width = 90, .enterStep = true},                                        \
    {.title = "商品名称", .width = 130, .required = true},                                        \
    {.title = "颜色", .width = 60, .required = true},                                            \
    {.title = "尺码", .width = 50, .required = true},                                            \
    {.title = "商品规格", .width = 70},                                                           \
    {.title = "单位", .width = 40, .enterStep = true}
// clang-format on

constexpr GridColumn Trade[] = {
    MIRELO_GOODS_COLUMNS,
    {.title = "数量",
     .width = 60,
     .kind = K::Quantity,
     .editable = true,
     .required = true,
     .validated = true,
     .recomputes = true,
     .enterStep = true},
    {.title = nullptr,
     .width = 70,
     .kind = K::Price,
     .editable = true,
     .required = true,
     .validated = true,
     .recomputes = true,
     .enterStep = true},
    {.title = "折扣",
     .width = 50,
     .kind = K::Rate,
     .editable = true,
     .required = true,
     .validated = true,
     .recomputes = true},
    {.title = "折后价",
     .width = 70,
     .kind = K::Price,
     .editable = true,
     .required = true,
     .validated = true,
     .recomputes = true},
    {.title = "金额", .width = 80, .kind = K::Money, .required = true, .enterStep = true},
    {.title = "备注", .width = 120, .editable = true, .field = "SpNote"},
};

// The table the switch below falls back to, used for LineKind::Stock and LineKind::Till. Among its
// figures, Enter stops only at the quantity. The price, money and remark cells are never stops,
// though the price and remark can still be edited by hand.
constexpr GridColumn Stock[] = {
    MIRELO_GOODS_COLUMNS,
    {.title = "数量",
     .width = 70,
     .kind = K::Quantity,
     .editable = true,
     .required = true,
     .validated = true,
     .recomputes = true,
     .enterStep = true},
    {.title = "单价",
     .width = 70,
     .kind = K::Price,
     .editable = true,
     .required = true,
     .validated = true,
     .recomputes = true},
    {.title = "金额", .width = 80, .kind = K::Money, .required = true},
    {.title = "备注", .width = 140, .editable = true, .field = "SpNote"},
};

// A stocktake: the counted quantity is the one cell the operator must type, so Enter stops
// there; the difference may be negative.
constexpr GridColumn Count[] = {
    MIRELO_GOODS_COLUMNS,
    {.title = "实际库存",
     .width = 70,
     .kind = K::SignedQuantity,
     .editable = true,
     .required = true,
     .validated = true,
     .recomputes = true,
     .enterStep = true},
    {.title = "系统库存",
     .width = 70,
     .kind = K::SignedQuantity,
     .required = true,
     .validated = true,
     .recomputes = true},
    {.title = "损溢数量",
     .width = 80,
     .kind = K::SignedQuantity,
     .required = true,
     .enterStep = true},
    {.title = "备注", .width = 140, .editable = true, .field = "SpNote"},
};

#undef MIRELO_GOODS_COLUMNS

// Payments and receipts: the settled bill and its figures come from the bill picker; only the
// amount settled now and the remark are typed.
// clang-format off
#define MIRELO_SETTLE_COLUMNS(owed, settled, open, now)                                          \
    {.title = "序号", .width = 40},                                                              \
    {.title = "业务单号", .width = 150, .enterStep = true},                                       \
    {.title = "单据类型", .width = 90, .required = true},                                         \
    {.title = owed, .width = 90, .kind = K::Money, .required = true},                             \
    {.title = settled, .width = 90, .kind = K::Money, .required = true},                          \
    {.title = open, .width = 90, .kind = K::Money, .required = true},                             \
    {.title = now, .width = 90, .kind = K::SignedMoney, .editable = true, .required = true,       \
     .validated = true, .recomputes = true, .enterStep = true},                                  \
    {.title = "备注", .width = 180, .editable = true, .enterStep = true, .field = "GetNote"}
// clang-format on

constexpr GridColumn Payment[] = {MIRELO_SETTLE_COLUMNS("应付金额", "已付金额", "未付金额", "付款金额")};
// The receipt table is the payment table with receivable titles. In both, the only editable cells
// are the amount settled now and the remark. The amount is a SignedMoney cell, so it may be
// negative.
constexpr GridColumn Receipt[] = {MIRELO_SETTLE_COLUMNS("应收金额", "已收金额", "未收金额", "收款金额")};
#undef MIRELO_SETTLE_COLUMNS

// Income and expense: the fee item comes from the fee picker; the amount's title is the bill's.
constexpr GridColumn Fee[] = {
    {.title = "序号", .width = 40},
    {.title = "费用项目(名称)", .width = 180, .required = true, .enterStep = true},
    {.title = nullptr,
     .width = 100,
     .kind = K::SignedMoney,
     .editable = true,
     .required = true,
     .validated = true,
     .recomputes = true,
     .enterStep = true},
    {.title = "备注", .width = 240, .editable = true, .enterStep = true, .field = "FeeNote"},
};

} // namespace

// Picks a table with a switch. Fee, for example, yields four columns: the sequence number, the fee
// item, the untitled signed amount and the remark. The arrays are constexpr with static lifetime,
// so the returned span never dangles.
std::span<const GridColumn> columns(LineKind kind)
{
    switch (kind) {
    case LineKind::Trade:
        return Trade;
    case LineKind::Count:
        return Count;
    case LineKind::Payment:
        return Payment;
    case LineKind::Receipt:
        return Receipt;
    case LineKind::Fee:
        return Fee;
    case LineKind::Stock:
    case LineKind::Till: // the till window lays out its own lines
        break;
    }
    // Reached by Stock and Till, and by any value outside the listed cases, so every kind gets a
    // table.
    return Stock;
}

} // namespace BillGrid
