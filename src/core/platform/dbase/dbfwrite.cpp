#include "core/platform/dbase/dbftable.h"

#include "core/platform/atomicfile.h"
#include "core/platform/dbase/dbfformat_p.h"
#include "core/platform/dbase/mdxfile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;
using namespace dbfformat;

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
    rowsChanged();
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
    return updateRows({{row, values}});
}

bool DbfTable::updateRows(const QList<std::pair<int, QVariantMap>> &changes)
{
    if (!m_open)
        return fail(u"No table is open."_s);
    if (changes.isEmpty())
        return true;
    QFile f;
    if (!beginWrite(f))
        return false;
    QByteArray records = m_records;
    int first = std::numeric_limits<int>::max();
    int last = -1;
    bool keyTouched = false;
    for (const auto &[row, values] : changes) {
        if (row < 0 || row >= m_rows.size())
            return failFile(u"there is no row "_s + QString::number(row + 1) + u'.');
        const int r = m_rows[row];
        const qsizetype at = qsizetype(r) * m_recordLength;
        QByteArray rec(records.constData() + at, m_recordLength);
        if (!buildRecord(&rec, values))
            return false;
        records.replace(at, m_recordLength, rec);
        first = std::min(first, r);
        last = std::max(last, r);
        keyTouched = keyTouched || indexTouched(values);
    }
    // The records from the first changed to the last go out in one write: those between are
    // written as they are on the disk, which beginWrite has just read.
    const QByteArray span = records.sliced(qsizetype(first) * m_recordLength,
                                           qsizetype(last - first + 1) * m_recordLength);
    const QByteArray header = stampedHeader(m_recordCount);
    const qint64 at = m_header.size() + qint64(first) * m_recordLength;
    if (!writeAt(f, {{at, span}, {0, header.left(hdrFixedPart)}}))
        return false;
    m_records = records;
    m_header = header;
    ++m_changes;
    m_columnChanged.resize(m_columns.size());
    for (const auto &change : changes) {
        for (auto it = change.second.cbegin(); it != change.second.cend(); ++it) {
            const int field = fieldIndex(it.key());
            if (field >= 0)
                m_columnChanged[field] = m_changes;
        }
    }
    return (!keyTouched && !m_indexStale) || writeIndex();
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
    rowsChanged();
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
    rowsChanged();
    return writeIndex();
}
