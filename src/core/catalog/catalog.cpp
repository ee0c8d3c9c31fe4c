#include "core/catalog/catalog.h"

#include "core/catalog/catalogfilename.h"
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
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qint32 kInt32Max = std::numeric_limits<qint32>::max();
constexpr qint64 kInt32Min = std::numeric_limits<qint32>::min();
constexpr qint64 kUInt32Max = std::numeric_limits<quint32>::max();
// A damaged file may hold any number of bad lines; the first ones tell the story.
constexpr int kMaxWarnings = 50;

// How a new segment entered one index, so that the entry can be taken back.
struct IndexStep
{
    enum Kind { Joined, Inserted, Replaced } kind = Joined;
    Segment *oldHead = nullptr;
};

// Enters s into idx for a place between prev and next in the chain. The main segment heads
// every chain but is in no index, so a segment right after it heads a run.
template <typename Index>
IndexStep indexAdd(Index &idx, Segment *s, const Segment *prev, Segment *next, const Segment *main)
{
    const qint64 k = idx.key(s);
    if (prev != main && idx.key(prev) == k)
        return {IndexStep::Joined, nullptr};
    if (next && idx.key(next) == k) {
        idx.replace(next, s);
        return {IndexStep::Replaced, next};
    }
    idx.insert(s);
    return {IndexStep::Inserted, nullptr};
}

template <typename Index> void indexUndo(Index &idx, const IndexStep &step, Segment *s)
{
    if (step.kind == IndexStep::Replaced)
        idx.replace(s, step.oldHead);
    else if (step.kind == IndexStep::Inserted)
        idx.erase(s);
}

// Takes s out of idx, s still linked between prev and next.
template <typename Index>
void indexRemove(Index &idx, Segment *s, const Segment *prev, Segment *next, const Segment *main)
{
    const qint64 k = idx.key(s);
    if (prev != main && idx.key(prev) == k)
        return; // not a head
    if (next && idx.key(next) == k)
        idx.replace(s, next);
    else
        idx.erase(s);
}

// One line of a catalog file: blank, six numbers, or something else.
enum class LineKind { Blank, Record, Damaged };

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

struct Record
{
    qint64 field[6] = {};
};

// Reads the six numbers at the start of a line; the rest of the line (the node name) is not
// looked at. A number must end at white space or the line's end ("12abc" is no number).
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

// ---- texts -------------------------------------------------------------------------------

QString Catalog::errorCaption()
{
    return u"Error"_s;
}

QString Catalog::levelsExhaustedText()
{
    return u"Kvaj - brug færre niveauer"_s;
}

QString Catalog::mainSegmentText()
{
    return u"Do not remove main segment"_s;
}

QString Catalog::writeFailedCaption()
{
    return u"Can not write registrations to file"_s;
}

QString Catalog::noMemoryText()
{
    return u"Reading catalog, but\n No more memory"_s;
}

QString Catalog::topOrFileNodeText()
{
    return u"Do not use top node or file node for coding"_s;
}

// ---- keys ----------------------------------------------------------------------------------

qint64 Catalog::NodeKey::make(const Node *node, qint32 begin) const
{
    // Begins are never negative in a catalog, so (tree position, begin) packs into one number
    // that sorts the same way.
    return (qint64(tree->treeOrder(node)) << 32) | qint64(quint32(begin));
}

qint64 Catalog::NodeKey::operator()(const Segment *s) const
{
    return make(s->node(), s->begin());
}

// ---- life ----------------------------------------------------------------------------------

Catalog::Catalog(const CatalogContext &context, Node *fileNode)
    : m_context(context), m_fileNode(fileNode), m_nodeRuns(NodeKey{context.tree})
{
    m_fileName = catalogFileName(context.projectFolder, fileNode->name());
}

Catalog::~Catalog()
{
    // Taking the segments down from the end of the begin chain unlinks each in constant time.
    m_beginRuns.clear();
    m_endRuns.clear();
    m_nodeRuns.clear();
    Segment *s = m_lastSegment;
    while (s) {
        Segment *prev = s->prevByBegin();
        freeSegment(s);
        s = prev;
    }
}

