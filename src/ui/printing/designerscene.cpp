/*
 * Keeps a graphics scene in step with a report template. showReport() either updates the existing
 * band and object items in place or rebuilds them, then layoutBands() stacks the bands down the
 * sheet, each below its caption. m_objects mirrors the template's band-by-object indices, so a
 * DesignerRef maps straight to an item. A mouse press records the insert point and any pressed
 * empty band; the release selects that band and emits geometryEdited(), after which editedReport()
 * turns the dragged pixel geometry into millimetres and moves objects whose centre lies over
 * another band. Drops in the insert format become insertDropped() with a band and a millimetre
 * position.
 */
#include "designerscene.h"

#include "designerpainter.h"

#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMap>
#include <QMimeData>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

using DesignerPainter::toMm;
using DesignerPainter::toPx;

const QString DesignerScene::InsertMimeType = QStringLiteral("application/x-mirelo-report-insert");

namespace {

constexpr double Desk = 24; // grey around the paper, scene units

// Rounds to hundredths of a millimetre, e.g. 12.3456 becomes 12.35, so drags do not leave long
// fractions in the template.
double roundMm(double mm)
{
    return std::round(mm * 100) / 100;
}

QRectF roundRect(const QRectF &r)
{
    return QRectF(roundMm(r.x()), roundMm(r.y()), roundMm(r.width()), roundMm(r.height()));
}

} // namespace

DesignerScene::DesignerScene(QObject *parent) : QGraphicsScene(parent) {}

double DesignerScene::bandWidthPx() const
{
    // Label sheets lay bands out one label wide; otherwise the width between the margins is used,
    // kept at least 1 mm so a page narrower than its margins still gets a band.
    if (m_page.labels)
        return toPx(m_page.label.width);
    return toPx(std::max(1.0, m_page.pageWidth() - m_page.leftMargin - m_page.rightMargin));
}

void DesignerScene::showReport(const ReportTemplate &report)
{
    m_page = report.page;
    // Items can be reused only when every band holds the same number of objects as its item list;
    // any difference in count rebuilds everything.
    bool same = m_bands.size() == report.bands.size();
    for (qsizetype b = 0; same && b < report.bands.size(); ++b)
        same = m_objects.at(b).size() == report.bands.at(b).objects.size();
    if (!same) {
        rebuild(report);
    } else {
        const double width = bandWidthPx();
        for (qsizetype b = 0; b < report.bands.size(); ++b) {
            const ReportBand &band = report.bands.at(b);
            m_bands.at(b)->setBand(band, width);
            for (qsizetype i = 0; i < band.objects.size(); ++i) {
                DesignerObjectItem *item = m_objects.at(b).at(i);
                item->setRef({int(b), int(i)});
                item->setObject(band.objects.at(i));
            }
        }
    }
    // A rebuild may leave fewer bands than the stored insert band, so -1 then means no insert
    // point.
    if (m_insertBand >= bandCount())
        m_insertBand = -1;
    layoutBands();
}

void DesignerScene::rebuild(const ReportTemplate &report)
{
    {
        // The selection goes with the items; whoever shows the template sets it again.
        const QSignalBlocker blocker(this);
        // clear() deletes every item, so m_bands and m_objects hold dangling pointers until they
        // are emptied just below.
        clear();
    }
    m_bands.clear();
    m_objects.clear();
    const double width = bandWidthPx();
    for (qsizetype b = 0; b < report.bands.size(); ++b) {
        const ReportBand &band = report.bands.at(b);
        auto *bandItem = new DesignerBandItem(int(b), band, width);
        addItem(bandItem);
        m_bands.append(bandItem);
        QList<DesignerObjectItem *> objects;
        for (qsizetype i = 0; i < band.objects.size(); ++i)
            objects.append(new DesignerObjectItem({int(b), int(i)}, band.objects.at(i), bandItem));
        m_objects.append(objects);
    }
}

