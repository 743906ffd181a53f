#pragma once

#include "core/bills/billkinds.h"
#include "core/lists/listcolumn.h"
#include "ui/forms/base/tfrmbasebaseinfomanager.h"

#include <QList>

// What each goods-bill list shows and says, as one table.
struct BillListInfo
{
    BillKind kind;
    const char *className;
    const char *caption;
    QList<ListColumn> columns;
    QList<TFieldObj> searchFields;
    QStringList summedCaptions; // footer totals
    const char *noRecord;
    const char *noRecordChange;
    const char *noRecordDelete;
    const char *changeRefused;
    const char *deleteRefused;
    const char *deleteQuestion;
    const char *deleteFailed;
};

namespace BillLists {

const BillListInfo &info(BillKind kind);

} // namespace BillLists
