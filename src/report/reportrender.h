#pragma once

#include "report/preparedreport.h"

#include <QImage>
#include <QString>

class QPagedPaintDevice;
class QPainter;

// Drawing prepared pages. One piece of code for the preview, the printer and PDF files: only
// the device and its resolution differ.
namespace ReportRenderer {

// Paints a page with its top-left corner at the painter's origin. The painter works in the
// device's dots (dpiX x dpiY per inch) without scaling or rotation, so that barcode modules
// fall on whole dots.
void paintPage(QPainter &painter, const PreparedPage &page, double dpiX, double dpiY);

// Pages first..last (0-based, -1 = the last) on a paged device: a QPdfWriter, or a QPrinter in
// full-page mode. Every page gets its own paper size (a receipt is as long as its content).
bool print(const PreparedReport &report, QPagedPaintDevice *device, QString *error, int first = 0,
           int last = -1);

// The report as a PDF file at `dpi` dots per inch: 203 or 300 for a label printer's grid,
// 600 for office printers.
bool writePdf(const PreparedReport &report, const QString &fileName, QString *error, int dpi = 600,
              const QString &title = QString());

// A page as an image at `dpi` on white (preview pages, thumbnails).
QImage pageImage(const PreparedPage &page, double dpi);

} // namespace ReportRenderer
