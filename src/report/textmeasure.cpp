#include "textmeasure.h"

#include <QImage>
#include <QTextLayout>

namespace {

constexpr double MmPerInch = 25.4;

// A device of the measuring resolution; fonts and layouts take their dots from it.
const QImage &referenceDevice()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_Mono);
        const int dotsPerMeter = int(TextMeasure::Dpi / 0.0254 + 0.5);
        i.setDotsPerMeterX(dotsPerMeter);
        i.setDotsPerMeterY(dotsPerMeter);
        return i;
    }();
    return image;
}

double toMm(double dots)
{
    return dots / TextMeasure::Dpi * MmPerInch;
}

} // namespace

QFont reportFont(const ReportFont &f)
{
    QFont font;
    // After the template's own family, one Simplified Chinese face that also draws Latin letters
    // and digits, so every glyph of a line sits on one baseline. WenQuanYi Micro Hei gives each
    // ideograph a cmap entry of its own: PDF writers map glyphs back to text through the lowest
    // code point of the glyph, and Noto Sans CJK shares glyphs with the Kangxi radicals (金 would
    // be found as ⾦), and it also swaps digits after Latin letters for glyphs without a code
    // point ("K0001" would be found as "K"). The others are for systems without it.
    font.setFamilies({f.family, QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(f.size);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    // Hinting would fit glyphs to the dots of each device and make widths differ between them.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

TextMeasure::TextMeasure(const QFont &font)
    : m_font(font, &referenceDevice()), m_metrics(m_font, &referenceDevice()),
      m_lineHeight(toMm(m_metrics.lineSpacing()))
{
}

double TextMeasure::width(const QString &line) const
{
    return toMm(m_metrics.horizontalAdvance(line));
}

QStringList TextMeasure::wrap(const QString &text, double widthMm) const
{
    QStringList lines;
    const double width = std::max(1.0, widthMm / MmPerInch * Dpi);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        if (paragraph.isEmpty() || m_metrics.horizontalAdvance(paragraph) <= width) {
            lines.append(paragraph);
            continue;
        }
        QTextLayout layout(paragraph, m_font, &referenceDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            QString part = paragraph.mid(line.textStart(), line.textLength());
            while (part.endsWith(QLatin1Char(' ')))
                part.chop(1);
            lines.append(part);
        }
        layout.endLayout();
    }
    return lines;
}
