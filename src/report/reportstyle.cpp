/*
 * Builds a PreparedStyle from a template object's look, copying fields one to one except the font,
 * which goes through reportFont, and the frame, which a Rect always gets on all four sides; the
 * image and the line height are left unset.
 */
#include "reportstyle.h"

#include "report/textmeasure.h"

PreparedStyle reportStyleOf(const ReportObject &o)
{
    PreparedStyle style;
    style.kind = o.kind;
    style.font = reportFont(o.font);
    style.hAlign = o.hAlign;
    style.vAlign = o.vAlign;
    style.textColor = o.textColor;
    style.fillColor = o.fillColor;
    // A rectangle is all frame, whatever its frame sides say.
    style.frame = o.kind == ObjectKind::Rect ? int(FrameAll) : o.frame;
    style.lineWidth = o.lineWidth;
    style.lineColor = o.lineColor;
    style.keepAspect = o.keepAspect;
    style.showText = o.showText;
    return style;
}