// Segments live in slabs of the catalog's own: a catalog read from its file lies in memory in
// begin order, which the level pass walks, and a segment costs its size without the
// allocator's bookkeeping. Freed places are reused first.
Segment *Catalog::makeSegment(qint32 begin, qint32 end, Node *node, qint32 number)
{
    void *place = nullptr;
    if (m_freePlaces) {
        place = m_freePlaces;
        std::memcpy(&m_freePlaces, place, sizeof m_freePlaces);
    } else {
        if (m_slabUsed == m_slabSize) {
            const size_t size = m_slabs.empty() ? 64 : std::min<size_t>(m_slabSize * 2, 8192);
            m_slabs.reserve(m_slabs.size() + 1);
            m_slabs.push_back(
                std::make_unique_for_overwrite<unsigned char[]>(size * sizeof(Segment)));
            m_slabSize = size;
            m_slabUsed = 0;
        }
        place = m_slabs.back().get() + m_slabUsed++ * sizeof(Segment);
    }
    return new (place) Segment(begin, end, node, number);
}

void Catalog::freeSegment(Segment *s)
{
    s->~Segment();
    void *place = s;
    std::memcpy(place, &m_freePlaces, sizeof m_freePlaces);
    m_freePlaces = place;
}

void Catalog::makeMainSegment(qint32 begin, qint32 end)
{
    m_mainSegment = makeSegment(begin, end, m_context.tree->topNode(), 0);
    m_currentSegment = m_mainSegment;
    m_lastSegment = m_mainSegment;
    m_lastByEnd = m_mainSegment;
    m_lastByNode = m_mainSegment;
    m_segmentCount = 1;
}

// ---- the insertion rule ----------------------------------------------------------------------
//
// Each order is sorted by its key, and the rule's walks from the current segment c stop at the
// first segment on their way whose key is no longer on the far side of the new one. In a
// sorted chain that place is also found by a binary search over the runs of equal keys, which
// is what the functions below do; each returns the segment that the new one is linked after.
// Which of several equal keys the new segment follows depends on where c is, exactly as in
// the walk.

Segment *Catalog::placeByBegin(const Segment *s, const Segment *c) const
{
    const qint32 b = s->begin();
    if (b == c->begin())
        return const_cast<Segment *>(c); // right after c
    if (b < c->begin()) {
        if (c == m_mainSegment)
            return m_mainSegment; // nothing goes before the main segment
        // Walking back from c: after the last segment whose begin is not greater.
        Segment *h = m_beginRuns.upperBound(b);
        return h ? h->prevByBegin() : m_lastSegment;
    }
    // Walking forward from c: after the first of a run of equal begins, else before the first
    // greater begin, else at the end.
    Segment *x = m_beginRuns.lowerBound(b);
    if (!x)
        return m_lastSegment;
    return x->begin() == b ? x : x->prevByBegin();
}

Segment *Catalog::placeByEnd(const Segment *s) const
{
    // Both walks end after the last segment whose end is at least s's end, whichever side c
    // lies on; a new segment thus follows every segment with the same end. The main segment
    // counts as the largest end, so it stays first even when a segment reaches past it.
    Segment *h = m_endRuns.upperBound(m_endRuns.key(s));
    return h ? h->prevByEnd() : m_lastByEnd;
}

Segment *Catalog::placeByNode(const Segment *s, const Segment *c) const
{
    const NodeTree *tree = m_context.tree;
    const NodeKey &key = NodeKey{tree};
    const qint64 ps = tree->treeOrder(s->node());
    const qint64 pc = tree->treeOrder(c->node());
    auto pos = [tree](const Segment *x) { return qint64(tree->treeOrder(x->node())); };

    const Segment *x = nullptr; // a segment of s's node where the walk in the run starts
    if (ps < pc) {
        // Walking back from c to the last segment whose node is not after s's.
        Segment *h = m_nodeRuns.lowerBound(qint64(ps + 1) << 32);
        Segment *last = h ? h->prevByNode() : m_lastByNode;
        if (last == m_mainSegment || pos(last) < ps)
            return last;
        x = last; // the last segment of s's node
    } else if (ps > pc) {
        // Walking forward from c to the first segment whose node is not before s's.
        Segment *f = m_nodeRuns.lowerBound(ps << 32);
        if (!f)
            return m_lastByNode;
        if (pos(f) > ps)
            return f->prevByNode();
        x = f; // the first segment of s's node
    } else {
        x = c;
    }

    // Within the run of s's node, sorted by begin, from x.
    const qint32 b = s->begin();
    if (b < x->begin()) {
        // Back while the begins are greater: after the last not greater, or first in the run.
        Segment *h = m_nodeRuns.upperBound(key.make(s->node(), b));
        return h ? h->prevByNode() : m_lastByNode;
    }
    if (b == x->begin())
        return x->prevByNode(); // right before x
    // Forward while the begins are smaller: before the first not smaller, or last in the run.
    Segment *h = m_nodeRuns.lowerBound(key.make(s->node(), b));
    return h ? h->prevByNode() : m_lastByNode;
}

