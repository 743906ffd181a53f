// The one file that knows liborcus. It implements liborcus' import interfaces itself (the
// library's own spreadsheet model pulls in ixion and boost for nothing we need): every cell
// arrives as text, number, boolean, date or shared string and is kept as text.
#include "spreadsheet.h"
#include "spreadsheetreaders.h"

#include <QFile>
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

class SharedStrings final : public iface::import_shared_strings
{
public:
    const QString &at(size_t i) const
    {
        static const QString none;
        return i < m_strings.size() ? m_strings[i] : none;
    }
    size_t append(std::string_view s) override
    {
        m_strings.push_back(fromUtf8(s));
        return m_strings.size() - 1;
    }
    size_t add(std::string_view s) override
    {
        const auto found = m_index.find(std::string(s));
        if (found != m_index.end())
            return found->second;
        const size_t i = append(s);
        m_index.emplace(std::string(s), i);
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
    void append_segment(std::string_view s) override { m_segments.append(s); }
    size_t commit_segments() override
    {
        const size_t i = append(m_segments);
        m_segments.clear();
        return i;
    }

private:
    std::vector<QString> m_strings;
    std::unordered_map<std::string, size_t> m_index;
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

class Sheet final : public iface::import_sheet
{
public:
    Sheet(RawSheet &raw, const SharedStrings &strings) : m_raw(raw), m_strings(strings) {}

    void put(row_t row, col_t col, const QString &text)
    {
        if (row < 0 || col < 0)
            return;
        while (m_raw.rows.size() <= row)
            m_raw.rows.append(QStringList());
        QStringList &r = m_raw.rows[row];
        while (r.size() <= col)
            r.append(QString());
        r[col] = text;
    }

    iface::import_formula *get_formula() override { return &m_formula; }
    void set_auto(row_t row, col_t col, std::string_view s) override { put(row, col, fromUtf8(s)); }
    void set_string(row_t row, col_t col, orcus::spreadsheet::string_id_t id) override
    {
        put(row, col, m_strings.at(id));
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
        const QString text = srcRow < m_raw.rows.size() && srcCol < m_raw.rows[srcRow].size()
                                 ? m_raw.rows[srcRow][srcCol]
                                 : QString();
        for (row_t r = 1; r <= rangeSize; ++r)
            put(srcRow + r, srcCol, text);
    }
    orcus::spreadsheet::range_size_t get_sheet_size() const override
    {
        return {1048576, 16384};
    }

private:
    RawSheet &m_raw;
    const SharedStrings &m_strings;
    Formula m_formula{*this};
};

void Formula::commit()
{
    m_sheet.put(m_row, m_col, m_text);
}

class Factory final : public iface::import_factory
{
public:
    explicit Factory(QList<RawSheet> &out) : m_out(out) {}

    iface::import_shared_strings *get_shared_strings() override { return &m_strings; }
    iface::import_reference_resolver *get_reference_resolver(
        orcus::spreadsheet::formula_ref_context_t) override
    {
        return &m_references;
    }
    iface::import_sheet *append_sheet(orcus::spreadsheet::sheet_t, std::string_view name) override
    {
        m_out.append(RawSheet{fromUtf8(name), {}});
        // QList may move its elements as it grows: the sheets point into their own storage
        // until finalize copies them out.
        m_raws.push_back(std::make_unique<RawSheet>());
        m_raws.back()->name = fromUtf8(name);
        m_sheets.push_back(std::make_unique<Sheet>(*m_raws.back(), m_strings));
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
    SharedStrings m_strings;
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

QByteArray zipEntry(const orcus::zip_archive &zip, const QString &name)
{
    std::vector<unsigned char> buf;
    const QByteArray n = name.toUtf8();
    if (!zip.read_file_entry(std::string_view(n.constData(), size_t(n.size())), buf))
        return {};
    return QByteArray(reinterpret_cast<const char *>(buf.data()), qsizetype(buf.size()));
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

// liborcus 0.17 skips inline strings (t="inlineStr"), which writers that stream a sheet
// (our own export among them) use for every text cell. They are read here from the sheet's
// XML and put over the cells liborcus left empty.
void addInlineStrings(const QByteArray &file, QList<RawSheet> &sheets)
{
    if (!file.contains("worksheets/"))
        return;
    orcus::zip_archive_stream_blob stream(reinterpret_cast<const uint8_t *>(file.constData()),
                                          size_t(file.size()));
    orcus::zip_archive zip(&stream);
    zip.load();
    // Sheet order and names from the workbook, their parts from its relationships.
    QHash<QString, QString> targets;
    QXmlStreamReader rels(zipEntry(zip, QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == QLatin1String("Relationship")) {
            QString target = rels.attributes().value(QLatin1String("Target")).toString();
            target = target.startsWith(QLatin1Char('/')) ? target.mid(1)
                                                         : QStringLiteral("xl/") + target;
            targets.insert(rels.attributes().value(QLatin1String("Id")).toString(), target);
        }
    }
    QStringList parts;
    QXmlStreamReader book(zipEntry(zip, QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd()) {
        book.readNext();
        if (book.isStartElement() && book.name() == QLatin1String("sheet")) {
            for (const QXmlStreamAttribute &a : book.attributes())
                if (a.name() == QLatin1String("id"))
                    parts << targets.value(a.value().toString());
        }
    }
    References refs;
    const SharedStrings noStrings;
    for (int i = 0; i < parts.size() && i < sheets.size(); ++i) {
        const QByteArray xml = zipEntry(zip, parts.at(i));
        Sheet sheet(sheets[i], noStrings);
        forEachInlineString(xml, [&](const QByteArray &ref, const QString &text) {
            const auto at = refs.resolve_address(std::string_view(ref.constData(), size_t(ref.size())));
            sheet.put(at.row, at.column, text);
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
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    return readOrcusData(bytes, fileName, format, sheets, error);
}

bool readOrcusData(const QByteArray &bytes, const QString &fileName, OrcusFormat format,
                   QList<RawSheet> *sheets, QString *error)
{
    QList<RawSheet> out;
    try {
        Factory factory(out);
        switch (format) {
        case OrcusFormat::Xlsx: {
            orcus::orcus_xlsx filter(&factory);
            filter.read_stream(std::string_view(bytes.constData(), size_t(bytes.size())));
            factory.finalize();
            addInlineStrings(bytes, out);
            break;
        }
        case OrcusFormat::Ods: {
            orcus::orcus_ods filter(&factory);
            filter.read_stream(std::string_view(bytes.constData(), size_t(bytes.size())));
            break;
        }
        case OrcusFormat::Csv: {
            const std::string text = csvAsUtf8(bytes);
            orcus::orcus_csv filter(&factory);
            filter.read_stream(text);
            break;
        }
        }
        // liborcus calls finalize itself for some formats only.
        factory.finalize();
    } catch (const std::exception &e) {
        if (error)
            *error = QStringLiteral("%1 不是有效的电子表格文件（%2）。")
                         .arg(fileName, QString::fromUtf8(e.what()));
        return false;
    }
    // liborcus reads a file that is no workbook at all as one without sheets.
    if (out.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 不是有效的电子表格文件。").arg(fileName);
        return false;
    }
    *sheets = std::move(out);
    return true;
}

} // namespace SpreadsheetReaders
