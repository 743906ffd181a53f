#pragma once

#include "report/reporttemplate.h"

#include <QGraphicsItem>

class DesignerScene;

// An object or band of the template by position: the band's index and the object's index in
// the band's list (-1 for the band itself).
struct DesignerRef
{
    int band = -1;
    int object = -1;

    bool isBand() const { return object < 0; }
    auto operator<=>(const DesignerRef &) const = default;
};

// A band: a caption strip above its body, which is as wide as the printable page and as high
// as the band. The caption selects the band; the strip under the body drags the band's height.
// The body is left to the objects and the rubber band, so the operator can draw a selection in
// it.
class DesignerBandItem : public QGraphicsItem
{
public:
    enum
    {
        Type = UserType + 0x4d01
    };
    static constexpr double CaptionHeight = 18; // scene units
    static constexpr double Gap = 7;            // between a band's body and the next caption

    DesignerBandItem(int index, const ReportBand &band, double widthPx);

    int type() const override { return Type; }
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    const ReportBand &band() const { return m_band; }
    void setBand(const ReportBand &band, double widthPx);

    double heightPx() const { return m_height; }
    // The height the operator dragged differs from the band's.
    bool isEdited() const;
    QRectF bodyRect() const { return QRectF(0, 0, m_width, m_height); }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    DesignerScene *designerScene() const;
    bool onEdge(const QPointF &p) const;

    int m_index;
    ReportBand m_band; // without its objects
    double m_width;
    double m_height;
    bool m_resizing = false;
    double m_pressHeight = 0;
    double m_pressY = 0;
};

// An object of a band, drawn by the report renderer. Movable with the mouse; when selected,
// eight handles resize it. Position and size stay in the item until the scene's owner reads
// them at the end of a drag (DesignerScene::editedReport).
class DesignerObjectItem : public QGraphicsItem
{
public:
    enum
    {
        Type = UserType + 0x4d02
    };

    DesignerObjectItem(const DesignerRef &ref, const ReportObject &object, QGraphicsItem *parent);

    int type() const override { return Type; }
    DesignerRef ref() const { return m_ref; }
    void setRef(const DesignerRef &ref) { m_ref = ref; }
    const ReportObject &object() const { return m_object; }
    void setObject(const ReportObject &object);

    // Position and size in scene units, relative to the band it was made in.
    QRectF rectPx() const { return QRectF(pos(), m_size); }
    // The operator has moved or resized it.
    bool isEdited() const;
    // The handle under a point of the item, -1 if none: 0 top-left, then clockwise.
    int handleAt(const QPointF &p) const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    DesignerScene *designerScene() const;
    double handleSize() const;
    QRectF handleRect(int handle) const;
    void resizeTo(const QRectF &rect);

    DesignerRef m_ref;
    ReportObject m_object;
    QSizeF m_size;
    int m_handle = -1;
    QRectF m_pressRect;
    QPointF m_pressScene;
    bool m_placing = false; // positioned by the program: no snapping
};
