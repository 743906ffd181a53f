#pragma once

#include "report/barcode.h"
#include "report/reporttemplate.h"

#include <QFont>
#include <QImage>
#include <QSizeF>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

// A report laid out into pages: what the preview shows, the printer prints and the PDF holds.
// Everything is in millimetres from the page's top-left corner; the renderer turns it into the
// dots of a device.

// How an object draws, shared by every item made from it.
struct PreparedStyle
{
    ObjectKind kind = ObjectKind::Text;
    QFont font; // the template's font with its size in points
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Middle;
    QColor textColor = Qt::black;
    QColor fillColor;
    int frame = 0;
    double lineWidth = 0.2;
    QColor lineColor = Qt::black;
    QImage image;
    bool keepAspect = true;
    bool showText = true;
    double lineHeight = 4; // one line of text
};

struct PreparedItem
{
    const PreparedStyle *style = nullptr;
    QRectF rect;
    QStringList lines; // text, already broken into lines
    std::shared_ptr<const BarcodePattern> barcode;
    bool clip = false; // the text is larger than its rectangle
};

struct PreparedPage
{
    QSizeF size; // millimetres, as the page lies (landscape pages are wider than high)
    std::vector<PreparedItem> items;

    // Every text on the page, one item a line, in the order laid out.
    QString text() const;
};

struct PreparedReport
{
    std::vector<PreparedPage> pages;
    // The styles the items point to; shared by copies of the report.
    std::shared_ptr<std::deque<PreparedStyle>> styles;

    int pageCount() const { return int(pages.size()); }
};

// Text padding inside an object's rectangle, left and right.
constexpr double TextPadding = 0.5;
