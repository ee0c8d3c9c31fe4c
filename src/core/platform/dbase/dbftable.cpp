#include "core/platform/dbase/dbftable.h"

#include "core/platform/atomicfile.h"
#include "core/platform/codepage.h"
#include "core/platform/dbase/mdxfile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Table header (both levels).
constexpr int hdrVersion = 0;
constexpr int hdrDate = 1;
constexpr int hdrCount = 4;
constexpr int hdrHeaderLength = 8;
constexpr int hdrRecordLength = 10;
constexpr int hdrProductionIndex = 28;
constexpr int hdrLanguageDriver = 29;
constexpr int hdrFixedPart = 32; // count, lengths, date and flags all lie in here

// Field descriptors: dBase III/IV and level 7.
struct DescriptorLayout
{
    int start, size, nameLength, type, length, decimals, indexFlag;
};
constexpr DescriptorLayout level4Layout{32, 32, 11, 11, 16, 17, 31};
constexpr DescriptorLayout level7Layout{68, 48, 32, 32, 33, 34, 37};

constexpr char versionDbase4 = 0x03;
constexpr char ansiDriver = 0x57; // language driver "ANSI": Windows code page 1252
constexpr char terminator = 0x0D;
constexpr char eofMarker = 0x1A;
constexpr char liveFlag = ' ';
constexpr char deletedFlag = '*';
constexpr int maxFields = 255;
constexpr int maxRecordLength = 65535;
constexpr int maxNumericWidth = 20;
constexpr qint64 int32Min = std::numeric_limits<qint32>::min();
constexpr qint64 int32Max = std::numeric_limits<qint32>::max();

quint32 getU16(const QByteArray &b, int at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8;
}

quint32 getU32(const QByteArray &b, int at)
{
    return getU16(b, at) | getU16(b, at + 2) << 16;
}

void putU16(QByteArray &b, int at, quint32 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void putU32(QByteArray &b, int at, quint32 v)
{
    putU16(b, at, v & 0xFFFF);
    putU16(b, at + 2, v >> 16);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString quoted(const QString &s)
{
    return u'"' + s + u'"';
}

QString shown(const QVariant &v)
{
    return quoted(v.toString());
}

std::filesystem::path fsPath(const QString &p)
{
#if defined(Q_OS_WIN)
    return std::filesystem::path(p.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(p).toStdString());
#endif
}

QString findIndexFile(const QString &tablePath)
{
    const QFileInfo fi(tablePath);
    const QDir dir = fi.absoluteDir();
    const QString base = fi.completeBaseName();
    for (const QString &suffix : {u"MDX"_s, u"mdx"_s}) {
        const QString candidate = dir.filePath(base + u'.' + suffix);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (name.size() == base.size() + 4 && name.startsWith(base + u'.') &&
            name.endsWith(u".mdx"_s, Qt::CaseInsensitive))
            return dir.filePath(name);
    }
    return {};
}

enum class Parsed { Value, Empty, Bad };

// A whole number from a cell value or typed text.
Parsed toInteger(const QVariant &v, qint64 *out)
{
    if (!v.isValid() || v.isNull())
        return Parsed::Empty;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return Parsed::Bad;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
        *out = v.toLongLong();
        return Parsed::Value;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return Parsed::Bad;
        *out = v.toLongLong();
        return Parsed::Value;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e18)
            return Parsed::Bad;
        *out = qint64(d);
        return Parsed::Value;
    }
    default:
        break;
    }
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return Parsed::Empty;
    bool ok = false;
    *out = text.toLongLong(&ok, 10);
    return ok ? Parsed::Value : Parsed::Bad;
}

Parsed toReal(const QVariant &v, double *out)
{
    if (!v.isValid() || v.isNull())
        return Parsed::Empty;
    if (v.typeId() == QMetaType::Bool)
        return Parsed::Bad;
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        const QString text = v.toString().trimmed();
        if (text.isEmpty())
            return Parsed::Empty;
        bool ok = false;
        *out = text.toDouble(&ok);
        return ok && std::isfinite(*out) ? Parsed::Value : Parsed::Bad;
    }
    bool ok = false;
    *out = v.toDouble(&ok);
    return ok && std::isfinite(*out) ? Parsed::Value : Parsed::Bad;
}

// Stored number text: blanks (and the NULs some writers pad with) around it, "*" for a value
// that overflowed the column. Anything but these and a plain number is damage.
Parsed storedNumber(const char *data, int length, QByteArray *text)
{
    QByteArray t(data, length);
    t.replace('\0', ' ');
    t = t.trimmed();
    if (t.isEmpty() || t.startsWith('*'))
        return Parsed::Empty;
    for (char c : t) {
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
            return Parsed::Bad;
    }
    *text = t;
    return Parsed::Value;
}

QString typeName(char code)
{
    switch (code) {
    case 'C':
        return u"text"_s;
    case 'L':
        return u"logical"_s;
    case 'D':
        return u"date"_s;
    default:
        return u"number"_s;
    }
}

