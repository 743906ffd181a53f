// The report designer: a template opens as bands and objects on a page; the mouse moves,
// drags into another band and resizes objects, every change undoes and redoes, and the saved
// file holds the result. Fields and variables come from the insert list and print. A file
// that is not a template is reported and never overwritten.
#include "core/app/appstate.h"
#include "report/reportdata.h"
#include "report/reportengine.h"
#include "report/templatexml.h"
#include "scriptedprompter.h"
#include "ui/app/startup.h"
#include "ui/printing/designerfieldtree.h"
#include "ui/printing/designerpagedialog.h"
#include "ui/printing/designerpainter.h"
#include "ui/printing/designerscene.h"
#include "ui/printing/tfrmreportdesigner.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

using DesignerPainter::toPx;

namespace {

// A purchase bill's data sets as the report window binds them.
ReportData billData()
{
    // The header data set 主表 has one row and the lines 从表 two; the tests insert, print and check
    // against these values.
    ReportData data;
    auto header = std::make_shared<ReportTable>();
    // Each column is a name, a title and an optional kind; the titles show in the field list next
    // to the name (insertFieldFromList checks 供货单位 for TheUnit).
    const ReportTable::Column headerColumns[] = {
        {QStringLiteral("BillCode"), QStringLiteral("单据编号")},
        {QStringLiteral("dDate"), QStringLiteral("日期"), ColumnKind::Date},
        {QStringLiteral("TheUnit"), QStringLiteral("供货单位")},
        {QStringLiteral("JhMan"), QStringLiteral("经手人")},
        {QStringLiteral("BillMoney"), QStringLiteral("金额"), ColumnKind::Money},
        {QStringLiteral("JhNote"), QStringLiteral("备注")},
    };
    for (const auto &c : headerColumns)
        header->addColumn(c);
    header->addRow({QStringLiteral("JH20240301001"), QDate(2024, 3, 1),
                    QStringLiteral("杭州丝绸厂"), QStringLiteral("王敏"), 897.5,
                    QStringLiteral("月结")});
    auto lines = std::make_shared<ReportTable>();
    // The line columns are named in Chinese with empty titles, matching the field names the
    // template's cells use.
    const ReportTable::Column lineColumns[] = {
        {QStringLiteral("序号"), QString(), ColumnKind::Integer},
        {QStringLiteral("款号款式"), QString()},
        {QStringLiteral("商品名称"), QString()},
        {QStringLiteral("颜色"), QString()},
        {QStringLiteral("尺码"), QString()},
        {QStringLiteral("数量"), QString(), ColumnKind::Count},
        {QStringLiteral("单价"), QString(), ColumnKind::Price},
        {QStringLiteral("金额"), QString(), ColumnKind::Money},
        {QStringLiteral("备注"), QString()},
    };
    for (const auto &c : lineColumns)
        lines->addColumn(c);
    // 3 × 129.5 = 388.5 and 2 × 254.5 = 509.0, so SUM(从表.金额) is 897.5, the header's BillMoney.
    lines->addRow({1, QStringLiteral("K0001"), QStringLiteral("真丝衬衫"), QStringLiteral("白色"),
                   QStringLiteral("XL"), 3, 129.5, 388.5, QString()});
    lines->addRow({2, QStringLiteral("K0002"), QStringLiteral("羊毛开衫"), QStringLiteral("藏青"),
                   QStringLiteral("L"), 2, 254.5, 509.0, QStringLiteral("加急")});
    data.setDataSet(QStringLiteral("主表"), header);
    data.setDataSet(QStringLiteral("从表"), lines);
    // This adds the software variable category that the field list shows as its third top-level
    // entry.
    data.addVariables(ReportVariables::softwareVariables(2));
    data.setVariable(ReportVariables::CompanyCategory, QStringLiteral("CompanyName"),
                     QStringLiteral("米瑞洛服饰"));
    data.setVariable(ReportVariables::CompanyCategory, QStringLiteral("CompanyPhone"),
                     QStringLiteral("0571-88886666"));
    // A fixed print time keeps prepared pages the same on every run.
    data.setPrintTime(QDateTime(QDate(2024, 3, 2), QTime(9, 30)));
    return data;
}

// Geometry is in millimetres relative to the band's top-left corner, as opensTemplate checks
// through toPx; frame is a set of frame flags, 0 unless given.
ReportObject text(const QString &name, double x, double y, double w, double h,
                  const QString &content, int frame = 0)
{
    ReportObject o;
    o.name = name;
    o.geometry = QRectF(x, y, w, h);
    o.text = content;
    o.frame = frame;
    return o;
}

// A Field object prints the value of `column` from `dataSet` instead of fixed text.
ReportObject field(const QString &name, double x, double y, double w, double h,
                   const QString &dataSet, const QString &column, int frame = 0)
{
    ReportObject o;
    o.kind = ObjectKind::Field;
    o.name = name;
    o.geometry = QRectF(x, y, w, h);
    o.dataSet = dataSet;
    o.field = column;
    o.frame = frame;
    return o;
}

// dataSet is set only for data bands; the detail band's caption shows it, as 明细数据：从表.
ReportBand band(BandKind kind, double height, const QList<ReportObject> &objects,
                const QString &dataSet = QString())
{
    ReportBand b;
    b.kind = kind;
    b.height = height;
    b.objects = objects;
    b.dataSet = dataSet;
    return b;
}

// A purchase bill on the 241 x 140 mm continuous form of a dot-matrix printer.
ReportTemplate billTemplate()
{
    // The page size is in millimetres; the five bands below hold 6, 9, 9, 2 and 2 objects, the 28
    // items opensTemplate counts.
    ReportTemplate t;
    t.name = QStringLiteral("采购进货");
    t.page.width = 241.3;
    t.page.height = 139.7;

    ReportObject company =
        text(QStringLiteral("memCompany"), 0, 0, 220, 8, QStringLiteral("[CompanyName]"));
    company.font.size = 14;
    company.font.bold = true;
    company.hAlign = HAlign::Center;
    ReportObject title =
        text(QStringLiteral("memTitle"), 80, 8, 60, 8, QStringLiteral("采购进货单"));
    title.font.size = 16;
    title.font.bold = true;
    title.hAlign = HAlign::Center;
    ReportObject date =
        text(QStringLiteral("memDate"), 150, 18, 70, 5, QStringLiteral("日期：[主表.dDate]"));
    date.format = QStringLiteral("yyyy-MM-dd");
    const QList<ReportObject> titleObjects = {
        company,
        title,
        text(QStringLiteral("memCodeLabel"), 0, 18, 20, 5, QStringLiteral("单据编号：")),
        field(QStringLiteral("fldBillCode"), 20, 18, 40, 5, QStringLiteral("主表"),
              QStringLiteral("BillCode")),
        text(QStringLiteral("memUnit"), 65, 18, 80, 5, QStringLiteral("供货单位：[主表.TheUnit]")),
        date,
    };

    // Column heads and cells share x and width so each cell sits under its head; the widths add up
    // to 12+30+44+20+16+20+24+28+26 = 220 mm, the width of the company line.
    const struct
    {
        const char16_t *column;
        double width;
    } columns[] = {{u"序号", 12}, {u"款号款式", 30}, {u"商品名称", 44},
                   {u"颜色", 20}, {u"尺码", 16},     {u"数量", 20},
                   {u"单价", 24}, {u"金额", 28},     {u"备注", 26}};
    QList<ReportObject> titles, cells;
    double x = 0;
    for (const auto &c : columns) {
        const QString name = QString::fromUtf16(c.column);
        // Names count up from the list sizes: memHead1 to memHead9 and fldLine1 to fldLine9.
        ReportObject t = text(QStringLiteral("memHead%1").arg(titles.size() + 1), x, 0, c.width, 7,
                              name, FrameAll);
        t.hAlign = HAlign::Center;
        t.font.bold = true;
        titles.append(t);
        ReportObject f = field(QStringLiteral("fldLine%1").arg(cells.size() + 1), x, 0, c.width, 6,
                               QStringLiteral("从表"), name, FrameAll);
        // Number columns are right-aligned, as fields inserted from a number column are
        // (insertFieldFromList).
        if (name == u"数量" || name == u"单价" || name == u"金额")
            f.hAlign = HAlign::Right;
        cells.append(f);
        x += c.width;
    }

    // The total row sums the lines' quantity and amount; the capital line writes SmallToBig of the
    // same sum.
    ReportObject total =
        text(QStringLiteral("memTotal"), 0, 0, 220, 6,
             QStringLiteral("合计数量：[SUM(从表.数量)]    合计金额：[SUM(从表.金额)]"), FrameAll);
    ReportObject capital = text(QStringLiteral("memCapital"), 0, 7, 160, 5,
                                QStringLiteral("金额大写：[SmallToBig(SUM(从表.金额))]"));
    ReportObject pages = text(QStringLiteral("memPage"), 150, 1, 70, 5,
                              QStringLiteral("第[Page#]页 共[TotalPages#]页"));
    pages.hAlign = HAlign::Right;

    // The tests refer to bands by index in this order: 0 report title, 1 column header, 2 detail
    // data, 3 detail footer, 4 page footer.
    t.bands = {
        band(BandKind::ReportTitle, 25, titleObjects),
        band(BandKind::ColumnHeader, 7, titles),
        band(BandKind::DetailData, 6, cells, QStringLiteral("从表")),
        band(BandKind::DetailFooter, 13, {total, capital}),
        band(BandKind::PageFooter, 8,
             {text(QStringLiteral("memMan"), 0, 1, 60, 5, QStringLiteral("经手人：[主表.JhMan]")),
              pages}),
    };
    return t;
}

QPoint viewPoint(const TfrmReportDesigner &d, const QPointF &scenePos)
{
    // mapFromScene gives viewport coordinates, which is where drag and the mouse clicks send their
    // events.
    return d.view()->mapFromScene(scenePos);
}

// The middle of an object on the screen.
QPoint centreOf(const TfrmReportDesigner &d, const DesignerRef &ref)
{
    const DesignerObjectItem *item = d.scene()->objectItem(ref);
    // rectPx is in the item's own coordinates, so the centre is mapped through the item to the
    // scene and then to the view.
    const QSizeF size = item->rectPx().size();
    return viewPoint(d, item->mapToScene(QPointF(size.width() / 2, size.height() / 2)));
}

void drag(const TfrmReportDesigner &d, const QPoint &from, const QPoint &to)
{
    QWidget *viewport = d.view()->viewport();
    // Press, a move to halfway, a move to the end, then release, all on the viewport and with the
    // left button.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    // In steps, as a hand moves.
    QTest::mouseMove(viewport, from + (to - from) / 2);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
}

const ReportObject &objectAt(const TfrmReportDesigner &d, const DesignerRef &ref)
{
    // Reads the template the designer holds, not the scene item, so the checks see what save would
    // write.
    return d.report().bands.at(ref.band).objects.at(ref.object);
}

} // namespace

