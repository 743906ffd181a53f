/*
 * Replays the stored template and selection through the designer's apply(): the before state on
 * undo, the after state on redo.
 */
#include "designersnapshot.h"

#include "tfrmreportdesigner.h"

void DesignerSnapshot::undo()
{
    m_designer->apply(m_before, m_selectionBefore);
}

void DesignerSnapshot::redo()
{
    m_designer->apply(m_after, m_selectionAfter);
}
