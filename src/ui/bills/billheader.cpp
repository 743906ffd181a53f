/*
 * Defines the header tables, one constant array per bill family, which the header form reads row
 * by row to build a bill window's fields. Every table opens with the code, date and handler rows
 * from one macro. Each row then gives its field, widget, object name and label, fixed or taken
 * from the kind's entry texts, plus the column that limits a typed field's length. The reader
 * skips a row whose text member is null for the kind, or one that needs a total the kind does not
 * keep, so one table serves several kinds.
 */
#include "billheader.h"

namespace BillHeader {
namespace {

using F = HeaderField;
using W = FieldWidget;
using T = BillEntryTexts;

// Every bill starts with its code, date and handler.
// clang-format off
#define MIRELO_BILL_START                                                                        \
    {.field = F::Code, .widget = W::Shown, .object = "edtCode", .label = "单据编号"},                \
    {.field = F::Date, .widget = W::Date, .object = "dDate", .label = "业务日期"},                   \
    {.field = F::Employee, .widget = W::Picked, .object = "edtEmp", .label = "经手人",              \
     .button = "btnSelectEmp"}

// On trade bills, Enter on the order number jumps straight to the remark, passing over the
// invoice. The invoice allows 50 characters where the other typed fields start from the default
// 255. Its length is also bound to the FpCode column.
constexpr HeaderRow Trade[] = {
    MIRELO_BILL_START,
    {.field = F::Partner, .widget = W::Picked, .object = "edtCustomName", .label = nullptr, .text = &T::partnerLabel,
     .button = "btnSelectCustom"},
    {.field = F::Warehouse, .widget = W::List, .object = nullptr, .label = nullptr, .text = &T::stockLabel,
     .objectText = &T::stockObject},
    {.field = F::OrderNo, .widget = W::Text, .object = "edtDBillCode", .label = "订单号",
     .limit = FieldColumn::Named, .column = "DBillCode", .enterTo = F::Remark},
    {.field = F::Invoice, .widget = W::Text, .object = "edtFpCode", .label = nullptr, .text = &T::invoiceLabel,
     .limit = FieldColumn::Named, .column = "FpCode", .maxLength = 50},
    {.field = F::Remark, .widget = W::Text, .object = "edtRemark", .label = nullptr, .text = &T::remarkLabel,
     .limit = FieldColumn::Remark},
    {.field = F::Total, .widget = W::Shown, .object = "edtMoney", .label = "合计金额"},
};

// Other stock-in and stock-out, transfers and stocktakes: a field the kind has no text for is
// not there (the sending warehouse, the type, the note).
constexpr HeaderRow Stock[] = {
    MIRELO_BILL_START,
    {.field = F::OutWarehouse, .widget = W::List, .object = "cbbOutCK", .label = nullptr, .text = &T::outStockLabel},
    {.field = F::Warehouse, .widget = W::List, .object = nullptr, .label = nullptr, .text = &T::stockLabel,
     .objectText = &T::stockObject},
    {.field = F::InOutType, .widget = W::List, .object = nullptr, .label = nullptr, .text = &T::typeLabel,
     .objectText = &T::typeObject},
    {.field = F::Total, .widget = W::Shown, .object = "edtMoney", .label = "单据金额", .needsBillMoney = true},
    {.field = F::Note, .widget = W::Text, .object = "edtNote", .label = nullptr, .text = &T::noteLabel,
     .limit = FieldColumn::Note, .group = 1},
    {.field = F::Remark, .widget = W::Text, .object = "edtRemark", .label = nullptr, .text = &T::remarkLabel,
     .limit = FieldColumn::Remark, .group = 1, .restOfRow = true},
};

// Payments and receipts take the partner, bank and total labels from the kind's texts, so this one
// table serves both. The bank and total object names are fixed here, not taken from the texts.
constexpr HeaderRow Settlement[] = {
    MIRELO_BILL_START,
    {.field = F::Partner, .widget = W::Picked, .object = "edtCustomName", .label = nullptr, .text = &T::partnerLabel,
     .button = "btnSelectCustom"},
    {.field = F::Bank, .widget = W::List, .object = "cbbBank", .label = nullptr, .text = &T::bankLabel},
    {.field = F::Total, .widget = W::Shown, .object = "edtMoney", .label = nullptr, .text = &T::moneyLabel},
    {.field = F::Remark, .widget = W::Text, .object = "edtRemark", .label = nullptr, .text = &T::remarkLabel,
     .limit = FieldColumn::Remark},
};

// Income and expense: the note field is named for its column (edtSRNote, edtZCNote).
constexpr HeaderRow Fees[] = {
    MIRELO_BILL_START,
    {.field = F::Bank, .widget = W::List, .object = "cbbBank", .label = nullptr, .text = &T::bankLabel},
    {.field = F::Note, .widget = W::Text, .object = nullptr, .label = nullptr, .text = &T::noteLabel,
     .limit = FieldColumn::Note},
    {.field = F::Total, .widget = W::Shown, .object = "edtMoney", .label = nullptr, .text = &T::moneyLabel},
    {.field = F::Remark, .widget = W::Text, .object = "edtRemark", .label = nullptr, .text = &T::remarkLabel,
     .limit = FieldColumn::Remark},
};
// clang-format on
#undef MIRELO_BILL_START

} // namespace

// Each accessor returns its static array as a span. The arrays live as long as the program, so
// callers may keep the span.
std::span<const HeaderRow> trade() { return Trade; }
std::span<const HeaderRow> stock() { return Stock; }
std::span<const HeaderRow> settlement() { return Settlement; }
std::span<const HeaderRow> fees() { return Fees; }

} // namespace BillHeader
