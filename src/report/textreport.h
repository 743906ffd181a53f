#pragma once

#include "report/preparedreport.h"

#include <QStringList>

// Lines of plain text laid out as pages (A4 portrait, a fixed-width font, as many pages as the
// lines need), for what the till prints as text on an ordinary printer: the shift report.
namespace TextReport {

// `bold` marks the lines printed in bold (by index); the rest print plain.
PreparedReport pages(const QStringList &lines, const QList<int> &bold = {});

} // namespace TextReport
