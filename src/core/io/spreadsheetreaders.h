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
    QString problem; // see SheetTable::problem
    int problemRow = 0;
    int problemColumn = -1;
};

// The cells a reader keeps, counted against SpreadsheetLimits. The first cell past a limit (or
// holding a NUL character, which no spreadsheet program writes into a cell) sets the error,
// naming the sheet, row and column; from then on nothing more is admitted.
class CellLimits
{
public:
    // A cell about to be kept at (row, column), 0-based, adding `places` cells to the sheet
    // (itself and the blank ones before it in its row and rows before it). The text of a
    // shared string was counted once by admitText: `ownText` false counts it no more.
    bool admit(const QString &sheet, qint64 row, qint64 column, const QString &text,
               qint64 places, bool ownText = true);
    // Text kept outside the cells (a workbook's shared strings), which counts to the text.
    bool admitText(const QString &text);
    bool exceeded() const { return !m_error.isEmpty(); }
    const QString &error() const { return m_error; }

private:
    bool refuse(const QString &error);
    qint64 m_cells = 0;
    qint64 m_chars = 0;
    QString m_error;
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
// The helper's memory: its address space is capped at this (setrlimit), so a damaged file
// that asks freexl for gigabytes gets an error instead of the machine's memory. Builds under
// AddressSanitizer, which needs a vast address space of its own, cap each allocation at it.
inline constexpr qint64 XlsReaderMemoryBytes = 512 << 20;
inline constexpr int XlsReaderOutOfMemory = 3; // the helper's exit code when it ran out of it
// The helper run by readFreexlApart: installed beside the program (../lib/mirelo), next to it,
// or where the build made it. Tests may name another.
QString xlsReaderProgram();
void setXlsReaderProgram(const QString &path);
// The helper's side: reads `fileName` with readFreexl and writes the outcome to `out` in the
// form readFreexlApart reads. Returns the helper's exit code.
int writeFreexlResult(const QString &fileName, QIODevice &out);

} // namespace SpreadsheetReaders
