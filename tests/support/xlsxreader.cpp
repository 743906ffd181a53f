/*
 * Reads the first worksheet of an .xlsx file into a grid of cell texts, types and style indexes
 * for tests to check. The constructor loads the whole file and unzips every stored or deflated
 * entry into m_entries by name. It then parses the workbook's sheet names, the shared strings and
 * the styles before the sheet, because cells refer to the latter two by index. The first step that
 * fails sets m_error and skips the rest. After reading, every row is padded to the same width, and
 * the accessors return empty values outside the grid.
 */
#include "xlsxreader.h"

#include <QFile>
#include <QXmlStreamReader>

#include <zlib.h>

namespace {

// Reads little-endian values at `at` without bounds checks; callers make sure the bytes lie inside
// the array.
quint32 le16(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8;
}

quint32 le32(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Signatures that start the end-of-central-directory record, each central directory entry and each
// local file header.
constexpr quint32 EndOfCentralDirSig = 0x06054b50;
constexpr quint32 CentralEntrySig = 0x02014b50;
constexpr quint32 LocalHeaderSig = 0x04034b50;

// Formats Excel knows by number without a <numFmt> element.
QString builtinFormat(int id)
{
    // Ids not listed here come back as "builtin N", so a test can see which number was used; for
    // example, 22 gives "builtin 22".
    switch (id) {
    case 0:
        return QStringLiteral("General");
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 14:
        return QStringLiteral("m/d/yyyy");
    case 49:
        return QStringLiteral("@");
    default:
        return QStringLiteral("builtin %1").arg(id);
    }
}

// Every <t> inside the current element (a shared string item or an inline string), in order;
// phonetic runs (<rPh>) are not part of the value.
QString collectText(QXmlStreamReader &xml)
{
    // The loop stops at the end tag whose name matches the starting element. For
    // <si><r><t>ab</t></r><r><t>c</t></r></si> it returns "abc".
    const QString element = xml.name().toString();
    QString text;
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isEndElement() && xml.name() == element)
            break;
        if (!xml.isStartElement())
            continue;
        // Phonetic runs are skipped whole, so any <t> inside them is never added.
        if (xml.name() == QLatin1String("rPh"))
            xml.skipCurrentElement();
        else if (xml.name() == QLatin1String("t"))
            text += xml.readElementText();
    }
    return text;
}

} // namespace

XlsxReader::XlsxReader(const QString &fileName)
{
    QFile f(fileName);
    // Each failing step leaves its reason in m_error and stops the steps after it.
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot open %1: %2").arg(fileName, f.errorString());
        return;
    }
    if (!unzip(f.readAll()))
        return;
    // Shared strings and styles are read before the sheet, which refers to both by index.
    if (!readWorkbook() || !readSharedStrings() || !readStyles())
        return;
    // The sheet is always read from this fixed entry; the sheet names from the workbook are not
    // used to find it. A failure here leaves m_error set.
    readSheet(QStringLiteral("xl/worksheets/sheet1.xml"));
}

bool XlsxReader::parseReference(const QString &ref, int *row, int *column)
{
    qsizetype i = 0;
    qint64 col = 0;
    // Columns are read as bijective base 26: "AA1" gives 1×26+1 = 27, which is column 26
    // zero-based. Anything past 16384, Excel's last column, is rejected. Only capital letters
    // count.
    while (i < ref.size() && ref[i] >= QLatin1Char('A') && ref[i] <= QLatin1Char('Z')) {
        col = col * 26 + (ref[i].unicode() - 'A' + 1);
        if (col > 16384)
            return false;
        ++i;
    }
    // A reference needs at least one letter and something after the letters.
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    // Requiring a digit right after the letters and a row of at least 1 keeps the row a plain
    // positive number. "B3" becomes row 2, column 1, both zero-based.
    if (!ok || r < 1 || !ref[i].isDigit())
        return false;
    *row = r - 1;
    *column = int(col - 1);
    return true;
}

