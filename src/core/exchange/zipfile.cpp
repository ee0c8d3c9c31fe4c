#include "core/exchange/zipfile.h"

#include <QtEndian>

#include <zlib.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 localSignature = 0x04034b50;
constexpr quint32 centralSignature = 0x02014b50;
constexpr quint32 endSignature = 0x06054b50;
constexpr quint32 zip64EndSignature = 0x06064b50;
constexpr quint32 zip64LocatorSignature = 0x07064b50;
constexpr quint16 zip64ExtraId = 0x0001;
constexpr quint16 unicodePathExtraId = 0x7075;
constexpr quint16 methodStored = 0;
constexpr quint16 methodDeflate = 8;
constexpr quint16 flagEncrypted = 0x0001;
constexpr quint16 flagUtf8 = 0x0800;
constexpr quint16 versionDeflate = 20;
constexpr quint16 versionZip64 = 45;
// A 32-bit field holding this (a 16-bit count holding 0xffff) says: see the zip64 fields.
constexpr qint64 saturated32 = 0xffffffff;
constexpr qint64 saturated16 = 0xffff;
// 1980-01-01 00:00 in DOS date and time: the entries carry no time of their own.
constexpr quint16 dosTime = 0;
constexpr quint16 dosDate = (0 << 9) | (1 << 5) | 1;
// zlib counts its buffers in 32 bits: longer data goes through in parts of this size.
constexpr qint64 zlibChunk = qint64(1) << 30;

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

void put64(QByteArray &out, quint64 v)
{
    put32(out, quint32(v & 0xffffffff));
    put32(out, quint32(v >> 32));
}

// A 32-bit field that may overflow into the zip64 extra field.
void put32OrSaturated(QByteArray &out, qint64 v)
{
    put32(out, v >= saturated32 ? quint32(saturated32) : quint32(v));
}

quint16 get16(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 get32(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint64 get64(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint64>(b.constData() + at);
}

quint32 crcOf(const char *data, qint64 size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    qint64 done = 0;
    while (done < size) {
        const uInt chunk = uInt(qMin<qint64>(size - done, zlibChunk));
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data + done), chunk);
        done += chunk;
    }
    return quint32(crc);
}

