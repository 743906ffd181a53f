/*
 * Reads the central directory of a zip file into entries, checking each entry's unpacked size
 * against SpreadsheetLimits before anything is unpacked, and builds a copy of the zip with chosen
 * entries' content replaced. withReplaced works from the entries the last read left, so it must be
 * given the same file bytes, whose packed data it copies from each entry's dataOffset. The small
 * helpers read and write the little-endian fields of the zip records, and crc32 gives the checksum
 * a replaced entry's headers need.
 */
#include "zippackage.h"

#include "spreadsheet.h"

#include <QtEndian>

#include <array>

namespace {

constexpr quint32 LocalSignature = 0x04034b50;
constexpr quint32 CentralSignature = 0x02014b50;
constexpr quint32 EndSignature = 0x06054b50;
constexpr int LocalHeaderSize = 30;
constexpr int CentralHeaderSize = 46;
constexpr int EndSize = 22;

// Reads two bytes at `at` unchecked; each caller first makes sure the whole record lies inside the
// file.
quint16 u16(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 u32(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// The CRC-32 zip headers store (reflected polynomial 0xEDB88320), with its byte table built once,
// on the first call.
quint32 crc32(const QByteArray &data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Starts from all ones and inverts the result; empty data gives 0.
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data)
        crc = table[(crc ^ quint8(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

} // namespace

bool ZipPackage::read(const QByteArray &file, const QString &fileName, QString *error)
{
    using namespace SpreadsheetLimits;
    // Cleared first, so a failed read never leaves an earlier file's entries behind.
    m_entries.clear();
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        m_entries.clear();
        return false;
    };
    const QString damaged = QStringLiteral("%1 不是有效的电子表格文件（压缩包已损坏）。").arg(fileName);
    // The end record is the last one in the file, as unpackers look for it.
    const qint64 end = file.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // The end record is 22 bytes, and the entry count at +10 and the directory offset at +16 lie
    // within them.
    if (end < 0 || end + EndSize > file.size())
        return fail(damaged);
    const quint16 count = u16(file, end + 10);
    const quint32 directory = u32(file, end + 16);
    // These all-ones values are what a ZIP64 archive writes in place of fields kept in its own
    // record.
    if (count == 0xFFFF || directory == 0xFFFFFFFFu)
        return fail(QStringLiteral("%1 是 ZIP64 格式的压缩包，不能读取，请用电子表格程序另存为 .xlsx 后再导入。").arg(fileName));
    qint64 unpacked = 0;
    // Every record the directory holds, however many the end record claims: an unpacker may
    // go on while the signatures do.
    for (qint64 at = directory; at + CentralHeaderSize <= file.size() && u32(file, at) == CentralSignature;) {
        Entry e;
        e.method = u16(file, at + 10);
        e.crc = u32(file, at + 16);
        e.packedSize = u32(file, at + 20);
        e.size = u32(file, at + 24);
        const quint16 nameSize = u16(file, at + 28);
        const quint16 extraSize = u16(file, at + 30);
        const quint16 commentSize = u16(file, at + 32);
        const quint32 local = u32(file, at + 42);
        if (at + CentralHeaderSize + nameSize > file.size())
            return fail(damaged);
        e.name = file.mid(at + CentralHeaderSize, nameSize);
        // The data follows the local header's own name and extra fields (lengths at +26 and +28),
        // which may differ from the central record's.
        if (qint64(local) + LocalHeaderSize > file.size() || u32(file, local) != LocalSignature)
            return fail(damaged);
        e.dataOffset = qint64(local) + LocalHeaderSize + u16(file, local + 26) + u16(file, local + 28);
        if (e.dataOffset + qint64(e.packedSize) > file.size())
            return fail(damaged);
        // A stored entry is its packed bytes; a deflated one unpacks into `size` bytes.
        const qint64 size = e.method == 0 ? e.packedSize : e.size;
        // For example, a size of 96 MB plus one byte is refused and reported as "96 MB", since the
        // shift drops the remainder.
        if (size > MaxPartBytes)
            return fail(QStringLiteral("%1 中的“%2”解压后有 %3 MB，超过能读取的 %4 MB，不能导入。")
                            .arg(fileName, QString::fromUtf8(e.name))
                            .arg(size >> 20)
                            .arg(MaxPartBytes >> 20));
        // Checks the sum too: three parts of 90 MB each pass alone, but the third brings 270 MB
        // past the 256 MB limit.
        unpacked += size;
        if (unpacked > MaxUnpackedBytes)
            return fail(QStringLiteral("%1 解压后超过 %2 MB，不能导入，请分成几个文件导入。")
                            .arg(fileName)
                            .arg(MaxUnpackedBytes >> 20));
        m_entries << e;
        // The next record follows this one's name, extra and comment fields.
        at += CentralHeaderSize + nameSize + extraSize + commentSize;
    }
    // A directory offset that leads to no central header at all means a damaged file.
    if (m_entries.isEmpty())
        return fail(damaged);
    return true;
}

// Writes each entry's local header and data in directory order while collecting the central
// records in a second buffer, then appends it and the end record.
QByteArray ZipPackage::withReplaced(const QByteArray &file,
                                    const QHash<QByteArray, QByteArray> &replaced) const
{
    QByteArray out;
    QByteArray directory;
    for (const Entry &e : m_entries) {
        const auto found = replaced.constFind(e.name);
        const bool changed = found != replaced.cend();
        const QByteArray data = changed ? found.value() : file.mid(e.dataOffset, e.packedSize);
        // A replaced entry is stored uncompressed, so both of its sizes are the new data's size.
        const quint16 method = changed ? 0 : e.method;
        const quint32 crc = changed ? crc32(data) : e.crc;
        const quint32 size = changed ? quint32(data.size()) : e.size;
        // Where this entry's local header begins in the output; its central record points here.
        const quint32 offset = quint32(out.size());
        // The fields local and central headers share, in the same order.
        auto common = [&](QByteArray &b) {
            put16(b, 20); // version needed: 2.0
            put16(b, 0);  // flags: sizes are in the header
            put16(b, method);
            put16(b, 0); // time
            put16(b, 0x21); // date: 1980-01-01
            put32(b, crc);
            put32(b, quint32(data.size()));
            put32(b, size);
            put16(b, quint16(e.name.size()));
            put16(b, 0); // extra
        };
        put32(out, LocalSignature);
        common(out);
        out += e.name;
        out += data;
        put32(directory, CentralSignature);
        // A central record adds "made by" before the shared fields and its own fields and the
        // local header's offset after them.
        put16(directory, 20); // made by
        common(directory);
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += e.name;
    }
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    // End record: disk numbers 0, the entry count for this disk and in total, the directory's size
    // and offset, and an empty comment.
    put32(out, EndSignature);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(m_entries.size()));
    put16(out, quint16(m_entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}
