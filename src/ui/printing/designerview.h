#pragma once

#include <QGraphicsView>

class TfrmReportDesigner;

// Arrow keys move the selection a grid step (Ctrl: a tenth of a millimetre), with Shift they
// resize it; Delete removes it. Only while the page has the focus, so text boxes keep their
// keys.
class DesignerView : public QGraphicsView
{
public:
    DesignerView(QGraphicsScene *scene, TfrmReportDesigner *designer, QWidget *parent)
        : QGraphicsView(scene, parent), m_designer(designer)
    {
    }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    TfrmReportDesigner *m_designer;
};
