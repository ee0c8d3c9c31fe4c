#include "core/nodes/treeprinter.h"

#include "core/nodes/node.h"
#include "core/platform/datetext.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace {

void printNode(const Node *n, int level, int startLevel, std::vector<bool> &hasNextAt,
               QStringList &out)
{
    QString line = u"  "_s + QString::number(n->data.id).rightJustified(4, u' ') + u"  "_s;
    if (level > startLevel) {
        const Node *parent = n->parent();
        const bool hasNext = parent && n->row() + 1 < parent->childCount();
        if (int(hasNextAt.size()) <= level)
            hasNextAt.resize(size_t(level) + 1, false);
        hasNextAt[size_t(level)] = hasNext;
        // Levels at and above the start node lie outside the printed subtree: blank cells.
        for (int k = 1; k < level; ++k)
            line += (k > startLevel && hasNextAt[size_t(k)]) ? u"|  "_s : u"   "_s;
        line += hasNext ? u"|-"_s : u"'-"_s;
        line += (n->state() & nsPassive) ? u"/-"_s : u"--"_s;
    }
    line += n->name();
    out << line;
    for (const auto &c : n->children())
        printNode(c.get(), level + 1, startLevel, hasNextAt, out);
}

} // namespace

QStringList printedNodeLines(const Node *start)
{
    QStringList out;
    if (!start)
        return out;
    std::vector<bool> hasNextAt;
    printNode(start, start->level(), start->level(), hasNextAt, out);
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
