#include "tfrmreportdesigner.h"

#include "designerfieldtree.h"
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
    void undo() override { m_designer->apply(m_before, m_selectionBefore); }
    void redo() override { m_designer->apply(m_after, m_selectionAfter); }

private:
    TfrmReportDesigner *m_designer;
    ReportTemplate m_before;
    QList<DesignerRef> m_selectionBefore;
    ReportTemplate m_after;
    QList<DesignerRef> m_selectionAfter;
    QString m_key;
};

namespace {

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
    void keyPressEvent(QKeyEvent *event) override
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
        case Qt::Key_Delete:
            m_designer->deleteSelection();
            return;
        default:
            break;
        }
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
            m_designer->action(name)->trigger();
            return;
        }
        QGraphicsView::keyPressEvent(event);
    }

    // The commands for what is under the mouse; an object not yet selected becomes the
    // selection, as a left click would make it.
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QGraphicsItem *item = itemAt(event->pos());
        if (item && !item->isSelected() && (item->flags() & QGraphicsItem::ItemIsSelectable)) {
            scene()->clearSelection();
            item->setSelected(true);
        }
        QMenu menu(this);
        for (const char *name : {"cut", "copy", "paste", "delete"})
            menu.addAction(m_designer->action(QString::fromLatin1(name)));
        menu.addSeparator();
        for (const char *name : {"alignLeft", "alignRight", "alignTop", "alignBottom"})
            menu.addAction(m_designer->action(QString::fromLatin1(name)));
        menu.addSeparator();
        menu.addAction(m_designer->action(QStringLiteral("visible")));
        menu.exec(event->globalPos());
    }

private:
    TfrmReportDesigner *m_designer;
};

QString refsKey(const QList<DesignerRef> &refs)
{
    QString key;
    for (const DesignerRef &r : refs)
        key += QStringLiteral("%1.%2;").arg(r.band).arg(r.object);
    return key;
}

// A template to start from when the file does not exist yet.
ReportTemplate newTemplate(const QString &name, const ReportData *data)
{
    ReportTemplate t;
    t.name = name;
    ReportBand title;
    title.kind = BandKind::ReportTitle;
    title.height = 15;
    ReportBand rows;
    rows.kind = BandKind::MasterData;
    rows.height = 8;
    if (data && !data->dataSetNames().isEmpty())
        rows.dataSet = data->dataSetNames().contains(QStringLiteral("从表"))
                           ? QStringLiteral("从表")
                           : data->dataSetNames().first();
    ReportBand footer;
    footer.kind = BandKind::PageFooter;
    footer.height = 8;
    t.bands = {title, rows, footer};
    return t;
}

} // namespace

