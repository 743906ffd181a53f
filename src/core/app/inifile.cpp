#include "inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

IniFile::IniFile(QString path) : m_path(std::move(path))
{
    if (!m_path.isEmpty())
        load();
}

bool IniFile::exists() const
{
    return QFile::exists(m_path);
}

namespace {

// GB18030 comes from ICU; without it a non-UTF-8 file is still read (its bytes as Latin-1, so
// untouched lines survive) and our values go in as UTF-8.
bool haveGb18030()
{
    static const bool have = QStringDecoder("GB18030").isValid();
    return have;
}

} // namespace

QString IniFile::decode(const QByteArray &bytes) const
{
    if (m_encoding == Encoding::Utf8)
        return QString::fromUtf8(bytes);
    if (!haveGb18030())
        return QString::fromLatin1(bytes);
    // Decoded with a line end after it ('\n' is never part of a GB18030 character): a character
    // cut at the end of the line then reads as a replacement character, as one cut inside it
    // does, instead of vanishing, so a line reads the same whatever line end a save gives it.
    QStringDecoder d("GB18030");
    QString text = d.decode(bytes + '\n');
    text.chop(1);
    return text;
}

QByteArray IniFile::encode(const QString &text) const
{
    if (m_encoding == Encoding::Gb18030 && haveGb18030()) {
        QStringEncoder e("GB18030");
        return e.encode(text);
    }
    return text.toUtf8();
}

QString IniFile::tooLargeMessage() const
{
    return QStringLiteral("配置文件 %1 过大（超过 1 MB），已使用默认设置。")
        .arg(QFileInfo(m_path).fileName());
}

bool IniFile::load()
{
    m_sections.clear();
    m_encoding = Encoding::Utf8;
    m_bom = false;
    m_tooLarge = false;
    m_lineEnd = "\r\n";
    QFile f(m_path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (f.size() > MaxFileBytes) {
        m_tooLarge = true;
        return false;
    }
    return loadData(f.read(MaxFileBytes + 1)); // one more: a file that grew while we looked
}

bool IniFile::loadData(QByteArray data)
{
    m_sections.clear();
    m_encoding = Encoding::Utf8;
    m_bom = false;
    m_tooLarge = false;
    m_lineEnd = "\r\n";
    if (data.size() > MaxFileBytes) {
        m_tooLarge = true;
        return false;
    }
    if (data.startsWith("\xEF\xBB\xBF")) {
        data.remove(0, 3);
        m_bom = true;
    }
    {
        // decode() converts only when its result becomes a QString. Stateless: a file that
        // ends inside a character ("; 注" cut after its first GB18030 byte, which is also a
        // UTF-8 lead byte) is not valid UTF-8 either.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString probe = utf8.decode(data);
        if (utf8.hasError())
            m_encoding = Encoding::Gb18030;
    }
    const qsizetype firstEnd = data.indexOf('\n');
    if (firstEnd >= 0 && (firstEnd == 0 || data.at(firstEnd - 1) != '\r'))
        m_lineEnd = "\n";
    m_sections.append(Section{});
    // Split on bytes: '\n' never occurs inside a GB18030 character.
    for (QByteArray raw : data.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = decode(raw);
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))
            && !t.mid(1, t.size() - 2).trimmed().isEmpty()) {
            m_sections.append(Section{t.mid(1, t.size() - 2).trimmed(), {}, raw});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const bool comment = t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
        if (eq > 0 && !comment && !line.left(eq).trimmed().isEmpty()) {
            m_sections.last().lines.append(Line{line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), raw});
        } else {
            m_sections.last().lines.append(Line{QString(), line, raw});
        }
    }
    // Drop trailing blank lines so that repeated saves do not grow the file. Blank by its bytes:
    // a damaged character (a lone GB18030 lead byte) decodes to nothing but is not blank.
    for (Section &s : m_sections) {
        while (!s.lines.isEmpty() && s.lines.last().key.isEmpty()
               && s.lines.last().raw.trimmed().isEmpty())
            s.lines.removeLast();
    }
    if (m_sections.first().lines.isEmpty())
        m_sections.removeFirst();
    return true;
}

bool IniFile::save(QString *error) const
{
    if (m_tooLarge) {
        // What we refused to read we must not replace with the little we know.
        if (error)
            *error = tooLargeMessage();
        return false;
    }
    const QByteArray out = toBytes();
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

QByteArray IniFile::toBytes() const
{
    QByteArray out;
    if (m_bom)
        out += "\xEF\xBB\xBF";
    for (const Section &s : m_sections) {
        if (!s.rawHeader.isNull())
            out += s.rawHeader + m_lineEnd;
        else if (!s.name.isEmpty())
            out += '[' + encode(s.name) + ']' + m_lineEnd;
        for (const Line &l : s.lines) {
            if (!l.raw.isNull())
                out += l.raw;
            else if (l.key.isEmpty())
                out += encode(l.text);
            else
                out += encode(l.key) + '=' + encode(l.text);
            out += m_lineEnd;
        }
        out += m_lineEnd;
    }
    return out;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    for (Section &s : m_sections) {
        if (!s.name.isEmpty() && s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    return const_cast<IniFile *>(this)->findSection(name);
}

const IniFile::Line *IniFile::findLine(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    for (const Line &l : s->lines) {
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0)
            return &l;
    }
    return nullptr;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return findLine(section, key) != nullptr;
}

QString IniFile::value(const QString &section, const QString &key, const QString &def) const
{
    const Line *l = findLine(section, key);
    return l ? l->text : def;
}

int IniFile::intValue(const QString &section, const QString &key, int def) const
{
    const Line *l = findLine(section, key);
    if (!l)
        return def;
    bool ok = false;
    const int v = l->text.toInt(&ok);
    return ok ? v : def;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        m_sections.append(Section{section, {}, QByteArray()});
        s = &m_sections.last();
    }
    for (Line &l : s->lines) {
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0) {
            if (l.text != value || l.raw.isNull()) {
                l.text = value;
                l.raw = QByteArray(); // written again, in the file's encoding
            }
            return;
        }
    }
    s->lines.append(Line{key, value, QByteArray()});
}

void IniFile::setValue(const QString &section, const QString &key, int value)
{
    setValue(section, key, QString::number(value));
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    if (Section *s = findSection(section)) {
        s->lines.removeIf([&](const Line &l) {
            return !l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0;
        });
    }
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Section &s : m_sections) {
        if (!s.name.isEmpty())
            out << s.name;
    }
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    if (const Section *s = findSection(section)) {
        for (const Line &l : s->lines) {
            if (!l.key.isEmpty())
                out << l.key;
        }
    }
    return out;
}

bool IniFile::writeOne(const QString &path, const QString &section, const QString &key,
                       const QString &value, QString *error)
{
    IniFile ini(path);
    if (ini.tooLarge()) {
        if (error)
            *error = ini.tooLargeMessage();
        return false;
    }
    ini.setValue(section, key, value);
    return ini.save(error);
}
