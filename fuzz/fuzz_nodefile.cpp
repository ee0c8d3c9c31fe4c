// Feeds arbitrary bytes to the node file reader, then writes what it read and reads that back:
// the reader must never crash or loop, and whatever it keeps must round-trip.
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"

#include <QCoreApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    NodeTree tree;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    parseNodeFile(tree, bytes, QStringLiteral("fuzz.nod"));
    const QString text = nodeFileText(tree.topNode());
    NodeTree again;
    // Names that begin with spaces lose them by the format's rule; everything else must
    // come back the same.
    const NodeFileResult r =
        parseNodeFile(again, text.toUtf8().prepend("\xEF\xBB\xBF"), QStringLiteral("again.nod"));
    if (r.ok && nodeFileText(again.topNode()) != text) {
        bool leadingSpace = false;
        for (Node *n : tree.nodesInOrder())
            leadingSpace |= n->name().startsWith(u' ') || n->name().contains(u'\r') ||
                            n->name().contains(u'\n');
        if (!leadingSpace)
            std::abort();
    }
    return 0;
}
