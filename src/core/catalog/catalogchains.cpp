#include "core/catalog/catalog.h"

#include "core/nodes/nodetree.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <vector>

namespace {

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

} // namespace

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

// ---- levels ---------------------------------------------------------------------------------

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
