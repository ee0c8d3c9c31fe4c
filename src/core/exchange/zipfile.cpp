#include "core/exchange/zipfile.h"

#include <QtEndian>

#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 localSignature = 0x04034b50;
constexpr quint32 centralSignature = 0x02014b50;
constexpr quint32 endSignature = 0x06054b50;
constexpr quint16 methodStored = 0;
constexpr quint16 methodDeflate = 8;
constexpr quint16 flagEncrypted = 0x0001;
constexpr quint16 flagUtf8 = 0x0800;
// 1980-01-01 00:00 in DOS date and time: the entries carry no time of their own.
constexpr quint16 dosTime = 0;
constexpr quint16 dosDate = (0 << 9) | (1 << 5) | 1;

void put16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, quint16(v & 0xffff));
    put16(out, quint16(v >> 16));
}

quint16 get16(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 get32(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint32 crcOf(const QByteArray &data)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    qint64 done = 0;
    while (done < data.size()) {
        const uInt chunk = uInt(qMin<qint64>(data.size() - done, 1 << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data.constData() + done), chunk);
        done += chunk;
    }
    return quint32(crc);
}

// Raw deflate (no zlib header), as zip stores it. Empty on failure.
QByteArray deflateRaw(const QByteArray &data, bool *ok)
{
    z_stream zs{};
    *ok = false;
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return {};
    QByteArray out;
    out.resize(qsizetype(deflateBound(&zs, uLong(data.size()))));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    *ok = rc == Z_STREAM_END;
    return out;
}

} // namespace

void ZipWriter::add(const QString &name, const QByteArray &data)
{
    Entry e;
    e.name = name.toUtf8();
    e.crc = crcOf(data);
    e.size = quint32(data.size());
    bool ok = false;
    const QByteArray packed = deflateRaw(data, &ok);
    if (ok && packed.size() < data.size()) {
        e.stored = packed;
        e.method = methodDeflate;
    } else {
        e.stored = data;
        e.method = methodStored;
    }
    m_entries.append(e);
}

QByteArray ZipWriter::finish() const
{
    QByteArray out;
    QList<quint32> offsets;
    for (const Entry &e : m_entries) {
        offsets.append(quint32(out.size()));
        put32(out, localSignature);
        put16(out, 20); // version needed: deflate
        put16(out, flagUtf8);
        put16(out, e.method);
        put16(out, dosTime);
        put16(out, dosDate);
        put32(out, e.crc);
        put32(out, quint32(e.stored.size()));
        put32(out, e.size);
        put16(out, quint16(e.name.size()));
        put16(out, 0);
        out.append(e.name);
        out.append(e.stored);
    }
    const quint32 directoryAt = quint32(out.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries[i];
        put32(out, centralSignature);
        put16(out, 0x0314); // made by: Unix, 2.0
        put16(out, 20);
        put16(out, flagUtf8);
        put16(out, e.method);
        put16(out, dosTime);
        put16(out, dosDate);
        put32(out, e.crc);
        put32(out, quint32(e.stored.size()));
        put32(out, e.size);
        put16(out, quint16(e.name.size()));
        put16(out, 0); // extra
        put16(out, 0); // comment
        put16(out, 0); // disk
        put16(out, 0); // internal attributes
        put32(out, quint32(0100644) << 16);
        put32(out, offsets[i]);
        out.append(e.name);
    }
    const quint32 directorySize = quint32(out.size()) - directoryAt;
    put32(out, endSignature);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(m_entries.size()));
    put16(out, quint16(m_entries.size()));
    put32(out, directorySize);
    put32(out, directoryAt);
    put16(out, 0);
    return out;
}

bool ZipReader::fail(const QString &message)
{
    m_error = message;
    return false;
}

bool ZipReader::isSafeName(const QString &name)
{
    if (name.isEmpty() || name.contains(QChar(0)) || name.startsWith(u'/') ||
        name.startsWith(u'\\'))
        return false;
    if (name.size() >= 2 && name[1] == u':')
        return false;
    const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &p = parts[i];
        // A folder entry ends in "/", which leaves one empty last part.
        if ((p.isEmpty() && i != parts.size() - 1) || p == u"."_s || p == u".."_s)
            return false;
    }
    return true;
}

