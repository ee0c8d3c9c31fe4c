#include "core/platform/dbase/dbftable.h"

#include "core/platform/codepage.h"
#include "core/platform/dbase/dbfformat_p.h"
#include "core/platform/dbase/mdxfile.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;
using namespace dbfformat;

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
    rowsChanged();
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
    rowsChanged();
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

// ---------------------------------------------------------------------------------------------
// Finding and ordering

void DbfTable::rowsChanged()
{
    m_rowsChanged = ++m_changes;
    m_columnChanged.clear();
}

quint64 DbfTable::changeStamp(int field) const
{
    return std::max(m_rowsChanged, m_columnChanged.value(field, 0));
}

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
