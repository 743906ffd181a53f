#pragma once

#include "core/bills/pickersmatrix.h"
#include "core/util/money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// One row of the label window: a goods variant and how many labels of it to print.
struct LabelRow
{
    QString spCode;  // 款号款式
    QString spName;  // 商品名称
    QString spKg;    // 商品规格
    QString spSn;    // 商品条码, the variant's barcode
    QString spColor; // 颜色
    QString spSize;  // 尺码
    Money outPrice;  // 批发价
    Money posPrice;  // 零售价
    // 打印数量. A double because a bill line may hold a fraction; printing refuses one.
    double copies = 1;
};

// Building the label list and checking its copy counts, apart from any window.
namespace LabelRows {

// A typed 打印数量 takes whole numbers from 0 up to this; a longer number is a typing slip.
constexpr qint64 MaxCopiesPerRow = 99999;
// A print of more labels than this asks first (a roll holds some hundreds).
constexpr qint64 AskAboveCopies = 1000;

// Reads a typed 打印数量: true with the count for a whole number from 0 to MaxCopiesPerRow;
// otherwise false with the reason the window shows ("打印数量只能是整数" for a fraction).
bool parseCopies(const QString &text, qint64 *copies, QString *error);
// A row's count as the grid shows it: "3", or "2.5" for a fraction taken from a bill.
QString copiesText(double copies);
bool isWhole(double copies);

// What a print would produce: the labels of the rows with more than 0 copies (fractions
// rounded down, as the print table counts them).
qint64 totalCopies(const QList<LabelRow> &rows);
// The first row (from 0) whose count is not a whole number, or -1.
int firstFractionalRow(const QList<LabelRow> &rows);

// The variants ticked in the goods picker, with the quantities typed there, in stored order.
QList<LabelRow> fromPick(const GoodsPick &pick);

// A line of a goods bill as its grid holds it.
struct BillLine
{
    QString spCode;
    QString spName;
    QString spKg;
    QString spColor;
    QString spSize;
    double quantity = 0;
};
// The labels for the goods on a bill: one row per line with the line's quantity, the goods'
// wholesale and retail prices and the variant's barcode read from the goods. A variant that
// is no longer among the goods keeps its row, without barcode and prices. Throws DbError.
QList<LabelRow> fromBillLines(const QSqlDatabase &db, const QList<BillLine> &lines);

} // namespace LabelRows