// Forces what was written to the disk; false when it did not get there (a full disk shows
// only here for bytes that sat in a buffer).
bool syncToDisk(QFile &f, QString *why = nullptr)
{
    if (!f.flush()) {
        if (why)
            *why = f.errorString();
        return false;
    }
#if defined(Q_OS_UNIX)
    if (::fsync(f.handle()) != 0 && errno != EINVAL && errno != EROFS) {
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
#elif defined(Q_OS_WIN)
    ::_commit(f.handle());
#endif
    return true;
}

// Which file a path names right now, so that a table replaced on disk (renamed over, deleted
// and made anew) is told from the one that was loaded. 0 where the platform cannot say.
quint64 fileIdentity(const QString &path)
{
#if defined(Q_OS_UNIX)
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return quint64(st.st_ino) ^ (quint64(st.st_dev) << 40);
#else
    Q_UNUSED(path);
    return 0;
#endif
}

QByteArray todayBytes()
{
    const QDate d = QDate::currentDate();
    QByteArray b(3, '\0');
    b[0] = char(std::clamp(d.year() - 1900, 0, 255));
    b[1] = char(d.month());
    b[2] = char(d.day());
    return b;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Errors

bool DbfTable::fail(const QString &what) const
{
    m_error = what;
    return false;
}

bool DbfTable::failFile(const QString &what) const
{
    m_error = u"Table "_s + native(m_path) + u": "_s + what;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Opening

bool DbfTable::open(const QString &path)
{
    close();
    m_path = path;
    m_error.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return failFile(u"cannot be opened ("_s + f.errorString() + u")."_s);
    // Reading the whole file bounds every later read by its real size.
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return failFile(u"cannot be read ("_s + f.errorString() + u")."_s);
    if (!load(bytes))
        return false;
    m_fileId = fileIdentity(path);
    m_open = true;
    loadIndex();
    return true;
}

bool DbfTable::load(const QByteArray &b)
{
    const qint64 size = b.size();
    if (size < hdrFixedPart)
        return failFile(u"the file is truncated: "_s + QString::number(size) +
                        u" bytes, less than a table header."_s);
    const uchar version = uchar(b[hdrVersion]);
    int level = 0;
    if ((version & 0x07) == 3)
        level = 4;
    else if ((version & 0x07) == 4)
        level = 7;
    else
        return failFile(u"this is not a dBase table of level III, IV or 7 (version byte 0x"_s +
                        QString::number(version, 16).rightJustified(2, u'0') + u")."_s);
    const DescriptorLayout &lay = level == 7 ? level7Layout : level4Layout;
    quint32 count = getU32(b, hdrCount);
    const int headerLength = int(getU16(b, hdrHeaderLength));
    const int recordLength = int(getU16(b, hdrRecordLength));
    if (headerLength < lay.start + 1)
        return failFile(u"the header length "_s + QString::number(headerLength) +
                        u" is too small for a level "_s + QString::number(level == 7 ? 7 : 4) +
                        u" table."_s);
    if (headerLength > size)
        return failFile(u"the header length "_s + QString::number(headerLength) +
                        u" is larger than the file ("_s + QString::number(size) + u" bytes)."_s);

    QList<Column> columns;
    int pos = lay.start;
    int offset = 1; // after the deletion flag
    bool terminated = false;
    while (pos < headerLength) {
        if (b[pos] == terminator) {
            terminated = true;
            break;
        }
        const int number = int(columns.size()) + 1;
        if (pos + lay.size > headerLength)
            return failFile(
                u"field descriptor "_s + QString::number(number) +
                u" runs past the end of the header; the header terminator is missing."_s);
        QByteArray rawName = b.mid(pos, lay.nameLength);
        const qsizetype nul = rawName.indexOf('\0');
        if (nul >= 0)
            rawName.truncate(nul);
        const QString name = cp1252::decode(rawName).trimmed();
        const bool nameOk = !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
            return c.unicode() > 0x20 && c.unicode() != 0x7F && c.isPrint();
        });
        if (!nameOk)
            return failFile(u"field descriptor "_s + QString::number(number) +
                            u" has no valid name; the header is damaged."_s);
        const char code = b[pos + lay.type];
        const int length = uchar(b[pos + lay.length]);
        const int decimals = uchar(b[pos + lay.decimals]);
        const QString what = u"field "_s + quoted(name);
        if (length == 0)
            return failFile(what + u" has size 0."_s);
        Column c;
        c.code = code;
        c.offset = offset;
        c.descriptorAt = pos;
        c.field.name = name;
        c.field.size = length;
        c.field.decimals = decimals;
        switch (code) {
        case 'C':
            // Some writers keep the high byte of a longer size in the decimals byte.
            if (decimals != 0)
                return failFile(what + u" is longer than 255 bytes."_s);
            c.field.type = DbfField::Type::String;
            break;
        case 'N':
        case 'F':
            if (length > maxNumericWidth || decimals >= length)
                return failFile(what + u" has the width "_s + QString::number(length) +
                                u" with "_s + QString::number(decimals) +
                                u" decimals, which no number column has."_s);
            if (code == 'F')
                c.field.type = DbfField::Type::Float;
            else if (decimals == 0 && length <= DbfField::integerWidth)
                c.field.type = DbfField::Type::Integer;
            else
                c.field.type = DbfField::Type::Numeric;
            break;
        case 'L':
            if (length != 1)
                return failFile(what + u" is a logical column of size "_s +
                                QString::number(length) + u" instead of 1."_s);
            c.field.type = DbfField::Type::Logical;
            break;
        case 'D':
            if (length != 8)
                return failFile(what + u" is a date column of size "_s + QString::number(length) +
                                u" instead of 8."_s);
            c.field.type = DbfField::Type::Date;
            break;
        case 'I':
            if (level != 7 || length != 4)
                return failFile(what + u" has the integer type \"I\" of size "_s +
                                QString::number(length) +
                                u", which only level 7 tables have, at size 4."_s);
            c.field.type = DbfField::Type::Integer;
            break;
        default:
            return failFile(what + u" has the type \""_s + QString(QChar(char16_t(uchar(code)))) +
                            u"\", which this program cannot read."_s);
        }
        for (const Column &other : std::as_const(columns)) {
            if (other.field.name.compare(name, Qt::CaseInsensitive) == 0)
                return failFile(u"the field name "_s + quoted(name) + u" occurs twice."_s);
        }
        if (columns.size() >= maxFields)
            return failFile(u"the table has more than "_s + QString::number(maxFields) +
                            u" fields."_s);
        columns.append(c);
        offset += length;
        pos += lay.size;
    }
    if (!terminated)
        return failFile(u"the header terminator (0x0D) is missing."_s);
    if (columns.isEmpty())
        return failFile(u"the table has no fields."_s);
    if (offset != recordLength)
        return failFile(u"the record length "_s + QString::number(recordLength) +
                        u" disagrees with the fields, which need "_s + QString::number(offset) +
                        u" bytes."_s);
    const qint64 dataBytes = qint64(count) * recordLength;
    if (headerLength + dataBytes > size)
        return failFile(u"the file is truncated: the header counts "_s + QString::number(count) +
                        u" records of "_s + QString::number(recordLength) +
                        u" bytes, but the file holds only "_s +
                        QString::number((size - headerLength) / recordLength) + u"."_s);

    // Whole records past the ones the header counts, each with the mark of a live or deleted
    // record, are rows that a damaged header left out: they are read, and the table says so.
    QString damage;
    {
        qint64 tail = size - headerLength - dataBytes;
        if (tail > 0 && b[size - 1] == eofMarker)
            --tail;
        const qint64 extra = tail / recordLength;
        bool marked = extra > 0;
        for (qint64 r = 0; r < extra && marked; ++r) {
            const char flag = b[headerLength + dataBytes + r * recordLength];
            marked = flag == liveFlag || flag == deletedFlag;
        }
        if (marked && count + extra <= std::numeric_limits<quint32>::max()) {
            damage = u"Table "_s + native(m_path) + u": the header counts "_s +
                     QString::number(count) + u" records, but the file holds "_s +
                     QString::number(count + extra) + u"; all of them were read."_s;
            count += quint32(extra);
        }
    }
    const QByteArray records = b.mid(headerLength, qint64(count) * recordLength);
    QList<int> rows;
    for (quint32 r = 0; r < count; ++r) {
        const char *rec = records.constData() + qsizetype(r) * recordLength;
        if (rec[0] == deletedFlag)
            continue;
        if (rec[0] != liveFlag)
            return failFile(u"record "_s + QString::number(r + 1) +
                            u" has neither the mark of a live nor of a deleted record."_s);
        for (const Column &c : std::as_const(columns)) {
            bool ok = true;
            decode(c, rec + c.offset, &ok);
            if (!ok)
                return failFile(u"record "_s + QString::number(r + 1) + u", field "_s +
                                quoted(c.field.name) + u": "_s +
                                quoted(QString::fromLatin1(rec + c.offset, c.field.size)) +
                                u" is not a valid "_s + typeName(c.code) + u"."_s);
        }
        rows.append(int(r));
    }

    m_level = level;
    m_header = b.left(headerLength);
    m_columns = columns;
    m_recordLength = recordLength;
    m_recordCount = count;
    m_records = records;
    m_rows = rows;
    m_damage = damage;
    return true;
}

void DbfTable::close()
{
    m_open = false;
    m_indexWarning.clear();
    m_header.clear();
    m_columns.clear();
    m_records.clear();
    m_rows.clear();
    m_indexes.clear();
    m_recordLength = 0;
    m_recordCount = 0;
    m_level = 4;
    m_fileId = 0;
    m_damage.clear();
    m_indexStale = false;
}

// The production index: its tags are taken over when each is a plain column the program can
// keep up to date. An index that is missing, damaged or beyond that is dropped (the table then
// loses its index mark on the next write) rather than left to go stale.
void DbfTable::loadIndex()
{
    m_indexes.clear();
    m_indexWarning.clear();
    m_indexProblem.clear();
    m_indexStale = false;
    if (!(uchar(m_header[hdrProductionIndex]) & 0x01))
        return;
    auto drop = [&](const QString &why) {
        m_indexProblem = why;
        m_indexWarning = why + u" The table is used without its index."_s;
        m_header[hdrProductionIndex] = 0;
    };
    const QString mdxPath = findIndexFile(m_path);
    if (mdxPath.isEmpty())
        return drop(u"Table "_s + native(m_path) + u" has a production index, but "_s +
                    native(indexPath(m_path)) + u" is missing."_s);
    MdxFile mdx;
    if (!mdx.read(mdxPath))
        return drop(mdx.errorString());
    QList<DbfIndex> indexes;
    bool current = true;
    for (const MdxFile::Tag &tag : mdx.tags()) {
        const int col = fieldIndex(tag.expression);
        bool usable = col >= 0 && !tag.filtered;
        if (usable) {
            const Column &c = m_columns[col];
            usable = c.field.type == DbfField::Type::String
                         ? tag.keyType == 'C' && tag.keyLength == c.field.size
                         : c.field.type != DbfField::Type::Logical &&
                               c.field.type != DbfField::Type::Date && tag.keyType == 'N';
        }
        if (!usable)
            return drop(u"Index file "_s + native(mdxPath) + u" has the tag "_s + quoted(tag.name) +
                        u" on "_s + quoted(tag.expression) +
                        u", which this program cannot keep up to date."_s);
        indexes.append(DbfIndex{tag.name, m_columns[col].field.name});

        // An index left behind by an interrupted write is rebuilt below.
        const QList<int> order = recordsInKeyOrder(m_columns[col]);
        if (order.size() != tag.entries.size()) {
            current = false;
            continue;
        }
        for (qsizetype i = 0; i < order.size() && current; ++i) {
            const MdxFile::Entry &e = tag.entries[i];
            if (e.record != quint32(order[i]) + 1) {
                current = false;
            } else if (tag.keyType == 'N') {
                const auto v = MdxFile::numericValue(e.key);
                current = v && *v == numericKey(m_columns[col], order[i]);
            } else {
                current = e.key == QByteArray(record(order[i]) + m_columns[col].offset,
                                              m_columns[col].field.size);
            }
        }
    }
    m_indexes = indexes;
    // Opening only reads: an index left behind by an interrupted write is made anew with the
    // next change of the table.
    if (!current) {
        m_indexStale = true;
        m_indexWarning = u"Index file "_s + native(mdxPath) +
                         u" does not match its table; it is made anew at the next change of the "
                         u"table."_s;
    }
}

// ---------------------------------------------------------------------------------------------
// Columns and values

QList<DbfField> DbfTable::fields() const
{
    QList<DbfField> out;
    for (const Column &c : m_columns)
        out.append(c.field);
    return out;
}

int DbfTable::fieldIndex(const QString &name) const
{
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

bool DbfTable::hasIndex(const QString &tag) const
{
    return std::any_of(m_indexes.begin(), m_indexes.end(), [&](const DbfIndex &i) {
        return i.tag.compare(tag, Qt::CaseInsensitive) == 0;
    });
}

const char *DbfTable::record(int recordIndex) const
{
    return m_records.constData() + qsizetype(recordIndex) * m_recordLength;
}

QVariant DbfTable::decode(const Column &c, const char *data, bool *ok) const
{
    if (ok)
        *ok = true;
    auto bad = [&] {
        if (ok)
            *ok = false;
        return QVariant();
    };
    const int length = c.field.size;
    switch (c.code) {
    case 'C': {
        qsizetype n = length;
        while (n > 0 && (data[n - 1] == ' ' || data[n - 1] == '\0'))
            --n;
        return cp1252::decode(QByteArrayView(data, n));
    }
    case 'N':
    case 'F': {
        QByteArray text;
        const Parsed p = storedNumber(data, length, &text);
        if (p == Parsed::Empty)
            return {};
        if (p == Parsed::Bad)
            return bad();
        bool good = false;
        if (c.field.type == DbfField::Type::Integer) {
            qint64 v = text.toLongLong(&good);
            if (!good) {
                // A whole number some writers store with a point ("12.").
                const double d = text.toDouble(&good);
                good = good && std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e18;
                v = good ? qint64(d) : 0;
            }
            if (!good)
                return bad();
            if (v >= int32Min && v <= int32Max)
                return int(v);
            return v;
        }
        const double d = text.toDouble(&good);
        if (!good || !std::isfinite(d))
            return bad();
        return d;
    }
    case 'L':
        switch (data[0]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            return true;
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return false;
        case '?':
        case ' ':
        case '\0':
            return {};
        default:
            return bad();
        }
    case 'D': {
        QByteArray text(data, 8);
        text.replace('\0', ' ');
        text = text.trimmed();
        if (text.isEmpty() || text == "00000000")
            return {};
        if (text.size() != 8 ||
            !std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            return bad();
        const QDate d(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
        if (!d.isValid())
            return bad();
        return d;
    }
    case 'I': {
        // Big-endian with the sign bit flipped, so that the bytes sort as the numbers do;
        // all zeros is the empty value.
        quint32 u = 0;
        for (int i = 0; i < 4; ++i)
            u = (u << 8) | uchar(data[i]);
        if (u == 0)
            return {};
        return int(qint32(u ^ 0x80000000u));
    }
    default:
        return bad();
    }
}

bool DbfTable::encode(const Column &c, const QVariant &value, QByteArray *out, QString *why) const
{
    const QString &name = c.field.name;
    const int width = c.field.size;
    auto refuse = [&](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    switch (c.code) {
    case 'C': {
        const QString text = value.isValid() && !value.isNull() ? value.toString() : QString();
        // A line break would break every printout and export of the table into lines.
        if (text.contains(u'\n') || text.contains(u'\r'))
            return refuse(u"Column "_s + quoted(name) + u" cannot hold a line break."_s);
        QByteArray bytes;
        if (!cp1252::encode(text, &bytes)) {
            for (QChar ch : text) {
                if (cp1252::fromUnicode(ch.unicode()) < 0) {
                    return refuse(
                        u"Column "_s + quoted(name) + u" cannot hold the character "_s +
                        quoted(ch.isSurrogate() ? u"\uFFFD"_s : QString(ch)) + u" (U+"_s +
                        QString::number(ch.unicode(), 16).toUpper().rightJustified(4, u'0') +
                        u"): the table stores text in Windows code page 1252."_s);
                }
            }
        }
        if (bytes.size() > width)
            return refuse(u"Column "_s + quoted(name) + u" holds at most "_s +
                          QString::number(width) + u" characters; the text has "_s +
                          QString::number(bytes.size()) + u"."_s);
        *out = bytes.leftJustified(width, ' ');
        return true;
    }
    case 'N':
    case 'F': {
        QByteArray text;
        if (c.field.type == DbfField::Type::Integer) {
            qint64 v = 0;
            switch (toInteger(value, &v)) {
            case Parsed::Empty:
                *out = QByteArray(width, ' ');
                return true;
            case Parsed::Bad:
                return refuse(u"Column "_s + quoted(name) + u" takes whole numbers; "_s +
                              shown(value) + u" is not one."_s);
            case Parsed::Value:
                break;
            }
            // The program's integers are 32-bit; a narrower column holds fewer digits.
            qint64 lo = int32Min, hi = int32Max;
            if (width < DbfField::integerWidth) {
                qint64 p = 1;
                for (int i = 0; i < width; ++i)
                    p *= 10;
                hi = std::min(hi, p - 1);
                lo = std::max(lo, -(p / 10 - 1));
            }
            if (v < lo || v > hi)
                return refuse(u"Column "_s + quoted(name) + u" takes whole numbers from "_s +
                              QString::number(lo) + u" to "_s + QString::number(hi) + u"; "_s +
                              QString::number(v) + u" is outside."_s);
            text = QByteArray::number(v);
        } else {
            double v = 0;
            switch (toReal(value, &v)) {
            case Parsed::Empty:
                *out = QByteArray(width, ' ');
                return true;
            case Parsed::Bad:
                return refuse(u"Column "_s + quoted(name) + u" takes numbers; "_s + shown(value) +
                              u" is not one."_s);
            case Parsed::Value:
                break;
            }
            text = QByteArray::number(v, 'f', c.field.decimals);
            if (text.size() > width)
                return refuse(u"Column "_s + quoted(name) + u" holds numbers of at most "_s +
                              QString::number(width) + u" characters; "_s +
                              QString::fromLatin1(text) + u" does not fit."_s);
        }
        *out = text.rightJustified(width, ' ');
        return true;
    }
    case 'I': {
        qint64 v = 0;
        switch (toInteger(value, &v)) {
        case Parsed::Empty:
            *out = QByteArray(4, '\0');
            return true;
        case Parsed::Bad:
            return refuse(u"Column "_s + quoted(name) + u" takes whole numbers; "_s + shown(value) +
                          u" is not one."_s);
        case Parsed::Value:
            break;
        }
        // The smallest 32-bit value would be stored as all zeros, which means empty.
        if (v <= int32Min || v > int32Max)
            return refuse(u"Column "_s + quoted(name) + u" takes whole numbers from "_s +
                          QString::number(int32Min + 1) + u" to "_s + QString::number(int32Max) +
                          u"; "_s + QString::number(v) + u" is outside."_s);
        const quint32 u = quint32(qint32(v)) ^ 0x80000000u;
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = char((u >> (8 * (3 - i))) & 0xFF);
        *out = b;
        return true;
    }
    case 'L': {
        if (!value.isValid() || value.isNull()) {
            *out = QByteArray(1, '?');
            return true;
        }
        if (value.typeId() == QMetaType::Bool) {
            *out = QByteArray(1, value.toBool() ? 'T' : 'F');
            return true;
        }
        const QString t = value.toString().trimmed().toUpper();
        if (t.isEmpty() || t == u"?"_s)
            *out = QByteArray(1, '?');
        else if (t == u"T"_s || t == u"Y"_s || t == u"TRUE"_s)
            *out = QByteArray(1, 'T');
        else if (t == u"F"_s || t == u"N"_s || t == u"FALSE"_s)
            *out = QByteArray(1, 'F');
        else
            return refuse(u"Column "_s + quoted(name) + u" takes T or F; "_s + shown(value) +
                          u" is neither."_s);
        return true;
    }
    case 'D': {
        if (!value.isValid() || value.isNull()) {
            *out = QByteArray(8, ' ');
            return true;
        }
        QDate d;
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
            d = value.toDate();
        } else {
            const QString t = value.toString().trimmed();
            if (t.isEmpty()) {
                *out = QByteArray(8, ' ');
                return true;
            }
            d = QDate::fromString(t, u"yyyyMMdd"_s);
            if (!d.isValid())
                d = QDate::fromString(t, Qt::ISODate);
        }
        if (!d.isValid() || d.year() < 0 || d.year() > 9999)
            return refuse(u"Column "_s + quoted(name) + u" takes dates; "_s + shown(value) +
                          u" is not one."_s);
        *out = d.toString(u"yyyyMMdd"_s).toLatin1();
        return true;
    }
    default:
        return refuse(u"Column "_s + quoted(name) + u" cannot be written."_s);
    }
}

QVariant DbfTable::value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_columns.size())
        return {};
    const Column &c = m_columns[field];
    return decode(c, record(m_rows[row]) + c.offset);
}

QVariant DbfTable::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

bool DbfTable::checkValue(const QString &field, const QVariant &value, QString *why) const
{
    const int col = fieldIndex(field);
    if (col < 0) {
        if (why)
            *why = u"Table "_s + native(m_path) + u" has no column "_s + quoted(field) + u'.';
        return false;
    }
    QByteArray bytes;
    return encode(m_columns[col], value, &bytes, why);
}

QByteArray DbfTable::blankRecord() const
{
    QByteArray rec(m_recordLength, ' ');
    for (const Column &c : m_columns) {
        QByteArray blank;
        encode(c, QVariant(), &blank, nullptr);
        rec.replace(c.offset, c.field.size, blank);
    }
    return rec;
}

bool DbfTable::buildRecord(QByteArray *rec, const QVariantMap &values)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        const int col = fieldIndex(it.key());
        if (col < 0)
            return failFile(u"there is no column "_s + quoted(it.key()) + u'.');
        QByteArray bytes;
        QString why;
        if (!encode(m_columns[col], it.value(), &bytes, &why))
            return fail(why);
        rec->replace(m_columns[col].offset, bytes.size(), bytes);
    }
    return true;
}

