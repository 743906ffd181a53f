#include "report.h"

namespace Reports {

QVariantList stateValues(State s)
{
    switch (s) {
    case State::Drafts:
        return {false, false};
    case State::All:
        return {true, false};
    case State::Confirmed:
        break;
    }
    return {true, true};
}

ListColumn column(const char *field, const char *title, ColumnKind kind, int width, bool summed)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), kind, width, summed};
}

} // namespace Reports
