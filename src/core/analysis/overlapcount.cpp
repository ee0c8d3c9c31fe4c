/*
 * Counts overlaps of nodes' coded text in one catalog by combining the block sets that nodeBlocks
 * builds, using opOverlap for the shared part and opPlus for the union.
 */
#include "core/analysis/overlapcount.h"

#include "core/retrieval/textblockset.h"

std::vector<std::vector<OverlapCount>> overlapCounts(const Catalog &catalog,
                                                     const std::vector<Node *> &values,
                                                     const std::vector<Node *> &nodes)
{
    // Each node's blocks are made once per text and combined with every value's: the same
    // blocks as the two-node chain of the value and the node, without rebuilding the sets.
    std::vector<TextBlockSet> nodeSets;
    nodeSets.reserve(nodes.size());
    for (const Node *x : nodes)
        nodeSets.push_back(nodeBlocks(catalog, x));
    // Every cell starts at zero, so a value with no coded text keeps a row of zeros and can be
    // skipped below.
    std::vector<std::vector<OverlapCount>> counts(values.size(),
                                                  std::vector<OverlapCount>(nodes.size()));
    for (size_t v = 0; v < values.size(); ++v) {
        const TextBlockSet valueSet = nodeBlocks(catalog, values[v]);
        if (valueSet.isEmpty())
            continue;
        for (size_t x = 0; x < nodes.size(); ++x) {
            const TextBlockSet both = combineBlocks(valueSet, nodeSets[x], opOverlap);
            OverlapCount &c = counts[v][x];
            for (const TextBlock &b : both) {
                c.blocks += 1;
                // The characters of each overlap block are taken as end - start.
                c.length += b.end - b.start;
            }
        }
    }
    return counts;
}

CoincidenceCount coincidenceCount(const Catalog &catalog, const Node *first, const Node *second)
{
    return coincidenceCount(nodeBlocks(catalog, first), nodeBlocks(catalog, second));
}

CoincidenceCount coincidenceCount(const TextBlockSet &a, const TextBlockSet &b)
{
    CoincidenceCount c;
    c.size1 = totalLength(a);
    c.size2 = totalLength(b);
    const TextBlockSet both = combineBlocks(a, b, opOverlap);
    c.overlap = totalLength(both);
    c.overlapBlocks = both.count();
    // either is the length of the union, the divisor of the coefficient in the report.
    // overlapBlocks counts blocks, not characters.
    c.either = totalLength(combineBlocks(a, b, opPlus));
    return c;
}