bool DbfTable::indexTouched(const QVariantMap &values) const
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        for (const DbfIndex &i : m_indexes) {
            if (i.field.compare(it.key().trimmed(), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Writing

QByteArray DbfTable::stampedHeader(quint32 count) const
{
    QByteArray h = m_header;
    h.replace(hdrDate, 3, todayBytes());
    putU32(h, hdrCount, count);
    return h;
}

void DbfTable::markIndexes(QByteArray *header) const
{
    (*header)[hdrProductionIndex] = m_indexes.isEmpty() ? 0 : 1;
    const int flagAt = m_level == 7 ? level7Layout.indexFlag : level4Layout.indexFlag;
    for (const Column &c : m_columns) {
        const bool indexed =
            std::any_of(m_indexes.begin(), m_indexes.end(), [&](const DbfIndex &i) {
                return i.field.compare(c.field.name, Qt::CaseInsensitive) == 0;
            });
        (*header)[c.descriptorAt + flagAt] = indexed ? 1 : 0;
    }
}

// Opens the file for writing in place and brings the rows in memory up to date with it: another
// handle on the same table (a coding count updated while the variable window holds the table
// open) may have written since this one read it, and a record must never be written back from
// an old copy.
bool DbfTable::beginWrite(QFile &f)
{
    QString why;
    if (!checkWritableTarget(m_path, &why))
        return fail(why);
    f.setFileName(m_path);
    // ExistingOnly: a table removed or renamed behind our back is not created anew.
    // Unbuffered: a write that finds no room fails at once, not later when a buffer is flushed.
    if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        return failFile(u"cannot be written ("_s + f.errorString() + u")."_s);
    // A different file under the name (the table was rebuilt or replaced) has other rows.
    if (fileIdentity(m_path) != m_fileId)
        return failFile(u"the file changed on disk since the table was opened; open it again."_s);
    const QByteArray disk = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return failFile(u"cannot be read ("_s + f.errorString() + u")."_s);
    const QByteArrayView view(disk);
    if (disk.size() >= m_header.size() + m_records.size() &&
        view.first(m_header.size()) == QByteArrayView(m_header) &&
        view.sliced(m_header.size(), m_records.size()) == QByteArrayView(m_records))
        return keepIfDamaged();
    const QList<DbfIndex> indexes = m_indexes;
    if (!load(disk))
        return false;
    m_indexes = indexes;
    m_header[hdrProductionIndex] = indexes.isEmpty() ? 0 : 1;
    return keepIfDamaged();
}

bool DbfTable::writeAt(QFile &f, const QList<std::pair<qint64, QByteArray>> &patches)
{
    const qint64 sizeBefore = f.size();
    for (const auto &[at, bytes] : patches) {
        // What the patch covers of the file as it is, to be put back when the patch fails.
        QByteArray old;
        if (at < sizeBefore && f.seek(at))
            old = f.read(std::min<qint64>(bytes.size(), sizeBefore - at));
        // The records reach the disk before the header that counts them.
        QString why;
        if (!f.seek(at) || f.write(bytes) != bytes.size() || !syncToDisk(f, &why)) {
            if (why.isEmpty())
                why = f.errorString();
            // Rows appended in part are taken back, so the file ends where its header says and
            // with the bytes it had.
            if (f.size() > sizeBefore)
                f.resize(sizeBefore);
            if (!old.isEmpty() && f.seek(at))
                f.write(old);
            syncToDisk(f);
            return failFile(u"cannot be written ("_s + why + u"). The table was left as it was."_s);
        }
    }
    if (f.error() != QFileDevice::NoError)
        return failFile(u"cannot be written ("_s + f.errorString() + u")."_s);
    return true;
}

bool DbfTable::refresh()
{
    if (!m_open)
        return fail(u"No table is open."_s);
    QFile f(m_path);
    if (fileIdentity(m_path) == m_fileId && f.open(QIODevice::ReadOnly)) {
        const QByteArray disk = f.readAll();
        const QByteArrayView view(disk);
        if (disk.size() >= m_header.size() + m_records.size() &&
            view.first(m_header.size()) == QByteArrayView(m_header) &&
            view.sliced(m_header.size(), m_records.size()) == QByteArrayView(m_records))
            return true;
    }
    DbfTable fresh;
    if (!fresh.open(m_path))
        return fail(fresh.errorString());
    std::swap(m_level, fresh.m_level);
    std::swap(m_header, fresh.m_header);
    std::swap(m_columns, fresh.m_columns);
    std::swap(m_recordLength, fresh.m_recordLength);
    std::swap(m_recordCount, fresh.m_recordCount);
    std::swap(m_records, fresh.m_records);
    std::swap(m_rows, fresh.m_rows);
    std::swap(m_indexes, fresh.m_indexes);
    std::swap(m_indexWarning, fresh.m_indexWarning);
    std::swap(m_indexProblem, fresh.m_indexProblem);
    std::swap(m_indexStale, fresh.m_indexStale);
    std::swap(m_damage, fresh.m_damage);
    std::swap(m_fileId, fresh.m_fileId);
    return true;
}

bool DbfTable::keepIfDamaged()
{
    if (m_damage.isEmpty())
        return true;
    QString why;
    if (keepDamagedCopy(m_path, &why).isEmpty())
        return fail(why + u" The table was not written."_s);
    m_damage.clear();
    return true;
}

bool DbfTable::writeWhole(const QByteArray &header, const QByteArray &records)
{
    if (!keepIfDamaged())
        return false;
    QString error;
    if (!writeFileAtomically(m_path, header + records + QByteArray(1, eofMarker), &error))
        return fail(error);
    m_fileId = fileIdentity(m_path);
    return true;
}

double DbfTable::numericKey(const Column &c, int recordIndex) const
{
    // dBase evaluates an empty number as 0.
    const QVariant v = decode(c, record(recordIndex) + c.offset);
    return v.isValid() ? v.toDouble() : 0.0;
}

QList<int> DbfTable::recordsInKeyOrder(const Column &c) const
{
    QList<int> order(m_recordCount);
    for (quint32 r = 0; r < m_recordCount; ++r)
        order[r] = int(r);
    if (c.field.type == DbfField::Type::String) {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return std::memcmp(record(a) + c.offset, record(b) + c.offset, c.field.size) < 0;
        });
    } else {
        QList<double> keys(m_recordCount);
        for (quint32 r = 0; r < m_recordCount; ++r)
            keys[r] = numericKey(c, int(r));
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return keys[a] < keys[b]; });
    }
    return order;
}

