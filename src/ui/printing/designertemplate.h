#pragma once

#include "designeritems.h"
#include "report/reporttemplate.h"

#include <QList>
#include <QPointF>
#include <QString>

class ReportData;

// What the designer does to a template that needs no window.
namespace DesignerTemplate {

// A template to start from when the file does not exist yet: a title, the rows of the print's
// main data set (从表 when it has one) and a page footer.
ReportTemplate newTemplate(const QString &name, const ReportData *data);
// The width objects may take: a label's, or the page's between its margins.
double printableWidth(const ReportPage &page);
// The first place from `pos` to the right that no object of the band starts at, so objects
// inserted one after another line up instead of piling on one spot.
QPointF freePlace(const ReportTemplate &report, int band, QPointF pos, double width);
// The selection as a text, to merge undo steps made on the same objects.
QString refsKey(const QList<DesignerRef> &refs);

} // namespace DesignerTemplate
