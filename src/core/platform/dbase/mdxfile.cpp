#include "core/platform/dbase/mdxfile.h"

#include "core/platform/codepage.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <cmath>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// Offsets in the file header (page 0).
constexpr int hdrVersion = 0;
constexpr int hdrCreated = 1;
constexpr int hdrTableName = 4;
constexpr int hdrTableNameLength = 16;
constexpr int hdrBlockPages = 20;
constexpr int hdrBlockBytes = 22;
constexpr int hdrProduction = 24;
constexpr int hdrTagSlots = 25;
constexpr int hdrTagEntryLength = 26;
constexpr int hdrTagsInUse = 28;
constexpr int hdrNextTag = 30;
constexpr int hdrMarker = 31;
constexpr int hdrPageCount = 32;
constexpr int hdrFreePage = 36;
constexpr int hdrBlocksFree = 40;
constexpr int hdrUpdated = 44;
constexpr int fileHeaderBytes = 2048;
constexpr int tagTableOffset = 544;
constexpr int tagEntryLength = 32;
constexpr int tagSlots = 48;

// Offsets in a tag table entry.
constexpr int tteHeaderPage = 0;
constexpr int tteName = 4;
constexpr int tteNameLength = 11;
constexpr int tteKeyFormat = 15;
constexpr int tteLeft = 16;
constexpr int tteRight = 17;
constexpr int tteParent = 18;
constexpr int tteMarker = 19;
constexpr int tteKeyType = 20;

// Offsets in a tag header block.
constexpr int thRootPage = 0;
constexpr int thPages = 4;
constexpr int thKeyFormat = 8;
constexpr int thKeyType = 9;
constexpr int thMarker = 11;
constexpr int thKeyLength = 12;
constexpr int thKeysPerBlock = 14;
constexpr int thSecondaryType = 16;
constexpr int thItemLength = 18;
constexpr int thSerial = 20;
constexpr int thUnique = 23;
constexpr int thExpression = 24;
constexpr int thHasFilter = 245;
constexpr int thHasKeys = 246;
constexpr int thFirstLeaf = 248;
constexpr int thLastLeaf = 252;
constexpr int thDate = 257;
constexpr int thSingleField = 480;

// A key format of 0x10 is what dBase writes for an ascending, non-unique tag.
constexpr char keyFormatPlain = 0x10;
constexpr int maxDepth = 32;

void putU16(QByteArray &b, qsizetype at, quint32 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void putU32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

quint32 getU16(const QByteArray &b, qsizetype at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8;
}

quint32 getU32(const QByteArray &b, qsizetype at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uchar(b[at + i]);
    return v;
}

void putDate(QByteArray &b, qsizetype at, QDate d)
{
    b[at] = char(std::clamp(d.year() - 1900, 0, 255));
    b[at + 1] = char(d.month());
    b[at + 2] = char(d.day());
}

int itemLengthFor(int keyLength)
{
    return (keyLength + 4 + 3) / 4 * 4;
}

int keysPerBlockFor(int itemLength)
{
    return (MdxFile::blockSize - 12) / itemLength;
}

// Splits count items into groups of at most cap, as evenly as possible, so that no group is
// nearly empty (an interior node with a single child would have no key at all).
QList<int> evenGroups(qsizetype count, int cap)
{
    QList<int> sizes;
    if (count == 0)
        return sizes;
    const qsizetype groups = (count + cap - 1) / cap;
    for (qsizetype g = 0; g < groups; ++g)
        sizes.append(int(count / groups + (g < count % groups ? 1 : 0)));
    return sizes;
}

// Left, right and parent links of the tag table: a binary search tree over the tag names in
// the order the tags were added, numbered from 1 (0 = none).
struct TagLinks
{
    int left = 0, right = 0, parent = 0;
};

QList<TagLinks> tagTree(const QList<QByteArray> &names)
{
    QList<TagLinks> links(names.size());
    for (int i = 1; i < names.size(); ++i) {
        int at = 0;
        for (;;) {
            int &child = names[i] < names[at] ? links[at].left : links[at].right;
            if (child == 0) {
                child = i + 1;
                links[i].parent = at + 1;
                break;
            }
            at = child - 1;
        }
    }
    return links;
}

} // namespace