bool XlsxReader::unzip(const QByteArray &file)
{
    // The end-of-central-directory record is the last 22 bytes plus an optional comment.
    const qsizetype fileSize = file.size();
    qsizetype eocd = -1;
    // The search starts where a record with no comment would begin and walks back at most 65535
    // bytes, the longest comment a 16-bit length allows. For a 100-byte file it tries offsets 78
    // down to 0. A file shorter than 22 bytes skips the loop and fails below.
    for (qsizetype at = fileSize - 22; at >= 0 && at >= fileSize - 22 - 65535; --at) {
        if (le32(file, at) == EndOfCentralDirSig) {
            eocd = at;
            break;
        }
    }
    if (eocd < 0) {
        m_error = QStringLiteral("not a zip file: no end of central directory");
        return false;
    }
    // Entry count, directory size and directory offset, read from their fixed places in the
    // record.
    const quint32 count = le16(file, eocd + 10);
    const quint32 dirSize = le32(file, eocd + 12);
    const quint32 dirOffset = le32(file, eocd + 16);
    // The directory must end no later than where the end record starts.
    if (qsizetype(dirOffset) + qsizetype(dirSize) > eocd) {
        m_error = QStringLiteral("central directory outside the file");
        return false;
    }
    qsizetype at = dirOffset;
    for (quint32 n = 0; n < count; ++n) {
        // 46 bytes is the fixed part of a central entry. The entry must fit before the end record
        // and begin with its signature.
        if (at + 46 > eocd || le32(file, at) != CentralEntrySig) {
            m_error = QStringLiteral("damaged central directory entry %1").arg(n);
            return false;
        }
        const quint32 flags = le16(file, at + 8);
        const quint32 method = le16(file, at + 10);
        const quint32 crc = le32(file, at + 16);
        const quint32 packedSize = le32(file, at + 20);
        const quint32 size = le32(file, at + 24);
        const quint32 nameLen = le16(file, at + 28);
        const quint32 extraLen = le16(file, at + 30);
        const quint32 commentLen = le16(file, at + 32);
        const quint32 localOffset = le32(file, at + 42);
        const QString name = QString::fromUtf8(file.mid(at + 46, nameLen));
        // The next entry follows this one's name, extra field and comment.
        at += 46 + nameLen + extraLen + commentLen;

        // Bit 0 of the general-purpose flags marks an encrypted entry.
        if (flags & 1) {
            m_error = QStringLiteral("%1 is encrypted").arg(name);
            return false;
        }
        // All ones in a 32-bit size or offset means the real value is stored in a zip64 extra
        // field.
        if (packedSize == 0xFFFFFFFFu || size == 0xFFFFFFFFu || localOffset == 0xFFFFFFFFu) {
            m_error = QStringLiteral("%1 needs zip64, which this reader does not read").arg(name);
            return false;
        }
        if (qsizetype(localOffset) + 30 > eocd || le32(file, localOffset) != LocalHeaderSig) {
            m_error = QStringLiteral("%1: no local header").arg(name);
            return false;
        }
        // The data starts after the 30-byte local header and its own name and extra fields. These
        // lengths may differ from the central directory's, so they are read from the local header.
        const qsizetype data =
            localOffset + 30 + le16(file, localOffset + 26) + le16(file, localOffset + 28);
        if (data + qsizetype(packedSize) > file.size()) {
            m_error = QStringLiteral("%1: data beyond the end of the file").arg(name);
            return false;
        }
        QByteArray content;
        if (method == 0) {
            content = file.mid(data, packedSize);
        } else if (method == 8) {
            // The output buffer has the declared unpacked size, and a single inflate call with
            // Z_FINISH must end the stream and fill the buffer exactly.
            content.resize(size);
            z_stream zs = {};
            // A window size of -15 selects raw deflate data without a zlib header, which is how
            // zip stores it.
            if (inflateInit2(&zs, -15) != Z_OK) {
                m_error = QStringLiteral("inflateInit2 failed");
                return false;
            }
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(file.constData() + data));
            zs.avail_in = packedSize;
            zs.next_out = reinterpret_cast<Bytef *>(content.data());
            zs.avail_out = size;
            const int rc = inflate(&zs, Z_FINISH);
            const uLong produced = zs.total_out;
            inflateEnd(&zs);
            if (rc != Z_STREAM_END || produced != size) {
                m_error = QStringLiteral("%1: inflate failed (%2)").arg(name).arg(rc);
                return false;
            }
        } else {
            m_error = QStringLiteral("%1: compression method %2").arg(name).arg(method);
            return false;
        }
        // For a stored entry, this catches packed and unpacked sizes that differ.
        if (quint32(content.size()) != size) {
            m_error = QStringLiteral("%1: size mismatch").arg(name);
            return false;
        }
        // The CRC is computed over the unpacked bytes and compared with the one in the central
        // directory.
        const uLong sum = crc32(crc32(0L, Z_NULL, 0),
                                reinterpret_cast<const Bytef *>(content.constData()), uInt(size));
        if (sum != crc) {
            m_error = QStringLiteral("%1: CRC mismatch").arg(name);
            return false;
        }
        // Entries are kept by name; a repeated name keeps the later content.
        m_entries.insert(name, content);
    }
    return true;
}

