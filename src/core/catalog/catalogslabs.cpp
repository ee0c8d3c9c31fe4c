#include "core/catalog/catalog.h"

#include "core/nodes/nodetree.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

// ---- the slab pool ----------------------------------------------------------------------------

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
