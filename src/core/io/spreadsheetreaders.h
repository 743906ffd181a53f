#pragma once

#include <QByteArray>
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
// freexl: legacy .xls (BIFF).
bool readFreexl(const QString &fileName, QList<RawSheet> *sheets, QString *error);

} // namespace SpreadsheetReaders
