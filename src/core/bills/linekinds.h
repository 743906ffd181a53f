#pragma once

#include "core/bills/billkinds.h"

#include <span>

// The lines of a bill as one table per line kind: per column the field of the bill document it
// holds, the line table's column it is stored in, the grid's title and width, the kind of cell
// and how the operator meets it. The store's column lists, the grid and the windows' column
// numbers all come from these rows.

// What a cell holds, as the grid's editor and the number checks treat it.
enum class CellKind
{
    Text,
    Quantity,
    SignedQuantity,
    Price,
    Rate,
    Money,
    SignedMoney // a settlement or fee amount: a return's is negative
};

// The document field a column shows.
enum class LineField
{
    LineNo,
    Key, // the style number, the settled bill's code or the fee item's name
    Name,
    Color,
    Size,
    Spec,
    Unit,
    Quantity,
    Price,
    Discount,
    DiscountPrice,
    Amount,
    Note,
    Counted,    // a stocktake's counted quantity
    Recorded,   // the quantity the warehouse holds by the books
    Difference, // counted less recorded: what the stocktake posts
    SettledType,
    Owed,
    Settled,
    Open,
    Barcode // the variant's barcode, as the till scanned it
};

// Where a cell's drop-down takes its names from.
enum class CellChoices
{
    None,
    Colors,
    Sizes
};

struct LineColumn
{
    LineField field;
    const char *stored; // the line table's column; nullptr: shown, never stored
    const char *title;  // nullptr: the bill's own title ("进价", "收入金额", ...)
    int width;
    CellKind kind = CellKind::Text;
    bool editable = false;
    bool required = false;   // a line is complete when every required cell holds text
    bool validated = false;  // must hold a number when the bill is saved
    bool recomputes = false; // a change recomputes the line and the total
    bool enterStep = false;  // Enter stops here on its way along the line
    CellChoices choices = CellChoices::None;
};

