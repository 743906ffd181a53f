#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Reads back the .xlsx files our exporter writes, so tests can check what a spreadsheet
// program would see: the first sheet as a grid of texts, what kind of value each cell holds,
// and the number format of numeric cells. Only what the exporter produces is understood
// (stored and deflated zip entries, shared and inline strings, plain numbers).
class XlsxReader
{
public:
    enum class CellType { Empty, String, Number, Boolean, Other };

    // Reads the whole file; check isValid() and error().
    explicit XlsxReader(const QString &fileName);

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // Names of the zip entries and their unpacked content (empty when missing).
    QStringList entryNames() const { return m_entries.keys(); }
    QByteArray entry(const QString &name) const { return m_entries.value(name); }

    // Sheet names in workbook order.
    QStringList sheetNames() const { return m_sheetNames; }

    // The first sheet: row 0 is the sheet's row 1. Every row has columnCount() entries; cells
    // the sheet does not hold are empty texts of type Empty.
    const QList<QStringList> &rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columns; }
    QString text(int row, int column) const;
    CellType type(int row, int column) const;
    // The cell's number format code ("General", "0", "0.00", ...).
    QString numberFormat(int row, int column) const;

    // "C5" → column 2, row 4; false when the text is not a cell reference.
    static bool parseReference(const QString &ref, int *row, int *column);

private:
    bool unzip(const QByteArray &file);
    bool readSharedStrings();
    bool readStyles();
    bool readWorkbook();
    bool readSheet(const QString &entryName);

    QString m_error;
    QHash<QString, QByteArray> m_entries;
    QStringList m_sharedStrings;
    QList<QString> m_styleFormats; // per cell style index (cellXfs)
    QStringList m_sheetNames;
    QList<QStringList> m_rows;
    QList<QList<CellType>> m_types;
    QList<QList<int>> m_styles;
    int m_columns = 0;
};
