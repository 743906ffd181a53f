/*
 * Draws single template objects for the designer and supplies the captions and names it shows.
 * paintObject turns one ReportObject into a one-page PreparedPage exactly the object's size and
 * hands it to ReportRenderer::paintPage. Frames, images and barcodes therefore look as they print,
 * while field and table text shows the expressions from designText and fieldReference instead of
 * data. Styles come from reportStyleOf, with line heights taken from a static cache. The caption
 * and naming helpers only read the template.
 */
#include "designerpainter.h"

#include "report/barcode.h"
#include "report/preparedreport.h"
#include "report/reportdata.h"
#include "report/reportrender.h"
#include "report/reportstyle.h"
#include "report/textmeasure.h"

#include <QHash>
#include <QPainter>
#include <QSet>
#include <deque>

namespace DesignerPainter {

namespace {

// Measuring a font takes a while; the designer repaints often with few fonts.
double lineHeightOf(const QFont &font)
{
    // Static, so the cache lasts for the process and is shared by every call. The key is the
    // font's full description, so fonts that differ in size or weight are measured separately.
    static QHash<QString, double> heights;
    const QString key = font.toString();
    auto it = heights.constFind(key);
    if (it != heights.constEnd())
        return *it;
    // Once past 200 entries the whole cache is dropped rather than trimmed, which bounds its size
    // at the cost of measuring again.
    if (heights.size() > 200)
        heights.clear();
    const double h = TextMeasure(font).lineHeight();
    heights.insert(key, h);
    return h;
}

// The object's printed look (one mapping with the report engine), measured for the designer.
PreparedStyle styleOf(const ReportObject &o)
{
    PreparedStyle style = reportStyleOf(o);
    style.lineHeight = lineHeightOf(style.font);
    return style;
}

QStringList linesOf(const QString &text, const PreparedStyle &style, bool wordWrap, double width)
{
    // Wrapping gets the object width less TextPadding on each side, so a 100 px object wraps at
    // 100 − 2 × TextPadding. Without wrapping, each '\n' starts a line and long lines stay whole;
    // the item's clip keeps them inside the object.
    if (wordWrap)
        return TextMeasure(style.font).wrap(text, width - 2 * TextPadding);
    return text.split(QLatin1Char('\n'));
}

// A placeholder drawn like a text object: grey, centred, in a thin grey frame.
PreparedStyle placeholderStyle(const ReportObject &o)
{
    // Starts from the object's own style so its font is kept, then overrides colours, alignment
    // and frame.
    PreparedStyle style = styleOf(o);
    style.kind = ObjectKind::Text;
    style.hAlign = HAlign::Center;
    style.vAlign = VAlign::Middle;
    style.textColor = Qt::gray;
    style.fillColor = QColor();
    style.frame = FrameAll;
    style.lineWidth = 0.1;
    style.lineColor = Qt::gray;
    return style;
}

// The bars of an expression cannot be known before printing: a sample in the symbology stands
// for them, with the expression as its text. A constant prints as itself.
std::shared_ptr<const BarcodePattern> designPattern(const ReportObject &o)
{
    // Text without '[' holds no expression and is encoded as written. Empty text counts as an
    // expression and gets the sample.
    if (!o.text.isEmpty() && !o.text.contains(QLatin1Char('[')))
        return encodeBarcode(o.symbology, o.text);
    QString sample;
    switch (o.symbology) {
    case Symbology::Ean13:
        sample = QStringLiteral("690123456789");
        break;
    case Symbology::Auto:
        sample = QStringLiteral("6901234567892");
        break;
    case Symbology::QrCode:
        sample = QStringLiteral("Mirelo");
        break;
    case Symbology::Code128:
    case Symbology::Code39:
        sample = QStringLiteral("1234567890");
        break;
    }
    // The encoded sample is copied into a new pattern, so its text can be replaced by the
    // expression without altering what encodeBarcode returned. The bars stay those of the sample.
    auto pattern = std::make_shared<BarcodePattern>(*encodeBarcode(o.symbology, sample));
    pattern->text = o.text;
    return pattern;
}

} // namespace

QString fieldReference(const QString &dataSet, const QString &field)
{
    // A plain name starts with a letter or underscore and holds only letters, digits and
    // underscores; an empty field is never plain.
    bool plain = !field.isEmpty() && (field.front().isLetter() || field.front() == u'_');
    for (const QChar c : field)
        plain = plain && (c.isLetterOrNumber() || c == u'_');
    if (plain)
        return dataSet + QLatin1Char('.') + field;
    QString quoted = field;
    // Inner quotes are doubled. Dataset Main with field Unit "A" gives Main."Unit ""A""", Code
    // gives Main.Code, and 2nd, which starts with a digit, gives Main."2nd".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QStringLiteral("%1.\"%2\"").arg(dataSet, quoted);
}

QString designText(const ReportObject &o)
{
    switch (o.kind) {
    case ObjectKind::Field:
        // A field missing its data set or name still shows something to click, "[?]".
        if (o.dataSet.isEmpty() || o.field.isEmpty())
            return QStringLiteral("[?]");
        return QLatin1Char('[') + fieldReference(o.dataSet, o.field) + QLatin1Char(']');
    case ObjectKind::Text:
    case ObjectKind::Barcode:
        return o.text;
    case ObjectKind::Table:
        return QStringLiteral("自动表格：%1")
            .arg(o.dataSet.isEmpty() ? QStringLiteral("（所在区域的数据集）") : o.dataSet);
    case ObjectKind::Line:
    case ObjectKind::Rect:
    case ObjectKind::Image:
        break;
    }
    return {};
}

void paintObject(QPainter &painter, const ReportObject &o, const ReportData *data)
{
    // Styles live in a deque: items point at them.
    std::deque<PreparedStyle> styles;
    // The object becomes the whole page with its top-left at 0,0, so the engine draws it at the
    // painter's origin.
    PreparedPage page;
    page.size = o.geometry.size();
    const QRectF rect(QPointF(0, 0), o.geometry.size());
    // Stores a copy of the style and appends an item pointing at it, then returns the item so a
    // caller can set more on it, as the barcode case does. Clipping is on only for items that
    // carry lines of text.
    auto add = [&](const PreparedStyle &style, const QRectF &r, const QStringList &lines) {
        styles.push_back(style);
        PreparedItem item;
        item.style = &styles.back();
        item.rect = r;
        item.lines = lines;
        item.clip = !lines.isEmpty();
        page.items.push_back(std::move(item));
        return &page.items.back();
    };

    switch (o.kind) {
    case ObjectKind::Text:
    case ObjectKind::Field: {
        const PreparedStyle style = styleOf(o);
        add(style, rect, linesOf(designText(o), style, o.wordWrap, rect.width()));
        break;
    }
    case ObjectKind::Line:
    case ObjectKind::Rect:
        add(styleOf(o), rect, {});
        break;
    case ObjectKind::Image: {
        PreparedStyle style = styleOf(o);
        style.image = QImage::fromData(o.image);
        // Image bytes QImage cannot decode, or no bytes at all, show a grey "图片" placeholder
        // instead.
        if (style.image.isNull())
            add(placeholderStyle(o), rect, {QStringLiteral("图片")});
        else
            add(style, rect, {});
        break;
    }
    case ObjectKind::Barcode:
        add(styleOf(o), rect, {})->barcode = designPattern(o);
        break;
    case ObjectKind::Table: {
        // With no data, no data set name, or a null data set from ReportData, the table shows no
        // columns.
        const ReportDataSet *ds = data && !o.dataSet.isEmpty() ? data->dataSet(o.dataSet) : nullptr;
        QList<int> shown;
        double total = 0;
        for (int c = 0; ds && c < ds->columnCount(); ++c) {
            if (ds->columnVisible(c)) {
                shown.append(c);
                // Each visible column counts at least 1, so a column of width 0 still gets a
                // share.
                total += std::max(1.0, ds->columnWidth(c));
            }
        }
        PreparedStyle cell = styleOf(o);
        cell.kind = ObjectKind::Text;
        if (shown.isEmpty()) {
            // A table with its own frame keeps its style for the caption. One without a frame gets
            // the grey framed placeholder so the empty table stays visible.
            if (!cell.frame)
                cell = placeholderStyle(o);
            add(cell, rect, {designText(o)});
            break;
        }
        // The cells as the engine lays them out, each showing the field it prints.
        double x = 0;
        for (int c : std::as_const(shown)) {
            // Widths are shared in proportion. Columns of width 30, 0 and 10 total 41 after the
            // minimum of 1, so on 200 px they get about 146.3, 4.9 and 48.8 px.
            const double w = rect.width() * std::max(1.0, ds->columnWidth(c)) / total;
            // Numeric columns align right and others left, whatever the object's own alignment.
            cell.hAlign = ds->columnNumeric(c) ? HAlign::Right : HAlign::Left;
            const QString text =
                QLatin1Char('[') + fieldReference(o.dataSet, ds->columnName(c)) + QLatin1Char(']');
            add(cell, QRectF(x, 0, w, rect.height()), {text});
            x += w;
        }
        break;
    }
    }
    // Scene units are 96-dpi pixels, so Dpi is given for both axes.
    ReportRenderer::paintPage(painter, page, Dpi, Dpi);
}

QString bandTitle(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle:
        return QStringLiteral("报表标题");
    case BandKind::PageHeader:
        return QStringLiteral("页眉");
    case BandKind::ColumnHeader:
        return QStringLiteral("列标题");
    case BandKind::MasterData:
        return QStringLiteral("主数据");
    case BandKind::DetailData:
        return QStringLiteral("明细数据");
    case BandKind::DetailFooter:
        return QStringLiteral("明细合计");
    case BandKind::PageFooter:
        return QStringLiteral("页脚");
    case BandKind::ReportSummary:
        return QStringLiteral("报表汇总");
    }
    return {};
}