QByteArray MdxFile::numericKey(QByteArrayView decimalText)
{
    QByteArray key(numericKeyLength, '\0');
    QByteArray text = decimalText.trimmed().toByteArray();
    bool negative = false;
    if (text.startsWith('-') || text.startsWith('+')) {
        negative = text.startsWith('-');
        text.remove(0, 1);
    }
    qsizetype point = text.indexOf('.');
    QByteArray whole = point < 0 ? text : text.left(point);
    QByteArray fraction = point < 0 ? QByteArray() : text.mid(point + 1);
    while (whole.startsWith('0'))
        whole.remove(0, 1);
    while (fraction.endsWith('0'))
        fraction.chop(1);

    int exponent = int(whole.size());
    QByteArray digits = whole + fraction;
    if (whole.isEmpty()) {
        // Below 1: the exponent counts the zeros after the point, negatively.
        qsizetype zeros = 0;
        while (zeros < digits.size() && digits[zeros] == '0')
            ++zeros;
        digits.remove(0, zeros);
        exponent = -int(zeros);
    }
    while (digits.endsWith('0'))
        digits.chop(1);
    if (digits.isEmpty()) {
        exponent = 0; // zero
        negative = false;
    }
    if (digits.size() > 20)
        digits.truncate(20);

    key[0] = char(52 + exponent);
    key[1] = char((digits.size() << 2) | 0x01 | (negative ? 0x80 : 0));
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int d = digits[i] - '0';
        if (i % 2 == 0)
            key[2 + i / 2] = char(d << 4);
        else
            key[2 + i / 2] = char(key[2 + i / 2] | d);
    }
    return key;
}

QByteArray MdxFile::numericKey(double value)
{
    if (!std::isfinite(value))
        value = 0;
    // Ten decimals are more than any column we index holds; the rest is binary noise.
    return numericKey(QByteArray::number(value, 'f', 10));
}

std::optional<double> MdxFile::numericValue(QByteArrayView key)
{
    if (key.size() != numericKeyLength)
        return std::nullopt;
    const int exponent = int(uchar(key[0])) - 52;
    const int count = (uchar(key[1]) >> 2) & 0x1F;
    const bool negative = uchar(key[1]) & 0x80;
    if (count > 20)
        return std::nullopt;
    QByteArray text = "0.";
    for (int i = 0; i < count; ++i) {
        const int d = i % 2 == 0 ? (uchar(key[2 + i / 2]) >> 4) : (uchar(key[2 + i / 2]) & 0x0F);
        if (d > 9)
            return std::nullopt;
        text.append(char('0' + d));
    }
    if (count == 0)
        return 0.0;
    text += 'e' + QByteArray::number(exponent);
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return negative ? -v : v;
}

