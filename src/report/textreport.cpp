/*
 * Lays out lines of plain text as A4 pages of a PreparedReport. Two styles, plain at index 0 and
 * bold at index 1, go into a shared deque first, and each item points into it. Each line becomes
 * one item one line high, stacked down from the top margin, with a new page once the usable height
 * is full.
 */
#include "textreport.h"

namespace TextReport {
namespace {

constexpr double PageWidth = 210, PageHeight = 297, Margin = 15;
constexpr double LineHeight = 5;

// The fixed-width face at the size the pages print, without hinting (see reportFont).
QFont pageFont(bool bold)
{
    QFont f = fixedFont();
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setPointSizeF(10);
    f.setBold(bold);
    return f;
}

} // namespace

QFont fixedFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("WenQuanYi Micro Hei Mono"), QStringLiteral("Noto Sans Mono CJK SC")});
    f.setStyleHint(QFont::Monospace);
    return f;
}

PreparedReport pages(const QStringList &lines, const QList<int> &bold)
{
    PreparedReport r;
    r.styles = std::make_shared<std::deque<PreparedStyle>>();
    for (bool b : {false, true}) {
        PreparedStyle s;
        s.font = pageFont(b);
        s.lineHeight = LineHeight;
        r.styles->push_back(s);
    }
    // (297 - 2 × 15) / 5 = 53.4, truncated to 53 lines, so line index 53 opens the second page.
    const int perPage = int((PageHeight - 2 * Margin) / LineHeight);
    for (int i = 0; i < lines.size(); ++i) {
        if (i % perPage == 0)
            r.pages.push_back(PreparedPage{QSizeF(PageWidth, PageHeight), {}});
        PreparedItem item;
        item.style = &r.styles->at(bold.contains(i) ? 1 : 0);
        item.rect = QRectF(Margin, Margin + (i % perPage) * LineHeight, PageWidth - 2 * Margin, LineHeight);
        item.lines = QStringList{lines.at(i)};
        r.pages.back().items.push_back(item);
    }
    // An empty list still yields one blank page.
    if (r.pages.empty())
        r.pages.push_back(PreparedPage{QSizeF(PageWidth, PageHeight), {}});
    return r;
}

} // namespace TextReport
