/*
 * Scene items for the report designer: bands with a caption strip and a draggable bottom edge, and
 * band objects that move and resize by eight handles. Both hold geometry in scene pixels converted
 * with toPx from the template's millimetres, and isEdited reports a change by comparing the
 * current pixels with the template's value within Tolerance. Snapping, zoom scale and report data
 * come from the DesignerScene the item sits in, and each use is skipped when the item has no
 * scene. m_placing marks positions set by the program so itemChange leaves them unsnapped. A band
 * height drag relays the scene out on every mouse move.
 */
#include "designeritems.h"

#include "designerpainter.h"
#include "designerscene.h"

#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <cmath>

using DesignerPainter::toMm;
using DesignerPainter::toPx;

namespace {

// Scene units: one hundredth of a pixel is below anything the operator can drag.
constexpr double Tolerance = 0.01;
const QColor SelectionColor(0x1e, 0x6f, 0xd9);
const QColor CaptionColor(0xdd, 0xe6, 0xf0);
const QColor CaptionSelectedColor(0xb5, 0xcd, 0xee);

// True when a pixel value and a millimetre value converted to pixels differ by less than 0.01.
bool samePx(double px, double mm)
{
    return std::abs(px - toPx(mm)) < Tolerance;
}

} // namespace

// DesignerBandItem -------------------------------------------------------------------------

DesignerBandItem::DesignerBandItem(int index, const ReportBand &band, double widthPx)
    : m_index(index), m_width(widthPx), m_height(toPx(band.height))
{
    // Selectable but not movable; bands are placed by the scene's layout.
    setFlag(ItemIsSelectable);
    setAcceptHoverEvents(true);
    setBand(band, widthPx);
}

DesignerScene *DesignerBandItem::designerScene() const
{
    return static_cast<DesignerScene *>(scene());
}

void DesignerBandItem::setBand(const ReportBand &band, double widthPx)
{
    // The bounding rect depends on width and height, so the scene is told before they change.
    prepareGeometryChange();
    m_band = band;
    m_band.objects.clear();
    m_width = widthPx;
    // During a height drag the dragged height is kept, so a band refresh mid-drag does not undo
    // it.
    if (!m_resizing)
        m_height = toPx(band.height);
    update();
}

bool DesignerBandItem::isEdited() const
{
    return !samePx(m_height, m_band.height);
}

// Spans the caption above y = 0, the body, and the gap below; a body 100 high covers y from -18 to
// 107.
QRectF DesignerBandItem::boundingRect() const
{
    return QRectF(0, -CaptionHeight, m_width, CaptionHeight + m_height + Gap);
}

// The edge that drags the height lies in the gap under the body: cells of a data row fill the
// body to its bottom, and would cover it there.
QPainterPath DesignerBandItem::shape() const
{
    // Only the caption and the gap under the body are hit areas; presses in the body pass to
    // objects or start a rubber band.
    QPainterPath path;
    path.addRect(QRectF(0, -CaptionHeight, m_width, CaptionHeight));
    path.addRect(QRectF(0, m_height, m_width, Gap));
    return path;
}

bool DesignerBandItem::onEdge(const QPointF &p) const
{
    // Both borders of the gap count as edge.
    return p.y() >= m_height && p.y() <= m_height + Gap;
}

void DesignerBandItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
                             QWidget *widget)
{
    Q_UNUSED(widget);
    const QRectF caption(0, -CaptionHeight, m_width, CaptionHeight);
    painter->fillRect(caption, isSelected() ? CaptionSelectedColor : CaptionColor);
    painter->setPen(QPen(isSelected() ? SelectionColor : QColor(0x9a, 0xa8, 0xb8), 0));
    painter->drawRect(caption);
    QFont font = painter->font();
    font.setPixelSize(11);
    painter->setFont(font);
    painter->setPen(QColor(0x30, 0x40, 0x50));
    painter->drawText(caption.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      DesignerPainter::bandCaption(m_band));

    const QRectF body = bodyRect();
    // A hidden band's body is hatched.
    if (!m_band.visible)
        painter->fillRect(body, QBrush(QColor(0xe8, 0xe8, 0xe8), Qt::BDiagPattern));
    // Dots every five millimetres, only where they are painted and far enough apart to help.
    const double step = toPx(5);
    // The level of detail times the step is the on-screen dot spacing; dots are drawn only when
    // that is at least 8 pixels.
    if (option->levelOfDetailFromTransform(painter->worldTransform()) * step >= 8) {
        painter->setPen(QPen(QColor(0xc8, 0xc8, 0xc8), 0));
        const QRectF area = option->exposedRect.intersected(body);
        // Starting at the next multiple of the step keeps dots on the band's own grid; with a step
        // of 20 and an exposed left edge at 45, the first column is 60.
        for (double x = std::ceil(area.left() / step) * step; x <= area.right(); x += step) {
            for (double y = std::ceil(area.top() / step) * step; y <= area.bottom(); y += step)
                painter->drawPoint(QPointF(x, y));
        }
    }
    QPen edge(QColor(0x9a, 0xa8, 0xb8), 0, Qt::DashLine);
    painter->setPen(edge);
    // A dashed line marks where the body ends and the drag gap begins.
    painter->drawLine(body.bottomLeft(), body.bottomRight());
}

void DesignerBandItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    setCursor(onEdge(event->pos()) ? Qt::SizeVerCursor : Qt::ArrowCursor);
    QGraphicsItem::hoverMoveEvent(event);
}

void DesignerBandItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // A left press on the edge starts a height drag and is accepted without the base handler, so
    // selection is unchanged.
    if (event->button() == Qt::LeftButton && onEdge(event->pos())) {
        m_resizing = true;
        m_pressHeight = m_height;
        m_pressY = event->scenePos().y();
        event->accept();
        return;
    }
    QGraphicsItem::mousePressEvent(event);
}

void DesignerBandItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_resizing) {
        QGraphicsItem::mouseMoveEvent(event);
        return;
    }
    // Height is the press height plus the scene-y distance moved, never below 0; pressed at height
    // 100 and y 300, moving to y 340 gives 140 before snapping.
    const double h = std::max(0.0, m_pressHeight + event->scenePos().y() - m_pressY);
    prepareGeometryChange();
    m_height = designerScene() ? designerScene()->snapPx(h) : h;
    // Relayout follows each move so the bands below shift with the new height.
    if (designerScene())
        designerScene()->layoutBands();
}

void DesignerBandItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // Once the drag ends, setBand takes the band's height again.
    m_resizing = false;
    QGraphicsItem::mouseReleaseEvent(event);
}

// DesignerObjectItem -----------------------------------------------------------------------

DesignerObjectItem::DesignerObjectItem(const DesignerRef &ref, const ReportObject &object,
                                       QGraphicsItem *parent)
    : QGraphicsItem(parent), m_ref(ref)
{
    // ItemSendsGeometryChanges is needed for ItemPositionChange to reach itemChange, where moves
    // snap.
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    setObject(object);
}

DesignerScene *DesignerObjectItem::designerScene() const
{
    return static_cast<DesignerScene *>(scene());
}

void DesignerObjectItem::setObject(const ReportObject &object)
{
    prepareGeometryChange();
    m_object = object;
    // While a handle drag is under way, the item's dragged geometry is kept; otherwise it is reset
    // from the object in millimetres, unsnapped.
    if (m_handle < 0) {
        m_placing = true;
        setPos(toPx(object.geometry.x()), toPx(object.geometry.y()));
        m_placing = false;
        m_size = QSizeF(toPx(object.geometry.width()), toPx(object.geometry.height()));
    }
    setToolTip(object.name);
    update();
}

// Any of the four values differing from the object's geometry counts as edited.
bool DesignerObjectItem::isEdited() const
{
    const QRectF g = m_object.geometry;
    return !samePx(pos().x(), g.x()) || !samePx(pos().y(), g.y()) ||
           !samePx(m_size.width(), g.width()) || !samePx(m_size.height(), g.height());
}

// Handles stay 7 screen pixels whatever the zoom; at a view scale of 2 they are 3.5 scene units.
double DesignerObjectItem::handleSize() const
{
    const DesignerScene *s = designerScene();
    return 7 / (s ? s->viewScale() : 1.0);
}

// Handles 0 to 7 sit clockwise from the top-left corner at corners and side midpoints, centred on
// each; `handle` must be in that range.
QRectF DesignerObjectItem::handleRect(int handle) const
{
    const double w = m_size.width(), h = m_size.height();
    static constexpr double xs[] = {0, 0.5, 1, 1, 1, 0.5, 0, 0};
    static constexpr double ys[] = {0, 0, 0, 0.5, 1, 1, 1, 0.5};
    const double s = handleSize();
    return QRectF(xs[handle] * w - s / 2, ys[handle] * h - s / 2, s, s);
}

// Handles only exist while selected; each is hit within one extra unit around it.
int DesignerObjectItem::handleAt(const QPointF &p) const
{
    if (!isSelected())
        return -1;
    // Corners first: a flat line has its side handles on top of them.
    for (int handle : {0, 2, 4, 6, 1, 3, 5, 7}) {
        if (handleRect(handle).adjusted(-1, -1, 1, 1).contains(p))
            return handle;
    }
    return -1;
}

QRectF DesignerObjectItem::boundingRect() const
{
    // Grown by a whole handle size so the half of each handle outside the object is inside the
    // bounds.
    const double m = handleSize();
    return QRectF(QPointF(0, 0), m_size).adjusted(-m, -m, m, m);
}

QPainterPath DesignerObjectItem::shape() const
{
    QPainterPath path;
    // Lines and thin objects stay easy to hit.
    const double grip = 3 / (designerScene() ? designerScene()->viewScale() : 1.0);
    QRectF r(QPointF(0, 0), m_size);
    if (r.width() < 2 * grip)
        r.adjust(-grip, 0, grip, 0);
    if (r.height() < 2 * grip)
        r.adjust(0, -grip, 0, grip);
    path.addRect(r);
    // Selected, the handles join the hit area even where they stick out past the object.
    if (isSelected()) {
        for (int handle = 0; handle < 8; ++handle)
            path.addRect(handleRect(handle));
    }
    return path;
}

void DesignerObjectItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
                               QWidget *widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    const QRectF r(QPointF(0, 0), m_size);
    ReportObject shown = m_object;
    // The painter draws the live dragged size, converted back to millimetres, rather than the
    // stored one.
    shown.geometry.setSize(QSizeF(toMm(m_size.width()), toMm(m_size.height())));

    painter->save();
    // Hidden objects are drawn at 35% opacity; save and restore keep that from the outline and
    // handles.
    if (!m_object.visible)
        painter->setOpacity(0.35);
    DesignerPainter::paintObject(*painter, shown,
                                 designerScene() ? designerScene()->reportData() : nullptr);
    painter->restore();

    const bool outlined = m_object.kind == ObjectKind::Text || m_object.kind == ObjectKind::Field ||
                          m_object.kind == ObjectKind::Barcode;
    // Unselected text, field and barcode objects without a full frame get a faint dotted outline.
    if (outlined && m_object.frame != FrameAll && !isSelected()) {
        // Where an unframed object ends, faintly: it does not print.
        painter->setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 0, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
    }
    if (isSelected()) {
        painter->setPen(QPen(SelectionColor, 0, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
        painter->setPen(QPen(SelectionColor, 0));
        painter->setBrush(Qt::white);
        for (int handle = 0; handle < 8; ++handle)
            painter->drawRect(handleRect(handle));
    }
}

QVariant DesignerObjectItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // User moves snap on both axes; positions set while m_placing is true go through unchanged.
    if (change == ItemPositionChange && !m_placing && designerScene()) {
        const QPointF p = value.toPointF();
        return QPointF(designerScene()->snapPx(p.x()), designerScene()->snapPx(p.y()));
    }
    if (change == ItemSelectedHasChanged)
        prepareGeometryChange(); // the handles join the shape
    return QGraphicsItem::itemChange(change, value);
}

void DesignerObjectItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    // Indexed by handle number: corners get diagonal cursors, side midpoints vertical or
    // horizontal ones.
    static constexpr Qt::CursorShape cursors[] = {
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    const int handle = handleAt(event->pos());
    setCursor(handle >= 0 ? cursors[handle] : Qt::SizeAllCursor);
    QGraphicsItem::hoverMoveEvent(event);
}

void DesignerObjectItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const int handle = event->button() == Qt::LeftButton ? handleAt(event->pos()) : -1;
    // Ctrl or Shift on a handle goes to the base handler, so the press changes the selection
    // instead of resizing.
    if (handle >= 0 && !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
        m_handle = handle;
        m_pressRect = rectPx();
        m_pressScene = event->scenePos();
        event->accept();
        return;
    }
    QGraphicsItem::mousePressEvent(event);
}

void DesignerObjectItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_handle < 0) {
        QGraphicsItem::mouseMoveEvent(event);
        return;
    }
    // Each handle moves only its edges (left 0, 6, 7; right 2 to 4; top 0 to 2; bottom 4 to 6) by
    // the scene distance from the press; snapping applies to the edge position, and an edge cannot
    // pass the opposite one. Handle 4 on a 40 by 20 rect at (10, 10), dragged by (5, 3), gives
    // right 55 and bottom 33 before snapping.
    const QPointF d = event->scenePos() - m_pressScene;
    const DesignerScene *s = designerScene();
    auto snap = [s](double v) { return s ? s->snapPx(v) : v; };
    QRectF r = m_pressRect;
    if (m_handle == 0 || m_handle == 6 || m_handle == 7)
        r.setLeft(std::min(snap(r.left() + d.x()), r.right()));
    if (m_handle >= 2 && m_handle <= 4)
        r.setRight(std::max(snap(r.right() + d.x()), r.left()));
    if (m_handle <= 2)
        r.setTop(std::min(snap(r.top() + d.y()), r.bottom()));
    if (m_handle >= 4 && m_handle <= 6)
        r.setBottom(std::max(snap(r.bottom() + d.y()), r.top()));
    resizeTo(r);
}

void DesignerObjectItem::resizeTo(const QRectF &rect)
{
    prepareGeometryChange();
    // Positioning under m_placing skips itemChange's snapping, so an untouched left or top edge
    // stays exactly where it was.
    m_placing = true;
    setPos(rect.topLeft());
    m_placing = false;
    m_size = rect.size();
    update();
}

void DesignerObjectItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // Ends the handle drag; the base handler is skipped because the press was taken here.
    if (m_handle >= 0) {
        m_handle = -1;
        event->accept();
        return;
    }
    QGraphicsItem::mouseReleaseEvent(event);
}

void DesignerObjectItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    // The scene activates the object before the base double-click handling.
    if (designerScene())
        designerScene()->activate(this);
    QGraphicsItem::mouseDoubleClickEvent(event);
}
