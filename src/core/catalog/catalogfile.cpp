#include "core/catalog/catalog.h"

#include "core/catalog/catalogfilename.h"
#include "core/catalog/cataloglines.h"
#include "core/catalog/codingcounter.h"
#include "core/nodes/nodetree.h"
#include "core/platform/atomicfile.h"
#include "core/platform/codepage.h"
#include "core/platform/progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint32 kInt32Max = std::numeric_limits<qint32>::max();
constexpr qint64 kInt32Min = std::numeric_limits<qint32>::min();
constexpr qint64 kUInt32Max = std::numeric_limits<quint32>::max();
// A damaged file may hold any number of bad lines; the first ones tell the story.
constexpr int kMaxWarnings = 50;

void appendNumber(QByteArray &out, qint64 v)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr - buf);
}

// The name as the catalog line stores it; a line break in a name would split the record, and
// the reader skips the name anyway.
QString lineSafe(const QString &name)
{
    if (!name.contains(u'\n') && !name.contains(u'\r'))
        return name;
    QString s = name;
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

} // namespace

namespace cataloglines {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

LineKind parseLine(const char *p, const char *e, Record *r, QString *why)
{
    while (p < e && isSpace(*p))
        ++p;
    if (p == e)
        return LineKind::Blank;
    for (int i = 0; i < 6; ++i) {
        while (p < e && isSpace(*p))
            ++p;
        if (p == e) {
            *why = u"it has %1 of the 6 numbers of a record"_s.arg(i);
            return LineKind::Damaged;
        }
        const char *start = p;
        bool negative = false;
        if (p < e && (*p == '-' || *p == '+')) {
            negative = *p == '-';
            ++p;
        }
        const char *digits = p;
        qint64 v = 0;
        bool tooLong = false;
        while (p < e && *p >= '0' && *p <= '9') {
            if (v > 100'000'000'000LL)
                tooLong = true;
            else
                v = v * 10 + (*p - '0');
            ++p;
        }
        if ((p == digits || (p < e && !isSpace(*p))) && i >= 4) {
            // The two last numbers are links that the reader makes anew: a record damaged only
            // there is kept.
            *why = u"field %1 is not a number, which the program does not need; the record was "
                   u"kept"_s.arg(i + 1);
            for (int k = i; k < 6; ++k)
                r->field[k] = 0;
            return LineKind::Record;
        }
        if (p == digits || (p < e && !isSpace(*p))) {
            if (i == 0 && start == p)
                *why = u"it is not a catalog record"_s;
            else
                *why = u"field %1 is not a number"_s.arg(i + 1);
            return LineKind::Damaged;
        }
        if (negative)
            v = -v;
        const bool unsignedField = i == 2; // the node identifier
        const qint64 lo = unsignedField ? 0 : kInt32Min;
        const qint64 hi = unsignedField ? kUInt32Max : qint64(kInt32Max);
        if ((tooLong || v < lo || v > hi) && i >= 4) {
            *why = u"field %1 (%2) is out of range, which the program does not need; the record "
                   u"was kept"_s.arg(i + 1)
                       .arg(QString::fromLatin1(QByteArrayView(start, p - start)));
            for (int k = i; k < 6; ++k)
                r->field[k] = 0;
            return LineKind::Record;
        }
        if (tooLong || v < lo || v > hi) {
            *why = u"field %1 (%2) is out of range"_s.arg(i + 1).arg(
                QString::fromLatin1(QByteArrayView(start, p - start)));
            return LineKind::Damaged;
        }
        r->field[i] = v;
    }
    return LineKind::Record;
}

namespace {

// Feeds the lines to the parser and fn the node identifier of each record.
struct NodeIdLines
{
    const std::function<void(qint64)> &fn;
    QString why;
    bool operator()(const char *p, const char *e)
    {
        Record rec;
        if (parseLine(p, e, &rec, &why) == LineKind::Record)
            fn(rec.nodeId());
        return true;
    }
};

} // namespace

void forEachRecordNodeId(QByteArrayView bytes, const std::function<void(qint64)> &fn)
{
    LineSplitter lines;
    NodeIdLines handle{fn, {}};
    lines.feed(bytes.data(), bytes.data() + bytes.size(), handle);
    lines.finish(handle);
}

void forEachRecordNodeId(const QString &path, const std::function<void(qint64)> &fn)
{
    // Straight system calls: a project's opening reads every catalog this way, and QFile's own
    // checks of each file cost more than the reading.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    LineSplitter lines;
    NodeIdLines handle{fn, {}};
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        lines.feed(chunk, chunk + got, handle);
    }
    ::close(fd);
    lines.finish(handle);
}

} // namespace cataloglines

