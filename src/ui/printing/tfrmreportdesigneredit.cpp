// The editing commands of the report designer: inserting, deleting, aligning, the clipboard,
// the page, and the state of the format bar and the status line.

#include "designertemplate.h"
#include "designertoolbars.h"
#include "designerfieldtree.h"
#include "designerpagedialog.h"
#include "designerpainter.h"
#include "designerscene.h"
#include "report/preparedreport.h"
#include "report/reportdata.h"
#include "report/templatexml.h"
#include "report/textmeasure.h"
#include "tfrmreportdesigner.h"
#include "ui/common/prompter.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsView>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QUndoStack>
#include <cmath>

using DesignerPainter::toMm;

namespace {

// Images are kept in the template file: a photograph would make every print slow.
constexpr qsizetype MaxImageBytes = 4 * 1024 * 1024;

double roundMm(double mm)
{
    return std::round(mm * 100) / 100;
}

// Only these two kinds count as data bands; the default insert target and the automatic table both
// use this test.
bool isDataBand(BandKind kind)
{
    return kind == BandKind::MasterData || kind == BandKind::DetailData;
}

} // namespace

// Inserting --------------------------------------------------------------------------------

int TfrmReportDesigner::targetBand(const DesignerInsert *insert) const
{
    // Picks a band in a fixed order: the band last clicked for insertion if it still exists, then
    // the band of the first selected item, then for a field the first band bound to its data set,
    // then the first data band, and finally 0. The final 0 is returned even when the template has
    // no bands, so callers must check for that.
    const int clicked = m_scene->insertBand();
    if (clicked >= 0 && clicked < m_report.bands.size())
        return clicked;
    // Band refs and object refs both carry a band, so the first one of either kind decides.
    const QList<DesignerRef> refs = selection();
    if (!refs.isEmpty())
        return refs.first().band;
    // A field with an empty data set matches the first band whose data set is also empty.
    if (insert && insert->kind == DesignerInsert::Kind::Field) {
        for (qsizetype b = 0; b < m_report.bands.size(); ++b) {
            if (m_report.bands.at(b).dataSet == insert->dataSet)
                return int(b);
        }
    }
    for (qsizetype b = 0; b < m_report.bands.size(); ++b) {
        if (isDataBand(m_report.bands.at(b).kind))
            return int(b);
    }
    return 0;
}


// Works on a copy of the template and hands it to change(), so m_report itself only changes
// through the undo stack. Nothing happens while no template is loaded.
void TfrmReportDesigner::addObject(ReportObject object, int band, QPointF pos, const QString &what,
                                   const DesignerInsert *hint)
{
    if (!m_loaded)
        return;
    ReportTemplate after = m_report;
    // An empty template gets a master data band, at least 8 mm high or as high as the object, so
    // the object has a place.
    if (after.bands.isEmpty()) {
        // Somewhere to put it.
        ReportBand rows;
        rows.kind = BandKind::MasterData;
        rows.height = std::max(8.0, object.geometry.height());
        after.bands.append(rows);
        band = 0;
    }
    // An out-of-range band, including the default -1, falls back to targetBand() with the insert
    // hint.
    if (band < 0 || band >= after.bands.size())
        band = targetBand(hint);
    // A negative coordinate means no position was given. The scene's insert point is used only
    // when it belongs to the chosen band; otherwise the origin is used.
    if (pos.x() < 0 || pos.y() < 0)
        pos = band == m_scene->insertBand() ? m_scene->insertPos() : QPointF(0, 0);
    pos = DesignerTemplate::freePlace(after, band, pos, object.geometry.width());
    object.geometry.moveTopLeft(pos);
    // The name is chosen against the template before the object is appended.
    object.name = DesignerPainter::newObjectName(after, object.kind);
    after.bands[band].objects.append(object);
    // The new object is the last one in its band, so its index is the band's size minus one.
    const DesignerRef ref{band, int(after.bands.at(band).objects.size()) - 1};
    change(what, after, {ref});
    // The next one goes to the right of this one, or starts the next row.
    QPointF next(pos.x() + object.geometry.width(), pos.y());
    // The 1 mm slack ends a row early. With a printable width of 190, an object at x 150 and 30
    // wide leaves the next point at 180, which is below 189. At x 160 it would reach 190, so the
    // next point moves to x 0 under this object.
    if (next.x() >= DesignerTemplate::printableWidth(after.page) - 1)
        next = QPointF(0, pos.y() + object.geometry.height());
    m_scene->setInsertPoint(band, next);
}