QString objectTitle(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text:
        return QStringLiteral("文本");
    case ObjectKind::Field:
        return QStringLiteral("数据字段");
    case ObjectKind::Line:
        return QStringLiteral("线条");
    case ObjectKind::Rect:
        return QStringLiteral("矩形");
    case ObjectKind::Image:
        return QStringLiteral("图片");
    case ObjectKind::Barcode:
        return QStringLiteral("条码");
    case ObjectKind::Table:
        return QStringLiteral("自动表格");
    }
    return {};
}

QString bandCaption(const ReportBand &band)
{
    QString caption = bandTitle(band.kind);
    if (!band.dataSet.isEmpty())
        caption += QStringLiteral("：") + band.dataSet;
    // The name is added only when it says more than the kind: a DetailData band named 明细数据 shows
    // no repeat, and one named Lines shows 明细数据（Lines）.
    if (!band.name.isEmpty() && band.name != bandTitle(band.kind))
        caption += QStringLiteral("（%1）").arg(band.name);
    if (!band.visible)
        caption += QStringLiteral("  [隐藏]");
    return caption;
}

QString newObjectName(const ReportTemplate &report, ObjectKind kind)
{
    QString prefix;
    switch (kind) {
    case ObjectKind::Text:
        prefix = QStringLiteral("Memo");
        break;
    case ObjectKind::Field:
        prefix = QStringLiteral("Field");
        break;
    case ObjectKind::Line:
        prefix = QStringLiteral("Line");
        break;
    case ObjectKind::Rect:
        prefix = QStringLiteral("Rect");
        break;
    case ObjectKind::Image:
        prefix = QStringLiteral("Picture");
        break;
    case ObjectKind::Barcode:
        prefix = QStringLiteral("Barcode");
        break;
    case ObjectKind::Table:
        prefix = QStringLiteral("Table");
        break;
    }
    // Names compare case-insensitively across every band, so with Memo1 and memo2 taken, a new
    // text object is named Memo3.
    QSet<QString> used;
    for (const ReportBand &b : report.bands) {
        for (const ReportObject &o : b.objects)
            used.insert(o.name.toLower());
    }
    // Counts up from 1 and returns the first free number. The used set is finite, so the loop
    // always ends.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!used.contains(name.toLower()))
            return name;
    }
}

} // namespace DesignerPainter
