#pragma once

// What poppler's tools find in a PDF: the embedded fonts (`pdffonts`) and the words with their
// boxes in points (`pdftotext -bbox`). The top and bottom of a word's box are its baseline moved
// by the font's ascent and descent, so words of one face at one size share a baseline exactly
// when their boxes share a top and a bottom.

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

// The names of the fonts in pdffonts' output, without the tag of a subset ("ABCDEF+").
inline QStringList parsePdfFonts(const QString &pdffontsOutput)
{
    QStringList names;
    const QStringList lines = pdffontsOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) { // after the column titles and the rule
        QString name = lines.at(i).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        if (name.size() > 7 && name.at(6) == QLatin1Char('+'))
            name.remove(0, 7);
        names.append(name);
    }
    return names;
}

struct PdfWord
{
    int page = 0; // from 0
    QRectF box;
    QString text;
};

// The words of pdftotext's -bbox output, in its order.
inline QList<PdfWord> parsePdfWords(const QString &bboxHtml)
{
    QList<PdfWord> words;
    QXmlStreamReader xml(bboxHtml);
    int page = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const QXmlStreamAttributes a = xml.attributes();
            const QPointF topLeft(a.value(QLatin1String("xMin")).toDouble(),
                                  a.value(QLatin1String("yMin")).toDouble());
            const QPointF bottomRight(a.value(QLatin1String("xMax")).toDouble(),
                                      a.value(QLatin1String("yMax")).toDouble());
            words.append({page, QRectF(topLeft, bottomRight), xml.readElementText()});
        }
    }
    return words;
}

// The words on the page of `anchor` whose middles lie within `reach` points of its middle: the
// words of one printed row.
inline QList<PdfWord> rowOf(const QList<PdfWord> &words, const PdfWord &anchor, double reach)
{
    QList<PdfWord> row;
    for (const PdfWord &w : words) {
        if (w.page == anchor.page && qAbs(w.box.center().y() - anchor.box.center().y()) <= reach)
            row.append(w);
    }
    return row;
}

// Every word of `row` in the box height of the first, within `tolerance` points; otherwise
// false and, in `why`, the word that is not.
inline bool shareBaseline(const QList<PdfWord> &row, double tolerance, QString *why)
{
    if (row.isEmpty())
        return true;
    const PdfWord &first = row.first();
    for (const PdfWord &w : row) {
        if (qAbs(w.box.top() - first.box.top()) > tolerance ||
            qAbs(w.box.bottom() - first.box.bottom()) > tolerance) {
            *why = QStringLiteral("“%1” spans %2–%3 pt, “%4” %5–%6 pt")
                       .arg(first.text)
                       .arg(first.box.top())
                       .arg(first.box.bottom())
                       .arg(w.text)
                       .arg(w.box.top())
                       .arg(w.box.bottom());
            return false;
        }
    }
    return true;
}