// A field is 30 × 5 mm and right-aligned when the data is numeric. A text is as wide as its
// measured text plus padding on both sides, rounded up to half a millimetre plus 1, but never
// under 10. For example, 17.3 becomes 17.5 + 1 = 18.5. The undo text names the inserted
// expression.
void TfrmReportDesigner::insert(const DesignerInsert &insert, int band, QPointF posMm)
{
    ReportObject o;
    if (insert.kind == DesignerInsert::Kind::Field) {
        o.kind = ObjectKind::Field;
        o.dataSet = insert.dataSet;
        o.field = insert.field;
        o.hAlign = insert.numeric ? HAlign::Right : HAlign::Left;
        o.geometry.setSize(QSizeF(30, 5));
    } else {
        o.kind = ObjectKind::Text;
        o.text = insert.text;
        const double width = TextMeasure(reportFont(o.font)).width(o.text) + 2 * TextPadding;
        o.geometry.setSize(QSizeF(std::max(10.0, std::ceil(width * 2) / 2 + 1), 5));
    }
    addObject(o, band, posMm, QStringLiteral("插入%1").arg(insert.expression()), &insert);
}

void TfrmReportDesigner::insertIntoText(const DesignerInsert &insert)
{
    // The expression goes into the text only when exactly one object is selected, it is a text or
    // barcode, and the property panel accepts it. In every other case a new object is created.
    const ReportObject *o = selectedObjects().size() == 1 ? firstSelectedObject() : nullptr;
    if (o && (o->kind == ObjectKind::Text || o->kind == ObjectKind::Barcode) &&
        m_properties->insertIntoText(insert.expression()))
        return;
    // The parameter named insert hides the method, so the method is reached through this.
    this->insert(insert);
}

// Asks for a file starting in the template's folder. A cancelled choice returns false without a
// message. On every failure png and size are left untouched.
bool TfrmReportDesigner::loadImage(QByteArray *png, QSize *size)
{
    const QString file = prompter().openFileName(
        QStringLiteral("选择图片"), QFileInfo(m_path).absolutePath(),
        QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp *.gif);;所有文件 (*)"));
    if (file.isEmpty())
        return false;
    QImageReader reader(file);
    // Applies the orientation stored in the file, so the image is kept upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        ShowWarning(QStringLiteral("“%1”不是能读取的图片：%2").arg(file, reader.errorString()));
        return false;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is re-encoded as PNG, and the size limit is checked against these bytes, not
    // against the chosen file.
    image.save(&buffer, "PNG");
    if (bytes.size() > MaxImageBytes) {
        ShowWarning(QStringLiteral("图片太大（超过 %1 MB），请换一张小一些的图片。")
                        .arg(MaxImageBytes / 1024 / 1024));
        return false;
    }
    *png = bytes;
    if (size)
        *size = image.size();
    return true;
}