bool DbfTable::writeIndex()
{
    if (m_indexes.isEmpty())
        return true;
    QList<MdxFile::Tag> tags;
    for (const DbfIndex &index : std::as_const(m_indexes)) {
        const Column &c = m_columns[fieldIndex(index.field)];
        MdxFile::Tag tag;
        tag.name = index.tag;
        tag.expression = c.field.name;
        const bool text = c.field.type == DbfField::Type::String;
        tag.keyType = text ? 'C' : 'N';
        tag.keyLength = text ? c.field.size : MdxFile::numericKeyLength;
        for (int r : recordsInKeyOrder(c)) {
            const QByteArray key = text ? QByteArray(record(r) + c.offset, c.field.size)
                                        : MdxFile::numericKey(numericKey(c, r));
            tag.entries.append(MdxFile::Entry{key, quint32(r) + 1});
        }
        tags.append(tag);
    }
    const QString mdxPath = indexPath(m_path);
    QString error;
    const QByteArray bytes = MdxFile::build(QFileInfo(m_path).completeBaseName(), tags, &error);
    if (bytes.isEmpty())
        return fail(u"Index file "_s + native(mdxPath) + u": "_s + error);
    if (!writeFileAtomically(mdxPath, bytes, &error))
        return fail(u"The table was saved, but its index could not be: "_s + error);
    m_indexStale = false;
    return true;
}

