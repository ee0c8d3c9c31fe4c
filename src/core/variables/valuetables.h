#pragma once

#include <QString>

class Node;
class NodeTree;
class VariableTable;

// Giving a node a variable table of its own and taking it away again (Tools > "Values" >
// "Create" and "Remove"), and storing a value the user typed into a variable's cell. The window
// and morla-cli both run these; neither shows anything here: a refusal or a failure comes back
// as the text to show.

// Why "Create" does not apply to node, or empty: the top node has no table, a node without
// children would have no rows, and a node that has a table keeps the one it has.
QString createValueTableRefusal(const NodeTree &tree, const Node *node);
// Why "Remove" does not apply to node, or empty: only a values node other than the files node
// loses its table.
QString removeValueTableRefusal(const NodeTree &tree, const Node *node);

// Makes node a values node: creates db<id>.dbf (and its index file) with one row per child,
// "z__ix" and "SeqNum" both 1, 2, 3, ..., "NumCod" 0, keeps it open in the node's data, sets
// the values state and the tree-modified mark. On failure the node is left as it was.
bool createValueTable(NodeTree &tree, Node *node, const QString &projectFolder, QString *error);

// Takes node's table away: closes it, deletes db<id>.dbf and db<id>.MDX, clears the values
// state and sets the tree-modified mark. When the files cannot be deleted the table is opened
// again and the node stays a values node.
bool removeValueTable(NodeTree &tree, Node *node, const QString &projectFolder, QString *error);

// Whether field is one of the user's variables (the only columns the user may edit).
bool isUserVariable(const VariableTable &table, int field);

// Stores text, as typed, into the user variable field of row: empty text empties the cell, an
// integer column takes a whole number, a string column text of at most its size in Windows code
// page 1252. The value reaches the table file at once. False with *why (naming the column and
// the value) when the column is not a user variable or cannot hold the value; nothing is stored
// then.
bool setVariableValue(VariableTable &table, int row, int field, const QString &text, QString *why);
// Whether text could be stored into field (the check setVariableValue makes), without storing.
bool checkVariableValue(const VariableTable &table, int field, const QString &text, QString *why);