void DesignerScene::layoutBands()
{
    // Each band sits below its caption strip: the first band's top is the top margin plus
    // CaptionHeight, and the next caption starts the band's height plus Gap lower.
    double y = toPx(m_page.topMargin);
    const double x = toPx(m_page.leftMargin);
    for (DesignerBandItem *band : std::as_const(m_bands)) {
        y += DesignerBandItem::CaptionHeight;
        band->setPos(x, y);
        y += band->heightPx() + DesignerBandItem::Gap;
    }
    m_sheetWidth = toPx(m_page.pageWidth());
    const double content = y + toPx(m_page.bottomMargin);
    // Roll paper ends where the content ends; a cut sheet is at least one page high but grows when
    // the bands need more.
    m_sheetHeight = m_page.rollPaper ? content : std::max(toPx(m_page.pageHeight()), content);
    // Desk units are added on every side so grey shows around the paper.
    setSceneRect(sheetRect().adjusted(-Desk, -Desk, Desk, Desk));
    update();
}

DesignerBandItem *DesignerScene::bandItem(int band) const
{
    return band >= 0 && band < m_bands.size() ? m_bands.at(band) : nullptr;
}

DesignerObjectItem *DesignerScene::objectItem(const DesignerRef &ref) const
{
    if (ref.band < 0 || ref.band >= m_objects.size())
        return nullptr;
    const QList<DesignerObjectItem *> &objects = m_objects.at(ref.band);
    return ref.object >= 0 && ref.object < objects.size() ? objects.at(ref.object) : nullptr;
}

QList<DesignerObjectItem *> DesignerScene::objectItems() const
{
    QList<DesignerObjectItem *> all;
    for (const QList<DesignerObjectItem *> &objects : m_objects)
        all += objects;
    return all;
}

int DesignerScene::bandAt(const QPointF &scenePos, bool nearest) const
{
    for (qsizetype b = 0; b < m_bands.size(); ++b) {
        const DesignerBandItem *band = m_bands.at(b);
        // A band's hit area runs from the top of its caption to the bottom of its body; with
        // nearest it also takes the gap below, so points between bands belong to the band above.
        const double top = band->y() - DesignerBandItem::CaptionHeight;
        const double bottom = band->y() + band->heightPx();
        if (scenePos.y() >= top && scenePos.y() < bottom + (nearest ? DesignerBandItem::Gap : 0))
            return int(b);
    }
    if (!nearest || m_bands.isEmpty())
        return -1;
    // Beyond all bands, nearest picks the first band for points above it and the last band for
    // points below; x is never looked at.
    return scenePos.y() < m_bands.first()->y() ? 0 : int(m_bands.size()) - 1;
}

QPointF DesignerScene::bandPos(int band, const QPointF &scenePos) const
{
    // The band must be a valid index. A negative y is clamped to 0, so a point on the caption
    // lands on the band's top edge.
    const QPointF p = scenePos - m_bands.at(band)->pos();
    return QPointF(toMm(snapPx(p.x())), toMm(snapPx(std::max(0.0, p.y()))));
}

QList<DesignerRef> DesignerScene::selection() const
{
    QList<DesignerRef> refs;
    const QList<QGraphicsItem *> items = selectedItems();
    for (QGraphicsItem *item : items) {
        if (auto *o = qgraphicsitem_cast<DesignerObjectItem *>(item))
            refs.append(o->ref());
        else if (auto *b = qgraphicsitem_cast<DesignerBandItem *>(item))
            refs.append({b->index(), -1});
    }
    // Sorting by DesignerRef's ordering makes the result independent of Qt's selection order; band
    // refs carry object -1.
    std::sort(refs.begin(), refs.end());
    return refs;
}

void DesignerScene::setSelection(const QList<DesignerRef> &refs)
{
    {
        // One signal for the whole change.
        const QSignalBlocker blocker(this);
        clearSelection();
        // Refs that match no item are skipped.
        for (const DesignerRef &ref : refs) {
            if (ref.isBand()) {
                if (DesignerBandItem *band = bandItem(ref.band))
                    band->setSelected(true);
            } else if (DesignerObjectItem *item = objectItem(ref)) {
                item->setSelected(true);
            }
        }
    }
    emit selectionChanged();
}

