#pragma once

#include <QtGlobal>
#include <functional>

// How long work (an export, a report's layout) tells its caller how far it has come: `done`
// units of `total` (0 when the total is not known). Returning false asks the work to stop; it
// then ends at the next unit, leaving nothing half made. The window that shows the progress
// lives in the ui layer; core and report only see this function.
using ProgressFn = std::function<bool(qint64 done, qint64 total)>;

// What long work that can be cancelled ended with.
enum class WorkResult
{
    Done,
    Cancelled,
    Failed
};
