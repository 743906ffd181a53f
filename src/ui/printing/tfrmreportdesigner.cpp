/*
 * Implements the report template designer window. The constructor loads the template file, or
 * builds a new template when no file exists, and disables every direct child widget when loading
 * fails. The template in m_report is what the scene draws from. Every edit, from the properties
 * panel, the field tree, a drop or a geometry change in the scene, makes a changed copy and passes
 * it to change. change pushes a DesignerSnapshot holding the before and after templates and
 * selections onto the undo stack. apply replaces m_report with a given template and redraws the
 * scene, and the window title follows the stack's clean state.
 */
#include "tfrmreportdesigner.h"

#include "designerfieldtree.h"
#include "designersnapshot.h"
#include "designertemplate.h"
#include "designertoolbars.h"
#include "designerview.h"
#include "designerpainter.h"
#include "designerscene.h"
#include "report/reportdata.h"
#include "report/templatexml.h"
#include "ui/common/prompter.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <cmath>

using DesignerPainter::toMm;


namespace {


} // namespace

TfrmReportDesigner::TfrmReportDesigner(const QString &templatePath, const ReportData *data,
                                       QWidget *parent)
    : QDialog(parent), m_path(templatePath), m_data(data)
{
    setObjectName(QStringLiteral("frmReportDesigner"));
    // The dialog gets its own minimize and maximize buttons, since a template page needs room.
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    m_undo = new QUndoStack(this);
    buildWindow();

    const QFileInfo file(templatePath);
    if (file.exists()) {
        QString why;
        ReportTemplate loaded;
        // A file that fails to load leaves m_loaded false, and the file is left untouched.
        if (TemplateXml::loadFile(templatePath, &loaded, &why)) {
            m_report = loaded;
            m_loaded = true;
        } else {
            ShowError(QStringLiteral("报表模板无法打开，模板文件没有改动。\n%1").arg(why));
        }
    } else {
        // A file that does not exist yet starts as a new template named after the file's base
        // name, built from the report data. "sale.xml" gives "sale".
        m_report = DesignerTemplate::newTemplate(file.completeBaseName(), data);
        m_loaded = true;
    }
    // Only the window's direct children are touched: the toolbars, the splitter and the status
    // bar. When the load failed, they are all disabled.
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->setEnabled(m_loaded);

    m_scene->setReportData(data);
    m_properties->setReportData(data);
    m_fields->populate(data, m_report);
    m_scene->showReport(m_report);
    // The stack starts empty, so the loaded template is the clean state and nothing before it can
    // be undone.
    m_undo->clear();
    selectionChanged();
    updateTitle();
}

TfrmReportDesigner::~TfrmReportDesigner()
{
    // The commands refer to this window; they go first.
    m_undo->disconnect(this);
    m_undo->clear();
    // With the scene's signals disconnected, teardown of the scene can no longer call
    // selectionChanged or geometryEdited on a window that is being destroyed.
    m_scene->disconnect(this);
}

bool TfrmReportDesigner::design(const QString &templatePath, const ReportData *data,
                                QWidget *parent)
{
    TfrmReportDesigner designer(templatePath, data, parent);
    // A template that could not be opened returns false without the window ever being shown.
    if (!designer.isLoaded())
        return false;
    designer.exec();
    return true;
}

// Window -----------------------------------------------------------------------------------


