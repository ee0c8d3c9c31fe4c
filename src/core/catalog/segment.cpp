/*
 * Segments sit in three doubly linked chains at once, one per order. The destructor takes a
 * segment out of all three, and the walking methods pick a chain by its order number. nextSegment
 * and previousSegment also step past segments whose node is disregarded.
 */
#include "core/catalog/segment.h"

#include "core/nodes/nodetree.h"

namespace {

// Unlinks from one chain, chosen by the pointer-to-member pair, so all three chains share one
// body. With A, B and C linked, destroying B sets A's next to C and C's previous to A.
void unlink(Segment *&prev, Segment *&next, Segment *Segment::*prevLink,
            Segment *Segment::*nextLink)
{
    // A null neighbour means the segment is at that end of the chain, so there is nothing to
    // rejoin on that side.
    if (prev)
        prev->*nextLink = next;
    if (next)
        next->*prevLink = prev;
    // The segment's own links are cleared so that it no longer points into the chain.
    prev = nullptr;
    next = nullptr;
}

} // namespace

Segment::~Segment()
{
    unlink(m_prevByBegin, m_nextByBegin, &Segment::m_prevByBegin, &Segment::m_nextByBegin);
    unlink(m_prevByEnd, m_nextByEnd, &Segment::m_prevByEnd, &Segment::m_nextByEnd);
    unlink(m_prevByNode, m_nextByNode, &Segment::m_prevByNode, &Segment::m_nextByNode);
}

Segment *Segment::next(int order) const
{
    switch (order) {
    case byBegin:
        return m_nextByBegin;
    case byEnd:
        return m_nextByEnd;
    case byNode:
        return m_nextByNode;
    default:
        return nullptr;
    }
}

Segment *Segment::previous(int order) const
{
    switch (order) {
    case byBegin:
        return m_prevByBegin;
    case byEnd:
        return m_prevByEnd;
    case byNode:
        return m_prevByNode;
    default:
        return nullptr;
    }
}

bool Segment::isDisregarded(const Node *node)
{
    // The top node stands for the whole text: its segment is always shown, even when a damaged
    // node file gave the top node a passive state.
    if (!node || !node->parent())
        return false;
    return nodeStatusDepth(node) != 0;
}

Segment *Segment::nextSegment(int order) const
{
    Segment *s = next(order);
    // Skips a whole run of disregarded segments in one walk and stops at null when the chain ends.
    while (s && isDisregarded(s->node()))
        s = s->next(order);
    return s;
}

Segment *Segment::previousSegment(int order) const
{
    Segment *s = previous(order);
    while (s && isDisregarded(s->node()))
        s = s->previous(order);
    return s;
}
