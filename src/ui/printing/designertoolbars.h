#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QToolBar;
class TfrmReportDesigner;

// The report designer's three toolbars (常用, 对象, 格式): their actions, named for tests and
// shortcuts ("save" is actSave, a child of the designer), and the format bar, which follows
// the selection.
class DesignerToolbars : public QObject
{
    Q_OBJECT

public:
    explicit DesignerToolbars(TfrmReportDesigner &designer);

    const QList<QToolBar *> &bars() const { return m_bars; }
    QAction *action(const QString &name) const { return m_actions.value(name); }
    // The actions that need a selection, and the format of the first selected object.
    void refresh();

private:
    QAction *makeAction(QToolBar *bar, const QString &name, const QString &text, const QString &tip,
                        const std::function<void()> &run, bool checkable = false);

    TfrmReportDesigner &m_designer;
    QList<QToolBar *> m_bars;
    QHash<QString, QAction *> m_actions;
    QComboBox *m_fontFamily = nullptr;
    QComboBox *m_fontSize = nullptr;
    QComboBox *m_zoom = nullptr;
};
