#include "fuzzsupport.h"

// Reports of libraries we cannot mend are suppressed narrowly, in asan.supp (its path comes
// from CMake, so a target run by hand on a crashing input reads it too).
extern "C" const char *__asan_default_options()
{
    return "suppressions=" MIRELO_FUZZ_SUPPRESSIONS;
}

// LeakSanitizer has suppressions of its own. libfreexl 1.0.6 (Debian 12) loses a block it
// allocated itself when it gives up on some damaged .xls files: our reader closes every handle
// freexl returns, and the lost block is never handed to us. Only leaks allocated from inside
// libfreexl are hidden.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfreexl.so.1\n";
}