TfrmReportDesigner::TfrmReportDesigner(const QString &templatePath, const ReportData *data,
                                       QWidget *parent)
    : QDialog(parent), m_path(templatePath), m_data(data)
{
    setObjectName(QStringLiteral("frmReportDesigner"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    m_undo = new QUndoStack(this);
    buildWindow();

    const QFileInfo file(templatePath);
    if (file.exists()) {
        QString why;
        ReportTemplate loaded;
        if (TemplateXml::loadFile(templatePath, &loaded, &why)) {
            m_report = loaded;
            m_loaded = true;
        } else {
            ShowError(QStringLiteral("报表模板无法打开，模板文件没有改动。\n%1").arg(why));
        }
    } else {
        m_report = newTemplate(file.completeBaseName(), data);
        m_loaded = true;
    }
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->setEnabled(m_loaded);

    m_scene->setReportData(data);
    m_properties->setReportData(data);
    m_fields->populate(data, m_report);
    m_scene->showReport(m_report);
    m_undo->clear();
    selectionChanged();
    updateTitle();
}

TfrmReportDesigner::~TfrmReportDesigner()
{
    // The commands refer to this window; they go first.
    m_undo->disconnect(this);
    m_undo->clear();
    m_scene->disconnect(this);
}

bool TfrmReportDesigner::design(const QString &templatePath, const ReportData *data,
                                QWidget *parent)
{
    TfrmReportDesigner designer(templatePath, data, parent);
    if (!designer.isLoaded())
        return false;
    designer.exec();
    return true;
}

// Window -----------------------------------------------------------------------------------

QAction *TfrmReportDesigner::makeAction(QToolBar *bar, const QString &name, const QString &text,
                                        const QString &tip, const std::function<void()> &run,
                                        bool checkable)
{
    auto *action = new QAction(text, this);
    action->setObjectName(QStringLiteral("act") + name.at(0).toUpper() + name.mid(1));
    action->setToolTip(tip.isEmpty() ? text : tip);
    action->setCheckable(checkable);
    connect(action, &QAction::triggered, this, [run] { run(); });
    if (bar)
        bar->addAction(action);
    m_actions.insert(name, action);
    return action;
}

void TfrmReportDesigner::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_scene = new DesignerScene(this);
    m_view = new DesignerView(m_scene, this, this);
    m_view->setObjectName(QStringLiteral("gvPage"));
    m_view->setDragMode(QGraphicsView::RubberBandDrag);
    m_view->setRubberBandSelectionMode(Qt::IntersectsItemShape);
    m_view->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    m_view->setAcceptDrops(true);

    buildActions();
    for (const char *name : {"tbMain", "tbObjects", "tbFormat"}) {
        if (auto *bar = findChild<QToolBar *>(QString::fromLatin1(name)))
            layout->addWidget(bar);
    }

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
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({230, 760, 270});
    layout->addWidget(splitter, 1);

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(true);
    m_status = new QLabel(status);
    status->addWidget(m_status, 1);
    layout->addWidget(status);

    connect(btnInsert, &QPushButton::clicked, this, [this] {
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
                if (const auto insert = DesignerInsert::decode(payload))
                    this->insert(*insert, band, pos);
            });
    connect(m_properties, &DesignerProperties::objectEdited, this,
            &TfrmReportDesigner::editObjects);
    connect(m_properties, &DesignerProperties::bandEdited, this, &TfrmReportDesigner::editBands);
    connect(m_properties, &DesignerProperties::imageRequested, this, [this] {
        QByteArray png;
        if (loadImage(&png, nullptr))
            editObjects(QStringLiteral("更换图片"), QString(),
                        [png](ReportObject &o) { o.image = png; });
    });
    connect(m_undo, &QUndoStack::cleanChanged, this, &TfrmReportDesigner::updateTitle);

    // As large as a wide screen likes, never larger than the screen it opens on (a shop's
    // 1024 x 768 till screen among them).
    QSize size(1280, 820);
    if (const QScreen *sc = screen())
        size = size.boundedTo(sc->availableGeometry().size());
    resize(size);
}

void TfrmReportDesigner::buildActions()
{
    auto *main = new QToolBar(QStringLiteral("常用"), this);
    main->setObjectName(QStringLiteral("tbMain"));
    auto *objects = new QToolBar(QStringLiteral("对象"), this);
    objects->setObjectName(QStringLiteral("tbObjects"));
    auto *format = new QToolBar(QStringLiteral("格式"), this);
    format->setObjectName(QStringLiteral("tbFormat"));
    for (QToolBar *bar : {main, objects, format}) {
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->setMovable(false);
    }

    QAction *save = makeAction(main, QStringLiteral("save"), QStringLiteral("保存"),
                               QStringLiteral("保存报表模板 (Ctrl+S)"), [this] { this->save(); });
    save->setShortcut(QKeySequence::Save);
    main->addSeparator();
    QAction *undo = makeAction(main, QStringLiteral("undo"), QStringLiteral("撤销"), QString(),
                               [this] { m_undo->undo(); });
    undo->setShortcut(QKeySequence::Undo);
    QAction *redo = makeAction(main, QStringLiteral("redo"), QStringLiteral("重做"), QString(),
                               [this] { m_undo->redo(); });
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence::Redo});
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(m_undo, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(m_undo, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    connect(m_undo, &QUndoStack::undoTextChanged, undo, [undo](const QString &text) {
        undo->setToolTip(QStringLiteral("撤销 %1 (Ctrl+Z)").arg(text));
    });
    connect(m_undo, &QUndoStack::redoTextChanged, redo, [redo](const QString &text) {
        redo->setToolTip(QStringLiteral("重做 %1 (Ctrl+Y)").arg(text));
    });
    for (QAction *a : {save, undo, redo})
        addAction(a);
    main->addSeparator();
    makeAction(main, QStringLiteral("cut"), QStringLiteral("剪切"), QString(),
               [this] { cutSelection(); });
    makeAction(main, QStringLiteral("copy"), QStringLiteral("复制"), QString(),
               [this] { copySelection(); });
    makeAction(main, QStringLiteral("paste"), QStringLiteral("粘贴"), QString(),
               [this] { paste(); });
    makeAction(main, QStringLiteral("delete"), QStringLiteral("删除"),
               QStringLiteral("删除所选对象或区域 (Delete)"), [this] { deleteSelection(); });
    main->addSeparator();
    makeAction(main, QStringLiteral("pageSetup"), QStringLiteral("页面设置"),
               QStringLiteral("纸张大小、方向和页边距"), [this] { pageSetup(); });
    auto *bandMenu = new QMenu(this);
    for (BandKind kind : {BandKind::ReportTitle, BandKind::PageHeader, BandKind::ColumnHeader,
                          BandKind::MasterData, BandKind::DetailData, BandKind::DetailFooter,
                          BandKind::PageFooter, BandKind::ReportSummary}) {
        bandMenu->addAction(DesignerPainter::bandTitle(kind), this,
                            [this, kind] { addBand(kind); });
    }
    auto *bandButton = new QToolButton(main);
    bandButton->setText(QStringLiteral("添加区域"));
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    main->addWidget(bandButton);
    main->addSeparator();
    QAction *snap = makeAction(
        main, QStringLiteral("snap"), QStringLiteral("对齐网格"),
        QStringLiteral("移动和调整大小时对齐到 0.5 毫米"),
        [this] { m_scene->setSnapToGrid(action(QStringLiteral("snap"))->isChecked()); }, true);
    snap->setChecked(true);
    m_zoom = new QComboBox(main);
    m_zoom->setObjectName(QStringLiteral("cbZoom"));
    for (int percent : {50, 75, 100, 125, 150, 200})
        m_zoom->addItem(QStringLiteral("%1%").arg(percent), percent);
    m_zoom->setCurrentIndex(2);
    connect(m_zoom, &QComboBox::activated, this,
            [this](int index) { setZoom(m_zoom->itemData(index).toInt()); });
    main->addWidget(new QLabel(QStringLiteral(" 缩放 "), main));
    main->addWidget(m_zoom);

    // Objects: insert, align, show.
    const struct
    {
        const char *name;
        const char16_t *text;
        ObjectKind kind;
    } inserts[] = {
        {"insertText", u"文本", ObjectKind::Text},
        {"insertLine", u"线条", ObjectKind::Line},
        {"insertRect", u"矩形", ObjectKind::Rect},
        {"insertImage", u"图片", ObjectKind::Image},
        {"insertBarcode", u"条码", ObjectKind::Barcode},
        {"insertTable", u"自动表格", ObjectKind::Table},
    };
    objects->addWidget(new QLabel(QStringLiteral(" 插入："), objects));
    for (const auto &i : inserts) {
        const ObjectKind kind = i.kind;
        makeAction(objects, QString::fromLatin1(i.name), QString::fromUtf16(i.text),
                   QStringLiteral("插入%1").arg(QString::fromUtf16(i.text)),
                   [this, kind] { insertObject(kind); });
    }
    objects->addSeparator();
    const struct
    {
        const char *name;
        const char16_t *text;
        Qt::Alignment edge;
    } aligns[] = {
        {"alignLeft", u"左对齐", Qt::AlignLeft},
        {"alignRight", u"右对齐", Qt::AlignRight},
        {"alignTop", u"顶端对齐", Qt::AlignTop},
        {"alignBottom", u"底端对齐", Qt::AlignBottom},
    };
    for (const auto &a : aligns) {
        const Qt::Alignment edge = a.edge;
        makeAction(objects, QString::fromLatin1(a.name), QString::fromUtf16(a.text),
                   QStringLiteral("所选对象%1").arg(QString::fromUtf16(a.text)),
                   [this, edge] { alignSelection(edge); });
    }
    objects->addSeparator();
    makeAction(
        objects, QStringLiteral("visible"), QStringLiteral("显示"),
        QStringLiteral("显示（打印）或隐藏所选对象或区域"), [this] { toggleVisible(); }, true);

    // Format of the selected objects.
    m_fontFamily = new QComboBox(format);
    m_fontFamily->setObjectName(QStringLiteral("cbFontName"));
    m_fontFamily->setEditable(true);
    m_fontFamily->setInsertPolicy(QComboBox::NoInsert);
    QStringList families = {QStringLiteral("宋体"),
                            QStringLiteral("黑体"),
                            QStringLiteral("楷体"),
                            QStringLiteral("仿宋"),
                            QStringLiteral("微软雅黑"),
                            QStringLiteral("Arial"),
                            QStringLiteral("Times New Roman"),
                            QStringLiteral("Courier New")};
    for (const QString &f : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
        if (!families.contains(f) && !f.startsWith(QLatin1Char('@')))
            families.append(f);
    }
    m_fontFamily->addItems(families);
    m_fontFamily->setMinimumContentsLength(10);
    m_fontSize = new QComboBox(format);
    m_fontSize->setObjectName(QStringLiteral("cbFontSize"));
    m_fontSize->setEditable(true);
    m_fontSize->setInsertPolicy(QComboBox::NoInsert);
    for (const char *size : {"5",  "6",  "7",  "8",  "9",  "10", "10.5", "11", "12", "14",
                             "16", "18", "20", "22", "24", "26", "28",   "36", "48", "72"})
        m_fontSize->addItem(QString::fromLatin1(size));
    m_fontSize->setMinimumContentsLength(4);
    format->addWidget(m_fontFamily);
    format->addWidget(m_fontSize);
    auto applyFamily = [this] {
        const QString family = m_fontFamily->currentText().trimmed();
        if (!family.isEmpty())
            editObjects(QStringLiteral("字体"), QString(),
                        [family](ReportObject &o) { o.font.family = family; });
    };
    auto applySize = [this] {
        bool ok = false;
        const double size = m_fontSize->currentText().trimmed().toDouble(&ok);
        if (ok && size > 0 && size <= 500)
            editObjects(QStringLiteral("字号"), QString(),
                        [size](ReportObject &o) { o.font.size = size; });
    };
    connect(m_fontFamily, &QComboBox::textActivated, this, applyFamily);
    connect(m_fontFamily->lineEdit(), &QLineEdit::editingFinished, this, applyFamily);
    connect(m_fontSize, &QComboBox::textActivated, this, applySize);
    connect(m_fontSize->lineEdit(), &QLineEdit::editingFinished, this, applySize);

    const struct
    {
        const char *name;
        const char16_t *text;
        void (*set)(ReportObject &, bool);
    } styles[] = {
        {"bold", u"粗体", [](ReportObject &o, bool on) { o.font.bold = on; }},
        {"italic", u"斜体", [](ReportObject &o, bool on) { o.font.italic = on; }},
        {"underline", u"下划线", [](ReportObject &o, bool on) { o.font.underline = on; }},
    };
    for (const auto &s : styles) {
        const QString name = QString::fromLatin1(s.name);
        const QString text = QString::fromUtf16(s.text);
        auto set = s.set;
        makeAction(
            format, name, text, QString(),
            [this, name, text, set] {
                const bool on = action(name)->isChecked();
                editObjects(text, QString(), [set, on](ReportObject &o) { set(o, on); });
            },
            true);
    }
    format->addSeparator();
    const struct
    {
        const char *name;
        const char16_t *text;
        int h;
        int v;
    } textAligns[] = {
        {"textLeft", u"居左", int(HAlign::Left), -1},
        {"textCenter", u"居中", int(HAlign::Center), -1},
        {"textRight", u"居右", int(HAlign::Right), -1},
        {"textTop", u"靠上", -1, int(VAlign::Top)},
        {"textMiddle", u"垂直居中", -1, int(VAlign::Middle)},
        {"textBottom", u"靠下", -1, int(VAlign::Bottom)},
    };
    for (const auto &t : textAligns) {
        const int h = t.h, v = t.v;
        makeAction(
            format, QString::fromLatin1(t.name), QString::fromUtf16(t.text),
            QStringLiteral("文字%1").arg(QString::fromUtf16(t.text)),
            [this, h, v] {
                editObjects(QStringLiteral("文字对齐"), QString(), [h, v](ReportObject &o) {
                    if (h >= 0)
                        o.hAlign = HAlign(h);
                    if (v >= 0)
                        o.vAlign = VAlign(v);
                });
                refreshFormatBar();
            },
            true);
        if (t.v == int(VAlign::Top))
            format->insertSeparator(action(QString::fromLatin1(t.name)));
    }
    format->addSeparator();
    const struct
    {
        const char *name;
        const char16_t *text;
        int side;
    } frames[] = {
        {"frameLeft", u"左框", FrameLeft},   {"frameTop", u"上框", FrameTop},
        {"frameRight", u"右框", FrameRight}, {"frameBottom", u"下框", FrameBottom},
        {"frameAll", u"全框", FrameAll},     {"frameNone", u"无框", 0},
    };
    for (const auto &f : frames) {
        const int side = f.side;
        const bool sideOnly = side != 0 && side != FrameAll;
        makeAction(
            format, QString::fromLatin1(f.name), QString::fromUtf16(f.text),
            QStringLiteral("边框：%1").arg(QString::fromUtf16(f.text)),
            [this, side] { toggleFrame(side); }, sideOnly);
    }
}

// Changes ----------------------------------------------------------------------------------

void TfrmReportDesigner::change(const QString &what, const ReportTemplate &after,
                                const QList<DesignerRef> &selectionAfter, const QString &mergeKey)
{
    if (!m_loaded)
        return;
    if (after == m_report) {
        // A drag that came back to where it started: the items show the template again.
        m_scene->showReport(m_report);
        return;
    }
    const QList<DesignerRef> before = selection();
    const QString key =
        mergeKey.isEmpty() ? QString() : mergeKey + QLatin1Char(':') + refsKey(before);
    m_undo->push(new DesignerSnapshot(this, what, m_report, before, after, selectionAfter, key));
}

void TfrmReportDesigner::apply(const ReportTemplate &report, const QList<DesignerRef> &selection)
{
    m_applying = true;
    m_report = report;
    m_scene->showReport(report);
    m_applying = false;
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
            if (objects.at(i).name == name)
                return {int(b), int(i)};
        }
    }
    return {};
}

void TfrmReportDesigner::geometryEdited()
{
    ReportTemplate after;
    QList<DesignerRef> selectionAfter;
    if (!m_scene->editedReport(m_report, &after, &selectionAfter))
        return;
    bool bandResized = false, resized = false;
    for (int b = 0; b < m_scene->bandCount(); ++b)
        bandResized = bandResized || m_scene->bandItem(b)->isEdited();
    for (const DesignerObjectItem *item : m_scene->objectItems()) {
        const QSizeF size = item->object().geometry.size();
        resized = resized || (item->isEdited() &&
                              std::abs(toMm(item->rectPx().width()) - size.width()) +
                                      std::abs(toMm(item->rectPx().height()) - size.height()) >
                                  0.001);
    }
    change(bandResized ? QStringLiteral("调整区域高度")
           : resized   ? QStringLiteral("调整大小")
                       : QStringLiteral("移动对象"),
           after, selectionAfter);
}
