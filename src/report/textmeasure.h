#pragma once

#include "report/reporttemplate.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>

// Text measured once, in millimetres, at a fixed fine resolution: a text breaks into the same
// lines on the screen, a 203-dpi label printer and a PDF, because the lines are decided here
// and the renderer only draws them.
class TextMeasure
{
public:
    static constexpr double Dpi = 720;

    explicit TextMeasure(const QFont &font);

    double lineHeight() const { return m_lineHeight; }
    double width(const QString &line) const;
    // Broken at word boundaries (anywhere in a word that is too long, and between Chinese
    // characters) to fit widthMm; line breaks in the text are kept.
    QStringList wrap(const QString &text, double widthMm) const;

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    double m_lineHeight;
};

// The font of a template: its family first, then Simplified Chinese faces with Latin letters and
// digits of their own (named, so that Chinese never takes Japanese glyph shapes whatever the
// locale), the one PDF files can be searched in first.
QFont reportFont(const ReportFont &font);
