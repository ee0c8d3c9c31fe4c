#pragma once

#include <QString>

#include <vector>

class Node;
class NodeTree;

// What the selection of a tree node does to the main window's menu commands. The rules are a
// function of the tree and the node alone, so they are tested without windows; the main window
// applies the changes to its actions (named by objectName).
struct CommandChange
{
    enum What { Enabled, Visible, Checked };
    QString action; // the action's objectName
    What what;
    bool on;

    bool operator==(const CommandChange &) const = default;
};

// The changes selecting node makes, in order; actions not named keep their state.
std::vector<CommandChange> selectionCommandChanges(const NodeTree &tree, const Node *node);

// Whether "Code" is offered for node while a project is open: a text file of the files node.
bool offersCoding(const NodeTree &tree, const Node *node);
