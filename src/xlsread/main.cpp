// mirelo-xlsread FILE: reads a legacy .xls workbook with freexl and writes it to standard
// output for the program, which runs this helper so that a damaged file cannot upset the
// program itself (see SpreadsheetReaders::readFreexlApart).
#include "core/io/spreadsheetreaders.h"

#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mirelo-xlsread FILE\n");
        return 2;
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    return SpreadsheetReaders::writeFreexlResult(QFile::decodeName(argv[1]), out);
}
