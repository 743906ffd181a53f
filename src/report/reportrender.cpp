/*
 * Turns prepared pages into drawing on any QPainter. PagePainter converts each item's millimetre
 * rectangle to device dots, with a separate dots-per-millimetre scale for each axis. It picks a
 * drawing routine by the item's kind and caches one scaled font per style address. paintPage runs
 * a fresh PagePainter inside a painter save/restore. print walks a page range on a paged device
 * and sets each page's layout before that page starts. writePdf and pageImage only supply the
 * device, a QPdfWriter or a white QImage, at a chosen resolution.
 */
#include "reportrender.h"

#include <QHash>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

namespace {

// Dots per millimetre are dpi / MmPerInch: 600 dpi gives about 23.62, and 203 dpi about 7.99.
constexpr double MmPerInch = 25.4;

// Paints the items of one page. A new one is made for every paintPage call, so its font cache is
// dropped after each page.
class PagePainter
{
public:
    // m_sx and m_sy are dots per millimetre on each axis; m_dpiY is the asked-for vertical
    // resolution, used for font scaling.
    PagePainter(QPainter &painter, double dpiX, double dpiY)
        : m_painter(painter), m_sx(dpiX / MmPerInch), m_sy(dpiY / MmPerInch), m_dpiY(dpiY)
    {
    }

    void paint(const PreparedItem &item);

private:
    QRectF toDevice(const QRectF &mm) const
    {
        // Each axis is scaled on its own, with no rounding: x = 10 mm at 203 dpi becomes about
        // 79.92 dots.
        return QRectF(mm.x() * m_sx, mm.y() * m_sy, mm.width() * m_sx, mm.height() * m_sy);
    }
    const QFont &deviceFont(const PreparedStyle &style);
    QPen pen(const PreparedStyle &style) const;
    void paintText(const PreparedItem &item, const QRectF &r);
    void paintFrame(const PreparedStyle &style, const QRectF &r);
    void paintImage(const PreparedStyle &style, const QRectF &r);