class TstReportDesigner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void opensTemplate();
    void moveUndoRedoSaveReload();
    void dragIntoAnotherBand();
    void resizeWithHandle();
    void keyboardMovesSelection();
    void dragBandEdge();
    void dropFromList();
    void insertFieldFromList();
    void insertVariableAndTotal();
    void insertIntoSelectedText();
    void typingIsOneUndoStep();
    void alignAndFormat();
    void pageSetup();
    void deleteAndPaste();
    void brokenTemplate_data();
    void brokenTemplate();
    void missingFileStartsNewTemplate();
    void withoutData();
    void closingAsksToSave();
    void screenshot();

private:
    QString writeTemplate(const ReportTemplate &t,
                          const QString &name = QStringLiteral("采购进货.xml"));

    // The temporary directory lives for the whole test case; m_path is rewritten by init before
    // every test, so each one starts from the unmodified template even after earlier saves.
    QTemporaryDir m_dir;
    QString m_path;
    ReportData m_data;
};

void TstReportDesigner::initTestCase()
{
    // Runs once for the test case, before any designer is built.
    Startup::prepareApplication(*static_cast<QApplication *>(QCoreApplication::instance()));
    QVERIFY(m_dir.isValid());
    m_data = billData();
}

void TstReportDesigner::init()
{
    m_path = writeTemplate(billTemplate());
}

