#pragma once

#include "core/catalog/segmentbase.h"

// The three orders in which a catalog chains its segments; the values are the ones the coding
// window's list order takes.
enum SegmentOrder : int {
    byBegin = 1, // begin ascending
    byEnd = 2,   // end descending: following the next-links leads to smaller ends
    byNode = 3,  // the node's pre-order position in the tree, then begin ascending
};

// One segment of a catalog, linked into the catalog's three chains. The main segment heads all
// three. Segments are made and destroyed by their catalog (Catalog) only.
class Segment final : public SegmentBase
{
public:
    // Unlinks the segment from all three chains, joining each pair of neighbours.
    virtual ~Segment();

    Segment *prevByBegin() const { return m_prevByBegin; }
    Segment *nextByBegin() const { return m_nextByBegin; }
    Segment *prevByEnd() const { return m_prevByEnd; }
    Segment *nextByEnd() const { return m_nextByEnd; }
    Segment *prevByNode() const { return m_prevByNode; }
    Segment *nextByNode() const { return m_nextByNode; }

    // The raw neighbour in an order, disregarded nodes included; null at the chain's end or for
    // an order that does not exist.
    Segment *next(int order) const;
    Segment *previous(int order) const;

    // The next (previous) segment in the order whose node is not disregarded, that is neither
    // passive nor in the Trash, itself or through an ancestor. The top node is never
    // disregarded, so a backward walk ends at the main segment. Null at the end of the chain
    // or for an order that does not exist.
    Segment *nextSegment(int order) const;
    Segment *previousSegment(int order) const;

    // True when segments coded with node are passed over by nextSegment and previousSegment.
    static bool isDisregarded(const Node *node);

private:
    friend class Catalog;
    Segment(qint32 begin, qint32 end, Node *node, qint32 number)
        : SegmentBase(begin, end, node, number)
    {}

    Segment *m_prevByBegin = nullptr;
    Segment *m_nextByBegin = nullptr;
    Segment *m_prevByEnd = nullptr;
    Segment *m_nextByEnd = nullptr;
    Segment *m_prevByNode = nullptr;
    Segment *m_nextByNode = nullptr;
};
