#pragma once

#include <QList>
#include <QString>

// A Windows-style INI file of our own: sections and keys match without regard to case,
// sections and lines we do not know are kept as they were, and saving writes a temporary
// file that replaces the old one in one step. Reading never fails: a missing, empty or
// damaged file simply yields fewer values, and callers apply their defaults.
class IniFile
{
public:
    explicit IniFile(QString path = {});

    const QString &path() const { return m_path; }
    bool exists() const;
    // Reloads from disk; returns false only when an existing file could not be opened.
    bool load();
    bool save(QString *error = nullptr) const;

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
    };
    struct Section
    {
        QString name; // empty for lines before the first section header
        QList<Line> lines;
    };

    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;
    const Line *findLine(const QString &section, const QString &key) const;

    QString m_path;
    QList<Section> m_sections;
};