void TfrmReportDesigner::insertObject(ObjectKind kind)
{
    ReportObject o;
    o.kind = kind;
    int band = -1;
    // The default sizes are in millimetres. A line has zero height.
    switch (kind) {
    case ObjectKind::Text:
        o.text = QStringLiteral("文本");
        o.geometry.setSize(QSizeF(30, 6));
        break;
    case ObjectKind::Field:
        o.geometry.setSize(QSizeF(30, 5));
        break;
    case ObjectKind::Line:
        o.geometry.setSize(QSizeF(50, 0));
        break;
    case ObjectKind::Rect:
        o.geometry.setSize(QSizeF(40, 15));
        break;
    case ObjectKind::Image: {
        QSize size;
        if (!loadImage(&o.image, &size))
            return;
        // The image is 30 mm wide and keeps its aspect ratio: 600 × 400 px gives 30 × 400 / 600 =
        // 20 mm. The max(1, …) avoids a division by zero for a zero width.
        const double width = 30;
        o.geometry.setSize(
            QSizeF(width, roundMm(width * size.height() / std::max(1, size.width()))));
        break;
    }
    case ObjectKind::Barcode:
        o.geometry.setSize(QSizeF(40, 15));
        break;
    case ObjectKind::Table: {
        // The automatic table repeats with the rows: only a data band can hold it.
        band = targetBand(nullptr);
        // If the usual target band is missing or is not a data band, the first data band is used
        // instead.
        if (band >= m_report.bands.size() || !isDataBand(m_report.bands.at(band).kind)) {
            band = -1;
            for (qsizetype b = 0; b < m_report.bands.size() && band < 0; ++b) {
                if (isDataBand(m_report.bands.at(b).kind))
                    band = int(b);
            }
        }
        if (band < 0) {
            ShowWarning(
                QStringLiteral("自动表格只能放在主数据或明细数据区域里，请先添加这样的区域。"));
            return;
        }
        o.dataSet = m_report.bands.at(band).dataSet;
        // A band without a data set takes the data set named 从表 if there is one, otherwise the
        // first data set.
        if (o.dataSet.isEmpty() && m_data && !m_data->dataSetNames().isEmpty())
            o.dataSet = m_data->dataSetNames().contains(QStringLiteral("从表"))
                            ? QStringLiteral("从表")
                            : m_data->dataSetNames().first();
        o.frame = FrameAll;
        // The table spans the whole printable width at the band's origin with all frame sides on.
        o.geometry.setSize(QSizeF(DesignerTemplate::printableWidth(m_report.page), 6));
        addObject(o, band, QPointF(0, 0),
                  QStringLiteral("插入%1").arg(DesignerPainter::objectTitle(kind)));
        return;
    }
    }
    addObject(o, band, QPointF(-1, -1),
              QStringLiteral("插入%1").arg(DesignerPainter::objectTitle(kind)));
    // Moves the focus to the property panel's text, so the operator can type the content at once.
    if (kind == ObjectKind::Text || kind == ObjectKind::Barcode)
        m_properties->focusText();
}

// Bands and the page -----------------------------------------------------------------------

void TfrmReportDesigner::addBand(BandKind kind)
{
    ReportBand band;
    band.kind = kind;
    // A new band is 10 mm high. Data bands prefer the data set with the matching name, otherwise
    // the first one. With no data sets the name stays empty, because value(0) of an empty list is
    // an empty string.
    band.height = 10;
    const QStringList sets = m_data ? m_data->dataSetNames() : QStringList();
    if (kind == BandKind::MasterData)
        band.dataSet =
            sets.contains(QStringLiteral("主表")) ? QStringLiteral("主表") : sets.value(0);
    else if (kind == BandKind::DetailData)
        band.dataSet =
            sets.contains(QStringLiteral("从表")) ? QStringLiteral("从表") : sets.value(0);
    // In the order the bands print.
    ReportTemplate after = m_report;
    qsizetype at = 0;
    // Keeps the bands ordered by kind and places the new band after the last existing band of the
    // same or an earlier kind. Kinds [0, 2, 2, 5] with a new 2 give position 3.
    for (qsizetype b = 0; b < after.bands.size(); ++b) {
        if (int(after.bands.at(b).kind) <= int(kind))
            at = b + 1;
    }
    after.bands.insert(at, band);
    // A ref with object -1 stands for the band itself, so the new band ends up selected.
    change(QStringLiteral("添加%1").arg(DesignerPainter::bandTitle(kind)), after, {{int(at), -1}});
}

void TfrmReportDesigner::setPage(const ReportPage &page)
{
    ReportTemplate after = m_report;
    after.page = page;
    // Only the page changes, so the current selection is kept.
    change(QStringLiteral("页面设置"), after, selection());
}

void TfrmReportDesigner::pageSetup()
{
    DesignerPageDialog dialog(m_report.page, this);
    // Cancelling the dialog leaves the page and the undo stack untouched.
    if (dialog.exec() == QDialog::Accepted)
        setPage(dialog.page());
}

// Selection --------------------------------------------------------------------------------