QString TstReportDesigner::writeTemplate(const ReportTemplate &t, const QString &name)
{
    const QString path = m_dir.filePath(name);
    QString why;
    // qFatal instead of QVERIFY because QVERIFY returns nothing and cannot be used in a function
    // that returns a path.
    if (!TemplateXml::saveFile(t, path, &why))
        qFatal("%s", qPrintable(why));
    return path;
}

void TstReportDesigner::opensTemplate()
{
    // The ScriptedPrompter records every message the designer shows, so an empty `shown` means
    // nothing was reported.
    ScriptedPrompter p;
    TfrmReportDesigner d(m_path, &m_data);
    QVERIFY(d.isLoaded());
    QVERIFY(!d.isModified());
    QCOMPARE(d.report(), billTemplate());
    QCOMPARE(d.scene()->bandCount(), 5);
    // 6 title objects, 9 column heads, 9 cells, 2 in the detail footer and 2 in the page footer.
    QCOMPARE(d.scene()->objectItems().size(), 6 + 9 + 9 + 2 + 2);
    // Bands are stacked in template order, each under its caption.
    for (int b = 1; b < d.scene()->bandCount(); ++b) {
        const DesignerBandItem *above = d.scene()->bandItem(b - 1);
        const DesignerBandItem *below = d.scene()->bandItem(b);
        // Each band's top is at least the previous band's top plus its body height plus a
        // caption's height, so no two bands overlap.
        QVERIFY(below->y() >= above->y() + above->heightPx() + DesignerBandItem::CaptionHeight);
    }
    QCOMPARE(DesignerPainter::bandCaption(d.report().bands.at(2)),
             QStringLiteral("明细数据：从表"));
    // It fits a 1024 x 768 screen: nothing forces it wider or taller, and it opens no larger
    // than the screen it is on.
    QVERIFY2(d.minimumSizeHint().width() <= 1024 && d.minimumSizeHint().height() <= 740,
             qPrintable(QStringLiteral("%1x%2").arg(d.minimumSizeHint().width()).arg(d.minimumSizeHint().height())));
    QVERIFY(d.width() <= d.screen()->availableGeometry().width());
    QVERIFY(d.height() <= d.screen()->availableGeometry().height());
    // An object sits where its band puts it, at the page's scale.
    const DesignerObjectItem *code =
        d.scene()->objectItem(d.findObject(QStringLiteral("fldBillCode")));
    QVERIFY(code);
    const QPointF topLeft = code->mapToScene(QPointF(0, 0));
    // The field's own x is 20 mm; the extra 10 mm is where the band starts, which follows the
    // page's left margin (pageSetup).
    QVERIFY(qAbs(topLeft.x() - toPx(10 + 20)) < 0.01);
    QVERIFY(qAbs(topLeft.y() - (d.scene()->bandItem(0)->y() + toPx(18))) < 0.01);
    QVERIFY(d.windowTitle().contains(QStringLiteral("采购进货.xml")));
    QVERIFY(p.shown.isEmpty());
}

void TstReportDesigner::moveUndoRedoSaveReload()
{
    ScriptedPrompter p;
    TfrmReportDesigner d(m_path, &m_data);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const DesignerRef ref = d.findObject(QStringLiteral("fldBillCode"));
    const QRectF before = objectAt(d, ref).geometry;

    // 38 pixels at 100 % are 10.05 mm, which the 0.5 mm grid makes 10.
    const QPoint from = centreOf(d, ref);
    // 38 px right and 19 px down: 10.05 mm snaps to 10, and 19 px is 5 mm (resizeWithHandle), so
    // the object moves by exactly 10 and 5.
    drag(d, from, from + QPoint(38, 19));
    QCOMPARE(d.selection(), QList<DesignerRef>{ref});
    const QRectF moved = before.translated(10, 5);
    QCOMPARE(objectAt(d, ref).geometry, moved);
    QVERIFY(d.isModified());
    QVERIFY(d.windowTitle().endsWith(QStringLiteral(" *")));
    // One drag is one undo step, named 移动对象.
    QCOMPARE(d.undoStack()->count(), 1);
    QCOMPARE(d.undoStack()->undoText(), QStringLiteral("移动对象"));

    d.action(QStringLiteral("undo"))->trigger();
    QCOMPARE(objectAt(d, ref).geometry, before);
    QCOMPARE(d.report(), billTemplate());
    // Undo puts back both the template and the scene item's position.
    QCOMPARE(d.scene()->objectItem(ref)->pos(), QPointF(toPx(before.x()), toPx(before.y())));
    // isModified follows the undo stack, so undoing to the saved state clears it again.
    QVERIFY(!d.isModified());
    d.action(QStringLiteral("redo"))->trigger();
    QCOMPARE(objectAt(d, ref).geometry, moved);
    QCOMPARE(d.scene()->objectItem(ref)->pos(), QPointF(toPx(moved.x()), toPx(moved.y())));

    // save writes to m_path and marks the designer unmodified; no message is shown.
    QVERIFY(d.save());
    QVERIFY(!d.isModified());
    QVERIFY(p.shown.isEmpty());

    ReportTemplate reloaded;
    QString why;
    QVERIFY2(TemplateXml::loadFile(m_path, &reloaded, &why), qPrintable(why));
    ReportTemplate expected = billTemplate();
    // After the reload only the moved object's geometry may differ from the original template.
    expected.bands[ref.band].objects[ref.object].geometry = moved;
    QCOMPARE(reloaded, expected);
    // And a designer opened on the saved file shows it there.
    TfrmReportDesigner again(m_path, &m_data);
    QCOMPARE(objectAt(again, ref).geometry, moved);
}

