/*
 * Builds and combines the block sets that a retrieval finds in one catalog. nodeBlocks walks a
 * node's subtree and feeds each segment to TextBlockSet::insertSegment, which keeps the blocks
 * ascending and apart by merging overlapping spans, with absorb doing the merge. combineBlocks
 * walks two such sets with two cursors to produce their intersection or union. chainBlocks folds a
 * chain of units through combineBlocks from left to right.
 */
#include "core/retrieval/textblockset.h"

#include "core/catalog/catalog.h"
#include "core/nodes/nodetree.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

TextBlock blockOf(const Segment *startSeg, const Segment *endSeg)
{
    return TextBlock{startSeg->begin(), endSeg->end(), startSeg, endSeg};
}

// A place in one of the two inputs of combineBlocks; the walks trade inputs as they go.
struct Cursor
{
    const std::vector<TextBlock> *blocks = nullptr;
    size_t i = 0;

    bool valid() const { return blocks && i < blocks->size(); }
    const TextBlock &operator*() const { return (*blocks)[i]; }
    const TextBlock *operator->() const { return &(*blocks)[i]; }
    Cursor following() const { return Cursor{blocks, i + 1}; }
};

} // namespace

void TextBlockSet::appendBlock(const Segment *startSeg, const Segment *endSeg)
{
    m_blocks.push_back(blockOf(startSeg, endSeg));
}

void TextBlockSet::insertSegment(const Segment *s)
{
    const qint32 sBegin = s->begin();
    const qint32 sEnd = s->end();
    // Segments mostly come in begin order: the span then lies after the last block.
    if (m_blocks.empty() || m_blocks.back().end < sBegin) {
        m_blocks.push_back(blockOf(s, s));
        return;
    }
    // The first block that does not end before the span begins; the ends ascend.
    const auto it = std::partition_point(m_blocks.begin(), m_blocks.end(),
                                         [sBegin](const TextBlock &b) { return sBegin > b.end; });
    // it is never end(): this search only runs when the last block's end reaches sBegin, so that
    // block at least fails the predicate.
    const size_t i = size_t(it - m_blocks.begin());
    TextBlock &b = m_blocks[i];
    if (sBegin < b.start) {
        // The span starts before b. If it also ends before b starts, it is a block of its own in
        // front of b. If it ends at b.start, it shares that position and merges.
        if (b.start > sEnd) {
            m_blocks.insert(it, blockOf(s, s));
            return;
        }
        b.start = sBegin;
        b.startSeg = s;
        if (sEnd < b.end)
            return;
    } else if (sEnd < b.end) {
        return; // the span lies inside b
    }
    // The span reaches b.end or beyond, so absorb takes over. On equal ends absorb makes s the end
    // segment.
    absorb(i, s);
}

// Extends block t to the span's end, swallowing the blocks the span covers and joining the
// block the span reaches into.
void TextBlockSet::absorb(size_t t, const Segment *s)
{
    const qint32 sEnd = s->end();
    size_t c = t + 1;
    // Example: blocks 0..5, 8..10, 12..20 and span 3..14 from t=0. c passes 8..10 and stops at
    // 12..20, which 14 reaches into. Block 0 then takes end 20 and its endSeg, and the erase
    // leaves the single block 0..20.
    while (c < m_blocks.size() && sEnd > m_blocks[c].end)
        ++c;
    TextBlock &target = m_blocks[t];
    if (c == m_blocks.size() || sEnd < m_blocks[c].start) {
        target.end = sEnd;
        target.endSeg = s;
    } else {
        target.end = m_blocks[c].end;
        target.endSeg = m_blocks[c].endSeg;
        ++c;
    }
    m_blocks.erase(m_blocks.begin() + qsizetype(t + 1), m_blocks.begin() + qsizetype(c));
}

TextBlockSet nodeBlocks(const Catalog &catalog, const Node *node)
{
    TextBlockSet set(&catalog);
    if (!node)
        return set;
    node->forEach([&](const Node *m) {
        // Only subtree members with a status depth of 0 add segments.
        if (nodeStatusDepth(m) != 0)
            return;
        // Follows the byNode order from the node's first segment and stops at the first segment
        // that belongs to another node.
        for (const Segment *s = catalog.firstOfNode(m); s && s->node() == m; s = s->next(byNode)) {
            set.insertSegment(s);
        }
    });
    return set;
}