namespace {

template <Segment *Segment::*Prev, Segment *Segment::*Next>
void linkAfter(Segment *after, Segment *s, Segment *&tail)
{
    s->*Prev = after;
    s->*Next = after->*Next;
    if (after->*Next)
        (after->*Next)->*Prev = s;
    else
        tail = s;
    after->*Next = s;
}

} // namespace

void Catalog::insert(Segment *s)
{
    Segment *c = m_currentSegment;
    Segment *afterBegin = placeByBegin(s, c);
    Segment *afterEnd = placeByEnd(s);
    Segment *afterNode = placeByNode(s, c);

    // The indexes may need memory; the chains do not. So the indexes go first, and a failure
    // takes back what was done.
    const IndexStep b =
        indexAdd(m_beginRuns, s, afterBegin, afterBegin->m_nextByBegin, m_mainSegment);
    IndexStep e;
    try {
        e = indexAdd(m_endRuns, s, afterEnd, afterEnd->m_nextByEnd, m_mainSegment);
    } catch (...) {
        indexUndo(m_beginRuns, b, s);
        throw;
    }
    try {
        indexAdd(m_nodeRuns, s, afterNode, afterNode->m_nextByNode, m_mainSegment);
    } catch (...) {
        indexUndo(m_endRuns, e, s);
        indexUndo(m_beginRuns, b, s);
        throw;
    }

    linkAfter<&Segment::m_prevByBegin, &Segment::m_nextByBegin>(afterBegin, s, m_lastSegment);
    linkAfter<&Segment::m_prevByEnd, &Segment::m_nextByEnd>(afterEnd, s, m_lastByEnd);
    linkAfter<&Segment::m_prevByNode, &Segment::m_nextByNode>(afterNode, s, m_lastByNode);
    m_currentSegment = s;
}

void Catalog::destroy(Segment *s)
{
    indexRemove(m_beginRuns, s, s->m_prevByBegin, s->m_nextByBegin, m_mainSegment);
    indexRemove(m_endRuns, s, s->m_prevByEnd, s->m_nextByEnd, m_mainSegment);
    indexRemove(m_nodeRuns, s, s->m_prevByNode, s->m_nextByNode, m_mainSegment);
    if (m_lastSegment == s)
        m_lastSegment = s->m_prevByBegin;
    if (m_lastByEnd == s)
        m_lastByEnd = s->m_prevByEnd;
    if (m_lastByNode == s)
        m_lastByNode = s->m_prevByNode;
    if (m_currentSegment == s)
        m_currentSegment = m_mainSegment;
    freeSegment(s); // unlinks it from the three chains
}

// ---- operations ----------------------------------------------------------------------------

QString Catalog::updateCounts(const Node *node, int delta)
{
    CodingCounter *counter = m_context.counter;
    if (!counter)
        return {};
    QStringList errors;
    // A code whose parent keeps a variable table counts there; the files node's table counts
    // texts, not codes.
    Node *parent = node->parent();
    if (parent && (parent->state() & nsValues) && parent->data.id != filesNodeId) {
        const QString e = counter->addToCount(parent, node->name(), Qt::CaseSensitive, delta);
        if (!e.isEmpty())
            errors << e;
    }
    if (Node *files = m_fileNode->parent()) {
        const QString e =
            counter->addToCount(files, m_fileNode->name(), Qt::CaseInsensitive, delta);
        if (!e.isEmpty())
            errors << e;
    }
    return errors.join(u'\n');
}

Segment *Catalog::addSegment(qint32 begin, qint32 end, Node *node, QString *error)
{
    auto refuse = [error](const QString &why) -> Segment * {
        if (error)
            *error = why;
        return nullptr;
    };
    const Node *files = m_context.tree->filesNode();
    // A segment of the top node would read back as a second main segment's record.
    if (!node || !node->parent() || (files && (node == files || node->isBelow(files))))
        return refuse(topOrFileNodeText());
    if (begin < 0)
        return refuse(u"The segment's begin %1 lies before the start of the text."_s.arg(begin));
    if (end < begin)
        return refuse(u"The segment's end %1 lies before its begin %2."_s.arg(end).arg(begin));
    if (m_numbersExhausted)
        return refuse(u"The catalog %1 has no segment number left."_s.arg(
            QDir::toNativeSeparators(m_fileName)));

    Segment *s = makeSegment(begin, end, node, m_nextNumber);
    try {
        insert(s);
    } catch (...) {
        freeSegment(s);
        throw;
    }
    if (m_nextNumber == kInt32Max)
        m_numbersExhausted = true;
    else
        ++m_nextNumber;
    ++m_segmentCount;
    assignLevels();
    const QString countError = updateCounts(node, +1);
    if (error)
        *error = countError;
    return s;
}