void TstReportDesigner::dragIntoAnotherBand()
{
    ScriptedPrompter p;
    TfrmReportDesigner d(m_path, &m_data);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const DesignerRef ref = d.findObject(QStringLiteral("memCodeLabel"));
    QCOMPARE(ref.band, 0);
    const ReportObject original = objectAt(d, ref);

    // Onto the page footer, 2 mm below its top.
    const DesignerBandItem *footer = d.scene()->bandItem(4);
    // The target is in the footer's coordinates: the object's centre x, and 2 mm plus half its
    // height down, so its top should land 2 mm below the band's top.
    const QPointF target = footer->mapToScene(
        QPointF(toPx(original.geometry.center().x()), toPx(2 + original.geometry.height() / 2)));
    drag(d, centreOf(d, ref), viewPoint(d, target));

    const DesignerRef moved = d.findObject(QStringLiteral("memCodeLabel"));
    QCOMPARE(moved.band, 4);
    // The title band loses the object (6 to 5) and the footer gains it (2 to 3); the object's size
    // is kept.
    QCOMPARE(d.report().bands.at(0).objects.size(), 5);
    QCOMPARE(d.report().bands.at(4).objects.size(), 3);
    const QRectF g = objectAt(d, moved).geometry;
    QCOMPARE(g.size(), original.geometry.size());
    // Snapping to the 0.5 mm grid may shift the top, hence the tolerance.
    QVERIFY2(qAbs(g.y() - 2) <= 0.5, qPrintable(QString::number(g.y())));
    QCOMPARE(d.selection(), QList<DesignerRef>{moved});
    // The scene item is re-parented under the new band's item, so it moves with that band.
    QCOMPARE(d.scene()->objectItem(moved)->parentItem(), d.scene()->bandItem(4));

    d.undoStack()->undo();
    QCOMPARE(d.report(), billTemplate());
    // Undo returns the object to its old band and index and restores the selection to the old
    // reference.
    QCOMPARE(d.selection(), QList<DesignerRef>{ref});
    QCOMPARE(d.scene()->objectItem(ref)->parentItem(), d.scene()->bandItem(0));
    d.undoStack()->redo();
    QCOMPARE(d.findObject(QStringLiteral("memCodeLabel")), moved);
}

void TstReportDesigner::resizeWithHandle()
{
    ScriptedPrompter p;
    TfrmReportDesigner d(m_path, &m_data);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const DesignerRef ref = d.findObject(QStringLiteral("memTitle"));
    const QRectF before = objectAt(d, ref).geometry;
    QTest::mouseClick(d.view()->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(d, ref));
    QCOMPARE(d.selection(), QList<DesignerRef>{ref});

    // The bottom-right handle, 19 pixels (5 mm) right and down.
    const DesignerObjectItem *item = d.scene()->objectItem(ref);
    const QPoint corner =
        viewPoint(d, item->mapToScene(QPointF(item->rectPx().width(), item->rectPx().height())));
    // handleAt numbers the handles and 4 is the bottom-right one; the view point is mapped back to
    // item coordinates to check what the press will hit.
    QCOMPARE(item->handleAt(item->mapFromScene(d.view()->mapToScene(corner))), 4);
    drag(d, corner, corner + QPoint(19, 19));
    QCOMPARE(objectAt(d, ref).geometry, QRectF(before.topLeft(), before.size() + QSizeF(5, 5)));
    QCOMPARE(d.undoStack()->undoText(), QStringLiteral("调整大小"));

    // The top-left handle never turns the object inside out.
    const QPoint topLeft = viewPoint(d, item->mapToScene(QPointF(0, 0)));
    // The top-left handle is dragged 2000 px past the opposite corner; the size stops at zero and
    // the right edge stays where the first resize put it.
    drag(d, topLeft, topLeft + QPoint(2000, 2000));
    const QRectF flat = objectAt(d, ref).geometry;
    QVERIFY(flat.width() >= 0 && flat.height() >= 0);
    QCOMPARE(flat.right(), before.right() + 5);

    // Two resizes, two undo steps.
    d.undoStack()->undo();
    d.undoStack()->undo();
    QCOMPARE(objectAt(d, ref).geometry, before);
}