TextBlockSet combineBlocks(const TextBlockSet &a, const TextBlockSet &b, int op, bool *wrongOp)
{
    TextBlockSet r(a.catalog());
    if (wrongOp)
        *wrongOp = false;
    if (op != opOverlap && op != opPlus) {
        if (wrongOp)
            *wrongOp = true;
        return r;
    }

    Cursor x;
    Cursor y;
    // With one side empty, y stays invalid. Overlap then returns empty, and plus copies x block by
    // block.
    if (a.isEmpty() || b.isEmpty()) {
        if (!a.isEmpty())
            x = Cursor{&a.blocks(), 0};
        else if (!b.isEmpty())
            x = Cursor{&b.blocks(), 0};
    } else if (a[0].start < b[0].start) {
        x = Cursor{&a.blocks(), 0};
        y = Cursor{&b.blocks(), 0};
    } else {
        x = Cursor{&b.blocks(), 0};
        y = Cursor{&a.blocks(), 0};
    }

    if (op == opOverlap) {
        while (x.valid() && y.valid()) {
            // x blocks that end before y starts cannot overlap it.
            while (x->end < y->start) {
                ++x.i;
                if (!x.valid())
                    return r;
            }
            // Example: x 0..10 and y 5..8 give 5..8, and y advances. With y 5..15 instead, they
            // give 5..10; y's block becomes x and the rest of the old x becomes y.
            if (x->start < y->start) {
                if (y->end < x->end) {
                    r.appendBlock(y->startSeg, y->endSeg);
                    ++y.i;
                } else {
                    r.appendBlock(y->startSeg, x->endSeg);
                    const Cursor after = x.following();
                    x = y;
                    y = after;
                }
            } else if (y->end < x->start) {
                // y lies wholly before x, so the cursors trade and the skip loop advances past it.
                std::swap(x, y);
            } else if (x->end < y->end) {
                r.appendBlock(x->startSeg, x->endSeg);
                const Cursor after = x.following();
                x = y;
                y = after;
            } else {
                r.appendBlock(x->startSeg, y->endSeg);
                ++y.i;
            }
        }
        return r;
    }

    // Plus: u is the block at which the union under way starts.
    Cursor u = x;
    while (x.valid()) {
        // y blocks that end before x ends are already inside the union under way.
        while (y.valid() && y->end < x->end)
            ++y.i;
        // Example: x 0..5 and y 3..9 chain into one union 0..9. If y starts at 6, it only touches
        // x and stays a separate block.
        if (y.valid() && y->start <= x->end) {
            const Cursor after = x.following();
            x = y;
            y = after;
            continue;
        }
        r.appendBlock(u->startSeg, x->endSeg);
        ++x.i;
        // After a union closes, the walk goes on from whichever input starts first.
        if (y.valid() && (!x.valid() || y->start < x->start))
            std::swap(x, y);
        u = x;
    }
    return r;
}

TextBlockSet chainBlocks(const Catalog &catalog, std::span<const ChainUnit> units, int *wrongOps)
{
    if (wrongOps)
        *wrongOps = 0;
    if (units.empty())
        return TextBlockSet(&catalog);
    TextBlockSet s = nodeBlocks(catalog, units[0].node);
    for (size_t k = 1; k < units.size(); ++k) {
        const TextBlockSet t = nodeBlocks(catalog, units[k].node);
        bool wrong = false;
        // Each step uses the previous unit's op, so A op0 B op1 C is (A op0 B) op1 C.
        s = combineBlocks(s, t, units[k - 1].op, &wrong);
        if (wrong && wrongOps)
            ++*wrongOps;
    }
    return s;
}

qint64 totalLength(const TextBlockSet &set)
{
    qint64 sum = 0;
    for (const TextBlock &b : set)
        sum += qint64(b.end) - b.start + 1;
    return sum;
}

QString wrongOpText()
{
    return u"Wrong op."_s;
}
