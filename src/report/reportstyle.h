#pragma once

#include "report/preparedreport.h"
#include "report/reporttemplate.h"

// How an object of a template draws: its font (the face that prints, see reportFont), alignment,
// colours, frame and line. The report engine and the designer both take an object's look from
// here, so the designer shows what prints. The image and the line height are left to the
// caller: the engine checks the image and shares measurements between objects, the designer
// keeps its own.
PreparedStyle reportStyleOf(const ReportObject &object);