// ---- writing -------------------------------------------------------------------------------

QByteArray Catalog::catalogBytes()
{
    qint32 index = 0;
    for (Segment *s = m_mainSegment; s; s = s->m_nextByBegin)
        s->m_orderIndex = index++;

    // Each node's name is encoded once. The file is cp1252 unless a name needs more, and then
    // UTF-8 behind a byte-order mark throughout.
    QHash<const Node *, QByteArray> names;
    bool utf8 = false;
    for (Segment *s = m_mainSegment; s; s = s->m_nextByBegin) {
        if (names.contains(s->m_node))
            continue;
        const QString name = lineSafe(s->m_node->name());
        QByteArray bytes;
        if (!cp1252::encode(name, &bytes))
            utf8 = true;
        names.insert(s->m_node, bytes);
    }
    if (utf8) {
        for (auto it = names.begin(); it != names.end(); ++it)
            it.value() = lineSafe(it.key()->name()).toUtf8();
    }

    QByteArray out;
    out.reserve(qsizetype(m_segmentCount) * 48 + 16);
    if (utf8)
        out.append(storedtext::utf8Bom, 3);
    const QByteArrayView sep(" \t");
    for (const Segment *s = m_mainSegment; s; s = s->m_nextByBegin) {
        const bool isMain = s == m_mainSegment;
        out.append(' ');
        appendNumber(out, s->m_begin);
        out.append(sep);
        appendNumber(out, s->m_end);
        out.append(sep);
        appendNumber(out, isMain ? 0 : s->m_node->data.id);
        out.append(sep);
        // The number is unsigned in the format; numbers are never negative here, and a
        // negative prestructured count is written with its sign so that it reads back.
        appendNumber(out, isMain ? qint64(m_prestructuredCount) : qint64(s->m_number));
        out.append(sep);
        appendNumber(out, s->m_nextByEnd ? s->m_nextByEnd->m_orderIndex : -1);
        out.append(sep);
        appendNumber(out, s->m_nextByNode ? s->m_nextByNode->m_orderIndex : -1);
        out.append(sep);
        out.append(names.value(s->m_node));
        out.append("\r\n", 2);
    }
    return out;
}

QString Catalog::catalogText()
{
    return storedtext::decode(catalogBytes());
}

int Catalog::writeCatalog(QString *error)
{
    QString why;
    if (m_readWhole && m_readProblem && QFileInfo::exists(m_fileName)) {
        if (keepDamagedCopy(m_fileName, &why).isEmpty()) {
            if (error)
                *error = QDir::toNativeSeparators(m_fileName) + u"\n\n"_s + why;
            return -1;
        }
        m_readProblem = false;
    }
    if (!m_readWhole || !writeFileAtomically(m_fileName, catalogBytes(), &why)) {
        if (error)
            *error = why.isEmpty() ? QDir::toNativeSeparators(m_fileName)
                                   : QDir::toNativeSeparators(m_fileName) + u"\n\n"_s + why;
        return -1;
    }
    if (error)
        error->clear();
    return m_segmentCount;
}

// ---- reading -------------------------------------------------------------------------------