void DbfTable::restoreIndexes(const QList<DbfIndex> &indexes)
{
    QString why;
    if (!m_open || !m_indexes.isEmpty() || !checkIndexes(fields(), indexes, &why))
        return;
    m_indexes = indexes;
    m_indexStale = true;
    if (!m_indexProblem.isEmpty())
        m_indexWarning = m_indexProblem + u" The index file is made anew at the next change of "
                                          u"the table."_s;
}

bool DbfTable::updateRow(int row, const QVariantMap &values)
{
    if (!m_open)
        return fail(u"No table is open."_s);
    QFile f;
    if (!beginWrite(f))
        return false;
    if (row < 0 || row >= m_rows.size())
        return failFile(u"there is no row "_s + QString::number(row + 1) + u'.');
    const int r = m_rows[row];
    QByteArray rec(record(r), m_recordLength);
    if (!buildRecord(&rec, values))
        return false;
    const QByteArray header = stampedHeader(m_recordCount);
    const qint64 at = m_header.size() + qint64(r) * m_recordLength;
    if (!writeAt(f, {{at, rec}, {0, header.left(hdrFixedPart)}}))
        return false;
    m_records.replace(qsizetype(r) * m_recordLength, m_recordLength, rec);
    m_header = header;
    return (!indexTouched(values) && !m_indexStale) || writeIndex();
}

