/*
 * Reads and writes report templates as XML. save() writes the root, the Page, an optional Labels
 * element, then the Band elements and their objects. carries(kind) decides which attributes each
 * object gets, and dropWhatKindLacks uses the same table to reset everything else on reading.
 * Reader::read calls readDocument, which goes down from the root to Page, Labels and Band, then to
 * objects and their Font, Content and Data children. Typed helpers check each attribute against a
 * range, and fail() keeps only the first message. Numbers are written with three decimals and read
 * back rounded the same way, so a load followed by a save gives the same values.
 */
#include "templatexml.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace {

// A file whose root element has another name is refused.
const QString RootName = QStringLiteral("MireloReport");

// Limits of the numbers a template may hold. Lengths are millimetres: ten metres is more than
// any paper, and keeps every later sum far from overflow.
constexpr double MaxLength = 10000;
constexpr double MaxFontSize = 500;
constexpr double MaxLineWidth = 50;
// Columns and rows are each limited to 1..100, so a sheet has at most 10000 cells.
constexpr int MaxLabelCells = 100;

// Three decimals, with trailing zeros and a trailing point removed. 12.5 gives "12.500", then
// "12.5". 3 gives "3". -0.0004 gives "-0.000", then "-0", which is written as "0".
QString number(double v)
{
    QString s = QString::number(v, 'f', 3);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QString flag(bool b)
{
    // boolean() reads these back, and also accepts "true" and "false".
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

QString colorText(const QColor &c)
{
    // An invalid colour (no fill) is written as an empty attribute, which color() reads back as
    // invalid. An opaque colour is written #rrggbb, any other #aarrggbb.
    if (!c.isValid())
        return {};
    return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

QString frameText(int frame)
{
    // Sides are written in L, T, R, B order: FrameAll gives "LTRB", and 0 gives an empty string.
    QString s;
    if (frame & FrameLeft)
        s += QLatin1Char('L');
    if (frame & FrameTop)
        s += QLatin1Char('T');
    if (frame & FrameRight)
        s += QLatin1Char('R');
    if (frame & FrameBottom)
        s += QLatin1Char('B');
    return s;
}

QString hAlignText(HAlign a)
{
    // Left and Middle fall through to the same text the reader accepts for an empty attribute.
    switch (a) {
    case HAlign::Center:
        return QStringLiteral("center");
    case HAlign::Right:
        return QStringLiteral("right");
    case HAlign::Left:
        break;
    }
    return QStringLiteral("left");
}

QString vAlignText(VAlign a)
{
    switch (a) {
    case VAlign::Top:
        return QStringLiteral("top");
    case VAlign::Bottom:
        return QStringLiteral("bottom");
    case VAlign::Middle:
        break;
    }
    return QStringLiteral("middle");
}

// XML 1.0 cannot carry most control characters; a template never needs them.
QString xmlSafe(const QString &text)
{
    QString s = text;
    // Newline and tab are kept. Carriage return, the other characters below 0x20, and U+FFFE and
    // U+FFFF are removed: "a\rb" becomes "ab".
    s.removeIf([](QChar c) {
        return (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t')) ||
               c.unicode() == 0xfffe || c.unicode() == 0xffff;
    });
    return s;
}

void writeFont(QXmlStreamWriter &w, const ReportFont &f)
{
    // Written as an empty element with attributes only; readFont reads them and skips anything
    // inside.
    w.writeEmptyElement(QStringLiteral("Font"));
    w.writeAttribute(QStringLiteral("family"), xmlSafe(f.family));
    w.writeAttribute(QStringLiteral("size"), number(f.size));
    w.writeAttribute(QStringLiteral("bold"), flag(f.bold));
    w.writeAttribute(QStringLiteral("italic"), flag(f.italic));
    w.writeAttribute(QStringLiteral("underline"), flag(f.underline));
}

// What an object of a kind carries: the attributes and elements written for it, and the only
// ones kept when it is read (a file may hold others, which would not survive a save).
struct Carries
{
    // One flag per group of fields: a group is written only when its flag is set, and reset to its
    // defaults on reading when it is not.
    bool dataSet, field, align, wrap, format, textColor, fillColor, frame, line, keepAspect,
        barcode, headerHeight, font, content, image;
};

Carries carries(ObjectKind k)
{
    // Table shares wrapping, text colour, frame and font with Text and Field, but not alignment or
    // format. A Barcode carries font, content and barcode settings but no line. A Line carries
    // only its line. An Image carries frame, line, keepAspect and its bytes.
    const bool textual = k == ObjectKind::Text || k == ObjectKind::Field;
    const bool table = k == ObjectKind::Table;
    const bool barcode = k == ObjectKind::Barcode;
    return {
        .dataSet = k == ObjectKind::Field || table,
        .field = k == ObjectKind::Field,
        .align = textual,
        .wrap = textual || table,
        .format = textual,
        .textColor = textual || table,
        .fillColor = textual || k == ObjectKind::Rect,
        .frame = textual || k == ObjectKind::Image || table,
        .line = !barcode,
        .keepAspect = k == ObjectKind::Image,
        .barcode = barcode,
        .headerHeight = table,
        .font = textual || barcode || table,
        .content = k == ObjectKind::Text || barcode,
        .image = k == ObjectKind::Image,
    };
}

// Puts back the defaults of everything the object's kind does not carry.
void dropWhatKindLacks(ReportObject *o)
{
    const Carries c = carries(o->kind);
    // A default-built object supplies the values. A Line read with a fillColor attribute, for
    // example, ends with an invalid fill colour again.
    const ReportObject d;
    if (!c.dataSet)
        o->dataSet = d.dataSet;
    if (!c.field)
        o->field = d.field;
    if (!c.align) {
        o->hAlign = d.hAlign;
        o->vAlign = d.vAlign;
    }
    if (!c.wrap) {
        o->wordWrap = d.wordWrap;
        o->canGrow = d.canGrow;
    }
    if (!c.format)
        o->format = d.format;
    if (!c.textColor)
        o->textColor = d.textColor;
    if (!c.fillColor)
        o->fillColor = d.fillColor;
    if (!c.frame)
        o->frame = d.frame;
    if (!c.line) {
        o->lineWidth = d.lineWidth;
        o->lineColor = d.lineColor;
    }
    if (!c.keepAspect)
        o->keepAspect = d.keepAspect;
    if (!c.barcode) {
        o->symbology = d.symbology;
        o->showText = d.showText;
    }
    if (!c.headerHeight)
        o->headerHeight = d.headerHeight;
    if (!c.font)
        o->font = d.font;
    if (!c.content)
        o->text = d.text;
    if (!c.image)
        o->image = d.image;
}

void writeObject(QXmlStreamWriter &w, const ReportObject &o)
{
    const Carries c = carries(o.kind);
    // Geometry and visibility are written for every kind; the other attributes follow carries().
    // Font, Content and Data come last, because a stream writer's attributes must come before any
    // child element.
    w.writeStartElement(objectKindName(o.kind));
    w.writeAttribute(QStringLiteral("name"), xmlSafe(o.name));
    w.writeAttribute(QStringLiteral("x"), number(o.geometry.x()));
    w.writeAttribute(QStringLiteral("y"), number(o.geometry.y()));
    w.writeAttribute(QStringLiteral("width"), number(o.geometry.width()));
    w.writeAttribute(QStringLiteral("height"), number(o.geometry.height()));
    w.writeAttribute(QStringLiteral("visible"), flag(o.visible));
    if (c.dataSet)
        w.writeAttribute(QStringLiteral("dataSet"), xmlSafe(o.dataSet));
    if (c.field)
        w.writeAttribute(QStringLiteral("field"), xmlSafe(o.field));
    if (c.align) {
        w.writeAttribute(QStringLiteral("hAlign"), hAlignText(o.hAlign));
        w.writeAttribute(QStringLiteral("vAlign"), vAlignText(o.vAlign));
    }
    if (c.wrap) {
        w.writeAttribute(QStringLiteral("wordWrap"), flag(o.wordWrap));
        w.writeAttribute(QStringLiteral("canGrow"), flag(o.canGrow));
    }
    if (c.format)
        w.writeAttribute(QStringLiteral("format"), xmlSafe(o.format));
    if (c.textColor)
        w.writeAttribute(QStringLiteral("textColor"), colorText(o.textColor));
    if (c.fillColor)
        w.writeAttribute(QStringLiteral("fillColor"), colorText(o.fillColor));
    if (c.frame)
        w.writeAttribute(QStringLiteral("frame"), frameText(o.frame));
    if (c.line) {
        w.writeAttribute(QStringLiteral("lineWidth"), number(o.lineWidth));
        w.writeAttribute(QStringLiteral("lineColor"), colorText(o.lineColor));
    }
    if (c.keepAspect)
        w.writeAttribute(QStringLiteral("keepAspect"), flag(o.keepAspect));
    if (c.barcode) {
        w.writeAttribute(QStringLiteral("symbology"), symbologyName(o.symbology));
        w.writeAttribute(QStringLiteral("showText"), flag(o.showText));
    }
    if (c.headerHeight)
        w.writeAttribute(QStringLiteral("headerHeight"), number(o.headerHeight));

    if (c.font)
        writeFont(w, o.font);
    if (c.content)
        w.writeTextElement(QStringLiteral("Content"), xmlSafe(o.text));
    if (c.image)
        w.writeTextElement(QStringLiteral("Data"), QString::fromLatin1(o.image.toBase64()));
    w.writeEndElement();
}

// Reading ----------------------------------------------------------------------------------

class Reader
{
public:
    // Parses the whole byte array. m_objects counts objects over all bands, checked against
    // MaxObjects.
    explicit Reader(const QByteArray &xml) : m_xml(xml) {}

    bool read(ReportTemplate *out);
    QString error() const { return m_error; }

private:
    bool readDocument(ReportTemplate *out);
    bool fail(const QString &what);
    bool readPage(ReportPage *page);
    bool readLabels(LabelLayout *label);
    bool readBand(ReportBand *band);
    bool readObject(ObjectKind kind, ReportObject *o);
    bool readFont(ReportFont *font);

    bool real(const QString &name, double min, double max, double *value);
    bool integer(const QString &name, int min, int max, int *value);
    bool boolean(const QString &name, bool *value);
    bool text(const QString &name, QString *value, int maxLength = 1000);
    bool color(const QString &name, QColor *value);
    bool elementText(QString *value, int maxLength);

    QXmlStreamReader m_xml;
    QString m_error;
    int m_objects = 0;
};

bool Reader::fail(const QString &what)
{
    // Only the first failure is kept, with the stream's current line. It always returns false, so
    // a caller can write return fail(...).
    if (m_error.isEmpty())
        m_error = QStringLiteral("报表模板有误（第 %1 行）：%2").arg(m_xml.lineNumber()).arg(what);
    return false;
}

bool Reader::real(const QString &name, double min, double max, double *value)
{
    // An absent attribute leaves *value untouched. Surrounding whitespace is ignored. Text that is
    // not a number, infinity or NaN, and values outside min..max all fail. Error messages quote at
    // most 40 characters.
    const QStringView raw = m_xml.attributes().value(name);
    if (raw.isNull())
        return true; // absent: the default stays
    bool ok = false;
    const double v = raw.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return fail(QStringLiteral("%1 的值“%2”不是数字").arg(name, raw.left(40).toString()));
    if (v < min || v > max) {
        return fail(QStringLiteral("%1 的值 %2 超出范围（%3 到 %4）")
                        .arg(name, raw.left(40).toString(), number(min), number(max)));
    }
    // Kept to the precision the file is written with, so that a template saves as it loaded.
    *value = number(v).toDouble();
    return true;
}

bool Reader::integer(const QString &name, int min, int max, int *value)
{
    // Goes through real(), with the current value as the default, so an absent attribute keeps it.
    // The value is already rounded to three decimals: "3.0" gives 3, "2.5" fails, and "2.0001"
    // rounds to 2 and is accepted.
    double v = *value;
    if (!real(name, min, max, &v))
        return false;
    if (v != std::floor(v))
        return fail(QStringLiteral("%1 的值 %2 不是整数").arg(name, number(v)));
    *value = int(v);
    return true;
}

bool Reader::boolean(const QString &name, bool *value)
{
    const QStringView raw = m_xml.attributes().value(name);
    if (raw.isNull())
        return true;
    // Only these four exact spellings are accepted, without trimming and case-sensitive: "True" or
    // " 1" fails.
    if (raw == QLatin1String("1") || raw == QLatin1String("true"))
        *value = true;
    else if (raw == QLatin1String("0") || raw == QLatin1String("false"))
        *value = false;
    else
        return fail(QStringLiteral("%1 的值“%2”应为 0 或 1").arg(name, raw.left(40).toString()));
    return true;
}

bool Reader::text(const QString &name, QString *value, int maxLength)
{
    const QStringView raw = m_xml.attributes().value(name);
    if (raw.isNull())
        return true;
    // The length is checked on the raw text, before control characters are removed.
    if (raw.size() > maxLength)
        return fail(QStringLiteral("%1 太长").arg(name));
    *value = xmlSafe(raw.toString()); // what save() cannot write is not kept either
    return true;
}

bool Reader::color(const QString &name, QColor *value)
{
    const QStringView raw = m_xml.attributes().value(name);
    if (raw.isNull())
        return true;
    // An empty attribute means no colour, such as no fill.
    if (raw.isEmpty()) {
        *value = QColor();
        return true;
    }
    const QColor c = QColor::fromString(raw.left(20));
    // The value must begin with '#', so colour names such as "red" are refused even though QColor
    // reads them. Only the first 20 characters are parsed.
    if (!c.isValid() || !raw.startsWith(QLatin1Char('#')))
        return fail(QStringLiteral("%1 的值“%2”不是颜色").arg(name, raw.left(40).toString()));
    // Colours are written as #RRGGBB or #AARRGGBB: finer forms ("#RRRGGGBBB") keep only that.
    *value = QColor::fromString(colorText(c));
    return true;
}

bool Reader::elementText(QString *value, int maxLength)
{
    // A child element inside Content or Data makes the stream fail. false is returned with no
    // message, so read() reports the stream error with its line and column.
    const QString t = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (m_xml.hasError())
        return false;
    if (t.size() > maxLength)
        return fail(QStringLiteral("%1 的内容太长").arg(m_xml.name().toString()));
    *value = xmlSafe(t);
    return true;
}

bool Reader::readFont(ReportFont *f)
{
    // The size must be 1 to 500 points; an absent attribute keeps the ReportFont default.
    if (!text(QStringLiteral("family"), &f->family, 200) ||
        !real(QStringLiteral("size"), 1, MaxFontSize, &f->size) ||
        !boolean(QStringLiteral("bold"), &f->bold) ||
        !boolean(QStringLiteral("italic"), &f->italic) ||
        !boolean(QStringLiteral("underline"), &f->underline))
        return false;
    // Moves past Font's end tag, so the caller's readNextStartElement goes on with the next
    // sibling.
    m_xml.skipCurrentElement();
    return true;
}

bool Reader::readObject(ObjectKind kind, ReportObject *o)
{
    // Counted before anything is read, so the limit holds across every band.
    if (++m_objects > TemplateXml::MaxObjects)
        return fail(QStringLiteral("对象超过 %1 个").arg(TemplateXml::MaxObjects));
    o->kind = kind;
    // The geometry is read into locals and built once. Position may be negative down to
    // -MaxLength, while width and height must be at least 0.
    double x = 0, y = 0, w = 0, h = 0;
    QString hAlign, vAlign, frame, symbology;
    if (!text(QStringLiteral("name"), &o->name, 200) ||
        !real(QStringLiteral("x"), -MaxLength, MaxLength, &x) ||
        !real(QStringLiteral("y"), -MaxLength, MaxLength, &y) ||
        !real(QStringLiteral("width"), 0, MaxLength, &w) ||
        !real(QStringLiteral("height"), 0, MaxLength, &h) ||
        !boolean(QStringLiteral("visible"), &o->visible) ||
        !text(QStringLiteral("dataSet"), &o->dataSet, 200) ||
        !text(QStringLiteral("field"), &o->field, 200) ||
        !text(QStringLiteral("hAlign"), &hAlign) || !text(QStringLiteral("vAlign"), &vAlign) ||
        !boolean(QStringLiteral("wordWrap"), &o->wordWrap) ||
        !boolean(QStringLiteral("canGrow"), &o->canGrow) ||
        !text(QStringLiteral("format"), &o->format, 100) ||
        !color(QStringLiteral("textColor"), &o->textColor) ||
        !color(QStringLiteral("fillColor"), &o->fillColor) ||
        !text(QStringLiteral("frame"), &frame) ||
        !real(QStringLiteral("lineWidth"), 0, MaxLineWidth, &o->lineWidth) ||
        !color(QStringLiteral("lineColor"), &o->lineColor) ||
        !boolean(QStringLiteral("keepAspect"), &o->keepAspect) ||
        !text(QStringLiteral("symbology"), &symbology) ||
        !boolean(QStringLiteral("showText"), &o->showText) ||
        !real(QStringLiteral("headerHeight"), 0, MaxLength, &o->headerHeight))
        return false;
    o->geometry = QRectF(x, y, w, h);

    // An empty value, including an absent attribute, means the default alignment.
    if (hAlign == QLatin1String("center"))
        o->hAlign = HAlign::Center;
    else if (hAlign == QLatin1String("right"))
        o->hAlign = HAlign::Right;
    else if (hAlign.isEmpty() || hAlign == QLatin1String("left"))
        o->hAlign = HAlign::Left;
    else
        return fail(QStringLiteral("未知的水平对齐方式“%1”").arg(hAlign));
    if (vAlign == QLatin1String("top"))
        o->vAlign = VAlign::Top;
    else if (vAlign == QLatin1String("bottom"))
        o->vAlign = VAlign::Bottom;
    else if (vAlign.isEmpty() || vAlign == QLatin1String("middle"))
        o->vAlign = VAlign::Middle;
    else
        return fail(QStringLiteral("未知的垂直对齐方式“%1”").arg(vAlign));
    // The frame is rebuilt from its letters. Repeats are harmless ("LL" is left), an empty string
    // means no frame, and any other character, including lower case, fails.
    o->frame = 0;
    for (QChar c : std::as_const(frame)) {
        switch (c.unicode()) {
        case 'L':
            o->frame |= FrameLeft;
            break;
        case 'T':
            o->frame |= FrameTop;
            break;
        case 'R':
            o->frame |= FrameRight;
            break;
        case 'B':
            o->frame |= FrameBottom;
            break;
        default:
            return fail(QStringLiteral("边框“%1”只能由 L、T、R、B 组成").arg(frame));
        }
    }
    // When the attribute is absent, the default symbology stays.
    if (!symbology.isEmpty() && !symbologyFromName(symbology, &o->symbology))
        return fail(QStringLiteral("未知的条码类型“%1”").arg(symbology));

    while (m_xml.readNextStartElement()) {
        const QStringView name = m_xml.name();
        if (name == QLatin1String("Font")) {
            if (!readFont(&o->font))
                return false;
        } else if (name == QLatin1String("Content")) {
            // Each child element read here must hold text only.
            if (!elementText(&o->text, TemplateXml::MaxTextLength))
                return false;
        } else if (name == QLatin1String("Data")) {
            QString data;
            // Data is limited to MaxFileBytes characters, the same limit as a whole file.
            if (!elementText(&data, int(TemplateXml::MaxFileBytes)))
                return false;
            o->image = QByteArray::fromBase64(data.toLatin1());
        } else {
            // Unknown children are skipped, and are not kept for a later save.
            m_xml.skipCurrentElement(); // written by a later version: not ours to read
        }
    }
    // Runs after the children, so fields the kind lacks are reset whatever order they came in.
    dropWhatKindLacks(o);
    // A stream error raised while reading the children surfaces here.
    return !m_xml.hasError();
}

bool Reader::readBand(ReportBand *band)
{
    QString kind;
    // An absent kind leaves an empty string, which matches no band name and fails.
    if (!text(QStringLiteral("kind"), &kind))
        return false;
    if (!bandKindFromName(kind, &band->kind))
        return fail(QStringLiteral("未知的区域类型“%1”").arg(kind));
    if (!text(QStringLiteral("name"), &band->name, 200) ||
        !real(QStringLiteral("height"), 0, MaxLength, &band->height) ||
        !boolean(QStringLiteral("canGrow"), &band->canGrow) ||
        !boolean(QStringLiteral("visible"), &band->visible) ||
        !text(QStringLiteral("dataSet"), &band->dataSet, 200))
        return false;
    while (m_xml.readNextStartElement()) {
        ObjectKind objectKind;
        if (objectKindFromName(m_xml.name().toString(), &objectKind)) {
            ReportObject o;
            if (!readObject(objectKind, &o))
                return false;
            band->objects.append(o);
        } else {
            // Elements that are not object kinds are skipped.
            m_xml.skipCurrentElement();
        }
    }
    return !m_xml.hasError();
}

bool Reader::readPage(ReportPage *p)
{
    QString orientation;
    // Width and height must be at least 1 mm.
    if (!real(QStringLiteral("width"), 1, MaxLength, &p->width) ||
        !real(QStringLiteral("height"), 1, MaxLength, &p->height) ||
        !text(QStringLiteral("orientation"), &orientation) ||
        !real(QStringLiteral("leftMargin"), 0, MaxLength, &p->leftMargin) ||
        !real(QStringLiteral("topMargin"), 0, MaxLength, &p->topMargin) ||
        !real(QStringLiteral("rightMargin"), 0, MaxLength, &p->rightMargin) ||
        !real(QStringLiteral("bottomMargin"), 0, MaxLength, &p->bottomMargin) ||
        !boolean(QStringLiteral("rollPaper"), &p->rollPaper))
        return false;
    if (orientation == QLatin1String("landscape"))
        p->landscape = true;
    else if (orientation.isEmpty() || orientation == QLatin1String("portrait"))
        p->landscape = false;
    else
        return fail(QStringLiteral("未知的纸张方向“%1”").arg(orientation));
    // Checked after the orientation is known, so the margins are compared with the page as it
    // prints. For A4 in landscape, left + right must stay below 297 mm.
    if (p->leftMargin + p->rightMargin >= p->pageWidth())
        return fail(QStringLiteral("左右页边距之和不小于纸张宽度"));
    // Roll paper skips the height check, since its page height follows the content.
    if (!p->rollPaper && p->topMargin + p->bottomMargin >= p->pageHeight())
        return fail(QStringLiteral("上下页边距之和不小于纸张高度"));
    m_xml.skipCurrentElement();
    return true;
}

bool Reader::readLabels(LabelLayout *l)
{
    // The label size must be at least 1 mm in each direction; gaps may be 0.
    if (!integer(QStringLiteral("columns"), 1, MaxLabelCells, &l->columns) ||
        !integer(QStringLiteral("rows"), 1, MaxLabelCells, &l->rows) ||
        !real(QStringLiteral("width"), 1, MaxLength, &l->width) ||
        !real(QStringLiteral("height"), 1, MaxLength, &l->height) ||
        !real(QStringLiteral("hGap"), 0, MaxLength, &l->hGap) ||
        !real(QStringLiteral("vGap"), 0, MaxLength, &l->vGap))
        return false;
    m_xml.skipCurrentElement();
    return true;
}

bool Reader::read(ReportTemplate *out)
{
    if (readDocument(out))
        return true;
    // When readDocument stopped without a message, the XML stream's own error is reported with its
    // position, or a generic text if the stream has none.
    if (m_error.isEmpty()) {
        m_error = QStringLiteral("报表模板不是完整有效的 XML（第 %1 行第 %2 列）：%3")
                      .arg(m_xml.lineNumber())
                      .arg(m_xml.columnNumber())
                      .arg(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("无法读取"));
    }
    return false;
}

bool Reader::readDocument(ReportTemplate *out)
{
    // The template is built in a local and copied to *out only on success, so a failed read leaves
    // the caller's template as it was.
    ReportTemplate t;
    // Up to the root element: a document type declaration could define entities, so none
    // is accepted.
    while (!m_xml.atEnd()) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::DTD)
            return fail(QStringLiteral("模板中不能有 DTD 声明"));
        if (token == QXmlStreamReader::StartElement)
            break;
    }
    // With no start element and no stream error, the file holds no template. A stream error falls
    // through to the hasError() check at the end.
    if (m_xml.hasError() || m_xml.tokenType() != QXmlStreamReader::StartElement) {
        if (!m_xml.hasError())
            return fail(QStringLiteral("文件中没有报表模板"));
    } else if (m_xml.name() != RootName) {
        return fail(QStringLiteral("不是本程序的报表模板（根元素是“%1”）")
                        .arg(m_xml.name().left(40).toString()));
    } else {
        int version = 0;
        // The version attribute is required: an integer from 1 to 1000000, and no newer than
        // ReportTemplate::Version.
        if (m_xml.attributes().value(QStringLiteral("version")).isNull())
            return fail(QStringLiteral("模板没有版本号"));
        if (!integer(QStringLiteral("version"), 1, 1000000, &version))
            return false;
        if (version > ReportTemplate::Version) {
            return fail(QStringLiteral("模板版本 %1 比本程序能读的版本 %2 新，请升级程序")
                            .arg(version)
                            .arg(ReportTemplate::Version));
        }
        if (!text(QStringLiteral("name"), &t.name, 200))
            return false;
        while (m_xml.readNextStartElement()) {
            const QStringView name = m_xml.name();
            if (name == QLatin1String("Page")) {
                if (!readPage(&t.page))
                    return false;
            } else if (name == QLatin1String("Labels")) {
                // A Labels element turns labels on even when it has no attributes, matching
                // save(), which writes it only when labels are on.
                t.page.labels = true;
                if (!readLabels(&t.page.label))
                    return false;
            } else if (name == QLatin1String("Band")) {
                // Checked before reading the band, so a template holds at most MaxBands bands.
                if (t.bands.size() >= TemplateXml::MaxBands)
                    return fail(QStringLiteral("区域超过 %1 个").arg(TemplateXml::MaxBands));
                ReportBand band;
                if (!readBand(&band))
                    return false;
                t.bands.append(band);
            } else {
                m_xml.skipCurrentElement();
            }
        }
        // The rest of the document must still be well formed.
        while (!m_xml.atEnd() && !m_xml.hasError()) {
            if (m_xml.readNext() == QXmlStreamReader::DTD)
                return fail(QStringLiteral("模板中不能有 DTD 声明"));
        }
    }
    if (m_xml.hasError())
        return false;
    *out = t;
    return true;
}

} // namespace

namespace TemplateXml {

QByteArray save(const ReportTemplate &report)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    // Two-space indentation; readers ignore the whitespace between elements.
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(RootName);
    w.writeAttribute(QStringLiteral("version"), QString::number(ReportTemplate::Version));
    w.writeAttribute(QStringLiteral("name"), xmlSafe(report.name));

    const ReportPage &p = report.page;
    // Page is always written; Labels only when labels are on.
    w.writeEmptyElement(QStringLiteral("Page"));
    w.writeAttribute(QStringLiteral("width"), number(p.width));
    w.writeAttribute(QStringLiteral("height"), number(p.height));
    w.writeAttribute(QStringLiteral("orientation"),
                     p.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    w.writeAttribute(QStringLiteral("leftMargin"), number(p.leftMargin));
    w.writeAttribute(QStringLiteral("topMargin"), number(p.topMargin));
    w.writeAttribute(QStringLiteral("rightMargin"), number(p.rightMargin));
    w.writeAttribute(QStringLiteral("bottomMargin"), number(p.bottomMargin));
    w.writeAttribute(QStringLiteral("rollPaper"), flag(p.rollPaper));
    if (p.labels) {
        const LabelLayout &l = p.label;
        w.writeEmptyElement(QStringLiteral("Labels"));
        w.writeAttribute(QStringLiteral("columns"), QString::number(l.columns));
        w.writeAttribute(QStringLiteral("rows"), QString::number(l.rows));
        w.writeAttribute(QStringLiteral("width"), number(l.width));
        w.writeAttribute(QStringLiteral("height"), number(l.height));
        w.writeAttribute(QStringLiteral("hGap"), number(l.hGap));
        w.writeAttribute(QStringLiteral("vGap"), number(l.vGap));
    }

    for (const ReportBand &b : report.bands) {
        w.writeStartElement(QStringLiteral("Band"));
        w.writeAttribute(QStringLiteral("kind"), bandKindName(b.kind));
        w.writeAttribute(QStringLiteral("name"), xmlSafe(b.name));
        w.writeAttribute(QStringLiteral("height"), number(b.height));
        w.writeAttribute(QStringLiteral("canGrow"), flag(b.canGrow));
        w.writeAttribute(QStringLiteral("visible"), flag(b.visible));
        // A band's dataSet is written even when empty, whatever the band's kind.
        w.writeAttribute(QStringLiteral("dataSet"), xmlSafe(b.dataSet));
        for (const ReportObject &o : b.objects)
            writeObject(w, o);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

bool saveFile(const ReportTemplate &report, const QString &fileName, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // save leaves the old file as it was.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(save(report)) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("报表模板“%1”无法保存：%2").arg(fileName, f.errorString());
        return false;
    }
    return true;
}

bool load(const QByteArray &xml, ReportTemplate *report, QString *error)
{
    // Empty or whitespace-only input and input over MaxFileBytes are refused before any parsing.
    if (xml.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("报表模板是空的");
        return false;
    }
    if (xml.size() > MaxFileBytes) {
        if (error)
            *error = QStringLiteral("报表模板太大");
        return false;
    }
    Reader reader(xml);
    // *error is written only on failure.
    if (!reader.read(report)) {
        if (error)
            *error = reader.error();
        return false;
    }
    return true;
}

bool loadFile(const QString &fileName, ReportTemplate *report, QString *error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("报表模板“%1”无法打开：%2").arg(fileName, f.errorString());
        return false;
    }
    // The size is checked before readAll(), so an oversized file is never read into memory.
    if (f.size() > MaxFileBytes) {
        if (error)
            *error = QStringLiteral("报表模板“%1”太大").arg(fileName);
        return false;
    }
    if (!load(f.readAll(), report, error)) {
        // load()'s message gets the file name appended. This happens only when error is non-null,
        // because load() writes nothing through a null pointer.
        if (error)
            *error = QStringLiteral("%1（%2）").arg(*error, fileName);
        return false;
    }
    return true;
}

} // namespace TemplateXml