bool XlsxReader::readWorkbook()
{
    const QString name = QStringLiteral("xl/workbook.xml");
    if (!m_entries.contains(name)) {
        m_error = QStringLiteral("no %1").arg(name);
        return false;
    }
    QXmlStreamReader xml(m_entries.value(name));
    while (!xml.atEnd()) {
        // Only the name attribute of each <sheet> is kept, in workbook order.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("sheet"))
            m_sheetNames << xml.attributes().value(QLatin1String("name")).toString();
    }
    if (xml.hasError()) {
        m_error = QStringLiteral("%1: %2").arg(name, xml.errorString());
        return false;
    }
    return true;
}

bool XlsxReader::readSharedStrings()
{
    const QString name = QStringLiteral("xl/sharedStrings.xml");
    if (!m_entries.contains(name))
        return true; // a workbook of inline strings has none
    QXmlStreamReader xml(m_entries.value(name));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            m_sharedStrings << collectText(xml);
    }
    if (xml.hasError()) {
        m_error = QStringLiteral("%1: %2").arg(name, xml.errorString());
        return false;
    }
    return true;
}

bool XlsxReader::readStyles()
{
    const QString name = QStringLiteral("xl/styles.xml");
    if (!m_entries.contains(name))
        return true;
    // `custom` maps custom format ids to format codes. `xfFormats` holds the format id of each
    // cell style in <cellXfs> order; <xf> elements outside <cellXfs> are ignored.
    QHash<int, QString> custom;
    QList<int> xfFormats;
    bool inCellXfs = false;
    QXmlStreamReader xml(m_entries.value(name));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("numFmt")) {
                custom.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                              xml.attributes().value(QLatin1String("formatCode")).toString());
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                xfFormats << xml.attributes().value(QLatin1String("numFmtId")).toInt();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    if (xml.hasError()) {
        m_error = QStringLiteral("%1: %2").arg(name, xml.errorString());
        return false;
    }
    // A style index maps to the custom format with its id if there is one, otherwise to the
    // built-in format. <xf numFmtId="164"> with <numFmt numFmtId="164" formatCode="0.000"> gives
    // "0.000", and numFmtId 4 gives "#,##0.00".
    for (int id : xfFormats)
        m_styleFormats << custom.value(id, builtinFormat(id));
    return true;
}

