// The one file that knows liborcus. It implements liborcus' import interfaces itself (the
// library's own spreadsheet model pulls in ixion and boost for nothing we need): every cell
// arrives as text, number, boolean, date or shared string and is kept as text.
#include "spreadsheet.h"
#include "spreadsheetreaders.h"
#include "zippackage.h"

#include "core/util/applog.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <orcus/orcus_csv.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <QHash>
#include <QXmlStreamReader>

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace SpreadsheetReaders {
namespace {

namespace iface = orcus::spreadsheet::iface;
using orcus::spreadsheet::col_t;
using orcus::spreadsheet::row_t;

QString fromUtf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A reader past a limit stops here: liborcus unwinds, and the limits keep the message.
struct LimitReached : std::runtime_error
{
    LimitReached() : std::runtime_error("spreadsheet limit reached") {}
};

class SharedStrings final : public iface::import_shared_strings
{
public:
    explicit SharedStrings(CellLimits &limits) : m_limits(limits) {}
    const QString &at(size_t i) const
    {
        static const QString none;
        return i < m_strings.size() ? m_strings[i] : none;
    }
    size_t append(std::string_view s) override { return appendText(fromUtf8(s)); }
    size_t add(std::string_view s) override
    {
        const QString text = fromUtf8(s);
        const auto found = m_index.constFind(text);
        if (found != m_index.cend())
            return found.value();
        const size_t i = appendText(text);
        m_index.insert(text, i); // shares the text kept in m_strings
        return i;
    }
    // Rich text comes in segments; only their characters matter here.
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(orcus::spreadsheet::color_elem_t,
                                orcus::spreadsheet::color_elem_t,
                                orcus::spreadsheet::color_elem_t,
                                orcus::spreadsheet::color_elem_t) override
    {
    }
    void append_segment(std::string_view s) override
    {
        m_segments.append(s);
        // Past four bytes a character the text is too long for a cell: refused here, before
        // the segments grow on.
        if (m_segments.size() > size_t(SpreadsheetLimits::MaxCellChars) * 4)
            appendText(fromUtf8(m_segments));
    }
    size_t commit_segments() override
    {
        const size_t i = append(m_segments);
        m_segments.clear();
        return i;
    }

private:
    size_t appendText(const QString &text)
    {
        if (!m_limits.admitText(text))
            throw LimitReached();
        m_strings.push_back(text);
        return m_strings.size() - 1;
    }
    CellLimits &m_limits;
    std::vector<QString> m_strings;
    QHash<QString, size_t> m_index;
    std::string m_segments;
};

// Cell references as the xlsx filter meets them ("B2", "$A$1", "A1:C3", "Sheet1!A1").
class References final : public iface::import_reference_resolver
{
public:
    orcus::spreadsheet::src_address_t resolve_address(std::string_view address) override
    {
        const size_t bang = address.rfind('!');
        if (bang != std::string_view::npos)
            address.remove_prefix(bang + 1);
        long column = 0, row = 0;
        bool anyLetter = false, anyDigit = false;
        for (char ch : address) {
            if (ch == '$')
                continue;
            if (ch >= 'A' && ch <= 'Z' && !anyDigit) {
                column = column * 26 + (ch - 'A' + 1);
                anyLetter = true;
            } else if (ch >= 'a' && ch <= 'z' && !anyDigit) {
                column = column * 26 + (ch - 'a' + 1);
                anyLetter = true;
            } else if (ch >= '0' && ch <= '9' && anyLetter) {
                row = row * 10 + (ch - '0');
                anyDigit = true;
            } else {
                throw std::invalid_argument("bad cell reference");
            }
        }
        if (!anyLetter || !anyDigit || row < 1)
            throw std::invalid_argument("bad cell reference");
        return {0, row_t(row - 1), col_t(column - 1)};
    }
    orcus::spreadsheet::src_range_t resolve_range(std::string_view range) override
    {
        const size_t colon = range.find(':');
        if (colon == std::string_view::npos) {
            const auto a = resolve_address(range);
            return {a, a};
        }
        return {resolve_address(range.substr(0, colon)), resolve_address(range.substr(colon + 1))};
    }
};

class Sheet;

// A formula cell keeps the value the file stored for it.
class Formula final : public iface::import_formula
{
public:
    explicit Formula(Sheet &sheet) : m_sheet(sheet) {}
    void set_position(row_t row, col_t col) override
    {
        m_row = row;
        m_col = col;
        m_text.clear();
    }
    void set_formula(orcus::spreadsheet::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(size_t) override {}
    void set_result_string(std::string_view value) override { m_text = fromUtf8(value); }
    void set_result_value(double value) override { m_text = Spreadsheet::numberText(value); }
    void set_result_bool(bool value) override
    {
        m_text = value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    void set_result_empty() override { m_text.clear(); }
    void commit() override;

private:
    Sheet &m_sheet;
    row_t m_row = 0;
    col_t m_col = 0;
    QString m_text;
};

// The cells of an array formula keep the values the file stored for them.
class ArrayFormula final : public iface::import_array_formula
{
public:
    explicit ArrayFormula(Sheet &sheet) : m_sheet(sheet) {}
    void set_range(const orcus::spreadsheet::range_t &) override {}
    void set_formula(orcus::spreadsheet::formula_grammar_t, std::string_view) override {}
    void set_result_string(row_t row, col_t col, std::string_view value) override;
    void set_result_value(row_t row, col_t col, double value) override;
    void set_result_bool(row_t row, col_t col, bool value) override;
    void set_result_empty(row_t, col_t) override {}
    void commit() override {}

private:
    Sheet &m_sheet;
};

class Sheet final : public iface::import_sheet
{
public:
    Sheet(RawSheet &raw, const SharedStrings &strings, CellLimits &limits)
        : m_raw(raw), m_strings(strings), m_limits(limits)
    {
    }

    // Keeps a cell's text. A blank cell past its row's end is what the row holds already;
    // any other is counted against the limits first, its row and the blanks before it too.
    void put(row_t row, col_t col, const QString &text, bool ownText = true)
    {
        if (row < 0 || col < 0)
            return;
        QList<QStringList> &rows = m_raw.rows;
        const qint64 width = row < rows.size() ? rows.at(row).size() : 0;
        if (text.isEmpty() && col >= width)
            return;
        const qint64 places = qMax<qint64>(0, row + 1 - rows.size()) + qMax<qint64>(0, col + 1 - width);
        if (!m_limits.admit(m_raw.name, row, col, text, places, ownText))
            throw LimitReached();
        while (rows.size() <= row)
            rows.append(QStringList());
        QStringList &r = rows[row];
        while (r.size() <= col)
            r.append(QString());
        r[col] = text;
    }

    iface::import_formula *get_formula() override { return &m_formula; }
    iface::import_array_formula *get_array_formula() override { return &m_arrayFormula; }
    void set_auto(row_t row, col_t col, std::string_view s) override { put(row, col, fromUtf8(s)); }
    void set_string(row_t row, col_t col, orcus::spreadsheet::string_id_t id) override
    {
        put(row, col, m_strings.at(id), false);
    }
    void set_value(row_t row, col_t col, double value) override
    {
        put(row, col, Spreadsheet::numberText(value));
    }
    void set_bool(row_t row, col_t col, bool value) override
    {
        put(row, col, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }
    void set_date_time(row_t row, col_t col, int year, int month, int day, int hour, int minute,
                       double second) override
    {
        QString text = QStringLiteral("%1-%2-%3")
                           .arg(year, 4, 10, QLatin1Char('0'))
                           .arg(month, 2, 10, QLatin1Char('0'))
                           .arg(day, 2, 10, QLatin1Char('0'));
        if (hour || minute || second >= 1)
            text += QStringLiteral(" %1:%2:%3")
                        .arg(hour, 2, 10, QLatin1Char('0'))
                        .arg(minute, 2, 10, QLatin1Char('0'))
                        .arg(int(second), 2, 10, QLatin1Char('0'));
        put(row, col, text);
    }
    void set_format(row_t, col_t, size_t) override {}
    void set_format(row_t, col_t, row_t, col_t, size_t) override {}
    void fill_down_cells(row_t srcRow, col_t srcCol, row_t rangeSize) override
    {
        if (srcRow < 0 || srcCol < 0 || srcRow >= m_raw.rows.size()
            || srcCol >= m_raw.rows.at(srcRow).size() || m_raw.rows.at(srcRow).at(srcCol).isEmpty())
            return; // blank cells are blank already
        const QString text = m_raw.rows.at(srcRow).at(srcCol);
        for (row_t r = 1; r <= rangeSize; ++r)
            put(srcRow + r, srcCol, text, false); // the copies share the text
    }
    orcus::spreadsheet::range_size_t get_sheet_size() const override
    {
        return {1048576, 16384};
    }

private:
    RawSheet &m_raw;
    const SharedStrings &m_strings;
    CellLimits &m_limits;
    Formula m_formula{*this};
    ArrayFormula m_arrayFormula{*this};
};

void Formula::commit()
{
    m_sheet.put(m_row, m_col, m_text);
}

void ArrayFormula::set_result_string(row_t row, col_t col, std::string_view value)
{
    m_sheet.put(row, col, fromUtf8(value));
}

void ArrayFormula::set_result_value(row_t row, col_t col, double value)
{
    m_sheet.put(row, col, Spreadsheet::numberText(value));
}

void ArrayFormula::set_result_bool(row_t row, col_t col, bool value)
{
    m_sheet.put(row, col, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

class Factory final : public iface::import_factory
{
public:
    // `sheetName`, when given, names the one sheet (a CSV file's, which has no name of its own).
    Factory(QList<RawSheet> &out, CellLimits &limits, const QString &sheetName = {})
        : m_out(out), m_limits(limits), m_strings(limits), m_sheetName(sheetName)
    {
    }

    iface::import_shared_strings *get_shared_strings() override { return &m_strings; }
    iface::import_reference_resolver *get_reference_resolver(
        orcus::spreadsheet::formula_ref_context_t) override
    {
        return &m_references;
    }
    iface::import_sheet *append_sheet(orcus::spreadsheet::sheet_t, std::string_view name) override
    {
        const QString sheetName = m_sheetName.isEmpty() ? fromUtf8(name) : m_sheetName;
        RawSheet placeholder;
        placeholder.name = sheetName;
        m_out.append(placeholder);
        // QList may move its elements as it grows: the sheets point into their own storage
        // until finalize copies them out.
        m_raws.push_back(std::make_unique<RawSheet>());
        m_raws.back()->name = sheetName;
        m_sheets.push_back(std::make_unique<Sheet>(*m_raws.back(), m_strings, m_limits));
        return m_sheets.back().get();
    }
    iface::import_sheet *get_sheet(std::string_view name) override
    {
        const QString n = fromUtf8(name);
        for (size_t i = 0; i < m_raws.size(); ++i)
            if (m_raws[i]->name == n)
                return m_sheets[i].get();
        return nullptr;
    }
    iface::import_sheet *get_sheet(orcus::spreadsheet::sheet_t index) override
    {
        return index >= 0 && size_t(index) < m_sheets.size() ? m_sheets[index].get() : nullptr;
    }
    const SharedStrings &strings() const { return m_strings; }
    void finalize() override
    {
        if (m_finalized)
            return;
        m_finalized = true;
        for (size_t i = 0; i < m_raws.size(); ++i)
            m_out[qsizetype(i)] = std::move(*m_raws[i]);
    }

private:
    QList<RawSheet> &m_out;
    CellLimits &m_limits;
    SharedStrings m_strings;
    QString m_sheetName;
    References m_references;
    std::vector<std::unique_ptr<RawSheet>> m_raws;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
    bool m_finalized = false;
};

// CSV bytes as UTF-8: a file that is not valid UTF-8 was saved in the system code page.
std::string csvAsUtf8(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        QStringDecoder gb("GB18030");
        text = gb.isValid() ? gb.decode(bytes) : QString::fromLatin1(bytes);
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QByteArray out = text.toUtf8();
    return std::string(out.constData(), size_t(out.size()));
}

// An entry of the zip as its bytes (empty when it is missing): the buffer liborcus fills,
// with a QByteArray over it that does not copy it (so the entry outlives what reads it).
struct ZipEntry
{
    std::vector<unsigned char> buf;
    QByteArray bytes() const
    {
        return buf.empty() ? QByteArray()
                           : QByteArray::fromRawData(reinterpret_cast<const char *>(buf.data()),
                                                     qsizetype(buf.size()));
    }
};

ZipEntry zipEntry(const orcus::zip_archive &zip, const QByteArray &name)
{
    ZipEntry e;
    if (!zip.read_file_entry(std::string_view(name.constData(), size_t(name.size())), e.buf))
        e.buf.clear();
    // liborcus ends a deflated entry with a NUL of its own.
    if (!e.buf.empty() && e.buf.back() == 0)
        e.buf.pop_back();
    return e;
}

// XML character data with its five named and the numeric references resolved.
QString xmlText(const QByteArray &raw)
{
    if (!raw.contains('&'))
        return QString::fromUtf8(raw);
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char ch = raw.at(i);
        const qsizetype semi = ch == '&' ? raw.indexOf(';', i) : -1;
        if (semi < 0) {
            out += ch;
            continue;
        }
        const QByteArray name = raw.mid(i + 1, semi - i - 1);
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.startsWith('#')) {
            bool ok = false;
            const uint code = name.startsWith("#x") ? name.mid(2).toUInt(&ok, 16)
                                                    : name.mid(1).toUInt(&ok, 10);
            if (!ok)
                out += raw.mid(i, semi - i + 1);
            else
                out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1).toUtf8();
        } else {
            out += raw.mid(i, semi - i + 1);
        }
        i = semi;
    }
    return QString::fromUtf8(out);
}

// Every inline-string cell of a sheet's XML: its reference ("B2") and its text (the <t>
// elements of its <is>, rich-text runs joined). A plain scan of the bytes: a sheet of a
// million cells is read in a fraction of what an XML reader takes, and the sheet part is
// one liborcus has already parsed as well-formed.
template <typename Put> void forEachInlineString(const QByteArray &xml, Put put)
{
    static const QByteArray marker("t=\"inlineStr\"");
    qsizetype pos = 0;
    while ((pos = xml.indexOf(marker, pos)) >= 0) {
        const qsizetype open = xml.lastIndexOf("<c", pos);
        const qsizetype tagEnd = xml.indexOf('>', pos);
        if (open < 0 || tagEnd < 0)
            return;
        pos = tagEnd;
        if (xml.at(tagEnd - 1) == '/')
            continue; // an empty cell
        const QByteArray tag = xml.mid(open, tagEnd - open);
        const qsizetype r = tag.indexOf(" r=\"");
        if (r < 0)
            continue;
        const QByteArray ref = tag.mid(r + 4, tag.indexOf('"', r + 4) - r - 4);
        const qsizetype cellEnd = xml.indexOf("</c>", tagEnd);
        if (cellEnd < 0)
            return;
        QString text;
        qsizetype t = tagEnd;
        while ((t = xml.indexOf("<t", t)) >= 0 && t < cellEnd) {
            const char after = xml.at(t + 2);
            const qsizetype textStart = xml.indexOf('>', t) + 1;
            if ((after != '>' && after != ' ') || textStart <= 0) {
                t += 2;
                continue;
            }
            if (xml.at(textStart - 2) == '/') { // <t/>
                t = textStart;
                continue;
            }
            const qsizetype textEnd = xml.indexOf("</t>", textStart);
            if (textEnd < 0 || textEnd > cellEnd)
                break;
            text += xmlText(xml.mid(textStart, textEnd - textStart));
            t = textEnd + 4;
        }
        put(ref, text);
        pos = cellEnd + 4;
    }
}

// The part a relationship's target names: an absolute target from the package's root, a
// relative one from the folder of the part whose relationships these are ("xl/" for
// "xl/_rels/workbook.xml.rels"), ".." going up.
QByteArray resolvePart(const QByteArray &folder, const QByteArray &target)
{
    QList<QByteArray> parts;
    if (!target.startsWith('/'))
        parts = folder.split('/');
    for (const QByteArray &p : target.split('/')) {
        if (p == "..") {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (!p.isEmpty() && p != ".") {
            parts << p;
        }
    }
    parts.removeAll(QByteArray());
    return parts.join('/');
}

// The folder a relationships part speaks from: "xl/" for "xl/_rels/workbook.xml.rels", ""
// for "_rels/.rels".
QByteArray relsFolder(const QByteArray &relsName)
{
    const qsizetype at = relsName.lastIndexOf("_rels/");
    return at < 0 ? QByteArray() : relsName.left(at);
}

// The relationships of a part with every absolute target ("/xl/worksheets/sheet1.xml", as
// openpyxl writes them) made relative to the part's folder, the form liborcus 0.17 follows:
// it reads an absolute target as a part that does not exist and leaves the sheet empty. An
// external target (a web address) stays. Returns an empty array when nothing changes.
QByteArray relativeTargets(const QByteArray &xml, const QByteArray &relsName)
{
    static const QRegularExpression relationship(QStringLiteral("<([A-Za-z_][\\w.-]*:)?Relationship\\b[^>]*>"));
    static const QRegularExpression target(QStringLiteral("(\\bTarget\\s*=\\s*)([\"'])(/[^\"']*)\\2"));
    static const QRegularExpression external(QStringLiteral("\\bTargetMode\\s*=\\s*[\"']External[\"']"));
    const QString text = QString::fromUtf8(xml);
    const QList<QByteArray> folder = relsFolder(relsName).split('/');
    QString out;
    qsizetype copied = 0;
    bool changed = false;
    auto it = relationship.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch element = it.next();
        const QString tag = element.captured(0);
        const QRegularExpressionMatch t = target.match(tag);
        if (!t.hasMatch() || external.match(tag).hasMatch())
            continue;
        // From the folder up to what it shares with the target, then down to the target.
        const QList<QByteArray> to = resolvePart({}, t.captured(3).toUtf8()).split('/');
        QList<QByteArray> from = folder;
        from.removeAll(QByteArray());
        qsizetype common = 0;
        while (common < from.size() && common < to.size() - 1 && from.at(common) == to.at(common))
            ++common;
        QByteArray relative;
        for (qsizetype i = common; i < from.size(); ++i)
            relative += "../";
        relative += to.mid(common).join('/');
        const qsizetype valueStart = element.capturedStart(0) + t.capturedStart(3);
        out += QStringView(text).mid(copied, valueStart - copied);
        out += QString::fromUtf8(relative);
        copied = valueStart + t.capturedLength(3);
        changed = true;
    }
    if (!changed)
        return {};
    out += QStringView(text).mid(copied);
    return out.toUtf8();
}

// A workbook's relationships with absolute targets: the file again with them made relative
// (see relativeTargets), or an empty array when it has none.
QByteArray withRelativeTargets(const QByteArray &file, const ZipPackage &package)
{
    orcus::zip_archive_stream_blob stream(reinterpret_cast<const uint8_t *>(file.constData()),
                                          size_t(file.size()));
    orcus::zip_archive zip(&stream);
    zip.load();
    QHash<QByteArray, QByteArray> replaced;
    for (const ZipPackage::Entry &e : package.entries()) {
        if (!e.name.endsWith(".rels"))
            continue;
        const ZipEntry part = zipEntry(zip, e.name);
        const QByteArray rewritten = relativeTargets(part.bytes(), e.name);
        if (!rewritten.isEmpty())
            replaced.insert(e.name, rewritten);
    }
    return replaced.isEmpty() ? QByteArray() : package.withReplaced(file, replaced);
}

// The cells of a sheet's XML whose value is a <v> element: reference ("C2"), type (the t
// attribute, "n" when there is none) and the value's text. A plain scan of the bytes, like
// forEachInlineString's.
template <typename Put> void forEachValueCell(const QByteArray &xml, Put put)
{
    qsizetype pos = 0;
    while ((pos = xml.indexOf("<v>", pos)) >= 0) {
        const qsizetype open = xml.lastIndexOf("<c ", pos);
        const qsizetype valueEnd = xml.indexOf("</v>", pos);
        if (open < 0 || valueEnd < 0)
            return;
        const qsizetype tagEnd = xml.indexOf('>', open);
        const QByteArray tag = xml.mid(open, tagEnd - open);
        auto attribute = [&](const char *name) {
            const QByteArray key = QByteArray(" ") + name + "=\"";
            const qsizetype at = tag.indexOf(key);
            if (at < 0)
                return QByteArray();
            const qsizetype start = at + key.size();
            return tag.mid(start, tag.indexOf('"', start) - start);
        };
        const QByteArray type = attribute("t");
        put(attribute("r"), type.isEmpty() ? QByteArray("n") : type,
            xml.mid(pos + 3, valueEnd - pos - 3));
        pos = valueEnd + 4;
    }
}

// liborcus 0.17 skips inline strings (t="inlineStr"), which writers that stream a sheet
// (our own export and openpyxl among them) use for every text cell. They are read here from
// the sheet's XML and put over the cells liborcus left empty. Then every cell the XML gives a
// value is looked for: a sheet with a value liborcus did not deliver is marked as not to be
// imported, naming the first such cell, rather than let a price be read as empty.
void finishXlsx(const QByteArray &file, QList<RawSheet> &sheets, const SharedStrings &strings,
                CellLimits &limits)
{
    if (!file.contains("worksheets/"))
        return;
    orcus::zip_archive_stream_blob stream(reinterpret_cast<const uint8_t *>(file.constData()),
                                          size_t(file.size()));
    orcus::zip_archive zip(&stream);
    zip.load();
    // The workbook part from the package's relationships, its sheets' parts from its own.
    QByteArray workbook = "xl/workbook.xml";
    {
        const ZipEntry part = zipEntry(zip, "_rels/.rels");
        QXmlStreamReader rels(part.bytes());
        while (!rels.atEnd()) {
            rels.readNext();
            if (rels.isStartElement() && rels.name() == QLatin1String("Relationship")
                && rels.attributes().value(QLatin1String("Type")).endsWith(QLatin1String("/officeDocument")))
                workbook = resolvePart({}, rels.attributes().value(QLatin1String("Target")).toUtf8());
        }
    }
    const QByteArray folder = workbook.left(workbook.lastIndexOf('/') + 1);
    const QByteArray relsName = folder + "_rels/" + workbook.mid(folder.size()) + ".rels";
    QHash<QString, QByteArray> targets;
    {
        const ZipEntry part = zipEntry(zip, relsName);
        QXmlStreamReader rels(part.bytes());
        while (!rels.atEnd()) {
            rels.readNext();
            if (rels.isStartElement() && rels.name() == QLatin1String("Relationship"))
                targets.insert(rels.attributes().value(QLatin1String("Id")).toString(),
                               resolvePart(folder, rels.attributes().value(QLatin1String("Target")).toUtf8()));
        }
    }
    QList<QByteArray> parts;
    {
        const ZipEntry part = zipEntry(zip, workbook);
        QXmlStreamReader book(part.bytes());
        while (!book.atEnd()) {
            book.readNext();
            if (book.isStartElement() && book.name() == QLatin1String("sheet")) {
                for (const QXmlStreamAttribute &a : book.attributes())
                    if (a.name() == QLatin1String("id"))
                        parts << targets.value(a.value().toString());
            }
        }
    }
    References refs;
    for (int i = 0; i < parts.size() && i < sheets.size(); ++i) {
        RawSheet &raw = sheets[i];
        const ZipEntry entry = zipEntry(zip, parts.at(i));
        const QByteArray xml = entry.bytes();
        Sheet sheet(raw, strings, limits);
        auto at = [&](const QByteArray &ref) {
            return refs.resolve_address(std::string_view(ref.constData(), size_t(ref.size())));
        };
        forEachInlineString(xml, [&](const QByteArray &ref, const QString &text) {
            const auto a = at(ref);
            sheet.put(a.row, a.column, text);
        });
        forEachValueCell(xml, [&](const QByteArray &ref, const QByteArray &type, const QByteArray &value) {
            if (!raw.problem.isEmpty() || ref.isEmpty() || type == "e" || value.trimmed().isEmpty())
                return; // an error value (#N/A) is no value to read
            if (type == "s" && strings.at(value.trimmed().toULongLong()).isEmpty())
                return; // an empty shared string
            const auto a = at(ref);
            const bool read = a.row < raw.rows.size() && a.column < raw.rows.at(a.row).size()
                              && !raw.rows.at(a.row).at(a.column).isEmpty();
            if (read)
                return;
            raw.problem = QStringLiteral("工作表“%1”第%2行%3列的值（%4）没有读出来，为免把价格等数字当成空白导入，"
                                         "这个工作表不能导入。请用电子表格程序打开后另存为 .xlsx 再导入。")
                              .arg(raw.name)
                              .arg(a.row + 1)
                              .arg(Spreadsheet::columnName(int(a.column)),
                                   xmlText(value.left(40)));
            raw.problemRow = int(a.row);
            raw.problemColumn = int(a.column);
        });
    }
}

} // namespace

bool readOrcus(const QString &fileName, OrcusFormat format, QList<RawSheet> *sheets,
               QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.exists() ? QStringLiteral("无法打开文件（没有读取权限或文件正被占用）：%1").arg(fileName)
                                   : QStringLiteral("文件不存在：%1").arg(fileName);
        return false;
    }
    if (file.size() > SpreadsheetLimits::MaxFileBytes) {
        if (error)
            *error = QStringLiteral("文件太大（%1 MB），最多能读取 %2 MB 的文件，请分成几个文件导入：%3")
                         .arg(file.size() >> 20)
                         .arg(SpreadsheetLimits::MaxFileBytes >> 20)
                         .arg(fileName);
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    return readOrcusData(bytes, fileName, format, sheets, error);
}

bool readOrcusData(const QByteArray &bytes, const QString &fileName, OrcusFormat format,
                   QList<RawSheet> *sheets, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (bytes.size() > SpreadsheetLimits::MaxFileBytes)
        return fail(QStringLiteral("文件太大（%1 MB），最多能读取 %2 MB 的文件，请分成几个文件导入：%3")
                        .arg(bytes.size() >> 20)
                        .arg(SpreadsheetLimits::MaxFileBytes >> 20)
                        .arg(fileName));
    // A zip's sizes are checked before anything is unpacked; a workbook with absolute
    // relationship targets is read from a copy with relative ones.
    QByteArray rewritten;
    if (format != OrcusFormat::Csv) {
        ZipPackage package;
        if (!package.read(bytes, fileName, error))
            return false;
        if (format == OrcusFormat::Xlsx) {
            try {
                rewritten = withRelativeTargets(bytes, package);
            } catch (const std::exception &e) {
                qCWarning(lcApp) << "spreadsheet" << fileName << e.what();
                return fail(QStringLiteral("%1 不是有效的电子表格文件（压缩包已损坏）。").arg(fileName));
            }
        }
    }
    const QByteArray &file = rewritten.isEmpty() ? bytes : rewritten;
    QList<RawSheet> out;
    CellLimits limits;
    try {
        Factory factory(out, limits,
                        format == OrcusFormat::Csv ? QFileInfo(fileName).completeBaseName() : QString());
        switch (format) {
        case OrcusFormat::Xlsx: {
            orcus::orcus_xlsx filter(&factory);
            filter.read_stream(std::string_view(file.constData(), size_t(file.size())));
            factory.finalize();
            finishXlsx(file, out, factory.strings(), limits);
            break;
        }
        case OrcusFormat::Ods: {
            orcus::orcus_ods filter(&factory);
            filter.read_stream(std::string_view(file.constData(), size_t(file.size())));
            break;
        }
        case OrcusFormat::Csv: {
            const std::string text = csvAsUtf8(file);
            orcus::orcus_csv filter(&factory);
            filter.read_stream(text);
            break;
        }
        }
        // liborcus calls finalize itself for some formats only.
        factory.finalize();
    } catch (const std::exception &e) {
        if (limits.exceeded())
            return fail(QStringLiteral("%1 不能导入：%2").arg(fileName, limits.error()));
        // The library's own words go to the log; the operator reads what to do.
        qCWarning(lcApp) << "spreadsheet" << fileName << e.what();
        return fail(QStringLiteral("%1 不是有效的电子表格文件，或已损坏，请用电子表格程序打开后另存为 .xlsx 再导入。").arg(fileName));
    }
    if (limits.exceeded())
        return fail(QStringLiteral("%1 不能导入：%2").arg(fileName, limits.error()));
    // liborcus reads a file that is no workbook at all as one without sheets.
    if (out.isEmpty())
        return fail(QStringLiteral("%1 不是有效的电子表格文件。").arg(fileName));
    *sheets = std::move(out);
    return true;
}

} // namespace SpreadsheetReaders