QByteArray MdxFile::build(const QString &tableBaseName, const QList<Tag> &tags, QString *error)
{
    auto fail = [&](const QString &what) {
        if (error)
            *error = what;
        return QByteArray();
    };
    if (tags.isEmpty() || tags.size() > maxTags)
        return fail(u"An index file holds 1 to "_s + QString::number(maxTags) + u" tags."_s);

    const QDate today = QDate::currentDate();
    QByteArray file(fileHeaderBytes, '\0');
    quint32 pages = fileHeaderBytes / pageSize;
    constexpr quint32 blockPages = blockSize / pageSize;

    file[hdrVersion] = 2;
    putDate(file, hdrCreated, today);
    QByteArray base;
    cp1252::encode(tableBaseName.toUpper(), &base);
    base.truncate(hdrTableNameLength);
    file.replace(hdrTableName, base.size(), base);
    putU16(file, hdrBlockPages, blockPages);
    putU16(file, hdrBlockBytes, blockSize);
    file[hdrProduction] = 1;
    file[hdrTagSlots] = char(tagSlots);
    putU16(file, hdrTagEntryLength, tagEntryLength);
    putU16(file, hdrTagsInUse, quint32(tags.size()));
    file[hdrNextTag] = char(tags.size() + 1);
    file[hdrMarker] = 0x1B;
    putU32(file, hdrFreePage, 0);
    putU32(file, hdrBlocksFree, 0);
    putDate(file, hdrUpdated, today);
    file[tagTableOffset - tagEntryLength + 17] = 0x01; // as dBase writes it

    QList<QByteArray> names;
    for (const Tag &tag : tags) {
        QByteArray name;
        if (tag.name.isEmpty() || tag.name.size() >= tteNameLength ||
            !cp1252::encode(tag.name, &name))
            return fail(u"The index tag name \""_s + tag.name + u"\" cannot be stored."_s);
        names.append(name);
    }
    const QList<TagLinks> links = tagTree(names);

    for (qsizetype t = 0; t < tags.size(); ++t) {
        const Tag &tag = tags[t];
        QByteArray expression;
        if (tag.expression.isEmpty() || tag.expression.size() > maxExpressionLength ||
            !cp1252::encode(tag.expression, &expression))
            return fail(u"The key expression of index tag \""_s + tag.name +
                        u"\" cannot be stored."_s);
        const int keyLength = tag.keyType == 'N' ? numericKeyLength : tag.keyLength;
        if (keyLength < 1 || keyLength > maxCharKeyLength)
            return fail(u"The keys of index tag \""_s + tag.name + u"\" are longer than "_s +
                        QString::number(maxCharKeyLength) + u" bytes."_s);
        const int itemLength = itemLengthFor(keyLength);
        const int perBlock = keysPerBlockFor(itemLength);

        const quint32 headerPage = pages;
        pages += blockPages;
        QByteArray header(blockSize, '\0');

        // Leaves first, then each level of interior nodes up to a single root. Each node is
        // (page, last key); an empty tag is one empty leaf.
        struct Node
        {
            quint32 page;
            QByteArray lastKey;
        };
        QList<QByteArray> blocks;
        auto newBlock = [&](const QByteArray &bytes) {
            blocks.append(bytes);
            const quint32 page = pages;
            pages += blockPages;
            return page;
        };
        QList<Node> level;
        qsizetype at = 0;
        QList<int> leafSizes = evenGroups(tag.entries.size(), perBlock);
        if (leafSizes.isEmpty())
            leafSizes.append(0);
        for (int n : leafSizes) {
            QByteArray node(blockSize, '\0');
            putU32(node, 0, quint32(n));
            QByteArray last;
            for (int i = 0; i < n; ++i, ++at) {
                const Entry &e = tag.entries[at];
                if (e.key.size() != keyLength)
                    return fail(u"A key of index tag \""_s + tag.name +
                                u"\" has the wrong length."_s);
                const qsizetype pos = 8 + qsizetype(i) * itemLength;
                putU32(node, pos, e.record);
                node.replace(pos + 4, keyLength, e.key);
                last = e.key;
            }
            level.append(Node{newBlock(node), last});
        }
        const quint32 firstLeaf = level.first().page;
        const quint32 lastLeaf = level.last().page;
        while (level.size() > 1) {
            QList<Node> up;
            qsizetype c = 0;
            for (int n : evenGroups(level.size(), perBlock + 1)) {
                // n children, n - 1 keys; the last child's page follows the last key.
                QByteArray node(blockSize, '\0');
                putU32(node, 0, quint32(n - 1));
                for (int i = 0; i < n; ++i, ++c) {
                    const qsizetype pos = 8 + qsizetype(i) * itemLength;
                    putU32(node, pos, level[c].page);
                    if (i < n - 1)
                        node.replace(pos + 4, keyLength, level[c].lastKey);
                }
                up.append(Node{newBlock(node), level[c - 1].lastKey});
            }
            level = up;
        }

        putU32(header, thRootPage, level.first().page);
        putU32(header, thPages, quint32(blocks.size()) * blockPages);
        header[thKeyFormat] = keyFormatPlain;
        header[thKeyType] = tag.keyType;
        header[thMarker] = 0x1B;
        putU16(header, thKeyLength, quint32(keyLength));
        putU16(header, thKeysPerBlock, quint32(perBlock));
        putU16(header, thSecondaryType, tag.keyType == 'D' ? 1 : 0);
        putU16(header, thItemLength, quint32(itemLength));
        header[thSerial] = 1;
        header[thUnique] = 0;
        header.replace(thExpression, expression.size(), expression);
        header[thHasFilter] = 0;
        header[thHasKeys] = tag.entries.isEmpty() ? 0 : 1;
        putU32(header, thFirstLeaf, firstLeaf);
        putU32(header, thLastLeaf, lastLeaf);
        putDate(header, thDate, today);
        header[thSingleField] = 1;

        const qsizetype entry = tagTableOffset + t * tagEntryLength;
        putU32(file, entry + tteHeaderPage, headerPage);
        file.replace(entry + tteName, names[t].size(), names[t]);
        file[entry + tteKeyFormat] = keyFormatPlain;
        file[entry + tteLeft] = char(links[t].left);
        file[entry + tteRight] = char(links[t].right);
        file[entry + tteParent] = char(links[t].parent);
        file[entry + tteMarker] = 0x02;
        file[entry + tteKeyType] = tag.keyType;

        file.append(header);
        for (const QByteArray &b : blocks)
            file.append(b);
    }
    putU32(file, hdrPageCount, pages);
    Q_ASSERT(file.size() == qsizetype(pages) * pageSize);
    return file;
}