bool Catalog::removeSegment(Segment *segment, QString *error)
{
    if (error)
        error->clear();
    if (!segment)
        return false;
    if (segment == m_mainSegment || segment->number() == 0) {
        if (error)
            *error = mainSegmentText();
        return false;
    }
    Node *node = segment->node();
    destroy(segment);
    --m_segmentCount;
    assignLevels();
    const QString countError = updateCounts(node, -1);
    if (error)
        *error = countError;
    return true;
}

int Catalog::assignLevels()
{
    const qint32 oldMax = m_maxLevel;
    m_maxLevel = 0;
    m_unleveledCount = 0;
    m_mainSegment->m_level = 0;
    m_mainSegment->m_open = true;

    // A segment keeps its level while it is open, that is until a segment begins after its
    // end. Instead of looking back at every earlier segment, the pass keeps the end of each
    // level's holder and the smallest of those ends: only when a segment begins after that
    // one are the (at most 127) holders looked at. So the work grows linearly with the
    // segments.
    std::array<qint32, maxLevels + 1> holderEnd{};
    quint64 used[2] = {1, 0}; // bit 0 stands for level 0, which is never handed out
    qint64 smallestEnd = std::numeric_limits<qint64>::max();

    for (Segment *s = m_mainSegment->m_nextByBegin; s; s = s->m_nextByBegin) {
        const qint32 b = s->m_begin;
        if (b > smallestEnd) {
            smallestEnd = std::numeric_limits<qint64>::max();
            for (int w = 0; w < 2; ++w) {
                quint64 bits = used[w] & (w == 0 ? ~quint64(1) : ~quint64(0));
                while (bits) {
                    const int l = w * 64 + std::countr_zero(bits);
                    bits &= bits - 1;
                    if (holderEnd[size_t(l)] < b)
                        used[w] &= ~(quint64(1) << (l % 64));
                    else
                        smallestEnd = std::min<qint64>(smallestEnd, holderEnd[size_t(l)]);
                }
            }
        }
        int level = -1;
        if (~used[0])
            level = std::countr_one(used[0]);
        else if (~used[1])
            level = 64 + std::countr_one(used[1]);
        if (level > 0) {
            used[level / 64] |= quint64(1) << (level % 64);
            holderEnd[size_t(level)] = s->m_end;
            smallestEnd = std::min<qint64>(smallestEnd, s->m_end);
        } else {
            ++m_unleveledCount;
        }
        // Stores only what changed: most levels stay as they were, and untouched segments
        // cost no memory traffic.
        if (s->m_level != level)
            s->m_level = level;
        if (!s->m_open)
            s->m_open = true;
        m_maxLevel = std::max(m_maxLevel, level);
    }
    for (int l = 0; l <= maxLevels; ++l)
        m_levelInUse[size_t(l)] = l > 0 && (used[l / 64] >> (l % 64) & 1);

    m_levelsChanged = m_maxLevel != oldMax;
    return m_maxLevel;
}

Segment *Catalog::findSegment(qint32 number) const
{
    for (Segment *s = m_mainSegment; s; s = s->m_nextByBegin) {
        if (s->m_number == number)
            return s;
    }
    return nullptr;
}

void Catalog::countByNode() const
{
    // One pass over the segments, then one over the nodes, instead of a pass over all segments
    // for every node.
    QHash<qint32, std::pair<qint64, qint64>> byId;
    for (const Segment *s = m_mainSegment; s; s = s->m_nextByBegin) {
        auto &c = byId[s->m_node->data.id];
        c.first += 1;
        c.second += qint64(s->m_end) - s->m_begin + 1;
    }
    auto clamp = [](qint64 v) { return qint32(std::clamp<qint64>(v, kInt32Min, kInt32Max)); };
    for (Node *n : m_context.tree->nodesInOrder()) {
        const auto it = byId.constFind(n->data.id);
        n->data.segCount = it == byId.cend() ? 0 : clamp(it->first);
        n->data.segLength = it == byId.cend() ? 0 : clamp(it->second);
    }
}