bool DbfTable::setValue(int row, const QString &field, const QVariant &value)
{
    return updateRow(row, QVariantMap{{field, value}});
}

bool DbfTable::appendRow(const QVariantMap &values)
{
    return appendRows({values});
}

bool DbfTable::appendRows(const QList<QVariantMap> &rows)
{
    if (!m_open)
        return fail(u"No table is open."_s);
    if (rows.isEmpty())
        return true;
    QFile f;
    if (!beginWrite(f))
        return false;
    QByteArray added;
    for (const QVariantMap &values : rows) {
        QByteArray rec = blankRecord();
        if (!buildRecord(&rec, values))
            return false;
        added += rec;
    }
    const quint32 count = m_recordCount + quint32(rows.size());
    const QByteArray header = stampedHeader(count);
    const qint64 at = m_header.size() + qint64(m_recordCount) * m_recordLength;
    if (!writeAt(f, {{at, added + QByteArray(1, eofMarker)}, {0, header.left(hdrFixedPart)}}))
        return false;
    for (quint32 r = m_recordCount; r < count; ++r)
        m_rows.append(int(r));
    m_records += added;
    m_recordCount = count;
    m_header = header;
    return writeIndex();
}

bool DbfTable::setIndexes(const QList<DbfIndex> &indexes)
{
    if (!m_open)
        return fail(u"No table is open."_s);
    QString why;
    if (!checkIndexes(fields(), indexes, &why))
        return failFile(why);
    QFile f;
    if (!beginWrite(f))
        return false;
    const QList<DbfIndex> before = m_indexes;
    m_indexes = indexes;
    QByteArray header = stampedHeader(m_recordCount);
    markIndexes(&header);
    if (!writeAt(f, {{0, header}})) {
        m_indexes = before;
        return false;
    }
    m_header = header;
    m_indexWarning.clear();
    if (indexes.isEmpty()) {
        const QString mdx = findIndexFile(m_path);
        if (!mdx.isEmpty() && !QFile::remove(mdx))
            return fail(u"Cannot delete the index file "_s + native(mdx) + u'.');
        return true;
    }
    return writeIndex();
}

// ---------------------------------------------------------------------------------------------
// Finding and ordering

int DbfTable::findRow(const QString &field, const QVariant &value, int from) const
{
    const int col = fieldIndex(field);
    if (col < 0)
        return -1;
    const Column &c = m_columns[col];
    // The value is compared as the column would store it: text without trailing blanks,
    // numbers by value, so "7", 7 and 7.0 find the same row.
    QByteArray probe;
    if (!encode(c, value, &probe, nullptr))
        return -1;
    if (c.code == 'C') {
        // Text compares as bytes without the padding: no decoding per row.
        auto unpadded = [](const char *data, int length) {
            while (length > 0 && (data[length - 1] == ' ' || data[length - 1] == '\0'))
                --length;
            return length;
        };
        const int wantedLength = unpadded(probe.constData(), int(probe.size()));
        for (int row = std::max(0, from); row < m_rows.size(); ++row) {
            const char *have = record(m_rows[row]) + c.offset;
            if (std::memcmp(have, probe.constData(), size_t(wantedLength)) == 0 &&
                unpadded(have, c.field.size) == wantedLength)
                return row;
        }
        return -1;
    }
    const QVariant wanted = decode(c, probe.constData());
    for (int row = std::max(0, from); row < m_rows.size(); ++row) {
        const QVariant have = decode(c, record(m_rows[row]) + c.offset);
        if (have.isValid() != wanted.isValid())
            continue;
        if (!have.isValid())
            return row;
        const bool number = c.code == 'N' || c.code == 'F' || c.code == 'I';
        if (number ? have.toDouble() == wanted.toDouble() : have == wanted)
            return row;
    }
    return -1;
}

QList<int> DbfTable::rowsInIndexOrder(const QString &tag) const
{
    for (const DbfIndex &index : m_indexes) {
        if (index.tag.compare(tag, Qt::CaseInsensitive) != 0)
            continue;
        QList<int> rows;
        for (int r : recordsInKeyOrder(m_columns[fieldIndex(index.field)])) {
            const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), r);
            if (it != m_rows.end() && *it == r)
                rows.append(int(it - m_rows.begin()));
        }
        return rows;
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Batch move