void TfrmReportDesigner::deleteSelection()
{
    QList<DesignerRef> refs = selectedObjects();
    ReportTemplate after = m_report;
    // When objects are selected, only objects are deleted and any selected bands are kept.
    if (!refs.isEmpty()) {
        std::sort(refs.begin(), refs.end());
        // The refs are removed from the back of the sorted list, so a removal does not shift the
        // indexes of refs still waiting to be removed.
        for (qsizetype i = refs.size() - 1; i >= 0; --i)
            after.bands[refs.at(i).band].objects.removeAt(refs.at(i).object);
        change(QStringLiteral("删除对象"), after, {});
        return;
    }
    QList<int> bands;
    for (const DesignerRef &r : selection()) {
        // Only band refs inside the template count. After a deletion nothing is selected.
        if (r.isBand() && r.band < after.bands.size())
            bands.append(r.band);
    }
    if (bands.isEmpty())
        return;
    std::sort(bands.begin(), bands.end());
    for (qsizetype i = bands.size() - 1; i >= 0; --i)
        after.bands.removeAt(bands.at(i));
    change(QStringLiteral("删除区域"), after, {});
}

void TfrmReportDesigner::alignSelection(Qt::Alignment edge)
{
    const QList<DesignerRef> refs = selectedObjects();
    // Aligning needs at least two objects.
    if (refs.size() < 2)
        return;
    // Bands lie one under another: tops and bottoms compare on the page, lefts and rights
    // within the band, which all begin at the left margin.
    auto bandTop = [this](int band) {
        // Band positions are read from the scene's band items and converted to millimetres. A band
        // without an item counts as starting at 0.
        const DesignerBandItem *item = m_scene->bandItem(band);
        return item ? toMm(item->y()) : 0.0;
    };
    double target = 0;
    bool first = true;
    for (const DesignerRef &r : refs) {
        const QRectF g = m_report.bands.at(r.band).objects.at(r.object).geometry;
        const double top = bandTop(r.band) + g.top();
        double v = 0;
        // Any edge other than left, right or top is treated as bottom.
        if (edge == Qt::AlignLeft)
            v = g.left();
        else if (edge == Qt::AlignRight)
            v = g.right();
        else if (edge == Qt::AlignTop)
            v = top;
        else
            v = top + g.height();
        // The first object always sets the target. After that, left and top keep the smallest
        // value, and right and bottom keep the largest.
        const bool better = edge == Qt::AlignLeft || edge == Qt::AlignTop ? v < target : v > target;
        if (first || better)
            target = v;
        first = false;
    }
    ReportTemplate after = m_report;
    // Tops are compared on the page and then turned back into band coordinates. Two bands at page
    // 0 and 20 mm with tops 5 and 3 give page tops 5 and 23, so for top alignment the second
    // object moves to 5 - 20 = -15 mm in its band.
    for (const DesignerRef &r : refs) {
        QRectF &g = after.bands[r.band].objects[r.object].geometry;
        if (edge == Qt::AlignLeft)
            g.moveLeft(target);
        else if (edge == Qt::AlignRight)
            g.moveLeft(roundMm(target - g.width()));
        else if (edge == Qt::AlignTop)
            g.moveTop(roundMm(target - bandTop(r.band)));
        else
            g.moveTop(roundMm(target - g.height() - bandTop(r.band)));
    }
    const QString what = edge == Qt::AlignLeft    ? QStringLiteral("左对齐")
                         : edge == Qt::AlignRight ? QStringLiteral("右对齐")
                         : edge == Qt::AlignTop   ? QStringLiteral("顶端对齐")
                                                  : QStringLiteral("底端对齐");
    change(what, after, selection());
}

void TfrmReportDesigner::moveSelection(double dxMm, double dyMm)
{
    // The shared merge key makes a run of arrow-key moves one undo step. The positions are rounded
    // to hundredths.
    editObjects(QStringLiteral("移动对象"), QStringLiteral("nudge"), [dxMm, dyMm](ReportObject &o) {
        o.geometry.moveTo(roundMm(o.geometry.x() + dxMm), roundMm(o.geometry.y() + dyMm));
    });
}

