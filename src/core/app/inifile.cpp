#include "inifile.h"

#include <QFile>
#include <QSaveFile>

IniFile::IniFile(QString path) : m_path(std::move(path))
{
    if (!m_path.isEmpty())
        load();
}

bool IniFile::exists() const
{
    return QFile::exists(m_path);
}

bool IniFile::load()
{
    m_sections.clear();
    QFile f(m_path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = f.readAll();
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const QString text = QString::fromUtf8(data);
    m_sections.append(Section{});
    for (QString raw : text.split(QLatin1Char('\n'))) {
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        const QString t = raw.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))
            && !t.mid(1, t.size() - 2).trimmed().isEmpty()) {
            m_sections.append(Section{t.mid(1, t.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = raw.indexOf(QLatin1Char('='));
        const bool comment = t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
        if (eq > 0 && !comment && !raw.left(eq).trimmed().isEmpty()) {
            m_sections.last().lines.append(Line{raw.left(eq).trimmed(), raw.mid(eq + 1).trimmed()});
        } else {
            m_sections.last().lines.append(Line{QString(), raw});
        }
    }
    // Drop trailing blank lines so that repeated saves do not grow the file.
    for (Section &s : m_sections) {
        while (!s.lines.isEmpty() && s.lines.last().key.isEmpty()
               && s.lines.last().text.trimmed().isEmpty())
            s.lines.removeLast();
    }
    if (m_sections.first().lines.isEmpty())
        m_sections.removeFirst();
    return true;
}

bool IniFile::save(QString *error) const
{
    QByteArray out;
    for (const Section &s : m_sections) {
        if (!s.name.isEmpty())
            out += '[' + s.name.toUtf8() + "]\r\n";
        for (const Line &l : s.lines) {
            if (l.key.isEmpty())
                out += l.text.toUtf8() + "\r\n";
            else
                out += l.key.toUtf8() + '=' + l.text.toUtf8() + "\r\n";
        }
        out += "\r\n";
    }
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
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
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    for (Line &l : s->lines) {
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0) {
            l.text = value;
            return;
        }
    }
    s->lines.append(Line{key, value});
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
    ini.setValue(section, key, value);
    return ini.save(error);
}
