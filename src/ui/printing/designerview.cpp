/*
 * Keyboard and context-menu handling for the designer's page view. Arrow keys move or resize the
 * selection through the designer, Delete deletes, and copy, cut and paste run the designer's named
 * actions. Other keys go to QGraphicsView. The context menu offers the same designer actions.
 */
#include "designerview.h"

#include "designerscene.h"
#include "tfrmreportdesigner.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGraphicsItem>
#include <QKeyEvent>
#include <QMenu>

void DesignerView::keyPressEvent(QKeyEvent *event)
{

    const double step = event->modifiers() & Qt::ControlModifier ? 0.1 : DesignerScene::GridMm;
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    // Delete goes to the designer even when nothing is selected.
    case Qt::Key_Delete:
        m_designer->deleteSelection();
        return;
    default:
        break;
    }
    // Arrows with an empty selection fall through to the base view.
    if ((dx != 0 || dy != 0) && !m_designer->selection().isEmpty()) {
        if (event->modifiers() & Qt::ShiftModifier)
            m_designer->resizeSelection(dx, dy);
        else
            m_designer->moveSelection(dx, dy);
        return;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Paste)) {
        const QString name = event->matches(QKeySequence::Copy)  ? QStringLiteral("copy")
                             : event->matches(QKeySequence::Cut) ? QStringLiteral("cut")
                                                                 : QStringLiteral("paste");
        // Triggering the action rather than calling the designer directly means a disabled action,
        // such as cut with no object selected, does nothing.
        m_designer->action(name)->trigger();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

// The commands for what is under the mouse; an object not yet selected becomes the
// selection, as a left click would make it.
void DesignerView::contextMenuEvent(QContextMenuEvent *event)
{
    QGraphicsItem *item = itemAt(event->pos());
    // Right-clicking a non-selectable item or empty space keeps the current selection.
    if (item && !item->isSelected() && (item->flags() & QGraphicsItem::ItemIsSelectable)) {
        scene()->clearSelection();
        item->setSelected(true);
    }
    QMenu menu(this);
    // These are the toolbars' own actions, so their enabled states follow refresh.
    for (const char *name : {"cut", "copy", "paste", "delete"})
        menu.addAction(m_designer->action(QString::fromLatin1(name)));
    menu.addSeparator();
    for (const char *name : {"alignLeft", "alignRight", "alignTop", "alignBottom"})
        menu.addAction(m_designer->action(QString::fromLatin1(name)));
    menu.addSeparator();
    menu.addAction(m_designer->action(QStringLiteral("visible")));
    // exec blocks until the menu closes.
    menu.exec(event->globalPos());
}
