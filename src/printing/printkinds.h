#pragma once

#include "core/bills/billkinds.h"
#include "core/printing/tbilltype.h"

#include <QString>
#include <span>

// What the program prints, as one table: each print kind with its template, where its data
// comes from and, for bills, the statements that read the bill.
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
    // Bills printed as a form of numbered lines: the bill's lines, then empty ones ("空表") up
    // to this many; 0 for no padding.
    int blankRows = 0;
};

namespace PrintKinds {

constexpr int Count = 51;
// The sales bill's form: eleven numbered lines.
constexpr int SalesBillRows = 11;

std::span<const PrintKindInfo> all();
const PrintKindInfo &info(TBillType type);

// Template files: Reports/<name>.xml in the application folder.
inline const QString TemplateSuffix = QStringLiteral(".xml");
QString reportsFolder(); // ends in '/'
QString templatePath(TBillType type);
// Report and list windows without a template of their own print through this one.
inline const QString GenericTemplateName = QStringLiteral("通用报表");
QString genericTemplatePath();


} // namespace PrintKinds