bool DbfTable::copyRowsFrom(const DbfTable &source, CopyMode mode, const QString &keyField)
{
    if (!m_open || !source.m_open)
        return fail(u"Both tables must be open to copy rows."_s);
    // Both tables as they are on disk now: a handle held open for long (the variable window's)
    // may lag behind writes made through another handle, and its old values must not be copied.
    {
        QFile f;
        if (!beginWrite(f))
            return false;
    }
    DbfTable fresh;
    if (!fresh.open(source.m_path))
        return fail(fresh.errorString());
    return copyRows(fresh, mode, keyField);
}

bool DbfTable::copyRows(const DbfTable &source, CopyMode mode, const QString &keyField)
{
    QList<std::pair<int, int>> pairs; // (column here, column in source)
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const int j = source.fieldIndex(m_columns[i].field.name);
        if (j >= 0)
            pairs.append({int(i), j});
    }
    QByteArray records = m_records;
    quint32 count = m_recordCount;
    QList<int> rows = m_rows;

    auto copyInto = [&](qsizetype at, int sourceRecord) {
        for (const auto &[i, j] : pairs) {
            const Column &to = m_columns[i];
            const Column &from = source.m_columns[j];
            const char *src = source.record(sourceRecord) + from.offset;
            if (to.code == from.code && to.field.size == from.field.size &&
                to.field.decimals == from.field.decimals) {
                records.replace(at + to.offset, to.field.size, QByteArray(src, to.field.size));
                continue;
            }
            QByteArray bytes;
            QString why;
            if (!encode(to, source.decode(from, src), &bytes, &why))
                return fail(u"Copying row "_s +
                            QString::number(source.m_rows.indexOf(sourceRecord) + 1) + u" of "_s +
                            native(source.m_path) + u": "_s + why);
            records.replace(at + to.offset, bytes.size(), bytes);
        }
        return true;
    };

    if (mode == CopyMode::Append) {
        for (int r : source.m_rows) {
            const qsizetype at = records.size();
            records += blankRecord();
            if (!copyInto(at, r))
                return false;
            rows.append(int(count++));
        }
    } else {
        const int here = fieldIndex(keyField);
        const int there = source.fieldIndex(keyField);
        if (here < 0 || there < 0)
            return fail(u"Cannot match rows on "_s + quoted(keyField) +
                        u": both tables need that column."_s);
        // Keys compare as values (a number is a number whatever its column width); empty
        // keys match nothing.
        auto keyText = [](const QVariant &v) -> QString {
            if (!v.isValid())
                return QString();
            if (v.typeId() == QMetaType::QString)
                return u"s:"_s + v.toString();
            if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::Bool)
                return u"v:"_s + v.toString();
            return u"n:"_s + QString::number(v.toDouble(), 'g', 17);
        };
        const Column &sc = source.m_columns[there];
        QHash<QString, int> byKey;
        for (int r : source.m_rows) {
            const QString k = keyText(source.decode(sc, source.record(r) + sc.offset));
            if (!k.isEmpty() && !byKey.contains(k))
                byKey.insert(k, r);
        }
        const Column &tc = m_columns[here];
        for (int r : std::as_const(rows)) {
            const QString k = keyText(decode(tc, record(r) + tc.offset));
            const auto it = byKey.constFind(k);
            if (k.isEmpty() || it == byKey.constEnd())
                continue;
            if (!copyInto(qsizetype(r) * m_recordLength, it.value()))
                return false;
        }
    }

    const QByteArray header = stampedHeader(count);
    if (!writeWhole(header, records))
        return false;
    m_records = records;
    m_recordCount = count;
    m_rows = rows;
    m_header = header;
    return writeIndex();
}

// ---------------------------------------------------------------------------------------------
// Creating, removing, renaming

bool DbfTable::checkIndexes(const QList<DbfField> &fields, const QList<DbfIndex> &indexes,
                            QString *why)
{
    auto refuse = [&](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    if (indexes.size() > MdxFile::maxTags)
        return refuse(u"an index file holds at most "_s + QString::number(MdxFile::maxTags) +
                      u" tags."_s);
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        const DbfIndex &index = indexes[i];
        QString nameWhy;
        if (!DbfField::checkName(index.tag, &nameWhy) ||
            !std::all_of(index.tag.begin(), index.tag.end(),
                         [](QChar c) { return c.unicode() < 0x80; }))
            return refuse(u"the index tag name "_s + quoted(index.tag) +
                          u" is not 1 to 10 letters, digits and \"_\", beginning with a letter."_s);
        for (qsizetype j = 0; j < i; ++j) {
            if (indexes[j].tag.compare(index.tag, Qt::CaseInsensitive) == 0)
                return refuse(u"the index tag "_s + quoted(index.tag) + u" occurs twice."_s);
        }
        const auto field = std::find_if(fields.begin(), fields.end(), [&](const DbfField &f) {
            return f.name.compare(index.field.trimmed(), Qt::CaseInsensitive) == 0;
        });
        if (field == fields.end())
            return refuse(u"the index tag "_s + quoted(index.tag) + u" is on "_s +
                          quoted(index.field) + u", which is no column of the table."_s);
        if (field->type == DbfField::Type::Logical || field->type == DbfField::Type::Date ||
            (field->type == DbfField::Type::String && field->size > MdxFile::maxCharKeyLength))
            return refuse(u"the column "_s + quoted(field->name) + u" cannot be indexed."_s);
    }
    return true;
}

