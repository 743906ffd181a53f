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

} // namespace

std::span<const GridColumn> columns(LineKind kind)
{
    switch (kind) {
    case LineKind::Trade:
        return Trade;
    case LineKind::Count:
        return Count;
    case LineKind::Stock:
        break;
    }
    return Stock;
}

} // namespace BillGrid
