#pragma once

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

} // namespace codingwindow