bool MdxFile::fail(const QString &what)
{
    m_tags.clear();
    m_error = u"Index file "_s + QDir::toNativeSeparators(m_fileName) + u": "_s + what;
    return false;
}

bool MdxFile::read(const QString &path)
{
    m_fileName = path;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(u"cannot be read ("_s + f.errorString() + u')');
    // Every page reference is checked against the size, so reading it whole is bounded.
    return parse(f.readAll(), path);
}

bool MdxFile::parse(const QByteArray &bytes, const QString &fileName)
{
    m_fileName = fileName;
    m_tags.clear();
    m_error.clear();
    const qsizetype size = bytes.size();
    if (size < fileHeaderBytes)
        return fail(u"it is shorter than its header ("_s + QString::number(size) + u" bytes)."_s);
    const quint32 blockPages = getU16(bytes, hdrBlockPages);
    const quint32 blockBytes = getU16(bytes, hdrBlockBytes);
    if (blockPages == 0 || blockPages > 64 || blockBytes != blockPages * pageSize)
        return fail(u"its block size ("_s + QString::number(blockBytes) + u" bytes, "_s +
                    QString::number(blockPages) + u" pages) is not valid."_s);
    const quint32 entryLength = getU16(bytes, hdrTagEntryLength);
    const quint32 tagCount = getU16(bytes, hdrTagsInUse);
    // dBase removes the file with its last tag: a file without tags is damaged, and a table
    // that took it would lose its indexes without a word.
    if (tagCount == 0)
        return fail(u"it holds no index tags."_s);
    if (entryLength < tteKeyType + 1 || tagCount > maxTags ||
        tagTableOffset + qsizetype(tagCount) * entryLength > fileHeaderBytes)
        return fail(u"its tag table ("_s + QString::number(tagCount) + u" tags of "_s +
                    QString::number(entryLength) + u" bytes) does not fit its header."_s);

    // A block at page p must lie wholly inside the file.
    auto blockAt = [&](quint32 page, qsizetype length) -> qsizetype {
        const qsizetype off = qsizetype(page) * pageSize;
        if (page < fileHeaderBytes / pageSize || off + length > size)
            return -1;
        return off;
    };

    QList<Tag> tags;
    for (quint32 t = 0; t < tagCount; ++t) {
        const qsizetype entry = tagTableOffset + qsizetype(t) * entryLength;
        Tag tag;
        QByteArray name = bytes.mid(entry + tteName, tteNameLength);
        name.truncate(name.indexOf('\0') < 0 ? name.size() : name.indexOf('\0'));
        tag.name = cp1252::decode(name).trimmed();
        if (tag.name.isEmpty())
            return fail(u"tag "_s + QString::number(t + 1) + u" has no name."_s);
        const QString what = u"tag \""_s + tag.name + u"\": "_s;

        const quint32 headerPage = getU32(bytes, entry + tteHeaderPage);
        const qsizetype th = blockAt(headerPage, pageSize);
        if (th < 0)
            return fail(what + u"its header page "_s + QString::number(headerPage) +
                        u" lies outside the file."_s);
        tag.keyType = bytes[th + thKeyType];
        if (tag.keyType != 'N' && tag.keyType != 'C' && tag.keyType != 'D')
            return fail(what + u"its key type is not N, C or D."_s);
        tag.keyLength = int(getU16(bytes, th + thKeyLength));
        const int itemLength = int(getU16(bytes, th + thItemLength));
        const bool lengthOk = tag.keyType == 'N' ? tag.keyLength == numericKeyLength
                              : tag.keyType == 'D'
                                  ? tag.keyLength == 8
                                  : tag.keyLength >= 1 && tag.keyLength <= maxCharKeyLength;
        if (!lengthOk || itemLength < tag.keyLength + 4 || itemLength > int(blockBytes) - 12)
            return fail(what + u"its key length "_s + QString::number(tag.keyLength) +
                        u" (item length "_s + QString::number(itemLength) + u") is not valid."_s);
        QByteArray expression = bytes.mid(th + thExpression, maxExpressionLength + 1);
        const qsizetype end = expression.indexOf('\0');
        if (end < 0)
            return fail(what + u"its key expression is not terminated."_s);
        tag.expression = cp1252::decode(expression.left(end)).trimmed();
        tag.filtered = uchar(bytes[th + thHasFilter]) != 0;

        // Walk the tree depth first, children in order, so the leaves come out in key order.
        const int perBlock = (int(blockBytes) - 12) / itemLength;
        std::set<quint32> seen;
        struct Frame
        {
            quint32 page;
            int depth;
        };
        QList<Frame> stack{{getU32(bytes, th + thRootPage), 0}};
        while (!stack.isEmpty()) {
            const Frame fr = stack.takeLast();
            const qsizetype node = blockAt(fr.page, blockBytes);
            if (node < 0)
                return fail(what + u"node page "_s + QString::number(fr.page) +
                            u" lies outside the file."_s);
            if (!seen.insert(fr.page).second || fr.depth > maxDepth)
                return fail(what + u"its tree refers to page "_s + QString::number(fr.page) +
                            u" more than once."_s);
            const quint32 count = getU32(bytes, node);
            if (count > quint32(perBlock))
                return fail(what + u"node page "_s + QString::number(fr.page) + u" claims "_s +
                            QString::number(count) + u" keys; at most "_s +
                            QString::number(perBlock) + u" fit."_s);
            const quint32 after = getU32(bytes, node + 8 + qsizetype(count) * itemLength);
            if (after == 0) {
                for (quint32 i = 0; i < count; ++i) {
                    const qsizetype pos = node + 8 + qsizetype(i) * itemLength;
                    tag.entries.append(
                        Entry{bytes.mid(pos + 4, tag.keyLength), getU32(bytes, pos)});
                }
            } else {
                // Push children right to left so the leftmost is walked first.
                for (qsizetype i = count; i >= 0; --i) {
                    const quint32 child = getU32(bytes, node + 8 + i * itemLength);
                    stack.append(Frame{child, fr.depth + 1});
                }
            }
        }
        tags.append(tag);
    }
    m_tags = tags;
    return true;
}
