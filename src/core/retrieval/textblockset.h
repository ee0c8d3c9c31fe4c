#pragma once

#include "core/retrieval/retrievalchain.h"

#include <QtGlobal>

#include <span>
#include <vector>

class Catalog;
class Node;
class Segment;

// A span of one text's catalog positions that a retrieval found. start is the begin of
// startSeg, end the end of endSeg (the two may be one segment); both ends count inclusively, so
// a block ending at 10 and one starting at 10 share position 10.
struct TextBlock
{
    qint32 start = 0;
    qint32 end = 0;
    const Segment *startSeg = nullptr; // the segment whose begin the block starts at
    const Segment *endSeg = nullptr;   // the segment whose end the block ends at

    friend bool operator==(const TextBlock &, const TextBlock &) = default;
};

// The blocks of one text, ascending and apart: for consecutive blocks b and c, b.end < c.start
// (blocks that merely touch, c.start = b.end + 1, stay separate). The segments belong to the
// catalog, which must outlive the set.
class TextBlockSet final
{
public:
    explicit TextBlockSet(const Catalog *catalog = nullptr) : m_catalog(catalog) {}

    const Catalog *catalog() const { return m_catalog; }
    const std::vector<TextBlock> &blocks() const { return m_blocks; }
    bool isEmpty() const { return m_blocks.empty(); }
    int count() const { return int(m_blocks.size()); }
    const TextBlock &operator[](int i) const { return m_blocks[size_t(i)]; }
    auto begin() const { return m_blocks.cbegin(); }
    auto end() const { return m_blocks.cend(); }

    // Merges the segment's span begin..end into the set. A span that shares a position with
    // blocks joins them into one block; where a block's start or end moves to the span's, the
    // segment becomes the block's start or end segment (on equal ends the new segment wins).
    void insertSegment(const Segment *s);

    // Appends a block from startSeg's begin to endSeg's end. The caller keeps the order.
    void appendBlock(const Segment *startSeg, const Segment *endSeg);

private:
    void absorb(size_t t, const Segment *s);

    const Catalog *m_catalog;
    std::vector<TextBlock> m_blocks;
};

inline void insertSegment(TextBlockSet &set, const Segment *s)
{
    set.insertSegment(s);
}

// The blocks of node in catalog: the union of the spans of every segment coded with node or
// with a node below it, leaving out nodes that are passive or in the Trash (themselves or
// through an ancestor). The top node brings in the main segment, the whole text.
TextBlockSet nodeBlocks(const Catalog &catalog, const Node *node);

// The overlap (opOverlap, intersection) or plus (opPlus, union) of two sets; the result refers
// to a's catalog. Any other operator gives an empty set and sets *wrongOp (the caller shows
// wrongOpText()).
TextBlockSet combineBlocks(const TextBlockSet &a, const TextBlockSet &b, int op,
                           bool *wrongOp = nullptr);

// The blocks of a chain in catalog: the first unit's blocks combined with each following
// unit's by the operator of the unit before it, strictly from left to right. The last unit's
// operator is not used. *wrongOps (when given) counts the steps whose operator was neither
// overlap nor plus; each of them gave an empty set.
TextBlockSet chainBlocks(const Catalog &catalog, std::span<const ChainUnit> units,
                         int *wrongOps = nullptr);

// The sum over the blocks of end - start + 1.
qint64 totalLength(const TextBlockSet &set);

// The message for an operator that is neither overlap nor plus ("Wrong op.", caption "Error").
QString wrongOpText();
