/*
 * Sends a prepared report to one of three places: a print preview dialog, the system default
 * printer, or a PDF file named through the prompter's save dialog. Both printer paths call setUp
 * first, so the pages start at the paper's edge and carry the title as their document name, and
 * then pass the pages to ReportRenderer::print. The preview adds its own PDF button, which calls
 * savePdf, so export also works from inside the preview.
 */
#include "reportoutput.h"

#include "report/reportrender.h"
#include "ui/common/prompter.h"
#include "printing/reportjob.h"

#include <QAction>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QToolBar>

namespace ReportOutput {
namespace {

// Both preview and printDirect call this before any page is drawn, so both lay pages out the same
// way.
void setUp(QPrinter &printer, const QString &title)
{
    // The report has its own margins: the printer draws from the paper's edge.
    printer.setFullPage(true);
    printer.setDocName(title);
    printer.setCreator(QStringLiteral("Mirelo服装进销存"));
}

} // namespace

QString fileNameFor(const QString &title)
{
    QString name = title.trimmed();
    for (QChar &c : name) {
        // Control characters below 0x20 and the nine listed characters each become '_'. For
        // example, "A/B: 1" becomes "A_B_ 1".
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    // A blank title would offer only ".pdf", so a fixed default name takes its place.
    return name.isEmpty() ? QStringLiteral("报表") : name;
}

void preview(QWidget *parent, const PreparedReport &report, const QString &title)
{
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印预览 - ") + title);
    // The preview asks for pages whenever it needs to redraw them. A render failure shows a
    // message but leaves the dialog open. Capturing report by reference holds because exec below
    // blocks until the dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&report](QPrinter *device) {
                         QString error;
                         if (!ReportRenderer::print(report, device, &error))
                             ShowError(QStringLiteral("打印失败：") + error);
                     });
    // The dialog's toolbar is looked up by type. If none is found, the preview simply has no PDF
    // button.
    if (auto *bar = dialog.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *pdf = bar->addAction(QStringLiteral("导出PDF"));
        pdf->setObjectName(QStringLiteral("actExportPdf"));
        pdf->setToolTip(QStringLiteral("把报表保存为PDF文件"));
        QObject::connect(pdf, &QAction::triggered, &dialog, [&report, title] {
            QString fileName, error;
            // Saved and Cancelled stay silent here; only a failure shows a message.
            if (savePdf(report, title, &fileName, &error) == PdfResult::Failed)
                ShowError(error);
        });
    }
    dialog.resize(1000, 760);
    dialog.exec();
}

bool printDirect(const PreparedReport &report, const QString &title, QString *error)
{
    // Only the default printer is used, and no printer dialog is shown.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        if (error)
            *error = QStringLiteral("系统中没有默认打印机");
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    setUp(printer, title);
    return ReportRenderer::print(report, &printer, error);
}

PdfResult savePdf(const PreparedReport &report, const QString &title, QString *fileName,
                  QString *error)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString offered = QDir(folder).filePath(fileNameFor(title) + QStringLiteral(".pdf"));
    QString name = prompter().saveFileName(QStringLiteral("保存为PDF文件"), offered,
                                           QStringLiteral("PDF文件 (*.pdf)"));
    // An empty or blank name from the dialog means the operator cancelled.
    if (name.trimmed().isEmpty())
        return PdfResult::Cancelled;
    // "report" becomes "report.pdf", while "report.PDF" is kept as it is.
    if (!name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    // The chosen name is handed back before writing, so the caller has it even when writing fails.
    if (fileName)
        *fileName = name;
    if (!ReportJob::writePdf(report, name, title, error))
        return PdfResult::Failed;
    return PdfResult::Saved;
}

} // namespace ReportOutput