void TstReportDesigner::keyboardMovesSelection()
{
    ScriptedPrompter p;
    TfrmReportDesigner d(m_path, &m_data);
    const DesignerRef ref = d.findObject(QStringLiteral("memDate"));
    const QRectF before = objectAt(d, ref).geometry;
    d.select({ref});
    d.view()->setFocus();
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(d.view(), Qt::Key_Right);
    QTest::keyClick(d.view(), Qt::Key_Up);
    QTest::keyClick(d.view(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(objectAt(d, ref).geometry,
             QRectF(before.x() + 2, before.y() - 0.5, before.width(), before.height() + 0.5));
    // The steps of one kind in a row are one step of undo.
    QCOMPARE(d.undoStack()->count(), 2);
    // Two undos: one for the merged moves, one for the resize.
    d.undoStack()->undo();
    d.undoStack()->undo();
    QCOMPARE(objectAt(d, ref).geometry, before);
}

void TstReportDesigner::dragBandEdge()
{
    ScriptedPrompter p;
    TfrmReportDesigner d(m_path, &m_data);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const DesignerBandItem *detail = d.scene()->bandItem(2);
    const double footerTop = d.scene()->bandItem(3)->y();
    // The edge is the strip under the band's body (the cells fill the body to its bottom).
    const QPoint edge =
        viewPoint(d, detail->mapToScene(QPointF(toPx(100), detail->heightPx() + 3)));
    // 19 px is 5 mm, so the detail band grows from 6 to 11 mm.
    drag(d, edge, edge + QPoint(0, 19));
    QCOMPARE(d.report().bands.at(2).height, 11.0);
    QCOMPARE(d.undoStack()->undoText(), QStringLiteral("调整区域高度"));
    // The bands below move down with it.
    QVERIFY(qAbs(d.scene()->bandItem(3)->y() - (footerTop + toPx(5))) < 0.01);
    d.undoStack()->undo();
    QCOMPARE(d.report(), billTemplate());
    // Undo also moves the lower bands back up.
    QVERIFY(qAbs(d.scene()->bandItem(3)->y() - footerTop) < 0.01);
}

void TstReportDesigner::dropFromList()
{
    ScriptedPrompter p;
    TfrmReportDesigner d(m_path, &m_data);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    DesignerFieldTree *tree = d.fieldTree();
    tree->setCurrentItem(tree->fieldItem(QStringLiteral("主表"), QStringLiteral("JhNote")));
    // The mime data of the current index is what a drag from the list carries; its text is the
    // reference in brackets, [data set.column].
    std::unique_ptr<QMimeData> mime(tree->model()->mimeData({tree->currentIndex()}));
    QVERIFY(mime);
    QCOMPARE(mime->text(), QStringLiteral("[主表.JhNote]"));

    const DesignerBandItem *footer = d.scene()->bandItem(4);
    const QPoint at = viewPoint(d, footer->mapToScene(QPointF(toPx(70), toPx(1))));
    QWidget *viewport = d.view()->viewport();
    // Enter, move and drop are sent by hand to the viewport as a real drag would deliver them; the
    // view must accept both and pick CopyAction although Move is offered too.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QVERIFY(move.isAccepted());
    QCOMPARE(move.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    // Copied: the list keeps its entry.
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    QVERIFY(tree->fieldItem(QStringLiteral("主表"), QStringLiteral("JhNote")));

    QCOMPARE(d.report().bands.at(4).objects.size(), 3);
    const ReportObject &o = d.report().bands.at(4).objects.last();
    QCOMPARE(o.kind, ObjectKind::Field);
    QCOMPARE(o.field, QStringLiteral("JhNote"));
    // The drop point, 70 and 1 mm into the footer, becomes the new field's top-left corner.
    QCOMPARE(o.geometry.topLeft(), QPointF(70, 1));
}

void TstReportDesigner::insertFieldFromList()
{
    ScriptedPrompter p;
    TfrmReportDesigner d(m_path, &m_data);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));

    // The list: data sets with their columns and titles, then the variables by category.
    DesignerFieldTree *tree = d.fieldTree();
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("主表"));
    QCOMPARE(tree->topLevelItem(0)->childCount(), 6);
    QTreeWidgetItem *unit = tree->fieldItem(QStringLiteral("主表"), QStringLiteral("TheUnit"));
    QVERIFY(unit);
    QCOMPARE(unit->text(1), QStringLiteral("供货单位"));
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("从表"));
    QStringList categories;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        categories.append(tree->topLevelItem(i)->text(0));
    QCOMPARE(categories, (QStringList{QStringLiteral("主表"), QStringLiteral("从表"),
                                      QStringLiteral("Mirelo软件变量"), QStringLiteral("企业信息"),
                                      QStringLiteral("系统变量")}));

    // Click into the empty detail footer, then double-click the column in the list.
    const DesignerBandItem *footer = d.scene()->bandItem(3);
    QTest::mouseClick(d.view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      viewPoint(d, footer->mapToScene(QPointF(toPx(180), toPx(7.5)))));
    // {3, -1} refers to the band itself with no object: clicking empty space selects the band and
    // sets where the next insert goes.
    QCOMPARE(d.selection(), (QList<DesignerRef>{{3, -1}}));
    QTreeWidgetItem *amount = tree->fieldItem(QStringLiteral("从表"), QStringLiteral("金额"));
    QVERIFY(amount);
    tree->scrollToItem(amount);
    const QPoint at = tree->visualItemRect(amount).center();
    // A click makes the entry current before the double-click inserts it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);

    QCOMPARE(d.report().bands.at(3).objects.size(), 3);
    const DesignerRef ref{3, 2};
    const ReportObject &o = objectAt(d, ref);
    QCOMPARE(o.kind, ObjectKind::Field);
    QCOMPARE(o.dataSet, QStringLiteral("从表"));
    QCOMPARE(o.field, QStringLiteral("金额"));
    QCOMPARE(o.hAlign, HAlign::Right); // a number column
    QCOMPARE(o.geometry.topLeft(), QPointF(180, 7.5));
    // Inserted fields are named Field1, Field2 and so on; inserted texts Memo1 onward
    // (insertVariableAndTotal).
    QCOMPARE(o.name, QStringLiteral("Field1"));
    QCOMPARE(d.selection(), QList<DesignerRef>{ref});
    // 28 template objects plus the inserted field.
    QCOMPARE(d.scene()->objectItems().size(), 29);

    // What was inserted prints: the template is valid for the engine and shows the total row's
    // amount of the last line.
    PreparedReport prepared;
    QString why;
    QVERIFY2(ReportEngine::prepare(d.report(), m_data, &prepared, &why), qPrintable(why));
    // 509.00 is the amount of the last line, the value a field in the detail footer prints.
    QVERIFY(prepared.pages.front().text().contains(QStringLiteral("509.00")));

    d.undoStack()->undo();
    QCOMPARE(d.report(), billTemplate());
    // Undo removes the scene item as well as the object.
    QCOMPARE(d.scene()->objectItems().size(), 28);
}

