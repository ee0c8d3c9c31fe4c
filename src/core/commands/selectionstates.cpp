#include "core/commands/selectionstates.h"

#include "core/commands/actionids.h"
#include "core/nodes/nodetree.h"

using namespace Qt::StringLiterals;

namespace {

// The six ways of adding a node: the node edit menu, the popup and the coding bar.
const QLatin1StringView kAddItems[] = {ActionId::SubNode,      ActionId::SideNode,
                                       ActionId::PopAddSub,    ActionId::PopAddSide,
                                       ActionId::CodingAddSub, ActionId::CodingAddSide};

} // namespace

std::vector<CommandChange> selectionCommandChanges(const NodeTree &tree, const Node *n)
{
    std::vector<CommandChange> c;
    if (!n)
        return c;
    auto set = [&c](QLatin1StringView action, CommandChange::What what, bool on) {
        c.push_back({QString(action), what, on});
    };
    const auto enable = CommandChange::Enabled;
    const auto show = CommandChange::Visible;
    const NodeData &d = n->data;

    // Adding nodes and Tools > Values.
    for (QLatin1StringView a : kAddItems)
        set(a, enable, true);
    const bool isTop = n == tree.topNode();
    const bool isFiles = n->parent() == tree.topNode() && d.id == filesNodeId;
    if (isTop) {
        set(ActionId::ToolsValues, enable, false);
        for (QLatin1StringView a : kAddItems)
            set(a, enable, false);
    } else if (!n->hasChildren()) {
        set(ActionId::ToolsValues, enable, false);
    } else if (!d.varTable && !(n->state() & nsValues)) {
        set(ActionId::ToolsValues, enable, true);
        set(ActionId::ValuesCreate, enable, true);
        set(ActionId::ValuesRemove, enable, false);
    } else if (isFiles) {
        set(ActionId::ToolsValues, enable, false);
    } else {
        set(ActionId::ToolsValues, enable, true);
        set(ActionId::ValuesCreate, enable, false);
        set(ActionId::ValuesRemove, enable, true);
    }

    // Values nodes.
    const bool values = n->state() & nsValues;
    set(ActionId::NodeValues, enable, values);
    set(ActionId::EditValues, show, values);
    set(ActionId::Analyze, enable, values);
    set(ActionId::Selection, enable, values);
    if (values) {
        set(ActionId::SpssAccumulated, show, true);
        if (isFiles) {
            set(ActionId::SubNode, enable, false);
            set(ActionId::PopAddSub, enable, false);
            set(ActionId::CodingAddSub, enable, false);
            set(ActionId::SpssAccumulated, show, false);
        }
    }

    // Text-file nodes.
    const Node *files = tree.filesNode();
    const bool textFile = files && n->isBelow(files);
    if (textFile) {
        for (QLatin1StringView a : kAddItems)
            set(a, enable, false);
        set(ActionId::FixedLineLength, CommandChange::Checked, d.flags & nfFixedLines);
    }
    set(ActionId::NodeName, enable, !textFile);
    set(ActionId::PopName, enable, !textFile);
    set(ActionId::Code, enable, textFile);
    return c;
}

bool offersCoding(const NodeTree &tree, const Node *n)
{
    return n && n->parent() && n->parent()->data.id == filesNodeId &&
           n->parent()->parent() == tree.topNode();
}
