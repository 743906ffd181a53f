#pragma once

#include "report/reporttemplate.h"

#include <QByteArray>
#include <QString>

// Template files: versioned XML in UTF-8, attributes always in the same order so that two
// versions of a template compare line by line. A file is data: whatever it holds, loading
// either gives a template within the limits below or a reason the operator can read.
namespace TemplateXml {

// Bigger templates or files are refused rather than read.
constexpr qsizetype MaxFileBytes = 32 * 1024 * 1024;
constexpr int MaxBands = 200;
constexpr int MaxObjects = 5000;
constexpr int MaxTextLength = 100000;

QByteArray save(const ReportTemplate &report);
// Writes through a temporary file that replaces the old one only when complete.
bool saveFile(const ReportTemplate &report, const QString &fileName, QString *error);

bool load(const QByteArray &xml, ReportTemplate *report, QString *error);
bool loadFile(const QString &fileName, ReportTemplate *report, QString *error);

} // namespace TemplateXml