void TfrmReportDesigner::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_scene = new DesignerScene(this);
    m_view = new DesignerView(m_scene, this, this);
    m_view->setObjectName(QStringLiteral("gvPage"));
    m_view->setDragMode(QGraphicsView::RubberBandDrag);
    // A rubber band selects every item whose shape it touches, not only those it fully encloses.
    m_view->setRubberBandSelectionMode(Qt::IntersectsItemShape);
    m_view->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    m_view->setAcceptDrops(true);

    m_toolbars = new DesignerToolbars(*this);
    // The toolbars are stacked one above another, above the splitter.
    for (QToolBar *bar : m_toolbars->bars())
        layout->addWidget(bar);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(4, 4, 0, 4);
    auto *caption = new QLabel(QStringLiteral("字段和变量（双击插入，或拖到区域上）"), left);
    caption->setWordWrap(true);
    leftLayout->addWidget(caption);
    m_fields = new DesignerFieldTree(left);
    m_fields->setObjectName(QStringLiteral("tvFields"));
    leftLayout->addWidget(m_fields, 1);
    auto *buttons = new QHBoxLayout;
    auto *btnInsert = new QPushButton(QStringLiteral("插入"), left);
    btnInsert->setObjectName(QStringLiteral("btnInsert"));
    auto *btnIntoText = new QPushButton(QStringLiteral("插入到文本"), left);
    btnIntoText->setObjectName(QStringLiteral("btnInsertIntoText"));
    // Enter in a property box must not press them.
    for (QPushButton *b : {btnInsert, btnIntoText}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    leftLayout->addLayout(buttons);
    splitter->addWidget(left);
    splitter->addWidget(m_view);
    // The properties scroll when the screen is short (1024 x 768), instead of making the
    // window taller than the screen.
    auto *propertiesScroll = new QScrollArea(splitter);
    propertiesScroll->setWidgetResizable(true);
    propertiesScroll->setFrameShape(QFrame::NoFrame);
    propertiesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_properties = new DesignerProperties(propertiesScroll);
    propertiesScroll->setWidget(m_properties);
    propertiesScroll->setMinimumWidth(m_properties->sizeHint().width() + 20);
    splitter->addWidget(propertiesScroll);
    // Only the page view in the middle takes extra width when the window grows.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({230, 760, 270});
    layout->addWidget(splitter, 1);

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(true);
    m_status = new QLabel(status);
    status->addWidget(m_status, 1);
    layout->addWidget(status);

    connect(btnInsert, &QPushButton::clicked, this, [this] {
        // currentInsert is empty when the current tree item cannot be inserted, and then the
        // button does nothing.
        if (const auto insert = m_fields->currentInsert())
            this->insert(*insert);
    });
    connect(btnIntoText, &QPushButton::clicked, this, [this] {
        if (const auto insert = m_fields->currentInsert())
            insertIntoText(*insert);
    });
    connect(m_fields, &DesignerFieldTree::insertRequested, this,
            [this](const DesignerInsert &insert) { this->insert(insert); });
    connect(m_fields, &DesignerFieldTree::insertIntoTextRequested, this,
            &TfrmReportDesigner::insertIntoText);
    connect(m_scene, &DesignerScene::selectionChanged, this, &TfrmReportDesigner::selectionChanged);
    connect(m_scene, &DesignerScene::geometryEdited, this, &TfrmReportDesigner::geometryEdited);
    connect(m_scene, &DesignerScene::objectActivated, this, [this] { m_properties->focusText(); });
    connect(m_scene, &DesignerScene::insertDropped, this,
            [this](const QByteArray &payload, int band, const QPointF &pos) {
                // A dropped payload that does not decode is ignored. Otherwise the insert lands in
                // the band and at the position where it was dropped.
                if (const auto insert = DesignerInsert::decode(payload))
                    this->insert(*insert, band, pos);
            });
    connect(m_properties, &DesignerProperties::objectEdited, this,
            &TfrmReportDesigner::editObjects);
    connect(m_properties, &DesignerProperties::bandEdited, this, &TfrmReportDesigner::editBands);
    connect(m_properties, &DesignerProperties::imageRequested, this, [this] {
        QByteArray png;
        // A single undoable step puts the chosen PNG bytes into every selected object.
        if (loadImage(&png, nullptr))
            editObjects(QStringLiteral("更换图片"), QString(),
                        [png](ReportObject &o) { o.image = png; });
    });
    // The title follows the clean state, so undoing back to the loaded or saved template updates
    // it.
    connect(m_undo, &QUndoStack::cleanChanged, this, &TfrmReportDesigner::updateTitle);

    // As large as a wide screen likes, never larger than the screen it opens on (a shop's
    // 1024 x 768 till screen among them).
    QSize size(1280, 820);
    // On a 1024 x 768 screen, both sides are bounded by the available area, so the window never
    // extends beyond it.
    if (const QScreen *sc = screen())
        size = size.boundedTo(sc->availableGeometry().size());
    resize(size);
}


QAction *TfrmReportDesigner::action(const QString &name) const
{
    // Returns null before the toolbars have been built.
    return m_toolbars ? m_toolbars->action(name) : nullptr;
}

// Changes ----------------------------------------------------------------------------------

void TfrmReportDesigner::change(const QString &what, const ReportTemplate &after,
                                const QList<DesignerRef> &selectionAfter, const QString &mergeKey)
{
    // Nothing is recorded while no template is loaded.
    if (!m_loaded)
        return;
    // An edit that leaves the template equal pushes no undo entry, and the scene is redrawn so the
    // items snap back.
    if (after == m_report) {
        // A drag that came back to where it started: the items show the template again.
        m_scene->showReport(m_report);
        return;
    }
    const QList<DesignerRef> before = selection();
    // The key joins the edit's mergeKey with the selection before the change. Only the same kind
    // of edit on the same selection produces the same key; an empty mergeKey gives an empty key.
    const QString key =
        mergeKey.isEmpty() ? QString() : mergeKey + QLatin1Char(':') + DesignerTemplate::refsKey(before);
    // QUndoStack::push calls the snapshot's redo at once, so the change takes effect through the
    // command and not here.
    m_undo->push(new DesignerSnapshot(this, what, m_report, before, after, selectionAfter, key));
}

