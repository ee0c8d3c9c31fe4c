#pragma once

#include <QtGlobal>

#include <vector>

class Catalog;
class Node;
class TextBlockSet;

// How often and over how many characters one node's coded text overlaps another's in one text:
// the blocks of the two-node chain "first overlap second" and the sum of their end - start.
struct OverlapCount
{
    qint64 blocks = 0;
    qint64 length = 0;
};

// The overlap of every value with every node in catalog: result[v][x] for values[v] and
// nodes[x]. Each node's blocks are those of the node and the nodes below it that are not
// passive or in the Trash.
std::vector<std::vector<OverlapCount>> overlapCounts(const Catalog &catalog,
                                                     const std::vector<Node *> &values,
                                                     const std::vector<Node *> &nodes);

// The coded characters of two nodes in one text (each with the nodes below it that are not
// passive or in the Trash): each node's, the positions both cover and those either covers;
// and the number of blocks of "first overlap second".
struct CoincidenceCount
{
    qint64 size1 = 0;
    qint64 size2 = 0;
    qint64 overlap = 0;
    qint64 either = 0;
    qint64 overlapBlocks = 0;
};

CoincidenceCount coincidenceCount(const Catalog &catalog, const Node *first, const Node *second);
// The same of two block sets already made (nodeBlocks of the two nodes in one catalog).
CoincidenceCount coincidenceCount(const TextBlockSet &a, const TextBlockSet &b);