bool DesignerScene::editedReport(const ReportTemplate &report, ReportTemplate *out,
                                 QList<DesignerRef> *selection) const
{
    *out = report;
    bool changed = false;
    // A band count that differs from the items means the scene shows another template; nothing is
    // read back, and out stays a plain copy of report.
    if (m_bands.size() != report.bands.size())
        return false;
    for (qsizetype b = 0; b < m_bands.size(); ++b) {
        // Only bands the operator resized are written, with their heights rounded to hundredths of
        // a millimetre.
        if (m_bands.at(b)->isEdited()) {
            out->bands[b].height = roundMm(toMm(m_bands.at(b)->heightPx()));
            changed = true;
        }
    }

    struct Move
    {
        DesignerRef from;
        int to;
    };
    QList<Move> moves;
    for (qsizetype b = 0; b < m_objects.size(); ++b) {
        for (qsizetype i = 0; i < m_objects.at(b).size(); ++i) {
            const DesignerObjectItem *item = m_objects.at(b).at(i);
            // Items beyond the template's object count are skipped, so an item cannot write past
            // the list.
            if (!item->isEdited() || i >= out->bands.at(b).objects.size())
                continue;
            changed = true;
            QRectF r = item->rectPx();
            // The target is the band under the centre of the object's rectangle in scene
            // coordinates; nearest makes a centre in a gap or beyond the bands still pick one.
            const int target =
                bandAt(item->mapToScene(QRectF(QPointF(0, 0), r.size()).center()), true);
            QRectF geometry =
                roundRect(QRectF(toMm(r.x()), toMm(r.y()), toMm(r.width()), toMm(r.height())));
            if (target >= 0 && target != b) {
                // The object keeps its place on the page: y is shifted by the difference of the
                // two band tops, e.g. old band at 50, target at 150 and y 120 give 20, and that
                // value is then snapped.
                r.translate(0, m_bands.at(b)->y() - m_bands.at(target)->y());
                geometry.moveTop(roundMm(toMm(snapPx(r.y()))));
                moves.append({{int(b), int(i)}, target});
            }
            // The geometry is written at the old index first; the move to the new band happens
            // below, once every edit has been read.
            out->bands[b].objects[i].geometry = geometry;
        }
    }
    if (!changed)
        return false;

    // Objects that change band go to the end of their new band's list.
    QList<DesignerRef> current = this->selection();
    QMap<DesignerRef, DesignerRef> renamed;
    QList<ReportObject> moved;
    // Taking objects out in reverse keeps the earlier indices of the same band valid, and prepend
    // leaves moved in the same order as moves.
    for (qsizetype m = moves.size() - 1; m >= 0; --m) {
        const DesignerRef from = moves.at(m).from;
        moved.prepend(out->bands[from.band].objects.takeAt(from.object));
    }
    // Objects that stay are renumbered to close the gaps: in a band of four whose object 1 moved,
    // objects 0, 2 and 3 become 0, 1 and 2.
    for (qsizetype b = 0; b < m_objects.size(); ++b) {
        int next = 0;
        for (qsizetype i = 0; i < m_objects.at(b).size(); ++i) {
            const bool gone = std::any_of(moves.cbegin(), moves.cend(), [&](const Move &m) {
                return m.from == DesignerRef{int(b), int(i)};
            });
            if (!gone)
                renamed.insert({int(b), int(i)}, {int(b), next++});
        }
    }
    for (qsizetype m = 0; m < moves.size(); ++m) {
        QList<ReportObject> &objects = out->bands[moves.at(m).to].objects;
        // Each moved object is appended, so its new index is the target's size before the append;
        // several objects moving into one band take consecutive indices in move order.
        renamed.insert(moves.at(m).from, {moves.at(m).to, int(objects.size())});
        objects.append(moved.at(m));
    }
    selection->clear();
    for (const DesignerRef &ref : std::as_const(current))
        selection->append(ref.isBand() ? ref : renamed.value(ref, ref));
    return true;
}