void TstReportDesigner::insertVariableAndTotal()
{
    ScriptedPrompter p;
    TfrmReportDesigner d(m_path, &m_data);
    DesignerFieldTree *tree = d.fieldTree();
    QTreeWidgetItem *phone = tree->variableItem(QStringLiteral("CompanyPhone"));
    QVERIFY(phone);
    QCOMPARE(phone->parent()->text(0), QStringLiteral("企业信息"));
    // Enter on a list entry inserts it; with nothing clicked, into the first data band.
    tree->setFocus();
    tree->setCurrentItem(phone);
    QTest::keyClick(tree, Qt::Key_Return);
    // Band 2 is the detail band, the first data band.
    const ReportObject added = d.report().bands.at(2).objects.last();
    QCOMPARE(added.kind, ObjectKind::Text);
    QCOMPARE(added.text, QStringLiteral("[CompanyPhone]"));
    QCOMPARE(added.name, QStringLiteral("Memo1"));

    // The insert point moves on, so the next entry lands to its right.
    DesignerInsert sum;
    sum.text = QStringLiteral("[SmallToBig(SUM(从表.金额))]");
    d.insert(sum);
    const ReportObject next = d.report().bands.at(2).objects.last();
    QCOMPARE(next.geometry.top(), added.geometry.top());
    QVERIFY(next.geometry.left() >= added.geometry.right() - 0.01);

    PreparedReport prepared;
    QString why;
    QVERIFY2(ReportEngine::prepare(d.report(), m_data, &prepared, &why), qPrintable(why));
    const QString page = prepared.pages.front().text();
    QVERIFY(page.contains(QStringLiteral("0571-88886666")));
    // 897.5, the sum of the amounts, in capital Chinese figures.
    QVERIFY(page.contains(QStringLiteral("捌佰玖拾柒元伍角")));
}

void TstReportDesigner::insertIntoSelectedText()
{
    ScriptedPrompter p;
    TfrmReportDesigner d(m_path, &m_data);
    const DesignerRef ref = d.findObject(QStringLiteral("memMan"));
    d.select({ref});
    QPlainTextEdit *edit = d.properties()->textEdit();
    QCOMPARE(edit->toPlainText(), QStringLiteral("经手人：[主表.JhMan]"));
    QTextCursor cursor = edit->textCursor();
    cursor.movePosition(QTextCursor::End);
    edit->setTextCursor(cursor);
    edit->insertPlainText(QStringLiteral("  备注："));

    DesignerFieldTree *tree = d.fieldTree();
    tree->setCurrentItem(tree->fieldItem(QStringLiteral("主表"), QStringLiteral("JhNote")));
    // This signal is what the list emits to insert into the selected text; the reference goes in
    // at the text cursor, here the end.
    emit tree->insertIntoTextRequested(*tree->currentInsert());
    QCOMPARE(objectAt(d, ref).text, QStringLiteral("经手人：[主表.JhMan]  备注：[主表.JhNote]"));
    // The page footer still has its two objects.
    QCOMPARE(d.report().bands.at(4).objects.size(), 2); // no new object

    PreparedReport prepared;
    QString why;
    QVERIFY2(ReportEngine::prepare(d.report(), m_data, &prepared, &why), qPrintable(why));
    QVERIFY(prepared.pages.front().text().contains(QStringLiteral("经手人：王敏  备注：月结")));
}

void TstReportDesigner::typingIsOneUndoStep()
{
    ScriptedPrompter p;
    TfrmReportDesigner d(m_path, &m_data);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const DesignerRef ref = d.findObject(QStringLiteral("memTitle"));
    d.select({ref});
    QPlainTextEdit *edit = d.properties()->textEdit();
    edit->setFocus();
    edit->selectAll();
    // Seven typed characters make one undo step, not seven.
    QTest::keyClicks(edit, QStringLiteral("Bill 01"));
    QCOMPARE(objectAt(d, ref).text, QStringLiteral("Bill 01"));
    QCOMPARE(d.undoStack()->count(), 1);
    // Undo reaches the text box too.
    d.undoStack()->undo();
    QCOMPARE(objectAt(d, ref).text, QStringLiteral("采购进货单"));
    // Undo also refreshes the text box from the template.
    QCOMPARE(edit->toPlainText(), QStringLiteral("采购进货单"));
}

void TstReportDesigner::alignAndFormat()
{
    ScriptedPrompter p;
    TfrmReportDesigner d(m_path, &m_data);
    const DesignerRef code = d.findObject(QStringLiteral("fldBillCode"));
    const DesignerRef man = d.findObject(QStringLiteral("memMan"));
    const DesignerRef pages = d.findObject(QStringLiteral("memPage"));
    d.select({code, man, pages});
    QCOMPARE(d.selection().size(), 3);

    // alignLeft moves every selected object to the leftmost x among them, here memMan's 0.
    d.action(QStringLiteral("alignLeft"))->trigger();
    QCOMPARE(objectAt(d, code).geometry.x(), 0.0);
    QCOMPARE(objectAt(d, man).geometry.x(), 0.0);
    QCOMPARE(objectAt(d, pages).geometry.x(), 0.0);
    d.action(QStringLiteral("alignRight"))->trigger();
    // After alignLeft all start at 0, so the rightmost right edge is the widest object's 70 mm.
    for (const DesignerRef &r : {code, man, pages})
        QCOMPARE(objectAt(d, r).geometry.right(), 70.0); // the widest one, at 0
    // Bottoms line up on the page, across bands: the title band's object goes down into the
    // page footer's line (the bands' own tops differ).
    d.action(QStringLiteral("alignTop"))->trigger();
    QCOMPARE(objectAt(d, man).geometry.y(), objectAt(d, pages).geometry.y());
    const double codeTop = d.scene()->objectItem(code)->scenePos().y();
    // Compared in scene coordinates because each object's y is relative to its own band; 0.5 px
    // tolerance.
    QVERIFY(qAbs(codeTop - d.scene()->objectItem(man)->scenePos().y()) < 0.5);

    d.action(QStringLiteral("bold"))->setChecked(true);
    d.action(QStringLiteral("bold"))->trigger(); // a click: checked -> unchecked
    QVERIFY(!objectAt(d, code).font.bold);
    // The next click on the unchecked action sets bold on all three.
    d.action(QStringLiteral("bold"))->trigger();
    for (const DesignerRef &r : {code, man, pages})
        QVERIFY(objectAt(d, r).font.bold);
    d.action(QStringLiteral("textCenter"))->trigger();
    d.action(QStringLiteral("frameBottom"))->trigger();
    d.action(QStringLiteral("visible"))->trigger();
    for (const DesignerRef &r : {code, man, pages}) {
        QCOMPARE(objectAt(d, r).hAlign, HAlign::Center);
        QCOMPARE(objectAt(d, r).frame, int(FrameBottom));
        QVERIFY(!objectAt(d, r).visible);
    }
    QVERIFY(!d.action(QStringLiteral("visible"))->isChecked());

    // Each action above is an undo step; undoing them all gives back the original template.
    while (d.undoStack()->canUndo())
        d.undoStack()->undo();
    QCOMPARE(d.report(), billTemplate());
}