Catalog::OpenResult Catalog::openCatalog(const CatalogContext &context, Node *fileNode,
                                         qint32 textLength, bool updateCounts)
{
    OpenResult r;
    std::unique_ptr<Catalog> cat(new Catalog(context, fileNode));
    const QString shownName = QDir::toNativeSeparators(cat->m_fileName);

    QFile file(cat->m_fileName);
    if (!QFileInfo::exists(cat->m_fileName)) {
        // The text has never been coded: a catalog made afresh, written at once.
        cat->makeMainSegment(0, textLength);
        cat->m_nextNumber = 1;
        if (context.createMissing) {
            const QByteArray fresh = "0 " + QByteArray::number(textLength) + " 0  0 0 0\r\n";
            QString why;
            if (!writeFileAtomically(cat->m_fileName, fresh, &why)) {
                r.message = shownName;
                r.caption = writeFailedCaption();
            }
        }
        r.created = true;
        // Counted as a catalog that is read: its main segment, so that the first coding of a
        // text counts from the same figure as every later one.
        if (updateCounts && context.counter && fileNode->parent()) {
            const QString e = context.counter->setCount(fileNode->parent(), fileNode->name(),
                                                        cat->m_segmentCount);
            if (!e.isEmpty())
                r.warnings << e;
        }
        cat->assignLevels();
        r.catalog = std::move(cat);
        return r;
    }

    // An existing file that cannot be read is never replaced by a fresh catalog: that would
    // destroy its codings.
    if (!file.open(QIODevice::ReadOnly)) {
        r.message = u"The catalog file %1 cannot be read (%2). The file was left as it is."_s.arg(
            shownName, file.errorString());
        r.caption = errorCaption();
        return r;
    }
    return readCatalog(context, fileNode, textLength, updateCounts, file);
}

