#pragma once

#include "core/catalog/segment.h"

#include <algorithm>
#include <vector>

// A sorted index over the runs of one of a catalog's chains. A chain is sorted by a key; a run
// is a stretch of neighbours with the same key, and the index holds the first segment (the
// head) of every run, so that the place the insertion rule would walk to is found by a binary
// search instead of a walk. The order inside a run lives in the chain's links alone.
//
// The heads sit in blocks of at most kMaxBlock pointers: an insertion moves at most one block's
// worth of pointers, and the whole index costs about one pointer per run.
//
// KeyFn maps a segment to a qint64 that ascends along the chain. It is computed anew at every
// comparison, so keys that shift together (tree positions after a node is added) stay valid.
template <typename KeyFn> class SegmentRunIndex final
{
public:
    explicit SegmentRunIndex(KeyFn key = KeyFn()) : m_key(std::move(key)) {}

    qint64 key(const Segment *s) const { return m_key(s); }

    // The head of the first run whose key is at least k (lowerBound) or greater than k
    // (upperBound), or null when there is none.
    Segment *lowerBound(qint64 k) const { return at(locate(k, false)); }
    Segment *upperBound(qint64 k) const { return at(locate(k, true)); }

    // Adds the head of a new run; no run with its key may be indexed yet. On std::bad_alloc the
    // index is left as it was.
    void insert(Segment *head)
    {
        const qint64 k = m_key(head);
        Place p = locate(k, false);
        if (p.block == m_blocks.size()) {
            // After every key: at the end of the last block, or in a block of its own when that
            // one is full, so that heads arriving in order fill their blocks completely.
            if (m_blocks.empty() || m_blocks.back().size() >= kMaxBlock) {
                m_blocks.push_back(newBlock());
                m_blocks.back().push_back(head);
                return;
            }
            m_blocks.back().push_back(head);
            return;
        }
        if (m_blocks[p.block].size() >= kMaxBlock) {
            // Split first, so a failed allocation leaves the index untouched.
            Block &full = m_blocks[p.block];
            const size_t half = full.size() / 2;
            Block upper = newBlock();
            upper.assign(full.begin() + std::ptrdiff_t(half), full.end());
            m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(p.block) + 1, std::move(upper));
            m_blocks[p.block].resize(half);
            if (p.pos > half) {
                p.pos -= half;
                ++p.block;
            }
        }
        Block &target = m_blocks[p.block];
        target.insert(target.begin() + std::ptrdiff_t(p.pos), head);
    }

    // The run headed by oldHead now starts with newHead (same key).
    void replace(Segment *oldHead, Segment *newHead)
    {
        const Place p = locate(m_key(oldHead), false);
        if (at(p) == oldHead)
            m_blocks[p.block][p.pos] = newHead;
    }

    // The run headed by head is gone.
    void erase(Segment *head)
    {
        const Place p = locate(m_key(head), false);
        if (at(p) != head)
            return;
        Block &b = m_blocks[p.block];
        b.erase(b.begin() + std::ptrdiff_t(p.pos));
        if (b.empty())
            m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(p.block));
    }

    void clear() { m_blocks.clear(); }

    size_t size() const
    {
        size_t n = 0;
        for (const Block &b : m_blocks)
            n += b.size();
        return n;
    }

    // Gives back the room that blocks keep for growth.
    void squeeze()
    {
        for (Block &b : m_blocks)
            b.shrink_to_fit();
        m_blocks.shrink_to_fit();
    }

    // Every head in order; for checks.
    std::vector<Segment *> heads() const
    {
        std::vector<Segment *> out;
        for (const Block &b : m_blocks)
            out.insert(out.end(), b.begin(), b.end());
        return out;
    }

private:
    using Block = std::vector<Segment *>;
    static constexpr size_t kMaxBlock = 256;

    // Blocks get their full room at once and never grow by reallocation; squeeze() gives the
    // unused room back when a catalog has been read.
    static Block newBlock()
    {
        Block b;
        b.reserve(kMaxBlock);
        return b;
    }

    struct Place
    {
        size_t block;
        size_t pos;
    };

    Place locate(qint64 k, bool strictlyGreater) const
    {
        auto before = [&](const Segment *s) {
            const qint64 sk = m_key(s);
            return strictlyGreater ? sk <= k : sk < k;
        };
        const auto bit = std::partition_point(m_blocks.begin(), m_blocks.end(),
                                              [&](const Block &b) { return before(b.back()); });
        if (bit == m_blocks.end())
            return {m_blocks.size(), 0};
        const auto pit = std::partition_point(bit->begin(), bit->end(), before);
        return {size_t(bit - m_blocks.begin()), size_t(pit - bit->begin())};
    }

    Segment *at(Place p) const
    {
        if (p.block >= m_blocks.size() || p.pos >= m_blocks[p.block].size())
            return nullptr;
        return m_blocks[p.block][p.pos];
    }

    std::vector<Block> m_blocks;
    KeyFn m_key;
};