void TfrmReportDesigner::resizeSelection(double dwMm, double dhMm)
{
    editObjects(QStringLiteral("调整大小"), QStringLiteral("nudgeSize"),
                [dwMm, dhMm](ReportObject &o) {
                    // Sizes are clamped at zero, and the run of changes merges under its own key.
                    o.geometry.setWidth(std::max(0.0, roundMm(o.geometry.width() + dwMm)));
                    o.geometry.setHeight(std::max(0.0, roundMm(o.geometry.height() + dhMm)));
                });
}

void TfrmReportDesigner::copySelection()
{
    const QList<DesignerRef> refs = selectedObjects();
    // An empty selection keeps the previous clipboard. Only objects are copied, as values, in
    // selection order.
    if (refs.isEmpty())
        return;
    m_clipboard.clear();
    for (const DesignerRef &r : refs)
        m_clipboard.append(m_report.bands.at(r.band).objects.at(r.object));
}

void TfrmReportDesigner::cutSelection()
{
    copySelection();
    // Deleting only when objects are selected matters, because deleteSelection() would otherwise
    // delete selected bands.
    if (!selectedObjects().isEmpty())
        deleteSelection();
}

void TfrmReportDesigner::paste()
{
    if (m_clipboard.isEmpty() || !m_loaded)
        return;
    ReportTemplate after = m_report;
    if (after.bands.isEmpty())
        return;
    // Every clipboard object goes into one band. Pasting needs at least one band.
    const int band = targetBand(nullptr);
    QList<DesignerRef> pasted;
    for (ReportObject o : std::as_const(m_clipboard)) {
        // A copy on top of its original is moved off it, so both can be seen.
        const QList<ReportObject> &objects = after.bands.at(band).objects;
        // The copy moves 2 mm down and right until no object in the band, including copies pasted
        // earlier in this loop, has the same top-left corner.
        while (std::any_of(objects.cbegin(), objects.cend(), [&o](const ReportObject &x) {
            return x.geometry.topLeft() == o.geometry.topLeft();
        }))
            o.geometry.translate(2, 2);
        // Pasted objects get fresh names, so they do not repeat the copied names.
        o.name = DesignerPainter::newObjectName(after, o.kind);
        after.bands[band].objects.append(o);
        pasted.append({band, int(after.bands.at(band).objects.size()) - 1});
    }
    change(QStringLiteral("粘贴"), after, pasted);
}

void TfrmReportDesigner::toggleVisible()
{
    // The first selected object decides the new state, and every selected object gets that same
    // state. Without objects, only the first selected band is toggled.
    if (const ReportObject *o = firstSelectedObject()) {
        const bool on = !o->visible;
        editObjects(on ? QStringLiteral("显示对象") : QStringLiteral("隐藏对象"), QString(),
                    [on](ReportObject &x) { x.visible = on; });
    } else {
        for (const DesignerRef &r : selection()) {
            const bool on = !m_report.bands.at(r.band).visible;
            editBands(on ? QStringLiteral("显示区域") : QStringLiteral("隐藏区域"), QString(),
                      [on](ReportBand &b) { b.visible = on; });
            break;
        }
    }
    // The toolbar is refreshed so the button state matches the result.
    m_toolbars->refresh();
}

void TfrmReportDesigner::toggleFrame(int side)
{
    const QList<DesignerRef> refs = selectedObjects();
    if (refs.isEmpty()) {
        // With no objects selected, the frame buttons are only refreshed, so a pressed toggle
        // springs back.
        m_toolbars->refresh();
        return;
    }
    bool all = true;
    for (const DesignerRef &r : refs)
        all = all && (m_report.bands.at(r.band).objects.at(r.object).frame & side) == side;
    editObjects(QStringLiteral("边框"), QString(), [side, all](ReportObject &o) {
        // 0 and FrameAll are set outright. Any other side is cleared from all objects when all of
        // them have it, and otherwise added to all: if one of two objects has the left side, both
        // gain it.
        if (side == 0 || side == FrameAll)
            o.frame = side;
        else if (all)
            o.frame &= ~side;
        else
            o.frame |= side;
    });
    m_toolbars->refresh();
}

void TfrmReportDesigner::setZoom(int percent)
{
    // The zoom is kept between 10 and 800 percent, so 150 gives a scale of 1.5. The scene is told
    // the scale too.
    const double scale = std::clamp(percent, 10, 800) / 100.0;
    m_view->setTransform(QTransform::fromScale(scale, scale));
    m_scene->setViewScale(scale);
}

