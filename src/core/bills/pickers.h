#pragma once

#include "core/bills/billkinds.h"
#include "core/data/dialect.h"
#include "core/lists/condition.h"
#include "core/lists/listquery.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

// The lists behind the pick windows: which rows each one offers, how its class tree and its
// search filter them, and the open business bills a payment or receipt can settle.
namespace Pickers {

enum class PickList
{
    BillGoods, // goods to put on bill lines: active goods only
    Goods,     // goods for report filters: retired goods too (reports reach old business)
    Partners,  // active partners
    Employees  // employees in service
};

struct SearchField
{
    QString column;
    QString caption;
};

// The list's statement; its output has the class (ClassID) and state columns the filters use.
ListQuery listQuery(PickList list);
QString classTable(PickList list);
// The columns the search offers, in the order of the field combo.
QList<SearchField> searchFields(PickList list);

// The class tree's filter: `classIds` empty for the root node, else the chosen class and every
// class below it.
Condition classFilter(PickList list, const QVariantList &classIds);
// The search: active records whose `column` contains `key` (trimmed; %, _ and \ are plain
// characters); goods by style number or name through the goods search index (a style number
// under three characters from its start). Nothing when the column is not one of
// the list's search fields.
std::optional<Condition> searchFilter(PickList list, const QSqlDatabase &db, const QString &column,
                                      const QString &key);

// Which reference price the goods picker shows: the one of its price side, or none.
struct PriceColumns
{
    bool price = false;    // SpPrice, purchase
    bool outPrice = false; // SpOutPrice, wholesale
    bool posPrice = false; // SpPosPrice, retail
};
PriceColumns priceColumns(PriceSide side);

// One colour and size of a style, in stored order. `colorOrder` and `sizeOrder` are the entry
// order of the colour and size in their lists (0 when the name is not in the list).
struct StyleVariant
{
    QString color;
    QString size;
    QString myCode;
    QString sn;
    double hi = 0;
    double low = 0;
    int colorOrder = 0;
    int sizeOrder = 0;
};
// Every variant of the style, texts trimmed. Throws DbError.
QList<StyleVariant> styleVariants(const QSqlDatabase &db, const QString &styleCode);

// The open business bills of a partner: confirmed receipts or sales (positive), returns
// (negated) and the opening balance, while not fully settled.
enum class BillSide
{
    In, // "IN": purchase receipts, purchase returns, opening payables
    Out // "OUT": sales, sales returns, opening receivables
};
// "IN" and "OUT" (trimmed, any case); nothing for any other text.
std::optional<BillSide> billSide(const QString &type);
// Output columns: 单据编号, 业务日期, 往来单位简码, 往来单位, 经手人, 订单号, 单据金额,
// 已结金额, 未结金额, 备注; in date order.
ListQuery openBillsQuery(BillSide side, const QString &partnerCode);
QStringList openBillColumns();

} // namespace Pickers
