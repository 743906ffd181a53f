#pragma once

#include "designeritems.h"
#include "designerproperties.h"
#include "report/reporttemplate.h"

#include <QDialog>
#include <QHash>
#include <functional>

class DesignerFieldTree;
class DesignerToolbars;
class DesignerScene;
class QAction;
class QComboBox;
class QGraphicsView;
class QLabel;
class QToolBar;
class QUndoStack;
class ReportData;
struct DesignerInsert;

// The report designer: the template of one print kind on a page where bands are strips and
// objects are dragged, resized and aligned; fields and variables come from a list of what the
// print binds, so nobody has to type an expression. Every change is one step of undo, and
// "保存" writes the template file the next print loads.
class TfrmReportDesigner : public QDialog
{
    Q_OBJECT

public:
    // Loads the template at `templatePath`; a file that does not exist yet starts a new
    // template. A file that cannot be read is reported to the operator and left alone:
    // isLoaded() is false and nothing can be saved over it. `data` (not owned, may be null)
    // fills the insert list with the data sets' columns and the variables.
    TfrmReportDesigner(const QString &templatePath, const ReportData *data,
                       QWidget *parent = nullptr);
    ~TfrmReportDesigner() override;

    // Opens the designer on a template and waits until the operator closes it. False when the
    // template could not be read (the operator has been told why).
    static bool design(const QString &templatePath, const ReportData *data,
                       QWidget *parent = nullptr);

    bool isLoaded() const { return m_loaded; }
    bool isModified() const;
    QString templatePath() const { return m_path; }
    const ReportTemplate &report() const { return m_report; }

    // Writes the template file; a failure is shown to the operator.
    bool save();

    // The same steps as the toolbar's, for the window's own buttons and for tests.
    void insert(const DesignerInsert &insert, int band = -1, QPointF posMm = QPointF(-1, -1));
    void insertObject(ObjectKind kind);
    void setPage(const ReportPage &page);
    void addBand(BandKind kind);
    void deleteSelection();
    void alignSelection(Qt::Alignment edge);
    void moveSelection(double dxMm, double dyMm);
    void resizeSelection(double dwMm, double dhMm);

    QList<DesignerRef> selection() const;
    void select(const QList<DesignerRef> &refs);
    // The object of that name, or an invalid reference.
    DesignerRef findObject(const QString &name) const;

    DesignerScene *scene() const { return m_scene; }
    QGraphicsView *view() const { return m_view; }
    QUndoStack *undoStack() const { return m_undo; }
    DesignerFieldTree *fieldTree() const { return m_fields; }
    DesignerProperties *properties() const { return m_properties; }
    QAction *action(const QString &name) const;

public slots:
    void reject() override;

private:
    friend class DesignerSnapshot;
    friend class DesignerToolbars;

    void buildWindow();
    // Puts a new state of the template on the undo stack; commands with the same non-empty
    // key in a row merge into one step.
    void change(const QString &what, const ReportTemplate &after,
                const QList<DesignerRef> &selectionAfter, const QString &mergeKey = QString());
    void apply(const ReportTemplate &report, const QList<DesignerRef> &selection);
    void editObjects(const QString &what, const QString &key,
                     const DesignerProperties::ObjectEdit &edit);
    void editBands(const QString &what, const QString &key,
                   const DesignerProperties::BandEdit &edit);
    QList<DesignerRef> selectedObjects() const;
    const ReportObject *firstSelectedObject() const;
    void geometryEdited();
    void selectionChanged();
    void refreshStatus();
    void updateTitle();
    int targetBand(const DesignerInsert *insert) const;
    void addObject(ReportObject object, int band, QPointF pos, const QString &what,
                   const DesignerInsert *hint = nullptr);
    bool loadImage(QByteArray *png, QSize *size);
    void insertIntoText(const DesignerInsert &insert);
    void copySelection();
    void cutSelection();
    void paste();
    void pageSetup();
    void toggleVisible();
    void toggleFrame(int side);
    void setZoom(int percent);
    bool confirmClose();

    QString m_path;
    const ReportData *m_data;
    ReportTemplate m_report;
    bool m_loaded = false;
    bool m_applying = false;
    QList<ReportObject> m_clipboard;

    QUndoStack *m_undo = nullptr;
    DesignerScene *m_scene = nullptr;
    QGraphicsView *m_view = nullptr;
    DesignerFieldTree *m_fields = nullptr;
    DesignerProperties *m_properties = nullptr;
    DesignerToolbars *m_toolbars = nullptr;
    QLabel *m_status = nullptr;
};
