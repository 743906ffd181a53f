#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// The entries of a zip file (.xlsx, .ods) as its central directory lists them, read before
// anything is unpacked: each entry's unpacked size is what an unpacker allocates for it, so
// checking the sizes against SpreadsheetLimits bounds what reading the workbook can take.
class ZipPackage
{
public:
    struct Entry
    {
        QByteArray name;
        quint16 method = 0; // 0 stored, 8 deflated
        quint32 crc = 0;
        quint32 packedSize = 0;
        quint32 size = 0;     // unpacked
        qint64 dataOffset = 0; // where its packed bytes start in the file
    };

    // Reads the directory of `file`. False with a message naming `fileName` when it is no zip
    // this program reads (damaged, ZIP64, an entry outside the file) or unpacks past a limit.
    bool read(const QByteArray &file, const QString &fileName, QString *error);
    const QList<Entry> &entries() const { return m_entries; }

    // The same zip with the content of the entries named in `replaced` changed (stored
    // uncompressed); the other entries' packed bytes are copied as they are.
    QByteArray withReplaced(const QByteArray &file,
                            const QHash<QByteArray, QByteArray> &replaced) const;

private:
    QList<Entry> m_entries;
};
