/*
 * Keeps a retrieval's picked nodes in pick order. appendNode adds units, and refersTo finds units
 * that would dangle if a node were removed.
 */
#include "core/retrieval/retrievalchain.h"

#include "core/nodes/node.h"

bool RetrievalChain::refersTo(const Node *node) const
{
    for (const ChainUnit &u : m_units) {
        if (u.node == node || (u.node && u.node->isBelow(node)))
            return true;
    }
    return false;
}

void appendNode(RetrievalChain &chain, Node *node, bool conditions, int op)
{
    chain.m_units.push_back(ChainUnit{node, conditions, qint16(op)});
}
