#include "coding/segmentunit.h"

#include "nodes/nodetree.h"

namespace {

void unlink(segmentUnit *&prev, segmentUnit *&next, segmentUnit *segmentUnit::*prevLink,
            segmentUnit *segmentUnit::*nextLink)
{
    if (prev)
        prev->*nextLink = next;
    if (next)
        next->*prevLink = prev;
    prev = nullptr;
    next = nullptr;
}

} // namespace

segmentUnit::~segmentUnit()
{
    unlink(m_prevByBegin, m_nextByBegin, &segmentUnit::m_prevByBegin, &segmentUnit::m_nextByBegin);
    unlink(m_prevByEnd, m_nextByEnd, &segmentUnit::m_prevByEnd, &segmentUnit::m_nextByEnd);
    unlink(m_prevByNode, m_nextByNode, &segmentUnit::m_prevByNode, &segmentUnit::m_nextByNode);
}

segmentUnit *segmentUnit::next(int order) const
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

segmentUnit *segmentUnit::previous(int order) const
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

bool segmentUnit::isDisregarded(const Node *node)
{
    // The top node stands for the whole text: its segment is always shown, even when a damaged
    // node file gave the top node a passive state.
    if (!node || !node->parent())
        return false;
    return nodeStatusDepth(node) != 0;
}

segmentUnit *segmentUnit::nextSegment(int order) const
{
    segmentUnit *s = next(order);
    while (s && isDisregarded(s->node()))
        s = s->next(order);
    return s;
}

segmentUnit *segmentUnit::previousSegment(int order) const
{
    segmentUnit *s = previous(order);
    while (s && isDisregarded(s->node()))
        s = s->previous(order);
    return s;
}