quint32 crcOf(const QByteArray &data)
{
    return crcOf(data.constData(), data.size());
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
    qint64 readAt = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (zs.avail_in == 0 && readAt < data.size()) {
            const qint64 chunk = qMin<qint64>(data.size() - readAt, zlibChunk);
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData() + readAt));
            zs.avail_in = uInt(chunk);
            readAt += chunk;
        }
        const qint64 written = qint64(zs.total_out);
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + written);
        zs.avail_out = uInt(qMin<qint64>(out.size() - written, zlibChunk));
        rc = deflate(&zs, readAt < data.size() ? Z_NO_FLUSH : Z_FINISH);
    }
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
    e.size = data.size();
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
    QList<qint64> offsets;
    for (const Entry &e : m_entries) {
        const qint64 offset = out.size();
        offsets.append(offset);
        // Sizes past 32 bits go into a zip64 extra field, the header's fields saturated.
        const bool large = e.size >= saturated32 || e.stored.size() >= saturated32;
        put32(out, localSignature);
        put16(out, large ? versionZip64 : versionDeflate);
        put16(out, flagUtf8);
        put16(out, e.method);
        put16(out, dosTime);
        put16(out, dosDate);
        put32(out, e.crc);
        put32OrSaturated(out, large ? saturated32 : e.stored.size());
        put32OrSaturated(out, large ? saturated32 : e.size);
        put16(out, quint16(e.name.size()));
        put16(out, large ? 20 : 0);
        out.append(e.name);
        if (large) {
            put16(out, zip64ExtraId);
            put16(out, 16);
            put64(out, quint64(e.size));
            put64(out, quint64(e.stored.size()));
        }
        out.append(e.stored);
    }
    const qint64 directoryAt = out.size();
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries[i];
        // The zip64 extra field holds, in this order, those of the three that do not fit.
        QByteArray extra;
        if (e.size >= saturated32)
            put64(extra, quint64(e.size));
        if (e.stored.size() >= saturated32)
            put64(extra, quint64(e.stored.size()));
        if (offsets[i] >= saturated32)
            put64(extra, quint64(offsets[i]));
        if (!extra.isEmpty()) {
            QByteArray header;
            put16(header, zip64ExtraId);
            put16(header, quint16(extra.size()));
            extra.prepend(header);
        }
        put32(out, centralSignature);
        put16(out, 0x0300 | versionZip64); // made by: Unix, 4.5
        put16(out, extra.isEmpty() ? versionDeflate : versionZip64);
        put16(out, flagUtf8);
        put16(out, e.method);
        put16(out, dosTime);
        put16(out, dosDate);
        put32(out, e.crc);
        put32OrSaturated(out, e.stored.size());
        put32OrSaturated(out, e.size);
        put16(out, quint16(e.name.size()));
        put16(out, quint16(extra.size()));
        put16(out, 0); // comment
        put16(out, 0); // disk
        put16(out, 0); // internal attributes
        put32(out, quint32(0100644) << 16);
        put32OrSaturated(out, offsets[i]);
        out.append(e.name);
        out.append(extra);
    }
    const qint64 directorySize = out.size() - directoryAt;
    const qint64 count = m_entries.size();
    if (count >= saturated16 || directorySize >= saturated32 || directoryAt >= saturated32) {
        const qint64 zip64EndAt = out.size();
        put32(out, zip64EndSignature);
        put64(out, 44); // the record's size after this field
        put16(out, 0x0300 | versionZip64);
        put16(out, versionZip64);
        put32(out, 0); // this disk
        put32(out, 0); // the directory's disk
        put64(out, quint64(count));
        put64(out, quint64(count));
        put64(out, quint64(directorySize));
        put64(out, quint64(directoryAt));
        put32(out, zip64LocatorSignature);
        put32(out, 0); // the disk of the zip64 end record
        put64(out, quint64(zip64EndAt));
        put32(out, 1); // disks in all
    }
    put32(out, endSignature);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(qMin(count, saturated16)));
    put16(out, quint16(qMin(count, saturated16)));
    put32OrSaturated(out, directorySize);
    put32OrSaturated(out, directoryAt);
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

QString ZipReader::foldedName(const QString &name)
{
    return QString(name).replace(u'\\', u'/').toCaseFolded();
}

