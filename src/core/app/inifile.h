#pragma once

#include <QList>
#include <QString>

#include <QByteArray>

// A Windows-style INI file of our own: sections and keys match without regard to case,
// sections and lines we do not know are kept as they were, and saving writes a temporary
// file that replaces the old one in one step. Reading never fails: a missing, empty or
// damaged file simply yields fewer values, and callers apply their defaults.
//
// Encoding: a file that is valid UTF-8 is read and written as UTF-8. Any other file is taken
// to be in the Chinese system code page and read as GB18030 (a superset of GBK); what we write
// into it is encoded in GB18030 too, so the file keeps one encoding. Lines we did not change
// are written back byte for byte, whatever their encoding.
//
// Size: a file over MaxFileBytes is not read at all (a runaway line would stall the start);
// it yields defaults, tooLarge() tells the caller, and save() refuses to replace it.
class IniFile
{
public:
    static constexpr qint64 MaxFileBytes = 1024 * 1024;
    enum class Encoding { Utf8, Gb18030 };

    explicit IniFile(QString path = {});

    const QString &path() const { return m_path; }
    bool exists() const;
    // Reloads from disk; returns false when an existing file could not be opened or was too
    // large to read.
    bool load();
    // Reads a file's bytes as load() does (size limit, encoding, lines); returns false when
    // they were too large to read.
    bool loadData(QByteArray data);
    bool save(QString *error = nullptr) const;
    // The bytes save() writes.
    QByteArray toBytes() const;

    bool tooLarge() const { return m_tooLarge; }
    Encoding encoding() const { return m_encoding; }
    // "配置文件 SysSet.ini 过大（超过 1 MB），已使用默认设置。" for this file's name.
    QString tooLargeMessage() const;

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &def = {}) const;
    // An integer value; `def` when the key is missing or does not hold a number.
    int intValue(const QString &section, const QString &key, int def) const;
    // Sets a value, appending the section and key in the order of the calls when missing.
    void setValue(const QString &section, const QString &key, const QString &value);
    void setValue(const QString &section, const QString &key, int value);
    void removeKey(const QString &section, const QString &key);
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Loads, sets one value and saves: the way the program writes single keys while running.
    static bool writeOne(const QString &path, const QString &section, const QString &key,
                         const QString &value, QString *error = nullptr);

private:
    struct Line
    {
        QString key;  // empty for a line that is not a key (comment, blank, unreadable)
        QString text; // the value for a key line, the whole line otherwise
        QByteArray raw; // the bytes as read (without the line end); null for a changed line
    };
    struct Section
    {
        QString name; // empty for lines before the first section header
        QList<Line> lines;
        QByteArray rawHeader; // the header line as read; null for a new section
    };

    QString decode(const QByteArray &bytes) const;
    QByteArray encode(const QString &text) const;

    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;
    const Line *findLine(const QString &section, const QString &key) const;

    QString m_path;
    QList<Section> m_sections;
    Encoding m_encoding = Encoding::Utf8;
    bool m_bom = false;
    bool m_tooLarge = false;
    QByteArray m_lineEnd = "\r\n";
};