bool DbfTable::create(const QString &path, const QList<DbfField> &fields,
                      const QList<DbfIndex> &indexes, QString *error)
{
    auto refuse = [&](const QString &what) {
        if (error)
            *error = u"Cannot create table "_s + native(path) + u": "_s + what;
        return false;
    };
    if (fields.isEmpty() || fields.size() > maxFields)
        return refuse(u"a table has 1 to "_s + QString::number(maxFields) + u" columns."_s);
    QList<DbfField> defs;
    int recordLength = 1;
    for (const DbfField &given : fields) {
        DbfField f = given;
        QString why;
        if (!DbfField::checkName(f.name, &why))
            return refuse(why);
        for (const DbfField &other : std::as_const(defs)) {
            if (other.name.compare(f.name, Qt::CaseInsensitive) == 0)
                return refuse(u"the column name "_s + quoted(f.name) + u" occurs twice."_s);
        }
        switch (f.type) {
        case DbfField::Type::Integer:
            f.size = DbfField::integerWidth;
            f.decimals = 0;
            break;
        case DbfField::Type::String:
            if (f.size < 1 || f.size > DbfField::maxStringSize)
                return refuse(u"the text column "_s + quoted(f.name) + u" has the size "_s +
                              QString::number(f.size) + u"; sizes run from 1 to 255."_s);
            f.decimals = 0;
            break;
        case DbfField::Type::Numeric:
        case DbfField::Type::Float:
            if (f.size < 1 || f.size > maxNumericWidth || f.decimals < 0 ||
                (f.decimals > 0 && f.decimals > f.size - 2))
                return refuse(u"the number column "_s + quoted(f.name) + u" has the width "_s +
                              QString::number(f.size) + u" with "_s + QString::number(f.decimals) +
                              u" decimals."_s);
            break;
        case DbfField::Type::Logical:
            f.size = 1;
            f.decimals = 0;
            break;
        case DbfField::Type::Date:
            f.size = 8;
            f.decimals = 0;
            break;
        }
        recordLength += f.size;
        defs.append(f);
    }
    if (recordLength > maxRecordLength)
        return refuse(u"the columns need "_s + QString::number(recordLength) +
                      u" bytes per row; a table row holds at most "_s +
                      QString::number(maxRecordLength) + u"."_s);
    QString why;
    if (!checkIndexes(defs, indexes, &why))
        return refuse(why);

    const int headerLength = level4Layout.start + level4Layout.size * int(defs.size()) + 1;
    QByteArray header(headerLength, '\0');
    header[hdrVersion] = versionDbase4;
    header.replace(hdrDate, 3, todayBytes());
    putU32(header, hdrCount, 0);
    putU16(header, hdrHeaderLength, quint32(headerLength));
    putU16(header, hdrRecordLength, quint32(recordLength));
    header[hdrLanguageDriver] = ansiDriver;
    int pos = level4Layout.start;
    for (const DbfField &f : std::as_const(defs)) {
        QByteArray name;
        cp1252::encode(f.name, &name);
        header.replace(pos, name.size(), name);
        char code = 'C';
        switch (f.type) {
        case DbfField::Type::Integer:
        case DbfField::Type::Numeric:
            code = 'N';
            break;
        case DbfField::Type::String:
            code = 'C';
            break;
        case DbfField::Type::Float:
            code = 'F';
            break;
        case DbfField::Type::Logical:
            code = 'L';
            break;
        case DbfField::Type::Date:
            code = 'D';
            break;
        }
        header[pos + level4Layout.type] = code;
        header[pos + level4Layout.length] = char(f.size);
        header[pos + level4Layout.decimals] = char(f.decimals);
        pos += level4Layout.size;
    }
    header[pos] = terminator;

    // The new table goes through the same reader as any other, then takes its index marks.
    DbfTable table;
    table.m_path = path;
    if (!table.load(header + QByteArray(1, eofMarker)))
        return refuse(table.errorString());
    table.m_indexes = indexes;
    table.markIndexes(&table.m_header);
    if (!table.writeWhole(table.m_header, {})) {
        if (error)
            *error = table.errorString();
        return false;
    }
    if (indexes.isEmpty()) {
        // An index file left from an earlier table of this name would travel with this one.
        const QString stale = findIndexFile(path);
        if (!stale.isEmpty() && !QFile::remove(stale))
            return refuse(u"the old index file "_s + native(stale) + u" cannot be deleted."_s);
        return true;
    }
    if (!table.writeIndex()) {
        if (error)
            *error = table.errorString();
        return false;
    }
    return true;
}

bool DbfTable::exists(const QString &path)
{
    return QFileInfo(path).isFile();
}

QString DbfTable::indexPath(const QString &tablePath)
{
    const QString found = findIndexFile(tablePath);
    if (!found.isEmpty())
        return found;
    const QFileInfo fi(tablePath);
    return fi.absoluteDir().filePath(fi.completeBaseName() + u".MDX"_s);
}

bool DbfTable::remove(const QString &path, QString *error)
{
    if (isInReadOnlyFolder(path)) {
        QString why;
        checkWritableTarget(path, &why);
        if (error)
            *error = why;
        return false;
    }
    const QString mdx = findIndexFile(path);
    QFile table(path);
    if (table.exists() && !table.remove()) {
        if (error)
            *error =
                u"Cannot delete table "_s + native(path) + u" ("_s + table.errorString() + u")."_s;
        return false;
    }
    QFile index(mdx);
    if (!mdx.isEmpty() && !index.remove()) {
        if (error)
            *error = u"Cannot delete the index file "_s + native(mdx) + u" ("_s +
                     index.errorString() + u")."_s;
        return false;
    }
    return true;
}

bool DbfTable::rename(const QString &from, const QString &to, QString *error)
{
    auto refuse = [&](const QString &what) {
        if (error)
            *error =
                u"Cannot rename table "_s + native(from) + u" to "_s + native(to) + u": "_s + what;
        return false;
    };
    if (!exists(from))
        return refuse(u"there is no such table."_s);
    const QString fromIndex = findIndexFile(from);
    const QString oldIndex = findIndexFile(to);
    const QFileInfo target(to);
    const QString toIndex = target.absoluteDir().filePath(target.completeBaseName() + u".MDX"_s);

    // Everything that can fail for want of room or rights happens before the table is renamed:
    // the index file first gets the new table name in its header, in its own place.
    if (!fromIndex.isEmpty()) {
        QFile in(fromIndex);
        if (!in.open(QIODevice::ReadOnly))
            return refuse(u"the index file "_s + native(fromIndex) + u" cannot be read ("_s +
                          in.errorString() + u")."_s);
        QByteArray bytes = in.readAll();
        in.close();
        constexpr int nameAt = 4, nameLength = 16;
        if (bytes.size() >= nameAt + nameLength) {
            QByteArray name;
            if (cp1252::encode(target.completeBaseName().toUpper(), &name)) {
                name.truncate(nameLength);
                bytes.replace(nameAt, nameLength, name.leftJustified(nameLength, '\0'));
            }
        }
        QString why;
        if (!writeFileAtomically(fromIndex, bytes, &why))
            return refuse(why);
    }
    QString why;
    if (!checkWritableTarget(to, &why) ||
        (!oldIndex.isEmpty() && !checkWritableTarget(oldIndex, &why)))
        return refuse(why);

    // rename() replaces the target in one step, so the name always holds a whole table.
    std::error_code ec;
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (ec)
        return refuse(QString::fromLocal8Bit(ec.message()));
    auto indexLeft = [&](const QString &what) {
        if (error)
            *error = u"Table "_s + native(to) + u" is in place, but "_s + what +
                     u" Its index is made anew at the next change of the table."_s;
        return false;
    };
    if (!fromIndex.isEmpty()) {
        std::filesystem::rename(fsPath(fromIndex), fsPath(toIndex), ec);
        if (ec)
            return indexLeft(u"its index file "_s + native(fromIndex) + u" cannot be renamed ("_s +
                             QString::fromLocal8Bit(ec.message()) + u")."_s);
    }
    if (!oldIndex.isEmpty() && oldIndex != toIndex &&
        (fromIndex.isEmpty() || oldIndex != fromIndex) && QFileInfo::exists(oldIndex) &&
        !QFile::remove(oldIndex))
        return indexLeft(u"the old index file "_s + native(oldIndex) + u" cannot be deleted."_s);
    if (fromIndex.isEmpty() && !oldIndex.isEmpty() && oldIndex == toIndex &&
        !QFile::remove(oldIndex))
        return indexLeft(u"the old index file "_s + native(oldIndex) + u" cannot be deleted."_s);
    return true;
}
