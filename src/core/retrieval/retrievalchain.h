#pragma once

#include <QtGlobal>

#include <vector>

class Node;

// How a chain unit's block set joins the next unit's: the index of the choice made in the
// "Specify retrieval" dialog.
enum ChainOp : qint16 {
    opEnd = 0,     // the chain ends with this node
    opOverlap = 1, // intersection with the next node's blocks
    opPlus = 2,    // union with the next node's blocks
};

// One picked node of a retrieval chain.
struct ChainUnit
{
    Node *node = nullptr;    // any node of the tree; the chain does not own it
    bool conditions = false; // a condition list of "Selection" was in force when it was picked
    qint16 op = opEnd;       // joins this unit's blocks with the next unit's; unused on the last
};

// The nodes of a retrieval, in the order they were picked. Nodes are referred to, not owned:
// whoever keeps a chain across changes of the tree discards it before one of its nodes is
// destroyed (see refersTo).
class RetrievalChain final
{
public:
    const std::vector<ChainUnit> &units() const { return m_units; }
    bool isEmpty() const { return m_units.empty(); }
    int count() const { return int(m_units.size()); }
    const ChainUnit &first() const { return m_units.front(); }

    // Discards every unit.
    void clear() { m_units.clear(); }
    // True when a unit refers to node or to a node below it.
    bool refersTo(const Node *node) const;

    friend void appendNode(RetrievalChain &chain, Node *node, bool conditions, int op);

private:
    std::vector<ChainUnit> m_units;
};

// Adds a unit for node after the last one.
void appendNode(RetrievalChain &chain, Node *node, bool conditions, int op);
