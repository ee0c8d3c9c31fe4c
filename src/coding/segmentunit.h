#pragma once

#include "coding/segmentbase.h"

// The three orders in which a catalog chains its segments; the values are the ones the coding
// window's list order takes.
enum SegmentOrder : int {
    byBegin = 1, // begin ascending
    byEnd = 2,   // end descending: following the next-links leads to smaller ends
    byNode = 3,  // the node's pre-order position in the tree, then begin ascending
};

// One segment of a catalog, linked into the catalog's three chains. The main segment heads all
// three. Segments are made and destroyed by their catalog (segmentColl) only.
class segmentUnit final : public segmentBase
{
public:
    // Unlinks the segment from all three chains, joining each pair of neighbours.
    virtual ~segmentUnit();

    segmentUnit *prevByBegin() const { return m_prevByBegin; }
    segmentUnit *nextByBegin() const { return m_nextByBegin; }
    segmentUnit *prevByEnd() const { return m_prevByEnd; }
    segmentUnit *nextByEnd() const { return m_nextByEnd; }
    segmentUnit *prevByNode() const { return m_prevByNode; }
    segmentUnit *nextByNode() const { return m_nextByNode; }

    // The raw neighbour in an order, disregarded nodes included; null at the chain's end or for
    // an order that does not exist.
    segmentUnit *next(int order) const;
    segmentUnit *previous(int order) const;

    // The next (previous) segment in the order whose node is not disregarded, that is neither
    // passive nor in the Trash, itself or through an ancestor. The top node is never
    // disregarded, so a backward walk ends at the main segment. Null at the end of the chain
    // or for an order that does not exist.
    segmentUnit *nextSegment(int order) const;
    segmentUnit *previousSegment(int order) const;

    // True when segments coded with node are passed over by nextSegment and previousSegment.
    static bool isDisregarded(const Node *node);

private:
    friend class segmentColl;
    segmentUnit(qint32 begin, qint32 end, Node *node, qint32 number)
        : segmentBase(begin, end, node, number)
    {}

    segmentUnit *m_prevByBegin = nullptr;
    segmentUnit *m_nextByBegin = nullptr;
    segmentUnit *m_prevByEnd = nullptr;
    segmentUnit *m_nextByEnd = nullptr;
    segmentUnit *m_prevByNode = nullptr;
    segmentUnit *m_nextByNode = nullptr;
};
