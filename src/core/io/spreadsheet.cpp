#include "spreadsheet.h"

#include "spreadsheetreaders.h"

#include <QFileInfo>

#include <cmath>

std::optional<Spreadsheet> Spreadsheet::read(const QString &fileName, QString *error)
{
    using namespace SpreadsheetReaders;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    QList<RawSheet> raw;
    bool ok = false;
    if (suffix == QLatin1String("xlsx"))
        ok = readOrcus(fileName, OrcusFormat::Xlsx, &raw, error);
    else if (suffix == QLatin1String("ods"))
        ok = readOrcus(fileName, OrcusFormat::Ods, &raw, error);
    else if (suffix == QLatin1String("csv"))
        ok = readOrcus(fileName, OrcusFormat::Csv, &raw, error);
    else if (suffix == QLatin1String("xls"))
        ok = readFreexlApart(fileName, &raw, error);
    else if (error)
        *error = QStringLiteral("不支持的文件类型：%1").arg(fileName);
    if (!ok)
        return std::nullopt;
    // A CSV file is one sheet: it goes by the file's name, as spreadsheet programs show it.
    if (suffix == QLatin1String("csv") && raw.size() == 1)
        raw[0].name = QFileInfo(fileName).completeBaseName();
    Spreadsheet book;
    for (const RawSheet &s : raw)
        book.m_sheets << tableFromRows(s.name, s.rows);
    return book;
}

QStringList Spreadsheet::fileSuffixes()
{
    return {QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("ods"),
            QStringLiteral("csv")};
}

QStringList Spreadsheet::sheetNames() const
{
    QStringList names;
    for (const SheetTable &s : m_sheets)
        names << s.name;
    return names;
}

QString Spreadsheet::numberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Integral values below 10^15 are exact in a double: print their digits.
    if (std::fabs(value) < 1e15 && value == std::floor(value))
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

SheetTable Spreadsheet::tableFromRows(const QString &name, const QList<QStringList> &rawRows)
{
    SheetTable t;
    t.name = name;
    auto blank = [](const QStringList &row) {
        for (const QString &c : row)
            if (!c.trimmed().isEmpty())
                return false;
        return true;
    };
    bool haveHeader = false;
    for (int i = 0; i < rawRows.size(); ++i) {
        const QStringList &row = rawRows.at(i);
        if (blank(row))
            continue;
        if (!haveHeader) {
            for (const QString &c : row)
                t.header << c.trimmed();
            haveHeader = true;
            continue;
        }
        t.rows << row;
        t.rowNumbers << i + 1;
    }
    // Trailing empty column names (cells formatted but empty) are not columns.
    while (!t.header.isEmpty() && t.header.last().isEmpty())
        t.header.removeLast();
    // A column without a name is still a column the operator can map: call it by its place.
    for (int c = 0; c < t.header.size(); ++c)
        if (t.header.at(c).isEmpty())
            t.header[c] = QStringLiteral("列%1").arg(c + 1);
    return t;
}
