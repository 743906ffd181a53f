#pragma once

#include "core/bills/billkinds.h"

#include <QString>
#include <span>

// What the program prints, as one table: each print kind with its template, where its data
// comes from and, for bills, the statements that read the bill.
enum class TBillType
{
    btCKJH,
    btCKTH,
    btSXCH,
    btSXTH,
    btSPRK,
    btSPCK,
    btKCPD,
    btSRDJ,
    btZCDJ,
    btSXSK,
    btCKFK,
    btNotGet,
    btNotPay,
    btSXDetail,
    btSTDetail,
    btJHDetail,
    btTHDetail,
    btRKDetail,
    btCKDetail,
    btPDDetail,
    btSRDetail,
    btZCDetail,
    btSKCount,
    btFKCount,
    btDayReport,
    btMonthReport,
    btYearReport,
    btCustomReport,
    btInOutReport,
    btStockViewSum,
    btStockViewDetail,
    btStockViewGroup,
    btFKDetail,
    btSKDetail,
    btSpCos,
    btEmpCos,
    btCusCos,
    btCKDB,
    btYsSum,
    btYfSum,
    btPos,
    btBarCodeBySn,
    btBarCodeBySnName,
    btBarCodeBySnSize,
    btBarCodeBySnNamePrice,
    btBarCodeBySnNameSizePrice,
    btBarCode,
    btPosDay,
    btPosMonth,
    btPosDetail,
};

enum class PrintSource
{
    Bill,   // a stored bill: header by its code, lines by the kind's line statement
    Report, // the rows a report or list window shows
    Labels, // the label table of the label window
    Pos,    // a front-desk bill (the receipt)
};

struct PrintKindInfo
{
    TBillType type;
    const char *name;         // "btCKJH"
    const char *templateName; // file name in Reports/ without the extension
    const char *title;        // what the print is called: "采购入库单", "销售出货明细"
    PrintSource source;
    const char *dataSet; // report kinds: the window data set whose rows print
    // Bills: the header (bound value: the code) and the lines (bound value: the code).
    const char *headerStatement;
    const char *lineStatement;
};

namespace PrintKinds {

constexpr int Count = 50;

std::span<const PrintKindInfo> all();
const PrintKindInfo &info(TBillType type);
// The print kind of a goods bill.
TBillType forBill(BillKind kind);

// Template files: Reports/<name>.xml in the application folder.
inline const QString TemplateSuffix = QStringLiteral(".xml");
QString reportsFolder(); // ends in '/'
QString templatePath(TBillType type);
// Report and list windows without a template of their own print through this one.
inline const QString GenericTemplateName = QStringLiteral("通用报表");
QString genericTemplatePath();

// The sales bill is padded with empty numbered rows ("空表") up to this many lines.
constexpr int SalesBillRows = 11;

} // namespace PrintKinds