void TstReportDesigner::pageSetup()
{
    ScriptedPrompter p;
    TfrmReportDesigner d(m_path, &m_data);
    ReportPage page = d.report().page;
    page.width = 210;
    page.height = 297;
    page.landscape = true;
    page.leftMargin = 15;
    // setPage is one undo step.
    d.setPage(page);
    QCOMPARE(d.report().page, page);
    // The bands follow the left margin, and are as wide as the printable page.
    QVERIFY(qAbs(d.scene()->bandItem(0)->x() - toPx(15)) < 0.01);
    // Landscape A4 is 297 mm wide; less the 15 mm left margin and the unchanged 10 mm right margin
    // the body is 272 mm.
    QVERIFY(qAbs(d.scene()->bandItem(0)->bodyRect().width() - toPx(297 - 15 - 10)) < 0.01);
    d.undoStack()->undo();
    QCOMPARE(d.report().page, billTemplate().page);

    // The dialog refuses margins that leave nothing to print on.
    DesignerPageDialog dialog(page);
    ReportPage bad = page;
    bad.leftMargin = 150;
    bad.rightMargin = 150;
    dialog.setPage(bad);
    // Accepting with 150 + 150 mm margins on 297 mm paper is refused through the prompter and
    // leaves the dialog's result Rejected.
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(p.lastText(), QStringLiteral("左右页边距之和不能大于或等于纸张宽度。"));
    dialog.setPage(page);
    // A 210 × 297 page selects the A4 entry; landscape does not change the entry.
    QCOMPARE(dialog.paperBox()->currentText(), QStringLiteral("A4（210×297）"));
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.page(), page);
}

void TstReportDesigner::deleteAndPaste()
{
    ScriptedPrompter p;
    TfrmReportDesigner d(m_path, &m_data);
    const DesignerRef ref = d.findObject(QStringLiteral("memUnit"));
    d.select({ref});
    d.action(QStringLiteral("copy"))->trigger();
    d.action(QStringLiteral("paste"))->trigger();
    const ReportObject copy = d.report().bands.at(0).objects.last();
    QCOMPARE(copy.text, objectAt(d, ref).text);
    // The pasted copy sits 2 mm right and down from the original, gets a new name and is appended
    // as index 6 of band 0, then selected.
    QCOMPARE(copy.geometry.topLeft(), objectAt(d, ref).geometry.topLeft() + QPointF(2, 2));
    QVERIFY(copy.name != objectAt(d, ref).name);
    QCOMPARE(d.selection(), (QList<DesignerRef>{{0, 6}}));

    // The first delete removes the selected copy, the second the original; findObject gives band
    // -1 when no object has the name.
    d.deleteSelection();
    d.select({ref});
    d.deleteSelection();
    QCOMPARE(d.findObject(QStringLiteral("memUnit")).band, -1);
    QCOMPARE(d.report().bands.at(0).objects.size(), 5);
    // A band goes with its objects.
    d.select({{2, -1}});
    d.deleteSelection();
    QCOMPARE(d.report().bands.size(), 4);
    QCOMPARE(d.scene()->bandCount(), 4);
    while (d.undoStack()->canUndo())
        d.undoStack()->undo();
    QCOMPARE(d.report(), billTemplate());
    QCOMPARE(d.scene()->objectItems().size(), 28);
}

void TstReportDesigner::brokenTemplate_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    // The explicit length 16 keeps the embedded zero bytes, where construction from a plain char
    // pointer would stop at the first one.
    QTest::newRow("not xml") << QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 16)
                             << QStringLiteral("不是完整有效的 XML");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("报表模板是空的");
    QTest::newRow("other xml") << QByteArray("<?xml version=\"1.0\"?><html><body/></html>")
                               << QStringLiteral("不是本程序的报表模板");
    // Half of a valid save is cut-off XML; the bad-number row replaces the title band's height 25
    // with non-numeric text.
    QByteArray cut = TemplateXml::save(billTemplate());
    cut.truncate(cut.size() / 2);
    QTest::newRow("cut off") << cut << QStringLiteral("不是完整有效的 XML");
    QByteArray bad = TemplateXml::save(billTemplate());
    bad.replace("height=\"25\"", "height=\"很高\"");
    QTest::newRow("bad number") << bad << QStringLiteral("不是数字");
}