void TfrmReportDesigner::apply(const ReportTemplate &report, const QList<DesignerRef> &selection)
{
    // m_applying is true only while the scene rebuilds its items from the template.
    m_applying = true;
    m_report = report;
    m_scene->showReport(report);
    m_applying = false;
    // The selection is set after the redraw, because showReport rebuilds the items it refers to.
    m_scene->setSelection(selection);
    updateTitle();
}

void TfrmReportDesigner::editObjects(const QString &what, const QString &key,
                                     const DesignerProperties::ObjectEdit &edit)
{
    const QList<DesignerRef> refs = selectedObjects();
    if (refs.isEmpty())
        return;
    ReportTemplate after = m_report;
    // The edit runs on a copy of the template, once for each selected object, so all of them
    // change in one snapshot.
    for (const DesignerRef &r : refs)
        edit(after.bands[r.band].objects[r.object]);
    change(what, after, selection(), key);
}

void TfrmReportDesigner::editBands(const QString &what, const QString &key,
                                   const DesignerProperties::BandEdit &edit)
{
    ReportTemplate after = m_report;
    bool any = false;
    for (const DesignerRef &r : selection()) {
        // Band references past the band list are skipped. With no band selected, nothing is
        // recorded.
        if (r.isBand() && r.band < after.bands.size()) {
            edit(after.bands[r.band]);
            any = true;
        }
    }
    if (any)
        change(what, after, selection(), key);
}

QList<DesignerRef> TfrmReportDesigner::selection() const
{
    return m_scene->selection();
}

QList<DesignerRef> TfrmReportDesigner::selectedObjects() const
{
    QList<DesignerRef> refs;
    for (const DesignerRef &r : selection()) {
        // References past the band or object lists are dropped, so indexing with the result stays
        // in range in editObjects and firstSelectedObject.
        if (!r.isBand() && r.band < m_report.bands.size() &&
            r.object < m_report.bands.at(r.band).objects.size())
            refs.append(r);
    }
    return refs;
}

const ReportObject *TfrmReportDesigner::firstSelectedObject() const
{
    const QList<DesignerRef> refs = selectedObjects();
    if (refs.isEmpty())
        return nullptr;
    // The pointer points into m_report and stays valid only until the next apply replaces it.
    return &m_report.bands.at(refs.first().band).objects.at(refs.first().object);
}

void TfrmReportDesigner::select(const QList<DesignerRef> &refs)
{
    m_scene->setSelection(refs);
}

DesignerRef TfrmReportDesigner::findObject(const QString &name) const
{
    for (qsizetype b = 0; b < m_report.bands.size(); ++b) {
        const QList<ReportObject> &objects = m_report.bands.at(b).objects;
        for (qsizetype i = 0; i < objects.size(); ++i) {
            // Bands are searched in order, then objects within each band, so with duplicate names
            // the first one found wins.
            if (objects.at(i).name == name)
                return {int(b), int(i)};
        }
    }
    // A default reference is returned when no object has the name.
    return {};
}

void TfrmReportDesigner::geometryEdited()
{
    ReportTemplate after;
    QList<DesignerRef> selectionAfter;
    // editedReport returns false when no item was changed, and then nothing is recorded.
    if (!m_scene->editedReport(m_report, &after, &selectionAfter))
        return;
    bool bandResized = false, resized = false;
    for (int b = 0; b < m_scene->bandCount(); ++b)
        bandResized = bandResized || m_scene->bandItem(b)->isEdited();
    for (const DesignerObjectItem *item : m_scene->objectItems()) {
        const QSizeF size = item->object().geometry.size();
        // An edited item counts as resized when its size in millimetres differs from the
        // template's by more than 0.001 in total. A 30 x 10 object dragged without resizing keeps
        // a difference near 0 and counts as a move.
        resized = resized || (item->isEdited() &&
                              std::abs(toMm(item->rectPx().width()) - size.width()) +
                                      std::abs(toMm(item->rectPx().height()) - size.height()) >
                                  0.001);
    }
    // The undo text picks a band height change first, then a resize, and otherwise a move.
    change(bandResized ? QStringLiteral("调整区域高度")
           : resized   ? QStringLiteral("调整大小")
                       : QStringLiteral("移动对象"),
           after, selectionAfter);
}
