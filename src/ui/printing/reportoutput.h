#pragma once

#include "report/preparedreport.h"

#include <QString>

class QWidget;

// Where a prepared report goes: the preview, the default printer or a PDF file.
namespace ReportOutput {

// The preview window: zoom, page navigation, printing and export to a PDF file.
void preview(QWidget *parent, const PreparedReport &report, const QString &title);

// Prints at once on the default printer, at the printer's own resolution (a label or
// receipt printer's dots). False with the reason when there is no printer or printing failed.
bool printDirect(const PreparedReport &report, const QString &title, QString *error);

enum class PdfResult
{
    Saved,
    Cancelled,
    Failed
};
// Asks for the file (through the prompter's save dialog), then writes it. The name offered is
// the title in the documents folder.
PdfResult savePdf(const PreparedReport &report, const QString &title, QString *fileName,
                  QString *error);

// The title as a file name: characters no file system takes become '_'.
QString fileNameFor(const QString &title);

} // namespace ReportOutput