    QPainter &m_painter;
    double m_sx;
    double m_sy;
    double m_dpiY;
    // Keyed by style address, so items that share one PreparedStyle share one font, computed once
    // per page.
    QHash<const PreparedStyle *, QFont> m_fonts;
};

// The template's point size at the resolution asked for, whatever resolution the painter's
// device reports (a zoomed preview paints on a screen of its own).
const QFont &PagePainter::deviceFont(const PreparedStyle &style)
{
    // The asked-for resolution is divided by the dpi the painter's device reports. A 9 pt font
    // previewed at 192 dpi on a 96 dpi screen becomes 9 * 192 / 96 = 18 pt. On a 600 dpi PDF
    // writer asked for 600 dpi it stays 9 pt.
    auto it = m_fonts.find(&style);
    if (it == m_fonts.end()) {
        QFont font = style.font;
        // With no device, 96 dpi is assumed; std::max below keeps a reported 0 from dividing by
        // zero.
        const int deviceDpi = m_painter.device() ? m_painter.device()->logicalDpiY() : 96;
        font.setPointSizeF(style.font.pointSizeF() * m_dpiY / std::max(1, deviceDpi));
        it = m_fonts.insert(&style, font);
    }
    return *it;
}

QPen PagePainter::pen(const PreparedStyle &style) const
{
    // The width in millimetres is scaled by the horizontal dots per millimetre, and is never
    // thinner than one dot: 0.2 mm at 96 dpi is about 0.76 dots and is drawn as 1.
    QPen p(style.lineColor, std::max(1.0, style.lineWidth * m_sx));
    // Square caps carry each side half a pen width past its ends, so sides drawn as separate lines
    // still meet at filled corners.
    p.setCapStyle(Qt::SquareCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

void PagePainter::paintFrame(const PreparedStyle &style, const QRectF &r)
{
    // No sides, or a zero width, draws nothing.
    if (!style.frame || style.lineWidth <= 0)
        return;
    m_painter.setPen(pen(style));
    m_painter.setBrush(Qt::NoBrush);
    // All four sides are drawn as one rectangle, so the corners join through the miter join.
    if (style.frame == FrameAll) {
        m_painter.drawRect(r);
        return;
    }
    if (style.frame & FrameLeft)
        m_painter.drawLine(r.topLeft(), r.bottomLeft());
    if (style.frame & FrameTop)
        m_painter.drawLine(r.topLeft(), r.topRight());
    if (style.frame & FrameRight)
        m_painter.drawLine(r.topRight(), r.bottomRight());
    if (style.frame & FrameBottom)
        m_painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void PagePainter::paintText(const PreparedItem &item, const QRectF &r)
{
    const PreparedStyle &style = *item.style;
    // An item with no lines has no fill from here; its fill and frame are painted by paint().
    if (item.lines.isEmpty())
        return;
    // Vertical placement. When the block fits, Middle centres it, Bottom puts it at the bottom and
    // Top leaves it at the top. A single line taller than the rectangle is centred and overflows
    // equally above and below. Several lines that do not fit start at the top and overflow
    // downwards. Example: a 10 mm rectangle with one 12 mm line starts 1 mm above the top.
    const double lineHeight = style.lineHeight * m_sy;
    const double block = lineHeight * item.lines.size();
    double y = r.top();
    if (block < r.height() || item.lines.size() == 1) {
        if (style.vAlign == VAlign::Middle || block > r.height())
            y += (r.height() - block) / 2;
        else if (style.vAlign == VAlign::Bottom)
            y = r.bottom() - block;
    }
    // TextPadding millimetres are taken off each side horizontally only. Each line is then drawn
    // in its own row, one line height tall, and centred in it vertically.
    const double padding = TextPadding * m_sx;
    const QRectF box = r.adjusted(padding, 0, -padding, 0);
    int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
    flags |= style.hAlign == HAlign::Center  ? Qt::AlignHCenter
             : style.hAlign == HAlign::Right ? Qt::AlignRight
                                             : Qt::AlignLeft;
    // For a single line, the clip is the rectangle joined with that line's row, so a centred line
    // taller than its box still shows whole. Several lines are clipped to the rectangle.
    // IntersectClip keeps any clip the caller set.
    if (item.clip) {
        m_painter.save();
        m_painter.setClipRect(
            item.lines.size() == 1 ? r.united(QRectF(r.left(), y, r.width(), block)) : r,
            Qt::IntersectClip);
    }
    m_painter.setFont(deviceFont(style));
    m_painter.setPen(style.textColor);
    for (const QString &line : item.lines) {
        // Empty lines draw nothing but still take their row.
        if (!line.isEmpty())
            m_painter.drawText(QRectF(box.left(), y, box.width(), lineHeight), flags, line);
        y += lineHeight;
        // Stops once lines would start more than a line height below the rectangle; those would be
        // clipped away anyway.
        if (item.clip && y > r.bottom() + lineHeight)
            break;
    }
    // Restore pairs with the save made only when clipping.
    if (item.clip)
        m_painter.restore();
}

void PagePainter::paintImage(const PreparedStyle &style, const QRectF &r)
{
    // A null image or an empty rectangle draws nothing; paint() still draws the frame.
    if (style.image.isNull() || r.isEmpty())
        return;
    QRectF target = r;
    // The image is scaled to fit and centred. A 200 x 100 image in a 30 x 30 mm box becomes 30 x
    // 15 mm, with 7.5 mm empty above and below.
    if (style.keepAspect) {
        const QSizeF size = QSizeF(style.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
        target = QRectF(QPointF(), size);
        target.moveCenter(r.center());
    }
    // Save and restore keep the smooth-scaling hint from reaching later items.
    m_painter.save();
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter.drawImage(target, style.image);
    m_painter.restore();
}

void PagePainter::paint(const PreparedItem &item)
{
    // Text kinds paint fill, then text, then frame, so the frame lies over both.
    const PreparedStyle &style = *item.style;
    const QRectF r = toDevice(item.rect);
    switch (style.kind) {
    case ObjectKind::Text:
    case ObjectKind::Field:
    case ObjectKind::Table:
        if (style.fillColor.isValid())
            m_painter.fillRect(r, style.fillColor);
        paintText(item, r);
        paintFrame(style, r);
        break;
    // A line runs corner to corner of its rectangle; a horizontal line is a rectangle of zero
    // height.
    case ObjectKind::Line:
        if (style.lineWidth > 0) {
            m_painter.setPen(pen(style));
            m_painter.drawLine(r.topLeft(), r.bottomRight());
        }
        break;
    case ObjectKind::Rect:
        if (style.fillColor.isValid())
            m_painter.fillRect(r, style.fillColor);
        paintFrame(style, r);
        break;
    case ObjectKind::Image:
        paintImage(style, r);
        paintFrame(style, r);
        break;
    case ObjectKind::Barcode:
        // An item with no barcode prepared draws nothing. Barcode text uses the same scaled font
        // as other text.
        if (item.barcode)
            paintBarcode(m_painter, *item.barcode, r, style.showText, deviceFont(style));
        break;
    }
}

// Builds the device page layout from a prepared page's size in millimetres. QPageSize is given the
// size with its short side as width, and the orientation is set apart. An 80 x 50 mm label becomes
// a 50 x 80 page in landscape. ExactMatch keeps custom sizes from snapping to a standard paper,
// and zero margins put the painter's origin at the paper's corner.
QPageLayout layoutFor(const PreparedPage &page)
{
    const QSizeF size = page.size;
    const bool landscape = size.width() > size.height();
    const QPageSize pageSize(landscape ? size.transposed() : size, QPageSize::Millimeter, QString(),
                             QPageSize::ExactMatch);
    return QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

namespace ReportRenderer {

// Save and restore keep pen, font and clip changes made by the items from reaching the caller's
// painter.
void paintPage(QPainter &painter, const PreparedPage &page, double dpiX, double dpiY)
{
    painter.save();
    PagePainter p(painter, dpiX, dpiY);
    for (const PreparedItem &item : page.items)
        p.paint(item);
    painter.restore();
}

bool print(const PreparedReport &report, QPagedPaintDevice *device, QString *error, int first,
           int last)
{
    // The range is clamped. last = -1, or past the end, becomes the last page, and a negative
    // first becomes 0. With 5 pages, first 3 and last 10 print pages 3 and 4. An empty report
    // gives 0 > -1 and fails.
    const int count = report.pageCount();
    if (last < 0 || last >= count)
        last = count - 1;
    first = std::max(0, first);
    if (first > last) {
        if (error)
            *error = QStringLiteral("没有可打印的页");
        return false;
    }
    // The first page's layout must be set before begin(), because begin() starts the first page.
    // Later pages set theirs before newPage().
    device->setPageLayout(layoutFor(report.pages[size_t(first)]));
    QPainter painter;
    if (!painter.begin(device)) {
        if (error)
            *error = QStringLiteral("无法开始打印");
        return false;
    }
    for (int i = first; i <= last; ++i) {
        const PreparedPage &page = report.pages[size_t(i)];
        if (i > first) {
            device->setPageLayout(layoutFor(page));
            if (!device->newPage()) {
                if (error)
                    *error = QStringLiteral("无法开始新的一页");
                return false;
            }
        }
        // Drawing is in the device's own dots, at the resolution it reports.
        paintPage(painter, page, device->logicalDpiX(), device->logicalDpiY());
    }
    // end() finishes the output; a failure here means the job or file did not complete.
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("打印未能完成");
        return false;
    }
    return true;
}

bool writePdf(const PreparedReport &report, const QString &fileName, QString *error, int dpi,
              const QString &title)
{
    QPdfWriter writer(fileName);
    // The resolution is set before print(), which reads the device's logical dpi for each page.
    writer.setResolution(dpi);
    writer.setCreator(QStringLiteral("Mirelo服装进销存"));
    writer.setTitle(title);
    QString why;
    // print()'s own reason is kept and wrapped with the file name.
    if (!print(report, &writer, &why)) {
        if (error)
            *error = QStringLiteral("PDF 文件“%1”无法写入：%2").arg(fileName, why);
        return false;
    }
    return true;
}

QImage pageImage(const PreparedPage &page, double dpi)
{
    // The pixel size is rounded up: 210 mm at 96 dpi is 793.7 and becomes 794 pixels.
    const QSize size(int(std::ceil(page.size.width() / MmPerInch * dpi)),
                     int(std::ceil(page.size.height() / MmPerInch * dpi)));
    // An empty size, or more than 400 million pixels, gives a null image instead of an allocation.
    if (size.isEmpty() || qint64(size.width()) * size.height() > 400'000'000)
        return {};
    QImage image(size, QImage::Format_RGB32);
    // The image records its resolution in dots per metre, rounded: 300 dpi gives 11811.
    const int dotsPerMeter = int(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // Format_RGB32 starts with undefined content, so the page is cleared to white before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, dpi, dpi);
    return image;
}

} // namespace ReportRenderer
