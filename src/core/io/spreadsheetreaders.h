#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

// The two file readers behind Spreadsheet; each is the one file that knows its library.
// A raw sheet is its rows from the first, each a list of cell texts (see Spreadsheet).
namespace SpreadsheetReaders {

struct RawSheet
{
    QString name;
    QList<QStringList> rows;
};

enum class OrcusFormat { Xlsx, Ods, Csv };

// liborcus: .xlsx, .ods, .csv (a CSV file not valid as UTF-8 is read as GB18030, the Chinese
// system code page spreadsheet programs save it in).
bool readOrcus(const QString &fileName, OrcusFormat format, QList<RawSheet> *sheets,
               QString *error);
// The same for a file's bytes; `fileName` only names the file in the error.
bool readOrcusData(const QByteArray &bytes, const QString &fileName, OrcusFormat format,
                   QList<RawSheet> *sheets, QString *error);
// freexl: legacy .xls (BIFF), in this process.
bool readFreexl(const QString &fileName, QList<RawSheet> *sheets, QString *error);

// The same in a process of its own (the helper program `mirelo-xlsread`): freexl reads past its
// buffers on some damaged files, so a file from outside never reaches it inside the program. A
// helper that crashes, hangs or is missing gives an error, never a half-read workbook.
bool readFreexlApart(const QString &fileName, QList<RawSheet> *sheets, QString *error);
// The helper run by readFreexlApart: installed beside the program (../lib/mirelo), next to it,
// or where the build made it. Tests may name another.
QString xlsReaderProgram();
void setXlsReaderProgram(const QString &path);
// The helper's side: reads `fileName` with readFreexl and writes the outcome to `out` in the
// form readFreexlApart reads. Returns the helper's exit code.
int writeFreexlResult(const QString &fileName, QIODevice &out);

} // namespace SpreadsheetReaders
