#pragma once

#include "core/retrieval/conditions.h"
#include "core/retrieval/retrievalchain.h"

class Node;

// What a retrieval copies: the blocks' text, the memos at their ends, or both.
enum RetrievalMode : int {
    retrieveText = 1,
    retrieveMemos = 2,
    retrieveTextAndMemos = 3,
};

// What a retrieval asks for: the picked nodes and how they join, the variable conditions of
// the last "Selection" (those in force when a node was picked are marked in its unit), and what
// is copied. A value: the retrieval feature keeps the one being built, the analyses hand over
// the chain their counting leaves, and morla-cli builds one from its arguments.
struct RetrievalQuery
{
    RetrievalChain chain;
    ConditionList conditions;
    int mode = retrieveText;

    // True when the chain refers to node or to a node below it: it must be discarded before
    // that node is destroyed.
    bool refersTo(const Node *node) const { return chain.refersTo(node); }
};