double DesignerScene::snapPx(double px) const
{
    // With snapping off, values pass through unchanged; otherwise they round to the nearest
    // multiple of GridMm in pixels, e.g. 3.4 grid steps become 3.
    if (!m_snap)
        return px;
    const double grid = toPx(GridMm);
    return std::round(px / grid) * grid;
}

void DesignerScene::setViewScale(double scale)
{
    // A scale of zero or below falls back to 1; the object items are repainted so they draw at the
    // new scale.
    m_viewScale = scale > 0 ? scale : 1;
    for (DesignerObjectItem *item : objectItems())
        item->update();
    update();
}

void DesignerScene::setInsertPoint(int band, const QPointF &posMm)
{
    m_insertBand = band;
    m_insertPos = posMm;
}

void DesignerScene::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, QColor(0x8c, 0x93, 0x9c));
    const QRectF sheet = sheetRect();
    // A darker copy of the sheet, offset by 3 scene units, shows as its shadow.
    painter->fillRect(sheet.translated(3, 3), QColor(0x5a, 0x60, 0x68));
    painter->fillRect(sheet, Qt::white);
    // The margins, where nothing prints.
    const QRectF printable = sheet.adjusted(toPx(m_page.leftMargin), toPx(m_page.topMargin),
                                            -toPx(m_page.rightMargin), -toPx(m_page.bottomMargin));
    painter->setPen(QPen(QColor(0xc0, 0xc8, 0xd0), 0, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(printable);
}

void DesignerScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The base handler runs first, so the items get the press before the band is checked;
    // m_pressedBand is reset on every press.
    QGraphicsScene::mousePressEvent(event);
    m_pressedBand = -1;
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    const int band = bandAt(event->scenePos());
    QGraphicsItem *hit = nullptr;
    const QList<QGraphicsItem *> hits =
        items(event->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform());
    if (!hits.isEmpty())
        hit = hits.first();
    // A click on an object moves only the insert band to that object's band and keeps the last
    // insert position.
    if (auto *object = qgraphicsitem_cast<DesignerObjectItem *>(hit)) {
        m_insertBand = object->ref().band;
        return;
    }
    if (band < 0)
        return;
    setInsertPoint(band, bandPos(band, event->scenePos()));
    // Only a plain left click with no item at all under the point arms band selection; Ctrl-clicks
    // and right clicks only set the insert point.
    if (!hit && event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ControlModifier))
        m_pressedBand = band;
}

void DesignerScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // A click on the empty body of a band selects the band. The view starts a rubber band on
    // such a press and clears the selection, so the band is selected here, once it is clear
    // the mouse did not draw one.
    const int band = std::exchange(m_pressedBand, -1);
    // Scaling by the view's zoom measures the 4-pixel limit on screen: at zoom 2 a move of 3 scene
    // units counts as 6 and is a drag.
    const QPointF moved = event->scenePos() - event->buttonDownScenePos(Qt::LeftButton);
    if (band >= 0 && band < m_bands.size() && selectedItems().isEmpty() &&
        moved.manhattanLength() * m_viewScale < 4)
        m_bands.at(band)->setSelected(true);
    // The signal is sent on every left release, drag or not; editedReport() returns false when
    // nothing changed.
    emit geometryEdited();
}

// Entries of the insert list are copied, never moved out of the list.
void DesignerScene::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    event->setDropAction(Qt::CopyAction);
    event->setAccepted(event->mimeData()->hasFormat(InsertMimeType));
}

void DesignerScene::dragMoveEvent(QGraphicsSceneDragDropEvent *event)
{
    event->setDropAction(Qt::CopyAction);
    // With nearest a band is found unless the report has none, so only drops on a report without
    // bands are refused here.
    event->setAccepted(event->mimeData()->hasFormat(InsertMimeType) &&
                       bandAt(event->scenePos(), true) >= 0);
}

void DesignerScene::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    const int band = bandAt(event->scenePos(), true);
    if (!event->mimeData()->hasFormat(InsertMimeType) || band < 0) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Because the nearest band is used, a drop in a gap or a margin goes to the closest band, with
    // y clamped at its top.
    emit insertDropped(event->mimeData()->data(InsertMimeType), band,
                       bandPos(band, event->scenePos()));
}