// Reads the directory entry at `at` (the directory ends before `end`) into *e; *next is where
// the next entry begins.
bool ZipReader::readEntry(qint64 at, qint64 end, int number, Entry *e, qint64 *next)
{
    const QByteArray &archive = m_archive;
    auto damaged = [&] {
        return fail(u"The archive is damaged: directory entry %1 cannot be read."_s.arg(number));
    };
    if (at + 46 > end || get32(archive, at) != centralSignature)
        return damaged();
    e->flags = get16(archive, at + 8);
    e->method = get16(archive, at + 10);
    e->crc = get32(archive, at + 16);
    e->packedSize = get32(archive, at + 20);
    e->size = get32(archive, at + 24);
    const quint16 nameLength = get16(archive, at + 28);
    const quint16 extraLength = get16(archive, at + 30);
    const quint16 commentLength = get16(archive, at + 32);
    e->localOffset = get32(archive, at + 42);
    if (at + 46 + nameLength + extraLength + commentLength > end)
        return damaged();
    const QByteArray rawName = archive.mid(at + 46, nameLength);
    // Names are UTF-8 when the flag says so; older tools wrote their code page, and a name in
    // it is only used to find the entry, so Latin-1 keeps every byte (unless the entry also
    // carries its name in UTF-8, below).
    e->name = (e->flags & flagUtf8) ? QString::fromUtf8(rawName) : QString::fromLatin1(rawName);
    // The extra fields: the zip64 sizes and offset of those fields that are saturated, in this
    // order, and the UTF-8 name some tools add to a name in their code page.
    const bool needSize = e->size == saturated32;
    const bool needPacked = e->packedSize == saturated32;
    const bool needOffset = e->localOffset == saturated32;
    bool haveZip64 = false;
    for (qint64 x = at + 46 + nameLength, xEnd = x + extraLength; x + 4 <= xEnd;) {
        const quint16 id = get16(archive, x);
        const qint64 length = get16(archive, x + 2);
        const qint64 data = x + 4;
        if (data + length > xEnd)
            return damaged();
        if (id == zip64ExtraId && !haveZip64) {
            haveZip64 = true;
            qint64 field = data;
            auto take = [&](qint64 *value) {
                if (field + 8 > data + length)
                    return false;
                const quint64 v = get64(archive, field);
                field += 8;
                if (v > quint64(std::numeric_limits<qint64>::max()))
                    return false;
                *value = qint64(v);
                return true;
            };
            if ((needSize && !take(&e->size)) || (needPacked && !take(&e->packedSize)) ||
                (needOffset && !take(&e->localOffset)))
                return damaged();
        } else if (id == unicodePathExtraId && length > 5 && archive.at(data) == 1 &&
                   get32(archive, data + 1) == crcOf(rawName)) {
            e->name = QString::fromUtf8(archive.constData() + data + 5, qsizetype(length - 5));
        }
        x = data + length;
    }
    if ((needSize || needPacked || needOffset) && !haveZip64)
        return damaged();
    *next = at + 46 + nameLength + extraLength + commentLength;
    return true;
}

