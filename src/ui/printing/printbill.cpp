/*
 * Prints one stored bill: gives the report window the bill kind's rights module, then shows the
 * kind's print for the trimmed code, and turns a database error into an error message.
 */
#include "printbill.h"

#include "core/data/database.h"
#include "ui/common/prompter.h"
#include "printing/printkinds.h"
#include "ui/printing/tfrmreport.h"

void PrintBill(Services &services, QWidget *parent, BillKind kind, const QString &billCode)
{
    TfrmReport report(services, parent);
    report.setRightsModule(QString::fromLatin1(BillKinds::info(kind).moduleKey));
    try {
        report.ShowReport(BillKinds::info(kind).printKind, billCode.trimmed());
    } catch (const DbError &e) {
        ShowError(QStringLiteral("打印出错,读取系统表失败，错误信息：") + e.text());
    }
}
