#pragma once

#include "ui/bills/billtexts.h"

#include <span>

// The header of a bill window as a table per bill family: which fields it has, in reading
// (and Tab and Enter) order, how each is entered, its label and the column that limits its
// length. TfrmBillBase builds every header from one of these tables.
enum class HeaderField
{
    None,
    Code,
    Date,
    Employee,
    Partner,
    Warehouse,    // the one warehouse, or the receiving one of a transfer
    OutWarehouse, // the sending warehouse of a transfer
    InOutType,
    Bank,
    OrderNo,
    Invoice,
    Note,
    Remark,
    Total
};

enum class FieldWidget
{
    Shown,  // read-only text: the code, the total
    Date,
    Text,
    Picked, // read-only text filled by a picker (Enter or the ">>" button)
    List    // a drop-down list read again before it opens
};

// The header column a typed field is stored in, which limits its length.
enum class FieldColumn
{
    None,
    Named,  // `column`
    Note,   // the kind's note column
    Remark  // the kind's remark column, else its note column
};

struct HeaderRow
{
    HeaderField field;
    FieldWidget widget;
    const char *object;  // the object name; nullptr: "edt" + the kind's note column
    const char *label;   // a fixed label, else the kind's text below
    const char *BillEntryTexts::*text = nullptr; // a kind whose text is nullptr has no such field
    const char *BillEntryTexts::*objectText = nullptr; // the object name from the kind's texts
    FieldColumn limit = FieldColumn::None;
    const char *column = nullptr;
    int maxLength = 255;
    int group = 0;            // a field of a new group starts a new row
    bool restOfRow = false;   // takes what is left of its row
    bool needsBillMoney = false; // only on kinds that keep a total
    HeaderField enterTo = HeaderField::None; // where Enter goes; None: the next field
    const char *button = nullptr; // a picked field's ">>" button
};

namespace BillHeader {

std::span<const HeaderRow> trade();
std::span<const HeaderRow> stock();
std::span<const HeaderRow> settlement();
std::span<const HeaderRow> fees();

} // namespace BillHeader