bool ZipReader::open(const QByteArray &archive, const ZipLimits &limits)
{
    m_archive = archive;
    m_entries.clear();
    m_byName.clear();
    m_byFoldedName.clear();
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
    qint64 count = get16(archive, end + 10);
    qint64 dirSize = get32(archive, end + 12);
    qint64 dirAt = get32(archive, end + 16);
    // The directory ends where the end records begin.
    qint64 dirEnd = end;
    // A zip64 archive puts a locator right before the end record, pointing at a zip64 end
    // record that holds the counts and offsets in 64 bits.
    if (end >= 20 && get32(archive, end - 20) == zip64LocatorSignature) {
        const quint64 recordAt = get64(archive, end - 20 + 8);
        if (recordAt > quint64(end - 20) || quint64(end - 20) - recordAt < 56 ||
            get32(archive, qint64(recordAt)) != zip64EndSignature)
            return fail(u"The archive is damaged: its zip64 end record cannot be found."_s);
        const quint64 count64 = get64(archive, qint64(recordAt) + 32);
        const quint64 size64 = get64(archive, qint64(recordAt) + 40);
        const quint64 at64 = get64(archive, qint64(recordAt) + 48);
        if (count64 > quint64(n) || size64 > quint64(n) || at64 > quint64(n))
            return fail(u"The archive is damaged: its directory lies outside the file."_s);
        count = qint64(count64);
        dirSize = qint64(size64);
        dirAt = qint64(at64);
        dirEnd = qint64(recordAt);
    } else if (count == saturated16 || dirAt == saturated32 || dirSize == saturated32) {
        return fail(u"The archive is damaged: it uses the zip64 extension, but its zip64 end "
                    u"record is missing."_s);
    }
    if (dirAt + dirSize > dirEnd)
        return fail(u"The archive is damaged: its directory lies outside the file."_s);
    if (count > limits.maxEntries)
        return fail(u"The archive holds %1 entries, more than the %2 allowed."_s.arg(count).arg(
            limits.maxEntries));
    qint64 at = dirAt;
    qint64 total = 0;
    for (qint64 i = 0; i < count; ++i) {
        Entry e;
        if (!readEntry(at, dirEnd, int(i + 1), &e, &at))
            return false;
        if (!isSafeName(e.name))
            return fail(
                u"The archive holds an entry whose name leads out of it: \"%1\"."_s.arg(e.name));
        if (e.flags & flagEncrypted)
            return fail(u"The archive's entry \"%1\" is encrypted."_s.arg(e.name));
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
        m_byFoldedName[foldedName(e.name)].append(int(m_entries.size()));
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

QString ZipReader::find(const QString &name)
{
    if (m_byName.contains(name))
        return name;
    const QList<int> found = m_byFoldedName.value(foldedName(name));
    if (found.size() == 1)
        return m_entries[found.first()].name;
    if (found.isEmpty())
        fail(u"The archive has no entry \"%1\"."_s.arg(name));
    else
        fail(u"The archive holds %1 entries named \"%2\" apart from letter case, and none "
             u"of them exactly so: it is not clear which is meant."_s.arg(found.size())
                 .arg(name));
    return {};
}

bool ZipReader::read(const QString &name, QByteArray *data)
{
    const QString stored = find(name);
    if (stored.isEmpty())
        return false;
    const Entry &e = m_entries[m_byName.value(stored)];
    const qint64 at = e.localOffset;
    const qint64 n = m_archive.size();
    if (at < 0 || at + 30 > n || get32(m_archive, at) != localSignature)
        return fail(
            u"The archive is damaged: the entry \"%1\" cannot be found in it."_s.arg(stored));
    const qint64 dataAt = at + 30 + get16(m_archive, at + 26) + get16(m_archive, at + 28);
    if (e.packedSize > n || dataAt + e.packedSize > n)
        return fail(u"The archive is damaged: the entry \"%1\" is cut short."_s.arg(stored));
    const char *packed = m_archive.constData() + dataAt;
    QByteArray out;
    if (e.method == methodStored) {
        if (e.packedSize != e.size)
            return fail(u"The archive is damaged: the entry \"%1\" has two sizes."_s.arg(stored));
        out = QByteArray(packed, qsizetype(e.size));
    } else {
        // The output buffer has exactly the size the directory gives: inflating more than that
        // fails instead of filling the memory.
        out.resize(qsizetype(e.size));
        z_stream zs{};
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
            return fail(u"The entry \"%1\" cannot be unpacked."_s.arg(stored));
        qint64 readAt = 0;
        int rc = Z_OK;
        while (rc == Z_OK) {
            if (zs.avail_in == 0 && readAt < e.packedSize) {
                const qint64 chunk = qMin<qint64>(e.packedSize - readAt, zlibChunk);
                zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed + readAt));
                zs.avail_in = uInt(chunk);
                readAt += chunk;
            }
            const qint64 written = qint64(zs.total_out);
            zs.next_out = reinterpret_cast<Bytef *>(out.data() + written);
            zs.avail_out = uInt(qMin<qint64>(e.size - written, zlibChunk));
            const bool lastInput = readAt == e.packedSize;
            if (zs.avail_out == 0) {
                // The output is full: the stream must end here.
                char probe = 0;
                zs.next_out = reinterpret_cast<Bytef *>(&probe);
                zs.avail_out = 1;
                rc = inflate(&zs, Z_FINISH);
                if (rc != Z_STREAM_END || zs.avail_out == 0)
                    rc = Z_DATA_ERROR;
                break;
            }
            rc = inflate(&zs, lastInput ? Z_FINISH : Z_NO_FLUSH);
            // Input used up without the stream's end: the entry is cut short.
            if (rc == Z_BUF_ERROR && zs.avail_in == 0 && lastInput && zs.avail_out > 0)
                rc = Z_DATA_ERROR;
            else if (rc == Z_BUF_ERROR)
                rc = Z_OK;
        }
        const qint64 produced = qint64(zs.total_out);
        inflateEnd(&zs);
        if (rc != Z_STREAM_END || produced != e.size)
            return fail(u"The archive is damaged: the entry \"%1\" does not unpack to its "
                        u"size."_s.arg(stored));
    }
    if (crcOf(out) != e.crc)
        return fail(u"The archive is damaged: the entry \"%1\" fails its checksum."_s.arg(stored));
    *data = out;
    return true;
}
