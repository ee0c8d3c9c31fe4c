#pragma once

#include <QDateTime>
#include <QStringList>

class Node;

// The printed node tree: a header and one line per node of start's subtree, in tree order,
// each line the identifier ("  %4d  "), the connector cells that draw the tree, and the name.
// A passive node's connector ends in "/-" instead of "--".
QStringList printedTreeLines(const Node *start, const QDateTime &when);

// The line of one node (without the header), for tests and the batch front end.
QStringList printedNodeLines(const Node *start);
