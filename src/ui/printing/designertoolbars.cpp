/*
 * Builds the designer's three toolbars and keeps every action by its short name. makeAction gives
 * each action the designer as parent and ties its triggered signal to a call into the designer.
 * Format actions change the selected objects through the designer's editObjects. refresh reads the
 * designer's selection to enable actions and to show the first selected object's font, alignment,
 * frame and visibility, with signals blocked while the states are set.
 */
#include "designertoolbars.h"

#include "designerpainter.h"
#include "designerscene.h"
#include "tfrmreportdesigner.h"

#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

// With the designer as QObject parent, this object is deleted together with the designer.
DesignerToolbars::DesignerToolbars(TfrmReportDesigner &designer) : QObject(&designer), m_designer(designer)
{
    TfrmReportDesigner &d = designer;
    auto *main = new QToolBar(QStringLiteral("常用"), &d);
    main->setObjectName(QStringLiteral("tbMain"));
    auto *objects = new QToolBar(QStringLiteral("对象"), &d);
    objects->setObjectName(QStringLiteral("tbObjects"));
    auto *format = new QToolBar(QStringLiteral("格式"), &d);
    format->setObjectName(QStringLiteral("tbFormat"));
    for (QToolBar *bar : {main, objects, format}) {
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->setMovable(false);
    }

    // Save, undo and redo are also added to the designer widget below, so their shortcuts belong
    // to the designer and not only to the toolbar.
    QAction *save = makeAction(main, QStringLiteral("save"), QStringLiteral("保存"),
                               QStringLiteral("保存报表模板 (Ctrl+S)"), [&d] { d.save(); });
    save->setShortcut(QKeySequence::Save);
    main->addSeparator();
    QAction *undo = makeAction(main, QStringLiteral("undo"), QStringLiteral("撤销"), QString(),
                               [&d] { d.m_undo->undo(); });
    undo->setShortcut(QKeySequence::Undo);
    QAction *redo = makeAction(main, QStringLiteral("redo"), QStringLiteral("重做"), QString(),
                               [&d] { d.m_undo->redo(); });
    // Redo answers both Ctrl+Y and the platform's standard redo keys.
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence::Redo});
    // Both start disabled because the stack only signals changes to canUndo and canRedo; the
    // connections below keep them in step after that.
    undo->setEnabled(false);
    redo->setEnabled(false);
    QObject::connect(d.m_undo, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    QObject::connect(d.m_undo, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    // The tooltip names the step that would be undone, using the stack's undo text.
    QObject::connect(d.m_undo, &QUndoStack::undoTextChanged, undo, [undo](const QString &text) {
        undo->setToolTip(QStringLiteral("撤销 %1 (Ctrl+Z)").arg(text));
    });
    QObject::connect(d.m_undo, &QUndoStack::redoTextChanged, redo, [redo](const QString &text) {
        redo->setToolTip(QStringLiteral("重做 %1 (Ctrl+Y)").arg(text));
    });
    for (QAction *a : {save, undo, redo})
        d.addAction(a);
    main->addSeparator();
    makeAction(main, QStringLiteral("cut"), QStringLiteral("剪切"), QString(),
               [&d] { d.cutSelection(); });
    makeAction(main, QStringLiteral("copy"), QStringLiteral("复制"), QString(),
               [&d] { d.copySelection(); });
    makeAction(main, QStringLiteral("paste"), QStringLiteral("粘贴"), QString(),
               [&d] { d.paste(); });
    makeAction(main, QStringLiteral("delete"), QStringLiteral("删除"),
               QStringLiteral("删除所选对象或区域 (Delete)"), [&d] { d.deleteSelection(); });
    main->addSeparator();
    makeAction(main, QStringLiteral("pageSetup"), QStringLiteral("页面设置"),
               QStringLiteral("纸张大小、方向和页边距"), [&d] { d.pageSetup(); });
    // One entry per band kind in the order listed, titled by DesignerPainter::bandTitle; each
    // entry adds a band of that kind.
    auto *bandMenu = new QMenu(&d);
    for (BandKind kind : {BandKind::ReportTitle, BandKind::PageHeader, BandKind::ColumnHeader,
                          BandKind::MasterData, BandKind::DetailData, BandKind::DetailFooter,
                          BandKind::PageFooter, BandKind::ReportSummary}) {
        bandMenu->addAction(DesignerPainter::bandTitle(kind), this,
                            [&d, kind] { d.addBand(kind); });
    }
    auto *bandButton = new QToolButton(main);
    bandButton->setText(QStringLiteral("添加区域"));
    bandButton->setMenu(bandMenu);
    // InstantPopup opens the menu on any click; the button does nothing else.
    bandButton->setPopupMode(QToolButton::InstantPopup);
    main->addWidget(bandButton);
    main->addSeparator();
    QAction *snap = makeAction(
        main, QStringLiteral("snap"), QStringLiteral("对齐网格"),
        QStringLiteral("移动和调整大小时对齐到 0.5 毫米"),
        [this, &d] { d.m_scene->setSnapToGrid(action(QStringLiteral("snap"))->isChecked()); }, true);
    // setChecked does not emit triggered, so the scene's snap setting is not changed at this
    // point.
    snap->setChecked(true);
    m_zoom = new QComboBox(main);
    m_zoom->setObjectName(QStringLiteral("cbZoom"));
    for (int percent : {50, 75, 100, 125, 150, 200})
        m_zoom->addItem(QStringLiteral("%1%").arg(percent), percent);
    // Index 2 is the 100% entry.
    m_zoom->setCurrentIndex(2);
    // activated is emitted only on a user's choice, so setting the index in code does not change
    // the zoom; the item data holds the percent as an int.
    connect(m_zoom, &QComboBox::activated, this,
            [this, &d](int index) { d.setZoom(m_zoom->itemData(index).toInt()); });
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
        // The kind is copied so that the lambda keeps the value after the constructor's local
        // table has gone.
        const ObjectKind kind = i.kind;
        makeAction(objects, QString::fromLatin1(i.name), QString::fromUtf16(i.text),
                   QStringLiteral("插入%1").arg(QString::fromUtf16(i.text)),
                   [&d, kind] { d.insertObject(kind); });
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
    // refresh enables these only when two or more objects are selected.
    for (const auto &a : aligns) {
        const Qt::Alignment edge = a.edge;
        makeAction(objects, QString::fromLatin1(a.name), QString::fromUtf16(a.text),
                   QStringLiteral("所选对象%1").arg(QString::fromUtf16(a.text)),
                   [&d, edge] { d.alignSelection(edge); });
    }
    objects->addSeparator();
    makeAction(
        objects, QStringLiteral("visible"), QStringLiteral("显示"),
        QStringLiteral("显示（打印）或隐藏所选对象或区域"), [&d] { d.toggleVisible(); }, true);

    // Format of the selected objects.
    m_fontFamily = new QComboBox(format);
    m_fontFamily->setObjectName(QStringLiteral("cbFontName"));
    // Editable with NoInsert: typed text is applied to the objects but never added to the list.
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
    // Installed simplified-Chinese families come after the preferred ones, skipping duplicates and
    // names that start with '@'.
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
    auto applyFamily = [this, &d] {
        const QString family = m_fontFamily->currentText().trimmed();
        // Empty text is ignored, so clearing the box does not blank the font.
        if (!family.isEmpty())
            d.editObjects(QStringLiteral("字体"), QString(),
                        [family](ReportObject &o) { o.font.family = family; });
    };
    auto applySize = [this, &d] {
        bool ok = false;
        const double size = m_fontSize->currentText().trimmed().toDouble(&ok);
        // Only sizes in (0, 500] apply: "10.5" sets 10.5, while "0" or "abc" leave the objects
        // unchanged.
        if (ok && size > 0 && size <= 500)
            d.editObjects(QStringLiteral("字号"), QString(),
                        [size](ReportObject &o) { o.font.size = size; });
    };
    // Both picking from the list and finishing a typed entry apply the value; editingFinished also
    // fires when focus leaves the box, so the same value may be applied again.
    connect(m_fontFamily, &QComboBox::textActivated, this, applyFamily);
    connect(m_fontFamily->lineEdit(), &QLineEdit::editingFinished, this, applyFamily);
    connect(m_fontSize, &QComboBox::textActivated, this, applySize);
    connect(m_fontSize->lineEdit(), &QLineEdit::editingFinished, this, applySize);

    const struct
    {
        const char *name;
        const char16_t *text;
        // Each setter is a captureless lambda, which converts to this plain function pointer.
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
            [this, &d, name, text, set] {
                // By the time triggered is emitted the action's state has already toggled, so this
                // is the new state to apply to every selected object.
                const bool on = action(name)->isChecked();
                d.editObjects(text, QString(), [set, on](ReportObject &o) { set(o, on); });
            },
            true);
    }
    format->addSeparator();
    const struct
    {
        const char *name;
        const char16_t *text;
        // -1 in h or v means this entry leaves that axis unchanged.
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
            [this, &d, h, v] {
                d.editObjects(QStringLiteral("文字对齐"), QString(), [h, v](ReportObject &o) {
                    if (h >= 0)
                        o.hAlign = HAlign(h);
                    if (v >= 0)
                        o.vAlign = VAlign(v);
                });
                // The six actions are independent checkables, so refresh re-checks them from the
                // object; otherwise choosing centre would leave left checked.
                refresh();
            },
            true);
        // The separator goes before textTop, splitting the horizontal entries from the vertical
        // ones.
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
        // Only the four single sides are checkable; refresh shows each of them as one frame bit,
        // while all and none are plain commands.
        const bool sideOnly = side != 0 && side != FrameAll;
        makeAction(
            format, QString::fromLatin1(f.name), QString::fromUtf16(f.text),
            QStringLiteral("边框：%1").arg(QString::fromUtf16(f.text)),
            [&d, side] { d.toggleFrame(side); }, sideOnly);
    }
    // Order: main, objects, format.
    m_bars = {main, objects, format};
}