void TstReportDesigner::brokenTemplate()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString path = m_dir.filePath(QStringLiteral("坏模板.xml"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    ScriptedPrompter p;
    {
        TfrmReportDesigner d(path, &m_data);
        QVERIFY(!d.isLoaded());
        // Exactly one message, an error titled 错误提示, starting with the file-unchanged sentence and
        // naming the reason.
        QCOMPARE(p.shown.size(), 1);
        QCOMPARE(p.shown.first().kind, Prompter::Kind::Error);
        QCOMPARE(p.shown.first().title, QStringLiteral("错误提示"));
        QVERIFY2(p.lastText().startsWith(QStringLiteral("报表模板无法打开，模板文件没有改动。")),
                 qPrintable(p.lastText()));
        QVERIFY2(p.lastText().contains(reason), qPrintable(p.lastText()));
        // Nothing can be written over the file, and nothing asks about it on closing.
        QCOMPARE(d.scene()->bandCount(), 0);
        // With nothing loaded, edits do nothing: no undo entries, save fails, and closing asks no
        // question.
        d.insertObject(ObjectKind::Text);
        d.addBand(BandKind::MasterData);
        QCOMPARE(d.undoStack()->count(), 0);
        QVERIFY(!d.save());
        QVERIFY(!d.isModified());
        d.reject();
        QCOMPARE(p.shown.size(), 1);
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file's bytes are unchanged after the designer is gone.
    QCOMPARE(f.readAll(), content);

    p.clear();
    // The static design() returns false for a file that does not load, after its one error
    // message.
    QVERIFY(!TfrmReportDesigner::design(path, &m_data));
    QCOMPARE(p.shown.size(), 1);
}

void TstReportDesigner::missingFileStartsNewTemplate()
{
    ScriptedPrompter p;
    const QString path = m_dir.filePath(QStringLiteral("新报表.xml"));
    // A missing file starts a new template named after the file's base name, with three bands and
    // no message.
    QFile::remove(path);
    TfrmReportDesigner d(path, &m_data);
    QVERIFY(d.isLoaded());
    QVERIFY(p.shown.isEmpty());
    QCOMPARE(d.report().name, QStringLiteral("新报表"));
    QCOMPARE(d.report().bands.size(), 3);
    // A table inserted with nothing selected goes to band 1 and is bound to the line data set 从表.
    d.insertObject(ObjectKind::Table);
    const ReportObject table = d.report().bands.at(1).objects.value(0);
    QCOMPARE(table.kind, ObjectKind::Table);
    QCOMPARE(table.dataSet, QStringLiteral("从表"));
    QVERIFY(d.save());
    ReportTemplate saved;
    QString why;
    QVERIFY2(TemplateXml::loadFile(path, &saved, &why), qPrintable(why));
    QCOMPARE(saved, d.report());
    // The automatic table prints every column of the lines.
    PreparedReport prepared;
    QVERIFY2(ReportEngine::prepare(saved, m_data, &prepared, &why), qPrintable(why));
    QVERIFY(prepared.pages.front().text().contains(QStringLiteral("羊毛开衫")));
}

void TstReportDesigner::withoutData()
{
    // Without the print's data the list still offers what the template uses and the
    // variables every print sets.
    ScriptedPrompter p;
    appState().CompanyName = QStringLiteral("测试公司");
    // With no data the list is built from the template's references and from appState, whose
    // company name is set above.
    TfrmReportDesigner d(m_path, nullptr);
    QVERIFY(d.isLoaded());
    DesignerFieldTree *tree = d.fieldTree();
    QVERIFY(tree->fieldItem(QStringLiteral("主表"), QStringLiteral("BillCode")));
    QVERIFY(tree->fieldItem(QStringLiteral("从表"), QStringLiteral("款号款式")));
    QTreeWidgetItem *company = tree->variableItem(QStringLiteral("CompanyName"));
    QVERIFY(company);
    QCOMPARE(company->text(1), QStringLiteral("测试公司"));
    QVERIFY(tree->variableItem(QStringLiteral("RecordCount")));
    QVERIFY(tree->variableItem(QStringLiteral("Page#")));
    d.insertObject(ObjectKind::Table);
    QCOMPARE(d.report().bands.at(2).objects.last().dataSet, QStringLiteral("从表"));
    QVERIFY(!d.grab().isNull()); // a table without columns to show paints its placeholder
    QVERIFY(p.shown.isEmpty());
}

void TstReportDesigner::closingAsksToSave()
{
    ScriptedPrompter p;
    {
        TfrmReportDesigner d(m_path, &m_data);
        // With an empty selection moveSelection changes nothing, so reject asks nothing.
        d.moveSelection(1, 1); // nothing selected: no change
        QVERIFY(!d.isModified());
        d.reject();
        QVERIFY(p.shown.isEmpty());

        d.select({d.findObject(QStringLiteral("memTitle"))});
        d.moveSelection(1, 0);
        // The scripted answer says no to the save question, so the file stays unchanged.
        p.answers = {false};
        d.reject();
        QCOMPARE(p.lastText(), QStringLiteral("报表模板已修改，是否保存？"));
        QCOMPARE(p.shown.last().title, QStringLiteral("系统询问"));
        QCOMPARE(p.shown.size(), 1);
    }
    ReportTemplate onDisk;
    QString why;
    QVERIFY(TemplateXml::loadFile(m_path, &onDisk, &why));
    QCOMPARE(onDisk, billTemplate()); // "no" keeps the file

    p.clear();
    {
        TfrmReportDesigner d(m_path, &m_data);
        d.select({d.findObject(QStringLiteral("memTitle"))});
        d.moveSelection(1, 0);
        p.answers = {true};
        d.reject();
        QCOMPARE(p.shown.size(), 1);
    }
    QVERIFY(TemplateXml::loadFile(m_path, &onDisk, &why));
    const DesignerRef ref{0, 1};
    // memTitle is object 1 of band 0; its x of 80 plus the 1 mm move gives 81 on disk.
    QCOMPARE(onDisk.bands.at(ref.band).objects.at(ref.object).geometry.x(), 81.0);
}

void TstReportDesigner::screenshot()
{
    ScriptedPrompter p;
    TfrmReportDesigner d(m_path, &m_data);
    d.resize(1500, 900);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.select({d.findObject(QStringLiteral("memTitle"))});
    d.fieldTree()->setCurrentItem(
        d.fieldTree()->fieldItem(QStringLiteral("从表"), QStringLiteral("款号款式")));
    const QImage shot = d.grab().toImage();
    QVERIFY(!shot.isNull());
    // grab's image is in device pixels, so its size is the window size times the pixel ratio.
    QCOMPARE(shot.size(), d.size() * shot.devicePixelRatio());
    // The page is on it: a white sheet with dark text in the middle of the window.
    const QPoint inSheet = d.view()->mapTo(&d, viewPoint(d, QPointF(toPx(5), toPx(5))));
    QCOMPARE(QColor(shot.pixel(inSheet)), QColor(Qt::white));
    const QString dir = qEnvironmentVariable("MIRELO_SCREENSHOT_DIR");
    // The image is written only when the environment variable names a directory.
    if (!dir.isEmpty())
        QVERIFY(shot.save(QDir(dir).filePath(QStringLiteral("report-designer.png"))));
}

QTEST_MAIN(TstReportDesigner)
#include "tst_reportdesigner.moc"
