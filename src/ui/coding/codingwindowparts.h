#pragma once

#include "core/catalog/segmentbase.h"
#include "core/nodes/node.h"
#include "core/platform/wincolor.h"

#include <QColor>

// What the files of the coding window share.
namespace codingwindow {

// What the pane lays out in one go: about 20 ms of work, so a long text opens at once and is
// laid out to its end while the user already reads and codes.
constexpr int kLayoutStep = 48 * 1024;

// The colour a node's segments are shown in (black without a node).
inline QColor nodeColor(const Node *node)
{
    return node ? fromWinColor(node->data.color) : QColor(Qt::black);
}

// How many characters of the text a segment covers where the window shows, paints or copies it:
// from its begin up to its end, the end not included, as a coded selection stores the end one
// past its last character and as the retrieval copies a segment.
inline qint32 shownLength(const SegmentBase *segment)
{
    return segment->end() - segment->begin();
}

} // namespace codingwindow