Catalog::OpenResult Catalog::readCatalog(const CatalogContext &context, Node *fileNode,
                                         qint32 textLength, bool updateCounts, QIODevice &file)
{
    OpenResult r;
    std::unique_ptr<Catalog> cat(new Catalog(context, fileNode));
    const QString shownName = QDir::toNativeSeparators(cat->m_fileName);
    auto refuse = [&](const QString &why) {
        r.message = u"The catalog file %1 %2. The file was left as it is."_s.arg(shownName, why);
        r.caption = errorCaption();
        return std::move(r);
    };

    NodeTree *tree = context.tree;
    ProgressReporter *progress = context.progress;
    int warningsLeftOut = 0;
    auto warn = [&](int lineNo, const QString &what) {
        if (r.warnings.size() >= kMaxWarnings)
            ++warningsLeftOut;
        else if (lineNo > 0)
            r.warnings << u"Catalog %1, line %2: %3."_s.arg(shownName).arg(lineNo).arg(what);
        else
            r.warnings << u"Catalog %1: %2."_s.arg(shownName, what);
    };

    qint64 largest = 0;
    std::vector<Segment *> toRenumber;
    bool haveMain = false;
    bool stop = false;
    QString firstRecordProblem;
    int lineNo = 0;
    using cataloglines::LineKind;

    auto handleLine = [&](const char *p, const char *e) {
        ++lineNo;
        cataloglines::Record rec;
        QString why;
        const LineKind kind = cataloglines::parseLine(p, e, &rec, &why);
        if (kind == LineKind::Blank)
            return;
        if (kind == LineKind::Record && !why.isEmpty())
            warn(lineNo, why);
        if (!haveMain) {
            if (kind == LineKind::Damaged) {
                firstRecordProblem = u"its first record (line %1) is not the main segment's "
                                     u"record: %2"_s.arg(lineNo)
                                         .arg(why);
                stop = true;
                return;
            }
            if (rec.field[2] != 0) {
                firstRecordProblem = u"its first record (line %1) is not the main segment's "
                                     u"record"_s.arg(lineNo);
                stop = true;
                return;
            }
            if (progress) {
                progress->setSegmentsMaximum(int(std::max<qint64>(rec.field[4], 1)));
                progress->setSegmentsPosition(0);
            }
            qint32 begin = qint32(rec.field[0]);
            if (begin != 0) {
                warn(
                    lineNo,
                    u"the main segment begins at %1 instead of 0; it now begins at 0"_s.arg(begin));
                begin = 0;
            }
            qint32 end = qint32(rec.field[1]);
            if (end <= 0)
                end = textLength;
            qint64 pre = rec.field[3];
            if (pre < std::numeric_limits<qint16>::min() ||
                pre > std::numeric_limits<qint16>::max()) {
                const qint64 clamped = std::clamp<qint64>(pre, std::numeric_limits<qint16>::min(),
                                                          std::numeric_limits<qint16>::max());
                warn(lineNo,
                     u"the prestructured count %1 is out of range; it is now %2"_s.arg(pre).arg(
                         clamped));
                pre = clamped;
            }
            cat->m_prestructuredCount = qint16(pre);
            cat->makeMainSegment(begin, end);
            haveMain = true;
            return;
        }
        if (kind == LineKind::Damaged) {
            warn(lineNo, why + u"; the line was left out"_s);
            return;
        }
        if (rec.field[2] == 0) {
            warn(lineNo, u"a second main segment's record; it was left out"_s);
            return;
        }
        Node *node = tree->findNodeById(qint32(quint32(rec.field[2])));
        if (!node || !node->parent()) {
            ++r.droppedCount; // its node was deleted: the record goes at the next write
            return;
        }
        const qint32 begin = qint32(rec.field[0]);
        const qint32 end = qint32(rec.field[1]);
        const qint32 number = qint32(rec.field[3]);
        if (begin < 0) {
            warn(lineNo,
                 u"the begin %1 lies before the text; the record was left out"_s.arg(begin));
            return;
        }
        if (end < begin)
            warn(lineNo, u"the end %1 lies before the begin %2"_s.arg(end).arg(begin));
        if (textLength >= 0 && (begin > textLength || end > textLength))
            warn(lineNo,
                 u"the segment %1 to %2 reaches past the end of the text (length %3)"_s.arg(begin)
                     .arg(end)
                     .arg(textLength));
        if (number <= 0)
            warn(lineNo,
                 u"the segment number %1 is not above 0; the segment gets a new number"_s.arg(
                     number));
        else
            largest = std::max<qint64>(largest, number);

        // Memory running out stops the reading; what was read stays to be looked at, but the
        // catalog will not be written, which would lose the records not read.
        auto outOfMemory = [&] {
            r.message = noMemoryText();
            r.caption = errorCaption();
            cat->m_readWhole = false;
            stop = true;
        };
        Segment *s = nullptr;
        try {
            s = cat->makeSegment(begin, end, node, number);
            cat->insert(s); // leaves s unlinked when it throws
        } catch (const std::bad_alloc &) {
            if (s)
                cat->freeSegment(s);
            return outOfMemory();
        }
        ++cat->m_segmentCount;
        if (progress)
            progress->stepSegments();
        if (number <= 0) {
            try {
                toRenumber.push_back(s);
            } catch (const std::bad_alloc &) {
                return outOfMemory();
            }
        }
    };

    // The file is read in chunks, so a large catalog is never held twice in memory.
    constexpr qsizetype kChunk = 1 << 16;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    cataloglines::LineSplitter lines;
    const auto handle = [&](const char *p, const char *e) {
        handleLine(p, e);
        return !stop;
    };
    bool readFailed = false;
    while (!stop) {
        const qint64 n = file.read(chunk.data(), kChunk);
        if (n < 0) {
            readFailed = true;
            break;
        }
        if (n == 0)
            break;
        if (!lines.feed(chunk.constData(), chunk.constData() + n, handle))
            break;
    }
    // A last line without its line end is read as it is: cut inside its numbers, it fails as a
    // record and is reported; cut after them, nothing that is read is lost.
    if (!stop && !readFailed)
        lines.finish(handle);
    const bool loneCr = lines.loneCr();
    if (loneCr)
        warn(0, u"lines end in CR alone; they were read as lines"_s);

    // A file that could not be read to its end would lose its last codings at the next write.
    if (readFailed)
        return refuse(u"cannot be read (%1)"_s.arg(file.errorString()));
    if (!firstRecordProblem.isEmpty())
        return refuse(u"cannot be used: "_s + firstRecordProblem);
    if (!haveMain)
        return refuse(u"is empty"_s);

    // Numbers name memo files and are looked up by findSegment, so they must be unique and
    // above 0. A damaged file may break that: the segment that comes first in begin order keeps
    // a repeated number, the others get new ones.
    {
        // Usually the numbers are dense (1 to a little above the count): a bit per number then
        // finds repeats in one pass; otherwise the numbers are sorted.
        const Segment *first = cat->m_mainSegment->m_nextByBegin;
        bool repeated = false;
        if (largest <= qint64(cat->m_segmentCount) * 8) {
            std::vector<bool> seen(size_t(largest) + 1);
            for (const Segment *s = first; s && !repeated; s = s->m_nextByBegin) {
                if (s->m_number > 0) {
                    repeated = seen[size_t(s->m_number)];
                    seen[size_t(s->m_number)] = true;
                }
            }
        } else {
            std::vector<qint32> numbers;
            numbers.reserve(size_t(cat->m_segmentCount));
            for (const Segment *s = first; s; s = s->m_nextByBegin) {
                if (s->m_number > 0)
                    numbers.push_back(s->m_number);
            }
            std::sort(numbers.begin(), numbers.end());
            repeated = std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end();
        }
        if (repeated) {
            QHash<qint32, bool> seen;
            for (Segment *s = cat->m_mainSegment->m_nextByBegin; s; s = s->m_nextByBegin) {
                if (s->m_number <= 0)
                    continue;
                if (seen.contains(s->m_number)) {
                    warn(0, u"the segment number %1 is used twice; the segment %2 to %3 gets a "
                            u"new number"_s.arg(s->m_number)
                                .arg(s->m_begin)
                                .arg(s->m_end));
                    toRenumber.push_back(s);
                } else {
                    seen.insert(s->m_number, true);
                }
            }
        }
    }
    for (Segment *s : toRenumber) {
        if (largest >= kInt32Max)
            break; // no number left; the segment keeps the one it had
        s->m_number = qint32(++largest);
    }
    if (largest >= kInt32Max) {
        cat->m_numbersExhausted = true;
        cat->m_nextNumber = kInt32Max;
    } else {
        cat->m_nextNumber = qint32(largest + 1);
    }
    if (warningsLeftOut > 0)
        r.warnings << u"Catalog %1: %2 more lines with problems."_s.arg(shownName).arg(
            warningsLeftOut);
    // What was read with a problem is kept as it is before the first write over it.
    cat->m_readProblem = !r.warnings.isEmpty();
    if (cat->m_readProblem)
        r.warnings << u"Catalog %1: the file as it is now will be kept beside it as "
                      u"\"%2.damaged-<date>\" before it is next written."_s.arg(
                          shownName, QFileInfo(cat->m_fileName).fileName());

    if (updateCounts && context.counter && fileNode->parent()) {
        const QString e =
            context.counter->setCount(fileNode->parent(), fileNode->name(), cat->m_segmentCount);
        if (!e.isEmpty())
            r.warnings << e;
    }
    cat->assignLevels();
    cat->m_beginRuns.squeeze();
    cat->m_endRuns.squeeze();
    cat->m_nodeRuns.squeeze();
    r.catalog = std::move(cat);
    return r;
}