QAction *DesignerToolbars::makeAction(QToolBar *bar, const QString &name, const QString &text,
                                      const QString &tip, const std::function<void()> &run,
                                      bool checkable)
{
    // The parent is the designer, so the action lives as long as the designer and not as long as
    // the bar.
    auto *action = new QAction(text, &m_designer);
    // "save" becomes "actSave"; the name needs at least one character for at(0).
    action->setObjectName(QStringLiteral("act") + name.at(0).toUpper() + name.mid(1));
    // An empty tip falls back to the button text.
    action->setToolTip(tip.isEmpty() ? text : tip);
    action->setCheckable(checkable);
    // run is copied into the lambda; with this as context, the connection ends when the toolbars
    // object is deleted.
    connect(action, &QAction::triggered, this, [run] { run(); });
    if (bar)
        bar->addAction(action);
    // A second action with the same name replaces the first in the map.
    m_actions.insert(name, action);
    return action;
}

void DesignerToolbars::refresh()
{
    // o can be null while the selection is not empty; then delete and visible stay enabled, but
    // cut, copy and all format controls are disabled.
    const ReportObject *o = m_designer.firstSelectedObject();
    const bool anything = !m_designer.selection().isEmpty();
    const bool many = m_designer.selectedObjects().size() >= 2;
    for (const char *name : {"alignLeft", "alignRight", "alignTop", "alignBottom"})
        action(QString::fromLatin1(name))->setEnabled(many);
    for (const char *name : {"delete"})
        action(QString::fromLatin1(name))->setEnabled(anything);
    for (const char *name : {"cut", "copy"})
        action(QString::fromLatin1(name))->setEnabled(o != nullptr);
    action(QStringLiteral("visible"))->setEnabled(anything);
    m_fontFamily->setEnabled(o);
    m_fontSize->setEnabled(o);
    static const char *const formatActions[] = {
        "bold",      "italic",     "underline",   "textLeft",   "textCenter",
        "textRight", "textTop",    "textMiddle",  "textBottom", "frameLeft",
        "frameTop",  "frameRight", "frameBottom", "frameAll",   "frameNone"};
    for (const char *name : formatActions)
        action(QString::fromLatin1(name))->setEnabled(o);

    auto check = [this](const char *name, bool on) {
        QAction *a = action(QString::fromLatin1(name));
        // Signals are blocked so that showing the selection emits no toggled to any listener.
        const QSignalBlocker blocker(a);
        a->setChecked(on);
    };
    // With no object, the combos keep the last text they showed.
    if (o) {
        const QSignalBlocker b1(m_fontFamily), b2(m_fontSize);
        m_fontFamily->setCurrentText(o->font.family);
        // QString::number(10.5) gives "10.5" and 12.0 gives "12", matching the list entries.
        m_fontSize->setCurrentText(QString::number(o->font.size));
    }
    check("bold", o && o->font.bold);
    check("italic", o && o->font.italic);
    check("underline", o && o->font.underline);
    check("textLeft", o && o->hAlign == HAlign::Left);
    check("textCenter", o && o->hAlign == HAlign::Center);
    check("textRight", o && o->hAlign == HAlign::Right);
    check("textTop", o && o->vAlign == VAlign::Top);
    check("textMiddle", o && o->vAlign == VAlign::Middle);
    check("textBottom", o && o->vAlign == VAlign::Bottom);
    check("frameLeft", o && (o->frame & FrameLeft));
    check("frameTop", o && (o->frame & FrameTop));
    check("frameRight", o && (o->frame & FrameRight));
    check("frameBottom", o && (o->frame & FrameBottom));
    // With no object, visibility comes from the band of the first selection ref, and the loop
    // reads only that ref. With an empty selection it stays true, but anything keeps the action
    // unchecked.
    bool visible = o ? o->visible : true;
    if (!o) {
        for (const DesignerRef &r : m_designer.selection()) {
            visible = m_designer.m_report.bands.at(r.band).visible;
            break;
        }
    }
    check("visible", anything && visible);
}
