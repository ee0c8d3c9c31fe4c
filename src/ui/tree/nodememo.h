#pragma once

class Node;
class Workbench;

// The memo of a node (NodeMemo<id>.rtf in the project folder), edited modally in the text
// editor. A new memo starts with four header lines and is marked changed, so leaving it asks
// to save; the file exists only once the user saved it.
void openNodeMemo(Workbench &w, Node *node);

// Appends the printed tree of start's subtree to the editor in Courier New 8 and shows it.
void printNodeTree(Workbench &w, const Node *start);

// Sets the node edit menu's Edit > "Memo" and Tools > "Print node tree".
void installNodeMemoCommands(Workbench &w);
