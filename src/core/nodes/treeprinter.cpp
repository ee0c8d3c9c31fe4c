#include "core/nodes/treeprinter.h"

#include "core/nodes/node.h"
#include "core/platform/datetext.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Lines deeper than this below the start node draw only the columns of the nearest levels and
// say how many they leave out, so that a deep tree prints in time and room linear in its size.
constexpr int kDrawnLevels = 40;

QString nodeLine(const Node *n, int level, int startLevel, const std::vector<bool> &hasNextAt)
{
    QString line = u"  "_s + QString::number(n->data.id).rightJustified(4, u' ') + u"  "_s;
    if (level > startLevel) {
        int first = 1;
        if (level - first > kDrawnLevels) {
            const int skipped = level - first - kDrawnLevels;
            line += u"["_s + QString::number(skipped) + u" levels] "_s;
            first += skipped;
        }
        // Levels at and above the start node lie outside the printed subtree: blank cells.
        for (int k = first; k < level; ++k)
            line += (k > startLevel && hasNextAt[size_t(k)]) ? u"|  "_s : u"   "_s;
        line += hasNextAt[size_t(level)] ? u"|-"_s : u"'-"_s;
        line += (n->state() & nsPassive) ? u"/-"_s : u"--"_s;
    }
    line += n->name();
    return line;
}

} // namespace

QStringList printedNodeLines(const Node *start)
{
    QStringList out;
    if (!start)
        return out;
    const int startLevel = start->level();
    // hasNextAt[k]: the node on the current path at level k has a sibling after it.
    std::vector<bool> hasNextAt(size_t(startLevel) + 1, false);
    // The walk's own stack: a node and the index of its next child to print.
    std::vector<std::pair<const Node *, int>> stack;
    out << nodeLine(start, startLevel, startLevel, hasNextAt);
    stack.emplace_back(start, 0);
    while (!stack.empty()) {
        auto &[n, next] = stack.back();
        if (next == n->childCount()) {
            stack.pop_back();
            continue;
        }
        const Node *c = n->child(next++);
        const int level = startLevel + int(stack.size());
        if (int(hasNextAt.size()) <= level)
            hasNextAt.resize(size_t(level) + 1, false);
        hasNextAt[size_t(level)] = next < n->childCount();
        out << nodeLine(c, level, startLevel, hasNextAt);
        stack.emplace_back(c, 0);
    }
    return out;
}

QStringList printedTreeLines(const Node *start, const QDateTime &when)
{
    QStringList out{QString(), u"Node tree printed  "_s + stampText(when), QString(),
                    u"  Node    Node"_s, u"    id    name"_s};
    out << printedNodeLines(start);
    out << QString() << QString();
    return out;
}
