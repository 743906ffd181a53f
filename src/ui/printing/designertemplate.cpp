/*
 * Window-free helpers for the report designer: a starting template with a title, rows and footer
 * band, the usable width of a page or label, a text key for a selection, and a search that steps
 * an insertion point right, then down, past objects already starting at that spot.
 */
#include "designertemplate.h"

#include "designerpainter.h"
#include "report/reportdata.h"

#include <algorithm>
#include <cmath>

namespace DesignerTemplate {

double printableWidth(const ReportPage &page)
{
    if (page.labels)
        return page.label.width;
    // Clamped to 1 so that margins as wide as the page still leave a positive width.
    return std::max(1.0, page.pageWidth() - page.leftMargin - page.rightMargin);
}

QString refsKey(const QList<DesignerRef> &refs)
{
    QString key;
    for (const DesignerRef &r : refs)
        key += QStringLiteral("%1.%2;").arg(r.band).arg(r.object);
    return key;
}

ReportTemplate newTemplate(const QString &name, const ReportData *data)
{
    ReportTemplate t;
    t.name = name;
    ReportBand title;
    title.kind = BandKind::ReportTitle;
    title.height = 15;
    ReportBand rows;
    rows.kind = BandKind::MasterData;
    rows.height = 8;
    // Without data or without data sets, the rows band keeps the data set it was built with.
    if (data && !data->dataSetNames().isEmpty())
        rows.dataSet = data->dataSetNames().contains(QStringLiteral("从表"))
                           ? QStringLiteral("从表")
                           : data->dataSetNames().first();
    ReportBand footer;
    footer.kind = BandKind::PageFooter;
    footer.height = 8;
    t.bands = {title, rows, footer};
    return t;
}

QPointF freePlace(const ReportTemplate &report, int band, QPointF pos, double width)
{
    const QList<ReportObject> &objects = report.bands.at(band).objects;
    const double limit = printableWidth(report.page);
    // At most 1000 steps, so a crowded band still ends the loop; the position reached then is
    // returned even if an object starts there.
    for (int guard = 0; guard < 1000; ++guard) {
        const auto taken =
            std::find_if(objects.cbegin(), objects.cend(), [&](const ReportObject &o) {
                // Two points count as one spot when both coordinates differ by less than 0.01.
                return std::abs(o.geometry.x() - pos.x()) < 0.01 &&
                       std::abs(o.geometry.y() - pos.y()) < 0.01;
            });
        if (taken == objects.cend())
            break;
        // Steps by the occupant's width, at least 2: an object 30 wide at x=0 moves pos to x=30.
        pos.rx() += std::max(taken->geometry.width(), 2.0);
        // If the inserted width would pass the printable width, wrap to x=0 one occupant height
        // (at least 2) lower.
        if (pos.x() + width > limit + 0.01)
            pos = QPointF(0, pos.y() + std::max(taken->geometry.height(), 2.0));
    }
    return pos;
}

} // namespace DesignerTemplate