namespace LineKinds {

using F = LineField;
using K = CellKind;

// Every goods bill's lines start with the goods and their variant.
// clang-format off
#define MIRELO_GOODS_COLUMNS                                                                     \
    {.field = F::LineNo, .stored = "Sh", .title = "序号", .width = 40},                            \
    {.field = F::Key, .stored = "SpCode", .title = "款号款式", .width = 90, .enterStep = true},     \
    {.field = F::Name, .stored = "SpName", .title = "商品名称", .width = 130, .required = true},    \
    {.field = F::Color, .stored = "SpColor", .title = "颜色", .width = 60, .required = true,        \
     .choices = CellChoices::Colors},                                                             \
    {.field = F::Size, .stored = "SpSize", .title = "尺码", .width = 50, .required = true,          \
     .choices = CellChoices::Sizes},                                                              \
    {.field = F::Spec, .stored = "SpKg", .title = "商品规格", .width = 70},                         \
    {.field = F::Unit, .stored = "SpDw", .title = "单位", .width = 40, .enterStep = true}
// clang-format on

inline constexpr LineColumn Trade[] = {
    MIRELO_GOODS_COLUMNS,
    {.field = F::Quantity, .stored = "SpQty", .title = "数量", .width = 60, .kind = K::Quantity,
     .editable = true, .required = true, .validated = true, .recomputes = true, .enterStep = true},
    {.field = F::Price, .stored = "SpPrice", .title = nullptr, .width = 70, .kind = K::Price,
     .editable = true, .required = true, .validated = true, .recomputes = true, .enterStep = true},
    {.field = F::Discount, .stored = "JK", .title = "折扣", .width = 50, .kind = K::Rate,
     .editable = true, .required = true, .validated = true, .recomputes = true},
    {.field = F::DiscountPrice, .stored = "JKPrice", .title = "折后价", .width = 70, .kind = K::Price,
     .editable = true, .required = true, .validated = true, .recomputes = true},
    {.field = F::Amount, .stored = "SpMoney", .title = "金额", .width = 80, .kind = K::Money,
     .required = true, .enterStep = true},
    {.field = F::Note, .stored = "SpNote", .title = "备注", .width = 120, .editable = true},
};

inline constexpr LineColumn Stock[] = {
    MIRELO_GOODS_COLUMNS,
    {.field = F::Quantity, .stored = "SpQty", .title = "数量", .width = 70, .kind = K::Quantity,
     .editable = true, .required = true, .validated = true, .recomputes = true, .enterStep = true},
    {.field = F::Price, .stored = "SpPrice", .title = "单价", .width = 70, .kind = K::Price,
     .editable = true, .required = true, .validated = true, .recomputes = true},
    {.field = F::Amount, .stored = "SpMoney", .title = "金额", .width = 80, .kind = K::Money,
     .required = true},
    {.field = F::Note, .stored = "SpNote", .title = "备注", .width = 140, .editable = true},
};

// A stocktake: the counted quantity is the one cell the operator must type, so Enter stops
// there; the difference may be negative and is what the bill posts (SpQty).
inline constexpr LineColumn Count[] = {
    MIRELO_GOODS_COLUMNS,
    {.field = F::Counted, .stored = "SpPDQty", .title = "实际库存", .width = 70,
     .kind = K::SignedQuantity, .editable = true, .required = true, .validated = true,
     .recomputes = true, .enterStep = true},
    {.field = F::Recorded, .stored = "SpSysQty", .title = "系统库存", .width = 70,
     .kind = K::SignedQuantity, .required = true, .validated = true, .recomputes = true},
    {.field = F::Difference, .stored = "SpQty", .title = "损溢数量", .width = 80,
     .kind = K::SignedQuantity, .required = true, .enterStep = true},
    {.field = F::Note, .stored = "SpNote", .title = "备注", .width = 140, .editable = true},
};

#undef MIRELO_GOODS_COLUMNS

// Payments and receipts: the settled bill and its figures come from the bill picker; only the
// amount settled now and the remark are typed. The figures are the settled bill's as they are
// now, never stored with the line.
// clang-format off
#define MIRELO_SETTLE_COLUMNS(owed, settled, open, now)                                          \
    {.field = F::LineNo, .stored = "SH", .title = "序号", .width = 40},                            \
    {.field = F::Key, .stored = "BusBillCode", .title = "业务单号", .width = 150, .enterStep = true}, \
    {.field = F::SettledType, .stored = "BillType", .title = "单据类型", .width = 90, .required = true}, \
    {.field = F::Owed, .stored = nullptr, .title = owed, .width = 90, .kind = K::Money, .required = true}, \
    {.field = F::Settled, .stored = nullptr, .title = settled, .width = 90, .kind = K::Money,       \
     .required = true},                                                                           \
    {.field = F::Open, .stored = nullptr, .title = open, .width = 90, .kind = K::Money, .required = true}, \
    {.field = F::Amount, .stored = "ThisGet", .title = now, .width = 90, .kind = K::SignedMoney,   \
     .editable = true, .required = true, .validated = true, .recomputes = true, .enterStep = true}, \
    {.field = F::Note, .stored = "GetNote", .title = "备注", .width = 180, .editable = true,        \
     .enterStep = true}
// clang-format on

inline constexpr LineColumn Payment[] = {MIRELO_SETTLE_COLUMNS("应付金额", "已付金额", "未付金额", "付款金额")};
inline constexpr LineColumn Receipt[] = {MIRELO_SETTLE_COLUMNS("应收金额", "已收金额", "未收金额", "收款金额")};
#undef MIRELO_SETTLE_COLUMNS

// Income and expense: the fee item comes from the fee picker; the amount's title is the bill's.
inline constexpr LineColumn Fee[] = {
    {.field = F::LineNo, .stored = "Sh", .title = "序号", .width = 40},
    {.field = F::Key, .stored = "FeeName", .title = "费用项目(名称)", .width = 180, .required = true,
     .enterStep = true},
    {.field = F::Amount, .stored = "FeeMoney", .title = nullptr, .width = 100, .kind = K::SignedMoney,
     .editable = true, .required = true, .validated = true, .recomputes = true, .enterStep = true},
    {.field = F::Note, .stored = "FeeNote", .title = "备注", .width = 240, .editable = true,
     .enterStep = true},
};

// The till's lines: one per variant as scanned, nothing typed into a cell (quantity and price
// change through the till's dialogs), the row number in the row header. The till stretches its
// columns over the screen; the widths are what each would take in a grid that does not.
inline constexpr LineColumn Till[] = {
    {.field = F::Key, .stored = "SpCode", .title = "款号款式", .width = 90},
    {.field = F::Name, .stored = "SpName", .title = "商品名称", .width = 130},
    {.field = F::Spec, .stored = "SpKg", .title = "商品规格", .width = 70},
    {.field = F::Color, .stored = "SpColor", .title = "商品颜色", .width = 60},
    {.field = F::Size, .stored = "SpSize", .title = "商品尺码", .width = 50},
    {.field = F::Barcode, .stored = "SpSn", .title = "条形码", .width = 110},
    {.field = F::Unit, .stored = "SpDw", .title = "单位", .width = 40},
    {.field = F::Quantity, .stored = "SpQty", .title = "数量", .width = 60, .kind = K::SignedQuantity},
    {.field = F::Price, .stored = "SpPrice", .title = "单价", .width = 70, .kind = K::Price},
    {.field = F::Discount, .stored = "JK", .title = "折扣", .width = 50, .kind = K::Rate},
    {.field = F::DiscountPrice, .stored = "JKPrice", .title = "折后价", .width = 70, .kind = K::Price},
    {.field = F::Amount, .stored = "SpMoney", .title = "金额", .width = 80, .kind = K::SignedMoney},
};

constexpr std::span<const LineColumn> columns(LineKind kind)
{
    switch (kind) {
    case LineKind::Trade:
        return Trade;
    case LineKind::Stock:
        return Stock;
    case LineKind::Count:
        return Count;
    case LineKind::Payment:
        return Payment;
    case LineKind::Receipt:
        return Receipt;
    case LineKind::Fee:
        return Fee;
    case LineKind::Till:
        return Till;
    }
    return {};
}

// The column that shows `field` in lines of `kind`, -1 when it has none.
constexpr int columnOf(LineKind kind, LineField field)
{
    const std::span<const LineColumn> all = columns(kind);
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].field == field)
            return int(i);
    return -1;
}

static_assert(columnOf(LineKind::Trade, LineField::Key) == 1 && columnOf(LineKind::Fee, LineField::Key) == 1
                  && columnOf(LineKind::Receipt, LineField::Key) == 1,
              "every line's key is its second column, after the line number");

static_assert(columnOf(LineKind::Stock, LineField::Unit) == columnOf(LineKind::Trade, LineField::Unit)
                  && columnOf(LineKind::Count, LineField::Unit) == columnOf(LineKind::Trade, LineField::Unit),
              "every goods line starts with the same variant columns");

} // namespace LineKinds
