#pragma once

#include "report/reporttemplate.h"

#include <QString>

class QPainter;
class ReportData;

// How the designer draws and names the parts of a template. Objects are drawn by the report
// renderer itself, with their expressions shown as written instead of evaluated, so an object
// looks in the designer as it will print.
namespace DesignerPainter {

// Scene units: pixels of a 96-dpi screen at 100 %.
constexpr double Dpi = 96;
constexpr double PixelsPerMm = Dpi / 25.4;
inline double toPx(double mm)
{
    return mm * PixelsPerMm;
}
inline double toMm(double px)
{
    return px / PixelsPerMm;
}

// Paints `object` with its top-left corner at the painter's origin, in scene units. `data`
// (may be null) gives the columns of an automatic table.
void paintObject(QPainter &painter, const ReportObject &object, const ReportData *data);

// What an object shows in the designer: the text with its expressions, a field as the
// expression it prints.
QString designText(const ReportObject &object);

// "主表.BillCode" as an expression, the field quoted only when it is not a plain name.
QString fieldReference(const QString &dataSet, const QString &field);

// Band kinds and object kinds as the operator knows them.
QString bandTitle(BandKind kind);
QString objectTitle(ObjectKind kind);
// The caption of a band strip: "明细数据：从表".
QString bandCaption(const ReportBand &band);

// A name not yet used in the template: "Memo3", "Field1".
QString newObjectName(const ReportTemplate &report, ObjectKind kind);

} // namespace DesignerPainter
