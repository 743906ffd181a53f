#pragma once

#include "designeritems.h"
#include "report/reporttemplate.h"

#include <QList>
#include <QUndoCommand>

class TfrmReportDesigner;

// One step of undo: the whole template before and after, with the selection of each. A
// template is a few kilobytes of implicitly shared lists, so whole copies stay cheap and no
// change can be undone half.
class DesignerSnapshot : public QUndoCommand
{
public:
    DesignerSnapshot(TfrmReportDesigner *designer, const QString &text,
                     const ReportTemplate &before, const QList<DesignerRef> &selectionBefore,
                     const ReportTemplate &after, const QList<DesignerRef> &selectionAfter,
                     const QString &mergeKey)
        : QUndoCommand(text), m_designer(designer), m_before(before),
          m_selectionBefore(selectionBefore), m_after(after), m_selectionAfter(selectionAfter),
          m_key(mergeKey)
    {
    }

    int id() const override { return m_key.isEmpty() ? -1 : 0x4d52; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *o = static_cast<const DesignerSnapshot *>(other);
        if (o->m_key != m_key)
            return false;
        m_after = o->m_after;
        m_selectionAfter = o->m_selectionAfter;
        return true;
    }
    void undo() override;
    void redo() override;

private:
    TfrmReportDesigner *m_designer;
    ReportTemplate m_before;
    QList<DesignerRef> m_selectionBefore;
    ReportTemplate m_after;
    QList<DesignerRef> m_selectionAfter;
    QString m_key;
};