Segment *Catalog::firstOfNode(const Node *node) const
{
    if (!node)
        return nullptr;
    if (node == m_mainSegment->m_node)
        return m_mainSegment;
    const NodeKey key{m_context.tree};
    Segment *h = m_nodeRuns.lowerBound(key.make(node, 0));
    return h && h->m_node == node ? h : nullptr;
}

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
    bool atFileStart = true;

    auto handleLine = [&](const char *p, const char *e) {
        ++lineNo;
        if (atFileStart) {
            atFileStart = false;
            if (e - p >= 3 && storedtext::hasUtf8Bom(QByteArrayView(p, 3)))
                p += 3;
        }
        Record rec;
        QString why;
        const LineKind kind = parseLine(p, e, &rec, &why);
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

    // The file is read in chunks, so a large catalog is never held twice in memory. Only the
    // start of a line matters; a line is cut short after kMaxLine bytes.
    constexpr qsizetype kChunk = 1 << 16;
    constexpr qsizetype kMaxLine = 4096;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    QByteArray line;
    line.reserve(256);
    bool readFailed = false;
    bool afterCr = false;
    bool loneCr = false;
    while (!stop) {
        const qint64 n = file.read(chunk.data(), kChunk);
        if (n < 0) {
            readFailed = true;
            break;
        }
        if (n == 0)
            break;
        const char *p = chunk.constData();
        const char *e = p + n;
        while (p < e && !stop) {
            // The LF of a CR LF whose CR ended the last chunk.
            if (afterCr) {
                afterCr = false;
                if (*p == '\n') {
                    ++p;
                    continue;
                }
                loneCr = true;
            }
            // A line ends at LF, CR LF or CR alone: a file whose lines end in CR alone is not
            // one long line.
            const char *nl = std::find_if(p, e, [](char c) { return c == '\n' || c == '\r'; });
            if (nl == e)
                nl = nullptr;
            const char *stopAt = nl ? nl : e;
            if (line.isEmpty() && nl) {
                handleLine(p, nl); // the whole line is in the chunk
            } else {
                const qsizetype room = kMaxLine - line.size();
                line.append(p, std::min<qsizetype>(room, stopAt - p));
                if (nl) {
                    handleLine(line.constData(), line.constData() + line.size());
                    line.clear();
                }
            }
            if (nl && *nl == '\r') {
                if (nl + 1 < e) {
                    if (nl[1] == '\n')
                        ++nl;
                    else
                        loneCr = true;
                } else {
                    afterCr = true;
                }
            }
            p = nl ? nl + 1 : e;
        }
    }
    if (afterCr)
        loneCr = true;
    // A last line without its line end is read as it is: cut inside its numbers, it fails as a
    // record and is reported; cut after them, nothing that is read is lost.
    if (!stop && !readFailed && !line.isEmpty())
        handleLine(line.constData(), line.constData() + line.size());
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

// ---- checks --------------------------------------------------------------------------------

QString Catalog::checkConsistency() const
{
    auto checkChain = [&](int order, const Segment *tail, auto key, const auto &index,
                          const char *name) -> QString {
        const QString n = QString::fromLatin1(name);
        if (m_mainSegment->previous(order))
            return n + u": the main segment is not first"_s;
        qint32 count = 0;
        const Segment *prev = nullptr;
        std::vector<Segment *> heads;
        for (Segment *s = m_mainSegment; s; s = s->next(order)) {
            if (++count > m_segmentCount)
                return n + u": longer than the segment count"_s;
            if (s->previous(order) != prev)
                return n + u": a back link is wrong"_s;
            if (s != m_mainSegment) {
                if (prev != m_mainSegment && key(prev) > key(s))
                    return n + u": not sorted"_s;
                if (prev == m_mainSegment || key(prev) != key(s))
                    heads.push_back(s);
            }
            prev = s;
        }
        if (count != m_segmentCount)
            return n + u": %1 segments, the count says %2"_s.arg(count).arg(m_segmentCount);
        if (prev != tail)
            return n + u": the last segment is wrong"_s;
        if (heads != index.heads())
            return n + u": the index disagrees with the chain"_s;
        return {};
    };
    QString e = checkChain(byBegin, m_lastSegment, BeginKey{}, m_beginRuns, "begin order");
    if (e.isEmpty())
        e = checkChain(byEnd, m_lastByEnd, EndKey{}, m_endRuns, "end order");
    if (e.isEmpty())
        e = checkChain(byNode, m_lastByNode, NodeKey{m_context.tree}, m_nodeRuns, "node order");
    return e;
}
