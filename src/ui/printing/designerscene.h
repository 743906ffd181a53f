#pragma once

#include "designeritems.h"
#include "report/reporttemplate.h"

#include <QGraphicsScene>
#include <QList>

class ReportData;

// The page of the report designer: the paper with the bands stacked on it, captions between
// them, and the objects on the bands. The scene shows a template and lets the operator drag;
// the template itself belongs to the designer, which reads the result of a drag with
// editedReport() and puts it on its undo stack.
class DesignerScene : public QGraphicsScene
{
    Q_OBJECT

public:
    // Objects dropped from the insert list carry this format.
    static const QString InsertMimeType;

    explicit DesignerScene(QObject *parent = nullptr);

    // The data the report will print (may be null): the columns of automatic tables.
    void setReportData(const ReportData *data) { m_data = data; }
    const ReportData *reportData() const { return m_data; }

    // Shows `report`. Items are kept when the bands and objects are the same in number, so a
    // drag in progress is never pulled from under the mouse; otherwise they are made anew.
    void showReport(const ReportTemplate &report);
    // Stacks the bands again after one has changed height.
    void layoutBands();

    int bandCount() const { return int(m_bands.size()); }
    DesignerBandItem *bandItem(int band) const;
    DesignerObjectItem *objectItem(const DesignerRef &ref) const;
    QList<DesignerObjectItem *> objectItems() const;
    // The band whose caption or body holds the point, -1 for none; with `nearest` the band
    // closest to it.
    int bandAt(const QPointF &scenePos, bool nearest = false) const;

    QList<DesignerRef> selection() const;
    void setSelection(const QList<DesignerRef> &refs);

    // `report` with the positions, sizes and band heights the operator dragged. Objects
    // dropped on another band move to it; `selection` follows them. False when nothing changed.
    bool editedReport(const ReportTemplate &report, ReportTemplate *out,
                      QList<DesignerRef> *selection) const;

    bool snapToGrid() const { return m_snap; }
    void setSnapToGrid(bool snap) { m_snap = snap; }
    static constexpr double GridMm = 0.5;
    // A length in scene units on the grid, when snapping.
    double snapPx(double px) const;

    // The zoom of the view, so handles keep their size on the screen.
    double viewScale() const { return m_viewScale; }
    void setViewScale(double scale);

    // Where the operator last clicked on a band: the place for the next inserted object.
    int insertBand() const { return m_insertBand; }
    QPointF insertPos() const { return m_insertPos; } // millimetres in the band
    void setInsertPoint(int band, const QPointF &posMm);

    // Called by an object item that was double-clicked.
    void activate(const DesignerObjectItem *item) { emit objectActivated(item->ref()); }

signals:
    // A drag of objects, handles or a band edge has ended.
    void geometryEdited();
    void objectActivated(const DesignerRef &ref);
    // Something from the insert list was dropped on a band at posMm.
    void insertDropped(const QByteArray &payload, int band, const QPointF &posMm);

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;

private:
    void rebuild(const ReportTemplate &report);
    double bandWidthPx() const;
    QRectF sheetRect() const { return QRectF(0, 0, m_sheetWidth, m_sheetHeight); }
    QPointF bandPos(int band, const QPointF &scenePos) const; // millimetres

    const ReportData *m_data = nullptr;
    ReportPage m_page;
    QList<DesignerBandItem *> m_bands;
    QList<QList<DesignerObjectItem *>> m_objects;
    double m_sheetWidth = 0;
    double m_sheetHeight = 0;
    bool m_snap = true;
    double m_viewScale = 1;
    int m_insertBand = -1;
    QPointF m_insertPos;
    int m_pressedBand = -1; // the empty body of this band was pressed
};