// State of the window ----------------------------------------------------------------------

void TfrmReportDesigner::selectionChanged()
{
    QList<DesignerRef> refs = selection();
    const bool objects =
        std::any_of(refs.cbegin(), refs.cend(), [](const DesignerRef &r) { return !r.isBand(); });
    const bool bands =
        std::any_of(refs.cbegin(), refs.cend(), [](const DesignerRef &r) { return r.isBand(); });
    if (objects && bands) {
        // A rubber band over objects and captions means the objects.
        const QSignalBlocker blocker(m_scene);
        for (const DesignerRef &r : std::as_const(refs)) {
            if (r.isBand())
                m_scene->bandItem(r.band)->setSelected(false);
        }
        refs = selection();
    }
    m_properties->showSelection(m_report, refs);
    m_toolbars->refresh();
    refreshStatus();
}


void TfrmReportDesigner::refreshStatus()
{
    const QList<DesignerRef> refs = selection();
    const ReportPage &p = m_report.page;
    QString text;
    // One object shows its name, kind and geometry in millimetres. One band shows its caption and
    // height. Several items show a count. An empty selection shows the paper size, orientation and
    // margins.
    if (refs.size() == 1 && !refs.first().isBand() && firstSelectedObject()) {
        const ReportObject &o = *firstSelectedObject();
        const QRectF g = o.geometry;
        text = QStringLiteral("%1（%2）  左 %3  上 %4  宽 %5  高 %6 毫米")
                   .arg(o.name, DesignerPainter::objectTitle(o.kind))
                   .arg(g.x())
                   .arg(g.y())
                   .arg(g.width())
                   .arg(g.height());
    } else if (refs.size() == 1 && refs.first().band < m_report.bands.size()) {
        const ReportBand &b = m_report.bands.at(refs.first().band);
        text = QStringLiteral("%1  高 %2 毫米").arg(DesignerPainter::bandCaption(b)).arg(b.height);
    } else if (!refs.isEmpty()) {
        text = QStringLiteral("已选择 %1 个对象").arg(refs.size());
    } else {
        text = QStringLiteral("纸张 %1 × %2 毫米 %3  页边距 左 %4 上 %5 右 %6 下 %7")
                   .arg(p.pageWidth())
                   .arg(p.pageHeight())
                   .arg(p.rollPaper   ? QStringLiteral("卷纸")
                        : p.landscape ? QStringLiteral("横向")
                                      : QStringLiteral("纵向"))
                   .arg(p.leftMargin)
                   .arg(p.topMargin)
                   .arg(p.rightMargin)
                   .arg(p.bottomMargin);
    }
    m_status->setText(text);
}

void TfrmReportDesigner::updateTitle()
{
    // The star marks unsaved changes.
    QString title = QStringLiteral("报表设计 - %1").arg(QFileInfo(m_path).fileName());
    if (isModified())
        title += QStringLiteral(" *");
    setWindowTitle(title);
}

// Saving and closing -----------------------------------------------------------------------

bool TfrmReportDesigner::isModified() const
{
    // A template that was never loaded is never modified. The clean state comes from the undo
    // stack, so undoing back to the saved state counts as unmodified.
    return m_loaded && !m_undo->isClean();
}

bool TfrmReportDesigner::save()
{
    if (!m_loaded)
        return false;
    QString why;
    if (!TemplateXml::saveFile(m_report, m_path, &why)) {
        ShowError(why);
        return false;
    }
    // Marks the current undo step as saved, which clears the star in the title.
    m_undo->setClean();
    updateTitle();
    m_status->setText(QStringLiteral("已保存到 %1").arg(QDir::toNativeSeparators(m_path)));
    return true;
}

bool TfrmReportDesigner::confirmClose()
{
    if (!isModified())
        return true;
    // Answering no discards the changes and closes. Answering yes closes only if saving succeeds.
    if (AskYesNo(QStringLiteral("报表模板已修改，是否保存？")))
        return save();
    return true;
}

void TfrmReportDesigner::reject()
{
    // Escape and the close button come here. The dialog stays open while saving fails.
    if (confirmClose())
        QDialog::reject();
}