bool ZipReader::open(const QByteArray &archive, const ZipLimits &limits)
{
    m_archive = archive;
    m_entries.clear();
    m_byName.clear();
    m_error.clear();
    const qint64 n = archive.size();
    if (n < 22)
        return fail(u"The file is no zip archive (it is too short)."_s);
    // The end record lies within the last 64 KiB + 22 bytes (its comment is at most 64 KiB).
    qint64 end = -1;
    for (qint64 at = n - 22; at >= qMax<qint64>(0, n - 22 - 0xffff); --at) {
        if (get32(archive, at) == endSignature && at + 22 + get16(archive, at + 20) <= n) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return fail(u"The file is no zip archive (no end of its directory was found)."_s);
    const quint16 count = get16(archive, end + 10);
    const quint32 dirSize = get32(archive, end + 12);
    const quint32 dirAt = get32(archive, end + 16);
    if (count == 0xffff || dirAt == 0xffffffff || dirSize == 0xffffffff)
        return fail(u"The archive uses the zip64 extension, which is not supported."_s);
    if (qint64(dirAt) + dirSize > end)
        return fail(u"The archive is damaged: its directory lies outside the file."_s);
    if (count > limits.maxEntries)
        return fail(u"The archive holds %1 entries, more than the %2 allowed."_s.arg(count).arg(
            limits.maxEntries));
    qint64 at = dirAt;
    qint64 total = 0;
    for (int i = 0; i < count; ++i) {
        if (at + 46 > end || get32(archive, at) != centralSignature)
            return fail(u"The archive is damaged: directory entry %1 cannot be read."_s.arg(i + 1));
        Entry e;
        e.flags = get16(archive, at + 8);
        e.method = get16(archive, at + 10);
        e.crc = get32(archive, at + 16);
        e.packedSize = get32(archive, at + 20);
        e.size = get32(archive, at + 24);
        const quint16 nameLength = get16(archive, at + 28);
        const quint16 extraLength = get16(archive, at + 30);
        const quint16 commentLength = get16(archive, at + 32);
        e.localOffset = get32(archive, at + 42);
        if (at + 46 + nameLength + extraLength + commentLength > end)
            return fail(u"The archive is damaged: directory entry %1 cannot be read."_s.arg(i + 1));
        const QByteArray rawName = archive.mid(at + 46, nameLength);
        // Names are UTF-8 when the flag says so; older tools wrote their code page, and a
        // name in it is only used to find the entry, so Latin-1 keeps every byte.
        e.name = (e.flags & flagUtf8) ? QString::fromUtf8(rawName) : QString::fromLatin1(rawName);
        at += 46 + nameLength + extraLength + commentLength;
        if (!isSafeName(e.name))
            return fail(
                u"The archive holds an entry whose name leads out of it: \"%1\"."_s.arg(e.name));
        if (e.flags & flagEncrypted)
            return fail(u"The archive's entry \"%1\" is encrypted."_s.arg(e.name));
        if (e.size == 0xffffffff || e.packedSize == 0xffffffff || e.localOffset == 0xffffffff)
            return fail(u"The archive uses the zip64 extension, which is not supported."_s);
        if (e.method != methodStored && e.method != methodDeflate)
            return fail(u"The archive's entry \"%1\" is packed with method %2, which is not "
                        u"supported."_s.arg(e.name)
                            .arg(e.method));
        if (e.size > limits.maxEntrySize)
            return fail(u"The archive's entry \"%1\" would unpack to %2 bytes, more than the "
                        u"%3 allowed."_s.arg(e.name)
                            .arg(e.size)
                            .arg(limits.maxEntrySize));
        total += e.size;
        if (total > limits.maxTotalSize)
            return fail(u"The archive would unpack to more than the %1 bytes allowed."_s.arg(
                limits.maxTotalSize));
        if (m_byName.contains(e.name))
            return fail(u"The archive holds the entry \"%1\" twice."_s.arg(e.name));
        m_byName.insert(e.name, int(m_entries.size()));
        m_entries.append(e);
    }
    return true;
}

QStringList ZipReader::names() const
{
    QStringList out;
    for (const Entry &e : m_entries)
        out.append(e.name);
    return out;
}

bool ZipReader::contains(const QString &name) const
{
    return m_byName.contains(name);
}

bool ZipReader::read(const QString &name, QByteArray *data)
{
    const int index = m_byName.value(name, -1);
    if (index < 0)
        return fail(u"The archive has no entry \"%1\"."_s.arg(name));
    const Entry &e = m_entries[index];
    const qint64 at = e.localOffset;
    const qint64 n = m_archive.size();
    if (at + 30 > n || get32(m_archive, at) != localSignature)
        return fail(u"The archive is damaged: the entry \"%1\" cannot be found in it."_s.arg(name));
    const qint64 dataAt = at + 30 + get16(m_archive, at + 26) + get16(m_archive, at + 28);
    if (dataAt + e.packedSize > n)
        return fail(u"The archive is damaged: the entry \"%1\" is cut short."_s.arg(name));
    const char *packed = m_archive.constData() + dataAt;
    QByteArray out;
    if (e.method == methodStored) {
        if (e.packedSize != e.size)
            return fail(u"The archive is damaged: the entry \"%1\" has two sizes."_s.arg(name));
        out = QByteArray(packed, e.size);
    } else {
        // The output buffer has exactly the size the directory gives: inflating more than that
        // fails instead of filling the memory.
        out.resize(e.size);
        z_stream zs{};
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
            return fail(u"The entry \"%1\" cannot be unpacked."_s.arg(name));
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed));
        zs.avail_in = e.packedSize;
        zs.next_out = reinterpret_cast<Bytef *>(out.data());
        zs.avail_out = e.size;
        int rc = inflate(&zs, Z_FINISH);
        if (rc == Z_BUF_ERROR && zs.avail_out == 0) {
            // The output is full: the stream must end here.
            char probe = 0;
            zs.next_out = reinterpret_cast<Bytef *>(&probe);
            zs.avail_out = 1;
            rc = inflate(&zs, Z_FINISH);
            if (rc != Z_STREAM_END || zs.avail_out == 0)
                rc = Z_DATA_ERROR;
        }
        const uLong produced = zs.total_out;
        inflateEnd(&zs);
        if (rc != Z_STREAM_END || produced != e.size)
            return fail(u"The archive is damaged: the entry \"%1\" does not unpack to its "
                        u"size."_s.arg(name));
    }
    if (crcOf(out) != e.crc)
        return fail(u"The archive is damaged: the entry \"%1\" fails its checksum."_s.arg(name));
    *data = out;
    return true;
}
