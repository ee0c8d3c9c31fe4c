#include "core/commands/selectionstates.h"

#include "core/nodes/nodetree.h"

using namespace Qt::StringLiterals;

namespace {

// The six ways of adding a node: the node edit menu, the popup and the coding bar.
const QString kAddItems[] = {u"SubNode"_s,    u"SideNode"_s,     u"PopAddSub"_s,
                             u"PopAddSide"_s, u"CodingAddSub"_s, u"CodingAddSide"_s};

} // namespace

std::vector<CommandChange> selectionCommandChanges(const NodeTree &tree, const Node *n)
{
    std::vector<CommandChange> c;
    if (!n)
        return c;
    auto set = [&c](const QString &action, CommandChange::What what, bool on) {
        c.push_back({action, what, on});
    };
    const auto enable = CommandChange::Enabled;
    const auto show = CommandChange::Visible;
    const NodeData &d = n->data;

    // Adding nodes and Tools > Values.
    for (const QString &a : kAddItems)
        set(a, enable, true);
    const bool isTop = n == tree.topNode();
    const bool isFiles = n->parent() == tree.topNode() && d.id == filesNodeId;
    if (isTop) {
        set(u"ToolsValues"_s, enable, false);
        for (const QString &a : kAddItems)
            set(a, enable, false);
    } else if (!n->hasChildren()) {
        set(u"ToolsValues"_s, enable, false);
    } else if (!d.varTable && !(n->state() & nsValues)) {
        set(u"ToolsValues"_s, enable, true);
        set(u"ValuesCreate"_s, enable, true);
        set(u"ValuesRemove"_s, enable, false);
    } else if (isFiles) {
        set(u"ToolsValues"_s, enable, false);
    } else {
        set(u"ToolsValues"_s, enable, true);
        set(u"ValuesCreate"_s, enable, false);
        set(u"ValuesRemove"_s, enable, true);
    }

    // Values nodes.
    const bool values = n->state() & nsValues;
    set(u"NodeValues"_s, enable, values);
    set(u"EditValues"_s, show, values);
    set(u"Analyze"_s, enable, values);
    set(u"Selection"_s, enable, values);
    if (values) {
        set(u"SpssAccumulated"_s, show, true);
        if (isFiles) {
            set(u"SubNode"_s, enable, false);
            set(u"PopAddSub"_s, enable, false);
            set(u"CodingAddSub"_s, enable, false);
            set(u"SpssAccumulated"_s, show, false);
        }
    }

    // Text-file nodes.
    const Node *files = tree.filesNode();
    const bool textFile = files && n->isBelow(files);
    if (textFile) {
        for (const QString &a : kAddItems)
            set(a, enable, false);
        set(u"FixedLineLength"_s, CommandChange::Checked, d.flags & nfFixedLines);
    }
    set(u"NodeName"_s, enable, !textFile);
    set(u"PopName"_s, enable, !textFile);
    set(u"Code"_s, enable, textFile);
    return c;
}

bool offersCoding(const NodeTree &tree, const Node *n)
{
    return n && n->parent() && n->parent()->data.id == filesNodeId &&
           n->parent()->parent() == tree.topNode();
}