bool XlsxReader::readSheet(const QString &entryName)
{
    if (!m_entries.contains(entryName)) {
        m_error = QStringLiteral("no %1").arg(entryName);
        return false;
    }
    // Appending to all three lists together keeps their lengths equal, so one row index is valid
    // in each.
    auto ensureRow = [this](int row) {
        while (m_rows.size() <= row) {
            m_rows.append(QStringList());
            m_types.append(QList<CellType>());
            m_styles.append(QList<int>());
        }
    };
    // Pads the row with empty cells up to `col`, then sets the cell and widens m_columns if
    // needed.
    auto place = [this, &ensureRow](int row, int col, const QString &text, CellType type,
                                    int style) {
        ensureRow(row);
        QStringList &r = m_rows[row];
        while (r.size() <= col) {
            r.append(QString());
            m_types[row].append(CellType::Empty);
            m_styles[row].append(0);
        }
        r[col] = text;
        m_types[row][col] = type;
        m_styles[row][col] = style;
        m_columns = std::max(m_columns, col + 1);
    };

    QXmlStreamReader xml(m_entries.value(entryName));
    int row = -1;
    int nextCol = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            // A row without r follows the previous row; the first such row is row 0.
            row = ok ? r - 1 : row + 1;
            nextCol = 0;
            if (row < 0) {
                m_error = QStringLiteral("bad row number");
                return false;
            }
            ensureRow(row); // a row element without cells still makes the row exist
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        int r = row;
        // A cell without r takes the current row and the column after the previous cell, so after
        // B2 it lands on C2.
        int c = nextCol;
        const QString ref = a.value(QLatin1String("r")).toString();
        if (!ref.isEmpty() && !parseReference(ref, &r, &c)) {
            m_error = QStringLiteral("bad cell reference %1").arg(ref);
            return false;
        }
        // A cell that comes before any <row> would have row -1.
        if (r < 0) {
            m_error = QStringLiteral("cell outside a row");
            return false;
        }
        nextCol = c + 1;
        const QString t = a.value(QLatin1String("t")).toString();
        // A missing s attribute reads as 0, the default style.
        const int style = a.value(QLatin1String("s")).toInt();
        QString v;
        bool hasValue = false;
        QString inlineText;
        bool hasInline = false;
        // Reads the cell's children up to its end tag, keeping only <v> and <is>.
        while (xml.readNext() != QXmlStreamReader::Invalid) {
            if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("v")) {
                v = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == QLatin1String("is")) {
                inlineText = collectText(xml);
                hasInline = true;
            } else {
                xml.skipCurrentElement(); // formulas and the like
            }
        }
        if (t == QLatin1String("s")) {
            bool ok = false;
            const int i = v.toInt(&ok);
            // The index must point into the shared strings read earlier.
            if (!ok || i < 0 || i >= m_sharedStrings.size()) {
                m_error = QStringLiteral("cell %1: bad shared string index %2").arg(ref, v);
                return false;
            }
            place(r, c, m_sharedStrings[i], CellType::String, style);
        } else if (t == QLatin1String("inlineStr")) {
            // An inline-string cell without <is> counts as empty.
            place(r, c, inlineText, hasInline ? CellType::String : CellType::Empty, style);
        } else if (t == QLatin1String("str")) {
            place(r, c, v, CellType::String, style);
        } else if (t == QLatin1String("b")) {
            place(r, c, v, CellType::Boolean, style);
        } else if (t.isEmpty() || t == QLatin1String("n")) {
            // No t, or t="n", is a number. Without <v> the cell is a styled blank: <c r="C2"
            // s="3"/> is Empty with style 3.
            place(r, c, v, hasValue ? CellType::Number : CellType::Empty, style);
        } else {
            // Any other t value keeps its <v> text, with type Other.
            place(r, c, v, CellType::Other, style);
        }
    }
    if (xml.hasError()) {
        m_error = QStringLiteral("%1: %2").arg(entryName, xml.errorString());
        return false;
    }
    // Every row is padded to the widest row's width, so the grid the accessors see is rectangular.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        while (m_rows[i].size() < m_columns) {
            m_rows[i].append(QString());
            m_types[i].append(CellType::Empty);
            m_styles[i].append(0);
        }
    }
    return true;
}

QString XlsxReader::text(int row, int column) const
{
    // value() gives an empty text outside the grid instead of failing.
    return m_rows.value(row).value(column);
}

XlsxReader::CellType XlsxReader::type(int row, int column) const
{
    return m_types.value(row).value(column, CellType::Empty);
}

QString XlsxReader::numberFormat(int row, int column) const
{
    const int style = m_styles.value(row).value(column, 0);
    // Outside the grid, or when no styles were read, style 0 is used; with no matching style the
    // format is "General".
    return m_styleFormats.value(style, builtinFormat(0));
}
