#pragma once

#include "report/preparedreport.h"

#include <QFont>
#include <QStringList>

// Lines of plain text laid out as pages (A4 portrait, a fixed-width font, as many pages as the
// lines need), for what the till prints as text on an ordinary printer: the shift report.
namespace TextReport {

// A fixed-width face whose ideographs are twice a digit's width, so columns laid out by the
// receipt's rule line up, on the screen as on the pages. WenQuanYi Micro Hei Mono first: like
// the report font, its ideographs map back to their own code points in a PDF (see reportFont).
QFont fixedFont();

// `bold` marks the lines printed in bold (by index); the rest print plain.
PreparedReport pages(const QStringList &lines, const QList<int> &bold = {});

} // namespace TextReport
