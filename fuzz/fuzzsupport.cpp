#include "fuzzsupport.h"

// Reports of libraries we cannot mend are suppressed narrowly, in asan.supp (its path comes
// from CMake, so a target run by hand on a crashing input reads it too).
extern "C" const char *__asan_default_options()
{
    return "suppressions=" MIRELO_FUZZ_SUPPRESSIONS;
}
