// mirelo-xlsread FILE: reads a legacy .xls workbook with freexl and writes it to standard
// output for the program, which runs this helper so that a damaged file cannot upset the
// program itself (see SpreadsheetReaders::readFreexlApart).
#include "core/io/spreadsheetreaders.h"

#include <QFile>

#include <sys/resource.h>

#include <cstdio>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIRELO_XLSREAD_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MIRELO_XLSREAD_ASAN 1
#endif

#ifdef MIRELO_XLSREAD_ASAN
// Under AddressSanitizer (the fuzzing build) an address-space cap would stop the sanitizer
// itself: a larger allocation fails instead, as it does under the cap. What freexl loses on a
// damaged file is freexl's, and this process ends right after.
extern "C" const char *__asan_default_options()
{
    static char options[128];
    std::snprintf(options, sizeof options,
                  "allocator_may_return_null=1:max_allocation_size_mb=%lld:detect_leaks=0",
                  static_cast<long long>(SpreadsheetReaders::XlsReaderMemoryBytes >> 20));
    return options;
}
#endif

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mirelo-xlsread FILE\n");
        return 2;
    }
#ifndef MIRELO_XLSREAD_ASAN
    const rlimit cap{rlim_t(SpreadsheetReaders::XlsReaderMemoryBytes),
                     rlim_t(SpreadsheetReaders::XlsReaderMemoryBytes)};
    if (setrlimit(RLIMIT_AS, &cap) != 0) {
        std::perror("mirelo-xlsread: setrlimit");
        return 1;
    }
#endif
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    try {
        return SpreadsheetReaders::writeFreexlResult(QFile::decodeName(argv[1]), out);
    } catch (const std::bad_alloc &) {
        return SpreadsheetReaders::XlsReaderOutOfMemory;
    }
}
